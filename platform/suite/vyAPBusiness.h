// The accounts-payable application's company controls that the module reads.
#pragma once

#include "com/dispatch.h"

namespace vyAPBusiness {

// How payables track taxes: 0 and 1 do not track them, 2 and above do.
enum TaxTracking : long {
  TaxTrackingNone = 0,
  TaxTrackingOff = 1,
  TaxTrackingOn = 2,
};

// The company's payables settings, read from the object's data connection
// (the process's data folder without one) when the object is set up for it.
struct IAPControls : IDispatch {
  virtual HRESULT get_TaxTracking(long* tracking) = 0;
};

}  // namespace vyAPBusiness

template <> inline constexpr IID IIDOf<vyAPBusiness::IAPControls> = MakeGuid("3812BD10-BBE3-4C58-96CD-C165F6DDF188");

namespace vyAPBusiness {
inline constexpr GUID LIBID_vyAPBusiness = MakeGuid("8EB066FD-D278-433C-B1E3-34B472E473D3");
inline constexpr CLSID CLSID_APControls = MakeGuid("8998A1D0-0E06-4195-A6A8-658BBF4AC903");
inline constexpr char kAPControlsProgId[] = "vyAPBusiness.APControls";
}  // namespace vyAPBusiness

VY_DISPATCH_TABLE(vyAPBusiness::IAPControls, DispGet<&vyAPBusiness::IAPControls::get_TaxTracking>("TaxTracking", 1))
