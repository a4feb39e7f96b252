// CCorrespondenceLogEntryDetails: the COM class through which the office
// add-ins show one correspondence-log entry to the user.  The caller hands
// over its factory manager and data connection first; each call lends them
// to the module for its length only.
#pragma once

#include "business/framework/ServiceImpl.h"
#include "CMultiDispatch.h"
#include "com/atlbase.h"
#include "corrlog/view/Letterview_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "vyComErrorImpl.h"

class CCorrLogEntryDetailsDlg;

class CCorrespondenceLogEntryDetails
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCorrespondenceLogEntryDetails, &CLSID_CorrespondenceLogEntryDetails>,
      public CDualInterface<ICorrespondenceLogEntryDetails>,
      public ISupportErrorInfo,
      public vyLogComErrorImpl<CCorrespondenceLogEntryDetails>,
      public IRequireFactoryManagerImpl<CCorrespondenceLogEntryDetails>,
      public IRequireDataConnectionImpl<CCorrespondenceLogEntryDetails,
                                        NoOp_DataConnectionPolicies<CCorrespondenceLogEntryDetails>> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.Corvell.CorrespondenceLogEntryDetails";

  VY_COM_INTERFACES(CCorrespondenceLogEntryDetails, VY_COM_ENTRY(ICorrespondenceLogEntryDetails),
                    VY_COM_ENTRY2(IDispatch, ICorrespondenceLogEntryDetails),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection), VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager))
  VY_MULTI_DISPATCH_ONLY(CCorrespondenceLogEntryDetails, vyDataConnection::IRequireDataConnection,
                         ICorrespondenceLogEntryDetails, vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(ICorrespondenceLogEntryDetails)

  static QString GetRegistryScript();
  // The connection may be changed at any time between calls.
  bool CanChangeDataConnection() const { return true; }

  HRESULT DisplayEntryDetailsDlg(ICorrLogEntry* inEntry, ICorrLogEntry** outEntry, VARIANT_BOOL* isOk,
                                 vyCorrLog::ICorrLogPermissions* security) override;

  // The entry form open during a call; null outside one.
  CCorrLogEntryDetailsDlg* OpenForm() const { return form_; }

 private:
  CCorrLogEntryDetailsDlg* form_ = nullptr;
};
