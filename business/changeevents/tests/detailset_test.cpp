// The detail set of a change event: the numbers it gives new details, the
// totaller and transaction handler it shares with them, its set-wide
// answers, its clones and the locks of linked commitment change-order
// details.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/commitments/ICommitmentCODetail.h"
#include "business/changeevents/CEDetailMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "business/changeevents/ChangeEventDetailValidators.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ValidationErrorXML.h"
#include "detailtesthelpers.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/tests/peerprocess.h"
#include "suite/vyDataConnection.h"
#include "vyDataAccess.h"
#include "com/atlbase.h"
#include "com/bstr.h"

#include <QRegularExpression>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

// The tests drive a detail set through its COM interfaces and judge it by results, member values,
// the journal that the scripted doubles write and what a data source reads back from file. SetUp
// makes the shared set_ through NewSet, which prepares a set fully before a test adds members with
// AddNew; tests that need another category or a fresh start make their own. Totals and handler
// calls are checked as journal text, so a test clears the journal just before the calls it
// measures. The commitment tests put a row on file first, lock it through the set, and then ask
// from outside the set whether the lock is still held.
class DetailSet : public ChildDoublesFixture {
 protected:
  void SetUp() override {
    ChildDoublesFixture::SetUp();
    set_ = NewSet();
  }
  void TearDown() override {
    // The set goes first, so that details held by it alone are gone before the job-cost controls
    // their rules read.
    set_.Release();
    // The job-cost controls that the details' rules read, as the host lets
    // them go at the end of its session.
    qzJCControls::DeleteInstance();
    ChangeEventFixture::TearDown();
  }
  // Factory manager and category are in place before Initialize runs, and members are added only
  // after that. The category decides whether the set makes a transaction handler: the default
  // gives one, category 1 does not. The checks are EXPECT because ASSERT works only in functions
  // returning void.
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
  // The cast is unchecked, so it holds only for sets made in this process from
  // CLSID_CEDetailMemoryContainer, as NewSet makes them. It is there to read CEID() and Totaller()
  // from the implementation.
  static CCEDetailMemoryContainer* Self(ICEDetailMemoryContainer* set) {
    return static_cast<CCEDetailMemoryContainer*>(set);
  }
  // The empty variant names no existing detail, so the set makes the member itself. The lock
  // status is taken because the call needs a place for it, and is not checked.
  static CComPtr<IPersistentObject> AddNew(ICEDetailMemoryContainer* set) {
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set)->AddToSet(CComVariant(), &lockStatus, &member)) << ErrorText();
    return member;
  }
  // Sequences are doubles, so a detail can sit between two others, as 7.5 does below.
  static double SequenceOf(IUnknown* detail) {
    double sequence = 0;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail)->get_Sequence(&sequence));
    return sequence;
  }
  // Inside this fixture this hides the helper header's function of the same name, which returns a
  // RecordingTotaller instead.
  static CComPtr<ICETotaller> NewTotaller() {
    CComPtr<ICETotaller> totaller;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_CETotaller, nullptr, CLSCTX_ALL, &totaller));
    return totaller;
  }
  // The unchecked cast needs CLSID_CETotaller to resolve to the scripted double; another totaller
  // registered under that class would make the count meaningless.
  static long Calculations(ICETotaller* totaller) { return static_cast<CScriptedTotaller*>(totaller)->calculations; }
  // The callback answers S_OK for each member so that the walk goes on to the end.
  static long Count(ICEDetailMemoryContainer* set) {
    long count = 0;
    EXPECT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<IPersistentObjectSet>(set), [&](IPersistentObject*) {
      ++count;
      return S_OK;
    }));
    return count;
  }

  // A commitment change-order detail on file, linked to a change-event detail,
  // with the job and cost code that its save requires.
  void InsertCommitmentDetail(long id) {
    // ChangeOrderID is left out on purpose: a change order read back later must have come from the
    // set's save, not from this row.
    InsertRow(CLSID_CommitmentCODetailDataSource, {{"ID", CComVariant(static_cast<LONG>(id))},
                                                   {"CommitmentCOID", CComVariant(static_cast<LONG>(7))},
                                                   {"ChangeRequestDetailID", CComVariant(static_cast<LONG>(501))},
                                                   {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                                   {"JCJobID", CComVariant("J-100")},
                                                   {"CostCode", CComVariant("01-100")}});
  }
  // The change order that the commitment change-order detail holds on file.
  long ChangeOrderOnFile(long id) {
    // A data source of its own reads the stored row, so a value that lives only in the locked
    // detail in memory is not mistaken for a saved one.
    CComPtr<vyMiddleLayerDataAccess::IDataSource> source;
    EXPECT_EQ(S_OK, CComQIPtr<IObjectFactory>(FactoryManager())
                        ->CreateObject(CLSID_CommitmentCODetailDataSource, IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                       reinterpret_cast<void**>(&source)));
    if (!source) return -1;
    EXPECT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(source.p)->put_DataConnection(Connection()));
    EXPECT_EQ(S_OK, source->Open());
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(S_OK, source->FindRowEQ(CComVariant(static_cast<LONG>(id)), &found));
    CComVariant order;
    if (found == VARIANT_TRUE) {
      EXPECT_EQ(S_OK, source->GetColumnValue(Text("ChangeOrderID"), &order));
    }
    (void)source->Close();
    // A value that does not convert to a long gives -1, which cannot be confused with the 31 that
    // the test looks for.
    return SUCCEEDED(order.ChangeType(VT_I4)) ? order.lVal : -1;
  }
  // This is the request that opens the table from outside the set. It must name the same data
  // source as CLSID_CommitmentCODetailDataSource, or the two sides would not compete for the same
  // lock.
  static constexpr char kCommitmentDetails[] = "openprogid Brackwater.ChangeManagement.CommitmentCODetailDataSource";

  CComPtr<ICEDetailMemoryContainer> set_;
};

TEST_F(DetailSet, NewDetailsAreNumberedAfterTheMemberBeforeThem) {
  // An empty set starts at 1, and each further detail takes the last member's number plus one.
  for (double expected : {1.0, 2.0, 3.0}) EXPECT_DOUBLE_EQ(expected, SequenceOf(AddNew(set_)));
  // The member before a new one counts, not the largest sequence.
  CComQIPtr<IPersistentObjectSet> set(set_.p);
  std::vector<CComPtr<IPersistentObject>> members;
  ASSERT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
    members.emplace_back(member);
    return S_OK;
  }));
  // The members now hold 20, 2 and 7.5 in walk order. The next number is 7.5 + 1 = 8.5; counting
  // from the largest would give 21.
  PutDirect(members[0], {{"Sequence", CComVariant(20.0)}});
  PutDirect(members[2], {{"Sequence", CComVariant(7.5)}});
  EXPECT_DOUBLE_EQ(8.5, SequenceOf(AddNew(set_)));
  // A detail that brings its own sequence keeps it.
  CComPtr<IChangeEventDetail> own = NewDetail();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(own.p)->New());
  PutDirect(own, {{"Sequence", CComVariant(4.0)}});
  long lockStatus = 0;
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->AddObjectToSet(CComQIPtr<IPersistentObject>(own.p), &lockStatus));
  // The last member holds 8.5, so a set that numbered this detail too would have given it 9.5.
  EXPECT_DOUBLE_EQ(4.0, SequenceOf(own));
}

TEST_F(DetailSet, DetailsShareTheTotallerAndOneTransactionHandler) {
  CComPtr<ICETotaller> totaller = NewTotaller();
  ASSERT_EQ(S_OK, set_->SetTotaller(totaller));
  // Anything journalled by SetTotaller is dropped, so the list below starts with the first added
  // detail.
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
  // A null result pointer is accepted here, unlike in DoDetailSetIsValidTest, which answers
  // E_POINTER.
  EXPECT_EQ(S_OK, set_->GetTransactionHandler(nullptr));

  Journal().clear();
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->DeleteOnUpdate(first));
  ASSERT_EQ(S_OK, set_->CalculateTotals());
  // One entry comes from the deletion and one from the explicit call, both with new-row flag 0.
  // The journal is compared unfiltered, so neither call may write anything else.
  EXPECT_EQ(QStringList({QStringLiteral("totals 2 0"), QStringLiteral("totals 2 0")}), Journal());
  EXPECT_EQ(S_OK, set_->SetTotaller(nullptr));
  EXPECT_EQ(S_OK, set_->CalculateTotals());
}

TEST_F(DetailSet, ADisplayOnlySetMakesNoTransactionHandler) {
  CComPtr<ICEDetailMemoryContainer> shown = NewSet(1);
  // The first added detail is what makes an editable set create its handler, so without this line
  // the test would prove nothing.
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
  // Comparing through IUnknown tests COM identity, so two interface pointers to one object would
  // still count as equal.
  EXPECT_FALSE(CComPtr<IUnknown>(theirs.p).IsEqualObject(mine));
  // The clone's new details report to the clone's totaller only.
  const long before = Calculations(source);
  // Both counts are taken after cloning, since the copying may itself have caused recalculations.
  const long heard = Calculations(given);
  AddNew(clone);
  EXPECT_EQ(before, Calculations(source));
  EXPECT_EQ(heard + 1, Calculations(given));
}

TEST_F(DetailSet, AnUnsavedMemberOrAPendingDeletionMakesTheSetDirty) {
  // The answer is tried with both starting values because an empty set leaves the caller's
  // variable as it was: TRUE stays TRUE and FALSE stays FALSE. A caller must therefore set it
  // before asking.
  VARIANT_BOOL dirty = VARIANT_TRUE;
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);
  dirty = VARIANT_FALSE;
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);

  CComPtr<IPersistentObject> member = AddNew(set_);
  // Clearing the new member's dirty state first leaves the pending deletion as the only cause of
  // the TRUE below.
  ASSERT_EQ(S_OK, set_->SetDetailsDirty(VARIANT_FALSE));
  dirty = VARIANT_FALSE;
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->DeleteOnUpdate(member));
  EXPECT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);
}

TEST_F(DetailSet, TheSetIsValidatedOnlyWhenEveryMemberWas) {
  // Starting from FALSE shows that an empty set does write its answer here, and that it counts as
  // validated.
  VARIANT_BOOL validated = VARIANT_FALSE;
  EXPECT_EQ(S_OK, set_->Validated(&validated));
  EXPECT_EQ(VARIANT_TRUE, validated);
  CComPtr<IPersistentObject> member = AddNew(set_);
  EXPECT_EQ(S_OK, set_->Validated(&validated));
  EXPECT_EQ(VARIANT_FALSE, validated);

  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_FALSE;
  // Running the test is what turns the members' state to validated. A valid set returns no failure
  // object, so callers must look at the flag before using it.
  ASSERT_EQ(S_OK, set_->DoDetailSetIsValidTest(&failure, &valid));
  EXPECT_EQ(VARIANT_TRUE, valid);
  EXPECT_FALSE(failure);
  EXPECT_EQ(S_OK, set_->Validated(&validated));
  EXPECT_EQ(VARIANT_TRUE, validated);
  EXPECT_EQ(E_POINTER, set_->DoDetailSetIsValidTest(nullptr, &valid));
}

TEST_F(DetailSet, APrefillReachesLaterDetailsAndThePresentOnesUnlessOnlyRecorded) {
  struct Case {
    VARIANT_BOOL doNotUpdate;
    const char* present;  // what the detail already in the set holds after it
  } cases[] = {{VARIANT_TRUE, ""}, {VARIANT_FALSE, "J-100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doNotUpdate);
    // Each case has its own set, because a recorded prefill stays in force for later details and
    // would leak into the next case.
    CComPtr<ICEDetailMemoryContainer> set = NewSet();
    CComPtr<IPersistentObject> before = AddNew(set);
    ASSERT_EQ(S_OK, set->PrefillProperty(Text("JCJobID"), CComVariant(Text("J-100")), c.doNotUpdate));
    EXPECT_EQ(QString::fromLatin1(c.present), TextValue(before, "JCJobID"));
    EXPECT_EQ(QStringLiteral("J-100"), TextValue(AddNew(set), "JCJobID"));
  }
}

TEST_F(DetailSet, TheValidityTestNamesTheFirstInvalidDetailOnly) {
  ASSERT_EQ(S_OK, set_->SetCEID(12));
  std::vector<LONG> ids;
  for (const char* extra : {"E1", "E9", "", "E8"}) {
    CComPtr<IPersistentObject> member = AddNew(set_);
    // Store bypasses the setters' rules, so an extra that does not exist can sit in a detail until
    // the set's own test finds it.
    Store(member, {{"QZJobID", CComVariant(static_cast<LONG>(1))},
                   {"JCJobID", CComVariant("J-100")},
                   {"Extra", CComVariant(extra)}});
    LONG id = 0;
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(member.p)->get_ID(&id));
    ids.push_back(id);
  }
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  // An invalid detail is not a failed call: the result is still S_OK, and the verdict is in the
  // flag and the failure object.
  ASSERT_EQ(S_OK, set_->DoDetailSetIsValidTest(&failure, &valid)) << ErrorText();
  EXPECT_EQ(VARIANT_FALSE, valid);
  ASSERT_TRUE(failure);
  long code = 0;
  CComBSTR text;
  ASSERT_EQ(S_OK, failure->get_Code(&code));
  ASSERT_EQ(S_OK, failure->get_Description(&text));
  // The outer code says only that a contained object failed. Which detail and why is in the XML of
  // the description, where the single item points to ids[1], the detail with E9; the valid E1
  // before it does not end the search.
  EXPECT_EQ(vyValidationCode::kContainedObjectFailure, code);
  CValidationErrorXML listed;
  ASSERT_TRUE(listed.LoadXML(text.ToQString()));
  ASSERT_EQ(1, listed.ItemCount());
  const CValidationErrorXML::Failure second = listed.FailureAt(0);
  EXPECT_EQ(QStringLiteral("ChangeEventDetail"), second.entity);
  EXPECT_EQ(QString::number(ids[1]), second.instance);
  EXPECT_EQ(QString::number(vfcQZDetailExtraNotFound), second.code);
  EXPECT_EQ(QStringLiteral("Extra"), second.propertyName);
  EXPECT_EQ(Catalogue(1929), second.description);
}

TEST_F(DetailSet, SharingNothingIsRefusedAndTheServicesItLacksAnswerNotImplemented) {
  // The error text is read straight after the call, since COM keeps one error object per thread
  // and a later call can replace it.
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

TEST_F(DetailSet, ALinkedCommitmentDetailStaysLockedUntilTheSetIsSaved) {
  InsertCommitmentDetail(77);
  CComPtr<ICommitmentCODetail> ccod;
  // The status starts as a read-only value, so the NOT_READONLY below must have been written by
  // the set.
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, set_->LockCommitmentCODetail(77, &ccod, &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  ASSERT_TRUE(ccod);
  LONG id = 0;
  EXPECT_EQ(S_OK, ccod->get_ID(&id));
  EXPECT_EQ(77, id);
  // Asked again, the set hands out the detail it holds.
  CComPtr<ICommitmentCODetail> again;
  // A second request must not run into the set's own lock; it returns the same object, so edits
  // made through either pointer meet in one place.
  ASSERT_EQ(S_OK, set_->LockCommitmentCODetail(77, &again, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_TRUE(CComPtr<IUnknown>(again.p).IsEqualObject(ccod));
  CComPtr<ICommitmentCODetail> found;
  ASSERT_EQ(S_OK, set_->FindLockedCommitmentCODetail(77, &found));
  EXPECT_TRUE(CComPtr<IUnknown>(found.p).IsEqualObject(ccod));
  EXPECT_NE(QStringLiteral("ok 0"), LockElsewhere(kCommitmentDetails, 77));

  // The change order reaches it, and the set's update saves it and lets it go.
  ASSERT_EQ(S_OK, set_->SetChangeOrderLink(31)) << ErrorText();
  LONG order = 0;
  EXPECT_EQ(S_OK, ccod->get_ChangeOrderID(&order));
  EXPECT_EQ(31, order);
  ASSERT_EQ(S_OK, set_->SetCEID(12));
  AddNew(set_);
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->UpdateSet()) << ErrorText();
  EXPECT_EQ(31, ChangeOrderOnFile(77));
  // The lock is gone although ccod still refers to the detail, so releasing it does not wait for
  // the last reference.
  EXPECT_EQ(QStringLiteral("ok 0"), LockElsewhere(kCommitmentDetails, 77));
  // The pointer is emptied before its address is passed again, which would otherwise leak the old
  // reference. It also makes the null below the set's answer: a detail no longer held is S_OK with
  // nothing, not an error.
  found.Release();
  ASSERT_EQ(S_OK, set_->FindLockedCommitmentCODetail(77, &found));
  EXPECT_FALSE(found);
}

TEST_F(DetailSet, ACommitmentDetailAnotherProcessHoldsIsHandedOutReadOnly) {
  InsertCommitmentDetail(78);
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QString::fromLatin1(kCommitmentDetails) + u' ' + Folder()));
  // The peer must find the row before it locks, as the lock command itself names no row.
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 78")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
  // The second round shows that a detail handed out read-only is not afterwards passed off as one
  // the set has locked.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    CComPtr<ICommitmentCODetail> ccod;
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
    // The call succeeds and returns a detail even when the record is in use, so only the status
    // tells a caller that it may not edit.
    ASSERT_EQ(S_OK, set_->LockCommitmentCODetail(78, &ccod, &status)) << ErrorText();
    EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, status);
    ASSERT_TRUE(ccod);
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(ccod.p)->get_ReadOnly(&readOnly));
    EXPECT_EQ(VARIANT_TRUE, readOnly);
  }
}

TEST_F(DetailSet, FlushingLetsGoOfTheUnchangedCommitmentDetailsOnly) {
  InsertCommitmentDetail(77);
  InsertCommitmentDetail(79);
  CComPtr<ICommitmentCODetail> unchanged;
  CComPtr<ICommitmentCODetail> changed;
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, set_->LockCommitmentCODetail(77, &unchanged, &status)) << ErrorText();
  ASSERT_EQ(S_OK, set_->LockCommitmentCODetail(79, &changed, &status)) << ErrorText();
  // This unsaved change is the one difference between the two held details, and the reason 79
  // survives the flush.
  ASSERT_EQ(S_OK, changed->put_ChangeOrderID(31)) << ErrorText();
  ASSERT_EQ(S_OK, set_->FlushLockedCommitmentCODetails()) << ErrorText();
  // The test still holds the unchanged pointer here, so it is the flush that frees the record, not
  // the end of the object.
  EXPECT_EQ(QStringLiteral("ok 0"), LockElsewhere(kCommitmentDetails, 77));
  CComPtr<ICommitmentCODetail> found;
  ASSERT_EQ(S_OK, set_->FindLockedCommitmentCODetail(77, &found));
  EXPECT_FALSE(found);
  ASSERT_EQ(S_OK, set_->FindLockedCommitmentCODetail(79, &found));
  EXPECT_TRUE(found);
}

TEST_F(DetailSet, BeforeAnyLockTheCommitmentDetailsAreEmpty) {
  CComPtr<ICommitmentCODetail> ccod;
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  // An id of 0 is refused by both the lock and the search, while an unknown id such as 5 is a
  // normal search with an empty result.
  EXPECT_EQ(E_INVALIDARG, set_->LockCommitmentCODetail(0, &ccod, &status));
  EXPECT_EQ(S_OK, set_->FindLockedCommitmentCODetail(5, &ccod));
  EXPECT_FALSE(ccod);
  EXPECT_EQ(E_INVALIDARG, set_->FindLockedCommitmentCODetail(0, &ccod));
  // With nothing locked, linking, flushing and removing links all succeed, so callers need not
  // check first whether the set holds any commitment details.
  EXPECT_EQ(S_OK, set_->SetChangeOrderLink(3));
  EXPECT_EQ(S_OK, set_->FlushLockedCommitmentCODetails());
  EXPECT_EQ(S_OK, set_->RemoveAllCommitmentCOLinks());
}

}  // namespace
}  // namespace changeeventtest
