#include "readiness.h"

#include "eventwait.h"
#include "windowmanagersync.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace vytest::user {
namespace {

constexpr int kDefaultPatienceMs = 10000;
int patienceMs = kDefaultPatienceMs;

// The widget whose window `window` is (a top-level or a pop-up).
QWidget* WidgetOf(const QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowHandle() == window) return widget;
  return nullptr;
}

bool OnScreen(const QWidget* widget) {
  return widget && widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

// A window that a person sees and may type into: not a pop-up (those are
// reached through the open pop-up), tool tip or window kept off the screen.
bool IsUsersWindow(const QWidget* widget) {
  const Qt::WindowType type = widget->windowType();
  return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
         !widget->testAttribute(Qt::WA_DontShowOnScreen) && !widget->isMinimized();
}

bool Within(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

// The modal window that keeps `top` from taking input; null when none does.
QWidget* ModalBlocking(const QWidget* top) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || (top && Within(top, modal))) return nullptr;
  if (top && modal->windowModality() == Qt::WindowModal) {
    // A window-modal one blocks only the windows it stands over.
    for (const QWidget* over = modal->parentWidget(); over; over = over->parentWidget())
      if (over->window() == top) return modal;
    return nullptr;
  }
  return modal;
}

// Where the X server gives the keyboard focus now, after every request the
// program sent before (the round trip also brings in every event the server
// sent before its answer).  `asked` is false where there is no X server.
struct ServerFocus {
  bool asked = false;
  QWindow* window = nullptr;  // ours, or null (the root window, none, another program's)
};

QWindow* OurTopLevel(xcb_window_t id) {
  for (QWindow* window : QGuiApplication::allWindows()) {
    if (!window->handle() || window->winId() != id) continue;
    while (window->parent()) window = window->parent();
    return window;
  }
  return nullptr;
}

ServerFocus AskTheServer() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return {};
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  if (!reply) return {};
  const xcb_window_t focus = reply->focus;
  std::free(reply);
  return {true, OurTopLevel(focus)};
}

// A window that the window manager gives the keyboard as it comes on the
// screen: a user's window that takes the focus and is not shown without it.
bool TakesTheFocusAsItOpens(const QWidget* widget) {
  const Qt::WindowFlags flags = widget->windowFlags();
  return IsUsersWindow(widget) && widget->windowType() != Qt::SplashScreen &&
         !(flags & (Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)) &&
         !widget->testAttribute(Qt::WA_ShowWithoutActivating) && !widget->testAttribute(Qt::WA_X11DoNotAcceptFocus);
}

// The windows shown that have not yet had the keyboard focus.  On an X
// server a window comes on the screen (it is exposed) before the window
// manager gives it the keyboard, and meanwhile the window that had the
// focus still has it, in the server's view and in the program's alike: a
// key sent then reaches the old window, and a window clicked then loses
// the focus again to the one arriving.  A window stops arriving once it is
// the focus window, is hidden, or a modal window that blocks it took the
// focus instead.
class ArrivingWindows : public QObject {
 public:
  explicit ArrivingWindows(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) { Arrived(focus); });
  }

  // The first window still arriving that nothing keeps from the focus.
  QWidget* Next() const {
    for (const QPointer<QWidget>& widget : arriving_)
      if (widget && widget->isVisible() && !ModalBlocking(widget)) return widget;
    return nullptr;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || event->spontaneous() || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->isWindow() && TakesTheFocusAsItOpens(widget) && !arriving_.contains(widget)) arriving_ << widget;
    return false;
  }

 private:
  void Arrived(QWindow* focus) {
    arriving_.removeIf([focus](const QPointer<QWidget>& widget) {
      return !widget || !widget->isVisible() || widget->windowHandle() == focus || ModalBlocking(widget);
    });
  }

  QList<QPointer<QWidget>> arriving_;
};

QPointer<ArrivingWindows>& Arriving() {
  static QPointer<ArrivingWindows> arriving;
  return arriving;
}

// A window shown that the window manager is yet to give the keyboard, where
// one decides (on an X server); null when none is.
QWidget* StillArriving() {
  if (!Arriving() || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) return nullptr;
  return Arriving()->Next();
}

// How often the program's focus window changed, so that the focus found
// settled is not settled again while it stays where it was.
int& FocusChanges() {
  static int changes = 0;
  return changes;
}

// The window last found to keep the keyboard focus, and when.
struct SettledFocus {
  QPointer<QWindow> window;
  int focusChanges = -1;
};
SettledFocus& Settled() {
  static SettledFocus settled;
  return settled;
}

bool FoundSettled(const QWindow* window) {
  const SettledFocus& settled = Settled();
  return window && settled.window == window && settled.focusChanges == FocusChanges();
}

void NoteSettled(QWindow* window) { Settled() = {window, FocusChanges()}; }

// What the previous action left: the windows shown and the focus window.
struct AfterAction {
  std::vector<QPointer<QWidget>> shown;
  QPointer<QWindow> focus;
  std::string focusDescribed = "no window";
};
AfterAction& Noted() {
  static AfterAction noted;
  return noted;
}

bool WasShown(const QWidget* widget) {
  for (const QPointer<QWidget>& shown : Noted().shown)
    if (shown == widget) return true;
  return false;
}

// A window shown since the previous action that is not on the screen yet:
// one that asks for the focus gets it only once it is there.
QWidget* OpenedNotYetShown() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (IsUsersWindow(widget) && widget->isVisible() && !WasShown(widget) && !OnScreen(widget)) return widget;
  return nullptr;
}

// The window a key is expected to reach, as far as the previous action
// tells: the one that had the focus, or another once that one closed.
std::string ExpectedAfterPreviousAction() {
  const AfterAction& noted = Noted();
  if (noted.focus && noted.focus->isVisible()) return Describe(noted.focus.data()) + ", which had the focus";
  if (noted.focusDescribed == "no window") return "a window to take the keyboard focus";
  return "the window beneath " + noted.focusDescribed + ", which had the focus and closed";
}

// Whether a user action can act now, and if not, on what it waits.
struct Verdict {
  QWindow* window = nullptr;  // set when ready
  std::string waitingFor;
  std::string expected;
  bool hopeless = false;  // it will not become ready: fail at once
};

Verdict JudgeKey(const ServerFocus& server) {
  if (QWidget* opened = OpenedNotYetShown()) return {nullptr, "the window just opened to show", Describe(opened)};
  if (QWidget* popup = QApplication::activePopupWidget()) {
    // The open pop-up takes every key, whichever window has the focus.
    if (OnScreen(popup)) return {popup->windowHandle(), {}, {}};
    return {nullptr, "the pop-up to show", Describe(popup)};
  }
  if (QWidget* arriving = StillArriving())
    return {nullptr, "the window just opened to take the keyboard focus", Describe(arriving)};
  QWindow* focus = QGuiApplication::focusWindow();
  const QWidget* top = WidgetOf(focus);
  if (QWidget* modal = ModalBlocking(top); modal && (!focus || top))
    return {nullptr, "the modal window to take the keyboard focus", Describe(modal) + " (the active modal window)"};
  if (!focus) return {nullptr, "a window to take the keyboard focus", ExpectedAfterPreviousAction()};
  if (!focus->isVisible()) return {nullptr, "the focus to leave the hidden window", ExpectedAfterPreviousAction()};
  if (!focus->isExposed() || !focus->isActive())
    return {nullptr, "the focus window to be shown and active", Describe(focus)};
  if (server.asked && server.window != focus)
    return {nullptr, "the program to learn where the X server moved the keyboard focus", Describe(server.window)};
  return {focus, {}, {}};
}

Verdict JudgePointer(QWidget* widget) {
  QWidget* top = widget->window();
  // A pop-up that closed unanswered (it closes as its window loses the
  // keyboard focus, say) does not open again by itself.
  if (top->windowType() == Qt::Popup && !top->isVisible())
    return {nullptr, "the pop-up, which closed before this action reached it", Describe(top), true};
  if (!widget->isVisible()) return {nullptr, "the widget to be shown", Describe(top)};
  if (!OnScreen(top)) return {nullptr, "its window to be on the screen", Describe(top)};
  if (!QApplication::activePopupWidget()) {
    if (QWidget* modal = ModalBlocking(top))
      return {nullptr, "the modal window over it to close", Describe(top) + ", blocked by " + Describe(modal)};
    if (QWidget* arriving = StillArriving())
      return {nullptr, "the window just opened to take the keyboard focus", Describe(arriving)};
  }
  return {top->windowHandle(), {}, {}};
}

// Lets the program handle its events until `judge` finds the action ready
// or patience runs out (eventwait.h); the last verdict.  A verdict that
// holds at once is taken without running the event loop, as a person's key
// takes the program as it is.
template <class Judge>
Verdict Await(Judge judge) {
  Verdict verdict;
  (void)HandleEventsUntil(
      [&] {
        verdict = judge();
        return verdict.window || verdict.hopeless;
      },
      Patience::Milliseconds());
  return verdict;
}

void Fail(const char* action, const Verdict& verdict, const ServerFocus& server) {
  const std::string waited =
      verdict.hopeless ? ": gave up on " : ": waited " + std::to_string(Patience::Milliseconds()) + " ms for ";
  std::string said = std::string(action) + waited + verdict.waitingFor + ".\n  expected: " + verdict.expected +
                     "\n  keyboard focus: " + Describe(QGuiApplication::focusWindow());
  if (server.asked) said += " (the X server gives it to " + Describe(server.window) + ")";
  if (QWidget* modal = QApplication::activeModalWidget()) said += "\n  active modal window: " + Describe(modal);
  if (QWidget* popup = QApplication::activePopupWidget()) said += "\n  open pop-up: " + Describe(popup);
  ADD_FAILURE() << said;
}

// Whether `target` has the keyboard focus to stay.  The program learns that
// a window has it before the window manager is done: it may yet move the
// focus for what it has not read (a window closed or mapped, an activation
// asked for), and a pop-up opened meanwhile closes as the focus leaves.  So
// once the server gives `target` the focus, the window manager is asked for
// a round trip (windowmanagersync.h); once it answered, the server is asked
// again (this call's own round trip, made after the answer arrived): the
// focus still there has stayed.  A focus that moved meanwhile starts it over.
class FocusSettling {
 public:
  explicit FocusSettling(QWindow* target) : target_(target) {}
  [[nodiscard]] bool IsOn(const QWindow* window) const { return target_ == window; }

  Verdict operator()(ServerFocus& server) {
    if (!target_) return {nullptr, "the window, which was deleted", "the window to take the keyboard focus"};
    server = AskTheServer();
    if (QGuiApplication::focusWindow() != target_ || (server.asked && server.window != target_)) {
      asked_ = false;
      return {nullptr, "the window to take the keyboard focus", Describe(target_.data())};
    }
    ready::WindowManagerSync* windowManager = ready::WindowManagerSync::OfThisDisplay();
    if (!windowManager) return {target_, {}, {}};
    if (!asked_) {
      windowManager->Ask();
      asked_ = true;
    }
    if (!windowManager->Answered())
      return {nullptr, "the window manager to finish what it was asked before, with the focus kept",
              Describe(target_.data())};
    return {target_, {}, {}};
  }

 private:
  QPointer<QWindow> target_;
  bool asked_ = false;
};

}  // namespace

std::string Describe(const QWidget* widget) {
  if (!widget) return "no window";
  std::string described = "\"" + widget->windowTitle().toStdString() + "\" (" + widget->metaObject()->className();
  if (!widget->objectName().isEmpty()) described += " " + widget->objectName().toStdString();
  if (!widget->isVisible()) described += ", hidden";
  return described + ")";
}

std::string Describe(const QWindow* window) {
  if (!window) return "no window";
  if (const QWidget* widget = WidgetOf(window)) return Describe(widget);
  return "\"" + window->title().toStdString() + "\" (" + window->metaObject()->className() + ")";
}

Patience::Patience(int milliseconds) : previous_(patienceMs) { patienceMs = milliseconds; }
Patience::~Patience() { patienceMs = previous_; }
int Patience::Milliseconds() { return patienceMs; }

namespace ready {

bool FocusSettledOn(QWindow* window, const char* action) {
  if (FoundSettled(window)) return true;
  ServerFocus server;
  FocusSettling settling(window);
  const Verdict verdict = Await([&] { return settling(server); });
  if (!verdict.window) {
    Fail(action, verdict, server);
    return false;
  }
  NoteSettled(window);
  return true;
}

QWindow* ForKey(const char* action) {
  ServerFocus server;
  std::optional<FocusSettling> settling;
  const Verdict verdict = Await([&]() -> Verdict {
    server = AskTheServer();
    const Verdict ready = JudgeKey(server);
    // The open pop-up holds the keyboard whatever the window manager does.
    if (!ready.window || QApplication::activePopupWidget() || FoundSettled(ready.window)) return ready;
    // While the window manager finishes what it was asked, the focus may
    // move on (a window activated as a box closed): then the window that
    // has it now is the one to see settled.
    if (!settling || !settling->IsOn(ready.window)) settling.emplace(ready.window);
    return (*settling)(server);
  });
  if (!verdict.window) {
    Fail(action, verdict, server);
    return nullptr;
  }
  if (!QApplication::activePopupWidget()) NoteSettled(verdict.window);
  return verdict.window;
}

QWindow* ForPointer(QWidget* widget, const char* action) {
  if (!widget) {
    ADD_FAILURE() << action << ": there is no widget to act on";
    return nullptr;
  }
  const QPointer<QWidget> target = widget;
  const Verdict verdict = Await([&target] {
    return target ? JudgePointer(target) : Verdict{nullptr, "the widget, which was deleted", "a widget"};
  });
  if (!verdict.window) Fail(action, verdict, AskTheServer());
  return verdict.window;
}

bool ActivateForPress(QWindow* window, const char* action) {
  if (!window || QApplication::activePopupWidget()) return true;
  if (window->flags() & (Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint)) return true;
  if (window->type() == Qt::ToolTip || window->type() == Qt::Popup) return true;
  if (window == QGuiApplication::focusWindow()) return FocusSettledOn(window, action);
  window->requestActivate();
  const QPointer<QWindow> target = window;
  ServerFocus server;
  const Verdict verdict = Await([&target, &server]() -> Verdict {
    if (!target) return {nullptr, "the window, which was deleted", "the window pressed on"};
    server = AskTheServer();
    if (QGuiApplication::focusWindow() != target || !target->isActive() || (server.asked && server.window != target))
      return {nullptr, "the window pressed on to become the active one", Describe(target.data())};
    return {target, {}, {}};
  });
  if (!verdict.window) Fail(action, verdict, server);
  return verdict.window && FocusSettledOn(verdict.window, action);
}

void WatchWindowsShown() {
  if (Arriving()) return;
  Arriving() = new ArrivingWindows(qApp);
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, Arriving(), [] { ++FocusChanges(); });
}

void NoteAfterAction() {
  AfterAction& noted = Noted();
  noted.shown.clear();
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) noted.shown.emplace_back(widget);
  noted.focus = QGuiApplication::focusWindow();
  noted.focusDescribed = Describe(noted.focus.data());
}

}  // namespace ready
}  // namespace vytest::user
