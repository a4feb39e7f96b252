// Editing the attachments (notes and file links) of the focus row of a
// document window's data source, in the attachments dialog.
#pragma once

#include "mfc/afxstr.h"

class vydmBufferedFileDataSource;

// The status-bar text when the focus row's record cannot be reached.
inline const char* const kAttachmentsNeedSavedRow = "Attachments cannot be entered until new row has been saved.";

// Shows the attachments dialog for the attachments column (by id) of the
// focus row; the three texts go to the dialog.  A new row's attachments are
// held by the column and written with the row; a stored row's are written
// by the dialog, under the record's lock (shown only when another user holds
// it, or when the column allows no change).  Nothing happens for a column
// that is not an attachments column.
// The data folder's id and company name from the suite's control
// definition, as the document manager's texts name them; both are left as
// they were when the definition cannot be read.
void ReadControlDefinition(CString& dataFolderId, CString& companyName);

void EditAttachments(vydmBufferedFileDataSource* source, const CString& columnId, const CString& classification,
                     const CString& query, const CString& typeName);
