// Telling the user why the host does not start, or what a start that went
// on could not do.
#pragma once

#include <QString>

// Writes `text` to stderr and, when the host runs with a display, shows it
// in a message box too: a host started from a desktop has no terminal that
// anyone reads.
void TellStartFailure(const QString& text, bool withDisplay);

// Writes `text` to stderr and, with a display, shows it in a box too: what
// a start that goes on could not do.
void TellStartNotice(const QString& text, bool withDisplay);
