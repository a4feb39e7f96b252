// The bookmark of a change-order row.  Registered, but made only by the
// change-order data source (CreateBookmark) and by Clone: it has no class
// object.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/TableBookmark.h"

class CChangeOrderBookmark : public CTableBookmark<CChangeOrderBookmark, &CLSID_ChangeOrderBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeOrderBookmark";
  static constexpr char kCoclass[] = "ChangeOrderBookmark";
  static constexpr char kDescription[] = "Brackwater Change Management ChangeOrderBookmark Class";
  static constexpr bool kHasClassObject = false;
};
