// The address book's picker and set-up controls: the single and multiple
// contact selectors and the company and person set-up forms.  Each is a
// control that a modal host dialog shows (IQueryUIControl); the caller sets
// it up before the dialog runs and reads what the user chose afterwards.
#pragma once

#include "com/dispatch.h"

namespace vyComUtils {
struct IPairCollection;
struct IStringCollection;
}  // namespace vyComUtils
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

namespace vyAddressBook {

// Views a selector offers beside the ones the caller adds.
enum BuiltInView : long { BuiltInViewCompanies = 1, BuiltInViewAll = 2, BuiltInViewGroup = 3 };

struct ISingleContactSelector : IDispatch {
  // Adds a list of the set's contacts as view `view`, headed by `caption`,
  // its name column by `nameCaption`; the current view is shown first.
  virtual HRESULT AddView(long view, BSTR caption, BSTR nameCaption, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                          VARIANT_BOOL current) = 0;
  // Offers (true) or hides a built-in view.
  virtual HRESULT put_BuiltInView(long view, VARIANT_BOOL shown) = 0;
  virtual HRESULT put_Prompt(BSTR prompt) = 0;
  // The contact chosen; null when none.
  virtual HRESULT get_SelectedObject(IDispatch** contact) = 0;
};

struct IMultipleContactSelector : IDispatch {
  virtual HRESULT AddView(long view, BSTR caption, BSTR nameCaption, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                          VARIANT_BOOL current) = 0;
  virtual HRESULT put_BuiltInView(long view, VARIANT_BOOL shown) = 0;
  // The ids chosen when the control opens.
  virtual HRESULT put_PreSelection(vyComUtils::IStringCollection* ids) = 0;
  // The ids chosen, in the order the user has them.
  virtual HRESULT get_Selection(vyComUtils::IStringCollection** ids) = 0;
};

// What a set-up form did.
struct IContactSetupResult : IDispatch {
  virtual HRESULT get_Saved(VARIANT_BOOL* saved) = 0;
  virtual HRESULT get_ContactID(BSTR* id) = 0;
};

// A set-up form of a new contact, started with pairs of values ("Name").
struct IContactSetup : IDispatch {
  virtual HRESULT Initialize(vyComUtils::IPairCollection* values) = 0;
  // Null before the form was shown.
  virtual HRESULT get_Result(IContactSetupResult** result) = 0;
};
struct ICompanySetup : IContactSetup {};
struct IPersonSetup : IContactSetup {};

inline constexpr CLSID CLSID_SingleContactSelector = MakeGuid("A0759F40-E265-42F5-9D4E-408F6EAAA554");
inline constexpr CLSID CLSID_MultipleContactSelector = MakeGuid("C91B2846-B070-4162-8F31-5D160086FEF9");
inline constexpr CLSID CLSID_CompanySetup = MakeGuid("E196D830-F1FC-485F-9438-CCECFDC329A5");
inline constexpr CLSID CLSID_PersonSetup = MakeGuid("D1ACBDEC-D6AB-419F-9CFE-C31FE3AEC2B2");

}  // namespace vyAddressBook

template <> inline constexpr IID IIDOf<vyAddressBook::ISingleContactSelector> =
    MakeGuid("398EA059-8CA1-42B0-8F00-528DBF6BF874");
template <> inline constexpr IID IIDOf<vyAddressBook::IMultipleContactSelector> =
    MakeGuid("62B80FAD-D797-4886-A5BB-DACFB4DCAB76");
template <> inline constexpr IID IIDOf<vyAddressBook::ICompanySetup> = MakeGuid("4330FBEE-FA47-4104-B8C9-1AD77FA4DD32");
template <> inline constexpr IID IIDOf<vyAddressBook::IPersonSetup> = MakeGuid("105B6116-2936-4A5C-A934-982540540E50");
template <> inline constexpr IID IIDOf<vyAddressBook::IContactSetupResult> =
    MakeGuid("0C8E51D4-6B2A-4C5E-9E1B-3F7A2D4C6B10");

VY_DISPATCH_TABLE(vyAddressBook::ISingleContactSelector)
VY_DISPATCH_TABLE(vyAddressBook::IMultipleContactSelector)
VY_DISPATCH_TABLE(vyAddressBook::ICompanySetup)
VY_DISPATCH_TABLE(vyAddressBook::IPersonSetup)
VY_DISPATCH_TABLE(vyAddressBook::IContactSetupResult)
