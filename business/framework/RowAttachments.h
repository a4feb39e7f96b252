// Notes and file links hang on an object's row rather than live in it: the
// data file keeps them beside the row, so a new row can take them only once
// it has been written.  CRowAttachments holds them back from a new row's
// first write and writes them after it, within the same save (and so the
// same data-file transaction).
//
// The object's PutPropertiesToDataSource calls Put; its AfterSave calls
// WriteHeld first.
#pragma once

#include "business/framework/DomainProperty.h"
#include "com/atlbase.h"
#include "vyDataAccess.h"

#include <initializer_list>
#include <utility>

class CRowAttachments {
 public:
  static bool IsRowAttachment(const CComBSTR& name) { return name == u"Notes" || name == u"FileLinks"; }

  // One pass of the row's write: all the object's dirty properties, but a
  // new row's attachments, which are held for WriteHeld.
  template <class Object>
  [[nodiscard]] HRESULT Put(Object& object, vyMiddleLayerDataAccess::IDataSource* ds, long pass) {
    held_ = !object.GetPersisted();
    return object.PutDirtyProperties(ds, pass, [this](const CComBSTR& name) { return !held_ || !IsRowAttachment(name); });
  }

  // Once the new row is written: the attachments held from it, and the row
  // saved again when there were any.
  template <class Object>
  [[nodiscard]] HRESULT WriteHeld(Object& object, vyMiddleLayerDataAccess::IDataSource* ds) {
    if (!std::exchange(held_, false)) return S_OK;
    bool wrote = false;
    const auto attachment = [&wrote](const CComBSTR& name) {
      if (!IsRowAttachment(name)) return false;
      wrote = true;
      return true;
    };
    for (const long pass : {vyPropertyPass::kSaveMask, vyPropertyPass::kWrite}) {
      if (const HRESULT hr = object.PutDirtyProperties(ds, pass, attachment); FAILED(hr)) return hr;
    }
    return wrote ? ds->SaveRow() : S_OK;
  }

 private:
  bool held_ = false;
};
