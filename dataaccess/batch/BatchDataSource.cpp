#include "dataaccess/batch/BatchDataSource.h"

#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/Registration.h"
#include "mfc/modulestate.h"
#include "vycommon/datafile.h"
#include "vycommon/header.h"
#include "vycommon/heldwait.h"
#include "vycommon/status.h"

namespace {

constexpr short kProcessingControlsHeader = 2;
// Module message: the header could not be opened and read.
constexpr long kMessageHeaderNotReady = 112;

template <class Body>
HRESULT RunBatchMethod(const char* method, Body&& body) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return body();
  } catch (const x_abort_exception& abort) {
    return CBatchDataSource::ReportError<IBatchDataSource>(VYIO_E_ABORT, vyioDescribeAbort(abort), nullptr);
  } catch (...) {
    return CBatchDataSource::ReportMiddleLayerError<IBatchDataSource>(E_ABORT, 151, method);
  }
}

HRESULT StatusReport(vyioStatus::Status status) {
  return CBatchDataSource::ReportComUtilsError<IBatchDataSource>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
}

}  // namespace

CBatchDataSource::CBatchDataSource() { lastBatch_.Set(QString()); }

CBatchDataSource::~CBatchDataSource() {
  header_.reset();
  file_.Close();
}

QString CBatchDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_BatchDataSource, "BatchDataSource",
                               "Brackwater ChangeManagement BatchDataSource Class");
}

HRESULT CBatchDataSource::_CreateAndInitializeProcessingControlsHeader() {
  const CDataConnectionScope scope(DataConnection());
  if (!file_.IsOpen()) {
    const vyioStatus::Status status = file_.OpenPrenamed(QStringLiteral("qzm"), 0);
    if (status != vyioStatus::Success) return StatusReport(status);
  }
  auto header = std::make_unique<vyioHeader>(file_, kProcessingControlsHeader);
  header->AttachColumn(QStringLiteral("SLSTBAT"), lastBatch_);
  // The header is kept only once it could be read: a header never read
  // would hand out, and later write over, an empty last batch.
  const vyioStatus::Status status = header->Get(false);
  if (status != vyioStatus::Success) return StatusReport(status);
  header_ = std::move(header);
  return S_OK;
}

// Another user's lock on the header, held from their read of the last
// batch to their write of the next, is waited for as any other program's
// hold is: within the act's one wait (vycommon/heldwait.h), and no longer
// once the program was asked to end.
HRESULT CBatchDataSource::ReadLocked() {
  for (bool begins = true;; begins = false) {
    const vyioStatus::Status status = header_->Get(true);
    if (status == vyioStatus::Success) return S_OK;
    if (status != vyioStatus::RecordLocked || !vyioHeldWait::Step(file_.Path(), begins)) return StatusReport(status);
  }
}

HRESULT CBatchDataSource::get_LastBatch(BSTR* pVal) {
  static constexpr char kMethod[] = "CBatchDataSource::get_LastBatch()";
  return RunBatchMethod(kMethod, [&] {
    if (!pVal) return ReportMiddleLayerError<IBatchDataSource>(E_POINTER, 153, kMethod);
    *pVal = nullptr;
    if (!header_ && FAILED(_CreateAndInitializeProcessingControlsHeader())) {
      return ReportModuleError<IBatchDataSource>(E_FAIL, kMessageHeaderNotReady, kMethod);
    }
    if (const HRESULT hr = ReadLocked(); FAILED(hr)) return hr;
    // An empty value is an empty text, never a null one.
    const QString& text = lastBatch_.Value();
    *pVal = SysAllocStringFromQString(text.isNull() ? QStringLiteral("") : text);
    return S_OK;
  });
}

HRESULT CBatchDataSource::put_LastBatch(BSTR newVal) {
  static constexpr char kMethod[] = "CBatchDataSource::put_LastBatch()";
  return RunBatchMethod(kMethod, [&] {
    if (!header_ && FAILED(_CreateAndInitializeProcessingControlsHeader())) {
      return ReportModuleError<IBatchDataSource>(E_FAIL, kMessageHeaderNotReady, kMethod);
    }
    if (!header_->IsLocked()) {
      if (const HRESULT hr = ReadLocked(); FAILED(hr)) return hr;
    }
    const QString stored = lastBatch_.Value();
    lastBatch_.Set(newVal ? QStringFromBSTR(newVal) : QString());
    const vyioStatus::Status status = header_->Update();
    header_->Unlock();
    if (status != vyioStatus::Success) {
      lastBatch_.Set(stored);
      return StatusReport(status);
    }
    return S_OK;
  });
}

// The entry of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CBatchDataSource);
