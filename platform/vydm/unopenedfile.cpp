/*
 * Turns a failure to open a data file into one message box per path: the path is remembered when
 * its box is queued and forgotten once the file is read again, so a later failure is said anew.
 */
#include "vydm/unopenedfile.h"

#include "mfc/msgbox.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

namespace {

// The files whose failure was said, until they are read again.
QSet<QString>& Said() {
  static QSet<QString> paths;
  return paths;
}

}  // namespace

bool vydmIsUnopenedFile(const x_abort_exception& failure) { return failure.Code() == X_ABORT_CANNOT_OPEN; }

QString vydmWhyNotRead(const QString& dataFilePath, const x_abort_exception& failure) {
  const QString inTheWay = vyioInTheWay(dataFilePath);
  return QStringLiteral("The data file %1 cannot be read: %2\n\nThe window keeps the rows it shows and what you typed; "
                        "try again once that is put right.")
      .arg(dataFilePath, inTheWay.isEmpty() ? failure.Text() : inTheWay);
}

void vydmSayFileNotOpened(const QString& dataFilePath, const x_abort_exception& failure) {
  // Without an application nothing is queued, and the path stays unmarked so that a later failure
  // can still be said.
  if (Said().contains(dataFilePath) || !QCoreApplication::instance()) return;
  Said().insert(dataFilePath);
  // Built now, not in the timer: the box runs from the event loop, when `failure` may no longer
  // exist.
  const QString text = vydmWhyNotRead(dataFilePath, failure);
  QTimer::singleShot(0, QCoreApplication::instance(), [text] {
    (void)MessageBoxW(nullptr, text, QString::fromLatin1(kVydmFileNotOpenedCaption), MB_OK | MB_ICONEXCLAMATION);
  });
}

void vydmFileReadAgain(const QString& dataFilePath) {
  if (!Said().isEmpty()) Said().remove(dataFilePath);
}
