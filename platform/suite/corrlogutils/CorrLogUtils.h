// The correspondence-log utilities object: job folders, the user's
// correspondence-log permissions and the check of the log's data files, for
// the data folder of its connection.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyCorrLogUtils.h"

#include <vector>

class CCorrLogUtils : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CCorrLogUtils, &vyCorrLog::CLSID_CorrLogUtils>,
                      public IDispatchImpl<vyCorrLog::ICorrLogUtils>,
                      public IDispatchImpl<vyCorrLog::ICorrLogPermissions>,
                      public vyCorrLog::IRequiredFileCheck,
                      public IDispatchImpl<vyAuthInterfaces::IRequireSecurity>,
                      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyCorrLog::CLSID_CorrLogUtils, vyCorrLog::kCorrLogUtilsProgId,
                              "Correspondence Log Utilities")
  VY_COM_INTERFACES(CCorrLogUtils,
                    VY_COM_ENTRY(vyCorrLog::ICorrLogUtils),
                    VY_COM_ENTRY2(IDispatch, vyCorrLog::ICorrLogUtils),
                    VY_COM_ENTRY(vyCorrLog::ICorrLogPermissions),
                    VY_COM_ENTRY(vyCorrLog::IRequiredFileCheck),
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  // ICorrLogUtils
  HRESULT GetJobFolder(BSTR jobNumber, BSTR* folder) override;
  HRESULT GetEmailFolder(BSTR jobName, BSTR* folder) override;

  // ICorrLogPermissions: without a security manager the user may do nothing.
  HRESULT MayLogEntries(VARIANT_BOOL* may) override;
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT MayChangeLoggedEntries(VARIANT_BOOL* may) override;

  // IRequiredFileCheck: the job-cost file and the address book.
  HRESULT CheckRequiredFiles(VARIANT_BOOL* allWell, VARIANT* reports) override;

  // IRequireSecurity
  HRESULT SetSecurityManager(ISecurity* security) override;

 private:
  HRESULT HasRight(const char* right, VARIANT_BOOL* may);
  // `name` as a folder below the data folder's `parent`; empty when it is not
  // a plain folder name.
  QString FolderBelow(const QString& parent, const QString& name) const;

  CComPtr<ISecurity> security_;
};
