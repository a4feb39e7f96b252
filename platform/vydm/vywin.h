// vyWin: the suite's edit and button controls and its status bar items.
//
// vyEdit is an edit with a formatter: the formatter gives the text shown for
// a value and the value of a typed text, and refuses a text that is no value
// (the verification message, sent when the edit is left).  vyBmpButton is a
// button that shows a bitmap of the suite's button bitmaps and a tool tip.
// vyStatusItem is a pane of a frame's status bar.
#pragma once

#include "mfc/afxframe.h"
#include "vycommon/values.h"

#include <QPointer>
#include <vector>

class QLabel;

// The verification message of the suite's edits (answer non-zero: refused).
// lParam, when not 0, is a QString* that a refusing control fills with why.
constexpr UINT vyWM_VERIFY = 0x81F4;
// Sent by a control that lost the focus, to its frame: wParam a
// vyChildKillFocus (one with neither control: nothing is left pending, as
// when the window closes); answer 1 when the control refused to be left.
constexpr UINT vyWM_CHILDKILLFOCUS = 0x81F5;
// Registers a button as a super target of the window: wParam the button (a
// CWnd*).  The focus goes to it without the field it left being checked.
constexpr UINT vyWM_REGISTERSUPERTARGET = 0x81F6;
// The validator's result, sent to its owner when a field refused its text:
// wParam 0 (no control), lParam a const QString* with the reason.
constexpr UINT vyWM_VALIDATIONRESULT = 0x81F7;

// Fills the reason of a vyWM_VERIFY message (lParam) when it asks for one.
void vySetVerifyReason(LPARAM lParam, const QString& reason);

class vyEditFormatter : public vyFormatter {
 public:
  QString Format(const QString& text) const override { return text; }
  QString Unformat(const QString& text) const override { return text; }
  // Whether a typed text stands for a value.
  virtual bool IsValid(const QString&) const { return true; }
  // Whether a text may stand in the edit while it is typed: a value, or the
  // beginning of one.  A data-bound edit refuses a keystroke or a paste that
  // would leave another text, and keeps what it showed.
  virtual bool Accepts(const QString&) const { return true; }
  // Why a typed text stands for no value ("" when it stands for one).
  virtual QString Refusal(const QString& text) const;
};

// Digits only, shown right-justified (a number field).
class vyNumberEditFormatter : public vyEditFormatter {
 public:
  bool IsValid(const QString& text) const override;
};

// Letters shown in capitals (a code field).
class vyUpperCaseEditFormatter : public vyEditFormatter {
 public:
  QString Format(const QString& text) const override { return text.toUpper(); }
  QString Unformat(const QString& text) const override { return text.toUpper(); }
};

// The focus-loss record of vyWM_CHILDKILLFOCUS.
struct vyChildKillFocus {
  HWND lost = nullptr;
  HWND gained = nullptr;
};

// Checks a field when the focus leaves it: the control that lost the focus
// is asked to verify its text (vyWM_VERIFY); a text it refuses takes the
// focus back, and the owner is told why (vyWM_VALIDATIONRESULT).  Otherwise
// the owner's frame is told (vyWM_CHILDKILLFOCUS).
//
// A super target (Help, Cancel, Delete) takes the focus without a check:
// the field it was taken from stays pending, and is checked when the focus
// goes on from there to any other control but the field itself.
class vyEditValidator {
 public:
  // 0 when the field may be left, 1 when it took the focus back.
  LRESULT OnChildKillFocus(CWnd* owner, bool beep, WPARAM wParam, LPARAM lParam);
  // vyWM_REGISTERSUPERTARGET.
  LRESULT OnRegisterSuperTarget(WPARAM wParam, LPARAM lParam);
  bool IsSuperTarget(HWND window) const;
  // The field left for a super target and not checked yet (null: none).
  HWND PendingControl() const { return pending_.data(); }

 private:
  std::vector<QPointer<QWidget>> superTargets_;
  QPointer<QWidget> pending_;
};

// Tells a window when the keyboard focus moves from one of its controls to
// another, as the suite's controls tell their parent when they lose the
// focus: vyWM_CHILDKILLFOCUS with the two controls (the window's children
// that hold the focus before and after).  When the control left refuses to
// be left, the mouse press that moved the focus does not act on the control
// it went to.
class vyChildFocusWatch {
 public:
  explicit vyChildFocusWatch(CWnd* owner);
  ~vyChildFocusWatch();
  vyChildFocusWatch(const vyChildFocusWatch&) = delete;
  vyChildFocusWatch& operator=(const vyChildFocusWatch&) = delete;

 private:
  void OnFocusChanged(QWidget* old, QWidget* now);

  CWnd* owner_;
  QMetaObject::Connection watch_;
  bool telling_ = false;
};

class vyEdit : public CEdit {
 public:
  vyEdit();
  BOOL Create(DWORD style, const QRect& rect, CWnd* parent, UINT id);
  // The formatter is not owned.
  void SetFormatter(vyEditFormatter* formatter);
  vyEditFormatter* GetFormatter() const { return formatter_; }
  // The formatter that was set before the current one.
  vyEditFormatter* GetOldFormatter() const { return oldFormatter_; }
  // The value of the shown text (unformatted).
  QString CtrlValue() const;
  // Why the shown text stands for no value ("" when it stands for one, or
  // the edit has no formatter).
  QString InvalidReason() const;
  // Checks the text: 0 when it is a value, else 1 (and the status bar and
  // the reason of lParam say why).
  virtual LRESULT OnVerify(WPARAM wParam, LPARAM lParam);
  void FixRightJustifiedText() {}

 private:
  vyEditFormatter* formatter_ = nullptr;
  vyEditFormatter* oldFormatter_ = nullptr;
};

class vyBmpButton : public CButton {
 public:
  explicit vyBmpButton(int textPosition = 0) : textPosition_(textPosition) {}
  BOOL Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id);
  // Shows bitmap `id` of the suite's button bitmaps; the transparent colour
  // is kept for the callers' sake.
  BOOL LoadBitmaps(UINT id, unsigned transparent = 0xC0C0C0);
  UINT BitmapId() const { return bitmapId_; }
  void SetToolTipText(const QString& text);
  QString ToolTipText() const;
  void EnableToolTips(BOOL enable = TRUE) { toolTips_ = enable; }
  void SetTextOffset(int offset) { textOffset_ = offset; }
  int TextOffset() const { return textOffset_; }
  int TextPosition() const { return textPosition_; }

 private:
  int textPosition_;
  int textOffset_ = 0;
  UINT bitmapId_ = 0;
  bool toolTips_ = false;
};

// The suite's button bitmaps, drawn for the controls that show them.
// `placeholder` (when given) tells whether the bitmap has no picture of its
// own and is drawn as a numbered square.
QPixmap vyButtonBitmap(UINT id, bool* placeholder = nullptr);

class vyStatusBar : public CStatusBarPanes {
 public:
  using CStatusBarPanes::CStatusBarPanes;
};

// A pane of a status bar: a label, an id, a width; its text is set by its owner.
class vyStatusItem : public CStatusBarItem {
 public:
  vyStatusItem(CStatusBarPanes* bar, int index, const QString& label, UINT id, int style, int width);
  ~vyStatusItem() override;
  vyStatusItem(const vyStatusItem&) = delete;
  vyStatusItem& operator=(const vyStatusItem&) = delete;

  const QString& Label() const { return label_; }
  UINT Id() const { return id_; }
  void SetText(const QString& text);
  QString Text() const;
  CStatusBarPanes* Bar() const { return bar_; }

 private:
  CStatusBarPanes* bar_;
  QString label_;
  UINT id_;
};

// What the data-manager controls share: the status-bar message.
class vydmGlobalData {
 public:
  // Shows a text in the status bar of the active frame (and keeps it).
  static void DisplayStatus(const QString& text, bool beep);
  static QString StatusText();
};
