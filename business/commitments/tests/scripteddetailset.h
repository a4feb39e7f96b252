// A scripted stand-in for the detail set that a commitment change order
// holds: a real memory set of the framework (with no members in these
// tests) that records what the order tells it and answers what a test
// scripts, registered under the detail set's class id for the test's life.
#pragma once

#include "../../tests/detailmemorycontainer.h"
#include "business/commitments/CommitmentCOHeldDetails.h"

#include <QStringList>
#include <vector>

namespace commitmentcotest {

// What the order told the detail sets, in order, as "what values".
QStringList& DetailSetJournal();

// What the detail sets answer.
struct DetailSetScript {
  long transactionsSent = 0;
  VARIANT_BOOL transactionDataChanged = VARIANT_FALSE;
  long lockStatus = 0;  // the lock status of a load (1: held elsewhere)
};
DetailSetScript& DetailSetAnswers();

class CScriptedDetailSet : public detailtest::CTestDetailMemoryContainer,
                           public IDispatchImpl<ICommitmentCODetailMemoryContainer> {
 public:
  VY_COM_INTERFACES(CScriptedDetailSet,
                    VY_COM_ENTRY(ICommitmentCODetailMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, ICommitmentCODetailMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting))
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

  HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) override;
  HRESULT SetCommitmentCOID(long id) override;
  HRESULT SetTransactionManager(IUnknown* manager) override;
  HRESULT SetTransactionStatus(EnumCCOTransactionStatusType oldStatus, EnumCCOTransactionStatusType newStatus) override;
  HRESULT SetTransactionDate(DATE date) override;
  HRESULT UpdateCommitmentChanges(DATE date) override;
  HRESULT GetTransactionStatus(EnumCCOTransactionStatusType* status) override;
  HRESULT RefreshTransactionData(VARIANT_BOOL clearOldData) override;
  HRESULT SetVendorInfo(BSTR oldVendor, BSTR newVendor) override;
  HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) override;
  HRESULT SetParent(IUnknown* parent) override;
  HRESULT InitializeNewObject(ICommitmentCODetail*, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT SetQZJobID(long job) override;
  HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) override;
  HRESULT GetChangeEventDetailAvailability(vyComUtils::IStringCollection*, vyComUtils::IStringCollection*) override {
    return E_NOTIMPL;
  }
  HRESULT GetTransactionsSent(long* count) override;
  HRESULT DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) override;
  HRESULT UpdateJobContactList() override { return S_OK; }
  HRESULT LockChangeRequestDetail(long, IChangeEventDetail**, QZChangeManagementObjectReadOnlyStatusEnum*) override {
    return E_NOTIMPL;
  }
  HRESULT FindLockedChangeRequestDetail(long, IChangeEventDetail**) override { return E_NOTIMPL; }
  HRESULT RemoveAllChangeRequestLinks() override { return E_NOTIMPL; }
  HRESULT FlushLockedChangeRequestDetails() override { return E_NOTIMPL; }
  // A load records its mode and loads nothing.
  HRESULT LoadSet(long lockingMode, vyMiddleLayer::IFilterItemCollection* filter, vyComUtils::IStringCollection* sort,
                  long* lockStatus) override;
  HRESULT UpdateSet() override;

 private:
  EnumCCOTransactionStatusType newStatus_ = CCO_TRAN_STATUS_NOT_ISSUED;
};

// Registers the scripted detail set for its life.
class ScriptedDetailSetClass {
 public:
  ScriptedDetailSetClass();
  ~ScriptedDetailSetClass();
  ScriptedDetailSetClass(const ScriptedDetailSetClass&) = delete;
  ScriptedDetailSetClass& operator=(const ScriptedDetailSetClass&) = delete;

 private:
  DWORD cookie_ = 0;
};

}  // namespace commitmentcotest
