// A new id for a record of the document file, drawn from the suite's key
// factory in the data folder of a business object's connection.
#pragma once

#include "core/suite/qzrecordids.h"
#include "dataaccess/framework/DataConnectionScope.h"

// The id in `id`, or a failed HRESULT (E_FAIL when the key factory threw).
inline HRESULT NewDocumentRecordId(IDataConnection *connection, long *id) {
  vyNum<long> made;
  HRESULT hr = E_FAIL;
  try {
    CDataConnectionScope scope(connection);
    hr = qzRecordIds::GenerateRecordIDWithoutUI(
        made, QStringLiteral("QZ Document"), 0);
  } catch (...) {
    hr = E_FAIL;
  }
  if (SUCCEEDED(hr))
    *id = static_cast<long>(made);
  return hr;
}
