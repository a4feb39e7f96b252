// Domain properties on their own: typed empty values, typing of what is put
// and read, dirty flags, baselines, copies, and the exact-case name order.

#include "business/framework/DomainProperty.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A class with one accessor pair per policy, recording what the setter got.
struct Owner {
  LONG lastLong = 0;
  // A CComBSTR keeps its own copy, so the text can still be checked after the setter's argument
  // has been freed.
  CComBSTR lastText;
  HRESULT getLong(LONG* v) {
    *v = 77;
    return S_OK;
  }
  HRESULT putLong(LONG v) {
    lastLong = v;
    return S_OK;
  }
  // The string is newly allocated and passes to the caller, who has to free it, as for any BSTR
  // out parameter.
  HRESULT getText(BSTR* v) {
    *v = SysAllocString(u"from the getter");
    return S_OK;
  }
  HRESULT putText(BSTR v) {
    lastText = v;
    return S_OK;
  }
  // The two refusing getters leave their out parameter alone, so whatever typed value a caller
  // sees afterwards was supplied by the spec and not by the getter.
  HRESULT refuseLong(LONG*) { return E_ACCESSDENIED; }
  HRESULT refuseText(BSTR*) { return E_ACCESSDENIED; }
};

template <class Policy>
std::unique_ptr<CDomainPropertyBase> Make(CDomainPropertySpec<Owner, Policy>& spec) {
  return std::unique_ptr<CDomainPropertyBase>(spec.NewDomainProperty());
}

TEST(DomainProperty, ANewPropertyHoldsTheTypedEmptyValueOfItsSpec) {
  CDomainPropertySpec<Owner, long_DomainPropertyPolicies> longSpec(3);
  CDomainPropertySpec<Owner, BSTR_DomainPropertyPolicies> textSpec(3);
  CDomainPropertySpec<Owner, VARIANT_BOOL_DomainPropertyPolicies> boolSpec(3);
  CDomainPropertySpec<Owner, CURRENCY_DomainPropertyPolicies> cySpec(3);
  CDomainPropertySpec<Owner, DATE_DomainPropertyPolicies> dateSpec(3);
  // Each case pairs a spec, seen through its base class, with the VARIANT a new property must
  // hold. The type matters as much as the value: an empty date is VT_DATE 0.0, not a plain double.
  const struct {
    CDomainPropertySpecBase* spec;
    CComVariant empty;
  } cases[] = {{&longSpec, CComVariant(0L)},
               {&textSpec, CComVariant(u"")},
               {&boolSpec, CComVariant(false)},
               {&cySpec, CComVariant(CY{0})},
               {&dateSpec, CComVariant(0.0, VT_DATE)}};
  for (const auto& c : cases) {
    std::unique_ptr<CDomainPropertyBase> property(c.spec->NewDomainProperty());
    EXPECT_EQ(c.empty.vt, property->StoredValue().vt);
    EXPECT_EQ(c.empty, CComVariant(property->StoredValue())) << c.empty.vt;
    EXPECT_FALSE(property->IsDirty() || property->WasDirty() || property->IsReadOnly());
  }
  std::unique_ptr<CDomainPropertyBase> text(textSpec.NewDomainProperty());
  // SysStringLen answers 0 for a null BSTR as well, so the length check alone could not tell null
  // from a zero-length text.
  ASSERT_NE(nullptr, text->StoredValue().bstrVal);  // a zero-length text, not null
  EXPECT_EQ(0u, SysStringLen(text->StoredValue().bstrVal));
  EXPECT_EQ(3, longSpec.GetFlags());
  // The spec was built from flags alone, so its access mask must be the default one.
  EXPECT_EQ(kDefaultAccessMask, longSpec.GetAccessMask());
}

TEST(DomainProperty, TypedPutsSetDirtyAndConvertAsThePolicySays) {
  CDomainPropertySpec<Owner, VARIANT_BOOL_DomainPropertyPolicies> boolSpec(3);
  CDomainProperty<VARIANT_BOOL_DomainPropertyPolicies> flag(&boolSpec);
  // The second argument says whether the put marks the property dirty; false stores the value and
  // leaves the flag clear.
  EXPECT_EQ(S_OK, flag.PutTypedValue(1, false));
  EXPECT_FALSE(flag.IsDirty());
  SHORT read = 0;
  EXPECT_EQ(S_OK, flag.GetTypedValue(&read));
  EXPECT_EQ(VARIANT_TRUE, read);  // 1 reads back as -1

  CDomainPropertySpec<Owner, long_DomainPropertyPolicies> longSpec(3);
  CDomainProperty<long_DomainPropertyPolicies> number(&longSpec);
  EXPECT_EQ(S_OK, number.PutTypedValue(0, true));  // the same value still makes it dirty
  EXPECT_TRUE(number.IsDirty());

  CDomainPropertySpec<Owner, DATE_DomainPropertyPolicies> dateSpec(3);
  CDomainProperty<DATE_DomainPropertyPolicies> date(&dateSpec);
  // A DATE counts days in its whole part and the time of day in its fraction, so .5 is noon. Day
  // 2958465 is the last one a DATE can hold, which makes this a test just inside the upper limit.
  ASSERT_EQ(S_OK, date.PutTypedValue(2958465.5, false));  // noon of 12/31/9999
  double back = 0;
  EXPECT_EQ(S_OK, date.GetTypedValue(&back));
  EXPECT_EQ(2958465.5, back);
  // What no date can be is refused at the put and changes nothing.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12,
                           -700000.0}) {
    // The four values fail in different ways: NaN compares false with everything, infinity and
    // 1e12 lie above the range, and -700000 lies below the first day of year 100. The put asks for
    // dirty = true, yet the flag stays clear, so the refusal must come before any state is
    // touched.
    EXPECT_EQ(DISP_E_OVERFLOW, date.PutTypedValue(bad, true)) << bad;
    EXPECT_FALSE(date.IsDirty());
    EXPECT_EQ(VT_DATE, date.StoredValue().vt);
    EXPECT_EQ(S_OK, date.GetTypedValue(&back));
    EXPECT_EQ(2958465.5, back);
  }
}

TEST(DomainProperty, AStoredValueOfAnotherTypeIsReadAsThePolicysType) {
  CDomainPropertySpec<Owner, BSTR_DomainPropertyPolicies> textSpec(3);
  CDomainProperty<BSTR_DomainPropertyPolicies> text(&textSpec);
  CComVariant null;
  // A default CComVariant is VT_EMPTY, so the null type is set by hand.
  null.vt = VT_NULL;
  // PutValue stores the VARIANT as it comes, without converting it to the policy's type. The
  // conversion is left to GetTypedValue, which turns this null into a zero-length text.
  text.PutValue(null, false);  // as a data source may deliver it
  EXPECT_EQ(VT_NULL, text.StoredValue().vt);
  BSTR read = nullptr;
  EXPECT_EQ(S_OK, text.GetTypedValue(&read));
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(0u, SysStringLen(read));
  // GetTypedValue gives out a string the caller owns, so it is freed here.
  SysFreeString(read);

  CDomainPropertySpec<Owner, long_DomainPropertyPolicies> longSpec(3);
  CDomainProperty<long_DomainPropertyPolicies> number(&longSpec);
  // The short arrives as VT_I2 and is read back as a LONG of 12.
  number.PutValue(CComVariant(short{12}), true);
  LONG value = 0;
  EXPECT_EQ(S_OK, number.GetTypedValue(&value));
  EXPECT_EQ(12, value);
  EXPECT_TRUE(number.IsDirty());
}

TEST(DomainProperty, TheSetterGetsTheValueInTheSpecsTypeOrIsNotCalled) {
  Owner owner;
  CDomainPropertySpec<Owner, long_DomainPropertyPolicies> longSpec(3);
  longSpec.SetGetter(&Owner::getLong);
  longSpec.SetSetter(&Owner::putLong);
  // The short 5 is converted to the spec's type before putLong sees it.
  EXPECT_EQ(S_OK, longSpec.InvokeSetter(&owner, CComVariant(short{5})));
  EXPECT_EQ(5, owner.lastLong);
  EXPECT_EQ(DISP_E_TYPEMISMATCH, longSpec.InvokeSetter(&owner, CComVariant(u"not a number")));
  // The text cannot become a number, so the setter was not reached and the 5 from the earlier call
  // is still there.
  EXPECT_EQ(5, owner.lastLong);
  CComVariant got;
  EXPECT_EQ(S_OK, longSpec.InvokeGetter(&owner, &got));
  EXPECT_EQ(CComVariant(77L), got);

  CDomainPropertySpec<Owner, BSTR_DomainPropertyPolicies> textSpec(3);
  textSpec.SetGetter(&Owner::getText);
  textSpec.SetSetter(&Owner::putText);
  EXPECT_EQ(S_OK, textSpec.InvokeSetter(&owner, CComVariant(42L)));  // a number converts to text
  EXPECT_EQ(CComBSTR(u"42"), owner.lastText);
  // The same VARIANT held the number 77 from the previous get; the getter's text must replace both
  // its type and its value.
  EXPECT_EQ(S_OK, textSpec.InvokeGetter(&owner, &got));
  EXPECT_EQ(CComVariant(u"from the getter"), got);

  // Without accessors: nothing is called and the caller's VARIANT stays.
  CDomainPropertySpec<Owner, long_DomainPropertyPolicies> bare(0);
  CComVariant untouched(u"as it was");
  // S_OK from InvokeGetter does not prove that a value was delivered: without a getter the VARIANT
  // still holds what the caller put there.
  EXPECT_EQ(S_OK, bare.InvokeGetter(&owner, &untouched));
  EXPECT_EQ(CComVariant(u"as it was"), untouched);
  EXPECT_EQ(S_OK, bare.InvokeSetter(&owner, CComVariant(9L)));
}

TEST(DomainProperty, ARefusedGetAnswersTheRefusalAndTheTypedEmptyValue) {
  Owner owner;
  CDomainPropertySpec<Owner, long_DomainPropertyPolicies> longSpec(3);
  longSpec.SetGetter(&Owner::refuseLong);
  // Starting from a text shows that a failed get really replaces the old content with a LONG of 0.
  // The text case below starts from a number for the same reason.
  CComVariant got(u"held before");
  EXPECT_EQ(E_ACCESSDENIED, longSpec.InvokeGetter(&owner, &got));
  EXPECT_EQ(VT_I4, got.vt);
  EXPECT_EQ(0, got.lVal);

  CDomainPropertySpec<Owner, BSTR_DomainPropertyPolicies> textSpec(3);
  textSpec.SetGetter(&Owner::refuseText);
  got = CComVariant(5L);
  EXPECT_EQ(E_ACCESSDENIED, textSpec.InvokeGetter(&owner, &got));
  ASSERT_EQ(VT_BSTR, got.vt);
  EXPECT_EQ(0u, SysStringLen(got.bstrVal));
}

TEST(DomainProperty, ABaselineKeepsTheValueBeforeTheFirstUnsavedChange) {
  CDomainPropertySpec<Owner, QZCustomBstr_DomainPropertyPolicies> spec(3);
  std::unique_ptr<CDomainPropertyBase> made(spec.NewDomainProperty());
  // The spec returns a base pointer, while the baseline is read through the derived class. The
  // cast checks that this policy creates that class; made stays the owner and property is only a
  // second view of it.
  auto* property = dynamic_cast<QZDomainProperty<QZCustomBstr_DomainPropertyPolicies>*>(made.get());
  ASSERT_NE(nullptr, property);
  // Reads the baseline as a QString and frees the BSTR, so repeated checks do not leak.
  auto baseline = [&] {
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, property->GetBaselineValue(&text));
    const QString result = QStringFromBSTR(text);
    SysFreeString(text);
    return result;
  };
  property->PutValue(CComVariant(u"A"), false);  // loaded
  EXPECT_EQ(QStringLiteral("A"), baseline());
  // This is the first dirty put after loading, so the A it replaces becomes the baseline. The put
  // of C finds the property already dirty and must not overwrite A with B.
  EXPECT_EQ(S_OK, property->PutTypedValue(CComBSTR(u"B"), true));
  EXPECT_EQ(QStringLiteral("A"), baseline());
  property->PutValue(CComVariant(u"C"), true);
  EXPECT_EQ(QStringLiteral("A"), baseline());
  property->SetWasDirty(true);
  // Clearing the dirty flag ends the unsaved change, so the baseline follows the stored value
  // again, now C.
  property->SetDirty(false);  // saved
  EXPECT_EQ(QStringLiteral("C"), baseline());

  std::unique_ptr<CDomainPropertyBase> copy(spec.NewDomainProperty());
  // D makes the property dirty again and was-dirty is still set from the save, so with read-only
  // added the three flags are true. The copy starts with them false, so each one it shows must
  // have come through CopyTo.
  property->PutValue(CComVariant(u"D"), true);
  property->SetReadOnly(true);
  property->CopyTo(copy.get());
  EXPECT_EQ(CComVariant(u"D"), CComVariant(copy->StoredValue()));
  EXPECT_TRUE(copy->IsDirty() && copy->WasDirty() && copy->IsReadOnly());
  property->CopyTo(property);  // onto itself: nothing changes
  EXPECT_EQ(CComVariant(u"D"), CComVariant(property->StoredValue()));
}

TEST(DomainProperty, NamesAreExactInCase) {
  CDomainPropertySpecMap map;
  AddDomainPropertySpec<Owner, long_DomainPropertyPolicies>(map, "ID", nullptr, nullptr);
  AddDomainPropertySpec<Owner, long_DomainPropertyPolicies>(map, "id", nullptr, nullptr);
  // An order that ignored case would merge the two names into one entry, and the lookup of Id
  // would then find it.
  EXPECT_EQ(2u, map.size());
  EXPECT_EQ(0u, map.count(CComBSTR(u"Id")));
  EXPECT_EQ(1u, map.count(CComBSTR(u"ID")));
}

}  // namespace
