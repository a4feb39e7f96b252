// The accounts-payable application's company controls.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyAPBusiness.h"
#include "suite/vyAPVendor.h"

class CAPControls
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CAPControls, &vyAPBusiness::CLSID_APControls>,
      public IDispatchImpl<vyAPBusiness::IAPControls, &IIDOf<vyAPBusiness::IAPControls>, &vyAPBusiness::LIBID_vyAPBusiness>,
      public IDispatchImpl<vyAPBusiness::IAPSettings>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAPBusiness::CLSID_APControls, vyAPBusiness::kAPControlsProgId, "Payables Controls")
  VY_COM_INTERFACES(CAPControls,
                    VY_COM_ENTRY(vyAPBusiness::IAPControls),
                    VY_COM_ENTRY2(IDispatch, vyAPBusiness::IAPControls),
                    VY_COM_ENTRY(vyAPBusiness::IAPSettings),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  // The setting of the data folder; E_FAIL, with error info, when the data
  // folder does not have accounts payable.
  HRESULT get_TaxTracking(long* tracking) override;
  // The "DefaultTaxGroup" payables setting of the job-cost file; empty when
  // it is not set.
  HRESULT get_DefaultTaxGroup(BSTR* group) override;
};
