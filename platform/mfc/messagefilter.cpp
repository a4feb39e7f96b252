// The framework's part of the message loop: key presses are offered to
// PreTranslateMessage of the windows from the focused one up to its
// top-level window before the control handles them; F1 that none takes
// asks the focused control for help (WM_HELP); an access key that no
// button took types nothing, and what is typed while the button one took
// shows itself pressed waits for its act.  Each window's buttons get their
// access keys as it shows.

#include "mfc/accesskeys.h"
#include "mfc/datafailure.h"
#include "mfc/keysahead.h"
#include "mfc/windowlink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

bool vyIsAccessKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  const bool letterOrDigit =
      (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) || (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9);
  return modifiers == Qt::AltModifier && letterOrDigit;
}

namespace {

struct KeyName {
  int qtKey;
  WPARAM virtualKey;
};

constexpr KeyName kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_F1, VK_F1},          {Qt::Key_F4, VK_F4},          {Qt::Key_F6, VK_F6},
};

// A button or a label of the window takes its access key (as a shortcut)
// before the key reaches its control; one that reaches it was taken by
// none.  In an open menu it picks an item, as the letter does.
bool IsUntakenAccessKey(const QKeyEvent& key, const QWidget& widget) {
  return vyIsAccessKey(key) && widget.window()->windowType() != Qt::Popup;
}

WPARAM VirtualKey(int qtKey) {
  for (const KeyName& name : kKeys) {
    if (name.qtKey == qtKey) return name.virtualKey;
  }
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<WPARAM>(qtKey);
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
  return 0;
}

int QtKey(WPARAM virtualKey) {
  for (const KeyName& name : kKeys) {
    if (name.virtualKey == virtualKey) return name.qtKey;
  }
  return static_cast<int>(virtualKey);
}

// Keys held now, and the modifiers of the key being handled.
QSet<WPARAM>& HeldKeys() {
  static QSet<WPARAM> keys;
  return keys;
}
Qt::KeyboardModifiers currentModifiers;

class MessageFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show) {
      GiveAccessKeys(watched);
      return false;
    }
    if (type == QEvent::Shortcut) {
      HoldKeysWhilePressed(qobject_cast<QAbstractButton*>(watched));
      return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!widget || IsPropagation(*key, widget)) return false;
    last_ = {key, key->type(), key->key(), key->modifiers(), key->timestamp(), key->isAutoRepeat()};
    lastReceiver_ = widget;
    // A key whose handling met a file that could not be read does nothing
    // more (mfc/datafailure.h).
    return vyGuardEntry(widget, [this, widget, key] { return Translate(widget, key); }, true);
  }

 private:
  // A window that shows, or a button that shows in a window shown, gets
  // its buttons' access keys (mfc/accesskeys.h).
  static void GiveAccessKeys(QObject* shown) {
    auto* widget = qobject_cast<QWidget*>(shown);
    if (!widget) return;
    if (widget->isWindow()) {
      vyGiveAccessKeys(widget);
    } else if (qobject_cast<QAbstractButton*>(widget) && widget->window()->isVisible()) {
      vyGiveAccessKeys(widget->window());
    }
  }

  // An access key (or a shortcut) shows its button pressed for a moment,
  // and the button acts after it: what is typed meanwhile is meant for
  // where the act leaves the keys (New's new row, Find's window), and is
  // held until then as a step's keys are (mfc/keysahead.h).
  static void HoldKeysWhilePressed(QAbstractButton* button) {
    if (!button || button->isDown()) return;
    vyKeysAhead::Begin();
    // Looked at once the button had the key: shown pressed, or not taken.
    QTimer::singleShot(0, qApp, [pressed = QPointer<QAbstractButton>(button)] {
      if (!pressed || !pressed->isDown()) {
        vyKeysAhead::StepOver();
        return;
      }
      auto acted = std::make_shared<bool>(false);
      const auto over = [acted] {
        if (std::exchange(*acted, true)) return;
        vyKeysAhead::StepOver();
      };
      QObject::connect(pressed, &QAbstractButton::released, qApp, over, Qt::SingleShotConnection);
      QObject::connect(pressed, &QObject::destroyed, qApp, over, Qt::SingleShotConnection);
    });
  }

  // Qt offers an unhandled key to the parents again; the framework offered it
  // to them already.  The same key event, not a new one made where the last
  // one was (a key typed into a grid's cell, then a key to the grid).
  bool IsPropagation(const QKeyEvent& key, const QWidget* widget) const {
    const KeySeen seen{&key, key.type(), key.key(), key.modifiers(), key.timestamp(), key.isAutoRepeat()};
    return seen == last_ && lastReceiver_ && widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_);
  }

  bool Translate(QWidget* widget, QKeyEvent* key) {
    const bool down = key->type() == QEvent::KeyPress;
    const WPARAM virtualKey = VirtualKey(key->key());
    if (down) {
      HeldKeys().insert(virtualKey);
    } else {
      HeldKeys().remove(virtualKey);
    }
    if (virtualKey == 0) return false;
    const bool alt = key->modifiers() & Qt::AltModifier;
    MSG message;
    message.hwnd = widget;
    message.message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    message.wParam = virtualKey;
    message.lParam = key->isAutoRepeat() ? (1LL << 30) : 0;
    message.time = static_cast<DWORD>(key->timestamp());
    const Qt::KeyboardModifiers saved = currentModifiers;
    currentModifiers = key->modifiers();
    const bool handled = Walk(widget, message);
    currentModifiers = saved;
    if (handled) return true;
    if (down && virtualKey == VK_F1 && key->modifiers() == Qt::NoModifier) return AskForHelp(widget);
    if (down && widget && IsUntakenAccessKey(*key, *widget)) return true;
    if (message.wParam != virtualKey && widget) return Redeliver(widget, key, message.wParam);
    return false;
  }

  // Every window from the focused one to its top-level window, innermost first.
  static bool Walk(QWidget* widget, MSG& message) {
    QPointer<QWidget> window = widget;
    while (window) {
      const bool top = window->isWindow();
      if (CWnd* object = CWnd::FromHandlePermanent(window)) {
        QPointer<QWidget> next = window->parentWidget();
        if (object->PreTranslateMessage(&message)) return true;
        if (top) break;
        window = next;
        continue;
      }
      if (top) break;
      window = window->parentWidget();
    }
    return false;
  }

  // F1 asks for help: WM_HELP to the focused control (its window object, or
  // the nearest one around it), which passes it on when it has no answer.
  static bool AskForHelp(QWidget* widget) {
    for (QWidget* window = widget; window; window = window->parentWidget()) {
      if (CWnd* object = CWnd::FromHandlePermanent(window)) {
        object->SendMessage(WM_HELP, 0, 0);
        return true;
      }
      if (window->isWindow()) break;
    }
    return false;
  }

  // A message whose key was changed (Enter read as Tab) goes on as that key.
  static bool Redeliver(QWidget* widget, const QKeyEvent* original, WPARAM virtualKey) {
    QKeyEvent changed(original->type(), QtKey(virtualKey), original->modifiers() & ~Qt::KeyboardModifier::ShiftModifier,
                      virtualKey == VK_TAB ? QStringLiteral("\t") : QString());
    QApplication::sendEvent(widget, &changed);
    return true;
  }

  // The key event last offered to the windows, and what it was.
  struct KeySeen {
    const QKeyEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint64 timestamp = 0;
    bool autoRepeat = false;
    bool operator==(const KeySeen&) const = default;
  } last_;
  QPointer<QWidget> lastReceiver_;
};

}  // namespace

void vyInstallMessageFilter() {
  static QPointer<MessageFilter> filter;
  if (filter || !QCoreApplication::instance()) return;
  filter = new MessageFilter;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

short GetKeyState(int virtualKey) {
  const auto key = static_cast<WPARAM>(virtualKey);
  bool held = HeldKeys().contains(key);
  const Qt::KeyboardModifiers modifiers = currentModifiers ? currentModifiers : QApplication::keyboardModifiers();
  if (key == VK_CONTROL) held = modifiers & Qt::ControlModifier;
  if (key == VK_SHIFT) held = modifiers & Qt::ShiftModifier;
  if (key == VK_MENU) held = modifiers & Qt::AltModifier;
  return held ? static_cast<short>(0x8000) : 0;
}
