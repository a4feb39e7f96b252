// The bookmark of a change-event row.  Registered, but made only by the
// change-event data source (CreateBookmark) and by Clone: it has no class
// object.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/TableBookmark.h"

class CChangeEventBookmark : public CTableBookmark<CChangeEventBookmark, &CLSID_ChangeEventBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventBookmark";
  static constexpr char kCoclass[] = "ChangeEventBookmark";
  static constexpr char kDescription[] = "Brackwater ChangeManagement ChangeEventBookmark Class";
  static constexpr bool kHasClassObject = false;
};
