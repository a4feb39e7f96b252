// The commitment-type text of a commitment change order, asked of the
// job-cost application's commitment when the order is fetched.

#include "core/records/changerecords.h"
#include "core/suite/qzsuitemanager.h"
#include "hqm/terminology.h"
#include "platform/suite/tests/suitetest.h"
#include "qzfilespecs.h"
#include "suite/jobcostfile.h"
#include "vycommon/paths.h"

#include <QUuid>

namespace {

using namespace suitetest;

// Each case gets three change orders with the ids 1 to 3. The first two name commitments that the
// job-cost data holds, SC-001 with type 1 and PO-002 with type 2; the third names XX-404, which is
// not there. The factory is left to the cases, since one of them needs it absent.
class CommitmentType : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    hqmTerminology terms;
    terms.SetTerm(668, QStringLiteral("change order"), QStringLiteral("change orders"));
    // Held in a member so that it outlives SetUp; it ends with the fixture object, which
    // googletest makes anew for each case.
    terms_ = std::make_unique<hqmScopedTerminology>(terms);
    // A data folder of this test's own, also when the cases share a process.
    const QString folder = MakeDataFolder(QUuid::createUuid().toString(QUuid::WithoutBraces));
    vyPath::SetDataFolder(folder);
    ASSERT_EQ(S_OK, vysuite::WriteCommitment(folder, {"SC-001", 1, false, false}));
    ASSERT_EQ(S_OK, vysuite::WriteCommitment(folder, {"PO-002", 2, false, false}));
    // No folder is passed here, so the process's data folder has to be set before this call.
    ASSERT_EQ(file_.OpenOrCreatePrenamed(QZD.Code()), vyioStatus::Success);
    for (auto [id, commitment] : {std::pair{1L, "SC-001"}, {2L, "PO-002"}, {3L, "XX-404"}}) {
      QZCommitmentChangeOrder orders(file_, 0);
      orders.Initialize();
      orders.Data().CCID = id;
      orders.Data().CCC = commitment;
      ASSERT_EQ(orders.Insert(nullptr), vyioStatus::Success);
    }
  }
  void TearDown() override {
    while (qzVYOrmoSuiteManager::m_refCount > 0) qzVYOrmoSuiteManager::DeleteFactory();
    file_.Close();
    // The next case finds the process's data folder unset, as it was.
    vyPath::SetDataFolder(QString());
    SuiteTest::TearDown();
  }

  // Reads the text whatever the status is, so that a case can check what a failed fetch leaves
  // behind.
  std::pair<vyioStatus::Status, QString> Fetch(long id) {
    QZCommitmentChangeOrder order(file_, 0);
    order.Data().CCID = id;
    const vyioStatus::Status status = order.FetchEQ();
    return {status, order.Data().GetTransmittalPrefillOtherDescription().Format()};
  }

  vyioDataFile file_;
  std::unique_ptr<hqmScopedTerminology> terms_;
};

TEST_F(CommitmentType, ASubcontractOrAPurchaseOrderAsTheJobCostApplicationHoldsIt) {
  ASSERT_TRUE(qzVYOrmoSuiteManager::CreateFactory(true));
  EXPECT_EQ(Fetch(1), std::pair(vyioStatus::Success, QString("Subcontract Change Order")));
  EXPECT_EQ(Fetch(2), std::pair(vyioStatus::Success, QString("Purchase Order Change Order")));
  EXPECT_EQ(Fetch(3), std::pair(vyioStatus::Success, QString("Purchase Order Change Order")));  // unknown there
}

TEST_F(CommitmentType, WithoutTheJobCostApplicationEveryCommitmentIsAPurchaseOrder) {
  // A factory left over from an earlier case would let order 1 be answered as a subcontract, so
  // its absence is checked first.
  ASSERT_FALSE(qzVYOrmoSuiteManager::m_spObjectFactory);
  EXPECT_EQ(Fetch(1), std::pair(vyioStatus::Success, QString("Purchase Order Change Order")));
}

TEST_F(CommitmentType, AnOrderThatCannotBeReadHasNoType) {
  // With the suite running, the empty text can come only from the failed read of id 99; a missing
  // suite would give the purchase-order text instead.
  ASSERT_TRUE(qzVYOrmoSuiteManager::CreateFactory(true));
  const auto [status, text] = Fetch(99);
  EXPECT_NE(status, vyioStatus::Success);
  EXPECT_TRUE(text.isEmpty());
}

TEST_F(CommitmentType, ACopyOfAFetchedOrderStartsWithoutItsTypeAndAnAssignmentKeepsTheTargets) {
  QZCommitmentChangeOrder order(file_, 0);
  order.Data().CCID = 1L;
  ASSERT_EQ(order.FetchEQ(), vyioStatus::Success);
  const QZCommitmentChangeOrderData copy(order.Data());
  // The copy constructor leaves the type text null, while a stored field such as CCC comes along.
  EXPECT_TRUE(copy.m_CommitmentType.IsNull());
  EXPECT_EQ(copy.CCC.Format(), "SC-001");
  QZCommitmentChangeOrderData target;
  // A text that no fetch produces, so finding it afterwards shows that the assignment neither
  // copied nor cleared the member.
  target.m_CommitmentType = "Kept";
  target = order.Data();
  EXPECT_EQ(target.m_CommitmentType.Format(), "Kept");
  EXPECT_EQ(target.CCC.Format(), "SC-001");
}

}  // namespace
