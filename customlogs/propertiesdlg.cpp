/*
 * Builds the designer's pages for Text, Number and Cost code columns from dialog templates
 * registered at start-up, and moves values between a page's controls and a LogColumn. A page is
 * made with CreatePage, filled by Load, checked by Validate and written back by Store, which does
 * no range check of its own. The two number pages share their edit, digit filter and modified flag
 * through NumberEditPage, and report focus changes to the parent by posted messages. The Cost code
 * page shows a note, stores nothing and needs SetContext before Load.
 */
#include "customlogs/propertiesdlg.h"

#include "ccledger/scrolldialog.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/eventwatch.h"
#include "customlogs/logmessages.h"
#include "hqm/messagebox.h"
#include "mfc/dlgtemplate.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr UINT kLabelId = 1072;
constexpr int kTitleBand = 12;
constexpr DWORD kStatic = WS_VISIBLE;
constexpr DWORD kChildPage = WS_CHILD;  // shown by the format window
// Equals (202 << 16) | 1051: 202 is 0xCA and kMaxCharactersEdit, 1051, is 0x041B. Renumbering the
// edit means changing this too; kDecimalPlacesHelp follows the same rule with 1054, which is
// 0x041E.
constexpr DWORD kMaxCharactersHelp = 0xCA041B;
constexpr DWORD kDecimalPlacesHelp = 0xCA041E;

// The title band of a page and one labelled number edit below it.
vyDialogTemplate NumberPageTemplate(const QString& title, int titleWidth, const QString& label, int labelWidth,
                                    UINT editId, int editWidth) {
  vyDialogTemplate page;
  page.size = QSize(200, 60);
  page.style = kChildPage;
  // In dialog units: the Text page gives 10 + 67 + 4 = 81, the Number page 10 + 78 + 4 = 92.
  // OnInitDialog moves the edit further right if the label needs more room.
  const int editLeft = kPageIndent + labelWidth + 4;
  page.items = {
      {kPageTitle, vyControlKind::Text, QRect(0, 2, titleWidth, 10), title, kStatic, {}},
      {kPageEtchedLine, vyControlKind::Frame, QRect(titleWidth, 5, 200 - titleWidth - 2, 1), {}, kStatic, {}},
      {kLabelId, vyControlKind::Text, QRect(kPageIndent, kTitleBand + 2, labelWidth, 10), label, kStatic, {}},
      {editId, vyControlKind::Edit, QRect(editLeft, kTitleBand, editWidth, 12), {}, WS_VISIBLE | WS_TABSTOP | WS_BORDER, {}},
  };
  return page;
}

vyDialogTemplate CostCodeTemplate() {
  vyDialogTemplate page;
  page.size = QSize(200, 60);
  page.style = kChildPage;
  // Has no title or etched line, so LayoutTitleBand finds neither control on this page and
  // returns.
  page.items = {{kCostCodeNote, vyControlKind::Text, QRect(0, 5, 195, 49), QStringLiteral("Cost code"), kStatic, {}}};
  return page;
}

const vyDialogTemplates::Registration textTemplate(
    kTextPageTemplate, NumberPageTemplate(QStringLiteral("Text properties"), 48, QStringLiteral("Maximum characters:"),
                                          67, kMaxCharactersEdit, 18));
const vyDialogTemplates::Registration numberTemplate(
    kNumberPageTemplate, NumberPageTemplate(QStringLiteral("Number properties"), 58,
                                            QStringLiteral("Digits to right of decimal:"), 78, kDecimalPlacesEdit, 15));
const vyDialogTemplates::Registration costCodeTemplate(kCostCodePageTemplate, CostCodeTemplate());

}  // namespace

// ---- base

PropertiesDlgBase::PropertiesDlgBase(UINT templateId) : CDialog(templateId) {
  // Layout is virtual and runs when a size message arrives, so it reaches the derived page's
  // override, after the title band is in place.
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    LayoutTitleBand();
    Layout();
    return 0;
  });
}

// The title takes the width of its text; the etched line runs from it to
// 2 units before the right edge.
void PropertiesDlgBase::LayoutTitleBand() {
  CWnd* title = GetDlgItem(kPageTitle);
  CWnd* line = GetDlgItem(kPageEtchedLine);
  if (!title || !line) return;
  QWidget* label = title->GetSafeHwnd();
  // The larger of the two widths is taken, so the label can grow to fit its text but never
  // shrinks.
  label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  const int left = label->x() + label->width() + vyDialogUnitsX(2);
  line->MoveWindow(left, vyDialogUnitsY(5) + label->height() / 4, GetClientRect().width() - left - vyDialogUnitsX(2), 2);
}

PropertiesDlgBase::~PropertiesDlgBase() = default;

// Places the title band after Create, because the controls it measures come from the template and
// do not exist before. A failed Create returns FALSE with nothing laid out.
BOOL PropertiesDlgBase::CreatePage(CWnd* parent) {
  if (!Create(TemplateId(), parent)) return FALSE;
  LayoutTitleBand();
  return TRUE;
}

BOOL PropertiesDlgBase::PreTranslateMessage(MSG* message) {
  (void)TranslateReturnToTab(message);
  return CDialog::PreTranslateMessage(message);
}

// ---- one number in an edit

NumberEditPage::NumberEditPage(UINT templateId, UINT editId, int digits, int helpId)
    : PropertiesDlgBase(templateId), m_nEditId(editId), m_nDigits(digits), m_nHelpId(helpId) {
  // The edit's change command marks the page modified, except while ShowValue fills it, so loading
  // a column does not count as a change by the user.
  OnCommandId(editId, [this] {
    if (!m_bLoading) m_bModified = true;
  });
}

BOOL NumberEditPage::OnInitDialog() {
  CDialog::OnInitDialog();
  // Attaches m_Edit to the template's control; the formatter, the line edit lookup and the help id
  // below all go through it.
  m_Edit.SubclassDlgItem(m_nEditId, this);
  m_Edit.SetFormatter(&m_Formatter);
  if (auto* line = qobject_cast<QLineEdit*>(m_Edit.GetSafeHwnd())) {
    // Three digits for Text and two for Number, so up to 999 or 99 can still be typed and Validate
    // has to check the range.
    line->setMaxLength(m_nDigits);
    line->setValidator(nullptr);
    // textEdited comes from typing or pasting, not from setText, so the correction below does not
    // call this slot again. Typing an "a" after 12 leaves 12.
    QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
      QString digits;
      for (QChar c : text)
        if (c.isDigit()) digits += c;
      if (digits != text) line->setText(digits);  // number style: digits only
    });
    // The designer validates the edit when it is left.
    WatchFocus(line, [this](bool gained) {
      // Posted, not sent: the focus change completes before the parent validates, and Refuse can
      // then take the focus back.
      if (!gained) GetParent()->PostMessage(kMsgValidateControl, m_nEditId);
    });
  }
  m_Edit.SetWindowContextHelpId(static_cast<DWORD>(m_nHelpId));
  SetStaticTextHelp(this, kColumnsDialog);
  // The label shows its whole text, and the edit follows it.
  if (CWnd* label = GetDlgItem(kLabelId)) {
    QWidget* text = label->GetSafeHwnd();
    text->resize(std::max(text->width(), text->sizeHint().width()), text->height());
    QWidget* edit = m_Edit.GetSafeHwnd();
    // Moves the edit right if the widened label would reach it, and otherwise leaves it where the
    // template put it.
    edit->move(std::max(edit->x(), text->x() + text->width() + vyDialogUnitsX(4)), edit->y());
  }
  return TRUE;
}

// Empty or non-numeric text reads as 0, which the Text page refuses and the Number page accepts.
long NumberEditPage::ReadValue() const { return m_Edit.GetWindowText().trimmed().toLong(); }

// The flag must enclose SetWindowText, whose change command would otherwise mark the page
// modified.
void NumberEditPage::ShowValue(long value) {
  m_bLoading = true;
  m_Edit.SetWindowText(QString::number(value));
  m_bLoading = false;
}

// Selection and focus are set before the message appears, so the user can type over the refused
// number once it is closed.
void NumberEditPage::Refuse(UINT messageId, bool withHelp) {
  m_Edit.SetSel(0, -1);
  m_Edit.SetFocus();
  (void)ShowLogMessage(messageId, hqmStyleOK, {}, withHelp);
}

// ---- Text

TextPropertiesDlg::TextPropertiesDlg() : NumberEditPage(kTextPageTemplate, kMaxCharactersEdit, 3, kMaxCharactersHelp) {}

// The base call comes first because it attaches the edit whose focus is watched here. This watcher
// reports gaining the focus; the one in the base reports losing it.
BOOL TextPropertiesDlg::OnInitDialog() {
  NumberEditPage::OnInitDialog();
  // The designer checks the heading before the maximum is typed.
  WatchFocus(Edit().GetSafeHwnd(), [this](bool gained) {
    if (gained) GetParent()->PostMessage(kMsgCheckHeading, kMaxCharactersEdit);
  });
  return TRUE;
}

void TextPropertiesDlg::Load(LogColumn& column) {
  m_nMaxCharacters = column.Text().MaxCharacters();
  ShowValue(m_nMaxCharacters);
  Edit().EnableWindow(column.FieldName().isEmpty());  // a stored column keeps its width
  m_bModified = false;
}

void TextPropertiesDlg::Store(LogColumn& column) {
  // The cast does not check the range, so 1 to 250 holds only if Validate was run first.
  m_nMaxCharacters = static_cast<unsigned short>(ReadValue());
  column.Text().SetMaxCharacters(m_nMaxCharacters);
}

// Accepts 1 to 250 inclusive: an empty edit reads as 0 and is refused, as is 251.
bool TextPropertiesDlg::Validate() {
  const long value = ReadValue();
  if (value >= 1 && value <= 250) return true;
  Refuse(kMsgNumberOutOfRange, true);
  return false;
}

// ---- Number

NumberPropertiesDlg::NumberPropertiesDlg()
    : NumberEditPage(kNumberPageTemplate, kDecimalPlacesEdit, 2, kDecimalPlacesHelp) {}

void NumberPropertiesDlg::Load(LogColumn& column) {
  m_nDecimalPlaces = column.Number().DecimalPlaces();
  ShowValue(static_cast<long>(m_nDecimalPlaces));
  m_bModified = false;
}

void NumberPropertiesDlg::Store(LogColumn& column) {
  m_nDecimalPlaces = static_cast<unsigned long>(ReadValue());
  column.Number().SetDecimalPlaces(static_cast<unsigned short>(m_nDecimalPlaces));
}

// No lower bound is tested, since the digit filter removes a typed minus sign and an empty edit
// reads as 0. Two digits reach 99, so 16 to 99 are refused here.
bool NumberPropertiesDlg::Validate() {
  if (ReadValue() <= 15) return true;
  Refuse(kMsgNumberTooLarge, false);
  return false;
}

// ---- Cost code

CostCodePropertiesDlg::CostCodePropertiesDlg() : PropertiesDlgBase(kCostCodePageTemplate) {}

CostCodePropertiesDlg::~CostCodePropertiesDlg() = default;

// Keeps the design pointer without owning it, so the design must outlive its use in Load. Call
// this before Load, which hides the note when there is no design or extras are not tracked.
void CostCodePropertiesDlg::SetContext(LogDesign* design, bool extrasTracked) {
  m_pDesign = design;
  m_bExtrasTracked = extrasTracked;
}

BOOL CostCodePropertiesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* note = qobject_cast<QLabel*>(GetDlgItem(kCostCodeNote)->GetSafeHwnd())) {
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  return TRUE;
}

void CostCodePropertiesDlg::Load(LogColumn& column) {
  CWnd* note = GetDlgItem(kCostCodeNote);
  if (!note) return;
  if (!m_pDesign || !m_bExtrasTracked) {
    note->ShowWindow(SW_HIDE);
    return;
  }
  constexpr UINT kNoteAfterExtra = 6;
  constexpr UINT kNoteElsewhere = 7;
  // The column is passed so the design can look at what stands before it; an Extra column there
  // selects text 6, anything else text 7.
  const bool afterExtra = m_pDesign->PreviousVisibleIsKind(LogColumnType::Extra, &column);
  note->SetWindowText(TallykitText(afterExtra ? kNoteAfterExtra : kNoteElsewhere));
  note->ShowWindow(SW_SHOW);
}

QString CostCodePropertiesDlg::NoteText() const {
  CWnd* note = GetDlgItem(kCostCodeNote);
  return note ? note->GetWindowText() : QString();
}

// Asks about visibility relative to the page, so a shown note counts even while the page itself is
// hidden.
bool CostCodePropertiesDlg::IsNoteShown() const {
  CWnd* note = GetDlgItem(kCostCodeNote);
  return note && note->GetSafeHwnd()->isVisibleTo(GetSafeHwnd());
}
