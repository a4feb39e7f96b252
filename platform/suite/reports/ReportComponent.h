// The report component and its engine.
#pragma once

#include "com/atlbase.h"
#include "com/olerun.h"
#include "suite/registration.h"
#include "suite/vyReports.h"

class CReportEngine : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<vyReports::IReportEngine> {
 public:
  VY_COM_INTERFACES(CReportEngine, VY_COM_ENTRY(vyReports::IReportEngine),
                    VY_COM_ENTRY2(IDispatch, vyReports::IReportEngine))

  HRESULT CheckDesign(BSTR designName, long, BSTR* fullPath, VARIANT* size, long, short* valid) override;
};

class CReportComponent : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CReportComponent, &vyReports::CLSID_ReportComponent>,
                         public IDispatchImpl<vyReports::IReportComponent>,
                         public IRunnableObject {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyReports::CLSID_ReportComponent, vyReports::kReportComponentProgId,
                              "Report Component")
  VY_COM_INTERFACES(CReportComponent, VY_COM_ENTRY(vyReports::IReportComponent),
                    VY_COM_ENTRY2(IDispatch, vyReports::IReportComponent), VY_COM_ENTRY(IRunnableObject))

  HRESULT get_Engine(vyReports::IReportEngine** engine) override;
  HRESULT Run(void*) override {
    running_ = true;
    return S_OK;
  }
  BOOL IsRunning() override { return running_; }

 private:
  bool running_ = false;
};
