/*
 * Runs the designer of a custom log's columns: a preview grid, the heading and format of one
 * current column, and a window with the page of its kind. Before a place in the grid is left,
 * CommitCurrent checks and stores the column; LoadPosition then takes the next one from the design
 * and ShowColumn fills the controls. Values go into the design's columns as fields are left, not
 * first at OK, and m_bSaved and m_bChanged of the frame data carry the outcome. m_bActive is
 * lowered while a check runs, so that validation messages arriving behind a message box are
 * dropped.
 */
#include "customlogs/logcolumnsdlg.h"

#include "ccledger/scrolldialog.h"
#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "core/suite/qzjcapcontrols.h"
#include "customlogs/listitemsdatasource.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/eventwatch.h"
#include "customlogs/logmessages.h"
#include "customlogs/logresources.h"
#include "mfc/afxdlg.h"
#include "mfc/dlgtemplate.h"
#include "mfc/vygetapp.h"
#include "suite/jobcostfile.h"
#include "suite/options.h"
#include "vycommon/datafile.h"
#include "vyprsgate/pressgate.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>

namespace {

constexpr UINT kHeadingLabel = 1036;
constexpr UINT kFormatLabel = 1037;
constexpr UINT kSelectLabel = 1039;
constexpr UINT kMoveLabel = 1040;
constexpr UINT kSeparator = 1041;

// Messages of the designer.
constexpr UINT kMsgDeleteColumn = 102;
constexpr UINT kMsgCancelChanges = 107;
constexpr UINT kMsgNoColumnsExisting = 108;
constexpr UINT kMsgHeadingNotEntered = 201;
constexpr UINT kMsgDuplicateHeading = 202;
constexpr UINT kMsgListItemsRemoved = 204;
constexpr UINT kMsgDesignTooWide = 206;
constexpr UINT kMsgCreationNotComplete = 207;
constexpr UINT kMsgTooManyColumns = 208;
constexpr UINT kMsgSaveLog = 210;
constexpr UINT kMsgDeleteNewLog = 211;
constexpr UINT kMsgNoColumnsNew = 213;
constexpr UINT kMsgSaveChanges = 601;

// Tallykit strings.
constexpr UINT kStringColumnSetupTitle = 1120;
constexpr UINT kStringNew = 1121;
constexpr UINT kStringHelpText = 1122;

constexpr UINT kLeftBitmap = 140;
constexpr UINT kRightBitmap = 141;
constexpr UINT kNewBitmap = 153;
constexpr DWORD kPreviewHelp = 0xCA0065;
constexpr int kTextColumnStart = 25;

// The format combo: code, kind, text, and the lookups an entry needs.
enum class Needs { Nothing, JobCost, Equipment, Extras, Categories };
// One row of the combo; the text is a string id for TallykitText.
struct FormatEntry {
  int code;
  LogColumnType kind;
  UINT text;
  Needs needs;
};
// The rows stand in the order of the combo. KindOfCode takes the first row with a code, so the
// codes must stay distinct.
constexpr FormatEntry kFormats[] = {
    {0, LogColumnType::Text, 1123, Needs::Nothing},          {1, LogColumnType::Number, 1124, Needs::Nothing},
    {2, LogColumnType::CheckBox, 1125, Needs::Nothing},      {3, LogColumnType::Date, 1126, Needs::Nothing},
    {4, LogColumnType::Time, 1127, Needs::Nothing},          {5, LogColumnType::List, 1128, Needs::Nothing},
    {6, LogColumnType::Phone, 1129, Needs::Nothing},         {7, LogColumnType::Contact, 1131, Needs::Nothing},
    {8, LogColumnType::SpecSection, 1130, Needs::Nothing},   {9, LogColumnType::CustomList, 1132, Needs::Nothing},
    {10, LogColumnType::Commitment, 1143, Needs::JobCost},   {11, LogColumnType::Equipment, 1144, Needs::Equipment},
    {12, LogColumnType::Extra, 1145, Needs::Extras},         {13, LogColumnType::CostCode, 1146, Needs::JobCost},
    {14, LogColumnType::Category, 1147, Needs::Categories},
};

LogColumnType KindOfCode(int code) {
  for (const FormatEntry& entry : kFormats)
    if (entry.code == code) return entry.kind;
  return LogColumnType::None;
}

// Holds only the plain controls, at their places for the minimum size; CreateControls adds the
// grid's neighbours, the bitmap buttons and the groups, and Layout then places them all.
vyDialogTemplate DesignerTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(320, 265);
  dialog.style = WS_CHILD;
  const DWORD text = WS_VISIBLE;
  const DWORD control = WS_VISIBLE | WS_TABSTOP;
  dialog.items = {
      {kPreviewLabel, vyControlKind::Text, QRect(7, 46, 80, 10), QStringLiteral("Log preview:"), text, {}},
      {kHeadingLabel, vyControlKind::Text, QRect(12, 127, 29, 10), QStringLiteral("Heading:"), text, {}},
      {kHeadingEdit, vyControlKind::Edit, QRect(41, 125, 82, 12), {}, control | WS_BORDER, {}},
      {kFormatLabel, vyControlKind::Text, QRect(12, 143, 29, 10), QStringLiteral("Format:"), text, {}},
      {kSelectLabel, vyControlKind::Text, QRect(250, 60, 32, 10), QStringLiteral("Select"), text, {}},
      {kMoveLabel, vyControlKind::Text, QRect(250, 78, 32, 10), QStringLiteral("Move"), text, {}},
      {kSeparator, vyControlKind::Frame, QRect(224, 95, 84, 1), {}, text, {}},
      {kColumnsOK, vyControlKind::DefPushButton, QRect(229, 139, 74, 14), QStringLiteral("OK"), control, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(229, 157, 74, 14), QStringLiteral("Cancel"), control, {}},
      {IDHELP, vyControlKind::PushButton, QRect(229, 175, 74, 14), QStringLiteral("Help"), control, {}},
  };
  return dialog;
}

// Registered under the id that the constructor hands to the base class.
const vyDialogTemplates::Registration designerTemplate(kColumnsDialog, DesignerTemplate());

}  // namespace

LogColumnsDlg::LogColumnsDlg() : ccFramedDialog<LogColumnsData>(kColumnsDialog) {
  OnCommandId(kHeadingEdit, [this] {
    // A heading put in by ShowColumn is not typing: m_bLoading keeps it from marking the design as
    // modified.
    if (m_bLoading || !m_pColumn) return;
    m_sHeading = m_HeadingEdit.GetWindowText();
    RefreshPreview();
    UpdateButtons();
    // Text typed while the position still counts as blank leaves the design unmodified.
    if (!IsBlankPosition()) m_bModified = true;
  });
  OnCommandId(kFormatCombo, [this] { OnFormatSelected(); });
  OnCommandId(kSelectLeftButton, [this] { OnSelectLeft(); });
  OnCommandId(kSelectRightButton, [this] { OnSelectRight(); });
  OnCommandId(kMoveLeftButton, [this] { OnMoveLeft(); });
  OnCommandId(kMoveRightButton, [this] { OnMoveRight(); });
  OnCommandId(kNewColumnButton, [this] { OnNew(); });
  OnCommandId(kDeleteColumnButton, [this] { OnDelete(); });
  OnCommandId(kColumnsOK, [this] { OnOK(); });
  OnCommandId(IDHELP, [] { VYGetApp()->HtmlHelp((kColumnsDialog << 16) | 0xFFFF, HH_HELP_CONTEXT); });
  OnMessage(kMsgValidateControl, [this](WPARAM id, LPARAM) -> LRESULT {
    // The message was posted, so it can arrive while another check has its message box up, or
    // after a press on Cancel or Delete; m_bActive is down then and the message is dropped.
    if (m_bActive) ValidateControl(static_cast<UINT>(id));
    return 0;
  });
  OnMessage(kMsgCheckHeading, [this](WPARAM, LPARAM) -> LRESULT {
    if (m_bActive) {
      m_bActive = false;
      (void)ValidateHeading();
      m_bActive = true;
    }
    return 0;
  });
  OnMessage(kMsgCloseAtOnce, [this](WPARAM, LPARAM) -> LRESULT {
    // Only a job-cost file that exists and cannot be opened closes the designer.
    if (m_bJobCost && !m_bJobCostFileOpened) CloseFrame();
    return 0;
  });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    Layout();
    Invalidate();
    return 0;
  });
}

LogColumnsDlg::~LogColumnsDlg() = default;

// In dialog units; the same 320 by 265 as the template and the lower limit in Layout, so the three
// must change together.
bool LogColumnsDlg::GetMinimumSize(bool& inPixels, QSize& size) const {
  inPixels = false;
  size = QSize(320, 265);
  return true;
}

bool LogColumnsDlg::GetWindowID(QString& id) const {
  id = QStringLiteral("LogColumnsDlg");
  return true;
}

void LogColumnsDlg::GetTitle(QString& title) const {
  // Taken from the frame data because m_pDesign is set only in OnInitDialog; without frame data or
  // a design the title goes without a name.
  const LogDesign* design = FrameData() ? FrameData()->m_pDesign : nullptr;
  title = TallykitText(kStringColumnSetupTitle) + (design ? design->Name() : QString());
  if (m_bNewLog) title = TallykitText(kStringNew) + QStringLiteral(" ") + title;
}

// Looks through the bitmap buttons held by this class first, then among the dialog's items. The
// button pointers are null until CreateControls has run, hence the first test.
CWnd* LogColumnsDlg::Button(UINT id) const {
  for (const auto* button : {&m_pSelectLeft, &m_pSelectRight, &m_pMoveLeft, &m_pMoveRight, &m_pDelete, &m_pNew}) {
    if (*button && (*button)->GetDlgCtrlID() == id) return button->get();
  }
  return GetDlgItem(id);
}

// ---- start-up

BOOL LogColumnsDlg::OnInitDialog() {
  ccFramedDialog<LogColumnsData>::OnInitDialog();
  if (CWnd* frame = GetParent()) {
    if (HICON icon = AppIcon(false)) frame->SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  }
  m_pDesign = FrameData()->m_pDesign;
  // The order of these steps matters: the lookups decide which formats the combo offers and what
  // HideUnavailable is told, and both the preview and the combo must be set up before a position
  // is loaded.
  DetermineLookups();
  // Counted before SetUpPreview calls HideUnavailable, so that columns hidden there cannot make an
  // existing log look new.
  m_bNewLog = m_pDesign->ColumnCount(LogDesign::kVisibleColumns) == 0;
  m_bModified = m_bNewLog || FrameData()->m_bUnsaved;
  CreateControls();
  SetUpPreview();
  SetUpFormatCombo();
  Layout();
  SetTabOrder();
  m_Preview.SelectPosition(1);
  // LoadPosition returns at once for a position already loaded, so this call does nothing if the
  // grid's changed call-back has come first.
  LoadPosition(1);
  m_bActive = true;
  // The warning is meant for a log that grows too wide here: one that is already at or above the
  // limit when opened never arms it.
  m_bWideWarningArmed = LogWidth() < kWideLogCharacters;
  SetStaticTextHelp(this, kColumnsDialog);
  if (CWnd* label = GetDlgItem(kPreviewLabel)) label->SetWindowContextHelpId(kPreviewHelp);
  GetDlgItem(IDCANCEL)->SetWindowContextHelpId(2);
  GetDlgItem(kColumnsOK)->SetWindowContextHelpId(1);
  GetDlgItem(IDHELP)->SetWindowContextHelpId(3);
  // Posted, so that a frame that has to go is closed after the set-up and not from inside it.
  PostMessage(kMsgCloseAtOnce);
  return TRUE;
}

// Extras and categories are asked for only once the job-cost file has opened. With job cost
// installed and the file not opened, m_bJobCostFileOpened stays false and the message posted at
// the end of OnInitDialog closes the designer.
void LogColumnsDlg::DetermineLookups() {
  m_bJobCost = xa_appl_installed("JC") == 1;
  if (m_bJobCost) {
    vyioDataFile jobCost;
    m_bJobCostFileOpened = jobCost.OpenPrenamed(QString::fromLatin1(vysuite::kJobCostFileCode)) == 0;
    if (m_bJobCostFileOpened) {
      (void)qzJCControls::TrackingExtras(&m_bExtras);
      (void)qzJCControls::UsingCategories(&m_bCategories);
    }
  }
  m_bEquipment = xa_appl_installed("EQ") == 1;
  m_FormatWnd.SetCostCodeContext(m_pDesign, m_bExtras);
}

// Makes the controls the template lacks. They get empty rectangles here and have no usable place
// until Layout runs.
void LogColumnsDlg::CreateControls() {
  QWidget* window = GetSafeHwnd();
  for (auto [id, title] : {std::pair{1034u, "Column"}, std::pair{1035u, "Column definition"}}) {
    auto* group = new QGroupBox(QString::fromLatin1(title), window);
    // Layout finds the groups again by this object name, so "group1034" and "group1035" must stay
    // the same in both places.
    group->setObjectName(QStringLiteral("group%1").arg(id));
    // A group sent to the bottom of the stacking order does not cover the controls it frames.
    group->lower();
    group->show();
  }
  m_HeadingEdit.SubclassDlgItem(kHeadingEdit, this);
  if (auto* line = qobject_cast<QLineEdit*>(m_HeadingEdit.GetSafeHwnd())) line->setMaxLength(kLongestHeading);
  // Leaving the box posts the check instead of running it, because the check may show a message
  // and set the focus, which has to wait until the present focus change is over. Entering it takes
  // over an item still being typed on the list page.
  WatchFocus(m_HeadingEdit.GetSafeHwnd(), [this](bool gained) {
    if (!gained) {
      PostMessage(kMsgValidateControl, kHeadingEdit);
    } else if (SelectedKind() == LogColumnType::List) {
      CommitListPage();
    }
  });

  m_FormatCombo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(), this, kFormatCombo);
  // A blank position needs its heading before its format: when the posted check fails,
  // ValidateHeading puts the focus back in the heading box.
  WatchFocus(m_FormatCombo.GetSafeHwnd(), [this](bool gained) {
    if (!gained) return;
    if (IsBlankPosition()) {
      PostMessage(kMsgCheckHeading);
    } else if (SelectedKind() == LogColumnType::List) {
      CommitListPage();
    }
  });

  m_HelpText.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, QRect(), this, kHelpText);
  m_HelpText.SetBackgroundColor(TRUE, QColor());
  m_HelpText.SetRTF(TallykitText(kStringHelpText));

  const auto make = [this](std::unique_ptr<vyBmpButton>& button, UINT id, const QString& text, UINT bitmap) {
    button = std::make_unique<vyBmpButton>();
    button->Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(), this, id);
    button->LoadBitmaps(bitmap, kTransparentMagenta);
  };
  make(m_pSelectLeft, kSelectLeftButton, QString(), kLeftBitmap);
  make(m_pSelectRight, kSelectRightButton, QString(), kRightBitmap);
  make(m_pMoveLeft, kMoveLeftButton, QString(), kLeftBitmap);
  make(m_pMoveRight, kMoveRightButton, QString(), kRightBitmap);
  make(m_pNew, kNewColumnButton, QStringLiteral("&New"), kNewBitmap);
  make(m_pDelete, kDeleteColumnButton, QStringLiteral("&Delete"), CBitmapResource::GetBmpResourceID(5));

  // A press on Cancel or Delete must not first validate the field being left.
  for (QWidget* button : {GetDlgItem(IDCANCEL)->GetSafeHwnd(), m_pDelete->GetSafeHwnd()}) {
    WatchEvents(button, [this](QEvent::Type type) {
      if (type != QEvent::MouseButtonPress) return;
      // The check posted by the field being left arrives later, finds the flag down and is
      // dropped. OnDelete raises the flag before it marks the column, OnCancel after its question.
      m_bActive = false;
      QWidget* focus = QApplication::focusWidget();
      // Remembered for ReturnFocus, which goes back to this field when the user decides against
      // the command. Only a line edit is noted.
      if (qobject_cast<QLineEdit*>(focus)) m_nValidatingControl = focus->property("vyCtrlId").toUInt();
    });
  }
  m_FormatWnd.Create(QRect(), this, kFormatWindow);
}

void LogColumnsDlg::SetUpPreview() {
  m_Preview.Create(0, WS_CHILD | WS_VISIBLE, QRect(), this, kPreviewGrid);
  // Done before the grid is filled, so that the grid and OrderedColumnAt number the columns alike
  // from then on.
  m_pDesign->HideUnavailable(m_bJobCost, m_bEquipment, m_bExtras, m_bCategories);
  // OrderedColumnAt counts from 1, and null marks the end.
  for (unsigned short n = 1;; ++n) {
    LogColumn* column = m_pDesign->OrderedColumnAt(n);
    if (!column) break;
    m_Preview.AddColumn(column->Heading(), column->Type(), column->Text().MaxCharacters(),
                        column->Number().DecimalPlaces(), !column->FieldName().isEmpty());
  }
  // Selected() counts from 0 and positions from 1, so index 2 loads position 3. The call-backs are
  // set after the grid is filled, so adding the columns above calls none of them.
  m_Preview.SetChangedCallback([this] { LoadPosition(m_Preview.Selected() + 1); });
  m_Preview.SetMayLeaveCallback([this] { return CommitCurrent(); });
  m_Preview.SetRightClickCallback([this](const QPoint& screen) { OnGridContextMenu(screen); });
  m_Preview.SetBeforeSelectCallback([this](int position) { return BeforeSelect(position); });
}

// Entries whose lookup is missing are left out, so an index in the combo is not a format code.
// With equipment but no job cost, indexes 0 to 9 hold codes 0 to 9, code 10 is skipped and index
// 10 holds code 11. m_FormatCodes keeps the code for each index and must be filled in step with
// the combo.
void LogColumnsDlg::SetUpFormatCombo() {
  m_FormatCodes.clear();
  m_FormatCombo.ResetContent();
  for (const FormatEntry& entry : kFormats) {
    const bool shown = entry.needs == Needs::Nothing || (entry.needs == Needs::JobCost && m_bJobCost) ||
                       (entry.needs == Needs::Equipment && m_bEquipment) ||
                       (entry.needs == Needs::Extras && m_bJobCost && m_bExtras) ||
                       (entry.needs == Needs::Categories && m_bJobCost && m_bCategories);
    if (!shown) continue;
    m_FormatCodes.push_back(entry.code);
    m_FormatCombo.AddString(TallykitText(entry.text));
  }
  m_FormatCombo.SetCurSel(0);
}

// The places of the controls in dialog units at the minimum size; the
// preview, the definition group and the help text grow with the window,
// the right-hand column keeps its width at the right edge.
void LogColumnsDlg::Layout() {
  // A size message that comes before the buttons exist is ignored; OnInitDialog calls Layout
  // itself once they do.
  if (!m_pNew) return;
  const QRect client = GetClientRect();
  // In a smaller window the layout stays that of the minimum size and is cut off, so the widths
  // and heights below cannot turn negative.
  const int width = std::max(client.width(), vyDialogUnitsX(320));
  const int height = std::max(client.height(), vyDialogUnitsY(265));
  const auto x = [](int units) { return vyDialogUnitsX(units); };
  const auto y = [](int units) { return vyDialogUnitsY(units); };
  // At the minimum width of 320 units, right is 313, column 219 and leftWidth 207: the left part
  // runs from 7 to 214 and ends 5 units before the buttons' group.
  const int right = width - x(7);
  const int column = right - x(94);
  const int leftWidth = column - x(5) - x(7);
  m_HelpText.MoveWindow(x(7), y(3), right - x(7), y(40));
  if (auto* group = GetSafeHwnd()->findChild<QGroupBox*>(QStringLiteral("group1034")))
    group->setGeometry(column, y(46), x(94), y(89));
  m_pSelectLeft->MoveWindow(column + x(5), y(58), x(20), y(14));
  m_pSelectRight->MoveWindow(right - x(5) - x(20), y(58), x(20), y(14));
  GetDlgItem(kSelectLabel)->MoveWindow(column + x(29), y(60), x(36), y(10));
  m_pMoveLeft->MoveWindow(column + x(5), y(76), x(20), y(14));
  m_pMoveRight->MoveWindow(right - x(5) - x(20), y(76), x(20), y(14));
  GetDlgItem(kMoveLabel)->MoveWindow(column + x(29), y(78), x(36), y(10));
  GetDlgItem(kSeparator)->MoveWindow(column + x(5), y(95), x(84), 2);
  m_pNew->MoveWindow(column + x(5), y(100), x(84), y(14));
  m_pDelete->MoveWindow(column + x(5), y(118), x(84), y(14));
  GetDlgItem(kColumnsOK)->MoveWindow(column + x(10), y(139), x(74), y(14));
  GetDlgItem(IDCANCEL)->MoveWindow(column + x(10), y(157), x(74), y(14));
  GetDlgItem(IDHELP)->MoveWindow(column + x(10), y(175), x(74), y(14));

  GetDlgItem(kPreviewLabel)->MoveWindow(x(7), y(46), x(80), y(12));
  m_Preview.MoveWindow(x(7) + 1, y(59), leftWidth - 2, y(50));
  const int groupTop = y(113);
  if (auto* group = GetSafeHwnd()->findChild<QGroupBox*>(QStringLiteral("group1035")))
    group->setGeometry(x(7), groupTop, leftWidth, height - y(7) - groupTop);
  // The labels keep 29 units unless their text needs more.
  const int labelWidth = std::max({x(29), GetDlgItem(kHeadingLabel)->GetSafeHwnd()->sizeHint().width(),
                                   GetDlgItem(kFormatLabel)->GetSafeHwnd()->sizeHint().width()});
  GetDlgItem(kHeadingLabel)->MoveWindow(x(12), y(127), labelWidth, y(10));
  m_HeadingEdit.MoveWindow(x(12) + labelWidth, y(125), x(82), y(12));
  GetDlgItem(kFormatLabel)->MoveWindow(x(12), y(143), labelWidth, y(10));
  m_FormatCombo.MoveWindow(x(12) + labelWidth, y(141), x(82), y(13));
  // The page stays 5 units inside its group at the sides and the bottom: at 320 units it runs from
  // 12 to 209 in a group from 7 to 214.
  m_FormatWnd.MoveWindow(x(12), y(158), leftWidth - x(10), height - y(12) - y(158));
}

// Tab goes as the window shows the controls: the column's definition on
// the left (Heading, Format, then the fields of the format's page, where
// the page shows), then the column's buttons on the right row by row, and
// OK, Cancel and Help.
void LogColumnsDlg::SetTabOrder() {
  vySetTabOrder({&m_HeadingEdit, &m_FormatCombo, &m_FormatWnd, m_pSelectLeft.get(), m_pSelectRight.get(),
                 m_pMoveLeft.get(), m_pMoveRight.get(), m_pNew.get(), m_pDelete.get(), GetDlgItem(kColumnsOK),
                 GetDlgItem(IDCANCEL), GetDlgItem(IDHELP)});
}

// ---- positions and columns

void LogColumnsDlg::LoadPosition(int position) {
  // Position 0 means that none is loaded. A caller sets m_nPosition to 0 when the same position
  // has to be loaded again with another column.
  if (position == m_nPosition || position < 1) return;
  const int visible = m_pDesign->ColumnCount(LogDesign::kVisibleColumns);
  LogColumn* column = nullptr;
  // A place up to the number of columns comes from the design. The grid's last place is the blank
  // one and gets a new Text column, unless the log is full. With 3 columns the grid has 4 places:
  // 1 to 3 load a column and 4 makes one. Any other position leaves the current column as it is.
  if (position <= visible && position <= RealColumnCount()) {
    column = m_pDesign->OrderedColumnAt(static_cast<unsigned short>(position));
  } else if (position == m_Preview.ColumnCount() && RealColumnCount() < kMaxLogColumns) {
    column = m_pDesign->AddColumn();
    column->SetType(LogColumnType::Text);
    column->Text().SetMaxCharacters(kTextColumnStart);
    m_pDesign->AppendOrdered(column);
  }
  if (!column) return;
  // A column made for the blank position and left without a heading goes.
  if (m_pColumn && m_pColumn != column && m_pColumn->Heading().isEmpty() && m_pColumn->FieldName().isEmpty())
    m_pColumn->SetDeleted(true);
  m_nPosition = static_cast<unsigned short>(position);
  m_pColumn = column;
  ShowColumn();
}

// Needs a current column. m_bLoading covers only the filling of the controls; the buttons and the
// focus are set after it is down again.
void LogColumnsDlg::ShowColumn() {
  m_bLoading = true;
  m_sHeading = m_pColumn->Heading();
  m_HeadingEdit.SetWindowText(m_sHeading);
  ShowKind(m_pColumn->Type());
  m_FormatWnd.Load(*m_pColumn);
  m_bLoading = false;
  UpdateButtons();
  m_HeadingEdit.SetFocus();
}

LogColumnType LogColumnsDlg::SelectedKind() const {
  const int selected = m_FormatCombo.GetCurSel();
  // Nothing selected gives a negative index, which must be caught before the cast turns it into a
  // huge one.
  if (selected < 0 || static_cast<size_t>(selected) >= m_FormatCodes.size()) return LogColumnType::None;
  return KindOfCode(m_FormatCodes[static_cast<size_t>(selected)]);
}

// A kind that the combo does not offer, because its lookup is missing, shows as entry 0, which is
// Text; the column's own type is not touched here.
void LogColumnsDlg::ShowKind(LogColumnType kind) {
  int entry = 0;
  for (size_t at = 0; at < m_FormatCodes.size(); ++at) {
    if (KindOfCode(m_FormatCodes[at]) == kind) entry = static_cast<int>(at);
  }
  m_FormatCombo.SetCurSel(entry);
}

void LogColumnsDlg::UpdateButtons() {
  if (!m_pNew || !m_pColumn) return;
  // A column that has a field name keeps its kind; the combo is open only to one that has none
  // yet.
  m_FormatCombo.EnableWindow(m_pColumn->FieldName().isEmpty());
  m_pDelete->EnableWindow(m_Preview.HasRealSelection());
  m_pSelectLeft->EnableWindow(m_Preview.CanSelectPrevious());
  m_pMoveLeft->EnableWindow(m_Preview.CanSelectPrevious());
  m_pSelectRight->EnableWindow(m_Preview.CanSelectNext());
  m_pMoveRight->EnableWindow(m_Preview.HasSelection() && m_Preview.CanMoveRight());
}

void LogColumnsDlg::RefreshPreview() {
  if (!m_pColumn) return;
  // The heading comes from the box and not from the column, so the preview follows the typing
  // before ValidateHeading has stored it.
  m_Preview.SetCurrentColumn(m_HeadingEdit.GetWindowText(), m_pColumn->Type(), m_pColumn->Text().MaxCharacters(),
                             m_pColumn->Number().DecimalPlaces(), !m_pColumn->FieldName().isEmpty());
}

// Only the blank last place can be refused, and only when the log already has kMaxLogColumns
// columns.
bool LogColumnsDlg::BeforeSelect(int position) {
  if (position != m_Preview.ColumnCount() || RealColumnCount() < kMaxLogColumns) return true;
  (void)ShowLogMessage(kMsgTooManyColumns, hqmStyleOK, {QString::number(kMaxLogColumns)});
  ReturnFocus();
  return false;
}

int LogColumnsDlg::LogWidth() const {
  int width = 0;
  for (unsigned short n = 1;; ++n) {
    const LogColumn* column = m_pDesign->OrderedColumnAt(n);
    if (!column) break;
    // A column is as wide as the longer of its heading and its format: a heading of 12 characters
    // over a format of 8 adds 12.
    width += std::max(static_cast<int>(column->Heading().size()), LogColumnWidth(*column));
  }
  return width;
}

// Needs a current column. The tests run from empty to bad characters to duplicate, so at most one
// message shows. The last test is also the store: SetHeading has put the trimmed heading into the
// column when this returns true, even if the caller then fails on the page. A refused heading is
// selected and gets the focus.
bool LogColumnsDlg::ValidateHeading() {
  const QString heading = m_HeadingEdit.GetWindowText().trimmed();
  bool valid = false;
  if (heading.isEmpty()) {
    (void)ShowLogMessage(kMsgHeadingNotEntered, hqmStyleOK);
  } else if (!HasOnlyNameCharacters(heading)) {
    ShowBadNameCharacters(RefusedName::Heading);
  } else if (m_pColumn->SetHeading(heading) == kHeadingTaken) {
    (void)ShowLogMessage(kMsgDuplicateHeading, hqmStyleOK, {heading});
  } else {
    valid = true;
  }
  if (!valid) {
    m_HeadingEdit.SetSel(0, -1);
    m_HeadingEdit.SetFocus();
  }
  return valid;
}

bool LogColumnsDlg::CommitCurrent() {
  if (!m_pColumn) return true;
  // An unfilled blank position is given up without a check and its column marked deleted. In a log
  // that has no columns yet it is checked like any other, so the first column cannot be left
  // without a heading.
  if (RealColumnCount() > 0 && IsBlankPosition()) {
    m_pColumn->SetDeleted(true);
    return true;
  }
  // A message box takes the focus from the field, which posts a further check; with the flag down
  // that one is dropped instead of asking again.
  m_bActive = false;
  bool committed = false;
  if (ValidateHeading()) {
    // Heading and kind are stored before the page is checked, so they stay in the column even when
    // the page refuses its values and false is returned.
    m_pColumn->SetType(SelectedKind());
    if (m_FormatWnd.Validate()) {
      StorePage();
      committed = true;
      // Given once, and only for a column without a field name. A width of exactly
      // kWideLogCharacters does not set it off.
      if (m_bWideWarningArmed && m_pColumn->FieldName().isEmpty() && LogWidth() > kWideLogCharacters) {
        m_bWideWarningArmed = false;
        (void)ShowLogMessage(kMsgDesignTooWide, hqmStyleOK, {}, true);
      }
    }
  } else {
    m_HeadingEdit.SetFocus();
  }
  m_bActive = true;
  return committed;
}

// Runs the check posted when a field was left: kHeadingEdit stands for the heading, any other id
// for the page shown, whose values are stored only when they pass. A blank position is not asked
// for its heading here, so the user can go elsewhere without a message.
void LogColumnsDlg::ValidateControl(UINT id) {
  m_bActive = false;
  if (id == kHeadingEdit) {
    if (!IsBlankPosition()) (void)ValidateHeading();
  } else if (m_FormatWnd.Validate()) {
    StorePage();
  }
  m_bActive = true;
}

// The page's values go into the column.  A value the user changed there
// makes the design modified, so that OK saves it: the page forgets its own
// changes when it shows the next column.
void LogColumnsDlg::StorePage() {
  if (m_FormatWnd.IsModified() && !IsBlankPosition()) m_bModified = true;
  m_FormatWnd.Store(*m_pColumn);
  RefreshPreview();
}

// Takes the item still being typed and stores the list. When the page refuses the text, the column
// keeps the items it had.
void LogColumnsDlg::CommitListPage() {
  ListPropertiesDialog& list = m_FormatWnd.ListPage();
  if (m_FormatWnd.CurrentPage() != &list || !m_pColumn) return;
  if (list.CommitPendingEdit()) StorePage();
}

// Falls back to the heading box when no field was noted or the noted one is not found.
void LogColumnsDlg::ReturnFocus() {
  CWnd* control = m_nValidatingControl ? GetDlgItem(m_nValidatingControl) : nullptr;
  (control ? control : static_cast<CWnd*>(&m_HeadingEdit))->SetFocus();
}

// ---- commands

void LogColumnsDlg::OnFormatSelected() {
  if (!m_pColumn) return;
  const LogColumnType kind = SelectedKind();
  // Choosing the present kind again is no change; without this test a list would be asked to give
  // up its items.
  if (kind == m_pColumn->Type()) return;
  if (m_pColumn->Type() == LogColumnType::List) {
    // The item being typed is taken first, so that a list whose only item is still in the editor
    // is asked about too.
    CommitListPage();
    if (m_pColumn->List().ItemCount() > 0) {
      if (ShowLogMessage(kMsgListItemsRemoved, hqmStyleOKCancel) != hqmAnswerOK) {
        // The combo already shows the new kind, while the column is still a list, so the combo is
        // set back.
        ShowKind(LogColumnType::List);
        return;
      }
      // A change of type alone would leave the items in the column, to show again if the user went
      // back to List.
      m_pColumn->List().Clear();
    }
  }
  m_pColumn->SetType(kind);
  RefreshPreview();
  m_FormatWnd.Load(*m_pColumn);
  m_bModified = true;
}

void LogColumnsDlg::OnNew() {
  if (!CommitCurrent()) return;
  // New on the blank column gives it a fresh column (the committed one went).
  if (IsBlankPosition()) m_nPosition = 0;
  const int blank = m_Preview.ColumnCount();
  m_Preview.SelectPosition(blank);
  // Needed when the blank place was selected already and the grid reports no change; if its
  // call-back has loaded the place, this returns at once.
  LoadPosition(m_Preview.Selected() + 1);
  m_HeadingEdit.SetFocus();
}

void LogColumnsDlg::OnDelete() {
  if (!m_pColumn || !m_Preview.HasRealSelection()) return;
  // Only a column with a field name is asked about; one without goes at once.
  if (!m_pColumn->FieldName().isEmpty()) {
    m_bActive = true;
    if (ShowLogMessage(kMsgDeleteColumn, hqmStyleYesNo, {m_pColumn->Heading()}, true) != hqmAnswerYes) {
      ReturnFocus();
      return;
    }
  }
  m_bActive = true;
  m_pColumn->SetDeleted(true);
  // Cleared before the grid deletes its column, so that the grid's call-backs find nothing to
  // commit and LoadPosition does not look at the deleted column. Position 0 then lets the same
  // place load again with the column that moved up.
  m_pColumn = nullptr;
  m_bModified = true;
  m_nPosition = 0;
  m_Preview.DeleteCurrent();  // loads the column that now stands there
  // After the last column has gone the selection may stand on the blank place, so it goes back to
  // the last real one: with 4 columns, deleting the fourth selects the third.
  if (RealColumnCount() > 0 && !m_Preview.HasRealSelection()) {
    m_Preview.SelectPosition(RealColumnCount());
    LoadPosition(m_Preview.Selected() + 1);
  }
}

// A move shows the column again from the design, so the column is taken as
// when it is left: a value typed on its page (even one whose field still
// has the focus, as when Move is clicked) is kept, and one refused stops
// the move.  The blank position has no column to move: its heading is
// asked for.
bool LogColumnsDlg::TakeColumnToMove() { return IsBlankPosition() ? ValidateHeading() : CommitCurrent(); }

void LogColumnsDlg::OnMoveLeft() {
  if (!m_Preview.CanSelectPrevious() || !TakeColumnToMove()) return;
  const unsigned short position = m_nPosition;
  // Grid and design must be moved in step. Setting m_nPosition to 0 then forces a load from the
  // changed design, replacing whatever the grid's call-back loaded in between: column 3 moved left
  // is loaded again as position 2.
  m_Preview.MoveCurrentLeft();
  m_pDesign->MoveLeft(position);
  m_nPosition = 0;
  LoadPosition(position - 1);
  // A move alone does not set m_bModified, so OnOK and CanClose report it through m_bChanged
  // without a check or a question.
  m_bMoved = true;
}

void LogColumnsDlg::OnMoveRight() {
  if (!m_Preview.CanMoveRight() || !TakeColumnToMove()) return;
  const unsigned short position = m_nPosition;
  m_Preview.MoveCurrentRight();
  // The position from before the move is passed, since the grid's call-back may have changed
  // m_nPosition by now.
  m_pDesign->MoveRight(position);
  m_nPosition = 0;
  LoadPosition(position + 1);
  m_bMoved = true;
}

void LogColumnsDlg::OnGridContextMenu(const QPoint& screen) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kMenuNew, TallykitText(kStringNewMenu));
  menu.AppendMenu(MF_STRING | (m_Preview.HasRealSelection() ? 0 : MF_GRAYED), kMenuDelete,
                  TallykitText(kStringDeleteMenu));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kMenuWhatsThis, TallykitText(kStringWhatsThis));
  // With TPM_RETURNCMD the chosen command is returned and not sent to the window, so it is run
  // here; a menu closed without a choice gives 0 and falls to the default.
  switch (menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x(), screen.y(), this)) {
    case kMenuNew: OnNew(); break;
    case kMenuDelete: OnDelete(); break;
    case kMenuWhatsThis: VYGetApp()->HtmlHelp(kPreviewHelp, HH_HELP_CONTEXT); break;
    default: break;
  }
}

// ---- ending

bool LogColumnsDlg::SaveAndReport() {
  // Both flags take the same answer: a refused save leaves them false and the designer open.
  const bool saved = SaveAnswer();
  FrameData()->m_bSaved = saved;
  FrameData()->m_bChanged = saved;
  return saved;
}

// True when the designer may close. With columns, the current one has to pass CommitCurrent. With
// none the user is asked: No marks the unfinished column deleted and counts as a save, any other
// answer returns to the heading box.
bool LogColumnsDlg::SaveAnswer() {
  if (RealColumnCount() > 0) return CommitCurrent();
  const UINT question = m_bNewLog ? kMsgNoColumnsNew : kMsgNoColumnsExisting;
  if (ShowLogMessage(question, hqmStyleYesNo, {}, !m_bNewLog) == hqmAnswerNo) {
    if (m_pColumn) m_pColumn->SetDeleted(true);
    return true;
  }
  m_HeadingEdit.SetFocus();
  return false;
}

void LogColumnsDlg::CloseFrame() {
  if (Frame()) {
    (void)Frame()->Close(false);
  } else {
    // The result is IDOK for OnCancel as well, so it says nothing about saving; that is read from
    // the frame data.
    EndDialog(IDOK);
  }
}

void LogColumnsDlg::OnOK() {
  // With nothing modified the current column is not checked. A mere move sets m_bChanged and
  // leaves m_bSaved as it was.
  if (!m_bModified && !PageModified()) {
    if (m_bMoved) FrameData()->m_bChanged = true;
    CloseFrame();
    return;
  }
  if (SaveAndReport()) CloseFrame();
}

void LogColumnsDlg::OnCancel() {
  // A mouse press on Cancel has lowered m_bActive, so the page is asked only when Cancel comes
  // another way, as from the keyboard.
  if (m_bActive && !m_FormatWnd.CanCancel()) return;
  if (!m_bModified && !PageModified()) {
    CloseFrame();
    return;
  }
  const QString name = m_pDesign->Name();
  bool close = false;
  // The two questions have different buttons, OK and Cancel for a new log, Yes and No for an
  // existing one, so each is compared with its own answer.
  if (m_bNewLog) {
    close = ShowLogMessage(kMsgCreationNotComplete, hqmStyleOKCancel, {name}) == hqmAnswerOK;
  } else {
    close = ShowLogMessage(kMsgCancelChanges, hqmStyleYesNo, {name}) == hqmAnswerYes;
  }
  m_bActive = true;
  if (close) {
    CloseFrame();
  } else {
    ReturnFocus();
  }
}

// True when the window may close. A new log is always asked about: Yes saves, No needs a second
// consent, and anything else keeps it open. An existing log is asked about only when something was
// modified, and No then closes it without touching m_bSaved.
bool LogColumnsDlg::CanClose() {
  const QString name = m_pDesign->Name();
  if (m_bNewLog) {
    const int answer = ShowLogMessage(kMsgSaveLog, hqmStyleYesNoCancel, {name});
    if (answer == hqmAnswerYes) return SaveAndReport();
    if (answer == hqmAnswerNo) return ShowLogMessage(kMsgDeleteNewLog, hqmStyleYesNo) == hqmAnswerYes;
    return false;
  }
  if (!m_bModified && !PageModified()) {
    FrameData()->m_bChanged = m_bMoved;
    return true;
  }
  const int answer =
      ShowLogMessage(kMsgSaveChanges, hqmStyleYesNoCancel, {QStringLiteral("Custom Log ") + name});
  if (answer == hqmAnswerYes) return SaveAndReport();
  return answer == hqmAnswerNo;
}

BOOL LogColumnsDlg::PreTranslateMessage(MSG* message) {
  (void)TranslateReturnToTab(message);
  // The message goes on whatever TranslateReturnToTab returned, in the state that call left it.
  return ccFramedDialog<LogColumnsData>::PreTranslateMessage(message);
}
