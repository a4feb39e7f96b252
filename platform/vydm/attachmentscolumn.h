// The attachments column of a buffered file data source (the column id
// "#ATTACH"): its value on a row says whether the row's record has notes or
// file links.  For a new row, which has no record yet, the column holds the
// attachments the user gave until the row is written; the source writes
// them to the new record with it.
#pragma once

#include "vycommon/attachments.h"

#include <memory>

inline const char* const vydmAttachmentsColumnId = "#ATTACH";

class vydmDSColumnAttachments {
 public:
  vydmDSColumnAttachments();
  ~vydmDSColumnAttachments();

  // The attachments held for a new row.
  vyioAttachments& Attachments() { return *held_; }
  // Marks the held attachments as to be written with the row.
  void NeedsSaving() { needsSaving_ = true; }
  bool SaveNeeded() const { return needsSaving_; }
  void ClearAttachments();
  // Writes the held attachments (when marked) to the cursor's current
  // record and clears them; 0, or the layer's status (they are kept then).
  vyioStatus::Status SaveTo(const vyioCursor& cursor);

  // Whether the attachments of a stored row may be changed (else they are
  // only shown).
  bool UpdateAllowed() const { return updateAllowed_; }
  void SetUpdateAllowed(bool allowed) { updateAllowed_ = allowed; }

 private:
  std::unique_ptr<vyioAttachments> held_;
  bool needsSaving_ = false;
  bool updateAllowed_ = true;
};
