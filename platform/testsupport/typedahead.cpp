#include "typedahead.h"

#include "readiness.h"
#include "useractions.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vytest::user {
namespace {

constexpr xcb_keysym_t kTabKeysym = 0xff09;
constexpr xcb_keysym_t kReturnKeysym = 0xff0d;
constexpr xcb_keysym_t kAltKeysym = 0xffe9;  // the left Alt
constexpr uint16_t kShiftMask = XCB_MOD_MASK_SHIFT;
constexpr uint16_t kControlMask = XCB_MOD_MASK_CONTROL;

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> Take(Reply* reply) {
  return {reply, &std::free};
}

struct Stroke {
  xcb_keycode_t code = 0;
  uint16_t state = 0;
};

// The key that gives `keysym` on the server's keyboard, unshifted or
// shifted; a code of 0 for none.
Stroke StrokeFor(xcb_connection_t* connection, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  const auto reply = Take(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
  if (!reply) return {};
  const int perKey = reply->keysyms_per_keycode;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
  for (int level = 0; level < std::min(perKey, 2); ++level)
    for (int key = 0; key < count; ++key)
      if (keysyms[key * perKey + level] == keysym)
        return {static_cast<xcb_keycode_t>(setup->min_keycode + key), level == 1 ? kShiftMask : uint16_t{0}};
  return {};
}

// The state bit that the key `code` sets as it is held (Alt is one of the
// server's Mod1 to Mod5, as its modifier map says); 0 for none.
uint16_t ModifierMaskOf(xcb_connection_t* connection, xcb_keycode_t code) {
  const auto reply =
      Take(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
  if (!reply || code == 0) return 0;
  const int perModifier = reply->keycodes_per_modifier;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
  constexpr int kModifiers = 8;  // Shift, Lock, Control, Mod1 to Mod5
  for (int modifier = 0; modifier < kModifiers; ++modifier)
    for (int at = 0; at < perModifier; ++at)
      if (codes[modifier * perModifier + at] == code) return static_cast<uint16_t>(1U << modifier);
  return 0;
}

// The state bits of `modifiers`; nullopt when one of them has no key.
std::optional<uint16_t> StateOf(xcb_connection_t* connection, Qt::KeyboardModifiers modifiers) {
  uint16_t state = 0;
  if (modifiers & Qt::ShiftModifier) state |= kShiftMask;
  if (modifiers & Qt::ControlModifier) state |= kControlMask;
  if (modifiers & Qt::AltModifier) {
    const uint16_t alt = ModifierMaskOf(connection, StrokeFor(connection, kAltKeysym).code);
    if (alt == 0) return std::nullopt;
    state |= alt;
  }
  return state;
}

xcb_window_t Root(xcb_connection_t* connection) { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

xcb_window_t KeyboardWindow(xcb_connection_t* connection) {
  const auto reply = Take(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return reply ? reply->focus : XCB_NONE;
}

void Send(xcb_connection_t* connection, xcb_window_t window, const Stroke& stroke, xcb_timestamp_t time) {
  for (const uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
    xcb_key_press_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = type;
    event.detail = stroke.code;
    event.time = time;
    event.root = Root(connection);
    event.event = window;
    event.child = XCB_NONE;
    event.state = stroke.state;
    event.same_screen = 1;
    const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event(connection, 0, window, mask, reinterpret_cast<const char*>(&event));
  }
}

// The program's own connection to the X server; null where there is none.
xcb_connection_t* ProgramsConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// A connection of the test's own to the program's X server, on which it
// sees what the window system does while the program reads nothing.
class WatchingConnection {
 public:
  WatchingConnection() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~WatchingConnection() { xcb_disconnect(connection_); }
  WatchingConnection(const WatchingConnection&) = delete;
  WatchingConnection& operator=(const WatchingConnection&) = delete;

  bool Usable() const { return !xcb_connection_has_error(connection_); }

  // The server's time now: that of a change of nothing to a property of
  // the test's own on the root window, which the server stamps as it makes
  // it.  0 when no answer came in the user actions' patience.
  xcb_timestamp_t TimeNow() {
    const char name[] = "_VYTEST_TIME_NOW";
    const auto atom = Take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr));
    if (!atom) return XCB_CURRENT_TIME;
    const xcb_window_t root = Root(connection_);
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &propertyChanges);
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, root, atom->atom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    const QDeadlineTimer deadline(Patience::Milliseconds());
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        const bool stamped = (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY && change->window == root &&
                             change->atom == atom->atom;
        const xcb_timestamp_t time = change->time;
        std::free(event);
        if (stamped) return time;
      }
      pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
      const qint64 left = deadline.remainingTime();
      if (!Usable() || left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) <= 0) return XCB_CURRENT_TIME;
    }
  }

  // Asks the window manager, as a pager does for the person, to give
  // `window` the keyboard.
  void AskToActivate(xcb_window_t window) {
    const char name[] = "_NET_ACTIVE_WINDOW";
    const auto atom = Take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr));
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom ? atom->atom : XCB_ATOM_NONE;
    request.data.data32[0] = 2;  // from a pager: the request is the person's
    request.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, Root(connection_),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection_);
  }

  // Sleeps until the server gives `window` the keyboard, woken by each
  // change of its focus; false once `deadline` passed.
  bool WaitForKeyboardOn(xcb_window_t window, const QDeadlineTimer& deadline) {
    const uint32_t focusChanges = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &focusChanges);
    // Asked after the events were chosen, so that no change goes unseen.
    while (KeyboardWindow(connection_) != window)
      if (!AwaitEvent(deadline)) return false;
    return true;
  }

 private:
  bool AwaitEvent(const QDeadlineTimer& deadline) {
    // Those read in with the last answer wake nothing: they count at once.
    bool came = false;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
      std::free(event);
      came = true;
    }
    if (came) return true;
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    const qint64 left = deadline.remainingTime();
    if (left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) <= 0) return false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    return Usable();
  }

  xcb_connection_t* connection_;
};

// Waits as WaitAtTheServerForKeyboardOn says, after `act` on the watching
// connection.
template <class Act>
bool AtTheServer(const QWindow* window, Act act) {
  xcb_connection_t* program = ProgramsConnection();
  if (!program || !window) return false;
  xcb_flush(program);  // the window the program showed is on its way
  WatchingConnection watching;
  if (!watching.Usable()) return false;
  const auto id = static_cast<xcb_window_t>(window->winId());
  act(watching, id);
  return watching.WaitForKeyboardOn(id, QDeadlineTimer(Patience::Milliseconds()));
}

// Types as TypeAhead says, the keys stamped with `time`.
bool TypeAt(const QString& text, Qt::KeyboardModifiers modifiers, xcb_timestamp_t time) {
  xcb_connection_t* connection = ProgramsConnection();
  if (!connection) return false;
  const std::optional<uint16_t> held = StateOf(connection, modifiers);
  if (!held) return false;
  std::vector<Stroke> strokes;
  for (const QChar c : text) {
    const xcb_keysym_t keysym = c == u'\t' ? kTabKeysym : c == u'\n' ? kReturnKeysym : c.unicode();
    Stroke stroke = c.unicode() < 128 ? StrokeFor(connection, keysym) : Stroke{};
    if (stroke.code == 0) return false;
    stroke.state |= *held;
    strokes.push_back(stroke);
  }
  // Each key goes where the keyboard is as it is pressed.
  for (const Stroke& stroke : strokes) Send(connection, KeyboardWindow(connection), stroke, time);
  xcb_flush(connection);
  return true;
}

// Whether the program read a key: a press of it handed to one of its
// widgets, from the watch's making on.
class KeyRead : public QObject {
 public:
  explicit KeyRead(Qt::Key key) : key_(key) { qApp->installEventFilter(this); }
  ~KeyRead() override { qApp->removeEventFilter(this); }
  KeyRead(const KeyRead&) = delete;
  KeyRead& operator=(const KeyRead&) = delete;

  bool Read() const { return read_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_) read_ = true;
    return false;
  }

 private:
  Qt::Key key_;
  bool read_ = false;
};

}  // namespace

bool StillUpAfterAReturnPressedAt(const QWidget* box, quint32 pressedAt) {
  const QPointer<const QWidget> up(box);
  const KeyRead x(Qt::Key_X);
  if (!TypeAheadPressedAt(QStringLiteral("\n"), pressedAt) || !TypeAhead(QStringLiteral("x"))) return false;
  // The keys come in the order they were pressed: once the "x" is read, so
  // is the Return.
  (void)WaitFor([&] { return x.Read() || !up || !up->isVisible(); });
  return up && up->isVisible();
}

bool WaitAtTheServerForKeyboardOn(const QWindow* window) {
  return AtTheServer(window, [](WatchingConnection&, xcb_window_t) {});
}

bool GoAtTheServerTo(const QWindow* window) {
  return AtTheServer(window, [](WatchingConnection& watching, xcb_window_t id) { watching.AskToActivate(id); });
}

bool TypeAhead(const QString& text, Qt::KeyboardModifiers modifiers) {
  return TypeAt(text, modifiers, XCB_CURRENT_TIME);
}

bool TypeAheadPressedAt(const QString& text, quint32 pressedAt) {
  return TypeAt(text, Qt::NoModifier, pressedAt);
}

quint32 ServerTimeNow() {
  WatchingConnection watching;
  return watching.Usable() ? watching.TimeNow() : 0;
}

}  // namespace vytest::user
