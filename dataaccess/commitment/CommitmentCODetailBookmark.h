// The bookmark of a commitment change-order detail row.  Made by the data
// source (CreateBookmark) and by Clone; it also has a class object, and one
// created by CLSID marks no row until a data source fills it.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/TableBookmark.h"

class CCommitmentCODetailBookmark
    : public CTableBookmark<CCommitmentCODetailBookmark, &CLSID_CommitmentCODetailBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCODetailBookmark";
  static constexpr char kCoclass[] = "CommitmentCODetailBookmark";
  static constexpr char kDescription[] = "CommitmentCODetailBookmark Class";
  static constexpr bool kHasClassObject = true;
};
