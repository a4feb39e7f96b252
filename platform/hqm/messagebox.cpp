/*
 * Sends a message to a sink and returns its answer as an hqm answer code. An installed sink takes
 * precedence; without one, the message goes to a real box where a window can be shown, else to a
 * line on stderr. The style alone decides the buttons, the icon and the answer given when nobody
 * chooses, so the style functions here must agree with one another.
 */
#include "hqm/messagebox.h"

#include "mfc/dialogowner.h"
#include "mfc/helpviewer.h"
#include "mfc/msgbox.h"
#include "win/resources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

// Null while no scoped sink is installed. The pointer is borrowed, so a sink must outlive its
// scope and any call still running in it.
std::atomic<hqmMessageSink*> installedSink{nullptr};

QMessageBox::StandardButton buttonOf(int answer) {
  switch (answer) {
    case hqmAnswerYes:
      return QMessageBox::Yes;
    case hqmAnswerNo:
      return QMessageBox::No;
    case hqmAnswerCancel:
      return QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon iconOf(UINT style) {
  switch (style) {
    case hqmStyleProgramLock:
      return QMessageBox::Warning;
    case hqmStyleError:
      return QMessageBox::Critical;
    case hqmStyleYesNo:
    case hqmStyleOKCancel:
    case hqmStyleYesNoCancel:
      return QMessageBox::Question;
    default:
      return QMessageBox::Information;
  }
}

bool hasHelp(const hqmMessage& message) { return message.majorHelpId != 0 || message.minorHelpId != 0; }

// Whether a real box can be shown: a widget application on a display, and the
// call on its thread.
bool canShowWindows() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return false;
  // These platforms show nothing on a screen, so a modal box would wait for a click that can't
  // come.
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The choice is made anew at each call: the same program can show a box from its main thread and
// log a message from a worker thread.
hqmMessageSink& defaultSink() {
  static hqmMessageBoxSink boxes;
  static hqmLogMessageSink log;
  if (canShowWindows()) return boxes;
  return log;
}

}  // namespace

// The answer when no button was chosen: it declines wherever the style offers a way to, so a
// yes/no question gives No and a yes/no/cancel one gives Cancel.
int hqmDefaultAnswer(UINT style) {
  switch (style) {
    case hqmStyleYesNo:
      return hqmAnswerNo;
    case hqmStyleOKCancel:
    case hqmStyleYesNoCancel:
      return hqmAnswerCancel;
    default:
      return hqmAnswerOK;
  }
}

// The order matters, as the box makes the first answer its default button.
QList<int> hqmStyleAnswers(UINT style) {
  switch (style) {
    case hqmStyleYesNo:
      return {hqmAnswerYes, hqmAnswerNo};
    case hqmStyleOKCancel:
      return {hqmAnswerOK, hqmAnswerCancel};
    case hqmStyleYesNoCancel:
      return {hqmAnswerYes, hqmAnswerNo, hqmAnswerCancel};
    default:
      return {hqmAnswerOK};
  }
}

int hqmMessageBoxSink::Answer(const hqmMessage& message) {
  // Guarded pointers, because the box runs an event loop in which the owner or the focused widget
  // can be destroyed.
  const QPointer<QWidget> owner = vyDialogOwner();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  // A text without a title of its own is titled with the program's name, as
  // the program's own boxes are.
  const QString title = message.title.isEmpty() ? ProgramName() : message.title;
  QMessageBox box(iconOf(message.style), title, message.body, QMessageBox::NoButton, owner);
  box.setObjectName(QStringLiteral("hqmMessageBox"));
  // Keeps a body with "<" in it, such as a code like "<611I>", from being read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setProperty("hqmMajorHelpId", message.majorHelpId);
  box.setProperty("hqmMinorHelpId", message.minorHelpId);

  const QList<int> answers = hqmStyleAnswers(message.style);
  for (int answer : answers) box.addButton(buttonOf(answer));
  // The default button and the default answer differ: for a yes/no question the default button is
  // Yes, while hqmDefaultAnswer gives No.
  box.setDefaultButton(buttonOf(answers.first()));
  TakeNoTypedAnswer(&box);
  vyBoxFrame(&box);
  if (hasHelp(message)) {
    // The handler holds `message` and `box` by reference, which is sound because both live until
    // exec has returned.
    KeepOpenOnClick(box.addButton(QMessageBox::Help), [this, &message, &box] {
      if (help_) {
        help_(message.majorHelpId, message.minorHelpId);
      } else {
        (void)vyHelpViewer::ShowTopic(vyHelpViewer::MessageTopic(message.majorHelpId, message.minorHelpId), &box);
      }
    });
  }

  vyFitBoxToTitle(box);
  box.exec();
  // The window the box came up over is active again once it goes, with its
  // focus where it was (a window system without a manager leaves the
  // keyboard with no window).
  vyActivateAgainAfterBox(box, owner);
  if (focus && focus->isVisible()) focus->setFocus();
  QAbstractButton* clicked = box.clickedButton();
  // Maps the clicked button back to its answer code; with no match, the style's default answer
  // stands.
  for (int answer : answers) {
    if (clicked && box.standardButton(clicked) == buttonOf(answer)) return answer;
  }
  return hqmDefaultAnswer(message.style);
}

// Answers at once without asking anyone, and puts that answer in the line so a log shows which way
// the program went on.
int hqmLogMessageSink::Answer(const hqmMessage& message) {
  const int answer = hqmDefaultAnswer(message.style);
  const QString module = message.module.isEmpty() ? QStringLiteral("-") : message.module;
  QStringList ids;
  for (UINT id : message.ids) ids << QString::number(id);
  std::fprintf(stderr, "[message %s %s style %u help %d/%d, answered %d] %s\n", qUtf8Printable(module),
               qUtf8Printable(ids.join(QLatin1Char('+'))), message.style, message.majorHelpId,
               message.minorHelpId, answer, qUtf8Printable(message.text));
  return answer;
}

// Keeps the sink that was installed before, so scopes can nest; they must end in reverse order, or
// an older sink is put back too early.
hqmScopedMessageSink::hqmScopedMessageSink(hqmMessageSink& sink) : previous_(installedSink.exchange(&sink)) {}

hqmScopedMessageSink::~hqmScopedMessageSink() { installedSink.store(previous_); }

int hqmShowMessage(const hqmMessage& message) {
  hqmMessageSink* sink = installedSink.load();
  return (sink ? *sink : defaultSink()).Answer(message);
}

int hqmMessageBox(const QString& text, const QString& caption, UINT style) {
  hqmMessage message;
  message.title = caption;
  message.body = text;
  // The box shows `body` while the log prints `text`, so both are filled.
  message.text = text;
  message.style = style;
  return hqmShowMessage(message);
}
