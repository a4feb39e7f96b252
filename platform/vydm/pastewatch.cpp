#include "vydm/pastewatch.h"

#include "mfc/msgbox.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace {

const char kWatchName[] = "vydmPasteWatch";

// Whether an input event may put in a paste; empty when the event is no
// input that changes an editor's text.
std::optional<bool> PastesIn(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(event);
      // Ctrl+Shift+Insert pastes the selection, as the editors do.
      return key.matches(QKeySequence::Paste) ||
             (key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return false;
    case QEvent::MouseButtonRelease:
      return static_cast<const QMouseEvent&>(event).button() == Qt::MiddleButton;
    case QEvent::Drop:
    case QEvent::ContextMenu:
      return true;
    case QEvent::InputMethod:
      return false;
    default:
      return std::nullopt;
  }
}

// The window a field belongs to as the person sees it: the window of the
// field that a pop-up holding it drops down from, not the pop-up, which
// closes when the box takes the keys.
QWidget* WindowBelowPopups(QWidget* editor) {
  QWidget* window = editor ? editor->window() : nullptr;
  while (window && window->windowType() == Qt::Popup && window->parentWidget())
    window = window->parentWidget()->window();
  return window;
}

// Runs `act` once the window is the program's active window again, after
// its activation is through; the watch goes then, or with the window.
class OnceActive : public QObject {
 public:
  OnceActive(QWidget* window, std::function<void()> act) : QObject(window), act_(std::move(act)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent() || event->type() != QEvent::WindowActivate) return false;
    parent()->removeEventFilter(this);
    QTimer::singleShot(0, parent(), std::move(act_));
    deleteLater();
    return false;
  }

 private:
  std::function<void()> act_;
};

// Opens the pop-up that a box took the keys from again, with the keys in
// its field, once the window it drops down from is active again.  The window
// system gives that window back its activation only after the box has gone:
// a pop-up opened before would hold the program while the activation comes,
// which Qt then drops, and once the pop-up closed no window of the program
// would be active (a click in a field would not move the keys to it, nor
// would its access keys work).
void ReopenOnceActive(QWidget* popup, QWidget* editor) {
  const auto reopen = [popup = QPointer<QWidget>(popup), editor = QPointer<QWidget>(editor)] {
    if (!popup || !editor || !popup->isHidden()) return;
    popup->show();
    editor->setFocus(Qt::PopupFocusReason);
  };
  QWidget* window = WindowBelowPopups(editor);
  if (!window || window == popup || QApplication::activeWindow() == window) {
    reopen();
    return;
  }
  new OnceActive(window, reopen);
}

}  // namespace

vydmPasteWatch* vydmPasteWatch::Of(QWidget* editor) {
  if (!editor) return nullptr;
  if (auto* watch = editor->findChild<vydmPasteWatch*>(QString::fromLatin1(kWatchName), Qt::FindDirectChildrenOnly))
    return watch;
  return new vydmPasteWatch(editor);
}

vydmPasteWatch::vydmPasteWatch(QWidget* editor) : QObject(editor), editor_(editor) {
  setObjectName(QString::fromLatin1(kWatchName));
  editor->installEventFilter(this);
  // A text box takes the mouse, drops and its menu in its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(editor)) area->viewport()->installEventFilter(this);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    // Emitted when a line takes less than was put in: a paste longer than
    // the room left is cut to it.
    QObject::connect(line, &QLineEdit::inputRejected, this, [this, line] {
      if (pasting_) SayCut(line->maxLength());
    });
  }
}

bool vydmPasteWatch::eventFilter(QObject*, QEvent* event) {
  if (const std::optional<bool> pastes = PastesIn(*event)) pasting_ = *pastes;
  return false;
}

void vydmPasteWatch::SayRefused(const QString& why) {
  Say(true, QStringLiteral("Paste Refused"),
      QStringLiteral("Nothing was pasted: %1 The field keeps what it showed.").arg(why));
}

void vydmPasteWatch::SayCut(int maxLength) {
  Say(false, QStringLiteral("Paste Cut Short"),
      QStringLiteral("Only part of the text pasted was put in: this field holds no more than %1 characters, and "
                     "the rest of the text was left out.")
          .arg(maxLength));
}

void vydmPasteWatch::Say(bool refused, const QString& caption, const QString& text) {
  if (!editor_) return;
  const bool coming = !caption_.isEmpty();
  if (coming && refused_ && !refused) return;
  refused_ = refused;
  caption_ = caption;
  text_ = text;
  if (coming) return;
  QTimer::singleShot(0, this, [this] {
    const QString caption = std::exchange(caption_, QString());
    const QString text = std::exchange(text_, QString());
    // Held weakly: the box runs the event loop, in which the pop-up may go.
    const QPointer<QWidget> popup =
        editor_ && editor_->window()->windowType() == Qt::Popup ? editor_->window() : nullptr;
    (void)MessageBoxW(WindowBelowPopups(editor_), text, caption, MB_OK | MB_ICONEXCLAMATION);
    // A field of a pop-up (the box a cell opens) is open again, with the
    // keys, once the box that took them from it is answered.
    if (popup && editor_ && popup->isHidden()) ReopenOnceActive(popup, editor_);
  });
}
