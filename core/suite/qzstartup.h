// The library's start-up and shut-down, its version entry, event-log entries
// and the error box of a message with the suite's description of an HRESULT.
#pragma once

#include "mfc/afxstr.h"

class hqmRCString;

// The library's type-library id (its COM module's).
extern const char* const kFieldcoreTypeLibrary;

// Copies the product name and the file version of this library into the
// caller's buffers, each cut to its size (with the terminator); a size of 0
// or less copies nothing.  Defaults: "Corvell General Functions" and
// "XX.XX.XX".
extern "C" void x_dll_version(char* productName, int productNameSize, char* version, int versionSize);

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
// Whether the library joins the resource chain of a host program (every
// host but the suite's other programs).
bool qzChainsResources(const QString& hostProgram);
// The description that DisplayErrorMessage appends (empty when the suite's
// strings cannot be had).
CString qzErrorDescription(long hr);
