// The custom fields of a document: one record of the document's
// custom-field table (transmittals 3, RFIs 5, submittals 10, meeting
// minutes 15 of the document file), keyed by the owner's id in its one key
// column ("TCID", "RCID", "SCSUBID", "MCID").
#pragma once

#include "mfc/afxstr.h"

// Phrasebank 629: "Could not delete custom fields."
inline constexpr unsigned kMessageCustomFieldsNotDeleted = 629;

// Deletes the owner's custom-field record from the open file (by its file
// number) and table.  True when it is gone, also when the owner had none;
// any other failure is shown as message 629 and answers false.
[[nodiscard]] bool DeleteCustomFields(short fileNum, short recordType, const CString& keyColumn, long ownerId);
