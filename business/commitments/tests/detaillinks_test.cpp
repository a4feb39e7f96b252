// A detail's link to a change-event detail: both sides kept in step through
// the order's detail set, which locks the change-event details; the change
// event, change order and numbers that follow; and a change-event detail
// held by another process.
#include "commitmentsfixture.h"

#include "../../../dataaccess/tests/peerprocess.h"
#include "business/IChangeEventDetail.h"
#include "dataaccess/Alterstore_i.h"

namespace commitmentstest {
namespace {

using D = ICommitmentCODetail;

// Sets, moves and clears the link from a commitment change-order detail to a change-event detail,
// and checks both ends after each step. The link is made by put_ChangeRequestDetailID on detail_,
// while its mark on the other side is read back by LinkOf through set_, the detail set of the same
// order. The getters on detail_ show what is derived from the link. Two tests start a second
// process on the same data folder, to see the row locks from outside and to hold one against the
// order.
constexpr char kFileInUse[] =
    "CCommitmentCODetail::put_ChangeRequestDetailID() -- File in use. Cannot lock Change Request Record";

class DetailLinks : public CommitmentsFixture {
 protected:
  void SetUp() override {
    CommitmentsFixture::SetUp();
    // The rows form a chain: details 501 and 502 point to change event 11, and event 11 points to
    // change order 31. A detail linked to 501 can therefore answer 11 and CE-7 for the event, then
    // 31 and CO-3 for the order.
    InsertRow(CLSID_ChangeEventDataSource,
              {{"ID", CComVariant(static_cast<LONG>(11))}, {"QZJobID", CComVariant(static_cast<LONG>(1))},
               {"Number", CComVariant(Text("CE-7"))}, {"ChangeOrderID", CComVariant(static_cast<LONG>(31))}});
    InsertRow(CLSID_ChangeOrderDataSource,
              {{"ID", CComVariant(static_cast<LONG>(31))}, {"QZJobID", CComVariant(static_cast<LONG>(1))},
               {"Number", CComVariant(Text("CO-3"))}});
    for (LONG id : {501, 502}) {
      InsertRow(CLSID_ChangeEventDetailDataSource,
                {{"ID", CComVariant(id)}, {"ChangeEventID", CComVariant(static_cast<LONG>(11))},
                 {"QZJobID", CComVariant(static_cast<LONG>(1))}});
    }
    // Detail 61 and order 7 have different numbers, so an expected pair of {61, 7} also catches
    // the two indexes being written the wrong way round.
    order_ = NewOrder(7);
    set_ = NewDetailSet(order_);
    detail_ = NewCommitmentDetail();
    ASSERT_EQ(S_OK, detail_->put_ID(61));
    // The parent is what ties detail_ to order 7 and its set. A detail without it still accepts
    // the link, but no change-event detail is locked or stamped in the set.
    ASSERT_EQ(S_OK, detail_->put_Parent(static_cast<vyMiddleLayerBusiness::IPersistentObject*>(order_.p)));
  }
  // Every COM reference goes before the base class tears down. The order holds its own reference
  // to the set, which releasing set_ alone would leave in place.
  void TearDown() override {
    detail_.Release();
    if (order_) order_->detailSet.Release();
    set_.Release();
    order_.Release();
    CommitmentsFixture::TearDown();
  }
  // A second process with the change-event details' data source open.
  void OpenChangeEventDetailsIn(addontest::Peer& peer) {
    ASSERT_TRUE(peer.Started());
    ASSERT_TRUE(peer.Ask(QStringLiteral("openprogid Brackwater.ChangeManagement.ChangeEventDetailDataSource ") + Folder())
                    .startsWith(QStringLiteral("ok 0")));
  }
  // The indexes that the locked change-event detail carries.
  std::pair<long, long> LinkOf(long cedId) {
    CComPtr<IChangeEventDetail> ced;
    // The answer tells three cases apart: {-1, -1} when the set holds no lock on the detail, {0,
    // 0} when it is held but not linked, and the two indexes when it is linked.
    EXPECT_EQ(S_OK, set_->FindLockedChangeRequestDetail(cedId, &ced));
    if (!ced) return {-1, -1};
    LONG detail = -1, order = -1;
    EXPECT_EQ(S_OK, ced->get_CommitmentCODetailIndex(&detail));
    EXPECT_EQ(S_OK, ced->get_CommitmentCOIndex(&order));
    return {detail, order};
  }

  CComPtr<CComObject<CScriptedCommitmentCO>> order_;
  CComPtr<ICommitmentCODetailMemoryContainer> set_;
  CComPtr<D> detail_;
};

TEST_F(DetailLinks, LinkingStampsTheChangeEventDetailAndFollowsItsEventAndOrder) {
  ASSERT_EQ(S_OK, detail_->put_ChangeRequestDetailID(501)) << ErrorText();
  EXPECT_EQ((std::pair<long, long>{61, 7}), LinkOf(501));
  EXPECT_EQ(11, Long(detail_, &D::get_ChangeRequestID));
  EXPECT_EQ(31, Long(detail_, &D::get_ChangeOrderID));
  EXPECT_EQ(QStringLiteral("CE-7"), String(detail_, &D::get_ChangeRequestNumber));
  EXPECT_EQ(QStringLiteral("CO-3"), String(detail_, &D::get_ChangeOrderNumber));
  VARIANT_BOOL linked = VARIANT_FALSE;
  ASSERT_EQ(S_OK, detail_->get_CRLinkExists(&linked));
  EXPECT_EQ(VARIANT_TRUE, linked);
}

TEST_F(DetailLinks, RelinkingMovesTheStampAndUnlinkingClearsEverything) {
  ASSERT_EQ(S_OK, detail_->put_ChangeRequestDetailID(501)) << ErrorText();
  ASSERT_EQ(S_OK, detail_->put_ChangeRequestDetailID(502)) << ErrorText();
  // {0, 0} rather than {-1, -1}: after the move to 502 the set still holds 501, with its stamp
  // cleared.
  EXPECT_EQ((std::pair<long, long>{0, 0}), LinkOf(501));
  EXPECT_EQ((std::pair<long, long>{61, 7}), LinkOf(502));
  ASSERT_EQ(S_OK, detail_->put_ChangeRequestDetailID(0)) << ErrorText();
  EXPECT_EQ((std::pair<long, long>{0, 0}), LinkOf(502));
  EXPECT_EQ(0, Long(detail_, &D::get_ChangeRequestID));
  EXPECT_EQ(0, Long(detail_, &D::get_ChangeOrderID));
  EXPECT_EQ(QString(), String(detail_, &D::get_ChangeRequestNumber));
  // Starts at the opposite of the expected value, so a getter that writes nothing fails the test.
  VARIANT_BOOL linked = VARIANT_TRUE;
  ASSERT_EQ(S_OK, detail_->get_CRLinkExists(&linked));
  EXPECT_EQ(VARIANT_FALSE, linked);
}

TEST_F(DetailLinks, ADetailWithoutAnOrderFollowsTheLinkButStampsNothing) {
  CComPtr<D> loose = NewCommitmentDetail();
  ASSERT_EQ(S_OK, loose->put_ChangeRequestDetailID(501)) << ErrorText();
  EXPECT_EQ(11, Long(loose, &D::get_ChangeRequestID));
  EXPECT_EQ(31, Long(loose, &D::get_ChangeOrderID));
  CComPtr<IChangeEventDetail> ced;
  // Finding nothing is still S_OK. Only the null pointer says that the set has no lock on 501, so
  // callers must test the pointer and not the result code.
  ASSERT_EQ(S_OK, set_->FindLockedChangeRequestDetail(501, &ced));
  EXPECT_FALSE(ced);
}

TEST_F(DetailLinks, LockingTheSameChangeEventDetailTwiceGivesTheSameObject) {
  CComPtr<IChangeEventDetail> first, second;
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, set_->LockChangeRequestDetail(501, &first, &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  ASSERT_EQ(S_OK, set_->LockChangeRequestDetail(501, &second, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_TRUE(first.IsEqualObject(second));
  // Id 0 stands for no link in put_ChangeRequestDetailID, but there is nothing to lock for it, so
  // here it is an invalid argument.
  EXPECT_EQ(E_INVALIDARG, set_->LockChangeRequestDetail(0, &first, &status));
}

// The linked change-event detail is held for the order: another process
// hears that its row is locked (0x80440338).
TEST_F(DetailLinks, ALinkedChangeEventDetailIsLockedAgainstAnotherProcess) {
  ASSERT_EQ(S_OK, detail_->put_ChangeRequestDetailID(501)) << ErrorText();
  addontest::Peer peer;
  // A fatal assertion inside the helper returns from the helper alone. This macro also stops the
  // test, which would otherwise go on talking to a peer that has nothing open.
  ASSERT_NO_FATAL_FAILURE(OpenChangeEventDetailsIn(peer));
  ASSERT_TRUE(peer.Ask(QStringLiteral("find 501")).startsWith(QStringLiteral("ok 0 1")));
  // The reply begins with "ok" even though the lock is refused. The number after it is the
  // outcome, so the whole reply has to be compared.
  EXPECT_EQ(QStringLiteral("ok 80440338"), peer.Ask(QStringLiteral("lock")).trimmed());
  ASSERT_TRUE(peer.Ask(QStringLiteral("find 502")).startsWith(QStringLiteral("ok 0 1")));
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")).trimmed());  // not linked: free
}

// Another process holds change-event detail 502: the link is refused with
// "File in use", and both sides keep the link they had.
TEST_F(DetailLinks, AChangeEventDetailInUseElsewhereRefusesTheLinkAndKeepsTheOldOne) {
  ASSERT_EQ(S_OK, detail_->put_ChangeRequestDetailID(501)) << ErrorText();
  addontest::Peer peer;
  ASSERT_NO_FATAL_FAILURE(OpenChangeEventDetailsIn(peer));
  ASSERT_TRUE(peer.Ask(QStringLiteral("find 502")).startsWith(QStringLiteral("ok 0 1")));
  ASSERT_TRUE(peer.Ask(QStringLiteral("lock")).startsWith(QStringLiteral("ok 0")));

  CComPtr<IChangeEventDetail> held;
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  // A row in use elsewhere is not a failed call at this level: the result is S_OK and the status
  // carries the refusal. put_ChangeRequestDetailID turns the same situation into E_FAIL with an
  // error text.
  ASSERT_EQ(S_OK, set_->LockChangeRequestDetail(502, &held, &status));
  EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, status);

  EXPECT_EQ(E_FAIL, detail_->put_ChangeRequestDetailID(502));
  EXPECT_EQ(std::string(kFileInUse), ErrorText());
  EXPECT_EQ(501, Long(detail_, &D::get_ChangeRequestDetailID));
  EXPECT_EQ((std::pair<long, long>{61, 7}), LinkOf(501));

  // Once the other process lets go, a new attempt locks and links it.
  ASSERT_TRUE(peer.Ask(QStringLiteral("unlock")).startsWith(QStringLiteral("ok 0")));
  ASSERT_EQ(S_OK, detail_->put_ChangeRequestDetailID(502)) << ErrorText();
  EXPECT_EQ((std::pair<long, long>{61, 7}), LinkOf(502));
  EXPECT_EQ((std::pair<long, long>{0, 0}), LinkOf(501));
}

}  // namespace
}  // namespace commitmentstest
