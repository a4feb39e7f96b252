// The data-folder chooser that asks the user for a data folder, and the
// data-folder object that remembers the last one chosen.
#pragma once

#include "com/unknwn.h"

namespace vyDataFolderUI {

struct IDataFolderChooser : IUnknown {
  // Asks for a data folder; `remember` VARIANT_TRUE keeps the choice as the
  // last data folder.  `folder` gets the chosen folder's absolute path.
  // HRESULT_FROM_WIN32(ERROR_CANCELLED) when the user cancels.
  virtual HRESULT Show(VARIANT_BOOL remember, BSTR* folder) = 0;
};

inline constexpr CLSID CLSID_DataFolderChooser = MakeGuid("1A9CEE88-4E8A-4183-963A-5BCB47923CBE");
inline constexpr char kDataFolderChooserProgId[] = "vyDataFolderUI.DataFolder";

}  // namespace vyDataFolderUI

namespace vyDataFolder {

struct IDataFolder : IUnknown {
  // The last data folder chosen; a null text when none was.
  virtual HRESULT get_LastDataFolder(BSTR* folder) = 0;
  virtual HRESULT put_LastDataFolder(BSTR folder) = 0;
};

inline constexpr CLSID CLSID_DataFolder = MakeGuid("69B96A31-AFED-49B9-B394-365CC1A930F5");
inline constexpr char kDataFolderProgId[] = "vyDataFolder.DataFolder";
// HKCU key and value of the last data folder.
inline constexpr char kGeneralKey[] = "SOFTWARE\\Brackwater\\General";
inline constexpr char kLastDataFolderValue[] = "Last Data Folder";

}  // namespace vyDataFolder

template <> inline constexpr IID IIDOf<vyDataFolderUI::IDataFolderChooser> = MakeGuid("B3F8A6DD-60E1-4578-A35F-BDAF66881B54");
template <> inline constexpr IID IIDOf<vyDataFolder::IDataFolder> = MakeGuid("CAA646BF-51E8-41A2-B9AE-2D9CE8BFD3EE");
