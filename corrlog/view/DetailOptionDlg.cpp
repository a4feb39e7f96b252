// The options dialog for an item that has a logged entry.
#include "corrlog/view/DetailOptionDlg.h"

#include "ccledger/scrolldialog.h"
#include "com/bstr.h"
#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "mfc/boxkeys.h"
#include "mfc/dlgtemplate.h"
#include "mfc/vygetapp.h"

namespace {

constexpr DWORD kAutoRadioButtonStyle = 0x9;  // BS_AUTORADIOBUTTON
// The dialog id fills the high word and a control id the low word: 1712 << 16 is 0x06B00000, so
// radio 257 gets help id 0x06B00101.
constexpr DWORD kDetailOptionHelpBase = kDetailOptionDialogId << 16;

vyDialogTemplate DetailOptionTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Correspondence Log - Options");
  dialog.size = QSize(262, 96);
  dialog.font = QStringLiteral("MS Shell Dlg");
  const DWORD radio = WS_VISIBLE | WS_TABSTOP | kAutoRadioButtonStyle;
  const DWORD readOnly = WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL;
  // The radio buttons start without text because their wording depends on the entry; OnInitDialog
  // fills it in. Their automatic style lets Windows move the check mark when the user clicks.
  dialog.items = {
      {kNewEntryRadioId, vyControlKind::CheckBox, QRect(10, 9, 242, 10), QString(), radio, {}},
      {kLoggedEntryRadioId, vyControlKind::CheckBox, QRect(10, 23, 242, 10), QString(), radio, {}},
      {0xFFFF, vyControlKind::Text, QRect(10, 42, 44, 8), QStringLiteral("Log date:"), WS_VISIBLE, {}},
      {kLogDateEditId, vyControlKind::Edit, QRect(56, 40, 196, 12), QString(), readOnly, {}},
      {0xFFFF, vyControlKind::Text, QRect(10, 58, 44, 8), QStringLiteral("File name:"), WS_VISIBLE, {}},
      {kFileNameEditId, vyControlKind::Edit, QRect(56, 56, 196, 12), QString(), readOnly, {}},
      {IDOK, vyControlKind::DefPushButton, QRect(94, 76, 50, 14), QStringLiteral("&OK"), WS_VISIBLE | WS_TABSTOP, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(148, 76, 50, 14), QStringLiteral("Cancel"),
       WS_VISIBLE | WS_TABSTOP, {}},
      {IDHELP, vyControlKind::PushButton, QRect(202, 76, 50, 14), QStringLiteral("&Help"), WS_VISIBLE | WS_TABSTOP,
       {}},
  };
  return dialog;
}

// Registered during static initialization, under the same id that the constructor passes to
// vyDialog.
const vyDialogTemplates::Registration detailOptionTemplate(kDetailOptionDialogId, DetailOptionTemplate());

// The cast is unchecked, so pass only the ids of the two radio buttons, and only while the window
// exists.
CButton* Radio(CWnd* dialog, UINT id) { return static_cast<CButton*>(dialog->GetDlgItem(id)); }

}  // namespace

// Reads all it needs from the entry now, so the texts can be asked for before any window exists
// and the entry is not kept. A null entry or a failed read leaves the initial values standing; a
// zero date, for instance, gives an empty log date.
CDetailOptionDlg::CDetailOptionDlg(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions, CWnd* parent)
    : vyDialog(kDetailOptionDialogId, parent) {
  LONG type = 0;
  if (entry) (void)entry->get_EntryType(&type);
  itemWord_ = type == kEntryFromEmail ? QStringLiteral("email") : QStringLiteral("document");
  verb_ = MayChangeLoggedEntries(permissions) ? QStringLiteral("Change") : QStringLiteral("View");
  DATE date = 0;
  DATE time = 0;
  CComBSTR fileName;
  if (entry) {
    (void)entry->get_Date(&date);
    (void)entry->get_Time(&time);
    (void)entry->get_FileName(&fileName);
  }
  logDate_ = LogDateText(date, time);
  fileName_ = fileName.ToQString();
  OnCommandId(IDHELP, [] { VYGetApp()->HtmlHelp(kDetailOptionHelpBase + kDetailOptionDialogId, HH_HELP_CONTEXT); });
  // A click records the choice at once; OnOK reads the buttons again before the dialog closes.
  OnCommandId(kNewEntryRadioId, [this] { option_ = LoggedEntryOption::kNewEntry; });
  OnCommandId(kLoggedEntryRadioId, [this] { option_ = LoggedEntryOption::kChangeLogged; });
}

QString CDetailOptionDlg::NewEntryText() const {
  return QStringLiteral("Create a new log entry for this %1.").arg(itemWord_);
}

// With "Change" and "email" this gives "Change a previously logged entry for this email."
QString CDetailOptionDlg::LoggedEntryText() const {
  return QStringLiteral("%1 a previously logged entry for this %2.").arg(verb_, itemWord_);
}

BOOL CDetailOptionDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  // It asks what to do with the item: a key pressed before it showed is no
  // answer.
  vyTakeAsBox(GetSafeHwnd());
  if (HICON icon = AppIcon(true)) SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  GetDlgItem(kNewEntryRadioId)->SetWindowText(NewEntryText());
  GetDlgItem(kLoggedEntryRadioId)->SetWindowText(LoggedEntryText());
  GetDlgItem(kLogDateEditId)->SetWindowText(logDate_);
  GetDlgItem(kFileNameEditId)->SetWindowText(fileName_);
  for (const UINT id : {kNewEntryRadioId, kLoggedEntryRadioId, kLogDateEditId, kFileNameEditId})
    GetDlgItem(id)->SetWindowContextHelpId(kDetailOptionHelpBase | id);
  SetStaticTextHelp(this, kDetailOptionDialogId);
  // A new entry is the preset answer, so OK without a click logs the item again. From here on
  // Option() is not kNone even after Cancel; callers must look at DoModal's result first.
  Choose(LoggedEntryOption::kNewEntry);
  return TRUE;
}

// Sets both buttons, because checking a radio button from code does not clear its neighbour as a
// click does.
void CDetailOptionDlg::Choose(LoggedEntryOption option) {
  option_ = option;
  Radio(this, kNewEntryRadioId)->SetCheck(option == LoggedEntryOption::kNewEntry ? 1 : 0);
  Radio(this, kLoggedEntryRadioId)->SetCheck(option == LoggedEntryOption::kChangeLogged ? 1 : 0);
}

void CDetailOptionDlg::OnOK() {
  // The radio buttons' state is what the user sees; it decides.
  if (Radio(this, kLoggedEntryRadioId)->GetCheck()) {
    option_ = LoggedEntryOption::kChangeLogged;
  } else if (Radio(this, kNewEntryRadioId)->GetCheck()) {
    option_ = LoggedEntryOption::kNewEntry;
  }
  // With neither button checked the earlier choice stands; if there is none, the dialog stays
  // open.
  if (option_ == LoggedEntryOption::kNone) return;
  vyDialog::OnOK();
}

// The helper sees the message first and its answer is dropped, so the base class handles the
// message in whatever form the helper left it.
BOOL CDetailOptionDlg::PreTranslateMessage(MSG* message) {
  (void)TranslateReturnToTab(message);
  return vyDialog::PreTranslateMessage(message);
}
