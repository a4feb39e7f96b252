/*
 * Starts the host as a child process, waits for it to end within a limit and returns its exit code
 * and its two outputs; separate helpers read its data files directly with SQLite. The readers open
 * a file read-only and for one query, so a test can call them repeatedly while the host still
 * runs.
 */
#include "hostrun.h"

#include "host/testsbusywait.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>

#include <sqlite3.h>

HostRun runHost(const QStringList& arguments, bool withDisplay, QProcessEnvironment env,
                const vytest::ChildLimits& limits) {
  QProcess host;
  if (!withDisplay) {
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  }
  host.setProcessEnvironment(env);
  // Set on the process before start(), as they are meant for the child about to be made.
  vytest::StartUnderLimits(host, limits);
  host.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost")), arguments);
  // A host that never ends by itself (one waiting for ever) is ended, and
  // says so.
  const bool ended = host.waitForFinished(kLongestRunMs);
  if (!ended) {
    host.kill();
    (void)host.waitForFinished();
  }
  // kNeverEnded is negative, so it cannot be mistaken for an exit status, which is 0 to 255 here.
  HostRun run{ended ? host.exitCode() : kNeverEnded, QString::fromUtf8(host.readAllStandardOutput()),
              QString::fromUtf8(host.readAllStandardError())};
  if (!ended) run.errors += QStringLiteral("\n(the host did not end by itself within %1 s)").arg(kLongestRunMs / 1000);
  return run;
}

QProcessEnvironment WithTheShortestBusyWait(QProcessEnvironment environment) {
  // The environment is a copy, so the caller's own keeps its wait.
  environment.insert(QString::fromLatin1(testsbusywait::kVariable), QStringLiteral("1"));
  return environment;
}

HostRun runHost(const QStringList& arguments, bool withDisplay) {
  return runHost(arguments, withDisplay, QProcessEnvironment::systemEnvironment());
}

int RowsOf(const QString& dataFile, const char* table) {
  sqlite3* db = nullptr;
  int rows = -1;
  // Read-only, so a missing file is not created. No busy timeout is set: a locked file gives -1 at
  // once, and a polling test simply asks again. An empty table gives 0.
  if (sqlite3_open_v2(dataFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    const QByteArray sql = QByteArray("SELECT COUNT(*) FROM \"") + table + '"';
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW)
      rows = sqlite3_column_int(count, 0);
    // Finalizing or closing null does nothing, so the clean-up needs no case for a failed step.
    sqlite3_finalize(count);
  }
  sqlite3_close_v2(db);
  return rows;
}

QStringList TextsOf(const QString& dataFile, const char* table) {
  QStringList texts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dataFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    const QByteArray sql = QByteArray("SELECT * FROM \"") + table + '"';
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &rows, nullptr) == SQLITE_OK) {
      // Numbers, blobs and nulls are passed over: a row of 5, "J-100", null and "B-1" adds "J-100"
      // and "B-1". An error midway ends the loop with the texts read so far.
      while (sqlite3_step(rows) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(rows); ++column)
          if (sqlite3_column_type(rows, column) == SQLITE_TEXT)
            texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, column)));
    }
    sqlite3_finalize(rows);
  }
  sqlite3_close_v2(db);
  return texts;
}
