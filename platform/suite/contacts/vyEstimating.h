// The suite's Estimating application, as other applications reach it: whether
// it is installed, its estimates (kept in the data folder), picking one,
// making one, importing one and starting Estimating on one.  When the suite's
// installation settings do not record Estimating ("ES") as installed, it
// answers that it is not installed and every other call fails with E_FAIL.
#pragma once

#include "com/dispatch.h"

namespace vyEstimating {

struct IEstimatingInterface : IDispatch {
  // Lets the user pick an estimate: `selected` VARIANT_TRUE with its name,
  // VARIANT_FALSE and an empty name when the user cancels or there is none.
  virtual HRESULT SelectEstimate(BSTR* name, VARIANT_BOOL* selected) = 0;
  // Makes a new estimate `name` for a job, with a description; `estimate`
  // gets its name.  E_INVALIDARG for a name that cannot name an estimate,
  // E_FAIL for a name that is taken.
  virtual HRESULT CreateEstimate(BSTR name, BSTR job, BSTR description, BSTR* estimate) = 0;
  virtual HRESULT EstimateExists(BSTR name, VARIANT_BOOL* exists) = 0;
  // Opens Estimating on an estimate; E_INVALIDARG when there is no such estimate.
  virtual HRESULT StartEstimating(BSTR estimate) = 0;
  virtual HRESULT IsInstalled(VARIANT_BOOL* installed) = 0;
};

struct IEstimateImport : IUnknown {
  // Imports an estimate file (one that Estimating wrote) as estimate `name`:
  // `imported` VARIANT_TRUE and `estimate` its name; VARIANT_FALSE when the
  // file cannot be read or the name is taken or unusable.
  virtual HRESULT ImportEstimate(BSTR sourceFile, BSTR name, long flags, BSTR* estimate, VARIANT_BOOL* imported) = 0;
};

}  // namespace vyEstimating

template <> inline constexpr IID IIDOf<vyEstimating::IEstimatingInterface> = MakeGuid("9EB2F2A6-151B-44D9-9FB1-BFE96A288E0A");
template <> inline constexpr IID IIDOf<vyEstimating::IEstimateImport> = MakeGuid("FBD13FC8-13DE-4335-8B79-31CB2E858A0D");

namespace vyEstimating {
inline constexpr GUID LIBID_vyEstimating = MakeGuid("5E2B8D14-7A3C-4F09-B6E1-9C4D2A7F3B86");
inline constexpr CLSID CLSID_EstimatingInterface = MakeGuid("F679369C-C1C5-4AB1-BFC4-377C85B0D1B7");
inline constexpr CLSID CLSID_EstimateImport = MakeGuid("D44E1FA9-6698-4743-9A8F-FD3C892CFC50");
inline constexpr char kEstimatingInterfaceProgId[] = "Brackwater.Estimating.EstimatingInterface";
inline constexpr char kEstimateImportProgId[] = "Brackwater.Estimating.EstimateImport";
// The application code of Estimating in the suite's installation settings.
inline constexpr char kApplication[] = "ES";
}  // namespace vyEstimating

// SelectEstimate, with its two results, is called through the interface only.
VY_DISPATCH_TABLE(vyEstimating::IEstimatingInterface,
                  DispMethod<&vyEstimating::IEstimatingInterface::CreateEstimate>("CreateEstimate", 2),
                  DispMethod<&vyEstimating::IEstimatingInterface::EstimateExists>("EstimateExists", 3).ResultAs(VT_BOOL),
                  DispMethod<&vyEstimating::IEstimatingInterface::StartEstimating>("StartEstimating", 4),
                  DispMethod<&vyEstimating::IEstimatingInterface::IsInstalled>("IsInstalled", 5).ResultAs(VT_BOOL))
