// CJCAndCNValidationHelper: the job-cost look-ups of
// ChangeManagementValidationHelper as a COM service.  Each question stores
// the job, extra and cost code it is about and asks the helper, which makes
// its job-cost lists through the factory manager the caller gave.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ChangeManagementValidationHelper.h"
#include "business/validation/IJCValidationHelper.h"
#include "com/atlbase.h"
#include "vyComErrorImpl.h"

class CJCAndCNValidationHelper : public ChangeManagementValidationHelper,
                                 public CComObjectRootEx<CComSingleThreadModel>,
                                 public CComCoClass<CJCAndCNValidationHelper, &CLSID_JCAndCNValidationHelper>,
                                 public vyLogComErrorImpl<CJCAndCNValidationHelper>,
                                 public ISupportErrorInfo,
                                 public IRequireFactoryManagerImpl<CJCAndCNValidationHelper>,
                                 public CDualInterface<IJCValidationHelper> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.JCAndCNValidationHelper";

  VY_COM_INTERFACES(CJCAndCNValidationHelper, VY_COM_ENTRY(IJCValidationHelper),
                    VY_COM_ENTRY2(IDispatch, IJCValidationHelper), VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager))
  VY_MULTI_DISPATCH_ONLY(CJCAndCNValidationHelper, IJCValidationHelper, vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(IJCValidationHelper)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  [[nodiscard]] HRESULT IsCostCodeValid(LONG QZJobID, BSTR Extra, BSTR CostCode, VARIANT_BOOL* pvbValid) override;
  [[nodiscard]] HRESULT IsExtraValid(LONG QZJobID, BSTR Extra, VARIANT_BOOL* pvbValid) override;
  [[nodiscard]] HRESULT IsCategoryValid(LONG QZJobID, BSTR Extra, BSTR CostCode, BSTR Category,
                                        VARIANT_BOOL* pvbValid) override;

  // The values of the current question.
  [[nodiscard]] HRESULT GetContract(BSTR* contract) override;
  [[nodiscard]] HRESULT GetJCJobID(BSTR* jcJobId) override;
  [[nodiscard]] HRESULT GetQZJobID(long* jobIndex) override;
  IUnknown* GetObjectFactory() override;
  [[nodiscard]] HRESULT GetExtra(BSTR* extra) override;
  [[nodiscard]] HRESULT GetCostCode(BSTR* costCode) override;

 private:
  // Runs one question: refuses it without a factory manager (message 118)
  // and reports a caught exception as E_ABORT with message 151.
  template <class Body>
  HRESULT Ask(const char* method, Body&& body);

  long jobIndex_ = 0;
  CComBSTR extra_;
  CComBSTR costCode_;
};
