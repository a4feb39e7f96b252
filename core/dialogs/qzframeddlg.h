// The framed dialog of the module's task windows: the button bar that the
// frame data's task type asks for on its right, the content dialog in the
// rest.  The content answers the frame's queries and runs the bar's
// buttons; the bar's Close asks the frame to close (WM_CLOSE).
//
// `Dlg` is built with the framed dialog as its parent and offers
// CanClose, IsSizable, GetMinimumSize, GetWindowID, GetFirstFocus, GetTitle,
// SetButtonBar, SetButtonCallbacks and InitFailed; `Data` is a
// qzCommonFramedData, which the framed dialog owns.
#pragma once

#include "ccledger/framedtemplates.h"
#include "mfc/dlgtemplate.h"
#include "core/dialogs/qzcommonframeddata.h"
#include "vyprsgate/pressgate.h"

#include <memory>

// The framed dialog's own template (an empty child) in the module library.
constexpr UINT kFramedDialogTemplate = 13018;
HMODULE qzFieldcoreModule();
// The bar the frame data's task type asks for, with its caption; null for a
// type that has none (the framed dialog cannot be made then).  Not created.
std::unique_ptr<CPressgateBase> qzMakeTaskButtonBar(CWnd* parent, const qzCommonFramedData& data);

template <class Dlg, class Data>
class qzFramedDlgBase : public ccFramedDialog<Data> {
 public:
  static constexpr UINT IDD = kFramedDialogTemplate;
  static constexpr int kMarginDlu = 5;

  // The framed dialog's template is found in the module library; the
  // resources in force before come back when its window is made.
  qzFramedDlgBase() : ccFramedDialog<Data>(IDD), savedResources_(AfxGetResourceHandle()) {
    AfxSetResourceHandle(qzFieldcoreModule());
    content_ = std::make_unique<Dlg>(this);
    this->OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
      LayoutChildren();
      return 0;
    });
    // The content hears of its end with the framed dialog's.
    this->OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
      if (content_ && content_->GetSafeHwnd()) content_->SendMessage(WM_DESTROY, 0, 0);
      return 0;
    });
  }
  ~qzFramedDlgBase() override { delete this->FrameData(); }

  // The window and its children; false (no window) when a child failed.
  BOOL Create(UINT templateId, CWnd* parent = nullptr) override {
    if (!ccFramedDialog<Data>::Create(templateId, parent)) return FALSE;
    if (childrenCreated_) return TRUE;
    this->DestroyWindow();
    return FALSE;
  }

  BOOL OnInitDialog() override {
    AfxSetResourceHandle(savedResources_);
    ccFramedDialog<Data>::OnInitDialog();
    childrenCreated_ = CreateChildren();
    if (childrenCreated_) LayoutChildren();
    return TRUE;
  }
  void OnOK() override {
    if (this->Frame()) (void)this->Frame()->Close(true);
  }
  void OnCancel() override {
    if (this->Frame()) (void)this->Frame()->Close(false);
  }
  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message == WM_KEYDOWN && (message->wParam == VK_F4 || message->wParam == VK_F6) &&
        (GetKeyState(VK_CONTROL) & 0x8000)) {
      return CWnd::PreTranslateMessage(message);
    }
    return ccFramedDialog<Data>::PreTranslateMessage(message);
  }

  bool CanClose() override { return content_->CanClose(); }
  bool IsSizable() const override { return content_->IsSizable(); }
  bool AskBeforeClose() const override { return true; }
  bool GetMinimumSize(bool& inPixels, QSize& size) const override { return content_->GetMinimumSize(inPixels, size); }
  bool GetWindowID(QString& id) const override { return content_->GetWindowID(id); }
  HWND GetFirstFocus() override { return content_->GetFirstFocus(); }
  void GetTitle(QString& title) const override { content_->GetTitle(title); }

  Dlg* Content() const { return content_.get(); }

 protected:
  virtual bool CreateChildren() { return content_->Create(Dlg::IDD, this) && !content_->InitFailed(); }
  // The content fills what the margins leave; `right` pixels are kept free.
  virtual bool LayoutChildren(int right = 0) {
    if (!this->GetSafeHwnd() || !content_->GetSafeHwnd()) return true;
    const QRect client = this->GetClientRect();
    const QSize margin = vyDialogUnit{kMarginDlu, kMarginDlu}.Pixels();
    content_->MoveWindow(margin.width(), margin.height(), client.width() - 2 * margin.width() - right,
                         client.height() - 2 * margin.height(), TRUE);
    return true;
  }

  std::unique_ptr<Dlg> content_;

 private:
  HMODULE savedResources_;
  bool childrenCreated_ = false;
};

template <class Dlg, class Data>
class qzFramedDlg : public qzFramedDlgBase<Dlg, Data> {
  using Base = qzFramedDlgBase<Dlg, Data>;

 public:
  static constexpr int kBarWidthDlu = 105;

  ~qzFramedDlg() override {
    bar_.reset();
    this->content_.reset();  // before the frame data the base deletes
  }
  CPressgateBase* Bar() const { return bar_.get(); }

 protected:
  bool CreateChildren() override {
    const Data* data = this->FrameData();
    if (!data) return false;
    bar_ = qzMakeTaskButtonBar(this, *data);
    if (!bar_) return false;
    bar_->CreateBar();
    bar_->SetRestricted(data->GetMode() == qzCommonFramedData::Restricted);
    const bool barSet = this->content_->SetButtonBar(bar_.get());
    if (auto* common = dynamic_cast<CCommonPressgate*>(bar_.get())) {
      common->SetCallbackByType(pgClose, [this] {
        if (CWnd* frame = this->GetParent()) frame->PostMessage(WM_CLOSE);
      });
      (void)this->content_->SetButtonCallbacks(common);
    }
    bar_->ShowWindow(SW_SHOW);
    return barSet && Base::CreateChildren();
  }
  bool LayoutChildren(int = 0) override {
    if (!bar_ || !bar_->GetSafeHwnd()) return Base::LayoutChildren();
    const QRect client = this->GetClientRect();
    const int width = vyDialogUnit{kBarWidthDlu, 0}.Pixels().width();
    bar_->MoveWindow(client.width() - width, 0, width, client.height(), TRUE);
    return Base::LayoutChildren(width);
  }

 private:
  std::unique_ptr<CPressgateBase> bar_;
};
