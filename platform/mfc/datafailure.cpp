#include "mfc/datafailure.h"

#include "mfc/eventnet.h"
#include "mfc/msgbox.h"
#include "vycommon/datafile.h"
#include "vycommon/fileholder.h"
#include "vycommon/status.h"
#include "win/eventlog.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// The files whose failure the reads of a window's rows said, until they
// are read again.
QSet<QString>& Said() {
  static QSet<QString> paths;
  return paths;
}

// The files (or, for a failure of no one file, its text) whose box is up
// or about to come up.
QSet<QString>& Showing() {
  static QSet<QString> files;
  return files;
}

QString ShownAs(const x_abort_exception& failure) {
  return failure.DataFile().isEmpty() ? failure.Text() : failure.DataFile();
}

void ShowBox(QWidget* owner, const QString& file, const QString& caption, const QString& text) {
  Showing().insert(file);
  (void)MessageBoxW(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
  Showing().remove(file);
}

// The window of `where`, when it is shown: the box comes over it.
QWidget* WindowOf(const QObject* where) {
  for (const QObject* object = where; object; object = object->parent()) {
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
      QWidget* window = widget->window();
      return window->isVisible() ? window : nullptr;
    }
  }
  return nullptr;
}

// A button pressed (with the mouse, or its access key) takes the keys from
// the field the person typed in.
bool IsButton(const QWidget* widget) {
  return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
}

bool TakesKeys(const QWidget* widget) { return widget && widget->isVisible() && widget->isEnabled(); }

// The field or cell that last had the keys (anything but a button).
QPointer<QWidget>& LastField() {
  static QPointer<QWidget> field;
  return field;
}

void FollowFields(QApplication* app) {
  QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
    if (now && !IsButton(now)) LastField() = now;
  });
}

// The keys go back to the field or the cell the person typed in last, in
// the window where the failed entry began: the widget that had the keys
// then, or, when that was a button pressed, the field it took them from.
void GiveKeysBack(const QPointer<QWidget>& focus) {
  QWidget* keys = focus;
  if (IsButton(keys) && TakesKeys(LastField()) && LastField()->window() == keys->window()) keys = LastField();
  if (!TakesKeys(keys) || keys->hasFocus()) return;
  QWidget* window = keys->window();
  if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != window) return;
  if (!window->isActiveWindow()) window->activateWindow();
  keys->setFocus(Qt::OtherFocusReason);
}

// The application's last net: a failure that reached notify through Qt's
// frames.
bool TakeAtTheNet(QObject* receiver) {
  try {
    throw;
  } catch (const x_abort_exception& failure) {
    if (!vyIsFileFailure(failure)) vyEndForAbort(failure);
    vyEventNetTells(QStringLiteral("A failure of the data-file layer reached the application through Qt's own "
                                   "frames, past every guard of the program's: %1")
                        .arg(failure.Text()));
    vySayFileNotRead(failure, receiver);
    return true;
  } catch (...) {
    return false;
  }
}

// What holds the file: for a busy one, whose program where the system can
// tell.
QString WhatHolds(const QString& dataFilePath, const x_abort_exception& failure) {
  const auto holder = failure.Code() == X_ABORT_BUSY && !dataFilePath.isEmpty() ? vyioHolderOf(dataFilePath)
                                                                                : std::nullopt;
  if (!holder) return vyioWhatHoldsTheFile(failure);
  return holder->HoldsIt() + QStringLiteral(", and still held it when the wait for it ran out");
}

// What is wrong with the data file at `dataFilePath` that `failure` met:
// what stands in its way, else what holds it (with the failure's words),
// else the failure's words.
QString WhyItFailed(const QString& dataFilePath, const x_abort_exception& failure) {
  const QString inTheWay = dataFilePath.isEmpty() ? QString() : vyioInTheWay(dataFilePath);
  if (!inTheWay.isEmpty()) return inTheWay;
  const QString holds = WhatHolds(dataFilePath, failure);
  return holds.isEmpty() ? failure.Text() : QStringLiteral("%1 (%2)").arg(holds, failure.Text());
}

}  // namespace

bool vyIsFileFailure(const x_abort_exception& failure) {
  switch (failure.Code()) {
    case X_ABORT_CANNOT_OPEN:
    case X_ABORT_DISK:
    case X_ABORT_DAMAGED:
    case X_ABORT_BUSY:
    case X_ABORT_READ_ONLY:
    case X_ABORT_DENIED:
    case X_ABORT_DISK_FULL:
      return true;
    default:
      return false;
  }
}

QString vyFileFailureCaption(const x_abort_exception& failure) {
  return QString::fromLatin1(failure.Code() == X_ABORT_BUSY ? kFileBusyCaption : kFileNotReadCaption);
}

QString vyWhyFileNotRead(const QString& readPath, const x_abort_exception& failure) {
  // A busy file is the one whose hold kept the read waiting.
  const QString dataFilePath = failure.Code() == X_ABORT_BUSY ? vyioHeldFile(readPath) : readPath;
  const QString why = WhyItFailed(dataFilePath, failure);
  const QString keeps =
      failure.Code() == X_ABORT_BUSY
          ? QStringLiteral("The window keeps the rows it shows and what you typed; try again once the other program "
                           "is done with the file.")
          : QStringLiteral("The window keeps the rows it shows and what you typed; try again once that is put right.");
  if (dataFilePath.isEmpty()) return QStringLiteral("A data file cannot be read: %1\n\n%2").arg(why, keeps);
  return QStringLiteral("The data file %1 cannot be read: %2\n\n%3").arg(dataFilePath, why, keeps);
}

QString vyWhyWriteRefused(const QString& dataFilePath, const x_abort_exception& failure) {
  if (dataFilePath.isEmpty()) return QStringLiteral("a data file could not be used: %1").arg(failure.Text());
  if (failure.Code() == X_ABORT_BUSY) return vyioWhyBusy(dataFilePath);
  QString why = WhyItFailed(dataFilePath, failure);
  if (why.endsWith(u'.')) why.chop(1);
  return QStringLiteral("the data file %1 could not be used: %2").arg(dataFilePath, why);
}

void vySayFileNotRead(const x_abort_exception& failure, const QObject* where) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const QString file = ShownAs(failure);
  if (!failure.DataFile().isEmpty()) Said().insert(failure.DataFile());
  if (Showing().contains(file)) return;
  ShowBox(WindowOf(where), file, vyFileFailureCaption(failure), vyWhyFileNotRead(failure.DataFile(), failure));
}

void vySayFileNotReadLater(const QString& dataFilePath, const x_abort_exception& failure) {
  if (Said().contains(dataFilePath) || !QCoreApplication::instance()) return;
  Said().insert(dataFilePath);
  if (Showing().contains(dataFilePath)) return;
  Showing().insert(dataFilePath);
  const QString caption = vyFileFailureCaption(failure);
  const QString text = vyWhyFileNotRead(dataFilePath, failure);
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [dataFilePath, caption, text] { ShowBox(nullptr, dataFilePath, caption, text); });
}

void vyFileReadAgain(const QString& dataFilePath) {
  if (!Said().isEmpty()) Said().remove(dataFilePath);
}

void vyEndForAbort(const x_abort_exception& failure) {
  const QString text =
      QStringLiteral("The program ends: %1 (abort code 0x%2)").arg(failure.Text()).arg(failure.Code(), 0, 16);
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  if (HANDLE source = RegisterEventSource(QStringLiteral("vyCommon"))) {
    (void)ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, 0, {text});
    (void)DeregisterEventSource(source);
  }
  std::abort();
}

namespace vyguard {

bool Run(const QObject* where, void (*body)(void*), void* context) {
  const QPointer<QWidget> focus = QApplication::focusWidget();
  try {
    body(context);
    return true;
  } catch (const x_abort_exception& failure) {
    if (!vyIsFileFailure(failure)) vyEndForAbort(failure);
    vySayFileNotRead(failure, where);
    GiveKeysBack(focus);
    return false;
  }
}

}  // namespace vyguard

bool vyGuardedEventFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return vyGuardEntry(watched, [this, watched, event] { return Filter(watched, event); }, true);
    default:
      return vyGuardEntry(watched, [this, watched, event] { return Filter(watched, event); }, false);
  }
}

void vyInstallDataFailureNet() {
  static QPointer<QApplication> installedOn;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || installedOn == app) return;
  installedOn = app;
  vySetEventNet(&TakeAtTheNet);
  FollowFields(app);
}
