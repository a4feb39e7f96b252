// The peer program (peer/peer.cpp), a second user of data files in a
// process of its own, driven line by line by the cross-process tests.
#pragma once

#include "testsupport/refusedwrites.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>
#include <QString>

namespace vytestfiles {

// The peer program, driven line by line.
class Peer {
 public:
  // Under `limits`, the writes refused to it (testsupport/refusedwrites.h).
  explicit Peer(const vytest::ChildLimits& limits = {}) {
    process_.setProgram(QDir(vytest::ComponentFolder()).filePath("vycommon_testpeer"));
    vytest::StartUnderLimits(process_, limits);
    process_.start();
    started_ = process_.waitForStarted(10000);
  }
  ~Peer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }

  bool Started() const { return started_; }

  // Sends a command and returns the peer's answer line.
  QString Ask(const QString& command) {
    process_.write((command + u'\n').toUtf8());
    process_.waitForBytesWritten(10000);
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(20000)) return QStringLiteral("no answer");
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

  // Sends a command without waiting for an answer.
  void Send(const QString& command) {
    process_.write((command + u'\n').toUtf8());
    process_.waitForBytesWritten(10000);
  }
  // The peer's next answer line, waiting at most `ms`; empty when none came.
  QString Answer(int ms) {
    if (!process_.canReadLine() && !process_.waitForReadyRead(ms)) return QString();
    return process_.canReadLine() ? QString::fromUtf8(process_.readLine()).trimmed() : QString();
  }

  // Whether it has ended because it could not take its limits (ask it
  // something first: it ends before it answers).
  bool LimitsNotTaken() const {
    return process_.state() == QProcess::NotRunning && process_.exitCode() == vytest::kLimitsNotTaken;
  }

  void Kill() {
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
  bool started_ = false;
};

}  // namespace vytestfiles
