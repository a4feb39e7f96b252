// A task whose window is an outside control (the correspondence log): the
// desktop makes the control by its ProgID, hands it the suite's services
// (factory manager, security, data connection) and shows the control's
// window in a task frame of its own.  The control decides the frame's
// caption, size and whether it may close through IQueryUIControl, and asks
// for the frame to close through its events (_IAxControlUIEvents); a
// control with a placement name gets the frame's position remembered.
#pragma once

#include "com/ptr.h"
#include "core/dialogs/qztaskframe.h"
#include "suite/vyAxControlEvents.h"
#include "suite/vyAxControlUI.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class CWindowPlacement;
struct vyTaskEntry;

class vyControlTaskFrame : public qzTaskFrame {
 public:
  // Opens the task's control in a new frame and shows it; false, after
  // telling the user why (over `owner`), when the control cannot be made.
  static bool Open(const vyTaskEntry& task, CWnd* owner);

  ~vyControlTaskFrame() override;
  IUnknown* Control() const { return control_; }

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  explicit vyControlTaskFrame(IUnknown* control);
  // Places the control's window in the frame, sized and titled as the
  // control says, and shows the frame.
  bool Show();
  void ApplyPreferredSize();
  void ApplyCaption();
  void OnControlEvent(DISPID id, const DISPPARAMS& params);
  bool ControlMayClose() const;
  // Closes the frame without asking the control.
  void CloseAsAsked();
  // The control's window leaves the frame (it is the control's to end).
  void ReleaseControlWindow();

  CComPtr<IUnknown> control_;
  CComPtr<IQueryUIControl> queries_;
  QPointer<QWidget> controlWindow_;
  vyAxControlEvents events_;
  std::unique_ptr<CWindowPlacement> placement_;
  bool askBeforeClosing_ = true;
};
