/*
 * Lays out the four pages of the settings notebook in code and moves the settings between a
 * qzSettingsValues structure and their controls. A page is created first, which prepares its
 * controls in OnInitDialog; Load then fills them and clears the modified mark, and Save copies
 * them back into the structure without writing to a file. In between, commands pass through the
 * base page's OnCommand to each page's OnNotify, which sets the modified mark. Control numbers
 * link the templates, the tables and the handlers, so a number changed in one place must be
 * changed in the others.
 */
#include "core/dialogs/qzsettingspages.h"

#include "ccledger/scrolldialog.h"
#include "core/dialogs/qzconfirmationcheckdialog.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "core/fieldcoreconstants.h"
#include "core/suite/qzsuitemanager.h"
#include "hqm/fittext.h"
#include "hqm/rcstring.h"
#include "hqm/reportnames.h"
#include "mfc/datafailure.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"
#include "suite/options.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vydm/controls.h"
#include "vydm/filechooser.h"
#include "vydm/stringmem.h"
#include "vydm/tabnotebook.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include <algorithm>

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kField = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr int kFormNameLength = 255;
constexpr int kStrippedNameLength = 259;
constexpr unsigned kDocFormsStaticHelp = 13013;
// The line above the category row and the sentence that explains the row.
constexpr UINT kCategorySeparator = 1017;
constexpr UINT kCategoryExplanation = 1022;

// A check box whose text is wider than the box is shown on more lines,
// broken between words.
void WrapToWidth(QAbstractButton* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
                        box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
  const QFontMetrics metrics(box->font());
  // Room for text is the box less the indicator, its spacing and one average character as a
  // margin: a box 200 wide with 20 for indicator and spacing and a character of 6 leaves 174.
  const int room = box->width() - indicator - metrics.averageCharWidth();
  if (room <= 0 || metrics.horizontalAdvance(box->text()) <= room) return;
  QStringList lines{QString()};
  for (const QString& word : box->text().split(u' ')) {
    const QString longer = lines.back().isEmpty() ? word : lines.back() + u' ' + word;
    // The test for an empty line lets a word wider than the room stand on a line of its own
    // instead of leaving a blank line before it.
    if (!lines.back().isEmpty() && metrics.horizontalAdvance(longer) > room) {
      lines.append(word);
    } else {
      lines.back() = longer;
    }
  }
  box->setText(lines.join(u'\n'));
  // The box only grows: three lines with a spacing of 14 need 3 * 14 + 2 = 44, and a box already
  // taller than that keeps its height.
  box->resize(box->width(), std::max(box->height(), int(lines.size()) * metrics.lineSpacing() + 2));
}

vyDialogItem Check(UINT id, int x, int y, int width, const char* text, int height = 10) {
  return {id, vyControlKind::CheckBox, QRect(x, y, width, height), QString::fromUtf8(text), kCheck, {}};
}
// Labels that no code looks up share the default number 0xFFFF. A label that must be hidden or
// shortened later needs a number of its own.
vyDialogItem Label(int x, int y, int width, int height, const char* text, UINT id = 0xFFFF) {
  return {id, vyControlKind::Text, QRect(x, y, width, height), QString::fromUtf8(text), WS_VISIBLE, {}};
}
vyDialogItem Edit(UINT id, int x, int y, int width) {
  return {id, vyControlKind::Edit, QRect(x, y, width, 12), QString(), kField, {}};
}
vyDialogItem Button(UINT id, int x, int y, const char* text) {
  return {id, vyControlKind::PushButton, QRect(x, y, 40, 13), QString::fromUtf8(text), WS_VISIBLE | WS_TABSTOP, {}};
}

vyDialogTemplate Page(std::vector<vyDialogItem> items) {
  vyDialogTemplate page;
  page.size = QSize(314, 182);
  page.style = kPageStyle;
  page.items = std::move(items);
  return page;
}

// Marks in angle brackets, such as <16I>, are placeholders for the user's own terms, filled in
// when the page is initialized. The final text can therefore be longer than the one written here.
vyDialogTemplate GeneralTemplate() {
  return Page({
      Check(1005, 10, 10, 280, "Use last <16>"),
      Label(22, 22, 280, 18,
            "Select this check box if you want the <16I> fields to prefill with the last <16> entered."),
      Check(1006, 10, 46, 290, "Allow limited entry of <303> amounts in Enter <48IP> in Corvell"),
      Check(1013, 10, 64, 290, "Include attachments with documents when sending"),
      Check(1014, 10, 82, 290, "Include document attachments on <616P>"),
      Label(22, 94, 280, 10, "Applies only to <616P> created after you check this box."),
  });
}

// A label, an edit and its browse button, one form a row.
void AddFormRow(std::vector<vyDialogItem>& items, int y, const char* label, UINT edit, UINT browse, UINT labelId = 0xFFFF) {
  // The offsets line up the three controls of a row: for y = 34 the label sits at 36, the edit at
  // 34 and the button at 33.
  items.push_back(Label(10, y + 2, 86, 10, label, labelId));
  items.push_back(Edit(edit, 98, y, 160));
  items.push_back(Button(browse, 262, y - 1, "Browse..."));
}

// The edit and browse numbers must be the pairs given to the qzFormsPage constructor by
// qzSettingsDocFormsPage; a row without such a pair would be neither loaded nor saved.
vyDialogTemplate DocFormsTemplate() {
  std::vector<vyDialogItem> items{Label(10, 8, 290, 18,
                                        "For each document listed, select the default form that you want to use "
                                        "whenever you create one of those documents.")};
  AddFormRow(items, 34, "<616I>:", 1001, 1007);
  AddFormRow(items, 54, "<603I>:", 1002, 1008);
  AddFormRow(items, 74, "<605I>:", 1003, 1009);
  AddFormRow(items, 94, "<608I>:", 1004, 1010);
  AddFormRow(items, 114, "<611I> History:", 1011, 1012);
  // This label has its own number, 1072, because the whole row is hidden when job cost is not
  // installed.
  AddFormRow(items, 134, "Field Report:", 1060, 1061, 1072);
  return Page(std::move(items));
}

vyDialogTemplate ChangeMgtTemplate() {
  std::vector<vyDialogItem> items;
  AddFormRow(items, 10, "<650I>:", 129, 130, 1015);
  AddFormRow(items, 30, "<652I>:", 131, 132, 1016);
  AddFormRow(items, 50, "Subcontract CO:", 139, 140, 1032);
  AddFormRow(items, 70, "Purchase Order CO:", 141, 142, 1033);
  // Two lines: the user's terms make the text longer than the page is wide.
  items.push_back(Check(143, 10, 88, 296, "In the <682I> window, automatically assign the <20I> Item column", 20));
  // The line and the sentence below it carry numbers so that HideCategoryGroup can find them.
  items.push_back({kCategorySeparator, vyControlKind::Frame, QRect(10, 110, 294, 2), QString(), WS_VISIBLE, {}});
  items.push_back(Label(10, 116, 290, 10, "If you use <673> pricing, select the default <12> for each cost type.",
                        kCategoryExplanation));
  items.push_back(Label(10, 134, 50, 10, "Category:", 1018));
  const std::pair<UINT, const char*> labels[] = {{1019, "<535I>"}, {1020, "Material"}, {1021, "<69I>"},
                                                 {1030, "Subcontract"}, {1031, "Other"}, {1023, "Overhead"}};
  // Starts at 66 and moves by 39, giving 66, 105, 144 and so on up to 261. That is the combo width
  // of 35 plus the gap of 4, so each label stands above its combo. The labels must also keep the
  // order of CategoryColumns.
  int x = 66;
  for (const auto& [id, text] : labels) {
    items.push_back(Label(x, 134, 35, 10, text, id));
    x += 39;
  }
  return Page(std::move(items));
}

vyDialogTemplate FieldReportTemplate() {
  return Page({
      Label(10, 8, 290, 10, "Select the items that you want to track on your field reports."),
      Check(1062, 10, 26, 140, "<586I>/Site Conditions"),
      Check(1063, 10, 42, 140, "<535I> (not integrated with Payroll)"),
      Check(1064, 10, 58, 140, "Subcontractors"),
      Check(1065, 10, 74, 140, "<69I>"),
      Check(1066, 10, 90, 140, "Materials"),
      Check(1067, 10, 106, 140, "Work Activities and Progress"),
      Check(1068, 160, 26, 146, "Extras/Work Orders/Change Orders"),
      Check(1069, 160, 42, 146, "Events"),
      Check(1070, 160, 58, 146, "Visitors"),
      Check(1071, 160, 74, 146, "Journal Entries"),
      Check(1073, 160, 90, 146, "Payroll Time (requires Payroll)"),
  });
}

// These objects register the templates while the program's static data is set up, before a page
// can ask for one by number. The styles and numbers the templates use are constexpr, so they are
// ready by then.
const vyDialogTemplates::Registration generalTemplate(qzGeneralPageId, GeneralTemplate());
const vyDialogTemplates::Registration docFormsTemplate(qzDocFormsPageId, DocFormsTemplate());
const vyDialogTemplates::Registration changeMgtTemplate(qzChangeMgtPageId, ChangeMgtTemplate());
const vyDialogTemplates::Registration fieldReportTemplate(qzFieldReportPageId, FieldReportTemplate());

const QString kReportExtension = QStringLiteral(".rpt");

// The check boxes of the general page with their columns.
struct GeneralFlag {
  // Ties a check box to a column through a pointer to member, so Load and Save can be plain loops
  // over a table.
  UINT id;
  vyBool qzSettingsValues::*column;
};
// OnInitDialog attaches m_checks[i] to entry i, so the table must have at least as many entries as
// that array.
const GeneralFlag kGeneralFlags[] = {{1005, &qzSettingsValues::usePreferredJob},
                                     {1006, &qzSettingsValues::showContractAmounts},
                                     {1013, &qzSettingsValues::includeAttachmentsSending},
                                     {1014, &qzSettingsValues::includeAttachmentsOnTransmittals}};

// A box on the field report page without an entry here would not be loaded or saved, and a click
// on it would not mark the page as modified.
const GeneralFlag kFieldReportFlags[] = {
    {1062, &qzSettingsValues::trackWeather},        {1063, &qzSettingsValues::trackLabor},
    {1064, &qzSettingsValues::trackSubcontractors}, {1065, &qzSettingsValues::trackEquipment},
    {1066, &qzSettingsValues::trackMaterials},      {1067, &qzSettingsValues::trackWorkActivities},
    {1068, &qzSettingsValues::trackExtras},         {1069, &qzSettingsValues::trackEvents},
    {1070, &qzSettingsValues::trackVisitors},       {1071, &qzSettingsValues::trackJournal},
    {1073, &qzSettingsValues::trackPayrollTime}};
constexpr UINT kPayrollTime = 1073;

// Only the answer 1 counts as installed; any other value is treated as not installed.
bool JobCostInstalled() { return xa_appl_installed("JC") == 1; }

}  // namespace

// ---- every page

qzSettingsPage::qzSettingsPage(UINT templateId, unsigned majorHelpId)
    : vyDialog(templateId, nullptr), m_help(this, majorHelpId) {
  // Help requested with F1 arrives here as a message; the Help button arrives as IDHELP in
  // OnCommand. Both end in m_help.
  OnMessage(WM_HELP, [this](WPARAM, LPARAM) -> LRESULT { return m_help.OnHelpInfo(0); });
}

BOOL qzSettingsPage::Create(CWnd* parent) { return CDialog::Create(TemplateId(), parent); }

// The derived pages call this before touching their own controls, so they start from final texts
// and sizes.
BOOL qzSettingsPage::OnInitDialog() {
  vyDialog::OnInitDialog();
  // Static texts wrap at their width, as the system's own do.
  for (auto* label : GetSafeHwnd()->findChildren<QLabel*>()) label->setWordWrap(true);
  // Must come before the check boxes are wrapped: the line breaks are measured on the text shown,
  // and the user's terms may be longer or shorter than their placeholders.
  ccReplaceCustomDescriptions(this);
  for (auto* box : GetSafeHwnd()->findChildren<QCheckBox*>()) WrapToWidth(box);
  return TRUE;
}

// The low word of wParam is the control and the high word its notification code. Help is taken
// first, then the page's OnNotify; what neither handles goes on to the base dialog.
BOOL qzSettingsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDHELP) {
    m_help.OnHelp();
    return TRUE;
  }
  if (OnNotify(LOWORD(wParam), HIWORD(wParam))) return TRUE;
  return vyDialog::OnCommand(wParam, lParam);
}

void qzSettingsPage::SetCheck(UINT id, bool checked) {
  if (auto* button = static_cast<CButton*>(GetDlgItem(id))) button->SetCheck(checked ? 1 : 0);
}

// A control that does not exist reads as unchecked, as does the third, undetermined state of a
// check box, since only 1 is accepted.
bool qzSettingsPage::IsChecked(UINT id) const {
  const auto* button = static_cast<const CButton*>(GetDlgItem(id));
  return button && button->GetCheck() == 1;
}

// ---- the form pages

qzFormsPage::qzFormsPage(UINT templateId, unsigned majorHelpId, std::vector<qzFormField> fields)
    : qzSettingsPage(templateId, majorHelpId),
      m_fields(std::move(fields)),
      m_loaded(m_fields.size()),
      m_changed(m_fields.size(), false) {}

// Cuts at the first ".rpt" in any case, together with whatever follows it: "RFI.RPT" is shown as
// "RFI". A name without the extension is shown whole.
QString qzFormsPage::DisplayName(const QString& stored) {
  const qsizetype extension = stored.toLower().indexOf(kReportExtension);
  return extension < 0 ? stored : stored.left(extension);
}

// The counterpart of DisplayName: "RFI" becomes "RFI.rpt", while "RFI.RPT" is returned untouched
// because the search ignores case.
QString qzFormsPage::FormName(const QString& text) {
  if (text.isEmpty()) return text;  // no form: nothing to add to
  return text.toLower().contains(kReportExtension) ? text : text + kReportExtension;
}

bool qzFormsPage::IsFormChanged(int position) const {
  return position >= 0 && position < FormCount() && m_changed[size_t(position)];
}

UINT qzFormsPage::FormControlId(int position) const {
  return position >= 0 && position < FormCount() ? m_fields[size_t(position)].edit : 0;
}

// Wraps the controls of each form row. The edits, formatters and buttons go into member vectors
// because they must stay alive as long as the page uses them, and they are added in the order of
// m_fields, so one position serves for all.
BOOL qzFormsPage::OnInitDialog() {
  qzSettingsPage::OnInitDialog();
  for (const qzFormField& field : m_fields) {
    auto edit = std::make_unique<vyEdit>();
    edit->SubclassDlgItem(field.edit, this);
    auto formatter = std::make_unique<vyStrEditFormatter>(kFormNameLength, 0, 0);
    formatter->Attach(*edit);
    auto button = std::make_unique<vyButton>();
    button->SubclassDlgItem(field.browse, this);
    m_edits.push_back(std::move(edit));
    m_formatters.push_back(std::move(formatter));
    m_buttons.push_back(std::move(button));
  }
  return TRUE;
}

// The position is not checked here; callers must stay within 0 to FormCount() - 1. A missing
// control yields an empty text.
QString qzFormsPage::FieldText(int position) const {
  const CWnd* edit = GetDlgItem(m_fields[size_t(position)].edit);
  return edit ? edit->GetWindowText() : QString();
}

// The extension left out on screen is added back before comparing, so a loaded "RFI.rpt" shown as
// "RFI" is no difference, and neither is "rfi", since case is ignored.
bool qzFormsPage::DiffersFromLoaded(int position) const {
  return FormName(FieldText(position)).compare(m_loaded[size_t(position)], Qt::CaseInsensitive) != 0;
}

// Reads the fields themselves rather than m_changed, so it also notices a text that is still being
// edited and has not been judged yet.
bool qzFormsPage::AnyFormDiffers() const {
  for (int position = 0; position < FormCount(); ++position)
    if (DiffersFromLoaded(position)) return true;
  return false;
}

// The list must have an entry for each form field, in the order of m_fields.
void qzFormsPage::LoadForms(const std::vector<const vyText*>& stored) {
  for (size_t i = 0; i < m_fields.size(); ++i) {
    // The loaded name is replaced before the text is set, so a change notification raised by
    // SetWindowText is compared with the new name. The marks are cleared only afterwards, which
    // wipes out anything the filling has set.
    m_loaded[i] = stored[i]->Format();
    if (CWnd* edit = GetDlgItem(m_fields[i].edit)) edit->SetWindowText(DisplayName(m_loaded[i]));
    m_changed[i] = false;
  }
  ClearModified();
}

void qzFormsPage::SaveForms(const std::vector<vyText*>& stored) const {
  for (size_t i = 0; i < m_fields.size(); ++i) stored[i]->SetVal(FieldText(int(i)), nullptr);
}

// Finds the row by control number. Returning true tells OnCommand that the notification is dealt
// with; other codes of the same controls, such as focus changes, fall through to false.
bool qzFormsPage::OnNotify(UINT id, WORD code) {
  for (int position = 0; position < FormCount(); ++position) {
    const qzFormField& field = m_fields[size_t(position)];
    if (id == field.browse && code == BN_CLICKED) {
      Browse(position);
      return true;
    }
    if (id == field.edit && code == EN_CHANGE) {
      OnFormTextChanged(position);
      return true;
    }
  }
  return false;
}

// Lets the user choose a file for one form row, starting from the folder of the current name.
// Cancelling leaves the field as it was.
void qzFormsPage::Browse(int position) {
  const QString formName = FormName(FieldText(position));
  QString startFolder;
  // Both kinds of separator are accepted and the later one wins; without either the result is -1.
  // For "C:\Forms/RFI.rpt" it is 8, so the start folder becomes "C:\Forms/", with its separator.
  const qsizetype lastSeparator = std::max(formName.lastIndexOf(u'\\'), formName.lastIndexOf(u'/'));
  if (lastSeparator < 0) {
    // The report folder, the suite's made when it is not there yet so that
    // the chooser opens in it.
    startFolder = hqmReportPath();
    (void)QDir().mkpath(startFolder);
  } else {
    startFolder = formName.left(lastSeparator + 1);
  }
  vyfdlgFileChooseOne chooser(QStringLiteral("Find Design"), QStringLiteral("*"), QStringLiteral("All Files"), formName,
                              startFolder, 0);
  if (!chooser.DoModal()) return;
  QString chosen = chooser.FileName();
  // A name without a folder is looked for in the report folder above, so the report path can be
  // dropped from the choice before it is shown.
  if (!chosen.isEmpty()) chosen = hqmStripReportPathFromFilename(chosen, kStrippedNameLength);
  if (CWnd* edit = GetDlgItem(m_fields[size_t(position)].edit)) edit->SetWindowText(DisplayName(chosen));
}

// ---- general

qzGeneralPage::qzGeneralPage(const qzSettingsValues&) : qzSettingsPage(qzGeneralPageId, 0) {}

BOOL qzGeneralPage::OnInitDialog() {
  qzSettingsPage::OnInitDialog();
  // The box is only hidden: Load and Save still handle it, so the stored setting survives on a
  // system without job cost.
  if (!JobCostInstalled()) GetDlgItem(1006)->ShowWindow(SW_HIDE);
  for (size_t i = 0; i < m_checks.size(); ++i) m_checks[i].SubclassDlgItem(kGeneralFlags[i].id, this);
  return TRUE;
}

bool qzGeneralPage::OnNotify(UINT id, WORD code) {
  if (code != BN_CLICKED) return false;
  // Set by a click on this box even if a second click puts it back, so it says that the box was
  // touched, not that its value differs.
  if (id == 1005) m_bUsePreferredJobChanged = true;
  if (id == 1005 || id == 1006 || id == 1013 || id == 1014) {
    SetModified();
    return true;
  }
  return false;
}

void qzGeneralPage::Load(const qzSettingsValues& values) {
  for (const GeneralFlag& flag : kGeneralFlags) SetCheck(flag.id, (values.*flag.column).Value());
  // Comes last, so that a notification raised while the boxes are being set does not leave the
  // page modified.
  ClearModified();
}

void qzGeneralPage::Save(qzSettingsValues& values) const {
  for (const GeneralFlag& flag : kGeneralFlags) (values.*flag.column) = IsChecked(flag.id);
}

// ---- document forms

qzSettingsDocFormsPage::qzSettingsDocFormsPage(const qzSettingsValues& values)
    : qzFormsPage(qzDocFormsPageId, 0,
                  {{1001, 1007}, {1002, 1008}, {1003, 1009}, {1004, 1010}, {1011, 1012}, {1060, 1061}}) {
  // Same order as the control pairs above and the lists in Load and Save; a form moved in one of
  // them must be moved in all. Filling m_loaded already here gives comparisons a basis before Load
  // has run.
  const vyText* stored[] = {&values.transmittalForm, &values.rfiForm, &values.submittalForm,
                            &values.meetingMinutesForm, &values.drawingHistoryForm, &values.fieldReportForm};
  for (size_t i = 0; i < m_loaded.size(); ++i) m_loaded[i] = stored[i]->Format();
}

BOOL qzSettingsDocFormsPage::OnInitDialog() {
  qzFormsPage::OnInitDialog();
  // The field report row goes as a whole: label, edit and button. Its text is still loaded and
  // saved while hidden.
  if (!JobCostInstalled())
    for (UINT id : {1072u, 1060u, 1061u}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  SetStaticTextHelp(this, kDocFormsStaticHelp);
  return TRUE;
}

// A field typed back to its loaded name is no change: the page is modified
// while any of its forms differs.
void qzSettingsDocFormsPage::OnFormTextChanged(int position) {
  m_changed[size_t(position)] = DiffersFromLoaded(position);
  // All fields are consulted, not just the one edited: if fields 0 and 2 differ and 0 is typed
  // back, 2 still keeps the page modified.
  if (std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end()) {
    SetModified();
  } else {
    ClearModified();
  }
}

void qzSettingsDocFormsPage::Load(const qzSettingsValues& values) {
  LoadForms({&values.transmittalForm, &values.rfiForm, &values.submittalForm, &values.meetingMinutesForm,
             &values.drawingHistoryForm, &values.fieldReportForm});
}

void qzSettingsDocFormsPage::Save(qzSettingsValues& values) const {
  SaveForms({&values.transmittalForm, &values.rfiForm, &values.submittalForm, &values.meetingMinutesForm,
             &values.drawingHistoryForm, &values.fieldReportForm});
}

// ---- change management

qzSettingsChangeMgtPage::qzSettingsChangeMgtPage(const qzSettingsValues& values, vyTabNotebook* notebook)
    : qzFormsPage(qzChangeMgtPageId, qzChangeMgtPageId, {{129, 130}, {131, 132}, {139, 140}, {141, 142}}),
      m_pNotebook(notebook) {
  // The subcontract form comes before the purchase order form, as in the rows of the template and
  // unlike the settings structure.
  const vyText* stored[] = {&values.changeEventForm, &values.changeOrderForm, &values.subcontractCOForm,
                            &values.purchaseOrderCOForm};
  for (size_t i = 0; i < m_loaded.size(); ++i) m_loaded[i] = stored[i]->Format();
}

BOOL qzSettingsChangeMgtPage::OnInitDialog() {
  qzFormsPage::OnInitDialog();
  m_autoAssign.SubclassDlgItem(143, this);
  TrackFocusLoss();
  // The categories are read only if the row is offered at all, and the combos are made only if at
  // least one category was found. Otherwise the labels are hidden and m_bCategoriesShown keeps
  // Load and Save away from combos that do not exist.
  if (CategoryRowOffered() && LoadStandardCategories()) {
    m_bCategoriesShown = true;
    CreateCategoryCombos();
  } else {
    HideCategoryGroup();
  }
  SetStaticTextHelp(this, qzChangeMgtPageId);
  return TRUE;
}

qzSettingsChangeMgtPage::~qzSettingsChangeMgtPage() = default;

// Each entry holds the combo, its label, the cost type and the settings column. The position in
// this array also indexes the combos, grids, exchanges and change marks. The cost type is not the
// position plus one: equipment, at position 2, has type 4.
const std::array<qzCategoryColumn, qzSettingsChangeMgtPage::kCategoryCount>& qzSettingsChangeMgtPage::CategoryColumns() {
  static const std::array<qzCategoryColumn, kCategoryCount> columns{{
      {133, 1019, 1, &qzSettingsValues::laborCategory},
      {134, 1020, 2, &qzSettingsValues::materialCategory},
      {135, 1021, 4, &qzSettingsValues::equipmentCategory},
      {136, 1030, 3, &qzSettingsValues::subcontractCategory},
      {137, 1031, 6, &qzSettingsValues::otherCategory},
      {138, 1023, 5, &qzSettingsValues::overheadCategory},
  }};
  return columns;
}

// Asks the job cost controls whether categories are in use. A missing factory or a failed call
// gives false, so the row disappears without an error message.
bool qzSettingsChangeMgtPage::CategoryRowOffered() const {
  IObjectFactory* factory = qzVYOrmoSuiteManager::m_spObjectFactory;
  if (!factory) return false;
  CComPtr<Costrail::IJCControls> controls;
  if (FAILED(factory->CreateObject(Costrail::CLSID_JCControls, IIDOf<Costrail::IJCControls>,
                                   reinterpret_cast<void**>(&controls))) ||
      !controls)
    return false;
  Costrail::CategoryUsage usage{};
  // The chain keeps the order: the usage is read only after Setup has succeeded, and only the
  // value 1 offers the row.
  return SUCCEEDED(controls->Setup(CComVariant(0L))) && SUCCEEDED(controls->get_CategoryUsage(&usage)) &&
         static_cast<long>(usage) == 1;
}

namespace {

// A named property of a set's object as a text or a number; false when it
// cannot be read or converted.
bool ReadProperty(vyMiddleLayerBusiness::INamedProperty* object, const char* name, VARTYPE type, CComVariant* out) {
  CComVariant value;
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  if (FAILED(object->GetProperty(CComBSTR(QString::fromLatin1(name)), &readOnly, &value))) return false;
  // Converting to the type the caller names is what allows it to read bstrVal or lVal directly
  // afterwards.
  return SUCCEEDED(VariantChangeType(out, &value, 0, type));
}

// Dialog template units, converted by vyMapDialogRect when a combo is made. Left edge, width and
// gap must match the label positions in ChangeMgtTemplate; 144 is the labels' top of 134 plus
// their height of 10.
constexpr int kCategoryComboX = 66;
constexpr int kCategoryComboY = 144;
constexpr int kCategoryComboWidth = 35;
constexpr int kCategoryComboHeight = 12;
constexpr int kCategoryComboGap = 4;
constexpr DWORD kCategoryComboStyle = 0x50810002;
constexpr DWORD kCategoryHelpBase = 0x32D80000;

}  // namespace

// Fills two stores from the standard categories: the map gives the cost type for an ID and serves
// CheckCategory, the rows hold the ID and description listed in the combos. Both are emptied
// first, so a repeated call does not double the list.
bool qzSettingsChangeMgtPage::LoadStandardCategories() {
  m_categoryMap.clear();
  m_categoryRows.clear();
  // Done before the category source is created, which belongs to job cost.
  qzVYOrmoSuiteManager::InitializeJCGlobalInitializer();
  IObjectFactory* factory = qzVYOrmoSuiteManager::m_spObjectFactory;
  if (!factory) return false;
  CComPtr<Costrail::IJCSTDCategorySource> source;
  if (FAILED(factory->CreateObject(Costrail::CLSID_JCSTDCategorySource, IIDOf<Costrail::IJCSTDCategorySource>,
                                   reinterpret_cast<void**>(&source))) ||
      !source)
    return false;
  CComPtr<IUnknown> unknown;
  if (FAILED(source->GetObjectSet(IIDOf<vyMiddleLayer::IPersistentObjectSet>, &unknown)) || !unknown) return false;
  CComQIPtr<vyMiddleLayer::IPersistentObjectSet> set(unknown);
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  // Only POS_FOUND lets the loop start, so an empty set ends here with false and the row is
  // hidden.
  if (!set || FAILED(set->Begin(&status, &iterator)) || status != vyMiddleLayer::POS_FOUND || !iterator) return false;
  VARIANT_BOOL moved = VARIANT_TRUE;
  // The flag is set to false before Next is called, so a Next that fails without touching it ends
  // the loop. A continue in the body also runs this step, so an unreadable object is passed over
  // rather than visited again.
  for (; moved == VARIANT_TRUE; moved = VARIANT_FALSE, (void)iterator->Next(&moved)) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
    if (FAILED(iterator->get_Object(&object)) || !object) continue;
    CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(object);
    if (!named) continue;
    CComVariant id, costType, description;
    // An entry without ID or cost type is of no use for the check and is skipped; a missing
    // description is tolerated and shown empty.
    if (!ReadProperty(named, "STDCategoryID", VT_BSTR, &id) ||
        !ReadProperty(named, "STDCategoryCostType", VT_I4, &costType))
      continue;
    const QString idText = QStringFromBSTR(id.bstrVal);
    // If an ID occurs twice, the later cost type replaces the earlier one in the map, while both
    // rows appear in the list.
    m_categoryMap[idText] = costType.lVal;
    const bool described = ReadProperty(named, "STDCategoryDescription", VT_BSTR, &description);
    m_categoryRows.push_back({idText, described ? QStringFromBSTR(description.bstrVal) : QString()});
  }
  return !m_categoryMap.empty();
}

void qzSettingsChangeMgtPage::CreateCategoryCombos() {
  int x = kCategoryComboX;
  for (size_t position = 0; position < kCategoryCount; ++position) {
    CreateCategoryCombo(position, x);
    x += kCategoryComboWidth + kCategoryComboGap;
  }
  // These two labels carry the user's own terms, which may be too wide for a column of 35.
  for (UINT label : {1019u, 1021u}) ccFitTextAbbreviate(GetDlgItem(label));
}

// Builds one combo from the inside out: rows, grid, data exchange, then the combo, which receives
// plain pointers to the grid and the exchange. Both are therefore kept in members at the same
// position.
void qzSettingsChangeMgtPage::CreateCategoryCombo(size_t position, int x) {
  const qzCategoryColumn& column = CategoryColumns()[position];
  // There is no delete for this object here: it is handed to the grid, which is created with
  // GRID_DELETE_DATABUFFER.
  auto* rows = new vydmStringMemDataSource(0, {QStringLiteral("ID"), QStringLiteral("DESCRIPTION")}, {}, QString());
  for (const std::vector<QString>& row : m_categoryRows) rows->AppendRow({row[0], row[1]});
  auto grid = std::make_unique<vydmGridWnd>(
      this, 0, vydmControlAttribs(0, 0, 0, 0, kDropDownWindowStyle),
      vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_SHRINKTOFIT | GRID_DELETE_DATABUFFER, STD_GRIDCOL_STYLE, 0), rows);
  grid->AddColumn(nullptr, vydmGridColAttribs(QStringLiteral("ID"), 0, 35 / kCharacterWidth, 0));
  grid->AddColumn(nullptr, vydmGridColAttribs(QStringLiteral("Description"), 0, 60 / kCharacterWidth, 1));
  if (QTableView* view = grid->ImplWindow()) view->setStyleSheet(QStringLiteral("background: white;"));

  m_categoryExchanges[position] = std::make_unique<vydmDEXtoTemplType<CString>>();
  const QRect rect = vyMapDialogRect(QRect(x, kCategoryComboY, kCategoryComboWidth, kCategoryComboHeight));
  auto combo = std::make_unique<vydmDBComboBox>(
      this, column.combo, vydmControlAttribs(rect.x(), rect.y(), rect.width(), rect.height(), kCategoryComboStyle),
      vydmDEXProxy(m_categoryExchanges[position].get()), grid.get(), kCategoryComboStyle);
  combo->ImplControl()->SetDisplayColumn(QStringLiteral("ID"));
  combo->ImplControl()->SetAllowEntry(false);
  combo->SetReadOnly(false);
  // The help number is the base plus the control number: for combo 133, which is 0x85, it is
  // 0x32D80085.
  combo->SetWindowContextHelpId(kCategoryHelpBase + column.combo);
  // The callback captures the position by value, because it runs long after this method has
  // returned. It returns 0 whatever CheckCategory found.
  combo->AddEventCallback(vydmCTL_EVT_VALIDATE, [this, position](vydmEvent*) {
    CheckCategory(position);
    return 0;
  });
  // Marks the change without comparing it with the loaded category, so going back to the old
  // choice still counts as changed.
  combo->AddEventCallback(vydmCTL_EVT_CHANGED, [this, position](vydmEvent*) {
    SetModified();
    m_categoryChanged[position] = true;
    return 0;
  });
  combo->ShowWindow(SW_SHOW);
  m_categoryGrids[position] = std::move(grid);
  m_categoryCombos[position] = std::move(combo);
}

// Gives null for a position out of range and also when the category row is not shown, so callers
// must test the result.
vydmDBComboBox* qzSettingsChangeMgtPage::CategoryCombo(size_t position) const {
  return position < kCategoryCount ? m_categoryCombos[position].get() : nullptr;
}

bool qzSettingsChangeMgtPage::IsCategoryChanged(size_t position) const {
  return position < kCategoryCount && m_categoryChanged[position];
}

// Warns when a newly chosen category belongs to another cost type than its column. It stays silent
// if the page or this combo is unchanged, or if the field is empty.
void qzSettingsChangeMgtPage::CheckCategory(size_t position) {
  vydmDBComboBox* combo = CategoryCombo(position);
  if (!combo || !IsModified() || !m_categoryChanged[position]) return;
  const QString category = combo->CtrlValue();
  if (category.isEmpty()) return;
  const auto found = m_categoryMap.find(category);
  // An ID missing from the map is treated like a wrong type. Under Subcontract, type 3, a category
  // of type 3 passes, while one of type 2 leads to the message.
  if (found != m_categoryMap.end() && found->second == CategoryColumns()[position].costType) return;
  hqmRCString library("Fieldcore");
  qzConfirmationCheckDialog confirmation(GetTopLevelParent(), library.Get(13038), library.Get(13039),
                                         QStringLiteral("Do not show this message next time."));
  confirmation.SetHelpIDs(807, 1040, 1041, 1042, 1043);
  hqmRCString title("Phrasebank");
  hqmRCString message("Phrasebank");
  confirmation.SetText(QStringLiteral("Corvell"), title.Get(8002), message.Get(807));
  // The answer is not used and the combo is not reset, so the message is a notice and the choice
  // stands.
  confirmation.DoConfirmation(0);
}

// With the row go its line and the sentence that explains it.
void qzSettingsChangeMgtPage::HideCategoryGroup() {
  for (UINT id : {kCategorySeparator, kCategoryExplanation, 1018u, 1019u, 1020u, 1021u, 1030u, 1031u, 1023u})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
}

void qzSettingsChangeMgtPage::TrackFocusLoss() {
  for (int position = 0; position < FormCount(); ++position) {
    // Qt emits editingFinished when the field loses focus or Enter is pressed, so a name is judged
    // once it is complete instead of at each keystroke. With the line edit as context, the
    // connection ends when the edit is destroyed.
    auto* line = qobject_cast<QLineEdit*>(GetDlgItem(m_fields[size_t(position)].edit)->GetSafeHwnd());
    if (line)
      QObject::connect(line, &QLineEdit::editingFinished, line,
                       vyGuarded(line, [this, position] { OnFormTextChanged(position); }));
  }
}

// Takes the form rows before the base class does, because typing must not be judged at once on
// this page.
bool qzSettingsChangeMgtPage::OnNotify(UINT id, WORD code) {
  if (id == 143 && code == BN_CLICKED) {
    SetModified();
    return true;
  }
  for (int position = 0; position < FormCount(); ++position) {
    const qzFormField& field = m_fields[size_t(position)];
    if (id == field.edit && code == EN_CHANGE) return true;  // judged when the field is left
    // Text set by the program does not make Qt emit editingFinished, so the result of browsing has
    // to be judged explicitly.
    if (id == field.browse && code == BN_CLICKED) {
      Browse(position);
      OnFormTextChanged(position);
      return true;
    }
  }
  return qzFormsPage::OnNotify(id, code);
}

// Unlike the document forms page, this one does not clear the modified mark when a name is typed
// back: the check box and the category combos share that mark, and clearing it could drop their
// change.
void qzSettingsChangeMgtPage::OnFormTextChanged(int position) {
  const bool differs = DiffersFromLoaded(position);
  m_changed[size_t(position)] = differs;
  if (differs) SetModified();
}

// Escape is taken first and cancels, then Enter may be turned into a move to the next field; only
// what is left reaches the base class.
BOOL qzSettingsChangeMgtPage::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    OnCancel();  // the dialog's Cancel
    return TRUE;
  }
  if (TranslateReturnToTab(message)) return TRUE;
  return qzFormsPage::PreTranslateMessage(message);
}

// Resets the marks of the forms and of the page. The category marks stay until the next Load, but
// CheckCategory is silent while the page is unmodified.
void qzSettingsChangeMgtPage::ClearChanged() {
  std::fill(m_changed.begin(), m_changed.end(), false);
  ClearModified();
}

// Has to run before ClearChanged, since each check depends on the page still being modified.
void qzSettingsChangeMgtPage::CheckCategories() {
  for (size_t position = 0; position < kCategoryCount; ++position) CheckCategory(position);
}

void qzSettingsChangeMgtPage::Load(const qzSettingsValues& values) {
  LoadForms({&values.changeEventForm, &values.changeOrderForm, &values.subcontractCOForm, &values.purchaseOrderCOForm});
  SetCheck(143, values.autoAssignContractItem.Value());
  if (m_bCategoriesShown) {
    // Labour, equipment, material, subcontract, other, overhead.
    for (size_t position : {0u, 2u, 1u, 3u, 4u, 5u}) {
      // The exchange must hold the stored category before Read, which brings it into the combo.
      m_categoryExchanges[position]->Set((values.*CategoryColumns()[position].column).Format());
      m_categoryCombos[position]->Read();
    }
  }
  // Cleared after the combos have been filled, so that change events raised by the filling do not
  // pass for choices made by the user.
  m_categoryChanged.fill(false);
  ClearModified();
}

void qzSettingsChangeMgtPage::Save(qzSettingsValues& values) const {
  SaveForms({&values.changeEventForm, &values.changeOrderForm, &values.subcontractCOForm, &values.purchaseOrderCOForm});
  values.autoAssignContractItem = IsChecked(143);
  if (!m_bCategoriesShown) return;  // the stored categories stay
  // Takes what the combos show now, including a category that CheckCategory has warned about.
  for (size_t position = 0; position < kCategoryCount; ++position)
    values.*CategoryColumns()[position].column = vyAlpha(m_categoryCombos[position]->CtrlValue());
}

// ---- field reports

qzFieldReportPage::qzFieldReportPage(const qzSettingsValues&)
    : qzSettingsPage(qzFieldReportPageId, qzFieldReportPageId), m_bPayrollInstalled(xa_appl_installed("PR") == 1) {}

BOOL qzFieldReportPage::OnInitDialog() {
  qzSettingsPage::OnInitDialog();
  for (size_t i = 0; i < m_checks.size(); ++i) m_checks[i].SubclassDlgItem(kFieldReportFlags[i].id, this);
  // The box stays visible but cannot be clicked without payroll, whereas the general page hides
  // its job cost box.
  if (!m_bPayrollInstalled) GetDlgItem(kPayrollTime)->EnableWindow(FALSE);
  return TRUE;
}

bool qzFieldReportPage::OnNotify(UINT id, WORD code) {
  if (code != BN_CLICKED) return false;
  for (const GeneralFlag& flag : kFieldReportFlags)
    if (flag.id == id) {
      SetModified();
      return true;
    }
  return false;
}

void qzFieldReportPage::Load(const qzSettingsValues& values) {
  // Without payroll its box is shown unchecked even if the stored flag is on; the other flags are
  // shown as stored.
  for (const GeneralFlag& flag : kFieldReportFlags)
    SetCheck(flag.id, (values.*flag.column).Value() && (flag.id != kPayrollTime || m_bPayrollInstalled));
  ClearModified();
}

// Reads the boxes, not the earlier values, so without payroll the payroll flag is returned as off.
void qzFieldReportPage::Save(qzSettingsValues& values) const {
  for (const GeneralFlag& flag : kFieldReportFlags) (values.*flag.column) = IsChecked(flag.id);
}
