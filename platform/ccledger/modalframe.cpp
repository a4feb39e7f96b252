/*
 * Runs a modal window around one hosted dialog. DoModal builds the template from the style
 * gathered so far, OnInitDialog creates the hosted dialog inside it and settles the size, and the
 * message handlers keep the dialog filling the client area and pass activation on. FinishModal
 * saves the placement and ends the dialog with endCode_, so the code has to be set before it is
 * called.
 */
#include "ccledger/framedtemplates.h"

#include "vydm/windowstate.h"

#include <QDialog>

ccModalFrameWindow::ccModalFrameWindow(CWnd* parent) : vyDialog(0, parent), parent_(parent) {
  // The title bar's close box: the end code says so, and the dialog is
  // asked first when it wants to be.
  OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
    // Set before the dialog is asked, and kept if it refuses; a later Close overwrites it with 1
    // or 2.
    endCode_ = kEndedByCloseBox;
    if (HostedAsksBeforeClose()) {
      CloseAsked();
    } else {
      FinishModal();
    }
    return 0;
  });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    CDialog& dialog = Hosted();
    if (dialog.GetSafeHwnd()) {
      const QRect client = GetClientRect();
      dialog.MoveWindow(0, 0, client.width(), client.height());
      dialog.Invalidate();
    }
    return 0;
  });
  OnMessage(WM_NCACTIVATE, [this](WPARAM active, LPARAM) -> LRESULT {
    HostedActivated(active != FALSE);
    return TRUE;
  });
}

ccModalFrameWindow::~ccModalFrameWindow() = default;

// Only changes the stored style, which DoModal reads when it builds the template, so a call after
// that has no effect on the open window. Calling it twice is harmless.
void ccModalFrameWindow::MakeSizable() { style_ = (style_ & ~DS_MODALFRAME) | WS_THICKFRAME; }

void ccModalFrameWindow::PrependWindowId(const QString& id) {
  // Prepending "A" to "B" gives "A:B"; the result is the key of the stored placement.
  windowId_ = windowId_.isEmpty() ? id : id + QLatin1Char(':') + windowId_;
}

INT_PTR ccModalFrameWindow::DoModal() {
  vyDialogTemplate frame;  // the style alone: no controls, no size, no title
  frame.style = style_;
  frame.size = QSize(0, 0);
  InitModalIndirect(frame, parent_);
  (void)vyDialog::DoModal();
  // The base class's result is dropped; endCode_ starts at 2, which is the answer when nothing
  // else set it.
  return endCode_;
}

BOOL ccModalFrameWindow::OnInitDialog() {
  vyDialog::OnInitDialog();
  CDialog& dialog = Hosted();
  QDialog* window = Dialog();
  if (!dialog.Create(HostedTemplate(), this)) return FALSE;
  if (!minimumSize_.isEmpty()) window->setMinimumSize(minimumSize_);
  // Read before the hosted dialog is stretched to the client area, while it still has the size it
  // was created with.
  const QSize around = dialog.GetSafeHwnd()->size();
  bool placed = false;
  if (!windowId_.isEmpty()) {
    windowState_ = std::make_unique<vyPersistWindowState>(this, windowId_);
    placed = windowState_->Restore();
  }
  if (!placed) window->resize(minimumSize_.isEmpty() ? around : around.expandedTo(minimumSize_));
  const QRect client = GetClientRect();
  dialog.MoveWindow(0, 0, client.width(), client.height());
  SetWindowText(HostedTitle().trimmed());  // a title ends with its last word
  dialog.ShowWindow(SW_SHOW);
  return TRUE;
}

void ccModalFrameWindow::CloseAsked() {
  if (GetSafeHwnd() && HostedCanClose()) FinishModal();
}

void ccModalFrameWindow::FinishModal() {
  if (!GetSafeHwnd()) return;
  // A minimized window is not saved, so the last normal placement stays stored.
  if (windowState_ && !IsIconic()) windowState_->Save();
  EndDialog(endCode_);
}
