#include "corrlog/view/SearchPanel.h"

#include "ccledger/percentsizer.h"
#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/InvalidEntry.h"
#include "corrlog/view/LetterviewConstants.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "hqm/rcstring.h"
#include "hqm/sizer.h"
#include "mfc/msgbox.h"
#include "mfc/vygetapp.h"
#include "vycommon/conditions.h"
#include "vycommon/status.h"
#include "vydm/conditionwindow.h"
#include "vydm/dropdownlist.h"
#include "vydm/events.h"

#include <QPushButton>
#include <QComboBox>
#include <QStyle>
#include <QWidget>

using namespace searchpanel;

namespace {

constexpr DWORD kCloseButtonStyle = 0x5000000B;
constexpr DWORD kColumnListStyle = 0x50810003;
constexpr UINT kSearchNowBitmap = 216;
constexpr UINT kClearBitmap = 217;
constexpr int kDroppedWidth = 200;
// The column half's margin and label, in dialog units.
constexpr int kColumnLeftMargin = 7;
constexpr int kColumnLabelWidth = 65;
// The value half's label, and the least its editor keeps: a date whole.
constexpr int kValueLabelWidth = 43;
constexpr int kValueEditorLeast = 58;
// Letterview: Search Now with no column chosen and no conditions.
constexpr UINT kNoColumnToSearch = 119;

vyDialogTemplate PanelTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(457, 55);
  dialog.style = WS_CHILD;
  dialog.items = {
      {kColumnLabel, vyControlKind::Text, QRect(), QStringLiteral("Column to search:"), WS_VISIBLE, {}},
      {kValueLabel, vyControlKind::Text, QRect(), QStringLiteral("Search for:"), WS_VISIBLE, {}},
      {kAdvanced, vyControlKind::PushButton, QRect(), QStringLiteral("&Advanced..."), WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

const vyDialogTemplates::Registration panelTemplate(kTemplate, PanelTemplate());

// Where Tab stops in an editor's window, in the window's tab order: the
// window itself, or the fields inside it (a combo's line, a strip's combo),
// wherever an earlier placing of the editor moved them in the order.
QList<QWidget*> TabStops(QWidget* window) {
  if (window->focusPolicy() & Qt::TabFocus) return {window};
  QList<QWidget*> stops;
  for (QWidget* next = window->nextInFocusChain(); next && next != window; next = next->nextInFocusChain()) {
    if (window->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->window() == window->window())
      stops << next;
  }
  return stops;
}

}  // namespace

BOOL CCaptionCloseButton::Create(CWnd* parent, UINT id) {
  if (!CButton::Create(QString(), kCloseButtonStyle, QRect(), parent, id)) return FALSE;
  if (auto* button = qobject_cast<QPushButton*>(GetSafeHwnd())) {
    button->setIcon(button->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    button->setFlat(true);
  }
  return TRUE;
}

CCLSearchCtrl::CCLSearchCtrl(CWnd* parent, UINT majorHelpId, vyTask& task)
    : vyDialog(kTemplate, parent), majorHelpId_(majorHelpId), task_(task) {
  m_nIDHelp = majorHelpId;
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) {
    if (sizer_) sizer_->LayoutTree();
    PlaceEditor(nullptr);
    return 0;
  });
  OnCommandId(kAdvanced, [this] { ShowConditions(); });
  OnCommandId(kClear, [this] { Clear(); });
  OnCommandId(kSearchNow, [this] { SearchNow(); });
  OnCommandId(kClose, [this] { OnCloseButton(); });
}

CCLSearchCtrl::~CCLSearchCtrl() {
  EndConditions();
  if (conditionsFileNum_ != 0) conditionsFile_.Close();
  sizer_.reset();
  columnList_.reset();
  driver_.reset();
}

BOOL CCLSearchCtrl::OnInitDialog() {
  vyDialog::OnInitDialog();
  CreateButtons();
  BuildLayout();
  clear_.EnableWindow(FALSE);
  QWidget::setTabOrder(columnList_->GetSafeHwnd(), searchNow_.GetSafeHwnd());
  QWidget::setTabOrder(searchNow_.GetSafeHwnd(), clear_.GetSafeHwnd());
  QWidget::setTabOrder(clear_.GetSafeHwnd(), GetDlgItem(kAdvanced)->GetSafeHwnd());
  driver_->BuildColumns();
  FillColumnList();
  advanced_.SubclassDlgItem(kAdvanced, this);
  advanced_.SetWindowContextHelpId((majorHelpId_ << 16) | kAdvanced);
  return TRUE;
}

void CCLSearchCtrl::CreateButtons() {
  CreateBitmapButton(searchNow_, kSearchNow, kSearchNowBitmap, QStringLiteral("S&earch Now"));
  CreateBitmapButton(clear_, kClear, kClearBitmap, QStringLiteral("C&lear"));
  CreateSearchDriver();
  CreateColumnList();
  CreateCloseButton();
}

void CCLSearchCtrl::CreateBitmapButton(vyBmpButton& button, UINT id, UINT bitmap, const QString& caption) {
  if (!button.Create(caption, kBitmapButtonStyle, QRect(), this, id)) return;
  button.LoadBitmaps(bitmap, kTransparentMagenta);
  button.SetWindowContextHelpId((majorHelpId_ << 16) | id);
}

void CCLSearchCtrl::CreateSearchDriver() {
  driver_ = std::make_unique<CSearchForControl>(this, majorHelpId_, task_);
  driver_->SetPlaceCallback([this](CWnd* window) { PlaceEditor(window); });
}

void CCLSearchCtrl::CreateColumnList() {
  columnList_ = std::make_unique<vydmDropDownList>(this, kColumnList, vydmControlAttribs(73, 109, 175, 200, kColumnListStyle),
                                                   false, &columnValue_);
  columnList_->SetDroppedWidth(kDroppedWidth);
  columnList_->AddEventCallback(vydmCTL_EVT_CHANGED, [this](vydmEvent*) {
    OnColumnSelected();
    return 0;
  });
  columnList_->SetWindowContextHelpId((majorHelpId_ << 16) | kColumnList);
}

void CCLSearchCtrl::CreateCloseButton() { closeButton_.Create(this, kClose); }

void CCLSearchCtrl::FillColumnList() {
  columnList_->ImplWindow()->clear();
  for (const QString& label : driver_->GetLabels()) columnList_->AddString(label);
  columnList_->Read();
  // The column half is wide enough to show every label whole (the terms a
  // user chose make them as long as they are) where the row has room for
  // that and for a date in the value half; a narrower row shares it out.
  if (!columnHalf_) return;
  columnHalf_->SetMinimumPixels(vyDialogUnitsX(kColumnLeftMargin + kColumnLabelWidth) + columnList_->ItemsWidth(),
                                vyDialogUnitsX(5 + 3 + kValueLabelWidth + kValueEditorLeast));
  if (sizer_) sizer_->LayoutTree();
}

// The layout, in dialog units: the close button in the top right corner;
// along the bottom, the column half (its label and list) and the value half
// (its label and the current editor), then Search Now, Clear and Advanced.
void CCLSearchCtrl::BuildLayout() {
  sizer_ = std::make_unique<ccSizer>(this, ccSizer::GRAV_FILL, 0, nullptr);
  ccSizerFactory factory(this);
  ccSizer* root = sizer_.get();
  ccSizer* corner = new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(10), root);
  factory.Control(kClose, ccSizer::GRAV_TOP, vyDialogUnitsY(9), corner);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(5), root);
  ccSizer* row = new ccSizer(this, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(14), root);
  new ccSizer(this, ccSizer::GRAV_TOP, vyDialogUnitsY(1), root);
  factory.Control(kAdvanced, ccSizer::GRAV_RIGHT, vyDialogUnitsX(54), row);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), row);
  factory.Control(kClear, ccSizer::GRAV_RIGHT, vyDialogUnitsX(40), row);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), row);
  factory.Control(kSearchNow, ccSizer::GRAV_RIGHT, vyDialogUnitsX(60), row);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(5), row);
  auto* column = new CPercentSizer(this, ccSizer::GRAV_LEFT, 50, row);
  columnHalf_ = column;
  factory.LeftSpacer(vyDialogUnitsX(kColumnLeftMargin), column);
  ccSizer* columnLabel = factory.LeftAllocator(vyDialogUnitsX(kColumnLabelWidth), column);
  factory.Control(kColumnLabel, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(10), columnLabel);
  factory.GravMiddle(kColumnList, column);
  factory.LeftSpacer(vyDialogUnitsX(5), row);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), row);
  ccSizer* valueLabel = factory.LeftAllocator(vyDialogUnitsX(kValueLabelWidth), row);
  factory.Control(kValueLabel, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(10), valueLabel);
  editorHost_ = factory.Empty(row);
  sizer_->LayoutTree();
}

// The current editor takes the editor host's band, its own height centred.
void CCLSearchCtrl::PlaceEditor(CWnd* window) {
  if (!window) window = EditorWindow();
  if (!window || !editorHost_) return;
  if (window->GetSafeHwnd() && columnList_) {
    window->GetSafeHwnd()->stackUnder(columnList_->GetSafeHwnd());
    // Tab (and Return, which the log window reads as Tab) goes from the
    // column to its editor and on to Search Now.
    const QList<QWidget*> stops = TabStops(window->GetSafeHwnd());
    if (!stops.isEmpty()) {
      QWidget::setTabOrder(columnList_->GetSafeHwnd(), stops.front());
      QWidget::setTabOrder(stops.back(), searchNow_.GetSafeHwnd());
    }
  }
  if (sizer_) sizer_->LayoutTree();
  const QRect band = editorHost_->Rect();
  // An editor of controls without a layout (the contact strip) has no
  // height of its own: it takes the band's.
  const int hint = window->GetSafeHwnd()->sizeHint().height();
  const int height = hint > 0 ? std::min(hint, band.height()) : band.height();
  window->MoveWindow(band.x(), band.y() + (band.height() - height) / 2, band.width(), height);
  Invalidate();
}

// The chosen column's editor takes input and follows the column list in
// the tab order before the keys move on (Return after a choice moves on as
// Tab does), whether it was made now or before.
void CCLSearchCtrl::OnColumnSelected() {
  driver_->Select(columnList_->Text());
  CSearchFor* editor = driver_->Current();
  if (!editor || !editor->GetWindow()) return;
  if (!driver_->CurrentLabel().isEmpty()) editor->Enable(columnList_->IsWindowEnabled());
  PlaceEditor(editor->GetWindow());
}

void CCLSearchCtrl::SetJob(long job) {
  driver_->SetJob(job);
  Clear();
}

void CCLSearchCtrl::Clear() {
  columnValue_.Set(QString());
  columnList_->Read();
  OnColumnSelected();
  driver_->ClearAll();
  if (const CWnd* focus = CWnd::GetFocus(); focus && focus->GetSafeHwnd() == clear_.GetSafeHwnd()) searchNow_.SetFocus();
  clear_.EnableWindow(FALSE);
  if (ConditionsExist()) {
    EndConditions();
    UpdateAdvancedCaption();
  }
  vyWaitCursor wait;
  if (search_) search_(false);
  Relayout();
}

void CCLSearchCtrl::SearchNow() {
  if (!HoldsASearch()) return;
  clear_.EnableWindow(TRUE);
  vyWaitCursor wait;
  if (search_) search_(true);
}

bool CCLSearchCtrl::HoldsASearch() {
  if (GetColumn().isEmpty() && !ConditionsExist()) {
    (void)MessageBoxW(GetSafeHwnd(), hqmRCString("Letterview").Get(kNoColumnToSearch),
                      QString::fromLatin1(letterview::kMessageCaption), MB_ICONINFORMATION | MB_TOPMOST);
    columnList_->SetFocus();
    return false;
  }
  const QString why = driver_->Refusal();
  if (why.isEmpty()) return true;
  letterview::ShowInvalidEntry(GetSafeHwnd(), why);
  if (CWnd* editor = EditorWindow()) editor->SetFocus();
  return false;
}

void CCLSearchCtrl::OnCloseButton() {
  Clear();
  if (close_) close_();
}

void CCLSearchCtrl::Relayout() {
  if (sizer_) sizer_->LayoutTree();
  PlaceEditor(nullptr);
  Invalidate();
}

void CCLSearchCtrl::Enable(bool enable) {
  columnList_->EnableWindow(enable);
  searchNow_.EnableWindow(enable);
  if (CWnd* advanced = GetDlgItem(kAdvanced)) advanced->EnableWindow(enable);
  driver_->Enable(enable);
  EnableWindow(enable);
}

QString CCLSearchCtrl::GetColumn() const { return driver_ ? driver_->GetColumn() : QString(); }

CComVariant CCLSearchCtrl::GetValue() const { return driver_ ? driver_->GetValue() : CComVariant(); }

bool CCLSearchCtrl::ConditionsExist() const {
  return conditionsFileNum_ != 0 && conditions_ != 0 && xc_conditions_exist(conditions_, conditionsFileNum_, 1) != 0;
}

// The conditions are set on the log's table of the document file.
short CCLSearchCtrl::GetConditionsFile() {
  if (conditionsFileNum_ != 0) return conditionsFileNum_;
  CComPtr<IDataConnection> connection;
  letterview::ThrowIfFailed(qzVYOrmoSuiteManager::GetDataConnection(connection));
  CDataConnectionScope scope(connection.p);
  const vyioStatus::Status status = conditionsFile_.OpenPrenamed(QStringLiteral("QZD"));
  if (status != vyioStatus::Success) letterview::ThrowIfFailed(vyioStatus::ConvertToHRESULT(status));
  conditionsFileNum_ = conditionsFile_.FileNum();
  return conditionsFileNum_;
}

short CCLSearchCtrl::GetConditionsHandle() {
  if (conditions_ != 0) return conditions_;
  xc_init_def setup;
  setup.fileNum = GetConditionsFile();
  setup.table = kLogTable;
  setup.flags = 1;
  conditions_ = xc_init_conditions(setup, true);
  if (conditions_ == 0) letterview::ThrowIfFailed(E_FAIL);
  return conditions_;
}

void CCLSearchCtrl::EndConditions() {
  if (conditions_ == 0) return;
  (void)xc_term_conditions(conditions_, true);
  conditions_ = 0;
}

void CCLSearchCtrl::ShowConditions() {
  short handle = 0;
  try {
    handle = GetConditionsHandle();
  } catch (const letterview::ComError& error) {
    letterview::DisplayHRError(hqmRCString("Letterview").Get(113), error.Result());
    return;
  }
  xw_wind_def window;
  window.frame = 1;
  window.modality = 1;
  window.placement = 2;
  window.closeBox = 1;
  window.keyboard = 1;
  window.callback = [this](short opened, short code) { return OnConditionsWindow(opened, code); };
  window.data = this;
  const short opened = xw_open_window(window);
  (void)xc_select_conditions(handle, 2, 0, QStringLiteral("display"), opened);
  xw_refresh();
}

short CCLSearchCtrl::OnConditionsWindow(short window, short code) {
  if (code != XW_CODE_OK && code != XW_CODE_CANCEL) return 1;
  auto* panel = static_cast<CCLSearchCtrl*>(xw_get_window_data(window));
  (void)xw_cls_window(window);
  if (!panel) return 1;
  if (code == XW_CODE_OK) panel->RefreshAdvancedCaption();
  panel->Enable(true);
  panel->SetFocus();
  return 1;
}

void CCLSearchCtrl::UpdateAdvancedCaption() {
  CWnd* advanced = GetDlgItem(kAdvanced);
  if (!advanced) return;
  if (advancedCaption_.isEmpty()) advancedCaption_ = advanced->GetWindowText();
  advanced->SetWindowText(ConditionsExist() ? QStringLiteral("* ") + advancedCaption_ + QStringLiteral(" *")
                                            : advancedCaption_);
}
