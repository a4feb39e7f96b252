/*
 * Shows one small window that names the requested help topic. ShowTopic settles on an owner,
 * closes the window shown before, builds the new one and keeps it in a static guarded pointer,
 * which Window and CloseAll read. The window deletes itself on closing, and an application-wide
 * event filter lets Escape close it.
 */
#include "mfc/helpviewer.h"

#include "mfc/dialogowner.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QPointer<QDialog>& Shown() {
  static QPointer<QDialog> window;
  return window;
}

// Escape closes the help window, whether the window it was shown over
// still has the focus (as it keeps it) or the help window has.  It goes
// with the help window.
class EscapeCloses : public QObject {
 public:
  explicit EscapeCloses(QDialog* help) : QObject(help), help_(help) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !help_->isVisible()) return false;
    // Top-level windows are compared, so a key pressed in any field inside either window counts,
    // while one in a third window passes through.
    const QWidget* window = widget->window();
    const QWidget* over = help_->parentWidget() ? help_->parentWidget()->window() : nullptr;
    if (window != help_ && window != over) return false;
    help_->close();
    // Swallowing the key keeps the same Escape from also cancelling the dialog underneath.
    return true;
  }

 private:
  QDialog* help_;
};

QDialog* MakeWindow(const QString& topic, QWidget* owner) {
  auto* window = new QDialog(owner);
  window->setObjectName(QStringLiteral("vyHelpWindow"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setWindowTitle(QStringLiteral("Corvell Help"));
  auto* layout = new QVBoxLayout(window);
  auto* text = new QLabel(vyHelpViewer::Text(topic), window);
  text->setObjectName(QStringLiteral("helpText"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
  QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
  layout->addWidget(buttons);
  window->setMinimumWidth(360);
  // The dialog is the filter's parent and deletes it, so no pointer is kept.
  new EscapeCloses(window);
  return window;
}

}  // namespace

namespace vyHelpViewer {

// Hex digits are padded to eight: 0x025D0322 prints as 25D0322 at first and gains its leading
// zero, then the high word 0x025D gives 605 and the low word 0x0322 gives 802.
QString ContextTopic(DWORD context) {
  return QStringLiteral("help context 0x%1 (%2, %3)")
      .arg(QString::number(context, 16).toUpper().rightJustified(8, QLatin1Char('0')))
      .arg(context >> 16)
      .arg(context & 0xFFFF);
}

QString MessageTopic(int majorHelpId, int minorHelpId) {
  return QStringLiteral("message help %1, %2").arg(majorHelpId).arg(minorHelpId);
}

QString Text(const QString& topic) {
  return QStringLiteral("Help was asked for %1.\n\nHelp is not installed on this computer, so the topic cannot be shown.")
      .arg(topic);
}

bool ShowTopic(const QString& topic, QWidget* owner) {
  if (!owner) owner = vyDialogOwner();
  if (!owner) {
    std::fprintf(stderr, "[help] %s\n", qUtf8Printable(Text(topic)));
    return false;
  }
  CloseAll();
  QDialog* window = MakeWindow(topic, owner);
  Shown() = window;
  window->show();
  return true;
}

QWidget* Window() { return Shown().data(); }

void CloseAll() {
  if (QDialog* window = Shown().data()) window->close();
  // Deletion after close is deferred, so the pointer is cleared by hand; otherwise Window would
  // still return the closed dialog.
  Shown().clear();
}

}  // namespace vyHelpViewer
