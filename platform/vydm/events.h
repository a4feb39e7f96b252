// The events that data-manager controls hand to their call-backs, and the
// selection range of an edit.
#pragma once

#include "mfc/afxwin.h"

#include <QPoint>
#include <functional>
#include <map>
#include <vector>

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

// The events a control hands to its call-backs.
constexpr int vydmCTL_EVT_VALIDATE = 3;  // the user chose a value (picked a row, or left after typing)
constexpr int vydmCTL_EVT_CLICKED = 4;   // the user clicked the control
constexpr int vydmCTL_EVT_CHANGED = 11;  // the user changed the value

// A control's call-backs by event kind: called in the order added until one
// answers non-zero; that answer is the result (0 without call-backs).
class vydmEventCallbacks {
 public:
  void Add(int kind, vydmEventCallback callback) { events_[kind].push_back(std::move(callback)); }
  int Fire(int kind, HWND window) const {
    const auto found = events_.find(kind);
    if (found == events_.end()) return 0;
    const std::vector<vydmEventCallback> callbacks = found->second;  // a call-back may add others
    vydmEvent event;
    event.kind = kind;
    event.window = window;
    for (const vydmEventCallback& callback : callbacks)
      if (callback)
        if (const int answer = callback(&event)) return answer;
    return 0;
  }

 private:
  std::map<int, std::vector<vydmEventCallback>> events_;
};
