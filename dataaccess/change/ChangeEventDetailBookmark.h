// The bookmark of a change-event detail row.  Registered, but made only by
// the change-event-detail data source (CreateBookmark) and by Clone: it has
// no class object.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/TableBookmark.h"

class CChangeEventDetailBookmark : public CTableBookmark<CChangeEventDetailBookmark, &CLSID_ChangeEventDetailBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventDetailBookmark";
  static constexpr char kCoclass[] = "ChangeEventDetailBookmark";
  static constexpr char kDescription[] = "Brackwater Change Management ChangeEventDetailBookmark Class";
  static constexpr bool kHasClassObject = false;
};
