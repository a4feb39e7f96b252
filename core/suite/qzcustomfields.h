// The custom fields of a document: one record of the document's
// custom-field table (transmittals 3, RFIs 5, submittals 10, meeting
// minutes 15 of the document file), keyed by the owner's id in its one key
// column ("TCID", "RCID", "SCSUBID", "MCID").
#pragma once

#include "mfc/afxstr.h"

// Phrasebank 612: "Could not load custom fields."
inline constexpr unsigned kMessageCustomFieldsNotLoaded = 612;
// Phrasebank 613: "Could not save custom fields."
inline constexpr unsigned kMessageCustomFieldsNotSaved = 613;
// Phrasebank 629: "Could not delete custom fields."
inline constexpr unsigned kMessageCustomFieldsNotDeleted = 629;

// Deletes the owner's custom-field record from the open file (by its file
// number) and table.  True when it is gone, also when the owner had none;
// any other failure is shown as message 629 and answers false.
[[nodiscard]] bool DeleteCustomFields(short fileNum, short recordType, const CString& keyColumn, long ownerId);

// Shows the user-defined-record window on the owner's custom-field record
// and stores what the user confirmed: a new record when the owner had none,
// else the record replaced under its lock.  A record that cannot be read is
// shown as message 612, one that cannot be stored as 613.  When another
// user changed the record while the window was up, nothing is overwritten
// and the user is told (613).
void EditCustomFields(short windowNum, short fileNum, short recordType, const CString& keyColumn, long ownerId,
                      const CString& title, unsigned short helpNum);
