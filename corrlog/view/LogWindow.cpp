/*
 * Runs the correspondence log's window: a job field, a search panel that folds away, a grid of
 * entries and the buttons around them. OnInitDialog checks the data files, then StartUp creates
 * the controls, lays them out by their ids and takes over the preferred job. A new job passes
 * through OnJobChanged, which has the grid settle its row before the id is stored and the panel
 * told. Searches come back through the panel's callback to RefreshEntries, which filters the grid
 * unless that filter is already applied. currentJobId_ holds the job and the last... fields the
 * filter last applied.
 */
#include "corrlog/view/LogWindow.h"

#include "ccledger/scrolldialog.h"
#include "com/bstr.h"
#include "core/datafiles/qzdatafilenotopened.h"
#include "core/lookups/qzextdbcombo.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/suite/qzpreferredjob.h"
#include "corrlog/view/ConditionsXml.h"
#include "corrlog/view/EntryGrid.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/LetterviewConstants.h"
#include "corrlog/view/SearchPanel.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "hqm/sizer.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "vydm/bufferedfile.h"
#include "vydm/controls.h"
#include "vydm/events.h"
#include "vydm/query.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

namespace {

using Dlg = CCorrespondenceLogEntryDlgBase;

constexpr DWORD kJobSelectorStyle = 0x50810002;
constexpr UINT kNewBitmap = 204;
constexpr UINT kDeleteBitmap = 205;
constexpr UINT kSearchBitmap = 218;
// The line's and the search group's heights, in dialog units.
constexpr int kLineHeight = 5;
// LayoutSearchGroup spends 6 units above the panel, 19 on the panel and 5 below it, 30 of these
// 34.
constexpr int kSearchGroupHeight = 34;
// Letterview's messages.
constexpr UINT kLaunchFailed = 111;
constexpr UINT kSearchFailed = 118;
constexpr UINT kListJobs = 103;
// Phrasebank's question when a changed row would be left.
constexpr UINT kSaveChanges = 1721;
// The entry right: the security task and its kind.
constexpr int kEntryTask = 3077;
constexpr char kTaskKind[] = "XS_TASK";

// The items have empty rectangles because the sizers place them. The job selector, the search
// panel, the grid and the three bitmap buttons are missing here, as CreateControls makes them at
// run time.
vyDialogTemplate LogWindowTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(454, 289);
  dialog.style = WS_CHILD;
  dialog.items = {
      {Dlg::kJobLabel, vyControlKind::Text, QRect(), QStringLiteral("Job:"), WS_VISIBLE, {}},
      {Dlg::kSearchGroup, vyControlKind::Frame, QRect(), QString(), WS_VISIBLE, {}},
      {Dlg::kClose, vyControlKind::PushButton, QRect(), QStringLiteral("&Close"), WS_VISIBLE | WS_TABSTOP, {}},
      {Dlg::kHelp, vyControlKind::PushButton, QRect(), QStringLiteral("&Help"), WS_VISIBLE | WS_TABSTOP, {}},
      {Dlg::kLine, vyControlKind::Frame, QRect(), QString(), WS_VISIBLE, {}},
  };
  return dialog;
}

// Being a namespace-scope object, it registers the template while the library loads, ahead of the
// dialog constructor that names kTemplate.
const vyDialogTemplates::Registration logWindowTemplate(Dlg::kTemplate, LogWindowTemplate());

// Null when the window has not been created or is not a push button, so callers test the result.
QPushButton* PushButtonOf(const CWnd& button) { return qobject_cast<QPushButton*>(button.GetSafeHwnd()); }

// In this window Return on a push button that holds the focus presses it,
// so that Return after a search text reaches Search Now and runs it; Return
// elsewhere moves on as Tab does.
bool PressFocusedButton(const MSG* message) {
  if (message->message != WM_KEYDOWN || message->wParam != VK_RETURN || !message->hwnd) return false;
  auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
  // The focus widget is the application's, so the top-level windows are compared: a button focused
  // in another window is not pressed by a key meant for this one.
  if (!button || !button->isEnabled() || button->window() != message->hwnd->window()) return false;
  button->click();
  return true;
}

}  // namespace

// ---- the toggle button

BOOL vyToggleBmpButton::Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  if (!vyBmpButton::Create(text, style, rect, parent, id)) return FALSE;
  // A click flips the pressed look; the button draws it.
  if (QPushButton* button = PushButtonOf(*this)) button->setCheckable(true);
  return TRUE;
}

// A button that was never created counts as not toggled.
bool vyToggleBmpButton::IsToggled() const {
  const QPushButton* button = PushButtonOf(*this);
  return button && button->isChecked();
}

void vyToggleBmpButton::SetToggled(bool toggled) {
  // setChecked does not emit clicked, so bringing the look in line with the panel is not taken for
  // a click by the user.
  if (QPushButton* button = PushButtonOf(*this)) button->setChecked(toggled);
}

// ---- the window

CCorrespondenceLogEntryDlgBase::CCorrespondenceLogEntryDlgBase(CWnd* parent, vyTask& task)
    : vyDialog(kTemplate, parent), task_(task), selectorValue_(QString()) {
  m_nIDHelp = kTemplate;
  OnCommandId(kSearch, [this] { ToggleSearch(); });
  OnCommandId(kDelete, [this] { DeleteEntry(); });
  OnCommandId(kNew, [this] { NewEntry(); });
  OnCommandId(kClose, [this] { OnClose(); });
  OnCommandId(kHelp, [this] { vyHelp(this, GetMajorHelpId()).OnHelp(); });
  // A size message may arrive before StartUp has built the sizers and the grid; Relayout tests for
  // both.
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) {
    Relayout();
    return 0;
  });
  // The window is closed by whoever hosts it (OnClose), never by itself.
  OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) {
    OnClose();
    return 0;
  });
}

// The order is deliberate and does not rest on how the members are declared: the layout goes
// before the controls it places, and jobSelector_ before objects_, whose raw pointer it was given.
CCorrespondenceLogEntryDlgBase::~CCorrespondenceLogEntryDlgBase() {
  mainSizer_.reset();
  jobSelector_.reset();
  panel_.reset();
  objects_.reset();
  grid_.reset();
}

BOOL CCorrespondenceLogEntryDlgBase::OnInitDialog() {
  vyDialog::OnInitDialog();
  // Without the jobs of the master file and the entries of the document
  // file the window would list nothing and do nothing: it says which file
  // it cannot open, and closes.
  if (!qzDataFilesOpen({QStringLiteral("QZM"), QStringLiteral("QZD")})) {
    // closing_ makes CanClose answer true without touching the focus or asking about a changed
    // row. StartUp has not run here, so the grid, panel and sizers are still null. The close is
    // posted, and so is handled after initialisation has returned.
    closing_ = true;
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  // CreateSearchPanel and CreateEntryGrid throw ComError when their window cannot be made. The
  // window may then be half built, and it closes without questions as above.
  try {
    StartUp();
  } catch (const letterview::ComError& error) {
    letterview::DisplayHRError(kLaunchFailed, error.Result());
    closing_ = true;
    PostMessage(WM_CLOSE);
  }
  return TRUE;
}

// TRUE ends the message here. The button press and the job field's Tab are therefore tried before
// the base dialog, which would otherwise handle the same key first.
BOOL CCorrespondenceLogEntryDlgBase::PreTranslateMessage(MSG* message) {
  (void)TranslateReturnToTab(message);
  if (PressFocusedButton(message)) return TRUE;
  // A job typed and left with Tab is taken before the focus moves on, so
  // that Tab reaches the grid the job enables; a job refused keeps the focus.
  if (jobSelector_ && !jobSelector_->TakeTypedValueOnTab(*message)) return TRUE;
  return vyDialog::PreTranslateMessage(message);
}

// The layout finds controls by id, so they are created first; the job comes last, when the panel
// and buttons that follow it exist.
void CCorrespondenceLogEntryDlgBase::StartUp() {
  CreateControls();
  CreateLayout();
  // An index of 0 counts as no preference and leaves the field as it is; OnJobChanged runs in both
  // cases to take over what the field holds.
  if (const long preferred = qzPreferredJob::Instance()->JobIndex(); preferred != 0)
    JobCombo()->SetComboValue(QString::number(preferred));
  (void)OnJobChanged();
}

// Null until CreateJobSelector has run, which ClearJob and GetFocusControl allow for because they
// can be reached without a job field.
qzJobDBCombo* CCorrespondenceLogEntryDlgBase::JobCombo() const {
  return jobSelector_ ? jobSelector_->GetDBCombo() : nullptr;
}

// ---- controls

void CCorrespondenceLogEntryDlgBase::CreateControls() {
  CreateJobSelector();
  CreateSearchPanel();
  CreateEntryGrid();
  CreateBitmapButton(new_, kNew, kNewBitmap, QStringLiteral("&New"));
  CreateBitmapButton(delete_, kDelete, kDeleteBitmap, QStringLiteral("&Delete"));
  // Created through its own type rather than by CreateBitmapButton, so that the Create which makes
  // the button checkable is the one that runs.
  if (search_.Create(QStringLiteral("&Search"), kBitmapButtonStyle, QRect(), this, kSearch)) {
    search_.LoadBitmaps(kSearchBitmap, kTransparentMagenta);
    // The major help id fills the high word and the control's id the low one: major 2 and control
    // 5 would give 0x00020005.
    search_.SetWindowContextHelpId((GetMajorHelpId() << 16) | kSearch);
  }
  // Close and Help come from the template, so they are attached to existing controls instead of
  // being created.
  close_.SubclassDlgItem(kClose, this);
  help_.SubclassDlgItem(kHelp, this);
  close_.SetWindowContextHelpId((GetMajorHelpId() << 16) | kClose);
  help_.SetWindowContextHelpId((GetMajorHelpId() << 16) | kHelp);
  // The tab order runs from the job on to the grid (a job chosen with Tab
  // leaves the keys to the grid's row), then to Close and Help.
  if (CWnd* grid = grid_->GetWindow()) {
    QWidget::setTabOrder(JobCombo()->GetQZDBCombo()->Edit(), grid->GetSafeHwnd());
    QWidget::setTabOrder(grid->GetSafeHwnd(), close_.GetSafeHwnd());
    QWidget::setTabOrder(close_.GetSafeHwnd(), help_.GetSafeHwnd());
  }
}

void CCorrespondenceLogEntryDlgBase::CreateBitmapButton(vyBmpButton& button, UINT id, UINT bitmap,
                                                         const QString& caption) {
  if (!button.Create(caption, kBitmapButtonStyle, QRect(), this, id)) return;
  button.LoadBitmaps(bitmap, kTransparentMagenta);
  button.SetWindowContextHelpId((GetMajorHelpId() << 16) | id);
}

void CCorrespondenceLogEntryDlgBase::CreateJobSelector() {
  // Made before the selector, which keeps working with the pointer passed to it below. The
  // selector is also given the address of selectorValue_, a member of this window.
  objects_ = std::make_unique<vydmObjectManager>();
  jobSelector_ = std::make_unique<qzExtJobDBCombo>(this, true, false, kJobSelector,
                                                   vydmControlAttribs(0, 0, 0, 16, kJobSelectorStyle), task_,
                                                   objects_.get(), kJobSelectorStyle, vydmDEXProxy(&selectorValue_),
                                                   false, false);
  CComPtr<vyDataConnection::IDataConnection> connection(GetDataConnection());
  jobSelector_->SetDataConnection(connection);
  jobSelector_->CreateControls();
  jobSelector_->SetDlgCtrlID(kJobSelector);  // the layout places it by its id
  jobSelector_->ShowWindow(SW_SHOW);
  qzJobDBCombo* combo = JobCombo();
  // An empty job field is a valid state: GetCurrentJobId then answers an empty id, and
  // UpdateButtons disables New, Delete, Search and the panel.
  combo->SetRequired(false);
  vydmDBComboBox* inner = combo->GetQZDBCombo();
  // The result is dropped on a change because OnJobChanged has by then put the old job back
  // itself. On validation the answer is passed on, and there anything but 0 is a refusal.
  inner->AddEventCallback(vydmCTL_EVT_CHANGED, [this](vydmEvent*) {
    (void)OnJobChanged();
    return 0;
  });
  inner->AddEventCallback(vydmCTL_EVT_VALIDATE, [this](vydmEvent*) { return OnJobValidate(); });
  inner->SetWindowContextHelpId((GetMajorHelpId() << 16) | kJobSelector);
  if (qzListButton* list = jobSelector_->GetListButton()) list->SetToolTipText(letterview::LetterviewString(kListJobs));
}

void CCorrespondenceLogEntryDlgBase::CreateSearchPanel() {
  panel_ = std::make_unique<CCLSearchCtrl>(this, GetMajorHelpId(), task_);
  panel_->SetSearchCallback([this](bool userSearch) { OnSearch(userSearch); });
  panel_->SetCloseCallback([this] { OnSearchPanelClosed(); });
  // The throw ends StartUp, and OnInitDialog reports the failure and closes the window.
  if (!panel_->Create(searchpanel::kTemplate, this)) throw letterview::ComError(E_FAIL);
  // LayoutSearchGroup looks the panel up by this id, so it has to be set before CreateLayout.
  panel_->SetDlgCtrlID(kSearchPanel);
}

void CCorrespondenceLogEntryDlgBase::CreateEntryGrid() {
  // The right is handed over once, at creation; HasEntryRight keeps its first answer, so the grid
  // and the Delete button go by the same one.
  grid_ = std::make_unique<CCLEntryGrid>(HasEntryRight(), task_);
  letterview::ThrowIfFailed(grid_->Create(this, GetMajorHelpId()));
  grid_->SetSelectionCallback([this] { UpdateButtons(); });
  grid_->SetJobLostCallback([this] { ClearJob(true); });
}

// ---- layout

void CCorrespondenceLogEntryDlgBase::CreateLayout() {
  mainSizer_ = std::make_unique<ccSizer>(this, ccSizer::GRAV_FILL, 0, nullptr);
  ccSizerFactory factory(this);
  // Each step takes its strip from the space the earlier ones left, so the order of these calls is
  // the arrangement. The grid fills the remainder and has to come last.
  LayoutMargins(factory);
  LayoutJobRow(factory);
  LayoutLine(factory);
  LayoutSearchGroup(factory);
  LayoutButtonRow(factory);
  LayoutGrid(factory);
  // Folds the search group away before the first layout, so the window opens with the dividing
  // line in its place.
  HideSearchPanel();
  mainSizer_->LayoutTree();
}

void CCorrespondenceLogEntryDlgBase::LayoutMargins(ccSizerFactory& factory) {
  ccSizer* main = mainSizer_.get();
  factory.LeftSpacer(vyDialogUnitsX(7), main);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(7), main);
  factory.TopSpacer(vyDialogUnitsY(7), main);
  new ccSizer(this, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(7), main);
}

// The job row: New, Delete and Search on the right; the job label and the
// job field in the rest.
void CCorrespondenceLogEntryDlgBase::LayoutJobRow(ccSizerFactory& factory) {
  ccSizer* row = factory.TopSpacer(vyDialogUnitsY(14), mainSizer_.get());
  // Items with right gravity stack inwards from the right edge, so adding Search, Delete, New
  // reads New, Delete, Search on screen. With the gaps they take 46 + 3 + 46 + 3 + 46 = 144 units.
  factory.Control(kSearch, ccSizer::GRAV_RIGHT, vyDialogUnitsX(46), row);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), row);
  factory.Control(kDelete, ccSizer::GRAV_RIGHT, vyDialogUnitsX(46), row);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), row);
  factory.Control(kNew, ccSizer::GRAV_RIGHT, vyDialogUnitsX(46), row);
  factory.TopSpacer(vyDialogUnitsY(1), row);
  ccSizer* job = factory.TopSpacer(vyDialogUnitsY(12), row);
  // Keeps 80 units free between the job field and the buttons. The label then takes 30 on the
  // left, and the selector fills what remains.
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(80), job);
  ccSizer* label = factory.LeftAllocator(vyDialogUnitsX(30), job);
  factory.Control(kJobLabel, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(10), label);
  factory.Control(kJobSelector, ccSizer::GRAV_FILL, 0, job);
  factory.TopSpacer(vyDialogUnitsY(3), mainSizer_.get());
}

void CCorrespondenceLogEntryDlgBase::LayoutLine(ccSizerFactory& factory) {
  // Kept in line_ so that the strip can be set to 0 while the search group is shown. Its 5 units
  // are a gap of 4 and a line of 1.
  line_ = factory.TopSpacer(vyDialogUnitsY(kLineHeight), mainSizer_.get());
  factory.TopSpacer(vyDialogUnitsY(4), line_);
  factory.Control(kLine, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(1), line_);
}

void CCorrespondenceLogEntryDlgBase::LayoutSearchGroup(ccSizerFactory& factory) {
  searchGroup_ = factory.Control(kSearchGroup, ccSizer::GRAV_TOP, vyDialogUnitsY(kSearchGroupHeight), mainSizer_.get());
  factory.TopSpacer(vyDialogUnitsY(6), searchGroup_);
  new ccSizer(this, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(5), searchGroup_);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), searchGroup_);
  factory.LeftSpacer(vyDialogUnitsX(3), searchGroup_);
  ccSizer* panel = factory.TopSpacer(vyDialogUnitsY(19), searchGroup_);
  factory.Control(kSearchPanel, ccSizer::GRAV_FILL, 0, panel);
}

void CCorrespondenceLogEntryDlgBase::LayoutButtonRow(ccSizerFactory& factory) {
  // The row is added before the 3-unit spacer, and both have bottom gravity, so the row lies at
  // the edge and the spacer above it.
  buttonRow_ = new ccSizer(this, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(14), mainSizer_.get());
  new ccSizer(this, ccSizer::GRAV_BOTTOM, vyDialogUnitsY(3), mainSizer_.get());
  factory.Control(kHelp, ccSizer::GRAV_RIGHT, vyDialogUnitsX(46), buttonRow_);
  new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), buttonRow_);
  factory.Control(kClose, ccSizer::GRAV_RIGHT, vyDialogUnitsX(46), buttonRow_);
}

void CCorrespondenceLogEntryDlgBase::LayoutGrid(ccSizerFactory& factory) {
  factory.TopSpacer(vyDialogUnitsY(4), mainSizer_.get());
  factory.Control(kGrid, ccSizer::GRAV_FILL, 0, mainSizer_.get());
}

// The line and the search group take turns: one has its height while the other is 0 and hidden.
// This sets sizes and visibility only; the caller has to lay the tree out afterwards.
void CCorrespondenceLogEntryDlgBase::HideSearchPanel() {
  if (searchGroup_) searchGroup_->SetSize(0);
  if (panel_) panel_->ShowWindow(SW_HIDE);
  if (CWnd* group = GetDlgItem(kSearchGroup)) group->ShowWindow(SW_HIDE);
  if (line_) line_->SetSize(vyDialogUnitsY(kLineHeight));
  if (CWnd* line = GetDlgItem(kLine)) line->ShowWindow(SW_SHOW);
  searchShown_ = false;
}

void CCorrespondenceLogEntryDlgBase::ShowSearchPanel() {
  if (searchGroup_) searchGroup_->SetSize(vyDialogUnitsY(kSearchGroupHeight));
  if (panel_) panel_->ShowWindow(SW_SHOW);
  if (CWnd* group = GetDlgItem(kSearchGroup)) group->ShowWindow(SW_SHOW);
  if (line_) line_->SetSize(0);
  if (CWnd* line = GetDlgItem(kLine)) line->ShowWindow(SW_HIDE);
  searchShown_ = true;
}

void CCorrespondenceLogEntryDlgBase::Relayout() {
  if (mainSizer_) mainSizer_->LayoutTree();
  Invalidate();
  if (grid_) grid_->RefreshHighlight();
}

// ---- search

void CCorrespondenceLogEntryDlgBase::ToggleSearch() {
  // searchShown_ decides, not the button's pressed look, which the click has already flipped;
  // SetToggled then brings the look back in line. Folding the panel by the button also clears its
  // search, while OnSearchPanelClosed leaves the panel's contents alone.
  if (searchShown_) {
    panel_->Clear();
    HideSearchPanel();
  } else {
    ShowSearchPanel();
  }
  search_.SetToggled(searchShown_);
  Relayout();
}

void CCorrespondenceLogEntryDlgBase::OnSearchPanelClosed() {
  search_.SetToggled(false);
  HideSearchPanel();
  Relayout();
}

// A search the log cannot run is said, with the reason the refusing layer
// gave (a row left unwritten said why already).
void CCorrespondenceLogEntryDlgBase::OnSearch(bool userSearch) {
  // An empty job id converts to 0, so a search without a job is passed on as job 0.
  const HRESULT hr = RefreshEntries(currentJobId_.toLong(), userSearch);
  if (FAILED(hr) && hr != E_ABORT) {
    // The description is fetched straight after the failure: reading the thread's error
    // information also clears it, and a later COM call could replace it.
    letterview::DisplayHRError(
        letterview::JoinedReason(letterview::LetterviewString(kSearchFailed), letterview::TakeErrorDescription()), hr);
  }
}

HRESULT CCorrespondenceLogEntryDlgBase::RefreshEntries(long job, bool userSearch) {
  QString conditions;
  if (panel_ && panel_->GetSafeHwnd() && panel_->ConditionsExist())
    conditions = ConditionsToXml(panel_->GetConditionsHandle()).ToQString();
  const QString column = panel_ ? panel_->GetColumn() : QString();
  const CComVariant value = panel_ ? panel_->GetValue() : CComVariant();
  // userSearch is not compared, so even a search the user asked for returns S_OK without reaching
  // the grid when nothing in the filter has changed.
  if (IsSameFilter(job, column, value, conditions)) return S_OK;
  const HRESULT hr = grid_->ApplyFilter(job, column, value, conditions, userSearch);
  if (FAILED(hr)) return hr;
  // Recorded only after the grid took the filter. A failed search leaves the old values, so the
  // same search can be tried again instead of passing for the current one.
  lastJob_ = job;
  lastColumn_ = column;
  lastValue_ = value;
  lastConditions_ = conditions;
  return S_OK;
}

bool CCorrespondenceLogEntryDlgBase::IsSameFilter(long job, const QString& column, const CComVariant& value,
                                                  const QString& conditions) const {
  // The values' own comparison: of the same type and equal, texts with
  // their case (a search for equal text tells "Roof" from "roof", and is run
  // again).
  return job == lastJob_ && column == lastColumn_ && value == lastValue_ && conditions == lastConditions_;
}

// ---- the job

QString CCorrespondenceLogEntryDlgBase::GetCurrentJobId() {
  // Blank text means no job, whatever row the sources still stand on. Otherwise the combo's own
  // buffer is asked first; if it has no focus row, the search source is synchronised and asked,
  // and no row there either gives an empty id.
  qzJobDBCombo* combo = JobCombo();
  if (!combo || combo->GetQZDBCombo()->CtrlValue().trimmed().isEmpty()) return {};
  const auto idOf = [](vydmDataSource* source) {
    return source && source->HasFocusRow() ? source->ColValue(source->IndexForColumn(QStringLiteral("JID")))
                                           : std::optional<QString>();
  };
  if (std::optional<QString> id = idOf(combo->GetDataBuffer())) return *id;
  combo->SynchSearchDataSource();
  return idOf(combo->SearchDataSource()).value_or(QString());
}

bool CCorrespondenceLogEntryDlgBase::OnJobChanged() {
  const QString id = GetCurrentJobId();
  // Both the change and the validation of the field lead here, so an unchanged id returns before
  // the grid has to validate its row a second time.
  if (id == currentJobId_) return true;
  if (grid_ && !grid_->ValidateRow()) {
    // The grid's row could not be left, so the field goes back to the job the row belongs to. The
    // uninitialised marker is never shown; an empty field stands for it.
    JobCombo()->SetComboValue(currentJobId_ == QLatin1String(kUninitialized) ? QString() : currentJobId_);
    return false;
  }
  currentJobId_ = id;
  panel_->SetJob(id.toLong());
  UpdateButtons();
  return true;
}

int CCorrespondenceLogEntryDlgBase::OnJobValidate() {
  // The combo's own refusal is returned as it is. A row that keeps the old job refuses too, with
  // 1, and only an accepted job marks the focus for the grid.
  if (const int answer = JobCombo()->OnJobComboLoseFocus(nullptr, true, QStringLiteral("correspondence log entry")))
    return answer;
  if (!OnJobChanged()) return 1;
  gridFocus_ = true;
  return 0;
}

void CCorrespondenceLogEntryDlgBase::ClearJob(bool clearText) {
  // The focus goes to the job field in both cases; without clearText nothing else changes.
  vydmDBComboBox* inner = JobCombo() ? JobCombo()->GetQZDBCombo() : nullptr;
  if (inner) inner->SetFocus();
  if (!clearText) return;
  if (inner) inner->SetNewValue(QString());
  // Makes the next RefreshEntries differ from the recorded filter, so the grid is filtered again
  // even if the same job is chosen.
  lastJob_ = -1;
  (void)OnJobChanged();
}

CWnd* CCorrespondenceLogEntryDlgBase::GetFocusControl() {
  vydmDBComboBox* inner = JobCombo() ? JobCombo()->GetQZDBCombo() : nullptr;
  // With text in the job field the keys belong to the grid; with none, the job field itself gets
  // the focus.
  if (inner && !inner->CtrlValue().isEmpty() && grid_) {
    gridFocus_ = true;
    return grid_->GetWindow();
  }
  return inner;
}

// ---- buttons

void CCorrespondenceLogEntryDlgBase::UpdateButtons() {
  const bool hasJob = !currentJobId_.isEmpty() && currentJobId_ != QLatin1String(kUninitialized);
  // A new row that is still untouched holds nothing to delete, while one the user has begun can be
  // dropped.
  const bool deletable = hasJob && HasEntryRight() && grid_ && (!grid_->IsNewRow() || grid_->IsRowChanged());
  delete_.EnableWindow(deletable);
  new_.EnableWindow(hasJob);
  search_.EnableWindow(hasJob);
  if (panel_) panel_->Enable(hasJob);
}

bool CCorrespondenceLogEntryDlgBase::HasEntryRight() {
  // Asked once and then kept for the window's life, a refusal included. A missing security service
  // or a failed call counts as no right. The task is passed as "QZ:3077".
  if (!entryRight_) {
    VARIANT_BOOL allowed = VARIANT_FALSE;
    ISecurity* security = GetSecurity();
    const QString task = QStringLiteral("QZ:%1").arg(kEntryTask);
    entryRight_ = security &&
                  SUCCEEDED(security->HasAccess(CComBSTR(task), CComBSTR(QString::fromLatin1(kTaskKind)), &allowed)) &&
                  allowed == VARIANT_TRUE;
  }
  return *entryRight_;
}

void CCorrespondenceLogEntryDlgBase::NewEntry() {
  // The focus moves first, because leaving the job field can change the job that the next line
  // tests.
  new_.SetFocus();
  if (!currentJobId_.isEmpty() && currentJobId_ != QLatin1String(kUninitialized)) grid_->NewEntry();
  UpdateButtons();
}

void CCorrespondenceLogEntryDlgBase::DeleteEntry() {
  delete_.SetFocus();
  (void)grid_->DeleteEntry();
  UpdateButtons();
}

bool CCorrespondenceLogEntryDlgBase::CanClose() {
  if (closing_) return true;
  close_.SetFocus();
  // A cell that refuses what it holds keeps the window open, with the focus.
  if (grid_ && !grid_->LeaveActiveCell()) return false;
  if (!grid_ || !grid_->IsRowChanged()) return true;
  hqmRCString message("Phrasebank");
  message.AddString(kSaveChanges);
  message.SetMajorHelpId(kMessageHelpMajor);
  message.SetMinorHelpId(static_cast<int>(kSaveChanges));
  const int answer = message.Display(hqmStyleYesNoCancel);
  close_.SetFocus();
  // Cancel keeps the window open, and Yes closes it only if the grid accepts the row. No falls
  // through to true, and the window closes without the row being validated.
  if (answer == hqmAnswerCancel) return false;
  if (answer == hqmAnswerYes) return grid_->ValidateRow();
  return true;
}
