// A detail filled from a prefill record without overwriting what the user
// entered, and its job-cost and payables defaults.
#include "commitmentsfixture.h"

#include "business/commitments/ICCODPrefiller.h"
#include "com/runtime.h"
#include "suite/vyComUtils.h"

namespace commitmentstest {
namespace {

using D = ICommitmentCODetail;

// Fills commitment change-order details from prefill records and checks which values are taken,
// which are kept and which overwrites are announced beforehand. RecordPairs builds such a record
// as key and value pairs in the order given, and that order matters because one value can lock
// those after it. One test takes its record from the commitment item mapper instead. Of the two
// flags of PrefillProperties, the first limits filling to blank values and the second gives leave
// to overwrite. The last tests ask the detail for its own defaults, a commitment item and a tax
// group.
CComPtr<vyComUtils::IPairCollection> RecordPairs(std::initializer_list<std::pair<const char*, CComVariant>> values) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
  for (const auto& [name, value] : values) {
    CComPtr<vyComUtils::IPair> pair;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    EXPECT_EQ(S_OK, pair->put_Key(Text(name)));
    EXPECT_EQ(S_OK, pair->put_Value(value));
    long index = -1;
    EXPECT_EQ(S_OK, pairs->Add(pair, &index));
  }
  return pairs;
}

class DetailPrefill : public CommitmentsFixture {};

TEST_F(DetailPrefill, APrefillFillsOnlyWhatItMayAndKeepsADescription) {
  CComPtr<D> detail = NewCommitmentDetail();
  // S_OK does not mean that the value was filled: the job is passed over without an error and
  // stays blank. The description below behaves the same way once one has been typed.
  ASSERT_EQ(S_OK, detail->PrefillProperty(Text("JCJobID"), CComVariant(Text("J-200"))));
  EXPECT_EQ(QString(), String(detail, &D::get_JCJobID));
  ASSERT_EQ(S_OK, detail->put_Description(Text("Typed")));
  ASSERT_EQ(S_OK, detail->PrefillProperty(Text("Description"), CComVariant(Text("From the item"))));
  EXPECT_EQ(QStringLiteral("Typed"), String(detail, &D::get_Description));
}

TEST_F(DetailPrefill, ACommitmentItemRecordFillsANewDetailWithItsLinkAndJob) {
  CComPtr<ICItoCCODMapper> mapper;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CItoCCODMapper, nullptr, CLSCTX_ALL, &mapper));
  ASSERT_EQ(S_OK, mapper->AddCommitmentItem(Text("SC-1"), 1)) << ErrorText();
  CComPtr<vyComUtils::IPairCollection> record;
  // The 0 is the position of the item among those added to the mapper, not its number: item 1 of
  // SC-1 was added first and so is found at 0.
  ASSERT_EQ(S_OK, CComQIPtr<ICCODPrefiller>(mapper.p)->GetCCODPrefill(0, &record)) << ErrorText();
  // Without leave to overwrite them, the item's link would lock the job and
  // coding that follow it in the record.
  CComPtr<D> locked = NewCommitmentDetail();
  ASSERT_EQ(S_OK, locked->PrefillProperties(record, VARIANT_FALSE, VARIANT_FALSE)) << ErrorText();
  // The call above succeeded although the job was not filled, so a caller learns of skipped values
  // only by reading them back.
  EXPECT_EQ(0, Long(locked, &D::get_QZJobID));
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->PrefillProperties(record, VARIANT_FALSE, VARIANT_TRUE)) << ErrorText();
  short item = 0;
  ASSERT_EQ(S_OK, detail->get_CommitmentItem(&item));
  EXPECT_EQ(1, item);
  // The item has two identities that must agree: its number within the commitment, 1, and its
  // record id, 901. The prefill sets both.
  EXPECT_EQ(901, Long(detail, &D::get_CommitmentItemID));
  EXPECT_EQ(1, Long(detail, &D::get_QZJobID));
  EXPECT_EQ(QStringLiteral("J-100"), String(detail, &D::get_JCJobID));
  EXPECT_EQ(QStringLiteral("01-100"), String(detail, &D::get_CostCode));
  EXPECT_EQ(QStringLiteral("Footings"), String(detail, &D::get_Description));
  EXPECT_NE(0, Long(detail, &D::get_ID));
  // Tied to a commitment item, the job-cost coding is the item's.
  EXPECT_EQ(E_FAIL, detail->put_CostCode(Text("03-300")));
}

TEST_F(DetailPrefill, OnlyIfBlankSkipsFilledValuesAndANearZeroAmountCountsAsBlank) {
  TrackTaxes(false);
  CComPtr<D> detail = NewCommitmentDetail();
  // Not exactly zero, yet treated as blank: 0.000001 gives way to 50.0. The reference number R-1
  // is a real value, so Q-9 from the same record is skipped.
  ASSERT_EQ(S_OK, detail->put_Amount(0.000001));
  ASSERT_EQ(S_OK, detail->put_ReferenceNumber(Text("R-1")));
  ASSERT_EQ(S_OK, detail->PrefillProperties(
                      RecordPairs({{"Amount", CComVariant(50.0)}, {"ReferenceNumber", CComVariant(Text("Q-9"))}}),
                      VARIANT_TRUE, VARIANT_FALSE))
      << ErrorText();
  EXPECT_DOUBLE_EQ(50.0, Double(detail, &D::get_Amount));
  EXPECT_EQ(QStringLiteral("R-1"), String(detail, &D::get_ReferenceNumber));
}

TEST_F(DetailPrefill, OverwritesAreForeseenButNotForTheChangeEventLinkOrTheDescription) {
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_Description(Text("Typed")));
  ASSERT_EQ(S_OK, detail->put_ReferenceNumber(Text("R-1")));
  VARIANT_BOOL answer = VARIANT_TRUE;
  // Neither pair counts as an overwrite, although a description has been typed and the offered one
  // differs. A typed description is kept by the prefill anyway, so there is no loss to announce.
  ASSERT_EQ(S_OK, detail->WillPrefillOverwriteExistingData(
                      RecordPairs({{"Description", CComVariant(Text("Other"))},
                              {"ChangeRequestDetailID", CComVariant(static_cast<LONG>(5))}}),
                      &answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
  ASSERT_EQ(S_OK, detail->WillPrefillOverwriteExistingData(RecordPairs({{"ReferenceNumber", CComVariant(Text("Q-9"))}}),
                                                           &answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  // The answer is still VARIANT_TRUE from the question before, so VARIANT_FALSE afterwards shows
  // that this call wrote it.
  ASSERT_EQ(S_OK, detail->PrefillPropertiesOverride(RecordPairs({{"Description", CComVariant(Text("Other"))}}),
                                                    VARIANT_FALSE, &answer));
  EXPECT_EQ(VARIANT_FALSE, answer);
}

TEST_F(DetailPrefill, TheCommitmentItemIsProposedOnlyWhenExactlyOneMatches) {
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_Commitment(Text("SC-1")));
  ASSERT_EQ(S_OK, detail->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("01-100")));
  ASSERT_EQ(S_OK, detail->put_Category(Text("M")));
  // Starts at -1 because 0 is a real answer, meaning that no item is proposed.
  short item = -1;
  ASSERT_EQ(S_OK, detail->CommitmentItemPrefill(&item)) << ErrorText();
  EXPECT_EQ(1, item);
  // Job 1, cost code 01-100 and category M match item 1 of SC-1. Changing the cost code alone to
  // 09-900 leaves no match, and the call still succeeds, now with 0.
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("09-900")));
  ASSERT_EQ(S_OK, detail->CommitmentItemPrefill(&item));
  EXPECT_EQ(0, item);
}

TEST_F(DetailPrefill, ANewDetailTakesTheVendorsTaxGroupWhenTheJobHasNone) {
  CComPtr<CComObject<CScriptedCommitmentCO>> order = NewOrder(7);
  CComPtr<D> detail = NewCommitmentDetail();
  // The order is all that this detail is given before the question. It has no job of its own, so
  // the tax group TX can only be reached through its parent.
  ASSERT_EQ(S_OK, detail->put_Parent(static_cast<vyMiddleLayerBusiness::IPersistentObject*>(order.p)));
  ASSERT_EQ(S_OK, detail->PrefillTaxGroup()) << ErrorText();
  EXPECT_EQ(QStringLiteral("TX"), String(detail, &D::get_TaxGroup));
}

}  // namespace
}  // namespace commitmentstest
