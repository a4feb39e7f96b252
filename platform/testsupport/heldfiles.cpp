/*
 * Holds a data file or lock file for a test, from a second SQLite connection in this process or
 * from a helper program. A helper is started with its arguments and counts as holding once it
 * prints "held". Closing its input tells it to let go.
 */
#include "testsupport/heldfiles.h"

#include "buildpaths.h"

#include <QFile>
#include <QProcess>

#include <sqlite3.h>

namespace vytest {

namespace {

// How long the holding process may take to start and hold the file: a
// bound on a busy machine, not a wait.
constexpr int kStartBoundMs = 60000;

}  // namespace

OtherProgramsHold::OtherProgramsHold(const QString& path, Hold kind) {
  // Never waits: the test holds the file, no one else.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK)
    return;
  holds_ = BeginHold(db_, kind);
}

OtherProgramsHold::~OtherProgramsHold() {
  // Only a transaction that began needs rolling back; the connection is closed either way, as a
  // failed open can leave a handle too.
  if (holds_) (void)sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

HoldingProcess::HoldingProcess(const QString& program, const QStringList& arguments)
    : program_(program), process_(std::make_unique<QProcess>()) {
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_->start(QStringLiteral(VY_BUILD_COMPONENT_DIR "/") + program, arguments);
  if (!process_->waitForStarted(kStartBoundMs)) return;
  // Ends at a whole line, or when a wait fails because the helper exited or stayed silent; then
  // the line read is not "held".
  while (!process_->canReadLine() && process_->waitForReadyRead(kStartBoundMs)) {
  }
  holds_ = process_->readLine().trimmed() == "held";
}

HoldingProcess::~HoldingProcess() {
  process_->closeWriteChannel();
  // A helper that ignores the end of its input is killed, so the test does not leave it running.
  if (!process_->waitForFinished(kStartBoundMs)) process_->kill();
  (void)process_->waitForFinished(kStartBoundMs);
}

qint64 HoldingProcess::Pid() const { return process_->processId(); }

// The kind travels as its enum number, which vy_fileholder casts back: Hold::Exclusive is sent as
// "2".
OtherProcessHolds::OtherProcessHolds(const QString& path, Hold kind)
    : process_(QStringLiteral("vy_fileholder"), {path, QString::number(static_cast<int>(kind))}), kind_(kind) {}

OtherProcessHoldsLockFile::OtherProcessHoldsLockFile(const QString& path,
                                                     std::optional<std::chrono::milliseconds> letGoAfter)
    : process_(QStringLiteral("vy_lockholder"),
               letGoAfter ? QStringList{path, QString::number(letGoAfter->count())} : QStringList{path}) {}

}  // namespace vytest
