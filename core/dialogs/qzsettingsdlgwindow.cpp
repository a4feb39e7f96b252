// The window of the settings dialog: its notebook of pages, the buttons, and
// the OK, Cancel and Close flows with the save.

#include "core/dialogs/qzsettingsdlg.h"
#include "core/dialogs/qzsettingspages.h"
#include "core/dialogs/qztaskframe.h"
#include "ccledger/scrolldialog.h"
#include "com/bstr.h"
#include "com/olerun.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/fieldcoreconstants.h"
#include "qzfilespecs.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "hqm/reportnames.h"
#include "hqm/sizer.h"
#include "hqm/terminology.h"
#include "mfc/vygetapp.h"
#include "suite/vyReports.h"
#include "vydm/tabnotebook.h"
#include "vydm/vywin.h"

#include <exception>

namespace {

constexpr DWORD kNotebookStyle = 0x50010000;
constexpr int kButtonBand = 14;
constexpr int kSettingsButtonWidth = 50;
constexpr int kSettingsButtonGap = 3;
constexpr int kBottomSpace = 5;
// These page numbers double as tab positions: OnInitDialog adds General as 0, Document Forms as 1
// and the change-management page as 2. A tab inserted before them would make FocusField select the
// wrong page.
constexpr int kDocFormsPage = 1;
constexpr int kChangeMgtPage = 2;
constexpr UINT kCancelChanges = 800;
constexpr UINT kSaveChanges = 801;
constexpr UINT kFormRequired = 802;
constexpr UINT kIncorrectFileType = 803;
constexpr UINT kSettingsInUse = 804;
constexpr int kFormsHelp = 605;
// The high word is the major help id and the low word the message id: 0x025D is 605 (kFormsHelp)
// and 0x0322 is 802 (kFormRequired). The next constant ends in 0x0323, or 803, so renumbering a
// message means changing its help constant too.
constexpr DWORD kFormRequiredHelp = 0x025D0322;
constexpr DWORD kIncorrectFileTypeHelp = 0x025D0323;
constexpr UINT kDataConflictCaption = 13027;
constexpr UINT kDataConflictText = 13028;
constexpr int kDesignNameLength = 255;
const char* const kReportComponentError = "Error encountered attempting to access report component.";

vyDialogTemplate SettingsTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("QZ Settings");
  dialog.size = QSize(338, 260);
  dialog.items = {
      {IDOK, vyControlKind::DefPushButton, QRect(178, 239, 50, 14), "OK", WS_VISIBLE | WS_TABSTOP, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(231, 239, 50, 14), "Cancel", WS_VISIBLE | WS_TABSTOP, {}},
      {IDHELP, vyControlKind::PushButton, QRect(284, 239, 50, 14), "Help", WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

const vyDialogTemplates::Registration settingsTemplate(qzSettingsDialogId, SettingsTemplate());

// The form page's changed fields with their controls, in the order checked.
template <class Page>
void AddChanged(std::vector<std::pair<int, unsigned>>& changed, const Page* page, int index) {
  if (!page) return;
  for (int position = 0; position < page->FormCount(); ++position)
    if (page->IsFormChanged(position)) changed.emplace_back(index, page->FormControlId(position));
}

// Whether the report engine takes a design name.
HRESULT AskReportEngine(const QString& designName, bool& valid) {
  CComPtr<vyReports::IReportComponent> component;
  HRESULT hr = CoCreateInstance(vyReports::CLSID_ReportComponent, nullptr, CLSCTX_ALL, &component);
  // A call can succeed and still give no object, so a null pointer becomes E_FAIL. Otherwise the
  // caller would take the untouched valid for the engine's answer.
  if (FAILED(hr) || !component) return FAILED(hr) ? hr : E_FAIL;
  if (hr = OleRun(component); FAILED(hr)) return hr;
  CComPtr<vyReports::IReportEngine> engine;
  if (hr = component->get_Engine(&engine); FAILED(hr) || !engine) return FAILED(hr) ? hr : E_FAIL;
  CComBSTR fullPath;
  CComVariant size;
  short found = 0;
  if (hr = engine->CheckDesign(CComBSTR(designName), -1, &fullPath, &size, -1, &found); FAILED(hr)) return hr;
  valid = found != 0;
  return S_OK;
}

int ShowSettingsMessage(UINT id, UINT style) {
  hqmRCString message("Phrasebank");
  message.Set(id);
  return message.Display(style);
}

}  // namespace

// The order matters: the pages are created and put on the notebook, then filled from m_values, and
// the sizers come after them because they place the notebook by its id.
BOOL qzSettingsDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  SendMessage(vyWM_REGISTERSUPERTARGET, reinterpret_cast<WPARAM>(GetDlgItem(IDHELP)), 0);
  SendMessage(vyWM_REGISTERSUPERTARGET, reinterpret_cast<WPARAM>(GetDlgItem(IDCANCEL)), 0);
  OnCommandId(IDHELP, [this] { OnHelp(); });
  OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
    OnClose();
    return 0;
  });
  OnMessage(WM_HELP, [this](WPARAM, LPARAM) -> LRESULT {
    // F1 opens the topic of the last refused form if one is set, else the dialog's own, with 13013
    // in the high word and 0 in the low word.
    VYGetApp()->HtmlHelp(m_nHelpContext ? m_nHelpContext : DWORD(qzSettingsDialogId) << 16, HH_HELP_CONTEXT);
    return TRUE;
  });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    // A size message may come before CreateSizers has run, when there is nothing to lay out.
    if (m_pSizer) m_pSizer->LayoutTree();
    return 0;
  });

  m_pNotebook = std::make_unique<vyTabNotebook>();
  m_pNotebook->Create(kNotebookStyle, vyMapDialogRect(QRect(7, 7, 320, 200)), this, qzSettingsNotebookId);
  m_pGeneralPage = std::make_unique<qzGeneralPage>(*m_values);
  m_pDocFormsPage = std::make_unique<qzSettingsDocFormsPage>(*m_values);
  m_pGeneralPage->Create(this);
  m_pNotebook->AddTab(m_pGeneralPage.get(), QStringLiteral("General"));
  m_pDocFormsPage->Create(this);
  m_pNotebook->AddTab(m_pDocFormsPage.get(), QStringLiteral("Document Forms"));
  // Without job cost these two pages stay null, which is why the other methods test the page
  // pointers before use.
  if (m_bJobCostInstalled) {
    m_pChangeMgtPage = std::make_unique<qzSettingsChangeMgtPage>(*m_values, m_pNotebook.get());
    m_pFieldReportPage = std::make_unique<qzFieldReportPage>(*m_values);
    m_pChangeMgtPage->Create(this);
    m_pNotebook->AddTab(m_pChangeMgtPage.get(), hqmRepTermCode(QStringLiteral("<668I> Management")));
    m_pFieldReportPage->Create(this);
    m_pNotebook->AddTab(m_pFieldReportPage.get(), QStringLiteral("Field Reports"));
  }
  LoadPages();

  m_pNotebook->SetCurSel(0);
  if (CWnd* useLastJob = m_pGeneralPage->GetDlgItem(1005)) useLastJob->SetFocus();
  if (m_bMasterFileCreated) m_pGeneralPage->MarkUsePreferredJobChanged();
  CreateSizers();
  // The smallest and the largest size are both the template's.
  GetSafeHwnd()->setFixedSize(GetSafeHwnd()->size());
  if (HICON icon = AppIcon(false)) SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  m_nHelpContext = 0;
  return FALSE;  // the focus was set
}

// The order of creation decides the layout. In the button band Help goes to the right edge first,
// then a gap, Cancel, a gap and OK, which reads OK, Cancel, Help from left to right. The notebook
// comes last and fills the space that remains.
void qzSettingsDlg::CreateSizers() {
  const int marginX = vyDialogUnitsX(kDialogMargin), marginY = vyDialogUnitsY(kDialogMargin);
  m_pSizer = std::make_unique<ccSizer>(this, ccSizer::GRAV_FILL, 0, nullptr);
  ccSizer* root = m_pSizer.get();
  new ccSizer(this, ccSizer::GRAV_TOP, marginY, root);
  new ccSizer(this, ccSizer::GRAV_BOTTOM, marginY, root);
  new ccSizer(this, ccSizer::GRAV_LEFT, marginX, root);
  new ccSizer(this, ccSizer::GRAV_RIGHT, marginX, root);
  auto* buttons = new ccSizer(this, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(kButtonBand), root);
  new ccSizer(this, IDHELP, ccSizer::GRAV_RIGHT, vyDialogUnitsX(kSettingsButtonWidth), buttons);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(kSettingsButtonGap), buttons);
  new ccSizer(this, IDCANCEL, ccSizer::GRAV_RIGHT, vyDialogUnitsX(kSettingsButtonWidth), buttons);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(kSettingsButtonGap), buttons);
  new ccSizer(this, IDOK, ccSizer::GRAV_RIGHT, vyDialogUnitsX(kSettingsButtonWidth), buttons);
  new ccSizer(this, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(kBottomSpace), root);
  new ccSizer(this, qzSettingsNotebookId, ccSizer::GRAV_FILL, 0, root);
  m_pSizer->LayoutTree();
}

void qzSettingsDlg::LoadPages() {
  if (m_pGeneralPage) m_pGeneralPage->Load(*m_values);
  if (m_pDocFormsPage) m_pDocFormsPage->Load(*m_values);
  if (m_pChangeMgtPage) m_pChangeMgtPage->Load(*m_values);
  if (m_pFieldReportPage) m_pFieldReportPage->Load(*m_values);
}

// Save passes in values just read from the file, so a field that no page writes keeps its stored
// value.
void qzSettingsDlg::StorePages(qzSettingsValues& values) const {
  if (m_pDocFormsPage) m_pDocFormsPage->Save(values);
  if (m_pChangeMgtPage) m_pChangeMgtPage->Save(values);
  if (m_pFieldReportPage) m_pFieldReportPage->Save(values);
  if (m_pGeneralPage) m_pGeneralPage->Save(values);
}

// A change-management field still being typed in counts, though its page
// judges it only when it is left.
bool qzSettingsDlg::AnyPageModified() const {
  return (m_pGeneralPage && m_pGeneralPage->IsModified()) || (m_pDocFormsPage && m_pDocFormsPage->IsModified()) ||
         (m_pChangeMgtPage && (m_pChangeMgtPage->IsModified() || m_pChangeMgtPage->AnyFormDiffers())) ||
         (m_pFieldReportPage && m_pFieldReportPage->IsModified());
}

void qzSettingsDlg::ClearPageChanges() {
  if (m_pGeneralPage) m_pGeneralPage->ClearModified();
  if (m_pDocFormsPage) m_pDocFormsPage->ClearModified();
  if (m_pChangeMgtPage) m_pChangeMgtPage->ClearChanged();
  if (m_pFieldReportPage) m_pFieldReportPage->ClearModified();
}

CWnd* qzSettingsDlg::PageWindow(int page) const {
  // Any number but 1 stands for the change-management page, and the result is null when the page
  // asked for does not exist.
  return page == kDocFormsPage ? static_cast<CWnd*>(m_pDocFormsPage.get())
                               : static_cast<CWnd*>(m_pChangeMgtPage.get());
}

std::vector<std::pair<int, unsigned>> qzSettingsDlg::ChangedForms() const {
  std::vector<std::pair<int, unsigned>> changed;
  AddChanged(changed, m_pDocFormsPage.get(), kDocFormsPage);
  AddChanged(changed, m_pChangeMgtPage.get(), kChangeMgtPage);
  return changed;
}

bool qzSettingsDlg::CheckDocumentField(int page, unsigned controlId, bool& filled, hqmRCString& message) {
  filled = false;
  CWnd* pageWindow = PageWindow(page);
  CWnd* field = pageWindow ? pageWindow->GetDlgItem(controlId) : nullptr;
  const QString text = field ? field->GetWindowText() : QString();
  if (text.isEmpty()) {
    PrepareFormMessage(message, kFormRequired, kFormRequiredHelp);
    return false;
  }
  // True only while the engine is being asked, so the failure return below tells the caller that a
  // box was already shown. It goes back to false once the engine has answered.
  filled = true;
  // The form's name is cut to 255 characters before it is validated, so one of 300 loses its last
  // 45.
  const QString designName = hqmValidateDesignName(qzFormsPage::FormName(text).left(kDesignNameLength));
  bool valid = false;
  HRESULT hr = E_FAIL;
  try {
    // An exception ends as the same failure as a bad result code, so both lead to the one error
    // box below.
    hr = AskReportEngine(designName, valid);
  } catch (const std::exception&) {
    hr = E_FAIL;
  }
  if (FAILED(hr)) {
    hqmMessageBox(QString::fromLatin1(kReportComponentError), QStringLiteral("Error"), hqmStyleOK);
    return false;
  }
  filled = false;
  // A name that is no form is refused with a word, as an empty one is.
  if (!valid) PrepareFormMessage(message, kIncorrectFileType, kIncorrectFileTypeHelp);
  return valid;
}

// The help context outlives the message box: F1 keeps opening this topic until a later Save gets
// past the form checks and sets it back to 0.
void qzSettingsDlg::PrepareFormMessage(hqmRCString& message, UINT id, DWORD helpContext) {
  message.Set(id);
  message.SetMajorHelpId(kFormsHelp);
  message.SetMinorHelpId(int(id));
  m_nHelpContext = helpContext;
}

void qzSettingsDlg::_UpdateProgress(short& done, short total, ccProgressDialog* progress) {
  ++done;
  // Percent done, rounded down: after two of three forms, 2 * 100 / 3 gives 66. The product is
  // worked out as int, so it can pass the range of short.
  if (progress && total > 0) progress->SetPos(done * 100 / total);
}

void qzSettingsDlg::FocusField(int page, unsigned controlId) {
  m_pNotebook->SendMessage(TCM_SETCURSEL, WPARAM(page), 0);
  if (CWnd* pageWindow = PageWindow(page))
    if (CWnd* field = pageWindow->GetDlgItem(controlId)) GotoDlgCtrl(field);
}

// Stops at the first form refused and leaves the user on its field, so one attempt to save reports
// one form at most.
bool qzSettingsDlg::CheckChangedForms() {
  const auto changed = ChangedForms();
  if (changed.empty()) return true;
  std::unique_ptr<ccProgressDialog> progress = std::make_unique<ccProgressDialog>(QStringLiteral("Validating Reports"));
  progress->SetRange(0, 100);
  progress->Clear();
  progress->Create(nullptr);
  progress->SetPos(0);
  short done = 0;
  hqmRCString message("Phrasebank");
  for (const auto& [page, controlId] : changed) {
    bool filled = false;
    const bool accepted = CheckDocumentField(page, controlId, filled, message);
    _UpdateProgress(done, short(changed.size()), progress.get());
    if (accepted) continue;
    // The progress window goes first, so that it does not stand over the message or the field.
    progress->DestroyWindow();
    if (!filled && !message.Ids().isEmpty()) message.Display(hqmStyleOK);
    FocusField(page, controlId);
    return false;
  }
  progress->DestroyWindow();
  return true;
}

// Compares the stamp now in the file with the one in m_values; the time counts only when the dates
// are equal. Settings read with a stamp of 10:00 conflict with a stored 10:05 of the same day, but
// not with the same 10:00.
bool qzSettingsDlg::ConflictsWithAnotherSave(const qzSettingsValues& stored) const {
  if (stored.dateStamp.Gt(m_values->dateStamp)) return true;
  return stored.dateStamp.Eq(m_values->dateStamp) && stored.timeStamp.Gt(m_values->timeStamp);
}

bool qzSettingsDlg::AskToSaveAnyway() const {
  // Has to be matched by the PostModalDialogCall below, so nothing may return in between.
  TaskWindowLookup::PreModalDialogCall(nullptr, TaskWindowLookup::GetTopmostAppWindow());
  hqmRCString texts("Fieldcore");
  const QString caption = texts.Get(kDataConflictCaption);
  const QString text = texts.Get(kDataConflictText);
  const int answer = hqmMessageBox(text, caption, hqmStyleOKCancel);
  TaskWindowLookup::PostModalDialogCall();
  return answer == hqmAnswerOK;
}

// The forms are checked before the header is fetched for update, so the record is not held while
// the report engine works or a refusal waits for the user. The header is then read afresh,
// compared with m_values, overlaid with the pages' values, stamped and written. Once that read has
// succeeded, each way out calls Unlock.
bool qzSettingsDlg::Save() {
  if (m_bJobCostInstalled && m_pChangeMgtPage) m_pChangeMgtPage->CheckCategories();
  vyWaitCursor wait;
  if (!CheckChangedForms()) return false;
  m_nHelpContext = 0;
  if (m_bMasterFileCreated) UpdateCustomDescriptions();

  qzSettingsValues fresh;
  qzSettingsHeader header(m_fileManager.File(QZM), fresh);
  if (header.Get(true) != vyioStatus::Success) {
    ShowSettingsMessage(kSettingsInUse, hqmStyleOK);
    return false;
  }
  if (ConflictsWithAnotherSave(fresh) && !AskToSaveAnyway()) {
    // The record is released before it is read again. LoadPages then replaces the user's edits
    // with the settings now stored, and the dialog stays open.
    header.Unlock();
    ReadSettings();
    LoadPages();
    return false;
  }
  StorePages(fresh);
  // The stamp has to be set before Update, as it is what another open settings dialog compares to
  // notice this save.
  qzSettingsHeader::Stamp(fresh);
  if (header.Update() != vyioStatus::Success) {
    header.Unlock();
    ShowSettingsMessage(kSettingsInUse, hqmStyleOK);
    return false;
  }
  header.Unlock();
  *m_values = fresh;
  // The file now holds saved settings, so OnClose must no longer delete it.
  m_bMasterFileCreated = false;
  return true;
}

void qzSettingsDlg::OnOK() {
  if (m_bBusy) return;
  // Keeps a second OK, a Cancel or a close from running while Save shows its messages. It stays
  // set after a successful save, since the dialog is ending.
  m_bBusy = true;
  vyWaitCursor wait;
  if (Save()) {
    EndDialog(IDOK);
    return;
  }
  m_bBusy = false;
}

void qzSettingsDlg::OnCancel() {
  if (m_bBusy) return;
  // The question comes only when something was changed, and any answer but Yes keeps the dialog
  // open.
  if (AnyPageModified() && ShowSettingsMessage(kCancelChanges, hqmStyleYesNo) != hqmAnswerYes) return;
  if (m_pChangeMgtPage) m_pChangeMgtPage->ClearChanged();
  if (m_bMasterFileCreated) DiscardCreatedFile(QZM);
  EndDialog(IDCANCEL);
}

void qzSettingsDlg::OnClose() {
  if (m_bBusy) return;
  m_bBusy = true;
  vyWaitCursor wait;
  if (AnyPageModified()) {
    const int answer = ShowSettingsMessage(kSaveChanges, hqmStyleYesNoCancel);
    // A save that fails leaves the dialog open, just as Cancel does. No skips the save and goes on
    // to close without the edits.
    if (answer == hqmAnswerCancel || (answer == hqmAnswerYes && !Save())) {
      m_bBusy = false;
      return;
    }
  }
  ClearPageChanges();
  // Closed unsaved, a master file this dialog made goes as it does on Cancel,
  // so that the next opening sets it up again.
  if (m_bMasterFileCreated) DiscardCreatedFile(QZM);
  EndDialog(qzSettingsClosed);
}

void qzSettingsDlg::OnHelp() {
  // The page in front answers the Help button, by way of an IDHELP click sent to it; F1 goes
  // through WM_HELP instead.
  CWnd* page = m_pNotebook ? m_pNotebook->GetPage(m_pNotebook->GetCurSel()) : nullptr;
  if (page) page->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDHELP), BN_CLICKED), AsLParam(GetDlgItem(IDHELP)));
}
