// Notes and file links hang on a document's row rather than live in it: a
// new row can take them only once it exists.  The save of a new object
// writes its other columns first and, after the row is written, its
// attachments in a second write of the same row.
#pragma once

#include "business/framework/DomainProperty.h"
#include "vyDataAccess.h"

namespace businessobject {

inline bool IsRowAttachment(const CComBSTR& name) { return name == u"Notes" || name == u"FileLinks"; }

// The dirty properties of one pass (flags AND 6 equal to `pass`) that the
// object may reach, the attachments left out.
template <class T>
[[nodiscard]] HRESULT PutRowColumns(T& object, vyMiddleLayerDataAccess::IDataSource* ds, long pass) {
  for (auto& [name, property] : object.DomainProperties()) {
    if ((property->GetSpec()->GetFlags() & vyPropertyPass::kSaveMask) != pass) continue;
    if (!object.Accessible(*property) || !property->IsDirty() || IsRowAttachment(name)) continue;
    if (const HRESULT hr = ds->SetColumnValue(name.m_str, property->StoredValue()); FAILED(hr)) return hr;
  }
  return S_OK;
}

// The dirty attachments, written to the row the data source stands on.
template <class T>
[[nodiscard]] HRESULT PutRowAttachments(T& object, vyMiddleLayerDataAccess::IDataSource* ds) {
  bool wrote = false;
  for (auto& [name, property] : object.DomainProperties()) {
    if (!IsRowAttachment(name) || !object.Accessible(*property) || !property->IsDirty()) continue;
    if ((property->GetSpec()->GetFlags() & vyPropertyPass::kSaveMask) == 0) continue;
    if (const HRESULT hr = ds->SetColumnValue(name.m_str, property->StoredValue()); FAILED(hr)) return hr;
    wrote = true;
  }
  return wrote ? ds->SaveRow() : S_OK;
}

}  // namespace businessobject
