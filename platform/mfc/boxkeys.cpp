#include "mfc/boxkeys.h"

#include "mfc/applicationdrop.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

void vyTakeAsBox(QWidget* window) {
  if (window) window->setProperty("vyBox", true);
}

bool vyIsBox(const QWidget* window) {
  return window && (qobject_cast<const QMessageBox*>(window) != nullptr || window->property("vyBox").toBool());
}

namespace {

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The server's times count on and wrap round.
bool Earlier(xcb_timestamp_t time, xcb_timestamp_t than) { return static_cast<qint32>(time - than) < 0; }

// Whether the modal `box` keeps the keys from `other`, as Qt has it.
bool Blocks(const QWindow& box, const QWindow& other) {
  if (&other == &box || box.isAncestorOf(&other, QWindow::IncludeTransients)) return false;
  if (box.modality() == Qt::ApplicationModal) return true;
  return box.modality() == Qt::WindowModal && other.isAncestorOf(&box, QWindow::IncludeTransients);
}

// A box up: whether the server made it visible yet, as its first exposure
// says (the keys the server sent before that were typed before it was on
// the screen, at another window), and the server's time at which the
// program asked for it.  That time is learnt from the server: a change of
// nothing to a property of the box's window, made as it is shown, which
// the server answers with the time it made the change.
struct Box {
  QPointer<QWidget> widget;
  xcb_window_t window = XCB_NONE;
  bool exposed = false;
  std::optional<xcb_timestamp_t> askedAt;

  // Whether a key pressed at `time` (none: 0, a key a program made) came
  // before the box was on the screen: read before it was, or pressed no
  // later than the program asked for it.
  bool Before(xcb_timestamp_t time) const {
    return !exposed || (askedAt && time != XCB_CURRENT_TIME && !Earlier(*askedAt, time));
  }

  // Whether a key the server sent to `sentTo` goes to the box or to a
  // window it blocks: Qt gives a key to the window that has the keyboard
  // as it reads it, else to the one the server sent it to.
  bool Takes(xcb_window_t sentTo) const {
    const QWindow* box = widget->windowHandle();
    const QWindow* to = QGuiApplication::focusWindow();
    if (!to) {
      for (const QWindow* ours : QGuiApplication::allWindows())
        if (ours->handle() && ours->winId() == sentTo) to = ours;
    }
    return box && to && (to == box || Blocks(*box, *to));
  }
};

class BoxKeys : public QObject, public QAbstractNativeEventFilter {
 public:
  BoxKeys() { QCoreApplication::instance()->installEventFilter(this); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
      case XCB_EXPOSE: Exposed(static_cast<const xcb_expose_event_t*>(message)->window); return false;
      case XCB_PROPERTY_NOTIFY: return Answered(*static_cast<const xcb_property_notify_event_t*>(message));
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE: return PressedBefore(*static_cast<const xcb_key_press_event_t*>(message));
      default: return false;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) Shown(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  void Shown(QWidget* widget) {
    if (!widget->isWindow() || !vyIsBox(widget) || !Watching()) return;
    Forget(widget);
    const auto window = static_cast<xcb_window_t>(widget->winId());
    boxes_.push_back({widget, window, false, std::nullopt});
    // Asked before the window system is asked to show it.
    xcb_connection_t* connection = Connection();
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom_, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection);
  }

  // Whether the program runs on an X server, whose events are watched from
  // the first box on.
  bool Watching() {
    if (atom_ != XCB_NONE) return true;
    xcb_connection_t* connection = Connection();
    if (!connection) return false;
    const char name[] = "_VY_BOX_ASKED";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!reply) return false;
    atom_ = reply->atom;
    std::free(reply);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
  }

  // A box shown again, or gone, is no longer the box it was.
  void Forget(const QWidget* widget) {
    std::erase_if(boxes_, [widget](const Box& box) {
      return !box.widget || box.widget == widget || !box.widget->isVisible();
    });
  }

  void Exposed(xcb_window_t window) {
    for (Box& box : boxes_)
      if (box.window == window) box.exposed = true;
  }

  bool Answered(const xcb_property_notify_event_t& change) {
    if (change.atom != atom_) return false;
    for (Box& box : boxes_)
      if (box.window == change.window && !box.askedAt) box.askedAt = change.time;
    return true;
  }

  bool PressedBefore(const xcb_key_press_event_t& key) {
    Forget(nullptr);
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [&key](const Box& box) { return box.Before(key.time) && box.Takes(key.event); });
  }

  xcb_atom_t atom_ = XCB_NONE;
  std::vector<Box> boxes_;
};

// The watch of the application now running.  It is no child of the
// application: this library may be unloaded before the application ends,
// and the watch, whose code is the library's, goes with it.  Else it goes
// as the application does, never after it.
struct Watch {
  std::unique_ptr<BoxKeys> keys;
};
Watch& TheWatch() {
  static Watch watch;
  return watch;
}
void DropTheWatch() { TheWatch().keys.reset(); }
const vyApplicationDrop kWatchDrop(&DropTheWatch);

// Every program with windows watches its boxes from its start (or from the
// library's load, where the application came first), each application anew.
void WatchBoxes() {
  TheWatch().keys = std::make_unique<BoxKeys>();
  kWatchDrop.WithTheApplication();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchBoxes)
