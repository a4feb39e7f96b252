// The top frame of a task started on its own, and its creation with the
// "Last job used" status item; the application icon of the library's windows.
#pragma once

#include "mfc/afxframe.h"
#include "mfc/icons.h"

class qzTaskFrame : public vyAppFrame {
 public:
  qzTaskFrame();
  // The frame's run-time class name.
  static const char* RuntimeClassName() { return "qzTaskFrame"; }
  int OnCreate(CREATESTRUCT* create) override;
  BOOL PreCreateWindow(CREATESTRUCT& create) override;
};

// The frame style that qzCreateNewFrame loads the frame with.
constexpr DWORD qzTaskFrameStyle = 0xCF8000;

// Whether the host's setting "WindowStrategy" contains "Framed" (case-sensitive).
bool LaunchingTaskFrameFromDesktop();
// A new task top frame with its "Last job used" status item.  The frame owns
// itself: it goes when its window is closed.
CMDIFrameWndEx* qzCreateNewFrame();
// The application icon: icon 1 of the application, or (hostDirect, or when
// the application has none) of the host program "QZ.exe"; null when neither
// has one, which the event log records.
HICON AppIcon(bool hostDirect);
