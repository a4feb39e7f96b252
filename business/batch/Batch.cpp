#include "business/batch/Batch.h"

#include "business/Alterwise_i.h"
#include "business/framework/MiddleLayerMessages.h"
#include "com/bstr.h"
#include "com/variant.h"
#include "core/suite/qztiming.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/batch/BatchDataSource.h"
#include "dataaccess/framework/Registration.h"
#include "suite/vyObjectFactory.h"
#include "win/module.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"

namespace {

constexpr char kMethod[] = "CBatch::get_Batch()";
// Alterwise's own messages.
constexpr long kFailedToGetLastBatch = 101;
constexpr long kFailedToPutLastBatch = 102;
constexpr long kFailedToChangeVariantType = 103;
constexpr long kFailedToCreateDataSource = 104;
constexpr long kFailedToCopyBSTR = 105;

// The number after `last`, through the system's text-to-number conversion
// and back (so "0041" gives "42"); an empty last batch counts as 0.
HRESULT NextNumber(const QString& last, QString* next) {
  CComVariant number(CComBSTR(last.isEmpty() ? QStringLiteral("0") : last));
  HRESULT hr = VariantChangeTypeEx(&number, &number, LOCALE_USER_DEFAULT, 0, VT_R8);
  if (FAILED(hr)) return hr;
  number.dblVal += 1.0;
  if (FAILED(hr = VariantChangeTypeEx(&number, &number, LOCALE_USER_DEFAULT, 0, VT_BSTR))) return hr;
  *next = QStringFromBSTR(number.bstrVal);
  return S_OK;
}

}  // namespace

QString CBatch::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_Batch, "Batch", "Brackwater Change Management Batch Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HRESULT CBatch::get_Batch(BSTR* pVal) {
  qzTiming timing("CBatch::get_Batch", __FILE__);
  if (!pVal) return ReportMiddleLayerError<IBatch>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *pVal = nullptr;
  try {
    if (batch_.isEmpty()) {
      if (const HRESULT hr = TakeNextBatch(); FAILED(hr)) return hr;
    }
    *pVal = SysAllocStringFromQString(batch_);
    if (!*pVal) return ReportModuleError<IBatch>(E_OUTOFMEMORY, kFailedToCopyBSTR, kMethod);
    return S_OK;
  } catch (const x_abort_exception& abort) {
    return ReportError<IBatch>(VYIO_E_ABORT, vyioDescribeAbort(abort), kMethod);
  } catch (...) {
    return ReportMiddleLayerError<IBatch>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
  }
}

HRESULT CBatch::CreateDataSource(IBatchDataSource** source) {
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return E_FAIL;
  const HRESULT hr = factory->CreateObject(CLSID_BatchDataSource, IIDOf<IBatchDataSource>, reinterpret_cast<void**>(source));
  if (FAILED(hr)) return hr;
  return *source ? S_OK : E_FAIL;
}

// The data source keeps the header locked from the read of the last batch
// to the write of the next one, so that two users never take the same
// number; releasing it without a write (a last batch that is no number)
// gives the lock back and leaves the header as it was.
HRESULT CBatch::TakeNextBatch() {
  CComPtr<IBatchDataSource> source;
  HRESULT hr = CreateDataSource(&source);
  if (FAILED(hr)) return ReportModuleError<IBatch>(hr, kFailedToCreateDataSource, kMethod);
  CComBSTR last;
  if (FAILED(hr = source->get_LastBatch(&last))) return ReportModuleError<IBatch>(hr, kFailedToGetLastBatch, kMethod);
  QString next;
  if (FAILED(hr = NextNumber(last.ToQString(), &next))) {
    return ReportModuleError<IBatch>(hr, kFailedToChangeVariantType, kMethod);
  }
  if (FAILED(hr = source->put_LastBatch(CComBSTR(next)))) {
    return ReportModuleError<IBatch>(hr, kFailedToPutLastBatch, kMethod);
  }
  batch_ = next;
  return S_OK;
}
