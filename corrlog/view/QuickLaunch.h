// Quick Launch of the entry grid: the first file link of an entry opened
// with the desktop's handler, a failure told to the user.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class CWnd;

// The text shown when an open failed: the reason, ": " and the link.
QString QuickLaunchFailureText(std::intptr_t result, const QString& link);

// Opens the first link (nothing happens without links); a failure is shown
// in a message box with the exclamation icon over the log window.  Whether
// the link was opened.
bool QuickLaunchFirstLink(const QStringList& links, CWnd* logWindow);
