/*
 * Asks for the name of a new log and has the manager make the log while the dialog is still open.
 * Each edit decides anew whether OK is enabled; OnOK trims the text and passes it to NewLog, which
 * hands back the design that Design() gives out after IDOK. A refused name keeps the dialog up for
 * another try. SetManager has to be called before OK is pressed, since without a manager no name
 * is accepted.
 */
#include "customlogs/lognamedlg.h"

#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "customlogs/logcolumntype.h"
#include "customlogs/logmanager.h"
#include "customlogs/logmessages.h"
#include "mfc/dlgtemplate.h"

#include <QLineEdit>

namespace {

vyDialogTemplate LogNameTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("New Custom Log - Log Name");
  dialog.size = QSize(186, 62);
  const DWORD control = WS_VISIBLE | WS_TABSTOP;
  dialog.items = {
      {1010, vyControlKind::Text, QRect(7, 9, 50, 10), QStringLiteral("Log name:"), WS_VISIBLE, {}},
      {kLogNameEdit, vyControlKind::Edit, QRect(57, 7, 122, 12), {}, control | WS_BORDER, {}},
      {IDOK, vyControlKind::DefPushButton, QRect(21, 41, 50, 14), QStringLiteral("OK"), control, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(75, 41, 50, 14), QStringLiteral("Cancel"), control, {}},
      {IDHELP, vyControlKind::PushButton, QRect(129, 41, 50, 14), QStringLiteral("Help"), control, {}},
  };
  return dialog;
}

const vyDialogTemplates::Registration logNameTemplate(kLogNameDialog, LogNameTemplate());

}  // namespace

LogNameDlg::LogNameDlg(CWnd* parent) : vyDialog(kLogNameDialog, parent) {
  // OK is offered only for a name that is not blank.
  OnCommandId(kLogNameEdit, [this] {
    // Edits are ignored until OnInitDialog has attached m_Edit, and again once OnCancel has begun
    // to close.
    if (!m_bTracking) return;
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!m_Edit.GetWindowText().trimmed().isEmpty());
  });
}

BOOL LogNameDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  m_nIDHelp = kLogNameDialog;
  if (HICON icon = AppIcon(false)) SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  m_Edit.SubclassDlgItem(kLogNameEdit, this);
  if (auto* line = qobject_cast<QLineEdit*>(m_Edit.GetSafeHwnd())) line->setMaxLength(kLongestLogName);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(IDOK)->SetWindowContextHelpId(1);
  GetDlgItem(IDCANCEL)->SetWindowContextHelpId(2);
  GetDlgItem(IDHELP)->SetWindowContextHelpId(3);
  SetStaticTextHelp(this, kLogNameDialog);
  m_bTracking = true;
  m_Edit.SetFocus();
  return FALSE;  // the focus is set
}

void LogNameDlg::OnOK() {
  m_sName = m_Edit.GetWindowText().trimmed();
  // A name of nothing but spaces trims to empty and ends the dialog as a cancel, before the
  // manager is asked.
  if (m_sName.isEmpty()) {
    OnCancel();
    return;
  }
  if (m_pManager && m_pManager->NewLog(m_sName, m_pDesign) == kLogOk) {
    EndDialog(IDOK);
    return;
  }
  m_Edit.SetFocus();
  // The name is already refused here; this test only picks the message: characters that cannot be
  // kept, else a name in use.
  if (!HasOnlyNameCharacters(m_sName)) {
    ShowBadNameCharacters();
    return;
  }
  (void)ShowLogMessage(kMsgDuplicateLogName, 102, {m_sName}, true);
}

void LogNameDlg::OnCancel() {
  m_bTracking = false;
  EndDialog(IDCANCEL);
}
