// The bookmark of a correspondence-log row.  Registered, but made only by the
// entry data source (CreateBookmark) and by Clone: it has no class object.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/TableBookmark.h"

class CCorrLogEntryBookmark : public CTableBookmark<CCorrLogEntryBookmark, &CLSID_CorrLogEntryBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CorrLogEntryBookmark";
  static constexpr char kCoclass[] = "CorrLogEntryBookmark";
  static constexpr char kDescription[] = "Brackwater Correspondence Log CorrLogEntryBookmark Class";
  static constexpr bool kHasClassObject = false;
};
