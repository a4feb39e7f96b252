/*
 * Opens the attachments dialog for one column of the focus row and takes one of two paths. A new
 * row has no stored record yet, so its attachments are edited in the column's memory and the row
 * is marked for saving. A stored row's attachments are fetched from the file under a lock, and the
 * column is refreshed afterwards.
 */
#include "core/suite/qzattachments.h"

#include "vycommon/attachments.h"
#include "vycommon/controlfile.h"
#include "vycommon/values.h"
#include "vydm/attachmentscolumn.h"
#include "vydm/attachmentsdlg.h"
#include "vydm/bufferedfile.h"
#include "vydm/vywin.h"

namespace {

void EditHeldAttachments(vydmBufferedFileDataSource* source, int index, vydmDSColumnAttachments* column,
                         const CString& classification, const CString& query, const CString& typeName) {
  vyioAttachments& held = column->Attachments();
  vyAttachmentsDlg dialog(nullptr, &held, classification, query, typeName, vyAttachmentsDlg::InMemory);
  if (dialog.DoModal() != IDOK) return;
  // Reached only after OK. The column's visible value becomes true if anything is left in the held
  // attachments and false if all were removed; marking the row changed makes it due for saving.
  column->NeedsSaving();
  source->SetNewValue(index, vyBool(!held.IsEmpty()).Format());
  source->SetRowChanged(true);
}

void EditStoredAttachments(vydmBufferedFileDataSource* source, int index, vydmDSColumnAttachments* column,
                           const CString& classification, const CString& query, const CString& typeName) {
  // The record must be current before its attachments can be fetched, so a failed move ends with
  // the status text and no dialog.
  if (!source->MoveCursorToFocus()) {
    vydmGlobalData::DisplayStatus(QString::fromLatin1(kAttachmentsNeedSavedRow), true);
    return;
  }
  {
    // The inner block ends the life of the attachments, and so the lock, before the column is
    // refreshed below.
    vyioAttachments attachments(source->File(), source->Query()->Table());
    int mode = column->UpdateAllowed() ? vyAttachmentsDlg::SaveToRecord : vyAttachmentsDlg::ViewOnly;
    if (attachments.Fetch(true) != vyioStatus::Success) {
      // Another user holds the record: its attachments are only shown.
      (void)attachments.Fetch(false);
      mode = vyAttachmentsDlg::ViewOnly;
    }
    vyAttachmentsDlg dialog(nullptr, &attachments, classification, query, typeName, mode);
    (void)dialog.DoModal();
  }  // the record's lock ends with the attachments
  source->RefreshColumn(index);
  column->ClearAttachments();
}

}  // namespace

// Both outputs are assigned only after a successful read, so the caller can preset fallback
// values.
void ReadControlDefinition(CString& dataFolderId, CString& companyName) {
  xc_control_def def;
  if (xc_get_control_def(def) != 0) return;
  dataFolderId = def.dataFolderGUID;
  companyName = def.companyName;
}

void EditAttachments(vydmBufferedFileDataSource* source, const CString& columnId, const CString& classification,
                     const CString& query, const CString& typeName) {
  // A null source gives a null column and ends in the same early return as a wrong column.
  const int index = source ? source->IndexForColumn(columnId) : -1;
  vydmDSColumnAttachments* column = source ? source->AttachmentsColumn(index) : nullptr;
  if (!column) return;
  if (source->IsNewRow()) {
    EditHeldAttachments(source, index, column, classification, query, typeName);
  } else {
    EditStoredAttachments(source, index, column, classification, query, typeName);
  }
}
