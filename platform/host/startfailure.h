// Telling the user why the host does not start.
#pragma once

#include <QString>

// Writes `text` to stderr and, when the host runs with a display, shows it
// in a message box too: a host started from a desktop has no terminal that
// anyone reads.
void TellStartFailure(const QString& text, bool withDisplay);
