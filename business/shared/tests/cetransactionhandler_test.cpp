// The change-event transaction handler over a real data folder: estimate and
// revenue sends by status pair, with their transaction types, reversals and
// rounded amounts, read back from the job-cost and contract transaction
// tables once the managers' batches are written.
#include "business/shared/CETransactionHandler.h"
#include "jobcostfolder.h"

#include "com/bstr.h"
#include "suite/jobcostdata/tables.h"

namespace sharedtest {
namespace {

using vysuite::jc::Row;

constexpr LONG kDetail = 11;
constexpr LONG kAddon = 21;
constexpr DATE kDate = 46000.0;

// One StoreTransactionData call without its item key and type. An empty CComVariant as old stands
// for an item that had no such value before.
struct Report {
  EnumTransactionPropertyType property;
  EnumTransactionGroupType group;
  CComVariant old, now;
};

// Each test stores old and new property values per item, sends for a status pair and then checks
// the counts or the rows. The old values feed the reversals and the new values feed the new
// transactions, so the pair of statuses decides which of the two sides goes out.
class Handler : public JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // MakeHandler would run on a folder that was not set up.
    if (HasFatalFailure()) return;
    MakeHandler();
  }
  void TearDown() override {
    handler.Release();
    jc.Release();
    cn.Release();
    JobCostFolder::TearDown();
  }
  // Also starts a test over: it replaces the handler and both batches, so no stored item, count or
  // pending row carries over. Its assertions return only from here, not from the test that calls
  // it.
  void MakeHandler() {
    handler = NewObject<ICETransactionHandler>(CLSID_CETransactionHandler);
    ASSERT_TRUE(handler);
    ASSERT_EQ(S_OK, handler->put_Job(CComBSTR(u"J-100")));
    ASSERT_EQ(S_OK, handler->put_RequestIndex(5));
    ASSERT_EQ(S_OK, handler->put_ChangeOrderIndex(7));
    ASSERT_EQ(S_OK, handler->put_TransactionDate(kDate));
    jc = OpenJobCostBatch();
    cn = OpenContractBatch();
    ASSERT_EQ(S_OK, handler->SetTransactionManagers(jc, cn));
  }
  void Store(LONG key, EnumTransactionItemType item, std::initializer_list<Report> reports) {
    // The elements of an initializer_list are const; the copy by value gives variants whose
    // addresses can be passed on as changeable. A failed assertion leaves this function only, and
    // the calling test runs on.
    for (Report report : reports)
      ASSERT_EQ(S_OK, handler->StoreTransactionData(key, item, report.property, report.group, &report.old, &report.now));
  }
  // A labor detail of 100 cost (2 units at 50) and 150 price, unchanged.
  void StoreLaborDetail(const CComVariant& oldCost = CComVariant(100.0), const CComVariant& newCost = CComVariant(100.0)) {
    // Quantity and unit cost stay 2 and 50 whatever costs are passed in, so a test that changes
    // the cost changes the cost amount alone. Description and cost code are stored for all groups,
    // the amounts for labor.
    Store(kDetail, TRAN_ITEMTYPE_DETAIL,
          {{TRAN_PROPTYPE_DESCRIPTION, TRAN_GROUPTYPE_ALL, Text(u"Paint"), Text(u"Paint")},
           {TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, Text(u"02-200"), Text(u"02-200")},
           {TRAN_PROPTYPE_QUANTITY, TRAN_GROUPTYPE_LABOR, CComVariant(2.0), CComVariant(2.0)},
           {TRAN_PROPTYPE_UNIT_COST, TRAN_GROUPTYPE_LABOR, CComVariant(50.0), CComVariant(50.0)},
           {TRAN_PROPTYPE_COST_AMOUNT, TRAN_GROUPTYPE_LABOR, oldCost, newCost},
           {TRAN_PROPTYPE_CATEGORY, TRAN_GROUPTYPE_LABOR, Text(u"L"), Text(u"L")},
           {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_LABOR, CComVariant(150.0), CComVariant(150.0)}});
  }
  HRESULT SendEstimate(EnumCEEstimateStatusType from, EnumCEEstimateStatusType to) {
    CComBSTR warnings;
    return handler->SendEstimateTransactions(from, to, &warnings);
  }
  HRESULT SendRevenue(EnumCEStatusType from, EnumCEStatusType to) {
    CComBSTR warnings;
    return handler->SendRevenueTransactions(from, to, &warnings);
  }
  LONG JCSent() {
    LONG sent = -1;
    EXPECT_EQ(S_OK, handler->get_JCTransactionsSent(&sent));
    return sent;
  }
  LONG CNSent() {
    LONG sent = -1;
    EXPECT_EQ(S_OK, handler->get_CNTransactionsSent(&sent));
    return sent;
  }
  std::vector<Row> JobCostRows() { return Written(jc, vysuite::jc::kTransactions); }
  std::vector<Row> ContractRows() { return Written(cn, vysuite::jc::kContractTransactions); }

  CComPtr<ICETransactionHandler> handler;
  CComPtr<Costledge::IJCTransactionManager> jc;
  CComPtr<Costledge::ICNTransactionManager> cn;
};

TEST_F(Handler, AnEstimateFirstSentAsPendingIsOneNewTransactionOfType2) {
  StoreLaborDetail();
  ASSERT_EQ(S_OK, SendEstimate(CEES_NOT_ISSUED, CEES_PENDING)) << ErrorText();
  EXPECT_EQ(1, JCSent());
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  const Row& row = rows[0];
  EXPECT_EQ(2, IntegerOf(row, "TransactionType"));
  EXPECT_EQ(100.0, RealOf(row, "Amount"));
  EXPECT_EQ(2.0, RealOf(row, "Units"));  // labor tracks units
  EXPECT_EQ(50.0, RealOf(row, "UnitCost"));
  EXPECT_EQ(QStringLiteral("Paint"), TextOf(row, "Description"));
  EXPECT_EQ(QStringLiteral("02-200"), TextOf(row, "CostCode"));
  EXPECT_EQ(QStringLiteral("L"), TextOf(row, "Category"));
  EXPECT_EQ(QStringLiteral("J-100"), TextOf(row, "Job"));
  EXPECT_EQ(kDetail, IntegerOf(row, "DetailID"));
  EXPECT_EQ(0, IntegerOf(row, "AddonID"));
  EXPECT_EQ(5, IntegerOf(row, "RequestIndex"));
  EXPECT_EQ(7, IntegerOf(row, "ChangeOrderIndex"));
  EXPECT_EQ(kDate, RealOf(row, "TransactionDate"));
}

TEST_F(Handler, ApprovingAPendingEstimateReversesTheOldTypeAndSendsTheNewOne) {
  StoreLaborDetail();
  ASSERT_EQ(S_OK, SendEstimate(CEES_PENDING, CEES_APPROVED)) << ErrorText();
  // Pending sends type 2 and approved type 3, so the move needs both: type 3 with the new values
  // and type 2 with the old ones negated. Nothing in the detail changed; the status alone causes
  // it.
  EXPECT_EQ(2, JCSent());
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(3, IntegerOf(rows[0], "TransactionType"));  // the new one first
  EXPECT_EQ(100.0, RealOf(rows[0], "Amount"));
  EXPECT_EQ(2, IntegerOf(rows[1], "TransactionType"));
  EXPECT_EQ(-100.0, RealOf(rows[1], "Amount"));
  // Units and unit cost are each negated, so their product is 100 while the amount is -100; the
  // amount is negated on its own, not multiplied out from the two.
  EXPECT_EQ(-2.0, RealOf(rows[1], "Units"));
  EXPECT_EQ(-50.0, RealOf(rows[1], "UnitCost"));
  EXPECT_EQ(QStringLiteral("(Rev)Paint"), TextOf(rows[1], "Description"));
}

TEST_F(Handler, UnchangedOrDescriptionOnlyChangesSendNothingUnderTheSameStatus) {
  StoreLaborDetail();
  ASSERT_EQ(S_OK, SendEstimate(CEES_PENDING, CEES_PENDING));
  EXPECT_EQ(0, JCSent());
  Store(kDetail, TRAN_ITEMTYPE_DETAIL, {{TRAN_PROPTYPE_DESCRIPTION, TRAN_GROUPTYPE_ALL, Text(u"Paint"), Text(u"Stain")}});
  VARIANT_BOOL changed = VARIANT_FALSE;
  ASSERT_EQ(S_OK, handler->HasTransactionDataChanged(CE_TRANTYPE_EST, &changed));
  // HasTransactionDataChanged is wider than the test a send applies: a new description counts as
  // changed here, yet the send under an unchanged status leaves it out.
  EXPECT_EQ(VARIANT_TRUE, changed);
  ASSERT_EQ(S_OK, SendEstimate(CEES_PENDING, CEES_PENDING));
  EXPECT_EQ(0, JCSent());
  EXPECT_TRUE(JobCostRows().empty());
}

TEST_F(Handler, AChangedCostUnderTheSameStatusIsReversedAndSentAgain) {
  // 120.004 rounds to 120.00 and is sent as new; the reversal takes the old cost and gives -100.
  // Both rows have type 3, as approved is the status on both sides.
  StoreLaborDetail(CComVariant(100.0), CComVariant(120.004));
  ASSERT_EQ(S_OK, SendEstimate(CEES_APPROVED, CEES_APPROVED)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(3, IntegerOf(rows[0], "TransactionType"));
  EXPECT_EQ(120.0, RealOf(rows[0], "Amount"));  // rounded to cents
  EXPECT_EQ(3, IntegerOf(rows[1], "TransactionType"));
  EXPECT_EQ(-100.0, RealOf(rows[1], "Amount"));
}

TEST_F(Handler, EstimateStatusPairsGiveTheirTypesOrNothing) {
  struct Case {
    EnumCEEstimateStatusType from, to;
    HRESULT result;
    std::vector<long> types;  // new first, then the reversal
  };
  // Not issued and unknown have nothing to reverse as the status moved from, and not issued sends
  // nothing new as the status moved to. So approving gives one new 3, and withdrawing gives one 3
  // that is the reversal. Unknown as the new status is an error.
  const Case cases[] = {
      {CEES_NOT_ISSUED, CEES_APPROVED, S_OK, {3}},
      {CEES_APPROVED, CEES_NOT_ISSUED, S_OK, {3}},
      {CEES_UNKNOWN, CEES_NOT_ISSUED, S_OK, {}},
      {CEES_PENDING, CEES_UNKNOWN, E_INVALIDARG, {}},
  };
  for (const Case& c : cases) {
    // A fresh handler and batches per case, else stored items and rows of the case before would
    // mix with the next ones.
    MakeHandler();
    StoreLaborDetail();
    EXPECT_EQ(c.result, SendEstimate(c.from, c.to)) << c.from << " to " << c.to;
    if (FAILED(c.result)) {
      EXPECT_EQ("CCETransactionHandler::SendEstimateTransactions() - GenerateTransaction() Failed.", ErrorText());
    }
    std::vector<long> types;
    for (const Row& row : JobCostRows()) types.push_back(IntegerOf(row, "TransactionType"));
    EXPECT_EQ(c.types, types) << c.from << " to " << c.to;
  }
}

TEST_F(Handler, APendingProductionEstimateUsesType5AndKeepsItsUnits) {
  // Only production units are stored, with no cost, so the amount is 0. 01-100 is the material
  // cost code whose quantity is dropped in the test below, yet production units survive under it.
  Store(kDetail, TRAN_ITEMTYPE_DETAIL,
        {{TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, Text(u"01-100"), Text(u"01-100")},
         {TRAN_PROPTYPE_PRODUCTION_UNITS, TRAN_GROUPTYPE_PRODUCTION, CComVariant(), CComVariant(12.0)}});
  ASSERT_EQ(S_OK, SendEstimate(CEES_NOT_ISSUED, CEES_PENDING)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(5, IntegerOf(rows[0], "TransactionType"));
  EXPECT_EQ(12.0, RealOf(rows[0], "Units"));
  EXPECT_EQ(0.0, RealOf(rows[0], "Amount"));
}

TEST_F(Handler, UnitsOfACostTypeThatDoesNotTrackThemAreDropped) {
  Store(kDetail, TRAN_ITEMTYPE_DETAIL,
        {{TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, CComVariant(), Text(u"01-100")},  // material
         {TRAN_PROPTYPE_QUANTITY, TRAN_GROUPTYPE_MATERIAL, CComVariant(), CComVariant(4.0)},
         {TRAN_PROPTYPE_UNIT_COST, TRAN_GROUPTYPE_MATERIAL, CComVariant(), CComVariant(25.0)},
         {TRAN_PROPTYPE_COST_AMOUNT, TRAN_GROUPTYPE_MATERIAL, CComVariant(), CComVariant(100.0)}});
  // 4 units at 25 make the 100. The amount survives while units and unit cost are both cleared, so
  // it cannot be rebuilt from the other two columns of the row.
  ASSERT_EQ(S_OK, SendEstimate(CEES_NOT_ISSUED, CEES_PENDING)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(100.0, RealOf(rows[0], "Amount"));
  EXPECT_EQ(0.0, RealOf(rows[0], "Units"));
  EXPECT_EQ(0.0, RealOf(rows[0], "UnitCost"));
}

TEST_F(Handler, RevenueAmountsAreRoundedAndCarryNoCategory) {
  Store(kDetail, TRAN_ITEMTYPE_DETAIL,
        {{TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, Text(u"02-200"), Text(u"02-200")},
         {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_TIME_MAT, CComVariant(10.006), CComVariant(10.006)},
         {TRAN_PROPTYPE_CATEGORY, TRAN_GROUPTYPE_TIME_MAT, Text(u"L"), Text(u"L")}});
  // Old and new values are equal; the move from pending 1 to pending 2 is what sends. Pending 1
  // has type 25 and pending 2 type 33, so the old type is reversed and the new one sent. 10.006
  // rounds to 10.01 on both rows, with opposite signs.
  ASSERT_EQ(S_OK, SendRevenue(CES_PENDING_1, CES_PENDING_2)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(33, IntegerOf(rows[0], "TransactionType"));
  EXPECT_EQ(10.01, RealOf(rows[0], "Amount"));
  EXPECT_EQ(25, IntegerOf(rows[1], "TransactionType"));
  EXPECT_EQ(-10.01, RealOf(rows[1], "Amount"));
  for (const Row& row : rows) {
    EXPECT_EQ(QString(), TextOf(row, "Category"));
    EXPECT_EQ(QString(), TextOf(row, "CostCode"));  // billing method 0: no cost code on revenue
  }
  EXPECT_EQ(0, CNSent());  // no approved-and-posted side
}

TEST_F(Handler, RevenueCarriesTheCostCodeOnlyForBillingMethod1BelowLevel1) {
  // Both are set before the send. The test above sets neither and gets no cost code on its revenue
  // rows; method 1 with level 2 puts it on.
  ASSERT_EQ(S_OK, handler->put_BillingMethod(1));
  ASSERT_EQ(S_OK, handler->put_BillingLevel(2));
  Store(kDetail, TRAN_ITEMTYPE_DETAIL,
        {{TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, CComVariant(), Text(u"02-200")},
         {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_TIME_MAT, CComVariant(), CComVariant(40.0)}});
  ASSERT_EQ(S_OK, SendRevenue(CES_NOT_ISSUED, CES_PENDING_3)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(34, IntegerOf(rows[0], "TransactionType"));
  EXPECT_EQ(QStringLiteral("02-200"), TextOf(rows[0], "CostCode"));
}

TEST_F(Handler, RevenueLeavingPendingIsOnlyReversedAndReleasedApprovalsAreSkipped) {
  Store(kDetail, TRAN_ITEMTYPE_DETAIL,
        {{TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_TIME_MAT, CComVariant(80.125), CComVariant(90.0)}});
  // The price has changed from 80.125 to 90, and still a move between these two approved statuses
  // sends nothing.
  ASSERT_EQ(S_OK, SendRevenue(CES_APPROVED_NOT_RELEASED, CES_APPROVED_RELEASED));
  EXPECT_EQ(0, JCSent());
  // The approved status sends nothing new, so just the type 25 of pending 1 is reversed, with the
  // old price and not the 90. 80.125 is exact in binary and its half cent rounds away from zero,
  // giving -80.13; rounding half to even would give -80.12.
  ASSERT_EQ(S_OK, SendRevenue(CES_PENDING_1, CES_APPROVED_NOT_RELEASED)) << ErrorText();
  EXPECT_EQ(1, JCSent());
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(25, IntegerOf(rows[0], "TransactionType"));
  EXPECT_EQ(-80.13, RealOf(rows[0], "Amount"));
}

TEST_F(Handler, ApprovedAndPostedRevenueAlsoGoesToContractsSplitByCostType) {
  ASSERT_EQ(S_OK, handler->SetContract(CComBSTR(u"K-1"), CComBSTR(u"K-1")));
  Store(kAddon, TRAN_ITEMTYPE_ADDON,
        {{TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, CComVariant(), Text(u"03-300")},
         {TRAN_PROPTYPE_UNIT_PRICE_CONTRACTITEM, TRAN_GROUPTYPE_ALL, CComVariant(), CComVariant(true)},
         {TRAN_PROPTYPE_CONTRACT_ITEM, TRAN_GROUPTYPE_ADDON, CComVariant(), Text(u"200")},
         {TRAN_PROPTYPE_QUANTITY, TRAN_GROUPTYPE_ADDON, CComVariant(), CComVariant(3.0)},
         {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ADDON, CComVariant(), CComVariant(300.0)}});
  // Approved and posted goes out twice, as job-cost type 26 and as a contract row, and each
  // counter counts its own. The extra E1 is not among the stored values; it comes from contract
  // item 200, and E1 with 03-300 then decides the cost type column.
  ASSERT_EQ(S_OK, SendRevenue(CES_NOT_ISSUED, CES_APPROVED_POSTED)) << ErrorText();
  EXPECT_EQ(1, JCSent());
  EXPECT_EQ(1, CNSent());
  const std::vector<Row> jobCost = JobCostRows();
  ASSERT_EQ(1u, jobCost.size());
  EXPECT_EQ(26, IntegerOf(jobCost[0], "TransactionType"));
  EXPECT_EQ(kAddon, IntegerOf(jobCost[0], "AddonID"));
  EXPECT_EQ(QStringLiteral("E1"), TextOf(jobCost[0], "Extra"));  // the contract item's extra
  const std::vector<Row> contract = ContractRows();
  ASSERT_EQ(1u, contract.size());
  EXPECT_EQ(QStringLiteral("K-1"), TextOf(contract[0], "Contract"));
  EXPECT_EQ(QStringLiteral("200"), TextOf(contract[0], "ContractItem"));
  EXPECT_EQ(300.0, RealOf(contract[0], "Amount"));
  EXPECT_EQ(300.0, RealOf(contract[0], "SubcontractAmount"));  // 03-300 under E1 is subcontract
  EXPECT_EQ(3.0, RealOf(contract[0], "Quantity"));
}

// Every item of a send splits by its cost code's type, and a type changed
// between two sends is the one the next send reads.
TEST_F(Handler, EachSendSplitsContractAmountsByTheCostTypeOnFileThen) {
  ASSERT_EQ(S_OK, handler->SetContract(CComBSTR(u"K-1"), CComBSTR(u"K-1")));
  const vysuite::jc::TableStore costCodes(Folder(), vysuite::jc::TableNamed(vysuite::jc::kCostCodes));
  // The cost code is looked up by job, extra and code together; E1 is the extra of contract item
  // 200, as the test above shows.
  const vysuite::jc::Criteria electrical{{QStringLiteral("JobID"), vyioValue::FromText(QStringLiteral("J-100"))},
                                         {QStringLiteral("ExtraID"), vyioValue::FromText(QStringLiteral("E1"))},
                                         {QStringLiteral("CostCodeID"), vyioValue::FromText(QStringLiteral("03-300"))}};
  // Type 3 belongs to the subcontract column and type 4 to equipment. A cost type kept from the
  // first round would put the second round's 300 under subcontract, and the column check would
  // fail.
  for (const auto& [type, column] : {std::pair(3, "SubcontractAmount"), std::pair(4, "EquipmentAmount")}) {
    SCOPED_TRACE(column);
    std::optional<Row> code = costCodes.Find(electrical);
    ASSERT_TRUE(code.has_value());
    code->SetInteger(QStringLiteral("CostType"), type);
    ASSERT_EQ(S_OK, costCodes.Write(*code));
    ASSERT_EQ(S_OK, handler->DeleteRevenueTransactions(0));
    for (LONG addon : {kAddon, kAddon + 1}) {
      Store(addon, TRAN_ITEMTYPE_ADDON,
            {{TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, CComVariant(), Text(u"03-300")},
             {TRAN_PROPTYPE_CONTRACT_ITEM, TRAN_GROUPTYPE_ADDON, CComVariant(), Text(u"200")},
             {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ADDON, CComVariant(), CComVariant(300.0)}});
    }
    ASSERT_EQ(S_OK, SendRevenue(CES_NOT_ISSUED, CES_APPROVED_POSTED)) << ErrorText();
    const std::vector<Row> contract = ContractRows();
    ASSERT_EQ(2u, contract.size());
    for (const Row& row : contract) EXPECT_EQ(300.0, RealOf(row, column));
    EXPECT_EQ(2u, JobCostRows().size());
    // New batches for the next round, so that its two rows are not counted together with the first
    // round's. The handler is kept, since what it remembers from one send to the next is under
    // test.
    jc = OpenJobCostBatch();
    cn = OpenContractBatch();
    ASSERT_EQ(S_OK, handler->SetTransactionManagers(jc, cn));
  }
}

TEST_F(Handler, AnExcludedAddonSendsItsReversalButNoNewRevenue) {
  ASSERT_EQ(S_OK, handler->SetContract(CComBSTR(u"K-1"), CComBSTR(u"")));
  Store(kAddon, TRAN_ITEMTYPE_ADDON,
        {{TRAN_PROPTYPE_EXCLUDE, TRAN_GROUPTYPE_ALL, CComVariant(false), CComVariant(true)},
         {TRAN_PROPTYPE_CONTRACT_ITEM, TRAN_GROUPTYPE_ADDON, Text(u"100"), Text(u"100")},
         {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ADDON, CComVariant(20.0), CComVariant(20.0)}});
  // The exclusion went from false to true, so the old 20 counts and the new 20 does not. Pending 1
  // is reversed as type 25 with -20; the approved and posted side, the one that would reach
  // contracts, is not sent.
  ASSERT_EQ(S_OK, SendRevenue(CES_PENDING_1, CES_APPROVED_POSTED)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(25, IntegerOf(rows[0], "TransactionType"));
  EXPECT_EQ(-20.0, RealOf(rows[0], "Amount"));
  EXPECT_EQ(0, CNSent());
  EXPECT_TRUE(ContractRows().empty());
}

TEST_F(Handler, PreconditionsAndBadRowsRefuseTheSend) {
  ASSERT_EQ(S_OK, handler->put_TransactionDate(0.0));
  Store(kDetail, TRAN_ITEMTYPE_DETAIL, {{TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ALL, CComVariant(1.0), CComVariant(2.0)}});
  // The price changes from 1 to 2 under one pending status, so there would be something to send;
  // the zero date refuses it.
  EXPECT_EQ(E_INVALIDARG, SendRevenue(CES_PENDING_1, CES_PENDING_1));
  // The date is put right first, so that the next refusal comes from the commitment change order
  // row. The message names GenerateTransaction as the step that failed.
  ASSERT_EQ(S_OK, handler->put_TransactionDate(kDate));
  Store(3, TRAN_ITEMTYPE_COMMITMENT_CHANGE_ORDER,
        {{TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ALL, CComVariant(1.0), CComVariant(2.0)}});
  EXPECT_EQ(E_INVALIDARG, SendRevenue(CES_PENDING_1, CES_PENDING_1));
  EXPECT_EQ(QStringLiteral("CCETransactionHandler::SendRevenueTransactions() - GenerateTransaction() Failed."),
            QString::fromStdString(ErrorText()));
  EXPECT_EQ(E_INVALIDARG, handler->SetTransactionManagers(nullptr, cn));
  EXPECT_EQ(E_INVALIDARG, handler->SetTransactionManagers(jc, nullptr));  // contracts are installed
  EXPECT_EQ(E_INVALIDARG, handler->StoreTransactionData(0, TRAN_ITEMTYPE_DETAIL, TRAN_PROPTYPE_PRICE_AMOUNT,
                                                        TRAN_GROUPTYPE_ALL, nullptr, nullptr));
  EXPECT_EQ(E_INVALIDARG, handler->StoreTransactionData(1, TRAN_ITEMTYPE_DETAIL, TRAN_PROPTYPE_PRICE_AMOUNT,
                                                        TRAN_GROUPTYPE_UNKNOWN, nullptr, nullptr));
  EXPECT_EQ(E_INVALIDARG, handler->HasTransactionDataChanged(CE_TRANTYPE_EST, nullptr));
  EXPECT_EQ(E_NOTIMPL, handler->put_JCTransactionsSent(1));
}

TEST_F(Handler, WithoutContractsOnlyJobCostTransactionsGo) {
  // Contracts are switched off before the new handler is made; the one from SetUp was made before
  // the switch. With them off, the null contract manager, refused in the test above, is accepted.
  SetInstalled("CN", false);
  handler.Release();
  handler = NewObject<ICETransactionHandler>(CLSID_CETransactionHandler);
  ASSERT_EQ(S_OK, handler->put_Job(CComBSTR(u"J-100")));
  ASSERT_EQ(S_OK, handler->put_RequestIndex(5));
  ASSERT_EQ(S_OK, handler->put_TransactionDate(kDate));
  ASSERT_EQ(S_OK, handler->SetTransactionManagers(jc, nullptr));
  ASSERT_EQ(S_OK, handler->SetContract(CComBSTR(u"K-1"), CComBSTR(u"K-1")));
  Store(kDetail, TRAN_ITEMTYPE_DETAIL,
        {{TRAN_PROPTYPE_CONTRACT_ITEM, TRAN_GROUPTYPE_TIME_MAT, CComVariant(), Text(u"100")},
         {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_TIME_MAT, CComVariant(), CComVariant(55.0)}});
  ASSERT_EQ(S_OK, SendRevenue(CES_NOT_ISSUED, CES_APPROVED_POSTED)) << ErrorText();
  EXPECT_EQ(1, JCSent());
  EXPECT_EQ(0, CNSent());
  EXPECT_EQ(1u, JobCostRows().size());
}

TEST_F(Handler, DeletedItemsAreNotSentAndTheFirstOldContractStays) {
  StoreLaborDetail();
  // Deletes by item key and from the estimate side only; the detail's price of 150 stays stored
  // for revenue and is what the clone is asked about below. Without the deletion this status pair
  // would send one row.
  ASSERT_EQ(S_OK, handler->DeleteEstimateTransactions(kDetail));
  ASSERT_EQ(S_OK, SendEstimate(CEES_NOT_ISSUED, CEES_PENDING));
  EXPECT_EQ(0, JCSent());
  ASSERT_EQ(S_OK, handler->SetContract(CComBSTR(u"K-1"), CComBSTR(u"K-0")));
  ASSERT_EQ(S_OK, handler->SetContract(CComBSTR(u"K-2"), CComBSTR(u"K-9")));
  // The contracts travel into a clone; the first old one and the last new one.
  CComQIPtr<vyMiddleLayerBusiness::ISupportCloning> cloning(handler);
  CComPtr<IUnknown> copy;
  ASSERT_EQ(S_OK, cloning->Clone(&copy)) << ErrorText();
  CComQIPtr<ICETransactionHandler> clone(copy);
  ASSERT_TRUE(clone);
  VARIANT_BOOL changed = VARIANT_TRUE;
  ASSERT_EQ(S_OK, clone->HasTransactionDataChanged(CE_TRANTYPE_REVENUE, &changed));
  EXPECT_EQ(VARIANT_FALSE, changed);  // the revenue rows came along, unchanged
  LONG index = -1;
  ASSERT_EQ(S_OK, clone->get_RequestIndex(&index));
  EXPECT_EQ(0, index);  // the context does not
}

}  // namespace
}  // namespace sharedtest
