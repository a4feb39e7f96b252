// The pricing views' part of Alterwise's type library: the pricing method,
// view type and view name of a saved pricing-grid layout, the property group
// without the grid columns, ICEPricingView and the container's interface,
// with the three classes' identities.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"

enum QZPricingViewMethodEnum : long {
  qzpvmLUMP_SUM = 1,
  qzpvmTIME_AND_MATERIAL = 2,
};

enum QZPricingViewVTypeEnum : long {
  qzpvtESTIMATE = 1,
  qzpvtOTHER = 2,
  qzpvtPRICE = 3,
  qzpvtVENDOR = 4,
};

// The view's name: its method ("LS" lump sum, "TM" time and material) and
// its type together.
enum QZPricingViewNameEnum : long {
  qzpvnLSESTIMATE = 1,
  qzpvnLSOTHER = 2,
  qzpvnLSPRICE = 3,
  qzpvnLSVENDOR = 4,
  qzpvnTMESTIMATE = 5,
  qzpvnTMOTHER = 6,
  qzpvnTMPRICE = 7,
  qzpvnTMVENDOR = 8,
};

// QZPricingViewObjectCategories: the property group of every property but
// "Columns"; a view loaded with it comes without its column layout.
inline constexpr unsigned long qzpvocObjectWithoutColumnsProperty = 1;

namespace vycom::dispatch {
template <> struct DispType<QZPricingViewMethodEnum> : EnumDispType<QZPricingViewMethodEnum> {};
template <> struct DispType<QZPricingViewVTypeEnum> : EnumDispType<QZPricingViewVTypeEnum> {};
template <> struct DispType<QZPricingViewNameEnum> : EnumDispType<QZPricingViewNameEnum> {};
}  // namespace vycom::dispatch

struct ICEPricingView : IDispatch {
  virtual HRESULT get_ID(LONG* pVal) = 0;
  virtual HRESULT get_Name(QZPricingViewNameEnum* pVal) = 0;
  virtual HRESULT put_Name(QZPricingViewNameEnum newVal) = 0;
  virtual HRESULT get_ViewMethod(QZPricingViewMethodEnum* pVal) = 0;
  virtual HRESULT put_ViewMethod(QZPricingViewMethodEnum newVal) = 0;
  virtual HRESULT get_Columns(BSTR* pVal) = 0;
  virtual HRESULT put_Columns(BSTR newVal) = 0;
  virtual HRESULT get_FreezeColumn(SHORT* pVal) = 0;
  virtual HRESULT put_FreezeColumn(SHORT newVal) = 0;
  virtual HRESULT get_ViewType(QZPricingViewVTypeEnum* pVal) = 0;
  virtual HRESULT put_ViewType(QZPricingViewVTypeEnum newVal) = 0;
};

// The container's own dual interface: no members beyond IDispatch.
struct ICEPricingViewContainer : IDispatch {};

template <> inline constexpr IID IIDOf<ICEPricingView> = MakeGuid("FB697033-FC89-4932-9C22-459DA0BAE812");
template <> inline constexpr IID IIDOf<ICEPricingViewContainer> = MakeGuid("AD8C14D8-AEA2-4A42-8ACC-D7EC43F1E50D");
inline constexpr CLSID CLSID_CEPricingView = MakeGuid("12F5442A-30C0-429F-A31F-3F65202DF722");
inline constexpr CLSID CLSID_CEPricingViewIterator = MakeGuid("5B8FC369-1F47-4E5A-994A-5E63C1D3C86D");
inline constexpr CLSID CLSID_CEPricingViewContainer = MakeGuid("3ED6BBDF-3FD9-4C00-96ED-EAF4DD0F5F6D");

VY_DISPATCH_TABLE(ICEPricingView,
                  DispGet<&ICEPricingView::get_ID>("ID", 1),
                  DispGet<&ICEPricingView::get_Name>("Name", 2),
                  DispPut<&ICEPricingView::put_Name>("Name", 2),
                  DispGet<&ICEPricingView::get_ViewMethod>("ViewMethod", 3),
                  DispPut<&ICEPricingView::put_ViewMethod>("ViewMethod", 3),
                  DispGet<&ICEPricingView::get_Columns>("Columns", 4),
                  DispPut<&ICEPricingView::put_Columns>("Columns", 4),
                  DispGet<&ICEPricingView::get_FreezeColumn>("FreezeColumn", 5),
                  DispPut<&ICEPricingView::put_FreezeColumn>("FreezeColumn", 5),
                  DispGet<&ICEPricingView::get_ViewType>("ViewType", 6),
                  DispPut<&ICEPricingView::put_ViewType>("ViewType", 6))
VY_DISPATCH_TABLE(ICEPricingViewContainer)
