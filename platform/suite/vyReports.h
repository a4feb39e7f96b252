// The suite's report component: its engine checks and finds report designs
// (the forms documents print with) in the report folder.
#pragma once

#include "com/dispatch.h"

namespace vyReports {

struct IReportEngine : IDispatch {
  // Whether a design name stands for a form in the report folder: a name
  // without a folder is looked for there; a full path must lie inside it.
  // `valid` is non-zero for a form that exists (`fullPath` then names it and
  // `size` holds its size in bytes as VT_I4); the two long arguments are kept
  // for the suite's callers.
  virtual HRESULT CheckDesign(BSTR designName, long, BSTR* fullPath, VARIANT* size, long, short* valid) = 0;
};

// The component: must be run (OleRun) before its engine is asked for.
struct IReportComponent : IDispatch {
  // E_UNEXPECTED before the component runs.
  virtual HRESULT get_Engine(IReportEngine** engine) = 0;
};

}  // namespace vyReports

template <> inline constexpr IID IIDOf<vyReports::IReportComponent> = MakeGuid("9CEC07D4-BD0C-38E4-8953-B780B9F6D061");
template <> inline constexpr IID IIDOf<vyReports::IReportEngine> = MakeGuid("4E1B7C2A-93D5-4F60-8A1E-5C7D2B9F0E36");

namespace vyReports {
inline constexpr CLSID CLSID_ReportComponent = MakeGuid("331FBD0D-5D2A-4E8C-87AD-611B4AB0AA87");
inline constexpr char kReportComponentProgId[] = "Brackwater.Reports.ReportComponent";
}  // namespace vyReports

VY_DISPATCH_TABLE(vyReports::IReportEngine, DispMethod<&vyReports::IReportEngine::CheckDesign>("CheckDesign", 1))
VY_DISPATCH_TABLE(vyReports::IReportComponent, DispGet<&vyReports::IReportComponent::get_Engine>("Engine", 1))
