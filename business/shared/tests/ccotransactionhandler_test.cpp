// The commitment change-order transaction handler over a real data folder:
// commitment transactions by status pair, with their types, reversals,
// rounded amounts and non-costed tax, and the commitment items made for
// details without one, read back from the job-cost tables once the
// manager's batch is written.
#include "business/shared/CCOTransactionHandler.h"
#include "jobcostfolder.h"

#include "com/bstr.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/tables.h"

namespace sharedtest {
namespace {

using vysuite::jc::Row;

// The detail's id doubles as the key its values are stored under, and comes back as
// CCODDocumentID; the order's id comes back as CCODocumentID.
constexpr LONG kOrderDetail = 41;
constexpr LONG kOrder = 31;
constexpr DATE kOrderDate = 46010.0;

// Commitment SC-1 of J-100 has item 1; tax group TX keeps a quarter of a
// tax out of the job's cost.
constexpr char kCommitments[] = R"([commitments]
CommitmentID | Type | Closed | Units | VendorID | Number | JobID | Description
SC-1         | 1    | 0      | 0     | V-1      | 1      | J-100 | Framing

[commitmentitems]
CommitmentID | ItemNumber | ItemID | JobID | ExtraID | CostCodeID | CategoryID | Description | TaxGroup | UnitCost | UnitDescription | CCOIndex
SC-1         | 1          | 1      | J-100 |         | 01-100     |            | Studs       |          | 0        |                 | 0

[taxgroups]
TaxGroupID | Name  | Rate | NonCostedShare
TX         | State | 8.25 | 0.25
)";

// One property with its value as loaded and its value now. A default CComVariant is VT_EMPTY,
// which stands for a side that was not reported, as with the old side of a new detail.
struct Value {
  EnumTransactionPropertyType property;
  CComVariant old, now;
};

// Gives each test the commitment tables above, a handler with date and vendor set, and an open
// job-cost batch for it to send to. A test that changes what is installed calls MakeHandler again
// to replace both objects.
class CCOHandler : public JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    // A failed ASSERT returns only from the function it is in, so a failure in the base SetUp has
    // to be checked here before the folder is used.
    if (HasFatalFailure()) return;
    const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kCommitments));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
    MakeHandler();
  }
  // The handler and the manager are let go before the base class takes down the folder they work
  // on.
  void TearDown() override {
    handler.Release();
    jc.Release();
    JobCostFolder::TearDown();
  }
  // Assigning to the two members releases the previous handler and manager, so this can be called
  // repeatedly within a test. The new handler holds no rows, and its values must be stored again.
  void MakeHandler() {
    handler = NewObject<ICCOTransactionHandler>(CLSID_CCOTransactionHandler);
    ASSERT_TRUE(handler);
    ASSERT_EQ(S_OK, handler->put_TransactionDate(kOrderDate));
    ASSERT_EQ(S_OK, handler->SetVendor(CComBSTR(u"V-1"), CComBSTR(u"V-1")));
    jc = OpenJobCostBatch();
    ASSERT_EQ(S_OK, handler->SetTransactionManagers(jc));
  }
  // Values go in under the change-order group. Calling this again for a property already stored
  // replaces its new value and keeps its old one, so a test can start from StoreDetail and alter a
  // single property.
  void Store(LONG key, std::initializer_list<Value> values,
             EnumTransactionItemType item = TRAN_ITEMTYPE_COMMITMENT_CHANGE_ORDER) {
    for (Value value : values)
      ASSERT_EQ(S_OK, handler->StoreTransactionData(key, item, value.property, TRAN_GROUPTYPE_CCO, &value.old,
                                                    &value.now));
  }
  // A saved detail of SC-1 item 1 on material cost code 01-100: 100 with
  // 8.25 tax, unchanged unless told otherwise.
  void StoreDetail(const CComVariant& oldAmount = CComVariant(100.0),
                   const CComVariant& newAmount = CComVariant(100.0)) {
    // The variant types are part of the input: the item number is a VT_I2, the order id a VT_I4
    // and the amounts VT_R8. Units, unit cost and tax group are left out, so tests that need them
    // store them separately.
    Store(kOrderDetail, {{TRAN_PROPTYPE_JOB, Text(u"J-100"), Text(u"J-100")},
                    {TRAN_PROPTYPE_COST_CODE, Text(u"01-100"), Text(u"01-100")},
                    {TRAN_PROPTYPE_DESCRIPTION, Text(u"Paint"), Text(u"Paint")},
                    {TRAN_PROPTYPE_COMMITMENT, Text(u"SC-1"), Text(u"SC-1")},
                    {TRAN_PROPTYPE_COMMITMENT_ITEM, CComVariant(short{1}), CComVariant(short{1})},
                    {TRAN_PROPTYPE_CCO_DOC_ID, CComVariant(kOrder), CComVariant(kOrder)},
                    {TRAN_PROPTYPE_AMOUNT, oldAmount, newAmount},
                    {TRAN_PROPTYPE_TAX_AMONUT, CComVariant(8.25), CComVariant(8.25)}});
  }
  // The status pair must be set before the send, since it decides which transactions go out. The
  // first failing call's result is returned, and the warnings are dropped.
  HRESULT Send(EnumCCOTransactionStatusType from, EnumCCOTransactionStatusType to) {
    if (const HRESULT hr = handler->SetTransactionStatus(from, to); FAILED(hr)) return hr;
    CComBSTR warnings;
    return handler->SendTransactions(&warnings);
  }
  LONG Sent() {
    // Starts at -1 so that a call that leaves the count unwritten cannot pass for zero sent.
    LONG sent = -1;
    EXPECT_EQ(S_OK, handler->get_TransactionsSent(&sent));
    return sent;
  }
  // Tests rely on the order of these rows: when a detail sends two transactions, the new one is at
  // index 0 and its reversal at index 1.
  std::vector<Row> JobCostRows() { return Written(jc, vysuite::jc::kTransactions); }
  // Reads the table in the folder directly and not through the manager, so a new item is looked up
  // after JobCostRows has been called.
  std::vector<Row> CommitmentItems() {
    return vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kCommitmentItems))
        .Select({{QStringLiteral("CommitmentID"), vyioValue::FromText(QStringLiteral("SC-1"))}});
  }

  CComPtr<ICCOTransactionHandler> handler;
  CComPtr<Costledge::IJCTransactionManager> jc;
};

// Nothing was out under the not-issued status, so there is no reversal. The single row combines
// the detail's new values with the vendor and date that MakeHandler gave the handler.
TEST_F(CCOHandler, IssuingAsPendingSendsOneNewCommitmentChangeOfType8) {
  StoreDetail();
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_NOT_ISSUED, CCO_TRAN_STATUS_PENDING)) << ErrorText();
  EXPECT_EQ(1, Sent());
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  const Row& row = rows[0];
  EXPECT_EQ(8, IntegerOf(row, "TransactionType"));
  EXPECT_EQ(100.0, RealOf(row, "Amount"));
  EXPECT_EQ(8.25, RealOf(row, "TaxAmount"));
  EXPECT_EQ(QStringLiteral("J-100"), TextOf(row, "Job"));
  EXPECT_EQ(QStringLiteral("01-100"), TextOf(row, "CostCode"));
  EXPECT_EQ(QStringLiteral("Paint"), TextOf(row, "Description"));
  EXPECT_EQ(QStringLiteral("SC-1"), TextOf(row, "Commitment"));
  EXPECT_EQ(1, IntegerOf(row, "CommitmentItem"));
  EXPECT_EQ(QStringLiteral("V-1"), TextOf(row, "APVendor"));
  EXPECT_EQ(kOrder, IntegerOf(row, "CCODocumentID"));
  EXPECT_EQ(kOrderDetail, IntegerOf(row, "CCODDocumentID"));
  EXPECT_EQ(kOrderDate, RealOf(row, "TransactionDate"));
}

TEST_F(CCOHandler, StatusPairsGiveTheirTypesNewFirstThenTheReversal) {
  // The two vectors run in parallel, one entry per written row in the order sent; empty vectors
  // mean the pair sends nothing.
  struct Case {
    EnumCCOTransactionStatusType from, to;
    std::vector<long> types;
    std::vector<double> amounts;
  };
  using S = EnumCCOTransactionStatusType;
  constexpr S kUnknown = CCO_TRAN_STATUS_UNKNON, kNotIssued = CCO_TRAN_STATUS_NOT_ISSUED,
              kPending = CCO_TRAN_STATUS_PENDING, kApproved = CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT;
  // Entering pending sends type 8 and entering approved sends type 9; leaving either takes its
  // amount back under its own type. From pending to approved that gives 100 as type 9, then -100
  // as type 8. As a starting status, unknown behaves like not issued.
  const Case cases[] = {
      {kNotIssued, kNotIssued, {}, {}},
      {kUnknown, kNotIssued, {}, {}},
      {kNotIssued, kPending, {8}, {100.0}},
      {kUnknown, kApproved, {9}, {100.0}},
      {kPending, kNotIssued, {8}, {-100.0}},
      {kApproved, kNotIssued, {9}, {-100.0}},
      {kPending, kApproved, {9, 8}, {100.0, -100.0}},  // the types differ, so no no-op
      {kApproved, kPending, {8, 9}, {100.0, -100.0}},
      {kPending, kPending, {}, {}},  // unchanged rows under one status are skipped
  };
  for (const Case& c : cases) {
    // A fresh handler and batch for each case let its rows and its sent count start from nothing.
    MakeHandler();
    StoreDetail();
    ASSERT_EQ(S_OK, Send(c.from, c.to)) << c.from << " to " << c.to << ": " << ErrorText();
    std::vector<long> types;
    std::vector<double> amounts;
    for (const Row& row : JobCostRows()) {
      types.push_back(IntegerOf(row, "TransactionType"));
      amounts.push_back(RealOf(row, "Amount"));
    }
    // The status pair is printed with a mismatch because a failure inside the loop would not
    // otherwise show which case it belongs to.
    EXPECT_EQ(c.types, types) << c.from << " to " << c.to;
    EXPECT_EQ(c.amounts, amounts) << c.from << " to " << c.to;
    EXPECT_EQ(static_cast<LONG>(c.types.size()), Sent());
  }
}

TEST_F(CCOHandler, TheReversalTakesBackTheOldValuesWithRoundedAmounts) {
  // The amount is the product of the other two figures, 2.5 times 4.0024 being 10.006, so it has a
  // third decimal to round while the factors can be checked unrounded.
  Store(kOrderDetail, {{TRAN_PROPTYPE_JOB, Text(u"J-100"), Text(u"J-100")},
                  {TRAN_PROPTYPE_COMMITMENT, Text(u"SC-1"), Text(u"SC-1")},
                  {TRAN_PROPTYPE_COMMITMENT_ITEM, CComVariant(short{1}), CComVariant(short{1})},
                  {TRAN_PROPTYPE_COST_CODE, Text(u"02-200"), Text(u"02-200")},  // labor keeps its units
                  {TRAN_PROPTYPE_DESCRIPTION, Text(u"Paint"), Text(u"Paint")},
                  {TRAN_PROPTYPE_UNITS, CComVariant(2.5), CComVariant(2.5)},
                  {TRAN_PROPTYPE_UNIT_COST, CComVariant(4.0024), CComVariant(4.0024)},
                  {TRAN_PROPTYPE_AMOUNT, CComVariant(10.006), CComVariant(10.006)}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_PENDING, CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(10.01, RealOf(rows[0], "Amount"));
  // The reversal is rounded to the same cent as the new amount, so the two add up to exactly zero.
  EXPECT_EQ(-10.01, RealOf(rows[1], "Amount"));
  EXPECT_EQ(2.5, RealOf(rows[0], "Units"));
  EXPECT_EQ(-2.5, RealOf(rows[1], "Units"));
  EXPECT_EQ(4.0024, RealOf(rows[0], "UnitCost"));  // units and unit costs are not rounded
  EXPECT_EQ(-4.0024, RealOf(rows[1], "UnitCost"));
  EXPECT_EQ(QStringLiteral("Paint"), TextOf(rows[0], "Description"));
  EXPECT_EQ(QStringLiteral("(Rev)Paint"), TextOf(rows[1], "Description"));
}

TEST_F(CCOHandler, UnitsOfACostTypeThatDoesNotTrackThemAreDropped) {
  // The old sides are empty, as for a detail that is being added. Units of 4 at 25 explain the
  // amount of 100, yet only the amount is expected in the written row.
  Store(kOrderDetail, {{TRAN_PROPTYPE_JOB, CComVariant(), Text(u"J-100")},
                  {TRAN_PROPTYPE_COST_CODE, CComVariant(), Text(u"01-100")},  // material
                  {TRAN_PROPTYPE_UNITS, CComVariant(), CComVariant(4.0)},
                  {TRAN_PROPTYPE_UNIT_COST, CComVariant(), CComVariant(25.0)},
                  {TRAN_PROPTYPE_COMMITMENT, CComVariant(), Text(u"SC-1")},
                  {TRAN_PROPTYPE_COMMITMENT_ITEM, CComVariant(short{1}), CComVariant(short{1})},
                  {TRAN_PROPTYPE_AMOUNT, CComVariant(), CComVariant(100.0)}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_NOT_ISSUED, CCO_TRAN_STATUS_PENDING)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  // Units and unit cost are dropped together, and the amount is not recalculated from them: it
  // stays 100.
  EXPECT_EQ(0.0, RealOf(rows[0], "Units"));
  EXPECT_EQ(0.0, RealOf(rows[0], "UnitCost"));
  EXPECT_EQ(100.0, RealOf(rows[0], "Amount"));
}

TEST_F(CCOHandler, ADescriptionOnlyChangeUnderOneStatusSendsNothing) {
  StoreDetail();
  // This second call turns the description into a changed pair and leaves the other rows of the
  // detail unchanged.
  Store(kOrderDetail, {{TRAN_PROPTYPE_DESCRIPTION, Text(u"Paint"), Text(u"Stain")}});
  VARIANT_BOOL changed = VARIANT_FALSE;
  ASSERT_EQ(S_OK, handler->HasTransactionDataChanged(&changed));
  // Reporting a change and sending one are separate decisions: the handler answers that its data
  // changed, but a new description alone is no reason to reverse and send again.
  EXPECT_EQ(VARIANT_TRUE, changed);
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_PENDING, CCO_TRAN_STATUS_PENDING)) << ErrorText();
  EXPECT_EQ(0, Sent());
  EXPECT_TRUE(JobCostRows().empty());
}

TEST_F(CCOHandler, AChangedAmountUnderOneStatusIsReversedAndSentAgain) {
  // Only the amount differs. With the same status on both sides the two transactions share type 9,
  // and 120 followed by -100 leaves a net increase of 20.
  StoreDetail(CComVariant(100.0), CComVariant(120.0));
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT, CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT))
      << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(9, IntegerOf(rows[0], "TransactionType"));
  EXPECT_EQ(120.0, RealOf(rows[0], "Amount"));
  EXPECT_EQ(9, IntegerOf(rows[1], "TransactionType"));
  EXPECT_EQ(-100.0, RealOf(rows[1], "Amount"));
}

TEST_F(CCOHandler, ADeletedDetailSendsOnlyItsReversal) {
  // The flag has to be on before the values are stored. Each row then keeps its old value and an
  // empty new one, although Store passes both, and so there is only something to reverse.
  ASSERT_EQ(S_OK, handler->SetIgnoreNewData(1));
  Store(kOrderDetail, {{TRAN_PROPTYPE_JOB, Text(u"J-100"), Text(u"J-100")},
                  {TRAN_PROPTYPE_COMMITMENT, Text(u"SC-1"), Text(u"SC-1")},
                  {TRAN_PROPTYPE_AMOUNT, CComVariant(100.0), CComVariant(100.0)},
                  {TRAN_PROPTYPE_TAX_AMONUT, CComVariant(8.25), CComVariant(8.25)}});
  // Switched off again once the rows are in, because the flag would also blank the new values of
  // whatever is stored next.
  ASSERT_EQ(S_OK, handler->SetIgnoreNewData(0));
  ASSERT_EQ(S_OK, handler->SetTransactionStatus(CCO_TRAN_STATUS_PENDING, CCO_TRAN_STATUS_PENDING));
  CComBSTR warnings;
  // Sends the one key instead of walking all of them. Both statuses are pending, yet the detail is
  // not skipped, because its old values now differ from the empty new ones.
  ASSERT_EQ(S_OK, handler->SendTransaction(kOrderDetail, &warnings)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(-100.0, RealOf(rows[0], "Amount"));
  EXPECT_EQ(-8.25, RealOf(rows[0], "TaxAmount"));
  EXPECT_EQ(8, IntegerOf(rows[0], "TransactionType"));
}

TEST_F(CCOHandler, WithPayablesTheNewTransactionCarriesTheTaxGroupsNonCostedTax) {
  // The handler from SetUp was made before payables was marked as installed, so the test makes
  // another one afterwards.
  SetInstalled("AP", true);
  MakeHandler();
  StoreDetail();
  // The stored tax is 1.5 on both sides, so that a different figure on the new transaction can
  // only have been computed and not read from the row.
  Store(kOrderDetail, {{TRAN_PROPTYPE_CCOD_TAX_GROUP_ID, Text(u"TX"), Text(u"TX")},
                  {TRAN_PROPTYPE_NON_COSTED_TAX, CComVariant(1.5), CComVariant(1.5)}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_PENDING, CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT)) << ErrorText();
  double tax = -1;
  VARIANT_BOOL sent = VARIANT_FALSE;
  ASSERT_EQ(S_OK, handler->GetNonCostedTax(kOrderDetail, &tax, &sent));
  EXPECT_EQ(VARIANT_TRUE, sent);
  // 8.25 times the group's share of 0.25 is 2.0625, which rounds to 2.06.
  EXPECT_EQ(2.06, tax);  // a quarter of 8.25, to the cent
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(2.06, RealOf(rows[0], "NonCostedTax"));
  EXPECT_EQ(-1.5, RealOf(rows[1], "NonCostedTax"));  // what went out last time, never recomputed
  EXPECT_EQ(QStringLiteral("TX"), TextOf(rows[0], "TaxGroupID"));
}

TEST_F(CCOHandler, WithoutPayablesOrWithoutTaxGroupTheNonCostedTaxIsZero) {
  // Each pass lacks one of the two conditions: the first has a tax group but no payables, the
  // second has payables but no tax group.
  for (const bool payables : {false, true}) {
    SetInstalled("AP", payables);
    MakeHandler();
    StoreDetail();
    if (!payables) Store(kOrderDetail, {{TRAN_PROPTYPE_CCOD_TAX_GROUP_ID, Text(u"TX"), Text(u"TX")}});
    ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_NOT_ISSUED, CCO_TRAN_STATUS_PENDING)) << ErrorText();
    // Starting at -1 shows that the zero was written by the call and was not left over from the
    // initialization.
    double tax = -1;
    VARIANT_BOOL sent = VARIANT_FALSE;
    ASSERT_EQ(S_OK, handler->GetNonCostedTax(kOrderDetail, &tax, &sent));
    EXPECT_EQ(0.0, tax);
    const std::vector<Row> rows = JobCostRows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(0.0, RealOf(rows[0], "NonCostedTax"));
  }
}

TEST_F(CCOHandler, ADetailWithoutCommitmentItemGetsANewItemFromTheManager) {
  // An item number of 0 counts as having no item. The detail still names its commitment, which is
  // where the new item is to be added.
  Store(kOrderDetail, {{TRAN_PROPTYPE_JOB, CComVariant(), Text(u"J-100")},
                  {TRAN_PROPTYPE_COST_CODE, CComVariant(), Text(u"01-100")},
                  {TRAN_PROPTYPE_DESCRIPTION, CComVariant(), Text(u"Blocking")},
                  {TRAN_PROPTYPE_COMMITMENT, CComVariant(), Text(u"SC-1")},
                  {TRAN_PROPTYPE_COMMITMENT_ITEM, CComVariant(), CComVariant(short{0})},
                  {TRAN_PROPTYPE_CCO_DOC_ID, CComVariant(), CComVariant(kOrder)},
                  {TRAN_PROPTYPE_AMOUNT, CComVariant(), CComVariant(50.0)}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_NOT_ISSUED, CCO_TRAN_STATUS_PENDING)) << ErrorText();
  short item = -1;
  LONG index = -1, count = -1;
  ASSERT_EQ(S_OK, handler->GetCommitmentItemLink(kOrderDetail, &item, &index));
  // The fixture gives SC-1 a single item numbered 1, so the next number is 2.
  EXPECT_EQ(2, index);  // the commitment's next item number
  ASSERT_EQ(S_OK, handler->CountNewCommitmentItems(&count));
  EXPECT_EQ(1, count);
  ASSERT_EQ(1u, JobCostRows().size());
  const std::vector<Row> items = CommitmentItems();
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(QStringLiteral("Blocking"), TextOf(items[1], "Description"));
  // The new item carries the detail's key, which ties it back to the change-order detail it was
  // made for.
  EXPECT_EQ(kOrderDetail, IntegerOf(items[1], "CCOIndex"));
  // Key 0 drops every key, and the record of newly made items goes with the rows.
  ASSERT_EQ(S_OK, handler->DeleteTransactions(0));
  ASSERT_EQ(S_OK, handler->CountNewCommitmentItems(&count));
  EXPECT_EQ(0, count);
}

TEST_F(CCOHandler, EvenUnderNotIssuedTheManagerIsAskedForTheItemButNothingIsSent) {
  // No item number is stored at all here, which is treated like the explicit 0 of the previous
  // test.
  Store(kOrderDetail, {{TRAN_PROPTYPE_JOB, CComVariant(), Text(u"J-100")},
                  {TRAN_PROPTYPE_COMMITMENT, CComVariant(), Text(u"SC-1")},
                  {TRAN_PROPTYPE_AMOUNT, CComVariant(), CComVariant(50.0)}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_NOT_ISSUED, CCO_TRAN_STATUS_NOT_ISSUED)) << ErrorText();
  EXPECT_EQ(0, Sent());
  LONG count = 0;
  ASSERT_EQ(S_OK, handler->CountNewCommitmentItems(&count));
  // The item is made before the status pair decides whether anything goes out, so callers can find
  // a new item even when the sent count is 0.
  EXPECT_EQ(1, count);
  EXPECT_TRUE(JobCostRows().empty());
}

TEST_F(CCOHandler, ASecondSendRecordsWhatWentOutLast) {
  SetInstalled("AP", true);
  MakeHandler();
  StoreDetail();
  Store(kOrderDetail, {{TRAN_PROPTYPE_CCOD_TAX_GROUP_ID, Text(u"TX"), Text(u"TX")}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_NOT_ISSUED, CCO_TRAN_STATUS_PENDING)) << ErrorText();
  // Only the tax changes, from 8.25 to 16.5, and that is enough for a send under an unchanged
  // status to replace the recorded figure.
  Store(kOrderDetail, {{TRAN_PROPTYPE_TAX_AMONUT, CComVariant(8.25), CComVariant(16.5)}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_PENDING, CCO_TRAN_STATUS_PENDING)) << ErrorText();
  double tax = 0;
  VARIANT_BOOL sent = VARIANT_FALSE;
  ASSERT_EQ(S_OK, handler->GetNonCostedTax(kOrderDetail, &tax, &sent));
  // The first send recorded 2.06. The second computes 16.5 times 0.25, or 4.125, which rounds up
  // to 4.13 and takes its place.
  EXPECT_EQ(4.13, tax);  // the second send's tax, which its reversal must take back next
}

TEST_F(CCOHandler, RowsOfAnotherItemTypeFailTheSend) {
  // Storing under the wrong item type succeeds, as Store asserts; the mismatch only comes to light
  // when the rows are sent.
  Store(kOrderDetail, {{TRAN_PROPTYPE_AMOUNT, CComVariant(1.0), CComVariant(2.0)}}, TRAN_ITEMTYPE_DETAIL);
  EXPECT_EQ(E_INVALIDARG, Send(CCO_TRAN_STATUS_PENDING, CCO_TRAN_STATUS_PENDING));
  EXPECT_EQ("CCCOTransactionHandler::SendTransactions() - Failed.", ErrorText());
}

TEST_F(CCOHandler, ARowOfAPropertyACommitmentChangeDoesNotUseIsDropped) {
  StoreDetail(CComVariant(100.0), CComVariant(110.0));
  // The price row differs between old and new, so it would show up if it had any effect. The two
  // rows expected below come from the amount alone: 110 sent and 100 taken back.
  Store(kOrderDetail, {{TRAN_PROPTYPE_PRICE_AMOUNT, CComVariant(1.0), CComVariant(2.0)}});
  ASSERT_EQ(S_OK, Send(CCO_TRAN_STATUS_PENDING, CCO_TRAN_STATUS_PENDING)) << ErrorText();
  EXPECT_EQ(2u, JobCostRows().size());
}

TEST_F(CCOHandler, ArgumentsAndReadBacksWithoutASend) {
  // The manager set in MakeHandler plays no part in this check; a null argument is refused even
  // when the handler already has one.
  EXPECT_EQ(E_INVALIDARG, handler->SetTransactionManagers(nullptr));
  EXPECT_EQ("CCCOTransactionHandler::SetTransactionManagers() - Failed.", ErrorText());
  CComVariant value(1.0);
  EXPECT_EQ(E_INVALIDARG, handler->StoreTransactionData(0, TRAN_ITEMTYPE_COMMITMENT_CHANGE_ORDER,
                                                        TRAN_PROPTYPE_AMOUNT, TRAN_GROUPTYPE_CCO, &value, &value));
  EXPECT_EQ("CCCOTransactionHandler::StoreTransactionData() - Failed.", ErrorText());
  EXPECT_EQ(E_NOTIMPL, handler->put_TransactionsSent(3));
  // Both outputs start at values opposite to the expected ones, so the checks prove that they are
  // written even for a key that was never sent.
  double tax = -1;
  VARIANT_BOOL sent = VARIANT_TRUE;
  ASSERT_EQ(S_OK, handler->GetNonCostedTax(kOrderDetail, &tax, &sent));
  EXPECT_EQ(0.0, tax);
  EXPECT_EQ(VARIANT_FALSE, sent);
  // An unknown key is an ordinary question answered with zero, whereas a missing output pointer is
  // an argument error.
  EXPECT_EQ(E_INVALIDARG, handler->GetNonCostedTax(kOrderDetail, nullptr, &sent));
  short item = 0;
  EXPECT_EQ(E_INVALIDARG, handler->GetCommitmentItemLink(kOrderDetail, &item, nullptr));
  CComBSTR warnings;
  EXPECT_EQ(S_OK, handler->SendTransaction(999, &warnings));  // no rows held
  EnumCCOTransactionStatusType status = CCO_TRAN_STATUS_UNKNON;
  ASSERT_EQ(S_OK, handler->GetTransactionStatus(&status));
  // Before any status is set the handler reports not issued, not the unknown value the variable
  // starts with.
  EXPECT_EQ(CCO_TRAN_STATUS_NOT_ISSUED, status);
}

TEST_F(CCOHandler, ACloneHoldsTheRowsOnly) {
  StoreDetail();
  // Cloning sits on a separate interface and hands back a plain IUnknown, so the handler interface
  // has to be queried again from the result.
  CComQIPtr<vyMiddleLayerBusiness::ISupportCloning> cloning(handler.p);
  ASSERT_TRUE(cloning);
  CComPtr<IUnknown> made;
  ASSERT_EQ(S_OK, cloning->Clone(&made)) << ErrorText();
  CComQIPtr<ICCOTransactionHandler> clone(made.p);
  ASSERT_TRUE(clone);
  DATE date = -1;
  ASSERT_EQ(S_OK, clone->get_TransactionDate(&date));
  // A date of 0 shows that the clone did not take over the handler's date. Manager, date and
  // status therefore have to be set on it before it can send.
  EXPECT_EQ(0.0, date);
  // The clone writes into the same batch as the original. The original never sends in this test,
  // so the single row read back belongs to the clone.
  ASSERT_EQ(S_OK, clone->SetTransactionManagers(jc));
  ASSERT_EQ(S_OK, clone->put_TransactionDate(kOrderDate));
  ASSERT_EQ(S_OK, clone->SetTransactionStatus(CCO_TRAN_STATUS_NOT_ISSUED, CCO_TRAN_STATUS_PENDING));
  CComBSTR warnings;
  ASSERT_EQ(S_OK, clone->SendTransactions(&warnings)) << ErrorText();
  const std::vector<Row> rows = JobCostRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(QString(), TextOf(rows[0], "APVendor"));  // the vendors stay behind
}

}  // namespace
}  // namespace sharedtest
