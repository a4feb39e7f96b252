/*
 * Asks the user to confirm something in a modal box, and answers IDOK at once when the stored
 * preference says not to warn. A caller sets the texts and help ids first, then calls
 * DoConfirmation, which reads the preference, switches the resource module and runs the box. While
 * the box opens, OnInitDialog fills the controls and Layout fits them to the texts; OnShowWindow
 * hides the buttons that are not wanted. A tick in the check box is stored by OnOK, so leaving
 * through Cancel keeps the preference as it was.
 */
#include "core/dialogs/qzconfirmationcheckdialog.h"

#include "core/dialogs/qzframeddlg.h"
#include "core/dialogs/qztaskframe.h"
#include "core/fieldcoreconstants.h"
#include "mfc/msgbox.h"
#include "mfc/vygetapp.h"
#include "suite/preferences.h"
#include "win/module.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>

#include <cmath>

namespace {

// These sizes are dialog units, not pixels: Layout converts each with vyDialogUnitsX or
// vyDialogUnitsY before use.
constexpr int kConfirmationButtonWidth = 47;
constexpr int kConfirmationButtonGap = 4;
constexpr int kButtonRowHeight = 14;
constexpr int kCheckRowHeight = 28;
constexpr int kCheckWidth = 200;
// Reading compares with kWarn, so any stored number other than 0 silences the box, and a missing
// one counts as kWarn.
constexpr long kDontWarn = 1;
constexpr long kWarn = 0;
const char* const kDefaultValueName = "Don't Warn Again";

// The buttons and the check box only start at these places, since Layout moves them. The two texts
// keep their left edge and width from here, and their heights are minimums.
vyDialogTemplate ConfirmationTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Dialog");
  dialog.size = QSize(198, 86);
  const DWORD readOnlyText = WS_VISIBLE | ES_READONLY;
  dialog.items = {
      {IDOK, vyControlKind::DefPushButton, QRect(7, 65, 50, 14), "OK", WS_VISIBLE | WS_TABSTOP, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(68, 65, 50, 14), "Cancel", WS_VISIBLE | WS_TABSTOP, {}},
      {IDHELP, vyControlKind::PushButton, QRect(123, 65, 50, 14), "H&elp", WS_VISIBLE | WS_TABSTOP, {}},
      {qzDontWarnCheckId, vyControlKind::CheckBox, QRect(59, 46, 106, 13), "Do not warn me next time.",
       WS_VISIBLE | WS_TABSTOP, {}},
      {qzSecondTextId, vyControlKind::Edit, QRect(7, 33, 166, 12), "", readOnlyText | ES_MULTILINE, {}},
      {qzMessageTextId, vyControlKind::Edit, QRect(7, 7, 166, 15), "", readOnlyText, {}},
  };
  return dialog;
}

const vyDialogTemplates::Registration confirmationTemplate(qzConfirmationDialogId, ConfirmationTemplate());

// The height a text control needs to show all of its text at its width:
// its lines broken as the control breaks them, with its margins and frame.
int NeededHeight(QWidget* control, const QString& text) {
  int frame = 0;
  qreal margin = 4;
  if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    frame = edit->frameWidth();
    margin = edit->document()->documentMargin();
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // sized to show all of it
  }
  // A control 300 wide with frame 1 and margin 4 leaves 300 - 2 - 8 = 290 for text. The floor of 1
  // keeps the line width positive in a very narrow control.
  const qreal width = std::max<qreal>(1, control->width() - 2 * frame - 2 * margin);
  const QFontMetricsF metrics(control->font());
  qreal height = 0;
  // QTextLayout does not break at a newline, so each paragraph gets its own layout. An empty
  // paragraph still yields one line, which makes blank lines count.
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, control->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      height += std::max(line.height(), metrics.height());
    }
    layout.endLayout();
  }
  // Two lines of 15 with margin 4 and frame 1 give 38 + 2 + 1 = 41; the last 1 is a spare pixel.
  return int(std::ceil(height + 2 * margin)) + 2 * frame + 1;
}

}  // namespace

qzConfirmationCheckDialog::qzConfirmationCheckDialog(CWnd* parent, const CString& key, const CString& valueName,
                                                     const CString& checkText)
    : vyDialog(qzConfirmationDialogId, parent), m_sCheckText(checkText) {
  // Without a key nothing is read or written, and the choice lives only as long as this object.
  if (!key.isEmpty()) {
    m_sKey = VYGetApp()->RegistryPath() + QStringLiteral("\\") + key;
    m_sValueName = valueName.isEmpty() ? QString::fromLatin1(kDefaultValueName) : valueName;
    m_bDontWarn = vysuite::UserPreferences::Number(m_sKey, m_sValueName).value_or(kWarn) != kWarn;
  }
  OnCommandId(IDHELP, [this] { OnHelp(); });
  OnMessage(WM_SHOWWINDOW, [this](WPARAM show, LPARAM) -> LRESULT {
    OnShowWindow(show != 0);
    return 0;
  });
}

qzConfirmationCheckDialog::~qzConfirmationCheckDialog() = default;

// Takes effect when the box is laid out and shown. DoConfirmation calls it with its own style, so
// a value set earlier does not survive that call.
void qzConfirmationCheckDialog::SetStyle(unsigned style) { m_bShowCancel = style != 0; }

// The ids are stored in the order OnInitDialog walks its controls: OK, check box, Cancel, Help. A
// help id of 0 also removes the Help button.
void qzConfirmationCheckDialog::SetHelpIDs(unsigned major, unsigned long ok, unsigned long check, unsigned long cancel,
                                           unsigned long help) {
  m_nMajorHelpId = major;
  m_nHelpIds[0] = ok;
  m_nHelpIds[1] = check;
  m_nHelpIds[2] = cancel;
  m_nHelpIds[3] = help;
  m_bShowHelp = help != 0;
}

void qzConfirmationCheckDialog::SetText(const CString& title, const CString& message, const CString& secondText) {
  m_sTitle = title;
  m_sMessage = message;
  m_sSecondText = secondText;
}

// Reads the preference again on each call, so a choice stored through another object with the same
// key counts here too.
bool qzConfirmationCheckDialog::WillWarnAgain() {
  if (!m_sKey.isEmpty()) {
    m_bDontWarn = vysuite::UserPreferences::Number(m_sKey, m_sValueName).value_or(kWarn) != kWarn;
  }
  return !m_bDontWarn;
}

int qzConfirmationCheckDialog::DoConfirmation(unsigned style) {
  SetStyle(style);
  if (!WillWarnAgain()) return IDOK;
  // The box comes from this library's own resources.
  const HMODULE previous = AfxGetResourceHandle();
  // The resource handle is shared state: it must name this library while DoModal runs, and the
  // caller's handle goes back afterwards.
  AfxSetResourceHandle(qzFieldcoreModule());
  TaskWindowLookup::PreModalDialogCall(nullptr, this);
  const int result = static_cast<int>(DoModal());
  TaskWindowLookup::PostModalDialogCall();
  AfxSetResourceHandle(previous);
  return result;
}

// The result of the write is dropped. If storing fails, the next WillWarnAgain reads the old value
// and the box appears again.
void qzConfirmationCheckDialog::WritePreference(long value) {
  if (!m_sKey.isEmpty()) (void)vysuite::UserPreferences::SetNumber(m_sKey, m_sValueName, value);
}

void qzConfirmationCheckDialog::DontWarnAgainChk() {
  m_bDontWarn = true;
  WritePreference(kDontWarn);
}

void qzConfirmationCheckDialog::ResetWarnAgainState() {
  m_bDontWarn = false;
  WritePreference(kWarn);
}

BOOL qzConfirmationCheckDialog::OnInitDialog() {
  vyDialog::OnInitDialog();
  // A notice, framed as the program's other boxes are.
  vyBoxFrame(GetSafeHwnd());
  if (HICON icon = AppIcon(false)) SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  const UINT helpControls[] = {IDOK, qzDontWarnCheckId, IDCANCEL, IDHELP};
  for (int at = 0; at < 4; ++at) {
    if (CWnd* control = GetDlgItem(helpControls[at])) {
      // The major id fills the high 16 bits and the control's id the low 16: major 2 with id 5
      // gives 0x20005. The mask keeps a larger id from spilling into the major part.
      control->SetWindowContextHelpId((m_nMajorHelpId << 16) | (m_nHelpIds[at] & 0xFFFF));
    }
  }
  m_message.SubclassDlgItem(qzMessageTextId, this);
  m_secondText.SubclassDlgItem(qzSecondTextId, this);
  SetWindowText(m_sTitle);
  m_message.SetWindowText(m_sMessage);
  m_secondText.SetWindowText(m_sSecondText);
  if (!m_sCheckText.isEmpty()) GetDlgItem(qzDontWarnCheckId)->SetWindowText(m_sCheckText);
  // Has to come last, when the controls are attached and hold their texts.
  Layout();
  return TRUE;
}

// Texts grow to show all of their lines (the box grows with them); the
// buttons sit in a row at the bottom right, the check box above them.
void qzConfirmationCheckDialog::Layout() {
  QDialog* window = Dialog();
  const int margin = vyDialogUnitsX(kDialogMargin);
  QWidget* message = m_message.GetSafeHwnd();
  QWidget* second = m_secondText.GetSafeHwnd();
  // Only growth counts: a short text leaves the control at its template height.
  const int messageGrowth = std::max(0, NeededHeight(message, m_sMessage) - message->height());
  message->resize(message->width(), message->height() + messageGrowth);
  second->move(second->x(), second->y() + messageGrowth);
  const int secondGrowth = m_sSecondText.isEmpty() ? 0 : std::max(0, NeededHeight(second, m_sSecondText) - second->height());
  second->resize(second->width(), second->height() + secondGrowth);
  const int growth = messageGrowth + secondGrowth;
  // The check box's row and the buttons' row keep below the texts.
  const int below = vyDialogUnitsY(kCheckRowHeight) + vyDialogUnitsY(kButtonRowHeight) + margin;
  // The larger of two heights wins. A window of 200 with growth 30 asks for 230, but a second text
  // ending at 150 with 90 needed below asks for 240. The 1 is added because QRect::bottom is the
  // last row inside.
  window->resize(window->width(), std::max(window->height() + growth, second->geometry().bottom() + 1 + below));

  const int rowHeight = vyDialogUnitsY(kButtonRowHeight);
  const int rowTop = window->height() - margin - rowHeight;
  int right = window->width() - margin;
  // Each shown button takes its place from the right and moves the edge for the next, so the call
  // order below gives OK, Cancel, Help from left to right. A hidden button leaves no gap.
  const auto place = [&](UINT id, bool shown) {
    if (!shown) return;
    const int width = vyDialogUnitsX(kConfirmationButtonWidth);
    GetDlgItem(id)->MoveWindow(right - width, rowTop, width, rowHeight);
    right -= width + vyDialogUnitsX(kConfirmationButtonGap);
  };
  place(IDHELP, m_bShowHelp);
  place(IDCANCEL, m_bShowCancel);
  place(IDOK, true);
  // The check box fills its row, its text in the middle of it.
  const int checkRow = vyDialogUnitsY(kCheckRowHeight);
  GetDlgItem(qzDontWarnCheckId)
      ->MoveWindow(margin, rowTop - checkRow, std::min(vyDialogUnitsX(kCheckWidth), window->width() - 2 * margin), checkRow);
}

void qzConfirmationCheckDialog::OnShowWindow(bool show) {
  if (!show) return;
  GetDlgItem(IDCANCEL)->ShowWindow(m_bShowCancel ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDHELP)->ShowWindow(m_bShowHelp ? SW_SHOW : SW_HIDE);
  // OK becomes the default button and takes the focus, so Enter confirms straight away.
  if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)->GetSafeHwnd())) ok->setDefault(true);
  GetDlgItem(IDOK)->SetFocus();
}

void qzConfirmationCheckDialog::OnOK() {
  auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(qzDontWarnCheckId)->GetSafeHwnd());
  if (check && check->isChecked()) DontWarnAgainChk();
  vyDialog::OnOK();
}

void qzConfirmationCheckDialog::OnHelp() {
  m_bHelpUsed = true;
  VYGetApp()->HtmlHelp(kHelpContextBase | m_nMajorHelpId, HH_HELP_CONTEXT);
}
