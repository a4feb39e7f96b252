// The bookmark of an add-on row.  Registered, but made only by the add-on
// data source (CreateBookmark) and by Clone: it has no class object.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/TableBookmark.h"

class CAddonBookmark : public CTableBookmark<CAddonBookmark, &CLSID_AddonBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.AddonBookmark";
  static constexpr char kCoclass[] = "AddonBookmark";
  static constexpr char kDescription[] = "Brackwater Change Management AddonBookmark Class";
  static constexpr bool kHasClassObject = false;
};
