/*
 * Asks what to do with a typed contact that matched nothing: create a company, create a person or
 * pick an existing contact. The dialog template is registered during static initialization, so it
 * is in place before a dialog is built by its id. Opening the dialog narrows the choices by the
 * user's rights and moves the preselected choice off a refused one, and OK reads the buttons back
 * into m_nChoice. The rights check is a free function that also tells "refused" from "could not be
 * asked".
 */
#include "core/contacts/selectnewcontacttype.h"

#include "com/bstr.h"
#include "core/fieldcoreconstants.h"
#include "core/suite/qzsuitemanager.h"
#include "mfc/dlgtemplate.h"
#include "mfc/boxkeys.h"
#include "mfc/vygetapp.h"
#include "suite/vyAuthInterfaces.h"

#include <QLabel>

namespace {

constexpr DWORD kAutoRadioButtonStyle = 0x9;  // BS_AUTORADIOBUTTON

// Positions are in the template's own units: the text spans 7 to 228 of the 235 width, leaving 7
// on either side, and the Help button ends at 228 too.
vyDialogTemplate SelectNewContactTypeTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Create a contact?");
  dialog.size = QSize(235, 99);
  const DWORD radio = WS_VISIBLE | WS_TABSTOP | kAutoRadioButtonStyle;
  dialog.items = {
      {0xFFFF, vyControlKind::Text, QRect(7, 7, 221, 23),
       "You have entered a contact that does not match an existing contact. Would you like to:", WS_VISIBLE, {}},
      {qzNewCompanyRadioId, vyControlKind::CheckBox, QRect(29, 32, 175, 10), "Create a new Company contact?", radio, {}},
      {qzNewPersonRadioId, vyControlKind::CheckBox, QRect(29, 45, 175, 10), "Create a new Person contact?", radio, {}},
      {qzSelectExistingRadioId, vyControlKind::CheckBox, QRect(29, 58, 175, 10), "Select an existing contact?", radio,
       {}},
      {IDOK, vyControlKind::DefPushButton, QRect(70, 78, 50, 14), "&OK", WS_VISIBLE | WS_TABSTOP, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(124, 78, 50, 14), "Cancel", WS_VISIBLE | WS_TABSTOP, {}},
      {IDHELP, vyControlKind::PushButton, QRect(178, 78, 50, 14), "&Help", WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

const vyDialogTemplates::Registration selectNewContactTypeTemplate(qzSelectNewContactTypeDialogId,
                                                                   SelectNewContactTypeTemplate());

CButton* Radio(CWnd* dialog, UINT id) { return static_cast<CButton*>(dialog->GetDlgItem(id)); }

}  // namespace

// The right is asked as a task named by its number, so 12 becomes "QZ:12". An empty result means
// that there was no security manager or that the call failed; false means that it answered no. The
// null test comes before HasAccess, so the pointer is not used when empty.
std::optional<bool> qzHoldsContactRight(long right) {
  CComPtr<ISecurity> security;
  VARIANT_BOOL held = VARIANT_FALSE;
  if (qzVYOrmoSuiteManager::GetSecurityManager(security) != S_OK || !security ||
      security->HasAccess(CComBSTR(QStringLiteral("QZ:%1").arg(right)), CComBSTR(QStringLiteral("XS_TASK")), &held) !=
          S_OK)
    return std::nullopt;
  return held == VARIANT_TRUE;
}

// The preselected choice is the existing contact when there are matches, else a new company;
// OnInitDialog may still change it.
SelectNewContactType::SelectNewContactType(CWnd* parent, BOOL matchesExist)
    : vyDialog(qzSelectNewContactTypeDialogId, parent),
      m_bMatchesExist(matchesExist != FALSE),
      m_nChoice(matchesExist ? kSelectExisting : kNewCompany) {
  OnCommandId(IDHELP, [] { VYGetApp()->HtmlHelp(kHelpContextBase + qzSelectNewContactTypeDialogId, HH_HELP_CONTEXT); });
}

BOOL SelectNewContactType::OnInitDialog() {
  vyDialog::OnInitDialog();
  // A question: what was typed before it showed is no answer to it.
  vyTakeAsBox(GetSafeHwnd());
  // The question runs over two lines, as a static text of the template does.
  if (QWidget* window = GetSafeHwnd())
    for (QLabel* text : window->findChildren<QLabel*>()) text->setWordWrap(true);
  if (!m_bMatchesExist) Radio(this, qzSelectExistingRadioId)->ShowWindow(SW_HIDE);
  const std::optional<bool> mayAddCompany = qzHoldsContactRight(kAddCompanyRight);
  // No answer counts as a refusal. The company test must come before the person test, because the
  // choice falls step by step: with both refused it goes from company to person here, then from
  // person to existing below.
  if (!mayAddCompany.value_or(false)) {
    Radio(this, qzNewCompanyRadioId)->EnableWindow(FALSE);
    if (m_nChoice == kNewCompany) m_nChoice = kNewPerson;
  }
  // The person right is asked only of a security that answered the first.
  const std::optional<bool> mayAddPerson = mayAddCompany ? qzHoldsContactRight(kAddPersonRight) : std::nullopt;
  if (!mayAddPerson.value_or(false)) {
    Radio(this, qzNewPersonRadioId)->EnableWindow(FALSE);
    if (m_nChoice == kNewPerson) m_nChoice = kSelectExisting;
  }
  // The buttons are set last, once the choice has settled.
  CheckChoice();
  return TRUE;
}

void SelectNewContactType::CheckChoice() {
  // The button to check is found by adding the choice to the first id, so the three ids must be
  // consecutive and in the order of the choice values: a choice of 1 checks the id one above
  // qzNewCompanyRadioId. The other two are cleared in the same pass.
  for (const UINT id : {qzNewCompanyRadioId, qzNewPersonRadioId, qzSelectExistingRadioId})
    Radio(this, id)->SetCheck(id == qzNewCompanyRadioId + static_cast<UINT>(m_nChoice) ? 1 : 0);
}

void SelectNewContactType::OnOK() {
  if (Radio(this, qzNewCompanyRadioId)->GetCheck()) {
    m_nChoice = kNewCompany;
  } else if (Radio(this, qzNewPersonRadioId)->GetCheck()) {
    m_nChoice = kNewPerson;
  } else {
    // Reached also when no button is checked, so existing is the fallback.
    m_nChoice = kSelectExisting;
  }
  vyDialog::OnOK();
}
