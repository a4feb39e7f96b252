// A round trip through the window manager.  The window manager moves the
// keyboard focus when it has read what happened (a window closed, another
// mapped, an activation asked for), and on a busy machine it may read it
// long after the program saw its window active: a pop-up opened then closes
// as its window loses the focus.  The window manager reads the events and
// requests that reach it in the order the server sent them, so once it has
// answered a request sent now it has handled everything that happened
// before, and every focus change that made it ask for is made in the server.
//
// The request is the standard one that changes nothing a person sees: the
// frame extents asked for a window of our own that is never mapped, which
// the window manager answers by setting that window's _NET_FRAME_EXTENTS.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>

namespace vytest::user::ready {

class WindowManagerSync : public QAbstractNativeEventFilter {
 public:
  // Null where the program runs on no X server or the window manager
  // running does not answer the request (then there is nothing to wait on).
  static WindowManagerSync* OfThisDisplay();

  // Sends the request; Answered() turns true once the answer arrived.
  void Ask();
  [[nodiscard]] bool Answered() const { return answered_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  WindowManagerSync(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request, xcb_atom_t extents);

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_window_t probe_;
  xcb_atom_t request_;
  xcb_atom_t extents_;
  unsigned sent_ = 0;  // the sequence number of the request
  bool asked_ = false;
  bool answered_ = false;
};

}  // namespace vytest::user::ready
