// The event log: entries with a source, a type, an event id and a text, each
// appended as one record to the log file "eventlog.txt" in the user's state
// folder (the environment variable VY_STATE_DIR, or else
// "~/.local/state/Brackwater").
#pragma once

#include "win/windef.h"

#include <QDateTime>
#include <QList>
#include <QString>

using HANDLE = void*;

constexpr WORD EVENTLOG_SUCCESS = 0x0000;
constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;

HANDLE RegisterEventSource(const QString& source);
BOOL DeregisterEventSource(HANDLE source);
// Writes one entry whose text is the given strings joined by line feeds.
BOOL ReportEvent(HANDLE source, WORD type, WORD category, DWORD eventId,
                 const QStringList& strings);

struct EventLogEntry {
  QDateTime time;
  QString source;
  WORD type = 0;
  WORD category = 0;
  DWORD eventId = 0;
  QString text;
};
// Every entry of the log, oldest first.
QList<EventLogEntry> ReadEventLog();
QString EventLogPath();
// The user's state folder: the one VY_STATE_DIR names, else the suite's
// folder in $XDG_STATE_HOME (created when missing).
QString UserStateFolder();
// The same folder, not created.
QString UserStateFolderPath();

// Milliseconds since the system started.
DWORD GetTickCount();
