// The add-on as its set and the change event reach it: made through the
// factory manager, new as a numbered percentage line, its fields opened and
// locked by its type, the contract and status rules, prefills, and a save
// and load through the real add-on data source.
#include "addonfixture.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "suite/vyFactoryManager.h"
#include "vyDataAccess.h"

#include <limits>

namespace addontest {

// Exercises the add-on line purely through its COM interfaces. MakeAddon creates the object and
// hands it the factory manager; NewAddon and LoadAddon then start it as a fresh or a stored line,
// in that order. Tests write through the typed put_ methods, which respect locks, or through
// PrefillProperty, and read value and lock back by name through INamedProperty. Where storage
// matters, a test saves one object and loads the same id into another, so that the values compared
// come from the data source and not from memory.
CComPtr<IAddon> AddonFixture::MakeAddon() {
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<IAddon> made;
  EXPECT_EQ(S_OK, factory->CreateObject(CLSID_Addon, IIDOf<IAddon>, reinterpret_cast<void**>(&made)));
  if (!made) return made;
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made.p);
  EXPECT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
  return made;
}

// New already gives the line its id, before any save, which is why tests can compare the ids of
// unsaved lines.
CComPtr<IAddon> AddonFixture::NewAddon() {
  CComPtr<IAddon> made = MakeAddon();
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(made.p);
  EXPECT_EQ(S_OK, object->New()) << ErrorText();
  return made;
}

// Builds a separate object on each call, so nothing left in the saved object can make a round trip
// look right.
CComPtr<IAddon> AddonFixture::LoadAddon(long id) {
  CComPtr<IAddon> made = MakeAddon();
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(made.p);
  EXPECT_EQ(S_OK, object->Load(ObjectId(id))) << ErrorText();
  return made;
}

// GetProperty returns lock and value in one call; the value is dropped here. VARIANT_TRUE is -1,
// so a lock reported as 1 would read as open.
bool AddonFixture::ReadOnly(IUnknown* addon, const char* name) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(addon);
  VARIANT_BOOL locked = VARIANT_FALSE;
  CComVariant value;
  EXPECT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
  return locked == VARIANT_TRUE;
}

// The counterpart of ReadOnly: it drops the lock, since a locked property can still be read.
CComVariant AddonFixture::Value(IUnknown* addon, const char* name) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(addon);
  VARIANT_BOOL locked = VARIANT_FALSE;
  CComVariant value;
  EXPECT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
  return value;
}

// Converts in place to a double, so that ids, flags and amounts can share one comparison. A
// cleared flag comes out as 0.0, just like a cleared amount.
double AddonFixture::Number(IUnknown* addon, const char* name) {
  CComVariant value = Value(addon, name);
  EXPECT_EQ(S_OK, VariantChangeType(&value, &value, 0, VT_R8)) << name;
  return value.dblVal;
}

// A value that is not a BSTR gives a null QString, which Qt compares equal to an empty text.
QString AddonFixture::TextOf(IUnknown* addon, const char* name) {
  const CComVariant value = Value(addon, name);
  return value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString();
}

long AddonFixture::IdOf(IAddon* addon) {
  LONG id = 0;
  EXPECT_EQ(S_OK, addon->get_ID(&id));
  return id;
}

namespace {

using Addon = AddonFixture;

TEST_F(Addon, NewAddonIsANumberedPercentageLineWithItsAmountsLockedUntilItHasAChangeEvent) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_TRUE(addon);
  EXPECT_GT(IdOf(addon), 0);
  EnumAddonType type = AT_UNKNOWN;
  ASSERT_EQ(S_OK, addon->get_AddonType(&type));
  EXPECT_EQ(AT_PERCENTAGE, type);
  EXPECT_TRUE(ReadOnly(addon, "ContractItem"));  // no contract yet
  EXPECT_TRUE(ReadOnly(addon, "Category"));      // no cost code yet
  // Being a percentage line is not enough to open the amounts; they also need a change event,
  // which the next test supplies.
  EXPECT_TRUE(ReadOnly(addon, "Price"));
  EXPECT_TRUE(ReadOnly(addon, "CostAmount"));
  EXPECT_FALSE(ReadOnly(addon, "Percentage"));
  EXPECT_FALSE(ReadOnly(addon, "Labor"));
  EXPECT_FALSE(ReadOnly(addon, "Contract"));
  // The lock stops writing only, so the value can be read and compared before and after the
  // refused put.
  EXPECT_EQ(0.0, Number(addon, "Price"));

  // A locked property refuses the write through IAddon and keeps its value.
  EXPECT_EQ(E_FAIL, addon->put_Price(12.0));
  EXPECT_EQ(0.0, Number(addon, "Price"));

  // Two new add-ons get two ids.
  CComPtr<IAddon> second = NewAddon();
  EXPECT_NE(IdOf(addon), IdOf(second));
}

TEST_F(Addon, ItsChangeEventOpensTheAmountsOfAPercentageLine) {
  CComPtr<IAddon> addon = NewAddon();
  // The change event arrives as a prefill, the way its set would send it, and taking it makes the
  // line decide its locks again.
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  LONG changeEvent = 0;
  ASSERT_EQ(S_OK, addon->get_ChangeEventID(&changeEvent));
  EXPECT_EQ(42, changeEvent);
  EXPECT_FALSE(ReadOnly(addon, "Price"));
  EXPECT_FALSE(ReadOnly(addon, "CostAmount"));
}

TEST_F(Addon, AnAmountLineClearsAndLocksWhatOnlyAPercentageUses) {
  CComPtr<IAddon> addon = NewAddon();
  // The percentage and the labor flag are given values first, so that the zeros expected below
  // prove clearing and not just the initial state.
  ASSERT_EQ(S_OK, addon->put_Percentage(10.0));
  ASSERT_EQ(S_OK, addon->put_Labor(VARIANT_TRUE));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT)) << ErrorText();
  for (const char* name : {"Base", "CostBase", "Percentage", "CostPercentage", "Cumulate", "Labor", "Material",
                           "Equipment", "Subcontract", "Other", "Overhead"}) {
    // The locks cover the bases, percentages, cumulation and cost-type flags, all of which serve
    // only to work out a percentage.
    EXPECT_TRUE(ReadOnly(addon, name)) << name;
    EXPECT_EQ(0.0, Number(addon, name)) << name;
  }
  // This line has no change event, yet its amounts are open: the amount type opens them by itself,
  // unlike the percentage type.
  EXPECT_FALSE(ReadOnly(addon, "Price"));
  EXPECT_FALSE(ReadOnly(addon, "CostAmount"));
  EXPECT_EQ(S_OK, addon->put_Price(250.0));
  EXPECT_EQ(250.0, Number(addon, "Price"));
}

// Values the line cannot keep are refused where they are put or saved, and
// change nothing; a text keeps every unit, an embedded NUL included.
TEST_F(Addon, ValuesItCannotKeepAreRefusedAndTextsAreKeptWhole) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_QZJobID(1));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
  ASSERT_EQ(S_OK, addon->put_Price(250.0));
  ASSERT_EQ(S_OK, addon->put_CostAmount(200.0));
  // NaN compares false with everything, so a plain range check would let it through; it has to be
  // tested for by itself.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The amount is open here, so the refusal concerns the value and is E_INVALIDARG, not the E_FAIL
  // that a locked property gives.
  EXPECT_EQ(E_INVALIDARG, addon->put_Price(nan));
  EXPECT_NE(std::string::npos, ErrorText().find("put_Price() - The value is not a number."));
  EXPECT_EQ(E_INVALIDARG, addon->put_CostAmount(nan));
  EXPECT_EQ(250.0, Number(addon, "Price"));
  EXPECT_EQ(200.0, Number(addon, "CostAmount"));

  // Nine units in all: four, the NUL and four more. Code that took the BSTR for a C string would
  // stop at the NUL and keep only "Bond".
  const QString withNul = QStringLiteral("Bond") + QChar(0) + QStringLiteral("tail");
  CComBSTR description(withNul);
  ASSERT_EQ(S_OK, addon->put_Description(description));
  EXPECT_EQ(withNul, TextOf(addon, "Description"));
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(addon.p);
  ASSERT_EQ(S_OK, object->Save()) << ErrorText();
  const long id = IdOf(addon);
  EXPECT_EQ(withNul, TextOf(LoadAddon(id), "Description"));

  // An amount whose cents a stored number cannot hold exactly is refused
  // at the save, naming the column, and the stored line keeps its price.
  CComPtr<IAddon> loaded = LoadAddon(id);
  // The put succeeds because 1.8e306 is a finite double. In cents it would be 1.8e308, above the
  // largest double of about 1.797e308, so the refusal comes only at the save.
  ASSERT_EQ(S_OK, loaded->put_Price(1.8e306));
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> again(loaded.p);
  EXPECT_TRUE(FAILED(again->Save()));
  EXPECT_NE(std::string::npos, ErrorText().find("the number is too large to be stored exactly")) << ErrorText();
  EXPECT_EQ(250.0, Number(LoadAddon(id), "Price"));
}

TEST_F(Addon, ASubtotalLineIsNamedSubtotalOnlyWhenItHasNoDescription) {
  CComPtr<IAddon> unnamed = NewAddon();
  ASSERT_EQ(S_OK, unnamed->put_AddonType(AT_SUBTOTAL));
  // The type change itself fills in the name, since the description is still empty at that point.
  EXPECT_EQ(QStringLiteral("Subtotal"), TextOf(unnamed, "Description"));
  EXPECT_TRUE(ReadOnly(unnamed, "Price"));
  EXPECT_TRUE(ReadOnly(unnamed, "Extra"));

  CComPtr<IAddon> named = NewAddon();
  // The description has to be there before the type, because the type change is what looks for an
  // empty one.
  ASSERT_EQ(S_OK, named->put_Description(Text("Site total")));
  ASSERT_EQ(S_OK, named->put_AddonType(AT_SUBTOTAL));
  EXPECT_EQ(QStringLiteral("Site total"), TextOf(named, "Description"));

  // A subtotal keeps its locks: a request to unlock is ignored, one to lock is not.
  EXPECT_EQ(S_OK, named->SetPropertyReadOnlyStatus(Text("Price"), VARIANT_FALSE));
  // The ignored request was answered with S_OK, so only reading the lock shows that it had no
  // effect.
  EXPECT_TRUE(ReadOnly(named, "Price"));
  // And it takes no prefill.
  EXPECT_EQ(S_OK, named->PrefillProperty(Text("Description"), CComVariant(Text("Other"))));
  EXPECT_EQ(QStringLiteral("Site total"), TextOf(named, "Description"));
}

TEST_F(Addon, AnUnknownTypeIsRefusedAndChangesNothing) {
  CComPtr<IAddon> addon = NewAddon();
  // These are the values just outside the real kinds, one at each end. Both go to the same line,
  // so the second also shows that the first left nothing behind.
  for (EnumAddonType bad : {AT_UNKNOWN, AT_LAST}) {
    EXPECT_EQ(E_FAIL, addon->put_AddonType(bad));
    EXPECT_EQ(QStringLiteral("CAddon::put_AddonType() - Unexpected add-on type."), QString::fromStdString(ErrorText()));
    EnumAddonType type = AT_UNKNOWN;
    ASSERT_EQ(S_OK, addon->get_AddonType(&type));
    EXPECT_EQ(AT_PERCENTAGE, type);
    // Taking a type rewrites the locks, so an open percentage shows that the refusal came before
    // any of that work.
    EXPECT_FALSE(ReadOnly(addon, "Percentage"));
  }
}

TEST_F(Addon, TheContractItemIsOpenWithAContractAndClosedOnceSentUnderAPostedStatus) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->put_QZJobID(1));
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("Contract"), CComVariant(Text("K-1"))));
  EXPECT_EQ(QStringLiteral("K-1"), TextOf(addon, "Contract"));
  // The contract prefill decides the lock before it takes the contract; the
  // status prefill that the set sends after it decides again.
  EXPECT_TRUE(ReadOnly(addon, "ContractItem"));

  // Posted and approved: writable while empty, locked once it has a value.
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("CEStatus"), CComVariant(static_cast<LONG>(CES_APPROVED_POSTED))));
  // The contract is in place by now and the item still empty, so even a posted status leaves it
  // open to be filled in.
  EXPECT_FALSE(ReadOnly(addon, "ContractItem"));
  // Back to a pending status, so the item is put under the ordinary rule and the return to posted
  // is the only thing that can close it.
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("CEStatus"), CComVariant(static_cast<LONG>(CES_PENDING_1))));
  ASSERT_EQ(S_OK, addon->put_ContractItem(Text("100"))) << ErrorText();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("CEStatus"), CComVariant(static_cast<LONG>(CES_APPROVED_POSTED))));
  EXPECT_TRUE(ReadOnly(addon, "ContractItem"));

  // Another contract empties the contract item first; the same one changes nothing.
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("CEStatus"), CComVariant(static_cast<LONG>(CES_PENDING_1))));
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("Contract"), CComVariant(Text("K-1"))));
  EXPECT_EQ(QStringLiteral("100"), TextOf(addon, "ContractItem"));
  // A contract item belongs to its contract, so "100" from K-1 must not survive under K-2.
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("Contract"), CComVariant(Text("K-2"))));
  EXPECT_EQ(QStringLiteral(""), TextOf(addon, "ContractItem"));
  EXPECT_EQ(QStringLiteral("K-2"), TextOf(addon, "Contract"));
}

TEST_F(Addon, APrefilledContractItemOnALineWithoutContractIsNotTakenYetAnsweredSuccess) {
  CComPtr<IAddon> addon = NewAddon();
  // Without a contract the item is locked, and the prefill is passed over without an error. A
  // caller that needs to know must read the value back.
  EXPECT_EQ(S_OK, addon->PrefillProperty(Text("ContractItem"), CComVariant(Text("100"))));
  EXPECT_EQ(QStringLiteral(""), TextOf(addon, "ContractItem"));
}

TEST_F(Addon, TheJobPrefillsTheJobCostJob) {
  CComPtr<IAddon> addon = NewAddon();
  // Only the job id is put; the line looks up the job cost job by itself from the job data.
  ASSERT_EQ(S_OK, addon->put_QZJobID(1)) << ErrorText();
  EXPECT_EQ(QStringLiteral("J-100"), TextOf(addon, "JCJobID"));
}

TEST_F(Addon, AnAmountLineIsSavedAndLoadedBackWithTheStateOfItsType) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_QZJobID(1));
  ASSERT_EQ(S_OK, addon->put_Sequence(3.0));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
  ASSERT_EQ(S_OK, addon->put_Description(Text("Bond")));
  // Both amounts are exact in binary, so they can be compared for equality after the round trip.
  ASSERT_EQ(S_OK, addon->put_Price(125.5));
  ASSERT_EQ(S_OK, addon->put_CostAmount(100.25));
  // The cost code goes first, because the category stays locked until the line has one.
  ASSERT_EQ(S_OK, addon->put_CostCode(Text("01-100"))) << ErrorText();
  ASSERT_EQ(S_OK, addon->put_Category(Text("M"))) << ErrorText();
  ASSERT_EQ(S_OK, addon->put_ExcludeFromContract(VARIANT_TRUE));
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(addon.p);
  ASSERT_EQ(S_OK, object->Save()) << ErrorText();
  const long id = IdOf(addon);

  CComPtr<IAddon> loaded = LoadAddon(id);
  ASSERT_TRUE(loaded);
  EnumAddonType type = AT_UNKNOWN;
  ASSERT_EQ(S_OK, loaded->get_AddonType(&type));
  EXPECT_EQ(AT_AMOUNT, type);
  EXPECT_EQ(42.0, Number(loaded, "ChangeEventID"));
  EXPECT_EQ(1.0, Number(loaded, "QZJobID"));
  EXPECT_EQ(QStringLiteral("J-100"), TextOf(loaded, "JCJobID"));
  EXPECT_EQ(3.0, Number(loaded, "Sequence"));
  EXPECT_EQ(QStringLiteral("Bond"), TextOf(loaded, "Description"));
  EXPECT_EQ(125.5, Number(loaded, "Price"));
  EXPECT_EQ(100.25, Number(loaded, "CostAmount"));
  EXPECT_EQ(QStringLiteral("01-100"), TextOf(loaded, "CostCode"));
  EXPECT_EQ(QStringLiteral("M"), TextOf(loaded, "Category"));
  // Read through the typed getter to compare with VARIANT_TRUE directly; as a number a set flag
  // would not be 1.0.
  VARIANT_BOOL excluded = VARIANT_FALSE;
  ASSERT_EQ(S_OK, loaded->get_ExcludeFromContract(&excluded));
  EXPECT_EQ(VARIANT_TRUE, excluded);
  // The loaded line has the locks of an amount line, and a category with its cost code.
  EXPECT_TRUE(ReadOnly(loaded, "Percentage"));
  EXPECT_FALSE(ReadOnly(loaded, "Price"));
  EXPECT_FALSE(ReadOnly(loaded, "Category"));
}

TEST_F(Addon, ALoadedFirstSubtotalOfAChangeEventIsLockedWholeButForItsContract) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  // The contract has to be prefilled before the type is set, since a subtotal takes no prefill.
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("Contract"), CComVariant(Text("K-1"))));
  ASSERT_EQ(S_OK, addon->put_Sequence(1.0));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_SUBTOTAL));
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(addon.p);
  ASSERT_EQ(S_OK, object->Save()) << ErrorText();

  CComPtr<IAddon> loaded = LoadAddon(IdOf(addon));
  // Description and Sequence, among others, could be written on the line before it was saved; the
  // wider lock comes with loading it as the first subtotal.
  for (const char* name : {"ID", "QZJobID", "Sequence", "Description", "AddonType", "UserPrice", "JCJobID"}) {
    EXPECT_TRUE(ReadOnly(loaded, name)) << name;
  }
  EXPECT_FALSE(ReadOnly(loaded, "Contract"));
  // The contract-item rule runs last: the line has a contract.
  EXPECT_FALSE(ReadOnly(loaded, "ContractItem"));
}

TEST_F(Addon, CompletionTestsNameWhatIsMissingBeforeASend) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
  VARIANT_BOOL complete = VARIANT_FALSE;
  CComPtr<IValidationFailure> failure;
  // So small a cost counts as none, and without a cost nothing is missing, although the line has
  // neither cost code nor category.
  ASSERT_EQ(S_OK, addon->put_CostAmount(0.000005));
  ASSERT_EQ(S_OK, addon->IsEstimateComplete(1, &failure, &complete));
  EXPECT_EQ(VARIANT_TRUE, complete);
  EXPECT_FALSE(failure);

  // A real cost turns the same gaps into a failure; the call itself still succeeds.
  ASSERT_EQ(S_OK, addon->put_CostAmount(10.0));
  ASSERT_EQ(S_OK, addon->IsEstimateComplete(1, &failure, &complete));
  EXPECT_EQ(VARIANT_FALSE, complete);
  ASSERT_TRUE(failure);
  long code = 0;
  ASSERT_EQ(S_OK, failure->get_Code(&code));
  EXPECT_EQ(129, code);

  ASSERT_EQ(S_OK, addon->put_Price(20.0));
  // The pointer must be emptied before its address is passed again: the callee overwrites it, and
  // the old reference would be lost.
  failure.Release();
  // Cost code and contract item are both required and both missing, yet a single failure is
  // expected, so the order of the checks matters.
  ASSERT_EQ(S_OK, addon->IsRevenueComplete(VARIANT_TRUE, VARIANT_TRUE, &failure, &complete));
  EXPECT_EQ(VARIANT_FALSE, complete);
  ASSERT_TRUE(failure);
  ASSERT_EQ(S_OK, failure->get_Code(&code));
  EXPECT_EQ(127, code);  // the contract item first, and only it

  // Exclusion lifts the whole revenue check: the cost code is still missing and still asked for,
  // and the line now passes.
  ASSERT_EQ(S_OK, addon->put_ExcludeFromContract(VARIANT_TRUE));
  failure.Release();
  ASSERT_EQ(S_OK, addon->IsRevenueComplete(VARIANT_TRUE, VARIANT_TRUE, &failure, &complete));
  EXPECT_EQ(VARIANT_TRUE, complete);

  EXPECT_EQ(E_POINTER, addon->IsEstimateComplete(1, nullptr, nullptr));
}

TEST_F(Addon, DoEstimatesExistAsksOnlyOfATransactionRow) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_SUBTOTAL));
  // Starts as VARIANT_TRUE, so that the VARIANT_FALSE read afterwards must have been written by
  // the failing call.
  VARIANT_BOOL exist = VARIANT_TRUE;
  EXPECT_EQ(E_FAIL, addon->DoEstimatesExist(&exist));
  EXPECT_EQ(VARIANT_FALSE, exist);
  VARIANT_BOOL row = VARIANT_TRUE;
  ASSERT_EQ(S_OK, addon->IsTransactionRow(&row));
  EXPECT_EQ(VARIANT_FALSE, row);
}

TEST_F(Addon, ACopyIsANewLineWithEveryOtherValueAndLock) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
  ASSERT_EQ(S_OK, addon->put_Price(75.0));
  ASSERT_EQ(S_OK, addon->put_Description(Text("Fee")));
  CComPtr<IAddon> copy;
  // The original was never saved, so the copy has to be taken from the object's memory and not
  // from the store.
  ASSERT_EQ(S_OK, addon->CopyObject(&copy)) << ErrorText();
  ASSERT_TRUE(copy);
  EXPECT_NE(IdOf(addon), IdOf(copy));
  EXPECT_EQ(75.0, Number(copy, "Price"));
  EXPECT_EQ(QStringLiteral("Fee"), TextOf(copy, "Description"));
  // The copy has an amount line's locks, so the state of the type came across together with the
  // values.
  EXPECT_TRUE(ReadOnly(copy, "Percentage"));
  EXPECT_FALSE(ReadOnly(copy, "Price"));
  EXPECT_EQ(E_POINTER, addon->CopyObject(nullptr));
}

TEST_F(Addon, UnimplementedQuestionsSaySo) {
  CComPtr<IAddon> addon = NewAddon();
  double amount = 0.0;
  VARIANT_BOOL flag = VARIANT_FALSE;
  // Pins down that these calls answer with an error instead of a plausible zero that a caller
  // might add up.
  EXPECT_EQ(E_NOTIMPL, addon->GetTotalAmount(&amount));
  EXPECT_EQ(E_NOTIMPL, addon->GetTotalCostAmount(&amount));
  EXPECT_EQ(E_NOTIMPL, addon->IsEstimatePrefillable(&flag));
  EXPECT_EQ(E_NOTIMPL, addon->PrefillEstimate());
  // A null input object is an invalid argument; E_POINTER is what the tests above expect for a
  // null output pointer.
  EXPECT_EQ(E_INVALIDARG, addon->SetSharedObject(nullptr));
}

}  // namespace
}  // namespace addontest
