#include "mfc/pasteguard.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const char kGuardName[] = "vyPasteGuard";
// The name Qt gives the Paste action of an editor's own context menu.
const char kPasteActionName[] = "edit-paste";

bool HoldsText(QClipboard::Mode mode) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
  return data && data->hasText() && !data->text().isEmpty();
}

// Whether `widget` is an editor that takes typing (a read-only one pastes
// nothing, and its own keys may say so).
bool IsWritableEditor(const QWidget* widget) {
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
  if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) return !rich->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo && combo->isEditable() && combo->lineEdit() && !combo->lineEdit()->isReadOnly();
}

// The text edit whose viewport `widget` is (mouse events go to the viewport).
const QWidget* EditOfViewport(const QWidget* widget) {
  const QWidget* parent = widget ? widget->parentWidget() : nullptr;
  if (const auto* text = qobject_cast<const QTextEdit*>(parent); text && text->viewport() == widget) return text;
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(parent); plain && plain->viewport() == widget)
    return plain;
  return nullptr;
}

// A paste key pastes the clipboard; Ctrl+Shift+Insert, where the window
// system has a selection, pastes the selection (as Qt's editors do).
QClipboard::Mode ModeOf(const QKeyEvent& key) {
  const bool selection = key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
  return selection && QGuiApplication::clipboard()->supportsSelection() ? QClipboard::Selection
                                                                         : QClipboard::Clipboard;
}

class PasteGuard : public QObject {
 public:
  PasteGuard() { setObjectName(QString::fromLatin1(kGuardName)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        return RefusesKey(watched, *static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return RefusesMiddleButton(watched, *static_cast<QMouseEvent*>(event));
      case QEvent::Show:
        DisableMenuPaste(watched);
        return false;
      default:
        return false;
    }
  }

 private:
  static bool RefusesKey(QObject* watched, const QKeyEvent& key) {
    if (!key.matches(QKeySequence::Paste) || !vyTakesPaste(qobject_cast<QWidget*>(watched))) return false;
    return !HoldsText(ModeOf(key));
  }

  static bool RefusesMiddleButton(QObject* watched, const QMouseEvent& mouse) {
    if (mouse.button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
    return vyTakesPaste(qobject_cast<QWidget*>(watched)) && !HoldsText(QClipboard::Selection);
  }

  // An editor's own context menu (its parent is the editor) offers Paste
  // only when there is text to paste.
  static void DisableMenuPaste(QObject* watched) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !vyTakesPaste(menu->parentWidget()) || HoldsText(QClipboard::Clipboard)) return;
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String(kPasteActionName)) action->setEnabled(false);
    }
  }
};

}  // namespace

bool vyTakesPaste(const QWidget* widget) {
  if (!widget) return false;
  if (const QWidget* edit = EditOfViewport(widget)) return IsWritableEditor(edit);
  return IsWritableEditor(widget);
}

void vyInstallPasteGuard() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  // Found by its name: a program may hold this code twice (in the program
  // and in a library), and one guard is enough.
  if (application->findChild<QObject*>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly)) return;
  auto* guard = new PasteGuard;
  guard->setParent(application);
  application->installEventFilter(guard);
}
