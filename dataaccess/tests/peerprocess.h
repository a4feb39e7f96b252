// The peer program: a second user of the data sources in a process of its
// own (peer/addonpeer.cpp), asked one command a line.
#pragma once

#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>

namespace addontest {

class Peer {
 public:
  Peer() {
    process_.setProgram(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("alterstore_addonpeer")));
    process_.start();
    started_ = process_.waitForStarted(10000);
  }
  ~Peer() { Kill(); }
  bool Started() const { return started_; }

  QString Ask(const QString& command) {
    process_.write((command + u'\n').toUtf8());
    process_.waitForBytesWritten(10000);
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(30000)) return QStringLiteral("no answer");
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }
  void Kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
  bool started_ = false;
};

}  // namespace addontest
