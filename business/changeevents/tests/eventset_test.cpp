// The change events of one change order in one memory set: the operations
// on all of them, their argument checks, and an empty set.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "dataaccess/tests/peerprocess.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "vyDataAccess.h"
#include "com/atlbase.h"
#include "com/bstr.h"

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;

// Handed to the peer process together with a row id, so that its lock falls on the row of a detail
// and not on that of the change event.
constexpr char kDetailSource[] = "openprogid Brackwater.ChangeManagement.ChangeEventDetailDataSource";

// Tests save their events first and then build a set with NewSet, which comes back neither
// initialized nor loaded: each test goes on with Initialize for an empty set or LoadSet for the
// stored events.
class EventSet : public ChildDoublesFixture {
 protected:
  CComPtr<IChangeEventMemoryContainer> NewSet() {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<IChangeEventMemoryContainer> made;
    EXPECT_EQ(S_OK, factory->CreateObject(CLSID_ChangeEventMemoryContainer, IIDOf<IChangeEventMemoryContainer>,
                                          reinterpret_cast<void**>(&made)));
    EXPECT_EQ(S_OK, CComQIPtr<vyFactoryManager::IRequireFactoryManager>(made.p)->SetFactoryManager(FactoryManager()));
    return made;
  }
  // The row has no detail, which is enough where only the events themselves matter.
  void SaveEvent(long id) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    StoreValues(event, {{"ID", CComVariant(static_cast<LONG>(id))}, {"QZJobID", CComVariant(static_cast<LONG>(1))}});
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  }
  // A saved event with one detail, whose id is handed out.
  long SaveEventWithDetail(long id) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    StoreValues(event, {{"ID", CComVariant(static_cast<LONG>(id))}, {"QZJobID", CComVariant(static_cast<LONG>(1))}});
    CComPtr<ICEDetailMemoryContainer> details = DetailsOf(event);
    // The detail container is told its event's id before a detail is added, and the detail gets
    // the same id as its ChangeEventID below.
    EXPECT_EQ(S_OK, details->SetCEID(id));
    CComPtr<IPersistentObject> detail;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus, &detail));
    // Zero stands for no detail; without this return the lines below would work on a null pointer.
    if (!detail) return 0;
    StoreValues(detail, {{"ChangeEventID", CComVariant(static_cast<LONG>(id))}});
    LONG detailId = 0;
    // The test gives the detail no id of its own, so the one it received is read back for the
    // later unlock and lock.
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_ID(&detailId));
    // Only the event is told to save; there is no separate Save for the detail.
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
    return detailId;
  }
  static CComPtr<ICEDetailMemoryContainer> DetailsOf(IUnknown* event) {
    CComPtr<ICEDetailMemoryContainer> details;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details)) << ErrorText();
    return details;
  }
  // Collects owning pointers, so the members stay usable after the walk has ended.
  static std::vector<CComPtr<IPersistentObject>> Members(IUnknown* set) {
    std::vector<CComPtr<IPersistentObject>> members;
    EXPECT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet>(set),
                                              [&](IPersistentObject* member) {
                                                members.emplace_back(member);
                                                return S_OK;
                                              }));
    return members;
  }
  static bool IsReadOnly(IUnknown* event) {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(event)->get_ReadOnly(&readOnly));
    return readOnly == VARIANT_TRUE;
  }
};

TEST_F(EventSet, AnEmptySetAnswersEveryOperationAndChecksItsArguments) {
  CComPtr<IChangeEventMemoryContainer> set = NewSet();
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set.p)->Initialize(0));
  EXPECT_EQ(S_OK, set->DownfillChangeEventsStatusFromChangeOrder(CES_PENDING_1, 3));
  EXPECT_EQ(S_OK, set->RemoveAllChangeEventsFromChangeOrder());
  EXPECT_EQ(S_OK, set->PrefillAllChangeEventsContractItem(Text("100"), VARIANT_TRUE));
  EXPECT_EQ(S_OK, set->MakeObjectsWriteable());
  EXPECT_EQ(S_OK, set->ProposeRevenueSendDate(45000.0));
  EXPECT_EQ(S_OK, set->ChangeAllChangeEventsChangeOrderNumber(Text("CO-1")));
  EXPECT_EQ(S_OK, set->FlushLockedCommitmentCOs());
  // Unlike the operations on the whole set above, removing one named event fails when the set does
  // not hold it.
  EXPECT_EQ(E_FAIL, set->RemoveChangeEventFromSet(9, nullptr));
  // Starts as true, so that the false expected next must have been written by the call.
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(S_OK, set->WereAnyEstimatesSent(&answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
  EXPECT_EQ(S_OK, set->AreChangeEventsLocked(&answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
  EXPECT_EQ(E_INVALIDARG, set->WereAnyEstimatesSent(nullptr));
  CComPtr<IValidationFailure> failure;
  EXPECT_EQ(S_OK, set->DoChangeEventSetIsValidTest(&failure, &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  // A null out parameter gives E_POINTER here but E_INVALIDARG in WereAnyEstimatesSent above;
  // callers can see the difference, so each code is tested exactly.
  EXPECT_EQ(E_POINTER, set->DoChangeEventSetIsValidTest(nullptr, &answer));
  EXPECT_EQ(E_INVALIDARG, set->SetTransactionManagers(nullptr, nullptr));
  EXPECT_EQ(E_INVALIDARG, set->SetSharedObject(nullptr));
  EXPECT_EQ(S_OK, set->InitializeNewObject(nullptr));
}

TEST_F(EventSet, MakingTheEventsWriteableReachesEveryMember) {
  SaveEvent(61);
  SaveEvent(62);
  CComPtr<IChangeEventMemoryContainer> set = NewSet();
  long refused = 0;
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set.p)->LoadSet(0, nullptr, nullptr, &refused)) << ErrorText();
  std::vector<CComPtr<IPersistentObject>> members;
  ASSERT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet>(set.p),
                                            [&](IPersistentObject* member) {
                                              members.emplace_back(member);
                                              return S_OK;
                                            }));
  // The count has to be settled first: with an empty vector both loops below would pass without
  // testing a single event.
  ASSERT_EQ(2u, members.size());
  for (const auto& member : members) EXPECT_TRUE(IsReadOnly(member));
  EXPECT_EQ(S_OK, set->MakeObjectsWriteable()) << ErrorText();
  // These are the pointers gathered before the call, so the set must have changed its own members
  // in place and not put writable copies in their stead.
  for (const auto& member : members) EXPECT_FALSE(IsReadOnly(member));
  VARIANT_BOOL validated = VARIANT_TRUE;
  EXPECT_EQ(S_OK, set->Validated(&validated));
  EXPECT_EQ(VARIANT_FALSE, validated);
}

TEST_F(EventSet, ADetailRowAnotherUserTookFailsTheRelockOfTheSet) {
  const long detailId = SaveEventWithDetail(61);
  CComPtr<IChangeEventMemoryContainer> set = NewSet();
  CComQIPtr<ISupportMemorySet> memorySet(set.p);
  long refused = 0;
  // The set is loaded with 1 here, not with 0 as in the test before. No refused rows means that
  // the relock starts from a set that was loaded whole.
  ASSERT_EQ(S_OK, memorySet->LoadSet(1, nullptr, nullptr, &refused)) << ErrorText();
  ASSERT_EQ(0, refused);
  // Starts at -1, so the zero below shows that RelockSet wrote its count.
  long failed = -1;
  ASSERT_EQ(S_OK, memorySet->RelockSet(&failed)) << ErrorText();
  EXPECT_EQ(0, failed);

  // The event's lock of its detail goes, and another user takes the row.
  const std::vector<CComPtr<IPersistentObject>> members = Members(set);
  ASSERT_EQ(1u, members.size());
  // Without this the peer would ask for a row whose lock the loaded event still has, and could not
  // get its "ok 0".
  UnlockInSet(DetailsOf(members[0]), detailId);
  addontest::Peer peer;
  ASSERT_EQ(QStringLiteral("ok 0"), LockElsewhere(peer, kDetailSource, detailId));

  // Put back to zero so that the 1 below can only come from the second relock.
  failed = 0;
  // A lost lock does not fail the call: RelockSet still answers S_OK and tells of it through the
  // count alone, so a caller has to read both.
  ASSERT_EQ(S_OK, memorySet->RelockSet(&failed)) << ErrorText();
  // The set has one event with one detail. The lock that is gone is the detail's, and yet it
  // counts against the relock of the set of events.
  EXPECT_EQ(1, failed);
}

}  // namespace
}  // namespace changeeventtest
