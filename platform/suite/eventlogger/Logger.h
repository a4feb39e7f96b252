// The suite's event logger: writes entries to the event log under the source
// "Brackwater".
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/vyEventLogger.h"

class CLogger
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CLogger, &vyEventLogger::CLSID_Logger>,
      public IDispatchImpl<vyEventLogger::ILogger, &IIDOf<vyEventLogger::ILogger>, &vyEventLogger::LIBID_vyEventLogger> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyEventLogger::CLSID_Logger, vyEventLogger::kLoggerProgId, "Suite Event Logger")
  VY_COM_INTERFACES(CLogger, VY_COM_ENTRY(vyEventLogger::ILogger), VY_COM_ENTRY2(IDispatch, vyEventLogger::ILogger))

  HRESULT LogEvent(long code, long type, BSTR source, BSTR description) override;
};
