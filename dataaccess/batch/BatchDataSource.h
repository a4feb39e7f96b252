// The batch data source: the last batch number handed out, kept in the
// column "SLSTBAT" of the processing-controls header (header 2) of the
// master file.  The business objects read LastBatch and write the next number
// back through the same property.
//
// Two users must never get the same number, so a read of LastBatch reads the
// stored value afresh and holds the header's lock until the next number is
// written (or the object goes); a user that finds the header locked waits
// for it.  A write that fails leaves the value that was stored.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "vyComErrorImpl.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"

#include <memory>

class vyioHeader;

struct IBatchDataSource : IDispatch {
  virtual HRESULT get_LastBatch(BSTR* pVal) = 0;
  virtual HRESULT put_LastBatch(BSTR newVal) = 0;
};
template <>
inline constexpr IID IIDOf<IBatchDataSource> = MakeGuid("3FA3C2FD-6B7D-4BF8-8072-5808B5438BCA");
VY_DISPATCH_TABLE(IBatchDataSource,
                  DispGet<&IBatchDataSource::get_LastBatch>("LastBatch", 1),
                  DispPut<&IBatchDataSource::put_LastBatch>("LastBatch", 1))

class CBatchDataSource
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CBatchDataSource, &CLSID_BatchDataSource>,
      public ISupportErrorInfo,
      public vyLogComErrorImpl<CBatchDataSource>,
      public CDualInterface<IBatchDataSource>,
      public IRequireDataConnectionImpl<CBatchDataSource, NoOp_DataConnectionPolicies<CBatchDataSource>> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.BatchDataSource";

  VY_COM_INTERFACES(CBatchDataSource,
                    VY_COM_ENTRY(IBatchDataSource),
                    VY_COM_ENTRY2(IDispatch, IBatchDataSource),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))
  VY_MULTI_DISPATCH_ONLY(CBatchDataSource, IBatchDataSource, vyDataConnection::IRequireDataConnection)
  VY_SUPPORTS_ERROR_INFO_FOR(IBatchDataSource)

  CBatchDataSource();
  ~CBatchDataSource() override;

  static QString GetRegistryScript();
  // A connection set after the header exists does not reopen the file.
  bool CanChangeDataConnection() const { return true; }
  HRESULT InitializeConnectionEvents(IDataConnection*) { return S_OK; }

  // The stored last batch, read afresh; the header stays locked for this
  // object until the next put_LastBatch.  E_POINTER for a null pointer.
  [[nodiscard]] HRESULT get_LastBatch(BSTR* pVal) override;
  // Writes the value (a null text as empty) and gives the lock back.
  [[nodiscard]] HRESULT put_LastBatch(BSTR newVal) override;

 private:
  [[nodiscard]] HRESULT _CreateAndInitializeProcessingControlsHeader();
  // Reads the header under its lock, waiting while another user holds it.
  [[nodiscard]] HRESULT ReadLocked();

  std::unique_ptr<vyioHeader> header_;
  vyioDataFile file_{0, 0, 0, 0};
  vyAlpha lastBatch_;
};
