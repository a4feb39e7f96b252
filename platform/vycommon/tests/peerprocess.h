// The peer program (peer/peer.cpp), a second user of data files in a
// process of its own, driven line by line by the cross-process tests.
#pragma once

#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>
#include <QString>

namespace vytestfiles {

// The peer program, driven line by line.
class Peer {
 public:
  Peer() {
    process_.setProgram(QDir(vytest::ComponentFolder()).filePath("vycommon_testpeer"));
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

  void Kill() {
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
  bool started_ = false;
};

}  // namespace vytestfiles
