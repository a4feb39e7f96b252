#include "vydm/strformatter.h"

#include "mfc/vygetapp.h"

#include <QLineEdit>
#include <QWidget>

void vyStrEditFormatter::Attach(vyEdit& edit) {
  edit.SetFormatter(this);
  if (auto* line = qobject_cast<QLineEdit*>(edit.GetSafeHwnd())) line->setMaxLength(maxLength_);
}

void vyHelp::OnHelp() {
  const DWORD topic = major_ ? (DWORD(major_) << 16) : DWORD(owner_ ? owner_->GetDlgCtrlID() : 0);
  VYGetApp()->HtmlHelp(topic, HH_HELP_CONTEXT);
}

BOOL vyHelp::OnHelpInfo(DWORD contextId) {
  if (contextId == 0) {
    OnHelp();
  } else {
    VYGetApp()->HtmlHelp(contextId, HH_HELP_CONTEXT);
  }
  return TRUE;
}

LRESULT vyHelp::OnHelpHitTest(const QPoint& point) {
  if (!owner_ || !owner_->GetSafeHwnd()) return 0;
  QWidget* child = owner_->GetSafeHwnd()->childAt(point);
  CWnd* control = child ? CWnd::FromHandle(child) : nullptr;
  return control ? static_cast<LRESULT>(control->GetWindowContextHelpId()) : 0;
}
