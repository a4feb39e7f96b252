// The middle layer's error strings, answered from this component's string
// table.
#pragma once

#include "com/atlbase.h"
#include "suite/dataaccess/vyMiddleLayerErrors.h"
#include "suite/registration.h"
#include "suite/vyComUtils.h"

// Serves texts by number through the general ILoadString interface and keeps no state of its own.
// GetString passes the id on with an address inside this component, which ties the lookup to this
// component's string table and not to that of the calling program.
class CMiddleLayerErrorStrings
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CMiddleLayerErrorStrings, &vyMiddleLayerErrors::CLSID_MiddleLayerErrorStrings>,
      public IDispatchImpl<vyComUtils::ILoadString, &IIDOf<vyComUtils::ILoadString>, &vyComUtils::LIBID_vyComUtils> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyMiddleLayerErrors::CLSID_MiddleLayerErrorStrings,
                              vyMiddleLayerErrors::kMiddleLayerErrorStringsProgId, "Middle Layer Error Strings")
  VY_COM_INTERFACES(CMiddleLayerErrorStrings, VY_COM_ENTRY(vyComUtils::ILoadString),
                    VY_COM_ENTRY2(IDispatch, vyComUtils::ILoadString))

  HRESULT GetString(long id, BSTR* text) override;
};
