// Windows of the framework over Qt widgets: CWnd and the common controls.
//
// A CWnd is the framework's object of one window (a QWidget).  The object
// that created a window owns it; an object attached to a window made by
// someone else (a dialog's control, a window found by its handle) does not.
// A window knows its permanent object, so that messages sent to the window
// reach the object's WindowProc, and the object's message map: handlers
// registered per message (OnMessage) and per command id (OnCommandId).
//
// Control notifications go as in the suite's windows: a click on a button
// is first offered to the button's own object (a reflected notification,
// OnChildNotify) and, when the button does not take it, sent to the nearest
// parent window that has an object as WM_COMMAND with the control id and
// BN_CLICKED.  Key presses are offered to PreTranslateMessage of the focused
// window's object and of each of its parents' up to the top-level window,
// before the control sees them; an object that answers TRUE swallows the key.
#pragma once

#include "mfc/afxmsg.h"
#include "mfc/winapp.h"

#include <QPointer>
#include <QWidget>
#include <QRect>
#include <QString>
#include <functional>
#include <map>

class QIcon;

// Window styles that the suite's windows pass.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_FLAT = 0x8000;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD WS_BORDER = 0x00800000;

class CWnd : public CCmdTarget {
 public:
  using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
  using CommandHandler = std::function<void()>;

  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The object of a window: its permanent object, else a wrapper that lives
  // as long as the window (null for a null handle).
  static CWnd* FromHandle(HWND window);
  // The window's permanent object, or null.
  static CWnd* FromHandlePermanent(HWND window);

  HWND GetSafeHwnd() const { return widget_.data(); }
  operator HWND() const { return widget_.data(); }
  // Makes this object the window's permanent object without owning it.
  BOOL Attach(HWND window);
  HWND Detach();
  BOOL SubclassWindow(HWND window) { return Attach(window); }
  // Attaches this object to the parent's control of that id.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  UINT GetDlgCtrlID() const;
  void SetDlgCtrlID(UINT id);
  // The nearest child (at any depth) with that control id, or null.
  CWnd* GetDlgItem(UINT id) const;
  CWnd* GetParent() const;
  CWnd* GetOwner() const { return GetParent(); }
  // The top-level window this window belongs to.
  CWnd* GetTopLevelParent() const;
  BOOL IsChild(const CWnd* other) const;

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message; it is dropped when the window is gone by then.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends the message to every child that has a permanent object.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  virtual BOOL PreTranslateMessage(MSG* message);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND: the handler of the id (OnCommandId), else FALSE.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // A notification of this control offered to it before its parent gets it;
  // TRUE takes it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL IsWindow() const { return widget_ != nullptr; }
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  void SetWindowText(const QString& text);
  QString GetWindowText() const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const QRect& rect, BOOL repaint = TRUE) { MoveWindow(rect.x(), rect.y(), rect.width(), rect.height(), repaint); }
  // In screen pixels, and the client area from (0, 0).
  QRect GetWindowRect() const;
  QRect GetClientRect() const;
  // A child in the middle of its parent; a window over its owner (its
  // parent's window, else the application's main window), on a screen.
  void CenterWindow();
  void BringWindowToTop();
  void Invalidate();
  DWORD GetStyle() const;
  void ModifyStyle(DWORD remove, DWORD add);
  DWORD GetWindowContextHelpId() const;
  void SetWindowContextHelpId(DWORD id);
  BOOL DestroyWindow();

 protected:
  // The message map of this object.
  void OnMessage(UINT message, MessageHandler handler);
  void OnCommandId(UINT id, CommandHandler handler);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Makes a window created by this object this object's, owned by it.
  void TakeWindow(QWidget* widget, CWnd* parent, UINT id, DWORD style);
  virtual void OnWindowDestroyed() {}

 private:
  friend class vyWindowEvents;
  void Forget();

  void Watch(QWidget* window);
  void Unwatch();

  QPointer<QWidget> widget_;
  QMetaObject::Connection destroyed_;  // tells this object when its window is gone
  bool owned_ = false;
  bool temporary_ = false;
  std::map<UINT, MessageHandler> messages_;
  std::map<UINT, CommandHandler> commands_;
};

// Whether a remembered window place lies whole on one of the screens (a
// place partly or wholly off them is not put back).
bool vyIsPlaceOnScreen(const QRect& place);

// The data of WM_SETICON, WM_SETTEXT and the like travel as addresses.
inline LPARAM AsLParam(const void* data) { return reinterpret_cast<LPARAM>(data); }

// Makes a window send its notifications as the framework's controls do
// (clicks as BN_CLICKED, text edits as EN_CHANGE); done once per window.
void AfxWireControl(QWidget* control);
// The text shown by a window of any kind (a top-level window's title).
QString AfxWindowText(const QWidget* window);
void AfxSetWindowText(QWidget* window, const QString& text);

class CButton : public CWnd {
 public:
  BOOL Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  void SetButtonStyle(DWORD style);
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const QRect& rect, CWnd* parent, UINT id);
  void SetReadOnly(BOOL readOnly = TRUE);
  BOOL IsReadOnly() const;
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  // The first line shown of a multi-line edit (0 when all of it fits).
  int GetFirstVisibleLine() const;
};

class CStatic : public CWnd {
 public:
  BOOL Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id = 0xFFFF);
};
