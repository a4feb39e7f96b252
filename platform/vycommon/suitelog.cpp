#include "vycommon/suitelog.h"

#include "vycommon/paths.h"

#include <QDateTime>
#include <QFile>

QString x_log_path() { return vyPath::Join(vyPath::DataFolder(), QStringLiteral("suite.log")); }

bool x_log(const QString& text, short taskId) {
  QFile log(x_log_path());
  if (!log.open(QIODevice::Append | QIODevice::Text)) return false;
  const QString line = QStringLiteral("%1 task %2: %3\n")
                           .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                           .arg(taskId)
                           .arg(text);
  return log.write(line.toUtf8()) >= 0;
}
