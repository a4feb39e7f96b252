#include "typedahead.h"

#include <QGuiApplication>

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

void Send(xcb_connection_t* connection, xcb_window_t window, const Stroke& stroke) {
  for (const uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
    xcb_key_press_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = type;
    event.detail = stroke.code;
    event.time = XCB_CURRENT_TIME;
    event.root = Root(connection);
    event.event = window;
    event.child = XCB_NONE;
    event.state = stroke.state;
    event.same_screen = 1;
    const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event(connection, 0, window, mask, reinterpret_cast<const char*>(&event));
  }
}

}  // namespace

bool TypeAhead(const QString& text, Qt::KeyboardModifiers modifiers) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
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
  for (const Stroke& stroke : strokes) Send(connection, KeyboardWindow(connection), stroke);
  xcb_flush(connection);
  return true;
}

}  // namespace vytest::user
