// The commitment change order over a real data folder: the transaction
// status of each state, the total and the amount columns a save writes,
// what the order hands its detail set, and the rights over ReviseCommitment
// and ReleaseToAccounting.
#include "business/commitments/CommitmentCO.h"
#include "commitmentcofixture.h"

#include "com/bstr.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace commitmentcotest {
namespace {

using changeeventtest::Text;
using vyMiddleLayerBusiness::IPersistentObject;

// DenyTask and the Grant call below turn these numbers into right names, 3855 into "QZ:3855".
constexpr long kEditReleaseToAccountingTask = 3855;
constexpr long kApproveCommitmentChangeTask = 3856;

// The VARIANT is filled by hand so that true is held as VARIANT_TRUE, which is -1 and not 1.
CComVariant Flag(bool value) {
  CComVariant flag;
  flag.vt = VT_BOOL;
  flag.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return flag;
}

HRESULT Save(IUnknown* order) { return CComQIPtr<IPersistentObject>(order)->Save(); }

// Gives these tests the suite name Order; the set-up and the helpers stay in CommitmentCOFixture.
class Order : public CommitmentCOFixture {};

// The validation helper's questions: the job's values, and no contract.
TEST_F(Order, AnOrderAnswersItsJobButHasNoContractToGive) {
  CComPtr<ICommitmentCO> order = NewOrder();
  ASSERT_TRUE(order);
  CComBSTR contract;
  // The out pointer is checked before the refusal: a valid one gets E_NOTIMPL, a null one
  // E_POINTER.
  EXPECT_EQ(E_NOTIMPL, Implementation(order)->GetContract(&contract));
  EXPECT_EQ(E_POINTER, Implementation(order)->GetContract(nullptr));
  CComBSTR jcJob;
  EXPECT_EQ(S_OK, Implementation(order)->GetJCJobID(&jcJob));
}

TEST_F(Order, EachStateIsSentUnderItsTransactionStatus) {
  // One row holds the four stored properties that decide the conversion and the transaction status
  // expected from them.
  struct Case {
    long status;
    bool revise;
    long actual, preApproved;
    EnumCCOTransactionStatusType expected;
  };
  // An approved order that does not revise falls back on an earlier status: actual 3 with
  // pre-approved 2 gives pending, 3 with 1 gives not issued, and without a pre-approved status
  // actual 2 gives pending while 1 or 0 gives not issued. Denied and voided orders go out as not
  // issued, and numbers outside the known states, -1 and 6, give unknown.
  const Case cases[] = {
      {-1, false, 0, 0, CCO_TRAN_STATUS_UNKNON},
      {qzccosUNKNOWN, false, 0, 0, CCO_TRAN_STATUS_NOT_ISSUED},
      {qzccosNOT_ISSUED, true, 3, 2, CCO_TRAN_STATUS_NOT_ISSUED},
      {qzccosPENDING, true, 0, 0, CCO_TRAN_STATUS_PENDING},
      {qzccosAPPROVED, true, 1, 0, CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT},
      {qzccosAPPROVED, false, 3, 2, CCO_TRAN_STATUS_PENDING},  // the status before approval
      {qzccosAPPROVED, false, 3, 1, CCO_TRAN_STATUS_NOT_ISSUED},
      {qzccosAPPROVED, false, 2, 0, CCO_TRAN_STATUS_PENDING},
      {qzccosAPPROVED, false, 1, 0, CCO_TRAN_STATUS_NOT_ISSUED},
      {qzccosAPPROVED, false, 0, 0, CCO_TRAN_STATUS_NOT_ISSUED},
      {qzccosDENIED, true, 3, 0, CCO_TRAN_STATUS_NOT_ISSUED},
      {qzccosVOIDED, false, 2, 0, CCO_TRAN_STATUS_NOT_ISSUED},
      {6, false, 0, 0, CCO_TRAN_STATUS_UNKNON},
  };
  CComPtr<ICommitmentCO> order = NewOrder();
  for (const Case& c : cases) {
    // The same order serves every case, so all four properties are stored each time and nothing
    // carries over from the row before.
    Store(order, {{"Status", CComVariant(c.status)},
                  {"ReviseCommitment", Flag(c.revise)},
                  {"ActualStatus", CComVariant(c.actual)},
                  {"PreApprovedStatus", CComVariant(c.preApproved)}});
    EnumCCOTransactionStatusType converted = CCO_TRAN_STATUS_UNKNON;
    ASSERT_EQ(S_OK, Implementation(order)->_ConvertCurrentStatusToTransactionStatus(&converted));
    EXPECT_EQ(c.expected, converted) << "status " << c.status << " revise " << c.revise << " actual " << c.actual;
  }
}

TEST_F(Order, TheTotalIsTheDetailsAmountPlusTheNewRowAndStaysLocked) {
  CComPtr<ICommitmentCO> order = NewOrder();
  ASSERT_EQ(S_OK, order->UpdateTotal(108.25)) << ErrorText();  // 100 with 8.25 tax on a row not yet in the set
  double total = 0;
  ASSERT_EQ(S_OK, order->get_Total(&total));
  // The new order has no details, so the total is 0 plus the 108.25 passed in. That number is
  // exact in binary, which lets the test compare doubles for equality.
  EXPECT_EQ(108.25, total);
  bool locked = false;
  (void)Value(order, "Total", &locked);
  // The order itself is writable here, so this lock belongs to Total alone.
  EXPECT_TRUE(locked);
}

TEST_F(Order, AReadOnlyOrderRefusesANewTotalAndKeepsItsOwn) {
  const long id = SavedOrder("1");
  // LoadedOrder does not call EnableObjectForWrites, which is what leaves this order read-only.
  CComPtr<ICommitmentCO> order = LoadedOrder(id);
  EXPECT_EQ(E_FAIL, order->put_Total(7.0));
  EXPECT_EQ(S_OK, order->UpdateTotal(7.0));  // the order's own recomputation passes over it
  // Starting at -1 shows that the 0 expected below was written by get_Total.
  double total = -1;
  ASSERT_EQ(S_OK, order->get_Total(&total));
  EXPECT_EQ(0.0, total);
}

// A save ends by writing the total (the details' amounts) into the
// columns of the status.
TEST_F(Order, TheTotalGoesIntoTheColumnsOfItsStatus) {
  // A row gives the status and revise flag to store, then the three amount columns expected
  // afterwards.
  struct Case {
    long status;
    bool revise;
    double notIssued, pending, approved;  // the columns were 1, 2 and 3 before
  };
  // Not issued, pending and approved with revising each write the total to their own column, keep
  // the earlier columns and clear the later ones: pending turns 1, 2, 3 into 1, 108.25, 0.
  // Approved without revising writes the column of the status it had before and keeps the other
  // two. Denied and voided clear all three, and unknown changes none.
  const Case cases[] = {
      {qzccosNOT_ISSUED, false, 108.25, 0, 0},
      {qzccosPENDING, false, 1, 108.25, 0},
      {qzccosAPPROVED, true, 1, 2, 108.25},
      {qzccosAPPROVED, false, 108.25, 2, 3},  // loaded as not issued: that column
      {qzccosDENIED, false, 0, 0, 0},
      {qzccosVOIDED, true, 0, 0, 0},
      {qzccosUNKNOWN, false, 1, 2, 3},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh order, because the result depends on the status held before the
    // change as well as on the new one.
    CComPtr<ICommitmentCO> order = MakeOrder();
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->New()) << ErrorText();
    QZChangeManagementObjectReadOnlyStatusEnum writable = qzcorosREADONLY_OTHER;
    // VARIANT_FALSE asks for a writable order without a lock, which is enough as no row is saved
    // here.
    ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_FALSE, nullptr, &writable));
    // As loaded: not issued, then changed to the case's status.
    CDomainPropertyBase* status = Implementation(order)->GetDomainProperty(Text("Status"));
    // The false stores the value without marking it changed, while Store passes true. The order
    // therefore sees not issued as its earlier status and the case's status as an edit.
    status->PutValue(CComVariant(static_cast<long>(qzccosNOT_ISSUED)), false);
    // Store goes to the properties directly and not through the setters, so the locked Total can
    // be set and a new Status does not switch ReviseCommitment.
    Store(order, {{"Status", CComVariant(c.status)},
                  {"ReviseCommitment", Flag(c.revise)},
                  {"Total", CComVariant(108.25)},
                  {"NotIssuedAmount", CComVariant(1.0)},
                  {"PendingAmount", CComVariant(2.0)},
                  {"ApprovedAmount", CComVariant(3.0)}});
    // Runs the amount step by itself, so the case needs no commitment, number or saved row.
    ASSERT_EQ(S_OK, Implementation(order)->_UpdateStatusAmountFields()) << ErrorText();
    EXPECT_EQ(c.notIssued, Value(order, "NotIssuedAmount").dblVal) << c.status << " " << c.revise;
    EXPECT_EQ(c.pending, Value(order, "PendingAmount").dblVal) << c.status << " " << c.revise;
    EXPECT_EQ(c.approved, Value(order, "ApprovedAmount").dblVal) << c.status << " " << c.revise;
  }
}

// The fallback of the table above with another earlier status: pending before approval sends the
// 40 to PendingAmount, where not issued would send it to NotIssuedAmount.
TEST_F(Order, ApprovedWithoutRevisingAfterPendingKeepsTheTotalPending) {
  CComPtr<ICommitmentCO> order = MakeOrder();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->New()) << ErrorText();
  CDomainPropertyBase* status = Implementation(order)->GetDomainProperty(Text("Status"));
  // Stored unmarked, so pending counts as the status before the approval stored next.
  status->PutValue(CComVariant(static_cast<long>(qzccosPENDING)), false);
  Store(order, {{"Status", CComVariant(static_cast<long>(qzccosAPPROVED))},
                {"ReviseCommitment", Flag(false)},
                {"Total", CComVariant(40.0)},
                {"ApprovedAmount", CComVariant(9.0)}});
  ASSERT_EQ(S_OK, Implementation(order)->_UpdateStatusAmountFields());
  EXPECT_EQ(40.0, Value(order, "PendingAmount").dblVal);
  EXPECT_EQ(9.0, Value(order, "ApprovedAmount").dblVal);  // left as it was
}

TEST_F(Order, ASaveHandsTheDetailSetItsStatusPairDateAndVendorsAndTakesBackWhatWasSent) {
  CComPtr<ICommitmentCO> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Number(Text("4"))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Date(46100.0));
  // The scripted detail set will report two transactions sent. Without a count the save would
  // leave the actual status as it was, as the next test shows.
  DetailSetAnswers().transactionsSent = 2;
  // Drops the calls made while the order was set up, so the entries found below come from the
  // save.
  DetailSetJournal().clear();
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  const QStringList journal = DetailSetJournal();
  EXPECT_TRUE(journal.contains(QStringLiteral("status 1 3"))) << journal.join(QStringLiteral("; ")).toStdString();
  EXPECT_TRUE(journal.contains(QStringLiteral("date 46100")));
  // The two blanks matter: the loaded vendor is empty and is written between them, ahead of the
  // present vendor V-1 of commitment SC-1.
  EXPECT_TRUE(journal.contains(QStringLiteral("vendors  V-1")));  // none loaded, V-1 now
  EXPECT_TRUE(journal.contains(QStringLiteral("update")));
  // Both start at a value that is not expected, so the checks below pass only if the getters write
  // them.
  EnumCCOTransactionStatusType actual = CCO_TRAN_STATUS_UNKNON, preApproved = CCO_TRAN_STATUS_UNKNON;
  ASSERT_EQ(S_OK, order->get_ActualStatus(&actual));
  ASSERT_EQ(S_OK, order->get_PreApprovedStatus(&preApproved));
  EXPECT_EQ(CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT, actual);
  EXPECT_EQ(CCO_TRAN_STATUS_NOT_ISSUED, preApproved);
  DATE stamped = 0;
  ASSERT_EQ(S_OK, order->get_ReviseCommitmentDate(&stamped));
  EXPECT_NE(0.0, stamped);  // the first save that revises the commitment
}

// No sent count is scripted here, in contrast to the test above, so the save has nothing to take
// back.
TEST_F(Order, NothingSentLeavesTheActualStatusAlone) {
  CComPtr<ICommitmentCO> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1")));
  ASSERT_EQ(S_OK, order->put_Number(Text("4")));
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  // Starts at pending so that the unknown expected below must come from the order.
  EnumCCOTransactionStatusType actual = CCO_TRAN_STATUS_PENDING;
  ASSERT_EQ(S_OK, order->get_ActualStatus(&actual));
  EXPECT_EQ(CCO_TRAN_STATUS_UNKNON, actual);
}

TEST_F(Order, ANewOrderTakesItsRightsFromTheUsersTasks) {
  // The first two flags are the rights left to the user, the other four the value and lock
  // expected of ReviseCommitment and ReleaseToAccounting.
  struct Case {
    bool release, approve;
    bool revise, reviseLocked, released, releaseLocked;
  };
  // Releasing needs its own right alone, but revising needs both: with release and without approve
  // the order is released and unlocked, yet revising is off and locked. Without release, holding
  // approve does not help either flag.
  const Case cases[] = {
      {true, true, true, false, true, true},
      {false, true, false, true, false, true},
      {true, false, false, true, true, false},
      {false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    // The denials must come before New, which sets the flags from the rights.
    if (!c.release) DenyTask(kEditReleaseToAccountingTask);
    if (!c.approve) DenyTask(kApproveCommitmentChangeTask);
    CComPtr<ICommitmentCO> order = MakeOrder();
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->New()) << ErrorText();
    QZChangeManagementObjectReadOnlyStatusEnum writable = qzcorosREADONLY_OTHER;
    // The order is made writable first, so the locks read below can be put down to the rights.
    ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_FALSE, nullptr, &writable));
    bool reviseLocked = false, releaseLocked = false;
    const CComVariant revise = Value(order, "ReviseCommitment", &reviseLocked);
    const CComVariant released = Value(order, "ReleaseToAccounting", &releaseLocked);
    const std::string which = std::string("3855 ") + (c.release ? "yes" : "no") + ", 3856 " + (c.approve ? "yes" : "no");
    EXPECT_EQ(c.revise, revise.boolVal == VARIANT_TRUE) << which;
    EXPECT_EQ(c.reviseLocked, reviseLocked) << which;
    EXPECT_EQ(c.released, released.boolVal == VARIANT_TRUE) << which;
    EXPECT_EQ(c.releaseLocked, releaseLocked) << which;
    // The starting status does not depend on the rights: it is approved in all four cases.
    EXPECT_EQ(qzccosAPPROVED, Value(order, "Status").lVal) << which;
    // Grants both tasks again, because a denial is kept in the data folder's rights and would
    // otherwise reach the next case.
    for (const long task : {kEditReleaseToAccountingTask, kApproveCommitmentChangeTask})
      ASSERT_TRUE(vysuite::RightsStore(Folder()).Grant(vysuite::CurrentUserName(), QStringLiteral("XS_TASK"),
                                                       QStringLiteral("QZ:%1").arg(task)));
  }
}

TEST_F(Order, RevisingWithoutReleaseRightsIsRefusedWithMessage113) {
  DenyTask(kEditReleaseToAccountingTask);
  CComPtr<ICommitmentCO> order = NewOrder();
  Store(order, {{"ReleaseToAccounting", Flag(false)}});
  // The missing right has already locked the property. Unlocking it by hand lets the setter get as
  // far as the rights check, whose message is tested below.
  ASSERT_EQ(S_OK, Implementation(order)->SetPropertyLocked("ReviseCommitment", false));
  EXPECT_EQ(E_FAIL, order->put_ReviseCommitment(VARIANT_TRUE));
  EXPECT_EQ("Unable to edit revise contract amount field due to security permissions", ErrorText());
  // The refused call must also leave the value off.
  EXPECT_EQ(VARIANT_FALSE, Value(order, "ReviseCommitment").boolVal);
}

TEST_F(Order, LeavingApprovedTurnsRevisingOffAndLocksIt) {
  CComPtr<ICommitmentCO> order = NewOrder();
  // With every right a new order starts approved and revising, which the rest of the test relies
  // on.
  ASSERT_EQ(VARIANT_TRUE, Value(order, "ReviseCommitment").boolVal);
  // The setter is used and not Store, because switching and locking ReviseCommitment happens as
  // part of put_Status.
  ASSERT_EQ(S_OK, order->put_Status(qzccosPENDING)) << ErrorText();
  bool locked = false;
  EXPECT_EQ(VARIANT_FALSE, Value(order, "ReviseCommitment", &locked).boolVal);
  EXPECT_TRUE(locked);
  // Back to approved with both rights: editable again, still off.
  ASSERT_EQ(S_OK, order->put_Status(qzccosAPPROVED)) << ErrorText();
  // Returning to approved lifts the lock but does not bring the old value back; the user must turn
  // revising on again.
  EXPECT_EQ(VARIANT_FALSE, Value(order, "ReviseCommitment", &locked).boolVal);
  EXPECT_FALSE(locked);
}

// Notes and file links hang on the order's row: a new order's save writes
// them once its row exists, and a load finds them on that record alone.
TEST_F(Order, ANewOrderIsSavedWithItsNotesAndFileLinksOnItsOwnRecord) {
  // A second order in the same folder, saved without notes or links, shows at the end that nothing
  // was written to the wrong record.
  const long other = SavedOrder("1");
  CComPtr<ICommitmentCO> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Number(Text("2"))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Notes(Text("Agreed on site"))) << ErrorText();
  CComPtr<vyComUtils::IStringCollection> links;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &links));
  long index = -1;
  for (const char* link : {"/plans/framing.pdf", "/photos/wall.jpg"}) ASSERT_EQ(S_OK, links->Add(Text(link), &index));
  ASSERT_EQ(S_OK, order->put_FileLinks(links)) << ErrorText();
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  LONG id = 0;
  // The id is read after the save, which is what gives the new order its row.
  ASSERT_EQ(S_OK, order->get_ID(&id));

  // Loads an order afresh and answers its notes followed by its links in stored order, so one list
  // comparison covers text, count and order.
  const auto read = [&](long which) {
    CComPtr<ICommitmentCO> loaded = LoadedOrder(which);
    CComBSTR notes;
    EXPECT_EQ(S_OK, loaded->get_Notes(&notes)) << ErrorText();
    CComPtr<vyComUtils::IStringCollection> found;
    EXPECT_EQ(S_OK, loaded->get_FileLinks(&found)) << ErrorText();
    QStringList all{notes.ToQString()};
    long count = 0;
    // An order without links may give no collection at all; count then stays 0 and the loop is
    // skipped.
    if (found) {
      EXPECT_EQ(S_OK, found->get_Count(&count));
    }
    for (long i = 0; i < count; ++i) {
      CComBSTR link;
      EXPECT_EQ(S_OK, found->Item(i, &link));
      all << link.ToQString();
    }
    return all;
  };
  EXPECT_EQ(QStringList({QStringLiteral("Agreed on site"), QStringLiteral("/plans/framing.pdf"),
                         QStringLiteral("/photos/wall.jpg")}),
            read(id));
  // An order without notes and links reads as a list of one empty string, the notes entry that is
  // put in regardless.
  EXPECT_EQ(QStringList({QString()}), read(other));
}

TEST_F(Order, TheStatusChangeAloneTellsThatTransactionsAreDue) {
  const long id = SavedOrder("1", qzccosPENDING);
  CComPtr<ICommitmentCO> order = LoadedOrder(id);
  // A pending order corresponds to transaction status 2, so an actual status of 1 means something
  // is still to be sent, while the 2 stored further down means nothing is.
  Store(order, {{"ActualStatus", CComVariant(1L)}});
  VARIANT_BOOL changed = VARIANT_FALSE;
  ASSERT_EQ(S_OK, order->HasTransactionDataChanged(&changed)) << ErrorText();
  EXPECT_EQ(VARIANT_TRUE, changed);
  Store(order, {{"ActualStatus", CComVariant(2L)}});
  // changed still holds VARIANT_TRUE from the first call, so the false below has to be written by
  // this one.
  ASSERT_EQ(S_OK, order->HasTransactionDataChanged(&changed));
  EXPECT_EQ(VARIANT_FALSE, changed);  // no held detail set to ask
}

}  // namespace
}  // namespace commitmentcotest
