/*
 * Fills a frame window with a button bar on the left and scrollable content beside it, and
 * connects the two. Build makes the client, bar and content in that order, then hands the bar to
 * the content before document buttons are registered or updated. Afterwards bar clicks arrive in
 * OnBarCommand, which calls the matching content handler and refreshes the button states. Closing
 * goes through the frame, which asks the content's CanCloseNow.
 */
#include "core/dialogs/qzframedwindow.h"

#include "core/dialogs/qzdocumentdlgbase.h"
#include "core/dialogs/qzframeddlg.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollArea>

qzFramedWindow::qzFramedWindow(CFrameWnd* frame, const qzCommonFramedData& data) : frame_(frame), data_(data) {}

qzFramedWindow* qzFramedWindow::Build(CFrameWnd* frame, const qzCommonFramedData& data,
                                      std::unique_ptr<qzScrollDlgBase> content, UINT templateId) {
  if (!frame || !frame->MainWindow() || !content) return nullptr;
  // No one here deletes the client: it is handed to the frame and deletes itself in
  // OnWindowDestroyed.
  auto* client = new qzFramedWindow(frame, data);
  auto* window = new QWidget;
  window->setObjectName(QStringLiteral("qzFramedWindow"));
  client->TakeWindow(window, nullptr, 0, WS_VISIBLE);
  frame->SetClient(client);
  auto* row = new QHBoxLayout(window);
  row->setContentsMargins(0, 0, 0, 0);
  client->MakeBar();
  if (client->bar_) row->addWidget(client->bar_->GetSafeHwnd());
  client->area_ = new QScrollArea(window);
  client->area_->setWidgetResizable(false);
  row->addWidget(client->area_, 1);
  // The content's parent is the client, whose parent is the frame.
  client->content_ = std::move(content);
  if (!client->content_->CreateContentDialog(templateId, client)) return client;
  client->area_->setWidget(client->content_->GetSafeHwnd());
  client->content_->GetSafeHwnd()->show();
  frame->SetWindowText(data.FrameTitle());
  if (client->bar_) {
    // Must precede _RegisterSuperTargets and UpdateButtonEnabledState, which find their buttons
    // through the bar stored by this call.
    if (auto* bar = dynamic_cast<CCommonPressgate*>(client->bar_.get())) client->content_->SpecializeButtons(bar);
  }
  if (auto* document = dynamic_cast<qzDocumentDlgBase*>(client->content_.get())) {
    document->_RegisterSuperTargets();
    document->UpdateButtonEnabledState();
  }
  // The frame asks the content before it closes.
  frame->SetCanClose([client] { return !client->content_ || client->content_->CanCloseNow(); });
  return client;
}

void qzFramedWindow::MakeBar() {
  bar_ = qzMakeTaskButtonBar(this, data_);
  if (!bar_) return;
  bar_->CreateBar();
  bar_->SetRestricted(data_.IsRestricted());
  bar_->SetCommandTarget([this](UINT id) { OnBarCommand(id); });
}

void qzFramedWindow::OnBarCommand(UINT id) {
  qzScrollDlgBase* content = content_.get();
  if (!content || !bar_) return;
  auto* document = dynamic_cast<qzDocumentDlgBase*>(content);
  switch (bar_->TypeOfButtonID(id)) {
    case pgNew: content->OnNewButton(); break;
    case pgFind: content->OnFindButton(); break;
    case pgSave: content->OnSaveButton(); break;
    case pgCancel: content->OnCancelButton(); break;
    case pgDelete: content->OnDeleteButton(); break;
    case pgPrevious: content->OnPrevButton(); break;
    case pgNext: content->OnNextButton(); break;
    case pgAttachments:
      if (document) document->OnAttachmentsButton();
      break;
    case pgClose:
      content->OnCloseButton();
      // Posted, not sent, so this handler returns before the frame starts to close. The button
      // refresh is skipped on this path.
      frame_->PostMessage(WM_CLOSE);  // the frame asks CanCloseNow
      return;
    default: break;
  }
  AfterCommand();
}

// Keys pressed while a bar button has the focus are offered to the content, so its shortcuts work
// there too. Messages for windows outside the bar are left alone.
BOOL qzFramedWindow::PreTranslateMessage(MSG* message) {
  QWidget* bar = bar_ ? bar_->GetSafeHwnd() : nullptr;
  if (!content_ || !bar || !message->hwnd || !bar->isAncestorOf(message->hwnd)) return FALSE;
  return content_->PreTranslateMessage(message);
}

void qzFramedWindow::AfterCommand() {
  if (auto* document = dynamic_cast<qzDocumentDlgBase*>(content_.get())) document->UpdateButtonEnabledState();
}

// The client's window goes only with the frame's, whose object (and its
// question to this client) is gone by then.
void qzFramedWindow::OnWindowDestroyed() { delete this; }
