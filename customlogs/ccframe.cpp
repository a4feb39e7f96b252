/*
 * Runs a hosted child dialog inside a modal window built from a style-only template. DoModal
 * starts the window, OnInitDialog creates the child and settles the size, and the message handlers
 * keep the child filling the client area and handle the close box. FinishModal ends the run with
 * m_nEndCode.
 */
#include "customlogs/ccframe.h"

#include "customlogs/eventwatch.h"

#include <QDialog>
#include <QEvent>

ccModalFrameWindow::ccModalFrameWindow(CWnd* parent) : vyDialog(0, parent), m_pParent(parent) {
  // The title bar's close box: the end code says so, and the dialog is
  // asked first when it wants to be.
  OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
    // Set before asking: if the dialog refuses, a later Close on the modal frame overwrites it
    // with 1 or 2.
    m_nEndCode = kEndedByCloseBox;
    if (HostedAsksBeforeClose()) {
      OnClose();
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
}

ccModalFrameWindow::~ccModalFrameWindow() = default;

// Must run before DoModal, which copies the style into the template.
void ccModalFrameWindow::MakeSizable() { m_dwStyle = (m_dwStyle & ~DS_MODALFRAME) | WS_THICKFRAME; }

INT_PTR ccModalFrameWindow::DoModal() {
  vyDialogTemplate frame;  // the style alone: no controls, no size, no title
  frame.style = m_dwStyle;
  frame.size = QSize(0, 0);
  InitModalIndirect(frame, m_pParent);
  (void)vyDialog::DoModal();
  return m_nEndCode;
}

BOOL ccModalFrameWindow::OnInitDialog() {
  vyDialog::OnInitDialog();
  CDialog& dialog = Hosted();
  QDialog* window = Dialog();
  if (!dialog.Create(HostedTemplate(), this)) return FALSE;
  if (!m_MinimumSize.isEmpty()) window->setMinimumSize(m_MinimumSize);
  // Read before the child is stretched to the client area. A 300x200 child with a 400x150 minimum
  // opens at 400x200.
  const QSize around = dialog.GetSafeHwnd()->size();
  bool placed = false;
  if (!m_sWindowId.isEmpty()) {
    m_pWindowState = std::make_unique<vyPersistWindowState>(this, m_sWindowId);
    placed = m_pWindowState->Restore();
  }
  if (!placed) window->resize(m_MinimumSize.isEmpty() ? around : around.expandedTo(m_MinimumSize));
  const QRect client = GetClientRect();
  dialog.MoveWindow(0, 0, client.width(), client.height());
  WatchEvents(window, [this](QEvent::Type type) {
    if (type == QEvent::WindowActivate) HostedActivated(true);
    if (type == QEvent::WindowDeactivate) HostedActivated(false);
  });
  SetWindowText(HostedTitle());
  dialog.ShowWindow(SW_SHOW);
  return TRUE;
}

void ccModalFrameWindow::OnClose() {
  if (GetSafeHwnd() && HostedCanClose()) FinishModal();
}

void ccModalFrameWindow::FinishModal() {
  if (!GetSafeHwnd()) return;
  // A minimized window keeps its previously saved placement.
  if (m_pWindowState && !IsIconic()) m_pWindowState->Save();
  EndDialog(m_nEndCode);
}
