// The bookmark of a commitment change-order row.  Made by the data source
// (CreateBookmark) and by Clone; it also has a class object, and one created
// by CLSID marks no row until a data source fills it.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/TableBookmark.h"

class CCommitmentCOBookmark : public CTableBookmark<CCommitmentCOBookmark, &CLSID_CommitmentCOBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCOBookmark";
  static constexpr char kCoclass[] = "CommitmentCOBookmark";
  static constexpr char kDescription[] = "CommitmentCOBookmark Class";
  static constexpr bool kHasClassObject = true;
};
