#include "core/dialogs/qzwindowhelpers.h"

#include "mfc/afxwin.h"

#include <QLabel>

void RestoreIfMinimized(CWnd* window) {
  for (CWnd* current = window; current && current->GetSafeHwnd(); current = current->GetParent()) {
    if (current->IsIconic()) {
      current->ShowWindow(SW_RESTORE);
      return;
    }
    if (current->GetSafeHwnd()->isWindow()) return;
  }
}

void SetStaticTextHelp(CWnd* parent, unsigned int major) {
  if (!parent || !parent->GetSafeHwnd()) return;
  const QList<QWidget*> children = parent->GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (qsizetype at = 0; at < children.size(); ++at) {
    if (!qobject_cast<QLabel*>(children[at])) continue;
    CWnd* text = CWnd::FromHandle(children[at]);
    if (text->GetWindowContextHelpId() != 0 || at + 1 >= children.size()) continue;
    QWidget* next = children[at + 1];
    CWnd* control = CWnd::FromHandle(next);
    if (qobject_cast<QLabel*>(next) || control->GetDlgCtrlID() == 0) continue;
    text->SetWindowContextHelpId((static_cast<DWORD>(major) << 16) | (control->GetDlgCtrlID() & 0xFFFF));
  }
}
