// qzCorrLog's mail services: an entry's recipients, and the packed log
// string of a mail item.
#include "qzCorrLog.h"

#include "PackedLogProperty.h"

#include "com/bstr.h"

HRESULT CqzCorrLog::PutEntryRecipients(long, vyComUtils::IPair*, vyComUtils::IPairCollection*,
                                       vyComUtils::IPairCollection*) {
  return E_NOTIMPL;
}

HRESULT CqzCorrLog::GetCorrLogMessageProperty(BSTR propString, BSTR name, long* pVal) {
  if (!pVal) return E_POINTER;
  QString packed = QStringFromBSTR(propString);
  LONG value = 0;
  const HRESULT hr = ReadPackedLogProperty(packed, QStringFromBSTR(name), &value);
  if (SUCCEEDED(hr)) *pVal = value;
  return hr;
}

// The arguments are all inputs: the new string has no way back, so this only
// answers whether the field could be written.
HRESULT CqzCorrLog::PutCorrLogMessageProperty(BSTR propString, BSTR name, long val) {
  QString packed = QStringFromBSTR(propString);
  return WritePackedLogProperty(packed, QStringFromBSTR(name), val);
}
