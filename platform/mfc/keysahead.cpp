#include "mfc/keysahead.h"

#include "mfc/boxkeys.h"
#include "mfc/serverkeys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

// How long the keys wait for a window that was shown but never gets the
// keyboard (a window manager that keeps it elsewhere), or for a key sent
// through the server again to come back: then they go where the keyboard
// is, or are given up.
constexpr int kMostWaitMs = 3000;

bool IsKey(const QEvent* event) { return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease; }

// A key's shortcut is looked for before the key reaches its window; so is
// Alt with a button's letter.
bool IsShortcutLook(const QEvent* event) { return event->type() == QEvent::ShortcutOverride; }

// A window that the window manager gives the keyboard as it comes.
bool TakesTheKeyboard(const QWidget* window) {
  return window->isWindow() && window->windowType() != Qt::ToolTip && window->windowType() != Qt::Popup &&
         !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
         !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

// Return and the keypad's Enter are one key to a person.
bool SameKey(int key, Qt::Key other) {
  const auto plain = [](int any) { return any == Qt::Key_Enter ? int(Qt::Key_Return) : any; };
  return plain(key) == plain(other);
}

// The window system telling a window that the keyboard leaves it: what the
// person did after the keys held (a click on another window), which the
// keys held go before, however late the busy program comes to it.
bool KeyboardLeaves(const QEvent* event) { return event->type() == QEvent::FocusAboutToChange; }

// Whether a modal window keeps the keys from `window`.
bool Blocked(QWindow* window) {
  const QWindow* modal = QGuiApplication::modalWindow();
  if (!modal || modal == window || modal->isAncestorOf(window, QWindow::IncludeTransients)) return false;
  return modal->modality() == Qt::ApplicationModal || window->isAncestorOf(modal, QWindow::IncludeTransients);
}

// The window the next key goes to once it may take it: the one that has
// the keyboard, unless a modal window is yet to have it.
QWindow* WindowReady() {
  QWindow* focus = QGuiApplication::focusWindow();
  return focus && !Blocked(focus) ? focus : nullptr;
}

// The key that started the step, and whether a key repeats it: the same
// key pressed again (or let go) before any other key, while the keys are
// held, or within the keyboard's interval between two presses.
class StartingKey {
 public:
  StartingKey(Qt::Key key, quint32 pressedAt) : key_(key), pressedAt_(pressedAt) {}

  bool Repeats(const QKeyEvent& key, bool held) {
    if (Is(key, held)) return true;
    if (key.type() == QEvent::KeyPress) key_ = Qt::Key_unknown;  // another key: the choice is made
    return false;
  }
  // The same, without ending the watch on another key.
  bool Is(const QKeyEvent& key, bool held) const {
    if (key_ == Qt::Key_unknown || !SameKey(key.key(), key_)) return false;
    // The times count on and wrap round as the server's clock does.
    const auto since = static_cast<qint32>(static_cast<quint32>(key.timestamp()) - pressedAt_);
    return held || since < QGuiApplication::styleHints()->keyboardInputInterval();
  }
  bool Over() const { return key_ == Qt::Key_unknown; }

 private:
  Qt::Key key_;
  quint32 pressedAt_;
};

// A key held: as a window got it, or as the server sent it before a window
// could (mfc/serverkeys.h).
struct HeldKey {
  std::unique_ptr<QKeyEvent> event;
  std::optional<vyServerKeys::Key> fromServer;
};

class Hold : public QObject {
 public:
  Hold(Qt::Key startedBy, quint32 pressedAt)
      : typedIn_(QGuiApplication::focusWindow()), starting_(startedBy, pressedAt) {
    setObjectName(QStringLiteral("vyKeysAheadHold"));
    qApp->installEventFilter(this);
    server_ = vyServerKeys::Catch([this](const vyServerKeys::Key& key) { return CatchIfLost(key); });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { KeyboardMoved(); });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
      connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Waiting(); });
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(kMostWaitMs);
    connect(&giveUp_, &QTimer::timeout, this, [this] { GiveUp(); });
  }

  // Whether the keys are held still (not only the starting key's repeats).
  bool Holding() const { return phase_ != Phase::Guarding; }

  // Nothing is held or watched for from now on.
  void End() {
    qApp->removeEventFilter(this);
    server_.reset();
    deleteLater();
  }

  void Deeper() {
    ++depth_;
    giveUp_.stop();
  }

  void StepOver() {
    if (depth_ == 0 || --depth_ > 0) return;
    // Looked at once the call that ran the step is done: the window it
    // opened is shown by then.
    QTimer::singleShot(0, this, [this] {
      if (depth_ > 0) return;  // another step began meanwhile
      if (phase_ == Phase::HandingOver) {
        Next();
      } else if (coming_ && coming_->isVisible()) {
        giveUp_.start();
        MayHandOver();
      } else {
        StartHandingOver();
      }
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) Shown(static_cast<QWidget*>(watched));
    if (KeyboardLeaves(event) && event->spontaneous() && watched->isWindowType()) {
      // The keys being handed over reach the window that has the keyboard
      // before it leaves: they were typed there.
      if (phase_ == Phase::HandingOver) HandNext();
      return false;
    }
    // The keys the window system brings to a window, before the window
    // hands them to its focus widget; those handed over are not.
    if (!(IsKey(event) || IsShortcutLook(event)) || !event->spontaneous() || !watched->isWindowType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsShortcutLook(event)) return KeepFromShortcuts(*key);
    if (phase_ == Phase::Guarding) {
      const bool repeated = starting_.Repeats(*key, false);
      if (starting_.Over()) End();
      return repeated;
    }
    if (inFlight_ && vyServerKeys::IsSentAgain(*key, *inFlight_)) {
      inFlight_.reset();
      Deliver(static_cast<QWindow*>(watched), *key);
      Next();
      return true;
    }
    held_.push_back({std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone())), std::nullopt});
    return true;
  }

 private:
  enum class Phase { Holding, HandingOver, Guarding };

  // A key held, or the starting key's repeat, is no shortcut of the window
  // it reached (the desktop's Alt+F would open its File menu): taken as the
  // window's own, it is not looked for; a key handed over is, where it goes.
  bool KeepFromShortcuts(QKeyEvent& look) const {
    const bool kept = phase_ != Phase::Guarding || starting_.Is(look, false);
    if (kept) look.accept();
    return kept;
  }

  // A key the server sends is caught as it comes where Qt would drop it: a
  // modal window the step showed blocks the window that has the keyboard
  // (or none has it).  Elsewhere Qt makes a key event of it, held as the
  // window gets it.
  bool CatchIfLost(const vyServerKeys::Key& key) {
    QWindow* takes = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : vyServerKeys::SentTo(key);
    if (takes && !Blocked(takes)) return false;
    held_.push_back({nullptr, key});
    return true;
  }

  void Shown(QWidget* window) {
    if (phase_ == Phase::Guarding || !TakesTheKeyboard(window)) return;
    if (vyIsBox(window)) {
      NoAnswer();  // what was typed before it showed is no answer to it
      return;
    }
    shown_.emplace_back(window);
    if (coming_) return;
    coming_ = window;
    // A modal window is what the step waits on: the keys are its own.
    if (coming_->isModal()) giveUp_.start();
  }

  // Whether the keys may go: the step is over, or waits on a modal window
  // it showed, which has the keyboard.
  bool MayGo() const {
    if (depth_ == 0) return true;
    const QWindow* focus = QGuiApplication::focusWindow();
    return std::any_of(shown_.begin(), shown_.end(), [focus](const QPointer<QWidget>& window) {
      return window && window->isModal() && window->windowHandle() == focus;
    });
  }

  void KeyboardMoved() {
    if (phase_ == Phase::Holding) {
      MayHandOver();
    } else if (phase_ == Phase::HandingOver && waitingForWindow_) {
      Next();
    }
  }

  // The keys go once the window the step opened has the keyboard, or the
  // person went to another window.
  void MayHandOver() {
    if (!MayGo()) return;
    const QWindow* focus = QGuiApplication::focusWindow();
    const bool arriving = coming_ && coming_->isVisible() && (!focus || focus == typedIn_);
    if (!arriving) StartHandingOver();
  }

  void StartHandingOver() {
    if (phase_ != Phase::Holding) return;
    phase_ = Phase::HandingOver;
    giveUp_.stop();
    // Once the window's activation is through: its keys' widget is set then.
    Next();
  }

  // The keys go on from a later turn of the event loop: after all that the
  // one before them set going and posted.
  void Next() {
    if (nextPosted_) return;
    nextPosted_ = true;
    QTimer::singleShot(0, this, [this] {
      nextPosted_ = false;
      HandNext();
    });
  }

  // Hands the keys over, one after the other, until none is left, one goes
  // through the server, or no window takes it yet.
  void HandNext() {
    waitingForWindow_ = false;
    const QPointer<Hold> self(this);
    while (self && phase_ == Phase::HandingOver && !inFlight_ && MayGo()) {
      if (held_.empty()) {
        Over();
        return;
      }
      // A key the server sent goes back through it, to the window that has
      // the keyboard (Qt makes a key event of it there), and on from there.
      QWindow* to = WindowReady();
      if (!to) {
        waitingForWindow_ = true;
        giveUp_.start();
        return;
      }
      giveUp_.stop();
      HeldKey key = std::move(held_.front());
      held_.pop_front();
      if (!key.fromServer) {
        Deliver(to, *key.event);
      } else if (server_ && server_->SendAgain(*key.fromServer, to)) {
        inFlight_ = key.fromServer;  // delivered once Qt made a key event of it
        giveUp_.start();
      }
    }
  }

  void Deliver(QWindow* to, const QKeyEvent& key) {
    giveUp_.stop();
    if (starting_.Repeats(key, true)) return;
    const QPointer<Hold> self(this);
    delivering_.push_back({QApplication::activeModalWidget(), QApplication::activePopupWidget()});
    std::unique_ptr<QKeyEvent> again(static_cast<QKeyEvent*>(key.clone()));
    QCoreApplication::sendEvent(to, again.get());
    if (self) delivering_.pop_back();
  }

  // The loop is about to wait for more while a key is being handed over:
  // when the key opened a window that waits for the keys (a modal window, a
  // drop-down), the keys that follow are its.
  void Waiting() {
    if (phase_ != Phase::HandingOver || delivering_.empty()) return;
    const Opened& before = delivering_.back();
    if (QApplication::activeModalWidget() != before.modal || QApplication::activePopupWidget() != before.popup) Next();
  }

  // A window never got the keyboard, or a key sent again never came back.
  void GiveUp() {
    if (phase_ == Phase::Holding) {
      StartHandingOver();  // where the keyboard is
    } else if (inFlight_) {
      inFlight_.reset();
      Next();
    } else {
      NoAnswer();
    }
  }

  // The keys held are dropped: no window takes them.
  void NoAnswer() {
    held_.clear();
    inFlight_.reset();
    Over();
  }

  // No key is held from now on; the starting key's repeats are still
  // watched for.
  void Over() {
    phase_ = Phase::Guarding;
    server_.reset();
    giveUp_.stop();
    if (starting_.Over()) End();
  }

  // The windows a key being handed over found open, to tell one it opens.
  struct Opened {
    QPointer<QWidget> modal;
    QPointer<QWidget> popup;
  };

  QPointer<QWindow> typedIn_;  // where the keyboard was as the hold began
  StartingKey starting_;
  Phase phase_ = Phase::Holding;
  int depth_ = 1;
  QPointer<QWidget> coming_;                   // the first window the step showed
  std::vector<QPointer<QWidget>> shown_;       // every window it showed
  std::deque<HeldKey> held_;                   // in the order typed
  std::unique_ptr<vyServerKeys> server_;       // on an X server
  std::optional<vyServerKeys::Key> inFlight_;  // sent again, on its way back
  std::vector<Opened> delivering_;             // keys being handed over, innermost last
  bool nextPosted_ = false;
  bool waitingForWindow_ = false;
  QTimer giveUp_;
};

QPointer<Hold>& Current() {
  static QPointer<Hold> hold;
  return hold;
}

Hold* Going() {
  Hold* hold = Current();
  return hold && hold->Holding() ? hold : nullptr;
}

}  // namespace

void vyKeysAhead::Begin(Qt::Key startedBy, quint32 pressedAt) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // A hold still waiting for its window goes on: the keys are meant for it.
  if (Hold* hold = Going()) {
    hold->Deeper();
    return;
  }
  if (Hold* last = Current()) last->End();  // it watched the last step's key
  Current() = new Hold(startedBy, pressedAt);
  Current()->setParent(QCoreApplication::instance());
}

void vyKeysAhead::StepOver() {
  if (Hold* hold = Going()) hold->StepOver();
}

void vyKeysAhead::TakeThoseRead() {
  if (Going()) QCoreApplication::processEvents();
}
