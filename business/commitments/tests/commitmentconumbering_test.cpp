// The numbers of commitment change orders within their commitment, and
// what the commitment and the job fill in.
#include "business/commitments/CommitmentCO.h"
#include "commitmentcofixture.h"

#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace commitmentcotest {
namespace {

using changeeventtest::Text;

// An order with no number reads as an empty string here. A failed call is recorded and the test
// goes on.
QString NumberOf(ICommitmentCO* order) {
  CComBSTR number;
  EXPECT_EQ(S_OK, order->get_Number(&number));
  return number.ToQString();
}

class Numbering : public CommitmentCOFixture {
 protected:
  QString Proposed(const char* commitment) {
    // Each call asks with a fresh order that is never saved, so a proposal uses up no number and
    // two calls in one test don't affect each other. The commitment has to be put first: without
    // one, PrefillNumber succeeds but leaves the number empty.
    CComPtr<ICommitmentCO> order = NewOrder();
    EXPECT_EQ(S_OK, order->put_Commitment(Text(commitment))) << ErrorText();
    EXPECT_EQ(S_OK, order->PrefillNumber()) << ErrorText();
    return NumberOf(order);
  }
};

TEST_F(Numbering, TheFirstOrderOfACommitmentIsNumberOne) { EXPECT_EQ(QStringLiteral("1"), Proposed("SC-1")); }

TEST_F(Numbering, TheNextNumberFollowsTheHighestSortKeyOfTheCommitmentOnly) {
  SavedOrder("9");
  // 9, 10, 2 are saved in this order to tell the rules apart: following the last one saved would
  // give 3, comparing as plain text would pick 9 and give 10, and the sort key gives 11.
  SavedOrder("10");
  SavedOrder("2");
  EXPECT_EQ(QStringLiteral("11"), Proposed("SC-1"));  // 10 sorts above 9 and 2
  EXPECT_EQ(QStringLiteral("1"), Proposed("PO-7"));
}

TEST_F(Numbering, APrefillLeavesANumberAloneAndNeedsACommitment) {
  CComPtr<ICommitmentCO> order = NewOrder();
  ASSERT_EQ(S_OK, order->PrefillNumber()) << ErrorText();
  EXPECT_EQ(QString(), NumberOf(order));
  ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1")));
  ASSERT_EQ(S_OK, order->put_Number(Text("A-7")));
  // A prefill that overwrote would put 1 here, since SC-1 has no orders yet.
  ASSERT_EQ(S_OK, order->PrefillNumber());
  EXPECT_EQ(QStringLiteral("A-7"), NumberOf(order));
}

TEST_F(Numbering, ANumberIsUniqueWithinItsCommitment) {
  const long id = SavedOrder("4");
  // The saved order is loaded again to ask about its own number, which must not count as a
  // duplicate of itself.
  CComPtr<ICommitmentCO> own = LoadedOrder(id);
  CComPtr<ICommitmentCO> other = NewOrder();
  struct Case {
    ICommitmentCO* asking;
    const char* number;
    const char* commitment;
    VARIANT_BOOL unique;
  };
  // An empty number passes as unique, and 04 does not collide with 4 because the texts differ.
  const Case cases[] = {
      {other, "", "SC-1", VARIANT_TRUE},     {other, "4", "SC-1", VARIANT_FALSE},
      {own, "4", "SC-1", VARIANT_TRUE},      {other, "4", "PO-7", VARIANT_TRUE},
      {other, "04", "SC-1", VARIANT_TRUE},  {other, "5", "SC-1", VARIANT_TRUE},
  };
  for (const Case& c : cases) {
    VARIANT_BOOL unique = VARIANT_FALSE;
    ASSERT_EQ(S_OK, c.asking->IsNumberUnique(&unique, Text(c.number), Text(c.commitment))) << ErrorText();
    EXPECT_EQ(c.unique, unique) << c.number << " of " << c.commitment;
  }
  EXPECT_EQ(E_POINTER, other->IsNumberUnique(nullptr, Text("4"), Text("SC-1")));
}

TEST_F(Numbering, TheCommitmentFillsItsIdAndVendorAndReachesTheDetails) {
  CComPtr<ICommitmentCO> order = NewOrder();
  CComPtr<ICommitmentCODetailMemoryContainer> set;
  ASSERT_EQ(S_OK, order->GetCCODSet(&set)) << ErrorText();
  // The set is fetched first and the journal emptied, so the entry found below comes from
  // put_Commitment.
  DetailSetJournal().clear();
  ASSERT_EQ(S_OK, order->put_Commitment(Text("PO-7"))) << ErrorText();
  LONG id = 0;
  CComBSTR vendor;
  ASSERT_EQ(S_OK, order->get_CommitmentID(&id));
  ASSERT_EQ(S_OK, order->get_APVendorID(&vendor));
  EXPECT_EQ(17, id);
  EXPECT_EQ(QStringLiteral("V-2"), vendor.ToQString());
  EXPECT_TRUE(DetailSetJournal().contains(QStringLiteral("prefill Commitment PO-7")));
  // An unknown commitment is refused by the put itself.
  EXPECT_EQ(E_FAIL, order->put_Commitment(Text("SC-9")));
}

TEST_F(Numbering, TheJobFillsTheJobCostJobAndReachesTheDetails) {
  CComPtr<ICommitmentCO> order = NewOrder();
  CComPtr<ICommitmentCODetailMemoryContainer> set;
  ASSERT_EQ(S_OK, order->GetCCODSet(&set)) << ErrorText();
  ASSERT_EQ(S_OK, order->put_QZJobID(1)) << ErrorText();
  CComBSTR code;
  ASSERT_EQ(S_OK, order->get_JCJobID(&code));
  EXPECT_EQ(QStringLiteral("J-100"), code.ToQString());
  EXPECT_TRUE(DetailSetJournal().contains(QStringLiteral("job 1")));
  // The call reports S_OK although job 2 is not taken, so the value has to be read back to see
  // that job 1 stayed.
  ASSERT_EQ(S_OK, order->PrefillProperty(Text("QZJobID"), CComVariant(2L)));  // not dual: ignored
  LONG job = 0;
  ASSERT_EQ(S_OK, order->get_QZJobID(&job));
  EXPECT_EQ(1, job);
}

}  // namespace
}  // namespace commitmentcotest
