// Runs the built host program as a user would, and collects what it says.
#pragma once

#include "testsupport/refusedwrites.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How long a run may take before it is taken to wait for ever, and ended.
constexpr int kLongestRunMs = 120000;
// The exit code of a run that was ended so.
constexpr int kNeverEnded = -2;
// `environment` with the host's wait for a file another program holds at
// its shortest (host/testsbusywait.h), for the starts that show what comes
// after the wait, not the wait: the start's steps wait at the real length
// in HeldStart.ItsStepsWaitForAHeldFileOnceInAll...
QProcessEnvironment WithTheShortestBusyWait(QProcessEnvironment environment);

struct HostRun {
  int exitCode = -1;  // vytest::kLimitsNotTaken: the limits could not be taken; kNeverEnded
  QString output;
  QString errors;
};

// With `withDisplay` false the display variables are removed, so that the
// host runs headless.  `limits` are the writes refused to it
// (testsupport/refusedwrites.h).
HostRun runHost(const QStringList& arguments, bool withDisplay, QProcessEnvironment env,
                const vytest::ChildLimits& limits = {});
HostRun runHost(const QStringList& arguments, bool withDisplay);

// The number of rows of a table of a data file, read with SQL (-1 when the
// file or table cannot be read).
int RowsOf(const QString& dataFile, const char* table);
// The texts that the rows of a table of a data file hold, every column's,
// row by row (none when the file or table cannot be read).
QStringList TextsOf(const QString& dataFile, const char* table);
