// The library's start-up and shut-down, event-log entries and the error box
// of a message with the suite's description of an HRESULT (the version entry
// is in qzversionentry.h).
#pragma once

#include "mfc/afxstr.h"

class hqmRCString;

// The library's type-library id (its COM module's).
extern const char* const kFieldcoreTypeLibrary;

// Whether the system keeps an event log.
bool OSHasEventLog();
// Writes one error entry (source "Brackwater", category 4, event 100) with
// the text "Message Source: <source>\n\n<message>"; 0, or E_FAIL when there
// is no event log or the entry cannot be written.
long LogEvent(wchar_t* message, CString source);

// Shows a modal box of `style` with the message's text, two blanks and the
// suite's description of `hr` (0x80440330 to 0x80440346: the COM-utility
// strings; any other: "Please reinstall software.").
void DisplayErrorMessage(hqmRCString& message, long hr, unsigned int style);
// The same with the words of the call that failed (its error info) in place
// of the suite's description, where it left any: they name what it met, such
// as the data file another program holds.
void DisplayErrorMessageWithCause(hqmRCString& message, long hr, unsigned int style);
// Whether the library joins the resource chain of a host program (every
// host but the suite's other programs).
bool qzChainsResources(const QString& hostProgram);
// The description that DisplayErrorMessage appends (empty when the suite's
// strings cannot be had).
CString qzErrorDescription(long hr);
