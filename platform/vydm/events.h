// The events that data-manager controls hand to their call-backs, and the
// selection range of an edit.
#pragma once

#include "mfc/afxwin.h"

#include <QPoint>
#include <functional>

class QMenu;

struct vydmRange {
  int start = 0;
  int end = 0;
  friend bool operator==(const vydmRange&, const vydmRange&) = default;
};

struct vydmEvent {
  virtual ~vydmEvent() = default;
  int kind = 0;
  HWND window = nullptr;
};

struct vydmEvtKey : vydmEvent {
  WPARAM key = 0;        // the virtual key (key events) or the character (kind 4)
  UINT repeat = 1;
  UINT flags = 0;
};

struct vydmEvtMouse : vydmEvent {
  QPoint point;
};

struct vydmEvtCMenu : vydmEvent {
  QMenu* menu = nullptr;  // the prepared menu; the handler shows it
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A call-back of a control's event: non-zero means handled.
using vydmEventCallback = std::function<int(vydmEvent*)>;
