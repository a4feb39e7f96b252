// The light objects' interfaces of Alterwise's type library: read-mostly
// views of a change event, a change order and a change-event detail, and
// the dispinterfaces (without members of their own) of the light sets.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"

// Has getters only, so a client cannot change the event through this interface. The order fixes
// both the vtable slots and the dispatch ids, and Number comes last with id 7.
struct ILightChangeEvent : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT get_NumberSortAs(BSTR* v) = 0;
  virtual HRESULT get_JCJobID(BSTR* v) = 0;
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT get_PricingMethod(EnumCEPricingMethodType* v) = 0;
  virtual HRESULT get_ChangeOrderID(LONG* v) = 0;
  virtual HRESULT get_Number(BSTR* v) = 0;
};

// The order differs from ILightChangeEvent: Number has id 2 here but 7 there, and NumberSortAs has
// 3 here but 2 there. An id taken from one interface must not be used on the other.
struct ILightChangeOrder : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT get_Number(BSTR* v) = 0;
  virtual HRESULT get_NumberSortAs(BSTR* v) = 0;
};

// Declares two vtable slots for a property, the getter first. The class header defines macros of
// the same names with override in place of = 0, so these have to be undefined at the end of the
// interface.
#define LIGHT_CED_TEXT(Name)               \
  virtual HRESULT get_##Name(BSTR* v) = 0; \
  virtual HRESULT put_##Name(BSTR v) = 0;
#define LIGHT_CED_AMOUNT(Name)               \
  virtual HRESULT get_##Name(double* v) = 0; \
  virtual HRESULT put_##Name(double v) = 0;
// The first three properties have no setter; the remaining 17 have a getter and a setter. Get and
// put of one property take two vtable slots but share one dispatch id: JCJobID fills the fourth
// and fifth slots after IDispatch and has the single id 4.
struct ILightCEDetail : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT get_ChangeEventID(LONG* v) = 0;
  virtual HRESULT get_Sequence(double* v) = 0;
  // The dispatch table turns the argument into the public property name with #Name. Its spelling
  // is thus visible to late-bound clients, and changing it, CommittmentNumber included, changes
  // what they must ask for.
  LIGHT_CED_TEXT(JCJobID)
  LIGHT_CED_TEXT(Extra)
  LIGHT_CED_TEXT(CostCode)
  LIGHT_CED_TEXT(Category)
  LIGHT_CED_TEXT(Description)
  LIGHT_CED_TEXT(LaborCategory)
  LIGHT_CED_TEXT(MaterialCategory)
  LIGHT_CED_TEXT(EquipmentCategory)
  LIGHT_CED_TEXT(SubcontractCategory)
  LIGHT_CED_TEXT(OtherCategory)
  LIGHT_CED_TEXT(OverheadCategory)
  LIGHT_CED_AMOUNT(UnitCost)
  LIGHT_CED_AMOUNT(UnitPrice)
  LIGHT_CED_TEXT(CommittmentNumber)
  LIGHT_CED_TEXT(APVendorID)
  LIGHT_CED_AMOUNT(SubcontractUnitCost)
  LIGHT_CED_AMOUNT(MaterialUnitCost)
};
#undef LIGHT_CED_TEXT
#undef LIGHT_CED_AMOUNT

// These three add no methods to IDispatch but must remain separate types: IIDOf is specialized by
// type, and each set passes its own interface to its base class.
struct ILightCEMemoryContainer : IDispatch {};
struct ILightCEDetailMemoryContainer : IDispatch {};
struct ILightCommitmentCODetailMemoryContainer : IDispatch {};

// A specialization must be declared before code first uses IIDOf for that interface, so the ids
// stand in the same header as the interfaces.
template <> inline constexpr IID IIDOf<ILightChangeEvent> = MakeGuid("B8F6E324-5D13-470B-B881-A5C8F08F9144");
template <> inline constexpr IID IIDOf<ILightChangeOrder> = MakeGuid("C7A49222-09C9-4354-8026-51E8E3D1F835");
template <> inline constexpr IID IIDOf<ILightCEDetail> = MakeGuid("7C23E0BF-365D-4227-B8C1-BEB499A3F539");
template <> inline constexpr IID IIDOf<ILightCEMemoryContainer> = MakeGuid("B75F1F5B-9463-4D9C-8ADF-067E96F6F40A");
template <> inline constexpr IID IIDOf<ILightCEDetailMemoryContainer> = MakeGuid("1906B8C9-E220-48F7-8B75-701C4CB8FB3C");
template <> inline constexpr IID IIDOf<ILightCommitmentCODetailMemoryContainer> =
    MakeGuid("6A2B75A9-E09C-4394-9253-70F19ABB37F4");

// The class templates take the address of a CLSID as an argument. An inline variable has one
// address across the whole program, so the template arguments mean the same thing in each source
// file that includes this header.
inline constexpr CLSID CLSID_LightChangeEvent = MakeGuid("778CC9C1-AE34-441D-A682-6013C0BF804B");
inline constexpr CLSID CLSID_LightChangeOrder = MakeGuid("3342F66E-5F27-45B3-8988-1B7751EC5CC2");
inline constexpr CLSID CLSID_LightCEDetail = MakeGuid("D3F96190-F40F-4E12-8200-DBACD8C86250");
inline constexpr CLSID CLSID_LightCEMemoryContainer = MakeGuid("D2C044B5-2108-451B-85CA-ABEC47520EF0");
inline constexpr CLSID CLSID_LightCEDetailMemoryContainer = MakeGuid("362D8ADD-A7E2-468A-BFA1-A813482B61D2");

// Late-bound clients may keep an id once they have looked it up, so existing numbers must not be
// reassigned. A property with a setter needs a DispPut entry beside its DispGet under the same id,
// as LIGHT_CED_DISP makes for the detail.
VY_DISPATCH_TABLE(ILightChangeEvent,
    DispGet<&ILightChangeEvent::get_ID>("ID", 1), DispGet<&ILightChangeEvent::get_NumberSortAs>("NumberSortAs", 2),
    DispGet<&ILightChangeEvent::get_JCJobID>("JCJobID", 3),
    DispGet<&ILightChangeEvent::get_Description>("Description", 4),
    DispGet<&ILightChangeEvent::get_PricingMethod>("PricingMethod", 5),
    DispGet<&ILightChangeEvent::get_ChangeOrderID>("ChangeOrderID", 6),
    DispGet<&ILightChangeEvent::get_Number>("Number", 7))
VY_DISPATCH_TABLE(ILightChangeOrder,
    DispGet<&ILightChangeOrder::get_ID>("ID", 1), DispGet<&ILightChangeOrder::get_Number>("Number", 2),
    DispGet<&ILightChangeOrder::get_NumberSortAs>("NumberSortAs", 3))
#define LIGHT_CED_DISP(Name, Id) \
  DispGet<&ILightCEDetail::get_##Name>(#Name, Id), DispPut<&ILightCEDetail::put_##Name>(#Name, Id)
VY_DISPATCH_TABLE(ILightCEDetail,
    DispGet<&ILightCEDetail::get_ID>("ID", 1), DispGet<&ILightCEDetail::get_ChangeEventID>("ChangeEventID", 2),
    DispGet<&ILightCEDetail::get_Sequence>("Sequence", 3), LIGHT_CED_DISP(JCJobID, 4), LIGHT_CED_DISP(Extra, 5),
    LIGHT_CED_DISP(CostCode, 6), LIGHT_CED_DISP(Category, 7), LIGHT_CED_DISP(Description, 8),
    LIGHT_CED_DISP(LaborCategory, 9), LIGHT_CED_DISP(MaterialCategory, 10), LIGHT_CED_DISP(EquipmentCategory, 11),
    LIGHT_CED_DISP(SubcontractCategory, 12), LIGHT_CED_DISP(OtherCategory, 13), LIGHT_CED_DISP(OverheadCategory, 14),
    LIGHT_CED_DISP(UnitCost, 15), LIGHT_CED_DISP(UnitPrice, 16), LIGHT_CED_DISP(CommittmentNumber, 17),
    LIGHT_CED_DISP(APVendorID, 18), LIGHT_CED_DISP(SubcontractUnitCost, 19), LIGHT_CED_DISP(MaterialUnitCost, 20))
#undef LIGHT_CED_DISP
VY_DISPATCH_TABLE(ILightCEMemoryContainer)
VY_DISPATCH_TABLE(ILightCEDetailMemoryContainer)
VY_DISPATCH_TABLE(ILightCommitmentCODetailMemoryContainer)
