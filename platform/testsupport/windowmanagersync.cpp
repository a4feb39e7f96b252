/*
 * Asks the running X window manager a harmless question and notes when the reply comes back.
 * OfThisDisplay builds the one object on first use, if a manager runs that lists the request, and
 * hooks it into Qt's native events. Ask then sends the request and arms the filter, which sets the
 * answered flag once a matching property change arrives. Events must be processed between Ask and
 * Answered, since nothing else turns the flag true.
 */
#include "windowmanagersync.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vytest::user::ready {
namespace {

// xcb hands out replies allocated with malloc, so they go back through free, not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyOf = std::unique_ptr<Reply, FreeReply>;

// The 0 lets the server create a missing atom, so XCB_ATOM_NONE here means that the reply failed,
// not that the name was unknown.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyOf<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// Whether a window manager runs that says it answers `request`.
bool WindowManagerAnswers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  const ReplyOf<xcb_get_property_reply_t> running(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  // A property that is not set still gives a reply, with length 0, so both cases are tested.
  if (!running || xcb_get_property_value_length(running.get()) == 0) return false;
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  constexpr uint32_t kMostAtoms = 4096;
  const ReplyOf<xcb_get_property_reply_t> list(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, kMostAtoms), nullptr));
  if (!list) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
  // The length is in bytes: 12 bytes make 3 atoms.
  const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_atom_t));
  for (int n = 0; n < count; ++n)
    if (atoms[n] == request) return true;
  return false;
}

}  // namespace

WindowManagerSync* WindowManagerSync::OfThisDisplay() {
  // The initializer runs once, so a null result is kept too: a window manager started later is not
  // noticed.
  static WindowManagerSync* sync = [] () -> WindowManagerSync* {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    // The test servers have one screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !WindowManagerAnswers(connection, root, request)) return nullptr;
    // Lives as long as the program: the filter stays installed.
    auto* made = new WindowManagerSync(connection, root, request, Atom(connection, "_NET_FRAME_EXTENTS"));
    QCoreApplication::instance()->installNativeEventFilter(made);
    return made;
  }();
  return sync;
}

WindowManagerSync::WindowManagerSync(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request,
                                     xcb_atom_t extents)
    : connection_(connection), root_(root), probe_(xcb_generate_id(connection)), request_(request), extents_(extents) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  // Without this mask the server would not report the property set on the probe window.
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe_, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_EVENT_MASK, &events);
}

void WindowManagerSync::Ask() {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = probe_;
  message.type = request_;
  // Sent to the root window with the masks a window manager listens on; the message itself names
  // the probe.
  sent_ = xcb_send_event(connection_, 0, root_,
                         XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                         reinterpret_cast<const char*>(&message))
              .sequence;
  // xcb buffers requests, so an unflushed one could wait here while the caller waits for its
  // answer.
  xcb_flush(connection_);
  asked_ = true;
  answered_ = false;
}

bool WindowManagerSync::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!asked_ || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks events made by a send request.
  if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
  // An event carries the (low 16 bits of the) number of the last request
  // of ours the server had handled: the answer comes after the request.
  constexpr uint16_t kHalfOfTheNumbers = 0x8000;
  // Unsigned 16-bit subtraction survives the wrap: sent 65534 and event 3 give 5, accepted; event
  // 65530 gives 65532, an older event, ignored.
  const auto since = static_cast<uint16_t>(notify->sequence - static_cast<uint16_t>(sent_));
  if (notify->window == probe_ && notify->atom == extents_ && since < kHalfOfTheNumbers) {
    answered_ = true;
    asked_ = false;
  }
  return false;
}

}  // namespace vytest::user::ready
