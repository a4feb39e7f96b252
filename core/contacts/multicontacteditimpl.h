// The edit window inside the multi-contact edit box: it does not act on
// mouse, keyboard, focus, help and context-menu messages by itself but first
// offers each of them, as a numbered event, to the call-backs that its owning
// control registered; it refuses editing keys while read-only and says so in
// the status bar.
#pragma once

#include "vydm/events.h"
#include "vydm/vywin.h"

#include <array>
#include <vector>

class QMenu;
class QKeyEvent;
class QContextMenuEvent;

class _qzMultiContactEditBoxImpl : public vyEdit {
 public:
  enum EventKind {
    kGainFocus = 0,
    kVerify = 1,
    kKeyDown = 2,
    kKeyUp = 3,
    kChar = 4,
    kLButtonDownFocused = 5,
    kLButtonUp = 6,
    kLButtonDblClk = 7,
    kLButtonDownUnhandled = 8,
    kWantKeys = 9,
    kModified = 10,
    kVerifyUnhandled = 11,
    kContextMenu = 12,
    kHelpNeeded = 13,
    kEventKinds = 14,
  };
  // The context menu's commands.
  enum MenuCommand : UINT { kUndo = 101, kCut = 102, kCopy = 103, kPaste = 104, kDelete = 105, kSelectAll = 106,
                            kWhatsThis = 200 };
  static constexpr DWORD kPlainEditStyle = 0x8000;

  // A new edit (a plain one when the style has 0x8000; the fourth argument
  // is ignored).
  _qzMultiContactEditBoxImpl(CWnd* parent, const QRect& rect, DWORD style, DWORD, UINT id,
                             vyEditFormatter* formatter);
  // Over the dialog's edit of that id.
  _qzMultiContactEditBoxImpl(CWnd* parent, int id, vyEditFormatter* formatter);
  // Over an edit that another control made (a line or a multi-line edit).
  _qzMultiContactEditBoxImpl(QWidget* edit, vyEditFormatter* formatter);
  ~_qzMultiContactEditBoxImpl() override;

  void AddCallback(int kind, vydmEventCallback callback);
  // The call-backs in order until one answers non-zero (that answer); 0 when
  // the kind has none.
  int Fire(int kind, vydmEvent& event);

  vydmRange GetSelection() const;
  void SetSelection(const vydmRange& range);
  QString ControlValue() const { return CtrlValue(); }
  bool IsReadOnlyStyle() const { return (GetStyle() & ES_READONLY) != 0; }

  // Hooks; each answers non-zero when it handled the message.
  virtual int OnSizeHook(UINT type, int width, int height);
  virtual int OnKeyDownHook(UINT key, UINT repeat, UINT flags);
  virtual int OnCharHook(UINT character, UINT repeat, UINT flags);
  virtual int OnModifiedHook();

  LRESULT OnVerify(WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The keys the window wants of the dialog manager (WM_GETDLGCODE).
  UINT OnGetDlgCode();
  // The context help id, asked of the owner (kind 13) when the window has none.
  DWORD HelpId();
  // WM_HELP: opens the application's help at the window's help id.
  void OnHelp();
  bool ReadOnlyNoticeShown() const { return noticeShown_; }

  static constexpr UINT DLGC_WANTARROWS = 0x0001;
  static constexpr UINT DLGC_HASSETSEL = 0x0008;
  static constexpr UINT DLGC_WANTCHARS = 0x0080;
  static constexpr UINT DLGC_WANTALLKEYS = 0x0004;

 private:
  class EventRouter;
  void Hook();
  void ShowReadOnlyNotice();
  bool HandleKeyPress(QKeyEvent* key);
  bool HandleMouse(QEvent* event);
  bool HandleContextMenu(QContextMenuEvent* event);
  std::unique_ptr<QMenu> BuildContextMenu();

  std::array<std::vector<vydmEventCallback>, kEventKinds> events_;
  bool noticeShown_ = false;
  std::unique_ptr<EventRouter> router_;
};
