/*
 * Holds back X key events before Qt handles them and can put them into the server's stream again.
 * The native filter copies a key event's bytes into a Key and hands it to the callback, whose true
 * keeps the event from Qt. SendAgain readdresses such a copy to another window and marks it by
 * making child equal to event. The filter lets an event with that mark through, so a key sent
 * again does not come back to the callback.
 */
#include "mfc/serverkeys.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// Keys are copied whole with memcpy in both directions, so the two sizes must match exactly.
static_assert(sizeof(xcb_key_press_event_t) == sizeof(vyServerKeys::Key::event));

// The mark the server sets on an event a client sent.
constexpr std::uint8_t kSentMark = 0x80;

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_key_press_event_t EventOf(const vyServerKeys::Key& key) {
  xcb_key_press_event_t event;
  std::memcpy(&event, key.event.data(), sizeof event);
  return event;
}

bool IsKey(std::uint8_t type) { return type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE; }

// A key sent again names the window it is sent to as its own child, which
// no key the server makes does (a window is no child of its own); Qt reads
// neither for a key.
bool IsSentAgain(const xcb_key_press_event_t& event) {
  return (event.response_type & kSentMark) && event.child == event.event;
}

}  // namespace

std::unique_ptr<vyServerKeys> vyServerKeys::Catch(std::function<bool(const Key&)> caught) {
  if (!Connection() || !QCoreApplication::instance()) return nullptr;
  std::unique_ptr<vyServerKeys> keys(new vyServerKeys(std::move(caught)));
  // The application does not own the filter. The caller's unique_ptr does, and letting it go ends
  // the catching.
  QCoreApplication::instance()->installNativeEventFilter(keys.get());
  return keys;
}

vyServerKeys::vyServerKeys(std::function<bool(const Key&)> caught) : caught_(std::move(caught)) {}

vyServerKeys::~vyServerKeys() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

QWindow* vyServerKeys::SentTo(const Key& key) {
  const xcb_window_t window = EventOf(key).event;
  // handle() is tested first because winId() would create a native window for one that has none
  // yet.
  for (QWindow* ours : QGuiApplication::allWindows())
    if (ours->handle() && ours->winId() == window) return ours;
  return nullptr;
}

bool vyServerKeys::SendAgain(const Key& key, const QWindow* to) const {
  xcb_connection_t* connection = Connection();
  if (!connection || !to || !to->handle()) return false;
  xcb_key_press_event_t event = EventOf(key);
  // With the mark left on, a press would fail the comparison below and go out under the release
  // mask.
  event.response_type &= static_cast<std::uint8_t>(~kSentMark);
  event.event = static_cast<xcb_window_t>(to->winId());
  event.child = event.event;
  const std::uint32_t mask =
      event.response_type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
  xcb_send_event(connection, 0, event.event, mask, reinterpret_cast<const char*>(&event));
  // xcb buffers its requests, so without the flush the key could wait there.
  xcb_flush(connection);
  return true;
}

bool vyServerKeys::IsSentAgain(const QKeyEvent& event, const Key& key) {
  const xcb_key_press_event_t sent = EventOf(key);
  const QEvent::Type type =
      (sent.response_type & ~kSentMark) == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease;
  // Sending again changes only the windows and the mark, so key code, modifiers and time still
  // identify the key.
  return event.type() == type && event.nativeScanCode() == sent.detail && event.nativeModifiers() == sent.state &&
         event.timestamp() == sent.time;
}

bool vyServerKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* generic = static_cast<const xcb_generic_event_t*>(message);
  if (!IsKey(generic->response_type & static_cast<std::uint8_t>(~kSentMark))) return false;
  const auto* event = static_cast<const xcb_key_press_event_t*>(message);
  // The `::` picks the function above, not the member of the same name.
  if (::IsSentAgain(*event)) return false;
  Key key;
  std::memcpy(key.event.data(), event, key.event.size());
  return caught_(key);
}
