// Task frames that host one dialog: the frame asks its dialog (a
// ccFramedDialog) for its title, window id, minimum size and whether it may
// close, and keeps the dialog filling its client area.
//
//   ccFrameBase                         what a framed dialog knows of its frame
//   ccFrameCommon<Dlg, Data>            owns the dialog, closes through it
//   ccModelessFrame<Dlg, Data>          a task's child frame (deletes itself
//                                       when its window is destroyed)
//   ccModalFrame<Dlg, Data>             a modal window around the dialog; its
//                                       DoModal answers 1 or 2 when the dialog
//                                       closed itself through Close (asking
//                                       first or not), 8 after the close box
//   ccFramedDialog<Data>                base of the dialogs; Data is the
//                                       frame data (the task, for tasks)
//
// A dialog class names its template with a static `IDD`.
#pragma once

#include "ccledger/mdichildwnd.h"
#include "mfc/afxframe.h"
#include "mfc/keysrest.h"

#include <QSize>
#include <QString>
#include <memory>

class vyPersistWindowState;

class ccFrameBase {
 public:
  virtual ~ccFrameBase() = default;
  virtual bool IsModal() const = 0;
  // Closes the frame; with `ask`, only when the dialog's CanClose agrees.
  virtual bool Close(bool ask) = 0;
};

// Posted by a framed dialog to itself after its start-up: puts the focus on
// its first control.
constexpr UINT ccWM_FOCUS_FIRST = WM_USER + 1;

template <class Data>
class ccFramedDialog : public vyDialog {
 public:
  explicit ccFramedDialog(UINT templateId) : vyDialog(templateId) {
    OnMessage(ccWM_FOCUS_FIRST, [this](WPARAM, LPARAM) -> LRESULT {
      FocusFirst();
      return 0;
    });
  }

  Data* FrameData() const { return frameData_; }
  ccFrameBase* Frame() const { return frame_; }
  void SetFrameData(Data* data) { frameData_ = data; }
  void SetFrame(ccFrameBase* frame) { frame_ = frame; }
  // Whether the owning frame is modal.
  BOOL IsModal() const { return frame_ && frame_->IsModal() ? TRUE : FALSE; }

  // The frame's queries, with the answers of a dialog that says nothing.
  virtual bool CanClose() { return true; }
  virtual bool IsSizable() const { return false; }
  virtual bool AskBeforeClose() const { return true; }
  virtual bool GetMinimumSize(bool& inPixels, QSize& size) const {
    (void)inPixels;
    (void)size;
    return false;
  }
  virtual bool GetWindowID(QString& id) const {
    (void)id;
    return false;
  }
  virtual HWND GetFirstFocus() { return nullptr; }
  virtual void OnFrameActivate() {}
  virtual void OnFrameDeactivate() {}
  virtual void GetTitle(QString& title) const { title.clear(); }

  // The focus is placed once the dialog is up (ccWM_FOCUS_FIRST).
  BOOL OnInitDialog() override {
    vyDialog::OnInitDialog();
    PostMessage(ccWM_FOCUS_FIRST, 0, 0);
    return FALSE;
  }

  // Escape cancels a dialog of a modal frame only.
  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE && IsModal()) {
      OnCancel();
      return TRUE;
    }
    return vyDialog::PreTranslateMessage(message);
  }

 private:
  void FocusFirst() {
    HWND first = GetFirstFocus();
    CWnd* control = first ? CWnd::FromHandle(first) : GetNextDlgTabItem(nullptr);
    if (!control) return;
    if (CWnd* parent = control->GetParent()) {
      parent->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->GetSafeHwnd()), TRUE);
    }
  }

  Data* frameData_ = nullptr;
  ccFrameBase* frame_ = nullptr;
};

template <class Dlg, class Data>
class ccFrameCommon : public ccFrameBase {
 public:
  explicit ccFrameCommon(Data* data) {
    if (data) dialog_.SetFrameData(data);
    dialog_.SetFrame(this);
  }

  bool Close(bool ask) override {
    if (ask && !dialog_.CanClose()) {
      // Kept open: the keys go back where they rested (the question put
      // them on the Close button).
      vyKeysRest::GiveBack(dialog_.GetSafeHwnd());
      return false;
    }
    DestroyFrame();
    return true;
  }
  Dlg& FramedDialog() { return dialog_; }

 protected:
  virtual void DestroyFrame() = 0;
  virtual void ApplySizable() = 0;
  virtual void ApplyMinimumSize() = 0;
  virtual void ApplyWindowID() = 0;

  Dlg dialog_;
};

template <class Dlg, class Data>
class ccModelessFrame : public ccMDIChildWndBase, public ccFrameCommon<Dlg, Data> {
  using Common = ccFrameCommon<Dlg, Data>;

 public:
  explicit ccModelessFrame(Data* data) : Common(data) {
    ApplySizable();
    ApplyMinimumSize();
    ApplyWindowID();
    OnMessage(WM_SIZE, [this](WPARAM, LPARAM size) -> LRESULT {
      const int width = LOWORD(static_cast<WPARAM>(size)), height = HIWORD(static_cast<WPARAM>(size));
      OnSize(width, height);
      if (this->dialog_.GetSafeHwnd()) this->dialog_.MoveWindow(0, 0, width, height, TRUE);
      return 0;
    });
    OnMessage(WM_NCACTIVATE, [this](WPARAM active, LPARAM) -> LRESULT {
      if (active) {
        this->dialog_.OnFrameActivate();
      } else {
        this->dialog_.OnFrameDeactivate();
      }
      return TRUE;
    });
    OnMessage(WM_SYSCOMMAND, [this](WPARAM command, LPARAM) -> LRESULT {
      if ((command & 0xFFF0) != SC_CLOSE) return 0;
      if (this->dialog_.AskBeforeClose()) {
        CloseAsked();
      } else {
        DestroyWindow();
      }
      return 0;
    });
    OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
      CloseAsked();
      return 0;
    });
    // Before the program ends the dialog asks what its close would ask.
    OnMessage(WM_QUERYENDSESSION, [this](WPARAM, LPARAM) -> LRESULT {
      this->SetEndAgreed(this->dialog_.CanClose());
      return this->EndAgreed() ? TRUE : FALSE;
    });
    OnMessage(WM_ENDSESSION, [this](WPARAM ending, LPARAM) -> LRESULT {
      this->SetEndAgreed(ending != FALSE);
      return 0;
    });
  }

  bool IsModal() const override { return false; }

  // The dialog's window is told first that it goes (WM_DESTROY), then the
  // frame's; the dialog's window is deleted with the frame's.
  BOOL DestroyWindow() override {
    if (IsDestroying() || !GetSafeHwnd()) return FALSE;
    if (this->dialog_.GetSafeHwnd()) {
      this->dialog_.SendMessage(WM_DESTROY, 0, 0);
      this->dialog_.ShowWindow(SW_HIDE);
    }
    return ccMDIChildWndBase::DestroyWindow();
  }

  int OnCreate(CREATESTRUCT* create) override {
    if (ccMDIChildWndBase::OnCreate(create) == -1) return -1;
    if (!this->dialog_.Create(Dlg::IDD, this)) return -1;
    if (!RestoredWindowState()) {
      SizeToClient(&this->dialog_);
      // A window of its own opens over the window it was opened from.
      if (GetSafeHwnd()->isWindow()) CenterWindow();
    }
    QString title;
    this->dialog_.GetTitle(title);
    SetWindowText(title.trimmed());  // a title ends with its last word
    const QRect client = GetClientRect();
    this->dialog_.MoveWindow(0, 0, client.width(), client.height(), TRUE);
    this->dialog_.ShowWindow(SW_SHOW);
    return 0;
  }

 protected:
  void DestroyFrame() override { DestroyWindow(); }
  void ApplySizable() override {
    if (this->dialog_.IsSizable()) SetSizable(true);
  }
  void ApplyMinimumSize() override {
    bool inPixels = false;
    QSize size;
    if (!this->dialog_.GetMinimumSize(inPixels, size)) return;
    if (inPixels) {
      SetMinimumSize(size);
    } else {
      SetMinimumSize(vyDialogUnit{size.width(), size.height()});
    }
  }
  void ApplyWindowID() override {
    QString id;
    if (!this->dialog_.GetWindowID(id)) return;
    const QString previous = GetWindowID();
    SetWindowID(previous.isEmpty() ? id : id + QLatin1Char(':') + previous);
  }

 private:
  // WM_CLOSE: the frame closes only when its dialog agrees (or agreed to
  // the program's end).
  void CloseAsked() {
    if (this->EndAgreed() || this->dialog_.CanClose()) OnClose();
  }
};

// What the modal frame does whatever dialog it hosts: a modal window made
// from an in-memory template that holds only its style.
class ccModalFrameWindow : public vyDialog {
 public:
  static constexpr DWORD kTemplateStyle = 0x02C82080;  // caption, system menu, modal frame, context help, clip children
  static constexpr int kEndedByCloseBox = 8;

  explicit ccModalFrameWindow(CWnd* parent);
  ~ccModalFrameWindow() override;
  // Runs the frame and answers its end code.
  INT_PTR DoModal() override;
  DWORD TemplateStyle() const { return style_; }
  QSize MinimumSize() const { return minimumSize_; }
  const QString& WindowId() const { return windowId_; }
  int EndCode() const { return endCode_; }

 protected:
  BOOL OnInitDialog() override;
  void FinishModal();
  void MakeSizable();
  void SetMinimumSizeInPixels(const QSize& size) { minimumSize_ = size; }
  void PrependWindowId(const QString& id);
  void SetEndCode(int code) { endCode_ = code; }
  virtual CDialog& Hosted() = 0;
  virtual bool HostedCanClose() = 0;
  virtual bool HostedAsksBeforeClose() const = 0;
  virtual QString HostedTitle() const = 0;
  virtual void HostedActivated(bool active) = 0;
  virtual UINT HostedTemplate() const = 0;

 private:
  void CloseAsked();

  CWnd* parent_;
  QSize minimumSize_;  // pixels; empty: none
  DWORD style_ = kTemplateStyle;
  int endCode_ = 2;
  std::unique_ptr<vyPersistWindowState> windowState_;
  QString windowId_;
};

template <class Dlg, class Data>
class ccModalFrame : public ccModalFrameWindow, public ccFrameCommon<Dlg, Data> {
  using Common = ccFrameCommon<Dlg, Data>;

 public:
  ccModalFrame(CWnd* parent, Data* data) : ccModalFrameWindow(parent), Common(data) {
    ApplySizable();
    ApplyMinimumSize();
    ApplyWindowID();
  }

  bool IsModal() const override { return true; }
  bool Close(bool ask) override {
    SetEndCode(ask ? 1 : 2);
    return Common::Close(ask);
  }

 protected:
  void DestroyFrame() override { FinishModal(); }
  void ApplySizable() override {
    if (this->dialog_.IsSizable()) MakeSizable();
  }
  void ApplyMinimumSize() override {
    bool inPixels = false;
    QSize size;
    if (!this->dialog_.GetMinimumSize(inPixels, size)) return;
    SetMinimumSizeInPixels(inPixels ? size : vyDialogUnit{size.width(), size.height()}.Pixels());
    MakeSizable();
  }
  void ApplyWindowID() override {
    QString id;
    if (this->dialog_.GetWindowID(id)) PrependWindowId(id);
  }
  CDialog& Hosted() override { return this->dialog_; }
  bool HostedCanClose() override { return this->dialog_.CanClose(); }
  bool HostedAsksBeforeClose() const override { return this->dialog_.AskBeforeClose(); }
  QString HostedTitle() const override {
    QString title;
    this->dialog_.GetTitle(title);
    return title;
  }
  void HostedActivated(bool active) override {
    if (active) {
      this->dialog_.OnFrameActivate();
    } else {
      this->dialog_.OnFrameDeactivate();
    }
  }
  UINT HostedTemplate() const override { return this->dialog_.TemplateId(); }
};
