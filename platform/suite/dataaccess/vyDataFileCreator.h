// The suite's data-file creator: makes a missing data file of a declared
// kind at a given path, with the kind's tables.  The pricing-view data source
// makes the view file with it when the data folder has none.
#pragma once

#include "com/dispatch.h"

namespace vyDataFileCreation {

struct IDataFileCreator : IDispatch {
  // The file to make: its full path and its file code.  E_INVALIDARG for an
  // empty path or a code that names no kind of data file.
  virtual HRESULT SetFile(BSTR path, BSTR code) = 0;
  // The path set; null before SetFile.
  virtual HRESULT get_Path(BSTR* path) = 0;
  // Makes the file (nothing when it exists).  E_INVALIDARG when no file was
  // set or the path's file name is not the kind's own, so that no other file
  // is ever made; the data-file layer's status as an HRESULT when it cannot
  // be made.
  virtual HRESULT Create() = 0;
};

}  // namespace vyDataFileCreation

template <>
inline constexpr IID IIDOf<vyDataFileCreation::IDataFileCreator> = MakeGuid("25CEDEFC-DE64-4718-AB41-D224D8F99015");

namespace vyDataFileCreation {
inline constexpr CLSID CLSID_DataFileCreator = MakeGuid("4C8B74FC-791E-421E-B98C-58263F8B38A0");
inline constexpr char kDataFileCreatorProgId[] = "Brackwater.vyDataFileManager.DataFileCreator";
}  // namespace vyDataFileCreation

VY_DISPATCH_TABLE(vyDataFileCreation::IDataFileCreator,
                  DispMethod<&vyDataFileCreation::IDataFileCreator::SetFile>("SetFile", 1),
                  DispGet<&vyDataFileCreation::IDataFileCreator::get_Path>("Path", 2),
                  DispMethod<&vyDataFileCreation::IDataFileCreator::Create>("Create", 3))
