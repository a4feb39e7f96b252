// Prefills of a memory container: recorded by name, put into the members
// present in the set's order, and into every new member in their fixed order.

#include "detailfixture.h"

namespace detailtest {
namespace {

using Prefill = DetailTest;

// Tests how a container hands preset property values to its members. PrefillProperty records a
// value under its name and, unless told to record only, passes it at once to the members present;
// a new member later receives the recorded values through ApplyPrefills. Each test detail logs the
// values offered to it in its prefilled list, and its refused list makes it turn chosen names
// down. The tests compare that log with the container's own record, which shows order, repeats and
// refusals.
HRESULT PrefillOn(TestDetailMemoryContainer* container, const char* name, const CComVariant& value,
                  VARIANT_BOOL doNotUpdate = VARIANT_FALSE) {
  return container->PrefillProperty(CComBSTR(QString::fromUtf8(name)), value, doNotUpdate);
}

// Renders each record as name=value in the container's own order. The conversion goes into a
// separate variant, so the recorded value keeps its type; the number 2 and the text 2 look alike
// here.
QStringList Recorded(TestDetailMemoryContainer* container) {
  QStringList entries;
  for (const auto& [name, value] : container->Prefills()) {
    CComVariant text;
    (void)text.ChangeType(VT_BSTR, &value);
    entries << name.ToQString() + u'=' + QStringFromBSTR(text.bstrVal);
  }
  return entries;
}

TEST_F(Prefill, APrefillGoesIntoEveryMemberInTheSetsOrderUnlessOnlyRecorded) {
  auto container = Loaded(9, 1);
  ASSERT_EQ(S_OK, PrefillOn(container, "PricingMethod", CComVariant(2L)));
  // These are the members that Loaded(9, 1) brings in.
  for (long id : {1L, 4L, 7L}) {
    EXPECT_EQ(Detail(MemberAt(container, id))->prefilled, QStringList{QStringLiteral("PricingMethod=2")}) << id;
  }
  ASSERT_EQ(S_OK, PrefillOn(container, "Contract", CComVariant("C-7"), VARIANT_TRUE));
  // Still one entry each, since the second prefill was only recorded.
  for (long id : {1L, 4L, 7L}) EXPECT_EQ(Detail(MemberAt(container, id))->prefilled.size(), 1) << id;
  // The record is in name order: Contract stands first although it was added last.
  EXPECT_EQ(Recorded(container), (QStringList{QStringLiteral("Contract=C-7"), QStringLiteral("PricingMethod=2")}));
}

TEST_F(Prefill, TheMembersAreToldInTheSetsOrderUntilOneRefuses) {
  auto container = Loaded(9, 1);
  ASSERT_EQ(S_OK, container->put_Sort(SortOn({"Sequence"})));
  // Sequence 99 moves member 1 to the end. The order 4, 7, 1 then differs from the order of the
  // IDs, so the test can tell which one the container follows.
  ASSERT_EQ(S_OK, Detail(MemberAt(container, 1))->put_Sequence(99.0));
  ASSERT_EQ(S_OK, container->ReorderSet());
  ASSERT_EQ(Ids(container), (std::vector<long>{4, 7, 1}));
  // The middle member refuses: the first is prefilled, the last is not, and
  // the value stays recorded.
  Detail(MemberAt(container, 7))->refused << QStringLiteral("QZJobID");
  EXPECT_EQ(E_FAIL, PrefillOn(container, "QZJobID", CComVariant(12L)));
  EXPECT_EQ(Detail(MemberAt(container, 4))->prefilled, QStringList{QStringLiteral("QZJobID=12")});
  // The refusing member logs the offer before it turns it down, so its list is not empty.
  EXPECT_EQ(Detail(MemberAt(container, 7))->prefilled, QStringList{QStringLiteral("QZJobID=12")});
  EXPECT_TRUE(Detail(MemberAt(container, 1))->prefilled.isEmpty());
  EXPECT_EQ(Recorded(container), QStringList{QStringLiteral("QZJobID=12")});
}

TEST_F(Prefill, ANameIsRecordedOnceWithItsLastValueAndLetterCaseCounts) {
  auto container = NewDetailContainer();
  ASSERT_EQ(S_OK, container->Initialize(0));
  ASSERT_EQ(S_OK, PrefillOn(container, "Contract", CComVariant("C-1")));  // an empty set: only recorded
  ASSERT_EQ(S_OK, PrefillOn(container, "Contract", CComVariant("C-2")));
  ASSERT_EQ(S_OK, PrefillOn(container, "contract", CComVariant("c-3")));
  // Three calls leave two entries: C-2 replaced C-1, while the lower-case name is a separate one.
  // It sorts before the capitalised name, so the order is not that of plain character codes.
  EXPECT_EQ(Recorded(container), (QStringList{QStringLiteral("contract=c-3"), QStringLiteral("Contract=C-2")}));
  // Clearing the set keeps the prefills.
  ASSERT_EQ(S_OK, container->ClearSet());
  EXPECT_EQ(Recorded(container).size(), 2);
}

TEST_F(Prefill, ANewMemberTakesThePricingMethodJobAndContractFirstThenTheRestInNameOrder) {
  auto container = NewDetailContainer();
  ASSERT_EQ(S_OK, container->Initialize(0));
  // Naming std::pair once fixes the element type for the other braced pairs. The names are
  // recorded in an order different from the one expected below.
  for (auto [name, value] : {std::pair{"Contract", "C-9"}, {"ContractItem", "7"}, {"PricingMethod", "2"},
                             {"QZJobID", "12"}}) {
    ASSERT_EQ(S_OK, PrefillOn(container, name, CComVariant(value)));
  }
  auto member = AddNew(container, 100, 1.0);
  CTestDetail* detail = Detail(member);
  // PricingMethod, QZJobID and Contract go first. The rest follow in name order, and PricingMethod
  // is offered a second time there, while the other two are not.
  EXPECT_EQ(detail->prefilled,
            (QStringList{QStringLiteral("PricingMethod=2"), QStringLiteral("QZJobID=12"), QStringLiteral("Contract=C-9"),
                         QStringLiteral("ContractItem=7"), QStringLiteral("PricingMethod=2")}));
  // The member took the values of the properties it has.
  LONG job = 0;
  EXPECT_EQ(S_OK, detail->get_QZJobID(&job));
  // Recorded as the text 12 and converted to a LONG by the member.
  EXPECT_EQ(job, 12);
  CComBSTR contract;
  EXPECT_EQ(S_OK, detail->get_Contract(&contract));
  EXPECT_EQ(contract.ToQString(), QStringLiteral("C-9"));
}

TEST_F(Prefill, AMemberThatRefusesOnePrefillStillGetsTheOthers) {
  auto container = NewDetailContainer();
  ASSERT_EQ(S_OK, container->Initialize(0));
  ASSERT_EQ(S_OK, PrefillOn(container, "PricingMethod", CComVariant(1L)));
  ASSERT_EQ(S_OK, PrefillOn(container, "QZJobID", CComVariant(5L)));
  CComObject<CTestDetail>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<CTestDetail>::CreateInstance(&made));
  // Takes the first reference to the new object. It is created outside the container, so the
  // refusal can be set up before any prefill is offered.
  CComPtr<IPersistentObject> object(made);
  made->refused << QStringLiteral("PricingMethod");
  // Succeeds in spite of the refusal, unlike PrefillProperty, which stops at the first member that
  // refuses and returns its error.
  EXPECT_EQ(S_OK, container->ApplyPrefills(object));
  // The refused PricingMethod is offered both times, at the start and again among the rest.
  EXPECT_EQ(made->prefilled, (QStringList{QStringLiteral("PricingMethod=1"), QStringLiteral("QZJobID=5"),
                                          QStringLiteral("PricingMethod=1")}));
  // An object without the members' interface takes nothing.
  auto other = NewContainer();
  EXPECT_EQ(S_OK, container->ApplyPrefills(static_cast<vyMiddleLayerBusiness::IPersistentObjectSet*>(other)));
  EXPECT_EQ(E_POINTER, container->ApplyPrefills(nullptr));
}

TEST_F(Prefill, OnlyAMemberThatIsNotPersistedIsPrefilledWhenItJoins) {
  auto container = Loaded(9, 1);
  ASSERT_EQ(S_OK, PrefillOn(container, "Contract", CComVariant("C-5"), VARIANT_TRUE));
  long lockStatus = -1;
  CComPtr<IPersistentObject> loaded;
  // This member comes from a stored row, so a prefill would overwrite saved data with a preset.
  ASSERT_EQ(S_OK, container->AddToSet(ObjectId(2), &lockStatus, &loaded));
  EXPECT_TRUE(Detail(loaded)->prefilled.isEmpty());
  auto fresh = AddNew(container, 200, 2.0);
  EXPECT_EQ(Detail(fresh)->prefilled, QStringList{QStringLiteral("Contract=C-5")});
}

TEST_F(Prefill, ATransferGivesTheTargetExactlyTheSourcesPrefills) {
  auto source = NewDetailContainer();
  auto target = NewDetailContainer();
  ASSERT_EQ(S_OK, PrefillOn(source, "QZJobID", CComVariant(3L), VARIANT_TRUE));
  ASSERT_EQ(S_OK, PrefillOn(target, "Contract", CComVariant("old"), VARIANT_TRUE));
  ASSERT_EQ(S_OK, source->TransferPrefills(target));
  // The target's earlier Contract entry is gone: a transfer replaces the record and does not merge
  // into it.
  EXPECT_EQ(Recorded(target), QStringList{QStringLiteral("QZJobID=3")});
  // Source and target are the same object here, so emptying the target before copying would lose
  // the entries.
  ASSERT_EQ(S_OK, source->TransferPrefills(source));
  EXPECT_EQ(Recorded(source), QStringList{QStringLiteral("QZJobID=3")});

  // A dynamic_cast of a null pointer gives null, so a null target ends in the same failure as a
  // target of the wrong type. The code is E_FAIL, where ApplyPrefills answers null with E_POINTER.
  EXPECT_EQ(E_FAIL, source->TransferPrefills(nullptr));
  EXPECT_EQ(addontest::TakeErrorDescription(), QStringLiteral("CPrefillPropertyImpl::TransferPrefills() dynamic_cast failed."));
}

}  // namespace
}  // namespace detailtest
