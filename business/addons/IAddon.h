// The add-on's interfaces of Alterwise's type library: IAddon (one markup
// line of a change event) and IAddonMemoryContainer (the change event's set
// of them), with the classes' identities.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "business/shared/ICETotaller.h"
#include "business/shared/ICETransactionHandler.h"
#include "suite/dataaccess/vyValidationFailure.h"

// Defines the COM contract for one add-on line and for the set of lines in a change event. C++
// callers go through the virtual methods, late-bound callers through the dispatch tables, which
// cover only part of them. The property accessors are expanded from a shared list, while the
// tables repeat their names and ids by hand, so a new property has to be entered in both places.
// The set repeats several of a line's calls, such as prefills, status and locks, under the same
// names. Late-bound callers pass the enum as plain numbers, so existing values have to stay.
enum EnumAddonType : long {
  // Together with AT_LAST this bounds the real kinds: put_AddonType answers E_FAIL to both and
  // leaves the type as it was.
  AT_UNKNOWN = 0,
  AT_PERCENTAGE = 1,  // a percentage of a base: chosen cost types or the running total
  AT_AMOUNT = 2,      // a price and cost amount typed in
  AT_SUBTOTAL = 3,    // the sum of the lines since the previous subtotal
  AT_LAST = 4,
};

namespace vycom::dispatch {
// The AddonType entries of the dispatch table need this to carry the enum to and from a VARIANT.
template <> struct DispType<EnumAddonType> : EnumDispType<EnumAddonType> {};
}  // namespace vycom::dispatch

// The order of declaration is the vtable order, so a method inserted or moved here shifts the
// slots that compiled callers use. Every implementer and caller then has to be rebuilt together.
struct IAddon : IDispatch {
// Each entry of the list becomes a get_ and put_ pair; Policy and Dispid are ignored here. The
// macro is undefined right after the include, so another includer can expand the same list in its
// own way.
#define ADDON_PROPERTY(Name, CType, Policy, Dispid) \
  virtual HRESULT get_##Name(CType* v) = 0;         \
  virtual HRESULT put_##Name(CType v) = 0;
#include "business/addons/AddonProperties.inc"
#undef ADDON_PROPERTY
  // A line answers E_NOTIMPL to this call, GetTotalAmount, IsEstimatePrefillable and
  // PrefillEstimate, so test the HRESULT before using the value.
  virtual HRESULT GetTotalCostAmount(double* amount) = 0;
  virtual HRESULT GetTotalAmount(double* amount) = 0;
  // The verdict is in complete, not in the HRESULT: an unfinished line still answers S_OK, with
  // VARIANT_FALSE and a failure object whose code tells what is missing.
  virtual HRESULT IsEstimateComplete(LONG usingCategory, IValidationFailure** failure, VARIANT_BOOL* complete) = 0;
  virtual HRESULT IsEstimatePrefillable(VARIANT_BOOL* prefillable) = 0;
  virtual HRESULT PrefillEstimate() = 0;
  virtual HRESULT UpdateTotals(BSTR jcJobId, ICETotals* totals) = 0;
  virtual HRESULT SetTotaller(ICETotaller* totaller) = 0;
  virtual HRESULT SetAddOnReadOnly(VARIANT_BOOL readOnly) = 0;
  virtual HRESULT SetTransactionHandler(ICETransactionHandler* handler) = 0;
  virtual HRESULT PopulateTransactionMap(EnumTransactionPopuateFor purpose) = 0;
  virtual HRESULT UpdatePrice(double price) = 0;
  virtual HRESULT UpdateCostAmount(double cost) = 0;
  // The copy is a new line with an id of its own and the same values and locks. The caller owns
  // the returned reference; a null pointer gives E_POINTER.
  virtual HRESULT CopyObject(IAddon** copy) = 0;
  // Answers in the same way as IsEstimateComplete. A line excluded from the contract counts as
  // complete even with both requirements switched on.
  virtual HRESULT IsRevenueComplete(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                                    IValidationFailure** failure, VARIANT_BOOL* complete) = 0;
  virtual HRESULT SetAmountsReadonly(VARIANT_BOOL readOnly) = 0;
  virtual HRESULT SetJobBillingMethod(LONG method) = 0;
  virtual HRESULT SetCEStatus(EnumCEStatusType status) = 0;
  // A subtotal ignores a request to unlock and still answers S_OK, so read the lock back if it
  // matters.
  virtual HRESULT SetPropertyReadOnlyStatus(BSTR name, VARIANT_BOOL readOnly) = 0;
  // Takes names beyond the properties above, such as CEStatus. S_OK does not mean that the value
  // was taken: a contract item sent to a line without a contract is dropped.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT IsTransactionRow(VARIANT_BOOL* row) = 0;
  // Meant for transaction rows only: a subtotal answers E_FAIL and sets exist to VARIANT_FALSE.
  virtual HRESULT DoEstimatesExist(VARIANT_BOOL* exist) = 0;
  virtual HRESULT ReverseTransactionData() = 0;
  virtual HRESULT get_bDoTotalling(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_bDoTotalling(VARIANT_BOOL v) = 0;
  virtual HRESULT SetSharedObject(IUnknown* shared) = 0;
  virtual HRESULT SetObjectDirty(VARIANT_BOOL dirty) = 0;
  virtual HRESULT ResetContractItemReadOnlyStatus() = 0;
};

template <> inline constexpr IID IIDOf<IAddon> = MakeGuid("806140DB-1A09-4826-A92C-538F37FC20F7");

// Get and put share one id, as IDispatch expects of a property. The methods are numbered from 33
// in declaration order, with the bDoTotalling pair sharing 55: UpdateTotals is the sixth, hence
// 38. Methods left out, such as CopyObject, keep their number unused, so later ids do not move.
VY_DISPATCH_TABLE(IAddon,
    DispGet<&IAddon::get_ID>("ID", 1), DispPut<&IAddon::put_ID>("ID", 1),
    DispGet<&IAddon::get_QZJobID>("QZJobID", 2), DispPut<&IAddon::put_QZJobID>("QZJobID", 2),
    DispGet<&IAddon::get_ChangeEventID>("ChangeEventID", 3), DispPut<&IAddon::put_ChangeEventID>("ChangeEventID", 3),
    DispGet<&IAddon::get_Sequence>("Sequence", 4), DispPut<&IAddon::put_Sequence>("Sequence", 4),
    DispGet<&IAddon::get_Contract>("Contract", 5), DispPut<&IAddon::put_Contract>("Contract", 5),
    DispGet<&IAddon::get_ContractItem>("ContractItem", 6), DispPut<&IAddon::put_ContractItem>("ContractItem", 6),
    DispGet<&IAddon::get_JCJobID>("JCJobID", 7), DispPut<&IAddon::put_JCJobID>("JCJobID", 7),
    DispGet<&IAddon::get_Extra>("Extra", 8), DispPut<&IAddon::put_Extra>("Extra", 8),
    DispGet<&IAddon::get_CostCode>("CostCode", 9), DispPut<&IAddon::put_CostCode>("CostCode", 9),
    DispGet<&IAddon::get_Category>("Category", 10), DispPut<&IAddon::put_Category>("Category", 10),
    DispGet<&IAddon::get_Description>("Description", 11), DispPut<&IAddon::put_Description>("Description", 11),
    DispGet<&IAddon::get_AddonType>("AddonType", 12), DispPut<&IAddon::put_AddonType>("AddonType", 12),
    DispGet<&IAddon::get_Percentage>("Percentage", 13), DispPut<&IAddon::put_Percentage>("Percentage", 13),
    DispGet<&IAddon::get_Price>("Price", 14), DispPut<&IAddon::put_Price>("Price", 14),
    DispGet<&IAddon::get_Labor>("Labor", 15), DispPut<&IAddon::put_Labor>("Labor", 15),
    DispGet<&IAddon::get_Material>("Material", 16), DispPut<&IAddon::put_Material>("Material", 16),
    DispGet<&IAddon::get_Equipment>("Equipment", 17), DispPut<&IAddon::put_Equipment>("Equipment", 17),
    DispGet<&IAddon::get_Subcontract>("Subcontract", 18), DispPut<&IAddon::put_Subcontract>("Subcontract", 18),
    DispGet<&IAddon::get_Other>("Other", 19), DispPut<&IAddon::put_Other>("Other", 19),
    DispGet<&IAddon::get_Overhead>("Overhead", 20), DispPut<&IAddon::put_Overhead>("Overhead", 20),
    DispGet<&IAddon::get_Cumulate>("Cumulate", 21), DispPut<&IAddon::put_Cumulate>("Cumulate", 21),
    DispGet<&IAddon::get_CostPercentage>("CostPercentage", 22), DispPut<&IAddon::put_CostPercentage>("CostPercentage", 22),
    DispGet<&IAddon::get_CostAmount>("CostAmount", 23), DispPut<&IAddon::put_CostAmount>("CostAmount", 23),
    DispGet<&IAddon::get_ExcludeFromContract>("ExcludeFromContract", 26), DispPut<&IAddon::put_ExcludeFromContract>("ExcludeFromContract", 26),
    DispGet<&IAddon::get_Base>("Base", 27), DispPut<&IAddon::put_Base>("Base", 27),
    DispGet<&IAddon::get_CostBase>("CostBase", 28), DispPut<&IAddon::put_CostBase>("CostBase", 28),
    DispGet<&IAddon::get_UserBase>("UserBase", 29), DispPut<&IAddon::put_UserBase>("UserBase", 29),
    DispGet<&IAddon::get_UserCostBase>("UserCostBase", 30), DispPut<&IAddon::put_UserCostBase>("UserCostBase", 30),
    DispGet<&IAddon::get_UserPrice>("UserPrice", 31), DispPut<&IAddon::put_UserPrice>("UserPrice", 31),
    DispGet<&IAddon::get_UserCostAmount>("UserCostAmount", 32), DispPut<&IAddon::put_UserCostAmount>("UserCostAmount", 32),
    DispMethod<&IAddon::UpdateTotals>("UpdateTotals", 38),
    DispMethod<&IAddon::SetAddOnReadOnly>("SetAddOnReadOnly", 40),
    DispMethod<&IAddon::UpdatePrice>("UpdatePrice", 43),
    DispMethod<&IAddon::UpdateCostAmount>("UpdateCostAmount", 44),
    DispMethod<&IAddon::SetAmountsReadonly>("SetAmountsReadonly", 47),
    DispMethod<&IAddon::SetJobBillingMethod>("SetJobBillingMethod", 48),
    DispMethod<&IAddon::SetCEStatus>("SetCEStatus", 49),
    DispMethod<&IAddon::SetPropertyReadOnlyStatus>("SetPropertyReadOnlyStatus", 50),
    DispMethod<&IAddon::PrefillProperty>("PrefillProperty", 51),
    DispMethod<&IAddon::ReverseTransactionData>("ReverseTransactionData", 54),
    DispGet<&IAddon::get_bDoTotalling>("bDoTotalling", 55),
    DispPut<&IAddon::put_bDoTotalling>("bDoTotalling", 55),
    DispMethod<&IAddon::SetObjectDirty>("SetObjectDirty", 57),
    DispMethod<&IAddon::ResetContractItemReadOnlyStatus>("ResetContractItemReadOnlyStatus", 58))

inline constexpr CLSID CLSID_Addon = MakeGuid("AD98F69A-898B-4427-AC7D-1C744081726E");
// A class id picks what the factory makes; the interface id passed beside it picks the pointer
// handed back.
inline constexpr CLSID CLSID_AddonMemoryContainer = MakeGuid("B98A7F65-86A1-4595-AAD6-9643CC7771A6");

struct IAddonMemoryContainer : IDispatch {
  virtual HRESULT GetTotalCostAmount(double* amount) = 0;
  virtual HRESULT GetTotalAmount(double* amount) = 0;
  virtual HRESULT SetCEID(LONG id) = 0;
  virtual HRESULT IsEstimatePrefillable(VARIANT_BOOL* prefillable) = 0;
  virtual HRESULT PrefillEstimate() = 0;
  virtual HRESULT UpdateTotals() = 0;
  virtual HRESULT SetAddonsReadOnly(VARIANT_BOOL readOnly) = 0;
  virtual HRESULT SetTotaller(ICETotaller* totaller) = 0;
  virtual HRESULT GetTransactionHandler(ICETransactionHandler** handler) = 0;
  // Unlike the line's method of the same name, this one takes a third argument, so the two cannot
  // stand in for each other.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) = 0;
  virtual HRESULT SetJobBillingMethod(LONG method) = 0;
  virtual HRESULT SetCEStatus(EnumCEStatusType status) = 0;
  virtual HRESULT SetPropertyReadOnlyStatus(BSTR name, VARIANT_BOOL readOnly) = 0;
  virtual HRESULT InitializeNewObject(IAddon* addon) = 0;
  virtual HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) = 0;
  // Hands back a plain IUnknown, so the caller has to query it for IAddonMemoryContainer and
  // release it.
  virtual HRESULT Clone(ICETotaller* totaller, IUnknown** clone) = 0;
  virtual HRESULT Validated(VARIANT_BOOL* validated) = 0;
  virtual HRESULT SetSharedObject(IUnknown* shared) = 0;
  virtual HRESULT SetAddonsDirty(VARIANT_BOOL dirty) = 0;
  virtual HRESULT DoAddonSetIsValidSet(IValidationFailure** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT CalculateTotals() = 0;
};

template <> inline constexpr IID IIDOf<IAddonMemoryContainer> = MakeGuid("382661E1-DCDF-44F3-9908-D6F77ACE0123");

// Here an id is the method's position in the interface: SetCEID is third and has 3,
// CalculateTotals is twenty-first and has 21. Count the unlisted methods too when adding one.
VY_DISPATCH_TABLE(IAddonMemoryContainer,
    DispMethod<&IAddonMemoryContainer::SetCEID>("SetCEID", 3),
    DispMethod<&IAddonMemoryContainer::SetAddonsReadOnly>("SetAddonsReadOnly", 7),
    DispMethod<&IAddonMemoryContainer::PrefillProperty>("PrefillProperty", 10),
    DispMethod<&IAddonMemoryContainer::SetJobBillingMethod>("SetJobBillingMethod", 11),
    DispMethod<&IAddonMemoryContainer::SetCEStatus>("SetCEStatus", 12),
    DispMethod<&IAddonMemoryContainer::SetPropertyReadOnlyStatus>("SetPropertyReadOnlyStatus", 13),
    DispMethod<&IAddonMemoryContainer::SetAddonsDirty>("SetAddonsDirty", 19),
    DispMethod<&IAddonMemoryContainer::CalculateTotals>("CalculateTotals", 21))
