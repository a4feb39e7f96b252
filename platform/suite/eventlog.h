// Entries of the suite in the event log: under the event source "Brackwater",
// with the text "Message Source: <source>", an empty line, and the message.
#pragma once

#include "win/windef.h"

#include <QString>

namespace vysuite {

// The text of an entry.
QString SuiteEventText(const QString& source, const QString& message);
// Writes one entry; false when the event log cannot be written.
bool WriteSuiteEvent(WORD type, WORD category, DWORD eventId, const QString& source, const QString& message);

}  // namespace vysuite
