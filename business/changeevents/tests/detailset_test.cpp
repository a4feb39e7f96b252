// The detail set of a change event: the numbers it gives new details, the
// totaller and transaction handler it shares with them, its set-wide
// answers, its clones and the locks of linked commitment change-order
// details.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/CEDetailMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "vyDataAccess.h"
#include "com/atlbase.h"
#include "com/bstr.h"

#include <QRegularExpression>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

class DetailSet : public ChildDoublesFixture {
 protected:
  void SetUp() override {
    ChildDoublesFixture::SetUp();
    set_ = NewSet();
  }
  void TearDown() override {
    set_.Release();
    ChangeEventFixture::TearDown();
  }
  CComPtr<ICEDetailMemoryContainer> NewSet(long category = 0x8000) {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<ICEDetailMemoryContainer> made;
    EXPECT_EQ(S_OK, factory->CreateObject(CLSID_CEDetailMemoryContainer, IIDOf<ICEDetailMemoryContainer>,
                                          reinterpret_cast<void**>(&made)));
    EXPECT_EQ(S_OK, CComQIPtr<vyFactoryManager::IRequireFactoryManager>(made.p)->SetFactoryManager(FactoryManager()));
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObjectSet>(made.p)->put_ObjectCategory(category));
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(made.p)->Initialize(0));
    return made;
  }
  static CCEDetailMemoryContainer* Self(ICEDetailMemoryContainer* set) {
    return static_cast<CCEDetailMemoryContainer*>(set);
  }
  static CComPtr<IPersistentObject> AddNew(ICEDetailMemoryContainer* set) {
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set)->AddToSet(CComVariant(), &lockStatus, &member)) << ErrorText();
    return member;
  }
  static double SequenceOf(IUnknown* detail) {
    double sequence = 0;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail)->get_Sequence(&sequence));
    return sequence;
  }
  static CComPtr<ICETotaller> NewTotaller() {
    CComPtr<ICETotaller> totaller;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_CETotaller, nullptr, CLSCTX_ALL, &totaller));
    return totaller;
  }
  static long Calculations(ICETotaller* totaller) { return static_cast<CScriptedTotaller*>(totaller)->calculations; }
  static long Count(ICEDetailMemoryContainer* set) {
    long count = 0;
    EXPECT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<IPersistentObjectSet>(set), [&](IPersistentObject*) {
      ++count;
      return S_OK;
    }));
    return count;
  }

  CComPtr<ICEDetailMemoryContainer> set_;
};

TEST_F(DetailSet, NewDetailsAreNumberedAfterTheMemberBeforeThem) {
  for (double expected : {1.0, 2.0, 3.0}) EXPECT_DOUBLE_EQ(expected, SequenceOf(AddNew(set_)));
  // The member before a new one counts, not the largest sequence.
  CComQIPtr<IPersistentObjectSet> set(set_.p);
  std::vector<CComPtr<IPersistentObject>> members;
  ASSERT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
    members.emplace_back(member);
    return S_OK;
  }));
  PutDirect(members[0], {{"Sequence", CComVariant(20.0)}});
  PutDirect(members[2], {{"Sequence", CComVariant(7.5)}});
  EXPECT_DOUBLE_EQ(8.5, SequenceOf(AddNew(set_)));
  // A detail that brings its own sequence keeps it.
  CComPtr<IChangeEventDetail> own = NewDetail();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(own.p)->New());
  PutDirect(own, {{"Sequence", CComVariant(4.0)}});
  long lockStatus = 0;
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->AddObjectToSet(CComQIPtr<IPersistentObject>(own.p), &lockStatus));
  EXPECT_DOUBLE_EQ(4.0, SequenceOf(own));
}

TEST_F(DetailSet, DetailsShareTheTotallerAndOneTransactionHandler) {
  CComPtr<ICETotaller> totaller = NewTotaller();
  ASSERT_EQ(S_OK, set_->SetTotaller(totaller));
  Journal().clear();
  CComPtr<IPersistentObject> first = AddNew(set_);
  AddNew(set_);
  // A new detail recalculates with originator 2 and new-row flag 1.
  // The totaller hears of the detail before the handler is made for it.
  EXPECT_EQ(QStringList({QStringLiteral("totals 2 1"), QStringLiteral("handler made"), QStringLiteral("totals 2 1")}),
            Journal().filter(QRegularExpression(QStringLiteral("^(totals|handler)"))));
  CComPtr<ICETransactionHandler> handler;
  ASSERT_EQ(S_OK, set_->GetTransactionHandler(&handler));
  EXPECT_TRUE(handler);
  EXPECT_EQ(S_OK, set_->GetTransactionHandler(nullptr));

  Journal().clear();
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->DeleteOnUpdate(first));
  ASSERT_EQ(S_OK, set_->CalculateTotals());
  EXPECT_EQ(QStringList({QStringLiteral("totals 2 0"), QStringLiteral("totals 2 0")}), Journal());
  EXPECT_EQ(S_OK, set_->SetTotaller(nullptr));
  EXPECT_EQ(S_OK, set_->CalculateTotals());
}

TEST_F(DetailSet, ADisplayOnlySetMakesNoTransactionHandler) {
  CComPtr<ICEDetailMemoryContainer> shown = NewSet(1);
  AddNew(shown);
  CComPtr<ICETransactionHandler> handler;
  EXPECT_EQ(S_OK, shown->GetTransactionHandler(&handler));
  EXPECT_FALSE(handler);
}

TEST_F(DetailSet, ACloneHasTheGivenTotallerAClonedHandlerAndCopiesOfTheMembers) {
  CComPtr<ICETotaller> source = NewTotaller();
  ASSERT_EQ(S_OK, set_->SetTotaller(source));
  ASSERT_EQ(S_OK, set_->SetCEID(12));
  AddNew(set_);
  AddNew(set_);
  CComPtr<ICETotaller> given = NewTotaller();
  Journal().clear();
  CComPtr<IUnknown> made;
  ASSERT_EQ(S_OK, set_->Clone(given, &made)) << ErrorText();
  EXPECT_EQ(1, Journal().count(QStringLiteral("handler cloned")));
  CComQIPtr<ICEDetailMemoryContainer> clone(made.p);
  ASSERT_TRUE(clone);
  EXPECT_EQ(2, Count(clone));
  EXPECT_EQ(12, Self(clone)->CEID());
  EXPECT_EQ(given.p, Self(clone)->Totaller());
  CComPtr<ICETransactionHandler> mine;
  CComPtr<ICETransactionHandler> theirs;
  ASSERT_EQ(S_OK, set_->GetTransactionHandler(&mine));
  ASSERT_EQ(S_OK, clone->GetTransactionHandler(&theirs));
  EXPECT_TRUE(theirs);
  EXPECT_FALSE(CComPtr<IUnknown>(theirs.p).IsEqualObject(mine));
  // The clone's new details report to the clone's totaller only.
  const long before = Calculations(source);
  const long heard = Calculations(given);
  AddNew(clone);
  EXPECT_EQ(before, Calculations(source));
  EXPECT_EQ(heard + 1, Calculations(given));
}

TEST_F(DetailSet, AnUnsavedMemberOrAPendingDeletionMakesTheSetDirty) {
  VARIANT_BOOL dirty = VARIANT_TRUE;
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);
  dirty = VARIANT_FALSE;
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);

  CComPtr<IPersistentObject> member = AddNew(set_);
  ASSERT_EQ(S_OK, set_->SetDetailsDirty(VARIANT_FALSE));
  dirty = VARIANT_FALSE;
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->DeleteOnUpdate(member));
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);
}

TEST_F(DetailSet, TheSetIsValidatedOnlyWhenEveryMemberWas) {
  VARIANT_BOOL validated = VARIANT_FALSE;
  EXPECT_EQ(S_OK, set_->Validated(&validated));
  EXPECT_EQ(VARIANT_TRUE, validated);
  CComPtr<IPersistentObject> member = AddNew(set_);
  EXPECT_EQ(S_OK, set_->Validated(&validated));
  EXPECT_EQ(VARIANT_FALSE, validated);

  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_FALSE;
  ASSERT_EQ(S_OK, set_->DoDetailSetIsValidTest(&failure, &valid));
  EXPECT_EQ(VARIANT_TRUE, valid);
  EXPECT_FALSE(failure);
  EXPECT_EQ(S_OK, set_->Validated(&validated));
  EXPECT_EQ(VARIANT_TRUE, validated);
  EXPECT_EQ(E_POINTER, set_->DoDetailSetIsValidTest(nullptr, &valid));
}

TEST_F(DetailSet, SharingNothingIsRefusedAndTheServicesItLacksAnswerNotImplemented) {
  EXPECT_EQ(E_INVALIDARG, set_->SetSharedObject(nullptr));
  EXPECT_EQ(QStringLiteral("CCEDetailMemoryContainer::SetSharedObject() - illegal attempt to share NULL object."),
            QString::fromStdString(ErrorText()));
  double total = 0;
  VARIANT_BOOL answer = VARIANT_FALSE;
  CComPtr<ICEDetailMemoryContainer> picked;
  EXPECT_EQ(E_NOTIMPL, set_->GetChangeEventDetails(GETCEDMODE_UNKNOWN, nullptr, &picked));
  EXPECT_EQ(E_NOTIMPL, set_->GetTotalEstimate(&total));
  EXPECT_EQ(E_NOTIMPL, set_->GetTotalPrice(&total));
  EXPECT_EQ(E_NOTIMPL, set_->IsEstimatePrefillable(&answer));
  EXPECT_EQ(E_NOTIMPL, set_->PrefillEstimate());
  EXPECT_EQ(E_NOTIMPL, set_->PrefillAllChangeEventsContractItem(VARIANT_TRUE));
}

TEST_F(DetailSet, BeforeAnyLockTheCommitmentDetailsAreEmpty) {
  CComPtr<ICommitmentCODetail> ccod;
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  EXPECT_EQ(E_INVALIDARG, set_->LockCommitmentCODetail(0, &ccod, &status));
  EXPECT_EQ(S_OK, set_->FindLockedCommitmentCODetail(5, &ccod));
  EXPECT_FALSE(ccod);
  EXPECT_EQ(E_INVALIDARG, set_->FindLockedCommitmentCODetail(0, &ccod));
  EXPECT_EQ(S_OK, set_->SetChangeOrderLink(3));
  EXPECT_EQ(S_OK, set_->FlushLockedCommitmentCODetails());
  EXPECT_EQ(S_OK, set_->RemoveAllCommitmentCOLinks());
}

}  // namespace
}  // namespace changeeventtest
