#include "vycommon/suitelog.h"

#include "vycommon/guardedopen.h"
#include "vycommon/paths.h"

#include <QDateTime>

QString x_log_path() { return vyPath::Join(vyPath::DataFolder(), QStringLiteral("suite.log")); }

bool x_log(const QString& text, short taskId) {
  // The log lies in the data folder, where any member may put something at
  // its name: only a plain file of its own is written.
  const vyDescriptor log = vyGuardedOpen::Open(x_log_path(), O_WRONLY | O_CREAT | O_APPEND);
  if (!log.Valid()) return false;
  const QByteArray line = QStringLiteral("%1 task %2: %3\n")
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                              .arg(taskId)
                              .arg(text)
                              .toUtf8();
  return vyWriteAll(log.Get(), line);
}
