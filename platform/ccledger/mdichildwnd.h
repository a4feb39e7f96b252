// The ledger library's child frame of a task: it keeps a minimum size, can
// show a size grip, and, once it has a window id, keeps its size and place
// per user under that id (restored when it opens, saved when it closes).
#pragma once

#include "mfc/afxframe.h"
#include "mfc/dlgtemplate.h"

#include <QSize>

class ccMDIChildWndBase : public vyMDIChildWnd {
 public:
  ccMDIChildWndBase();
  ~ccMDIChildWndBase() override;

  // A sizable frame shows a size grip in its lower right corner.
  void SetSizable(bool sizable);
  bool IsSizable() const { return sizable_; }
  void SetMinimumSize(const QSize& pixels);
  void SetMinimumSize(const vyDialogUnit& units) { SetMinimumSize(units.Pixels()); }
  QSize MinimumSize() const { return minimum_; }
  const QString& GetWindowID() const { return windowId_; }
  void SetWindowID(const QString& id) { windowId_ = id; }
  // Whether OnCreate put back a size and place kept under the window id.
  bool RestoredWindowState() const { return restored_; }
  // Fits the frame around the client window (never below the minimum size).
  void SizeToClient(CWnd* client);

  int OnCreate(CREATESTRUCT* create) override;
  // WM_SIZE of the frame: keeps the size grip in its corner.
  void OnSize(int width, int height);
  // Closes the frame (WM_CLOSE once the content agreed).
  virtual void OnClose();
  // Saves the size and place under the window id, sends WM_DESTROY and
  // hides the window; the window (and with it this object) is deleted when
  // the event loop next runs.  FALSE when there is no window or it is going.
  virtual BOOL DestroyWindow();
  bool IsDestroying() const { return destroying_; }

 private:
  QString StateKey() const;
  void ApplyMinimumSize();

  bool sizable_ = false;
  bool restored_ = false;
  bool destroying_ = false;
  QSize minimum_;
  QString windowId_;
};
