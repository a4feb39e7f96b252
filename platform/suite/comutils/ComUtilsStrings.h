// The COM utilities' string table: the suite's descriptions of its HRESULTs
// (text 0x330 + n for the HRESULT 0x80440330 + n) and its general texts.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/vyComUtils.h"

class CComUtilsStrings
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CComUtilsStrings, &vyComUtils::CLSID_vyComUtilsStrings>,
      public IDispatchImpl<vyComUtils::ILoadString, &IIDOf<vyComUtils::ILoadString>, &vyComUtils::LIBID_vyComUtils> {
 public:
  static QString GetRegistryScript() {
    return vysuite::ClassRegistryScript({&vyComUtils::CLSID_vyComUtilsStrings, vyComUtils::kStringsProgId,
                                         "Suite COM Utility Strings", &vyComUtils::LIBID_vyComUtils,
                                         "vyComUtils.vyComUtilsStrings"});
  }
  VY_COM_INTERFACES(CComUtilsStrings,
                    VY_COM_ENTRY(vyComUtils::ILoadString),
                    VY_COM_ENTRY2(IDispatch, vyComUtils::ILoadString))

  HRESULT GetString(long id, BSTR* text) override;
};
