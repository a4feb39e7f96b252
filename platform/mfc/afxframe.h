// Frame windows over QMainWindow, with a status bar of panes, and the
// suite's frame and dialog bases on them (vyAppFrame, vyDialog,
// FramedStrategyModalDialog) with the task-window bracket of modal boxes.
//
// A frame window owns itself: when its window is destroyed (closed), the
// object deletes itself.
#pragma once

#include "mfc/afxdlg.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMainWindow;
class QLabel;
struct CREATESTRUCT {
  DWORD style = 0;
  QString name;
};

// Something that lives on a status bar (a pane's owner); the bar keeps it.
class CStatusBarItem {
 public:
  virtual ~CStatusBarItem() = default;
};

// A status bar of panes, each a text with an id.
class CStatusBarPanes {
 public:
  // The bar keeps the item as long as it lives.
  void Adopt(std::unique_ptr<CStatusBarItem> item) { items_.push_back(std::move(item)); }
  explicit CStatusBarPanes(QMainWindow* frame);
  // Adds a pane after the others (width in pixels, 0 = as wide as the text),
  // with its caption ("Last job used:") before it when one is given.
  QLabel* AddPane(UINT id, int width, const QString& caption = QString());
  QLabel* Pane(UINT id) const;
  void SetPaneText(UINT id, const QString& text);
  QString GetPaneText(UINT id) const;
  int PaneCount() const { return static_cast<int>(panes_.size()); }

 private:
  QMainWindow* frame_;
  std::vector<std::pair<UINT, QLabel*>> panes_;
  std::vector<std::unique_ptr<CStatusBarItem>> items_;
};

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Builds the window: title from string `resourceId` of the resource module
  // when it has one, PreCreateWindow, then WM_CREATE (OnCreate).  FALSE when
  // OnCreate answers -1 (the window is destroyed again).
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_CAPTION | WS_SYSMENU, CWnd* parent = nullptr);
  virtual BOOL PreCreateWindow(CREATESTRUCT& create);
  virtual int OnCreate(CREATESTRUCT* create);
  QMainWindow* MainWindow() const;
  CStatusBarPanes* GetStatusBar() const { return statusBar_.get(); }
  // The client window (the frame's central widget).
  void SetClient(CWnd* client);
  // Asked before the frame closes (WM_CLOSE) and before the program ends
  // (WM_QUERYENDSESSION); false keeps it open.  Not asked again at the close
  // that follows an end the frame agreed to.
  void SetCanClose(std::function<bool()> canClose) { canClose_ = std::move(canClose); }
  // A frame shown inside this one: closed first when this one closes (this
  // one stays open while it does), and asked first when the program ends.
  void SetInnerFrame(CWnd* inner);
  // A close (WM_CLOSE) or an end of the program (WM_QUERYENDSESSION) that
  // leaves the window open (its question cancelled), and an end called off
  // after the window agreed to it (WM_ENDSESSION with FALSE), give the keys
  // back to where they rested in it (mfc/keysrest.h).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnWindowDestroyed() override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Called when the window is gone; a frame deletes itself here.
  virtual void PostNcDestroy();
  // Whether the frame agreed to the program's end (WM_QUERYENDSESSION), so
  // that its close asks nothing more; a frame that answers the question
  // itself records its answer.
  bool EndAgreed() const { return endAgreed_; }
  void SetEndAgreed(bool agreed) { endAgreed_ = agreed; }

 private:
  bool AgreesToEnd();
  bool CloseInnerFrame();

  std::unique_ptr<CStatusBarPanes> statusBar_;
  std::function<bool()> canClose_;
  QPointer<QWidget> innerFrame_;
  bool endAgreed_ = false;
};

class CMDIFrameWnd : public CFrameWnd {};
class CMDIFrameWndEx : public CMDIFrameWnd {};

// A task's child frame.  Without a parent frame it is a window of its own
// beside the others (the application's frame is the desktop); with one it
// fills that frame.  Like every frame it deletes itself when its window goes.
class CMDIChildWnd : public CFrameWnd {
 public:
  // Builds the window at `rect` (its size; the place is the system's for a
  // window of its own), titled `windowName` when given, then WM_CREATE
  // (OnCreate).  FALSE when OnCreate answers -1 (the window is gone again).
  // The class name and the creation context are the framework's and unused.
  virtual BOOL Create(const QString* className, const QString* windowName, DWORD style, const QRect& rect,
                      CMDIFrameWnd* parent = nullptr, void* context = nullptr);
};
class CMDIChildWndEx : public CMDIChildWnd {};
// The suite's MDI child frame.
class vyMDIChildWnd : public CMDIChildWndEx {};

// The suite's application frame.
class vyAppFrame : public CMDIFrameWndEx {
 public:
  vyAppFrame(int, int, int kind) : kind_(kind) {}
  int Kind() const { return kind_; }

 private:
  int kind_;
};

// The suite's dialog base.
class vyDialog : public CDialog {
 public:
  using CDialog::CDialog;
};

// A modal dialog of the suite that keeps the task windows out of the way
// while it runs (the modal bracket).
class FramedStrategyModalDialog : public vyDialog {
 public:
  using vyDialog::vyDialog;
  INT_PTR DoModal() override;
};

// The task windows of the host: modal boxes opened from them are bracketed so
// that the host can disable and restore its other task windows.
class vyTask;

class TaskWindowLookup {
 public:
  // The host's one lookup of task windows.
  static TaskWindowLookup* Instance();
  // Registers a task's window: the top frame it was opened in and the frame
  // that shows it (each with its window).
  void Insert(vyTask* task, CWnd* taskFrame, HWND taskFrameWindow, CWnd* frame, HWND frameWindow);
  // The window of a task's frame while that window lives; null otherwise.
  HWND FrameWindowOf(const vyTask* task) const;
  // The window of the top frame a task's window was opened in, while it lives.
  HWND TaskFrameWindowOf(const vyTask* task) const;

  static bool Exists(HWND window);
  // The host's top-most application window: the one a new dialog belongs to
  // (vyDialogOwner), null when none is shown.
  static CWnd* GetTopmostAppWindow();
  static void PreModalDialogCall(CWnd* owner, CWnd* window);
  static void PostModalDialogCall();
  // How deep modal boxes are nested now (0 when none is up).
  static int ModalDepth();

 private:
  struct Entry;
  const Entry* Find(const vyTask* task) const;
  std::vector<Entry> entries_;
};
