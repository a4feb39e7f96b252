// CBatch hands a caller the next batch number of the master file: the last
// batch kept in the processing-controls header plus one, written back before
// it is handed out.  One object hands out one number; later reads answer the
// same number without touching the file again.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/batch/IBatch.h"
#include "business/framework/ServiceImpl.h"
#include "com/atlbase.h"
#include "vyComErrorImpl.h"

#include <QString>

struct IBatchDataSource;

class CBatch : public CComObjectRootEx<CComSingleThreadModel>,
               public CComCoClass<CBatch, &CLSID_Batch>,
               public ISupportErrorInfo,
               public CDualInterface<IBatch>,
               public vyLogComErrorImpl<CBatch>,
               public IRequireFactoryManagerImpl<CBatch> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.Batch";

  VY_COM_INTERFACES(CBatch, VY_COM_ENTRY(IBatch), VY_COM_ENTRY2(IDispatch, IBatch), VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager))
  VY_MULTI_DISPATCH_ONLY(CBatch, IBatch, vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(IBatch)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  // The object's batch number; the first read takes the next one from the
  // master file.  E_POINTER for a null pointer.
  [[nodiscard]] HRESULT get_Batch(BSTR* pVal) override;

 private:
  // Reads the last batch, adds one and writes it back; the object keeps the
  // number only once it is written, so a failed read or write leaves the
  // object without a number and the next read tries again.
  [[nodiscard]] HRESULT TakeNextBatch();
  [[nodiscard]] HRESULT CreateDataSource(IBatchDataSource** source);

  QString batch_;
};
