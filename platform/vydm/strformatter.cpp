#include "vydm/strformatter.h"

#include "mfc/afxdlg.h"
#include "mfc/vygetapp.h"
#include "vydm/pastewatch.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>

vyButton::vyButton() {
  OnMessage(vyWM_CHILDKILLFOCUS, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(vyWM_CHILDKILLFOCUS, wParam, lParam) : 0;
  });
}

void vyStrEditFormatter::Attach(vyEdit& edit) {
  edit.SetFormatter(this);
  // A paste cut to the length is said (a line says so on its own).
  vydmPasteWatch* watch = vydmPasteWatch::Of(edit.GetSafeHwnd());
  if (auto* line = qobject_cast<QLineEdit*>(edit.GetSafeHwnd())) line->setMaxLength(maxLength_);
  auto* text = qobject_cast<QPlainTextEdit*>(edit.GetSafeHwnd());
  if (!text) return;
  // A multi-line edit has no length of its own: what goes beyond is cut
  // off again, the cursor kept where it was.
  const int maxLength = maxLength_;
  QObject::connect(text, &QPlainTextEdit::textChanged, text, [text, maxLength, watch] {
    const QString value = text->toPlainText();
    if (value.size() <= maxLength) return;
    if (watch->Pasting()) watch->SayCut(maxLength);
    QTextCursor cursor = text->textCursor();
    const int position = std::min(cursor.position(), maxLength);
    text->setPlainText(value.left(maxLength));
    cursor = text->textCursor();
    cursor.setPosition(position);
    text->setTextCursor(cursor);
  });
}

namespace {

// The help id of a window without a major help id of its own: a dialog's
// (its template's, as a dialog has by default), else the control's id.
DWORD OwnHelpId(CWnd* owner) {
  if (const auto* dialog = dynamic_cast<const CDialog*>(owner)) return dialog->HelpId();
  return owner ? DWORD(owner->GetDlgCtrlID()) : 0;
}

}  // namespace

void vyHelp::OnHelp() {
  VYGetApp()->HtmlHelp((major_ ? DWORD(major_) : OwnHelpId(owner_)) << 16, HH_HELP_CONTEXT);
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
