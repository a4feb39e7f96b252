/*
 * Runs the entry window of one custom log: a job field above a grid holding that job's entries.
 * OnInitDialog opens the files, then makes the data source, the controls and the layout in that
 * order, as each step uses what the one before it made. A job picked then goes through SetJob,
 * which narrows the log's table to that job by a range, while row events come back through
 * callbacks that refresh buttons and look-ups. Changing job, New, Print and closing first have a
 * changed row written, and a refused write stops them. OnDestroy takes everything down, users
 * before what they use.
 */
#include "customlogs/logentrydlg.h"

#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logmanager.h"
#include "customlogs/logmessages.h"
#include "customlogs/logresources.h"
#include "customlogs/printlogtask.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbcombo.h"
#include "core/datafiles/datafilemanagerhelper.h"
#include "core/datafiles/qzdatafilenotopened.h"
#include "core/dialogs/qztaskframe.h"
#include "core/lookups/qzcategorycombo.h"
#include "core/lookups/qzcommitmentcombo.h"
#include "core/lookups/qzcostcodecombo.h"
#include "core/lookups/qzextdbcombo.h"
#include "core/lookups/qzextracombo.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/lookups/qzrangefilter.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "core/records/sectionrecords.h"
#include "core/suite/qzattachments.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzlocks.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "ccledger/mdichildwnd.h"
#include "ccledger/scrolldialog.h"
#include "hqm/rcstring.h"
#include "hqm/sizer.h"
#include "hqm/terminology.h"
#include "suite/CostrailLookups.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/options.h"
#include "vycommon/ranges.h"
#include "vycommon/textvalues.h"
#include "vycommon/xmlstrings.h"
#include "vydm/grid.h"
#include "vydm/query.h"
#include "vydm/strformatter.h"
#include "win/resources.h"

#include <QFrame>
#include <QWidget>

namespace {

constexpr UINT kTopBarFrame = 1012;
constexpr UINT kMessageMoveTask = 407;
constexpr UINT kMessageSaveChanges = 3;
constexpr UINT kStringLogMissing = 5;
constexpr UINT kStringNewTip = 1133;
constexpr UINT kStringDeleteTip = 1134;
constexpr UINT kStringPrintTip = 1135;
// The button-bar library's help of a Help button.
constexpr DWORD kCommonHelpButtonHelp = 3;
constexpr int kEndedOnFailure = 3;
// Posted to itself when the window could not open.
constexpr UINT kMsgCloseFailed = WM_USER + 20;
// Posted to itself once laid out: sizes a frame that kept no size of its own.
constexpr UINT kMsgFirstSize = WM_USER + 21;
constexpr short kJobCostFileResource = 410;
constexpr short kJobCostFileNumber = 1;
constexpr short kEquipmentFileResource = 810;
// The index of a log's table by job id and entry id: the job's range is a
// range of its key.
constexpr short kByJobIndex = 1;

// The rectangles are in dialog units and only give the controls a first place, since CreateSizers
// lays them out again by id. The job field and the grid are not in the template: CreateControls
// makes them in code.
vyDialogTemplate EntryTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(273, 125);
  dialog.style = WS_CHILD;
  dialog.items = {
      {kTopBarFrame, vyControlKind::Frame, QRect(4, 26, 262, 20), QString(), WS_VISIBLE, {}},
      {kLogEntryJobLabel, vyControlKind::Text, QRect(8, 9, 40, 10), QStringLiteral("Job:"), WS_VISIBLE, {}},
      {kLogEntryNew, vyControlKind::PushButton, QRect(185, 4, 25, 14), QStringLiteral("&New"), WS_VISIBLE | WS_TABSTOP, {}},
      {kLogEntryDelete, vyControlKind::PushButton, QRect(213, 4, 25, 14), QStringLiteral("&Delete"),
       WS_VISIBLE | WS_TABSTOP, {}},
      {kLogEntryPrint, vyControlKind::PushButton, QRect(241, 4, 25, 14), QStringLiteral("&Print"), WS_VISIBLE | WS_TABSTOP, {}},
      {kLogEntryClose, vyControlKind::PushButton, QRect(162, 104, 50, 14), QStringLiteral("&Close"), WS_VISIBLE | WS_TABSTOP, {}},
      {kLogEntryHelp, vyControlKind::PushButton, QRect(216, 104, 50, 14), QStringLiteral("&Help"), WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

const vyDialogTemplates::Registration entryTemplate(kLogEntryDialog, EntryTemplate());

// The log cannot be used: the user is told why, in a box titled with the
// program's name as the host's own boxes are (the text has no title).
void ReportLogMissing() { (void)hqmMessageBox(TallykitText(kStringLogMissing), ProgramName(), hqmStyleError); }

}  // namespace

// Differs from the empty string, which means that no job is chosen. Because m_sJobNumber starts
// with this value, the first SetJob with an empty number is still a change and goes on to disable
// the grid, where equal values would return at once.
const QString LogEntryDlg::kUninitialized = QStringLiteral("<UNINITIALIZED>");

LogEntryDlg::LogEntryDlg() : ccFramedDialog<vyTask>(kLogEntryDialog), m_sJobNumber(kUninitialized) {
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
    OnDestroy();
    return 0;
  });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    UpdateSize();
    return 0;
  });
  OnMessage(kMsgFirstSize, [this](WPARAM, LPARAM) -> LRESULT {
    SizeFrameOnFirstOpen();
    return 0;
  });
  OnMessage(kMsgCloseFailed, [this](WPARAM, LPARAM) -> LRESULT {
    if (Frame()) (void)Frame()->Close(false);
    return 0;
  });
  // Both focus messages are answered by m_validator: this one when a child loses the focus, the
  // next one to register a control such as Delete or Help as a target.
  OnMessage(vyWM_CHILDKILLFOCUS, [this](WPARAM wParam, LPARAM lParam) {
    return m_validator.OnChildKillFocus(this, true, wParam, lParam);
  });
  OnMessage(vyWM_REGISTERSUPERTARGET,
            [this](WPARAM wParam, LPARAM lParam) { return m_validator.OnRegisterSuperTarget(wParam, lParam); });
  OnCommandId(kLogEntryClose, [this] { OnOK(); });
  OnCommandId(kLogEntryNew, [this] { OnNew(); });
  OnCommandId(kLogEntryDelete, [this] { OnDelete(); });
  OnCommandId(kLogEntryPrint, [this] { OnPrint(); });
}

// Runs the same teardown as WM_DESTROY. The second pass finds the pointers empty and the range at
// 0, and the Ended test there keeps the task from being ended twice.
LogEntryDlg::~LogEntryDlg() { OnDestroy(); }

// Answers 0 when the dialog has no task. The log manager, the job's range and the print are all
// given this id.
unsigned short LogEntryDlg::TaskId() const {
  return FrameData() ? static_cast<unsigned short>(FrameData()->ID()) : 0;
}

// ---- the frame's queries

bool LogEntryDlg::GetMinimumSize(bool& inPixels, QSize& size) const {
  // The size is in dialog units, so it follows the dialog's font rather than a fixed count of
  // pixels.
  inPixels = false;
  size = QSize(330, 150);
  return true;
}

bool LogEntryDlg::GetWindowID(QString& id) const {
  id = QStringLiteral("LogEntryDlg");
  return true;
}

void LogEntryDlg::GetTitle(QString& title) const { title = m_sLogName + QStringLiteral(" Entry"); }

// With a job already chosen the typing starts in the grid, otherwise in the job field. The
// placeholder number counts as no job, and a null answer means the control wanted has no window
// yet.
HWND LogEntryDlg::GetFirstFocus() {
  if (!m_sJobNumber.isEmpty() && m_sJobNumber != kUninitialized) {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd()) return nullptr;
    GoToFirstColumn();
    return m_pGrid->GetSafeHwnd();
  }
  return m_pJobCombo && m_pJobCombo->GetQZDBCombo() ? m_pJobCombo->GetQZDBCombo()->GetSafeHwnd() : nullptr;
}

CButton* LogEntryDlg::NewButton() const { return m_pNew.get(); }
CButton* LogEntryDlg::DeleteButton() const { return m_pDelete.get(); }
CButton* LogEntryDlg::PrintButton() const { return m_pPrint.get(); }
CButton* LogEntryDlg::CloseButton() const { return m_pClose.get(); }
CButton* LogEntryDlg::HelpButton() const { return m_pHelp.get(); }

BOOL LogEntryDlg::PreTranslateMessage(MSG* message) {
  (void)TranslateReturnToTab(message);
  // A job typed and left with Tab is taken before the focus moves on, so
  // that Tab reaches the first cell of the job's new row; a job refused
  // keeps the focus.
  if (m_pJobSelector && !m_pJobSelector->TakeTypedValueOnTab(*message)) return TRUE;
  if (message->message == WM_KEYDOWN) {
    const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
    // Escape, Ctrl+F4 and Ctrl+F6 pass over CDialog's own handling, which in MFC turns Escape into
    // Cancel, and go straight to CWnd's.
    if (message->wParam == VK_ESCAPE || (control && (message->wParam == VK_F4 || message->wParam == VK_F6))) {
      return CWnd::PreTranslateMessage(message);
    }
  }
  return CDialog::PreTranslateMessage(message);
}

// ---- start-up

BOOL LogEntryDlg::OnInitDialog() {
  ccFramedDialog<vyTask>::OnInitDialog();
  m_nIDHelp = kLogEntryDialog;
  m_sLogName = FrameData() ? FrameData()->Name() : QString();
  // OpenLog has to come first: CreateDataSource builds its query from the design and the column
  // names found there. A failure still returns TRUE, because the closing is left to FailOpen.
  if (!OpenLog()) {
    FailOpen();
    return TRUE;
  }
  if (!CreateDataSource()) {
    FailOpen();
    return TRUE;
  }
  CreateControls();
  CreateSizers();
  // A preferred job of 0 means there is none. Either branch ends in SetJob, directly or through
  // OnJobChanged, so the grid, the look-ups and the buttons get a definite state before the window
  // is used.
  if (const long job = qzPreferredJob::Instance()->JobIndex(); job != 0) {
    m_pJobCombo->SetComboValue(QString::number(job));
    (void)OnJobChanged(nullptr);
  } else {
    (void)SetJob(QString(), QString());
  }
  if (CWnd* frame = GetParent()) {
    if (HICON icon = AppIcon(false)) frame->SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  }
  // Delete and Help are reached with a cell that does not pass its check:
  // that cell is checked when the focus goes on from them.
  SendMessage(vyWM_REGISTERSUPERTARGET, reinterpret_cast<WPARAM>(m_pDelete.get()), 0);
  SendMessage(vyWM_REGISTERSUPERTARGET, reinterpret_cast<WPARAM>(m_pHelp.get()), 0);
  // Made last, so that the focus changes caused by the set-up above are not watched.
  m_pFocusWatch = std::make_unique<vyChildFocusWatch>(this);
  return TRUE;
}

// A window that cannot open ends as soon as its frame is up: the frame
// closes without asking (ending a modeless dialog would only hide it).
void LogEntryDlg::FailOpen() {
  m_bOpenFailed = true;
  if (Frame()) {
    PostMessage(kMsgCloseFailed, 0, 0);
  } else {
    EndDialog(kEndedOnFailure);
  }
}

// Opens what the log needs and stops at the first thing that fails. The order counts: the program
// lock is tested on the open master file, the data-file manager must exist before OpenJobCostFile
// adds its file to it, and the design must be loaded before its columns can say which other files
// are needed.
bool LogEntryDlg::OpenLog() {
  const vyioStatus::Status master = m_MasterFile.OpenPrenamed(QStringLiteral("QZM"));
  if (master == vyioStatus::FileNotFound) {
    (void)ShowLogMessage(kMessageFileMissing, hqmStyleOK, {QStringLiteral("QZM")});
    return false;
  }
  if (master != vyioStatus::Success) {
    qzShowDataFileNotOpened(qzDataFilePath(QStringLiteral("QZM")), master);
    return false;
  }
  // Tested before the log's own files are opened; an answer other than 0 ends the opening here.
  if (qzUtilsTestProgramLock(m_MasterFile.FileNum(), kCustomLogProgramLock,
                             hqmRepTermCode(hqmRCString("Phrasebank").Get(kMessageMoveTask)),
                             QStringLiteral("Custom Logs")) != 0) {
    return false;
  }
  m_bJobCostInstalled = xa_appl_installed("JC") == 1;
  // Nothing below needs job cost's initializer: without it the job-cost
  // look-ups report their own failures.
  if (m_bJobCostInstalled) (void)qzVYOrmoSuiteManager::InitializeJCGlobalInitializer();
  if (InitDataFileManager() < 0) return false;
  m_pLogManager = std::make_unique<LogManager>(LogManager::Entry, TaskId());
  // When the files do not open, ReportOpenStatus has the last word: if it answers kLogFilesOpen
  // the opening goes on, and with another answer it stops.
  if (m_pLogManager->Open(LogManager::kOpenExisting) != kLogFilesOpen &&
      m_pLogManager->ReportOpenStatus() != kLogFilesOpen) {
    return false;
  }
  if (m_pLogManager->LoadDesign(m_sLogName, m_pDesign) != kLogOk || !m_pDesign) {
    m_pDesign = nullptr;
    ReportLogMissing();
    return false;
  }
  // The column names carry the log's number: log 7 has L7JID for the job id and L7ID for the entry
  // id. The query and the job's range both use these names, so they must match the table's.
  m_sJobIdColumn = QStringLiteral("L%1JID").arg(m_pDesign->LogNumber());
  m_sEntryIdColumn = QStringLiteral("L%1ID").arg(m_pDesign->LogNumber());

  // Counted before HideUnavailable runs, so the test for 0 further down is about the columns the
  // design shows, not about those left once uninstalled programs are taken into account. Columns
  // are numbered from 1.
  const unsigned short visible = m_pDesign->ColumnCount(LogDesign::kVisibleColumns);
  m_bEquipmentInstalled = xa_appl_installed("EQ") == 1;
  // The visible columns decide which further files are opened. A log with a cost code column but
  // no equipment column, for example, opens the job-cost file and leaves the equipment file alone.
  bool needJobCost = false;
  bool needEquipment = false;
  for (unsigned short n = 1; n <= visible; ++n) {
    const LogColumnType type = m_pDesign->ColumnAt(n, LogDesign::kVisibleColumns)->Type();
    needJobCost |= type == LogColumnType::Commitment || type == LogColumnType::Extra ||
                   type == LogColumnType::CostCode || type == LogColumnType::Category;
    needEquipment |= type == LogColumnType::Equipment;
  }
  // A program that is not installed does not stop the log from opening, as its columns are hidden
  // below. A file that is needed and whose program is installed must open, or the window does not.
  if (needJobCost && m_bJobCostInstalled && !OpenJobCostFile()) return false;
  if (needEquipment && m_bEquipmentInstalled &&
      m_EquipmentFile.OpenPrenamed(QStringLiteral("eqm"), kEquipmentFileResource) != vyioStatus::Success) {
    return false;
  }
  // Has to follow OpenJobCostFile, which reads the settings for extras and categories passed here.
  m_pDesign->HideUnavailable(m_bJobCostInstalled, m_bEquipmentInstalled, m_bExtrasTracked, m_bCategoriesUsed);
  if (visible == 0) {
    ReportLogMissing();
    return false;
  }
  return true;
}

// The job-cost file, its records secured by the user's rights, shared with
// the grid's job-cost look-ups through the data-file manager; and the two
// settings that decide which job-cost columns show.
bool LogEntryDlg::OpenJobCostFile() {
  if (m_JobCostFile.OpenPrenamed(QStringLiteral("jcm"), kJobCostFileResource) != vyioStatus::Success) return false;
  (void)m_JobCostFile.rlsSetFilePolicy(RLS_AUTH_FILE);
  // The look-ups find the file under this resource and number through the manager, so
  // InitDataFileManager must have succeeded before. A negative answer is a failure.
  if (m_pFileManagerHelper->AddDataFileReference(kJobCostFileResource, m_JobCostFile.FileNum(), "jcm",
                                                 kJobCostFileNumber) < 0) {
    return false;
  }
  (void)qzJCControls::TrackingExtras(&m_bExtrasTracked);
  (void)qzJCControls::UsingCategories(&m_bCategoriesUsed);
  return true;
}

// Answers 0 when the manager is ready, also when an earlier call has made it, and a negative code
// on failure. An exception becomes E_ABORT, so that the caller has just the one test below 0 to
// make.
long LogEntryDlg::InitDataFileManager() {
  if (m_pFileManagerHelper) return 0;
  try {
    m_pFileManagerHelper = std::make_unique<DataFileManagerHelper>(31111);
    CComPtr<IFactoryManager> factoryManager;
    const long cloned = qzVYOrmoSuiteManager::CloneFactoryManager(&factoryManager);
    if (cloned < 0) return cloned;
    const long initialized = m_pFileManagerHelper->Initialize(factoryManager, 0);
    // A success code above 0, such as S_FALSE (1), is answered as 0 too.
    return initialized < 0 ? initialized : 0;
  } catch (...) {
    return E_ABORT;
  }
}

// Builds the query over the log's own table, opens the data source on it and makes the contact
// list that the contact columns share. It is the object manager that holds the query; m_pQuery
// only points to it.
bool LogEntryDlg::CreateDataSource() {
  m_pObjectManager = std::make_unique<vydmObjectManager>();
  m_pQuery = m_pObjectManager->NewQuery(QString());
  m_pQuery->SetRoot(m_pObjectManager->Table(QStringLiteral("QZL"), static_cast<short>(m_pDesign->LogNumber())),
                    vyioFileSpec{"QZL", 0, 0}, kByJobIndex, 47);
  vydmQueryNode* root = m_pQuery->Root();
  root->SetStyle(1);
  root->AddColumn(new vydmTableColumnQueryColumn(m_sEntryIdColumn, 1));
  root->AddColumn(new vydmTableColumnQueryColumn(m_sJobIdColumn, 1));
  // Hidden columns are read along with the visible ones, and only deleted ones are left out. The
  // entry id and job id are added before them because the data source and the job's range rely on
  // them whether or not the grid shows them.
  for (unsigned short n = 1; n <= m_pDesign->ColumnCount(LogDesign::kAllColumns); ++n) {
    const LogColumn* column = m_pDesign->ColumnAt(n, LogDesign::kAllColumns);
    if (column && !column->IsDeleted()) root->AddColumn(new vydmTableColumnQueryColumn(column->FieldName(), 1));
  }
  root->AddColumn(new vydmTableColumnQueryColumn(QStringLiteral("#ATTACH"), 1));
  m_pDataSource = std::make_unique<LogEntryDataSource>(this, &m_MasterFile, m_pQuery, FrameData());
  if (m_pDataSource->OpenStatus() != 0) return false;
  // The contact list starts on the preferred job only when prefilling is on; otherwise it starts
  // with 0. ApplyJobToLookups sets its job again each time a job is chosen.
  const long job = qzPreferredJob::Instance()->UsePrefill() ? qzPreferredJob::Instance()->JobIndex() : 0;
  // Static, so that it lasts beyond this call, as the data set does. It takes the place of the
  // task when the dialog has none.
  static vyTask noTask{0, QString()};
  m_pContactDataSet = std::make_unique<qzContactComboDataSet>(FrameData() ? *FrameData() : noTask, false, job);
  return true;
}

// Fills the callback table first, then makes the job field, the grid and the buttons, and only
// then hands the table to the data source, so that no row event reaches OnRowRefresh through it
// while these controls are half made.
void LogEntryDlg::CreateControls() {
  m_pCallbacks = std::make_unique<vydmCallbackMgr>();
  const QString node = m_pDataSource->NodeLabel();
  // The answers of these two callbacks decide whether the write or the deletion goes on, so they
  // go to the data source, which makes the checks. The callbacks below them only bring the window
  // up to date.
  m_pCallbacks->SetRowCallback(node, vydmCB_ROWBEFOREWRITE,
                               [this](vydmCallbackInfo* info) { return m_pDataSource->OnBeforeWriteRow(info); });
  m_pCallbacks->SetRowCallback(node, vydmCB_ROWBEFOREDELETE,
                               [this](vydmCallbackInfo* info) { return m_pDataSource->OnBeforeDeleteRow(info); });
  m_pCallbacks->SetRowCallback(node, vydmCB_ROWSAVED, [this](vydmCallbackInfo* info) { return OnRowRefresh(info); });
  m_pCallbacks->SetRowCallback(node, vydmCB_ROWDELETED, [this](vydmCallbackInfo* info) { return OnRowRefresh(info); });
  // Moving to another row refreshes the lookups too: a cost-code list must
  // follow the extra of the row it is now on, not of the row just left.
  m_pCallbacks->SetRowCallback(node, vydmCB_ROWCHANGE, [this](vydmCallbackInfo* info) { return OnRowRefresh(info); });
  // Reading a row refreshes the buttons alone; the look-ups are brought up to date when the
  // current row changes or is saved or deleted.
  m_pCallbacks->SetRowCallback(node, vydmCB_ROWREAD, [this](vydmCallbackInfo* info) { return OnRowStateChanged(info); });
  m_pCallbacks->SetCtlCallback(kLogEntryAttachments, vydmCTL_EVT_CLICKED,
                               [this](vydmCallbackInfo* info) { return OnAttachments(info); });
  if (CWnd* label = GetDlgItem(kLogEntryJobLabel)) label->SetWindowContextHelpId(0x103F7);
  // The top bar's placeholder is a sunken box around the job field and the
  // buttons, not a separator line through them.
  if (CWnd* bar = GetDlgItem(kTopBarFrame)) {
    if (auto* box = qobject_cast<QFrame*>(bar->GetSafeHwnd())) {
      box->setFrameShape(QFrame::Panel);
      box->setFrameShadow(QFrame::Sunken);
    }
  }

  static vyTask noTask{0, QString()};
  m_pJobSelector = std::make_unique<qzExtJobDBCombo>(this, true, false, kLogEntryJobSelector,
                                                     vydmControlAttribs(38, 7, 161, 20, 0x50810002),
                                                     FrameData() ? *FrameData() : noTask, m_pObjectManager.get(),
                                                     0x50810002, vydmDEXProxy(&m_JobSelectorValue), false, false);
  m_pJobSelector->CreateControls();
  m_pJobSelector->SetDlgCtrlID(kLogEntryJobSelector);  // the layout places it by id
  // Belongs to m_pJobSelector, so the pointer must be cleared before the selector goes, as
  // OnDestroy does.
  m_pJobCombo = m_pJobSelector->GetDBCombo();
  m_pJobCombo->SetRequired(false);
  if (vydmDBComboBox* combo = m_pJobCombo->GetQZDBCombo()) {
    // A job can arrive by a change of the field or by the check made on leaving it. Both lead to
    // OnJobChanged, and the second does nothing more when SetJob finds the same number.
    combo->AddEventCallback(vydmCTL_EVT_CHANGED, [this](vydmEvent*) { return OnJobChanged(nullptr); });
    combo->AddEventCallback(vydmCTL_EVT_VALIDATE, [this](vydmEvent*) { return OnJobSelectorLoseFocus(nullptr); });
    combo->SetWindowContextHelpId(0x103F7);
  }

  vydmGridAttribs attribs(STD_GRID_STYLE | GRID_ALLOW_HIDESHOW_COLS_UI | GRID_ALLOWROWDELETE,
                          STD_GRIDCOL_STYLE | COLS_RESIZE, STD_GRIDROW_STYLE | ROWS_SELECT);
  m_pGridOwner = std::make_unique<vydmGridWnd>(this, kLogEntryGrid, vydmControlAttribs(0, 0, 0, 0, 0x50B10000), attribs,
                                               m_pDataSource.get());
  m_pGrid = m_pGridOwner.get();
  // The person's choice of the columns shown is kept there.
  m_pGrid->SetRegistryKey(QStringLiteral("Corvell\\Custom Logs\\") + m_sLogName + QStringLiteral("\\Entry Grid"));
  AddGridColumns();
  CreateButtons();
  // From here on the data source holds a plain pointer to the callback table, so OnDestroy takes
  // it back before the table is deleted.
  m_pDataSource->SetCallbacks(0, m_pCallbacks.get(), 0);
  // Tab runs from the job on to the grid, whose active cell is the first of
  // the job's new row: what is typed next goes there.
  if (vydmDBComboBox* job = m_pJobCombo->GetQZDBCombo(); job && job->Edit())
    QWidget::setTabOrder(job->Edit(), m_pGrid->GetSafeHwnd());
}

// Attaches the button objects to the controls that the dialog template has already created. New,
// Delete and Print get a picture and a tip from the table, while Close and Help stay plain
// buttons.
void LogEntryDlg::CreateButtons() {
  const struct {
    std::unique_ptr<vyBmpButton>* button;
    UINT id;
    UINT bitmap;
    UINT tip;
  } buttons[] = {{&m_pNew, kLogEntryNew, 0, kStringNewTip},
                 {&m_pDelete, kLogEntryDelete, 5, kStringDeleteTip},
                 {&m_pPrint, kLogEntryPrint, 6, kStringPrintTip}};
  for (const auto& made : buttons) {
    *made.button = std::make_unique<vyBmpButton>();
    vyBmpButton& button = **made.button;
    button.SubclassDlgItem(made.id, this);
    button.LoadBitmaps(made.bitmap, kTransparentMagenta);
    button.SetToolTipText(TallykitText(made.tip));
    button.EnableToolTips(TRUE);
    button.SetWindowContextHelpId(0x10000 + made.id);
  }
  m_pClose = std::make_unique<vyButton>();
  m_pClose->SubclassDlgItem(kLogEntryClose, this);
  m_pHelp = std::make_unique<vyButton>();
  m_pHelp->SubclassDlgItem(kLogEntryHelp, this);
  m_pHelp->SetWindowContextHelpId(kCommonHelpButtonHelp);
}

// The layout, in dialog units: margins 7/4/7/6; the top bar (25 high, on
// its frame) holds New, Delete and Print from the right and the job field
// beside its label; the bottom bar (14 high, 6 below the grid) Close and
// Help from the right; the grid takes the rest, 4 below the top bar.
void LogEntryDlg::CreateSizers() {
  const auto x = [](int units) { return vyDialogUnitsX(units); };
  const auto y = [](int units) { return vyDialogUnitsY(units); };
  constexpr int kBarInset = 2;  // pixels
  ccSizerFactory factory(this);
  m_pSizer = std::make_unique<ccSizer>(this, ccSizer::GRAV_FILL, 0, nullptr);
  ccSizer* root = m_pSizer.get();
  factory.LeftSpacer(x(7), root);
  factory.TopSpacer(y(4), root);
  new ccSizer(this, ccSizer::GRAV_BOTTOM, y(6), root);
  new ccSizer(this, ccSizer::GRAV_RIGHT, x(7), root);

  ccSizer* bar = factory.Control(kTopBarFrame, ccSizer::GRAV_TOP, y(25), root);
  factory.TopSpacer(kBarInset, bar);
  new ccSizer(this, ccSizer::GRAV_BOTTOM, kBarInset, bar);
  // Placed from the right edge inwards, so Print comes first here and the row reads New, Delete,
  // Print on screen. Each takes a gap of 3 and a width of 28 units, 93 for the three.
  for (UINT id : {kLogEntryPrint, kLogEntryDelete, kLogEntryNew}) {
    new ccSizer(this, ccSizer::GRAV_RIGHT, x(3), bar);
    factory.Control(id, ccSizer::GRAV_RIGHT, x(28), bar);
  }
  factory.LeftSpacer(x(3), bar);
  ccSizer* job = factory.Empty(bar);
  new ccSizer(this, ccSizer::GRAV_RIGHT, x(7), job);
  // The bar's own top inset is already taken, so it is subtracted here: the job field starts 6
  // units below the bar's top edge, not 6 units and 2 pixels.
  factory.TopSpacer(y(6) - kBarInset, job);
  ccSizer* label = factory.LeftAllocator(x(45), job);
  factory.TopSpacer(y(1), label);
  factory.Control(kLogEntryJobLabel, ccSizer::GRAV_TOP, y(10), label);
  factory.Control(kLogEntryJobSelector, ccSizer::GRAV_TOP, y(12), job);

  ccSizer* buttons = new ccSizer(this, ccSizer::GRAV_BOTTOM, y(14), root);
  factory.Control(kLogEntryHelp, ccSizer::GRAV_RIGHT, x(50), buttons);
  new ccSizer(this, ccSizer::GRAV_RIGHT, x(4), buttons);
  factory.Control(kLogEntryClose, ccSizer::GRAV_RIGHT, x(50), buttons);
  new ccSizer(this, ccSizer::GRAV_BOTTOM, y(6), root);
  factory.TopSpacer(y(4), root);
  // Must be the last child of the root: it fills what is left, and a strip added after it would
  // have no room.
  factory.Control(kLogEntryGrid, ccSizer::GRAV_FILL, 0, root);
  UpdateSize();
  // The frame sizes itself around the dialog once this returns.
  PostMessage(kMsgFirstSize, 0, 0);
}

// A window with no size and place kept from an earlier opening starts at
// 330 x 200 units, centred, rather than at its smallest.
void LogEntryDlg::SizeFrameOnFirstOpen() {
  auto* frame = dynamic_cast<ccMDIChildWndBase*>(GetParent());
  if (!frame || !frame->GetSafeHwnd() || frame->RestoredWindowState()) return;
  frame->GetSafeHwnd()->resize(vyDialogUnitsX(330), vyDialogUnitsY(200));
  frame->CenterWindow();
}

void LogEntryDlg::UpdateSize() {
  // WM_SIZE can arrive before CreateSizers has run or after OnDestroy has dropped the layout;
  // there is nothing to lay out then.
  if (m_pSizer && GetSafeHwnd()) m_pSizer->LayoutTree();
}

// ---- the job

bool LogEntryDlg::SetJob(const QString& jobNumber, const QString& jobId) {
  // Choosing the same job again costs nothing and leaves the current row alone, which matters
  // because the job field reports one choice through more than one event.
  if (jobNumber == m_sJobNumber) return true;
  // The row being left still belongs to the old job, so it is written before the job id and the
  // range change. If the write is refused, the field is set back to the old job and the caller is
  // told that nothing changed. Without an earlier job there is no row to write.
  if (!m_sJobId.isEmpty() && !m_pDataSource->ValidateRow(0, true)) {
    m_pJobCombo->SetComboValue(m_sJobId);
    return false;
  }
  m_sJobNumber = jobNumber;
  m_sJobId = jobId;
  // Ends the range of the job being left before another takes its place; 0 means that no range is
  // held.
  if (m_nRangeFilter != 0) (void)xr_term_ranges(m_nRangeFilter);
  m_nRangeFilter = 0;
  // A local is enough, though the filter values hold only its address: it outlives the call that
  // builds the range.
  vyAlpha id(jobId);
  std::vector<RangeFilterVal> values{{m_sJobIdColumn, &id}};
  if (m_pDataSource->HasFileCursor()) {
    m_nRangeFilter = static_cast<short>(ConstructRangeFilter(static_cast<short>(TaskId()), m_pDataSource->File().FileNum(),
                                                             m_pQuery->Table(), kByJobIndex, values));
  }
  // Keeps the grid still while the range and the row change underneath it. Both ways out of this
  // method have to undo the lock and the silence, or the grid would stay frozen.
  m_pGrid->LockUpdate(true);
  m_pDataSource->SupressNotification(true);
  (void)m_pDataSource->AttachRange(m_nRangeFilter);
  // New rows are given this job. An empty id converts to 0.
  m_pDataSource->SetJobId(jobId.toLong());
  // With no job the grid is disabled, so nothing can be typed that would belong to no job, and the
  // buttons follow.
  if (jobNumber.isEmpty()) {
    m_pDataSource->MoveToTop();
    m_pDataSource->SupressNotification(false);
    m_pGrid->LockUpdate(false);
    m_pGrid->EnableWindow(FALSE);
    UpdateButtons();
    return true;
  }
  // The look-ups get the job before the move to the bottom row, so their lists fit the job when
  // the row for new typing becomes current.
  ApplyJobToLookups();
  (void)m_pDataSource->MoveToBottom(0, true, false);
  m_pDataSource->SupressNotification(false);
  m_pGrid->LockUpdate(false);
  GoToFirstColumn();
  m_pGrid->EnableWindow(TRUE);
  UpdateButtons();
  return true;
}

void LogEntryDlg::ApplyJobToLookups() {
  const long jobId = m_sJobId.toLong();
  // The contact fields share one data set, so refiltering it touches them all. They ignore focus
  // changes meanwhile and must be set back afterwards.
  for (const auto& combo : m_ContactCombos) {
    if (vydmDBComboBox* control = combo->GetQZDBCombo()) control->SetIgnoreFocusChange(true);
  }
  m_pContactDataSet->SetJobFilter(jobId);
  for (const auto& combo : m_ContactCombos) {
    if (vydmDBComboBox* control = combo->GetQZDBCombo()) control->SetIgnoreFocusChange(false);
  }
  for (const auto& combo : m_SpecSectionCombos) combo->SetJob(jobId);
  // The job-cost look-ups can be changed only for a job that IsJobDual accepts. For another job
  // they turn read-only and keep the filter they had, as there is nothing to set it to.
  const bool dual = m_pJobCombo->IsJobDual();
  for (qzDBCommitmentCombo* combo : m_CommitmentCombos) {
    combo->SetReadOnly(!dual);
    if (dual) {
      combo->SetJobIndex(m_sJobId);
      combo->SetJob(m_sJobNumber);
    }
  }
  // Either half of a pair may be null, when a log has an extra without a cost code or the reverse,
  // so each is tested by itself.
  for (const auto& [extra, costCode] : m_ExtraCostCodePairs) {
    if (extra) {
      extra->SetReadOnly(!dual);
      if (dual) (void)extra->SetJobFilter(m_sJobNumber);
    }
    if (costCode) {
      costCode->SetReadOnly(!dual);
      if (dual) costCode->SetJob(m_sJobNumber);
    }
  }
  for (qzDBCategoryCombo* combo : m_CategoryCombos) {
    combo->SetReadOnly(!dual);
    if (dual) combo->SetJob(m_sJobNumber);
  }
}

int LogEntryDlg::OnJobChanged(vydmCallbackInfo*) {
  QString number, id;
  vydmBufferedFileDataSource* list = m_pJobCombo->GetDataBuffer();
  const QString shown = m_pJobCombo->GetQZDBCombo() ? m_pJobCombo->GetQZDBCombo()->CtrlValue().trimmed() : QString();
  if (!shown.isEmpty()) {
    // The list's current row is trusted only if its name is the text shown, ignoring case: "main
    // office" matches "MAIN OFFICE". Otherwise the search source is brought in line with the text
    // and its row is taken. An empty field, or a text with no row, leaves the number empty, and
    // SetJob then disables the grid.
    if (list && list->HasFocusRow() &&
        list->ColValue(list->IndexForColumn(QStringLiteral("JNAME"))).compare(shown, Qt::CaseInsensitive) == 0) {
      number = list->ColValue(list->IndexForColumn(QStringLiteral("JNUM")));
      id = list->ColValue(list->IndexForColumn(QStringLiteral("JID")));
    } else {
      m_pJobCombo->SynchSearchDataSource();
      vydmBufferedFileDataSource* search = m_pJobCombo->SearchDataSource();
      if (search && search->HasFocusRow()) {
        number = search->ColValue(search->IndexForColumn(QStringLiteral("JNUM")));
        id = search->ColValue(search->IndexForColumn(QStringLiteral("JID")));
      }
    }
  }
  // The event goes on with 0; with 1 the change was refused because the old job's row could not be
  // written.
  return SetJob(number, id) ? 0 : 1;
}

// The field's own check comes first and its refusal is passed on as it is; only a job that passes
// reaches OnJobChanged.
int LogEntryDlg::OnJobSelectorLoseFocus(vydmCallbackInfo* info) {
  const int answer = m_pJobCombo->OnJobComboLoseFocus(info, true, QStringLiteral("document"));
  return answer != 0 ? answer : OnJobChanged(info);
}

void LogEntryDlg::FocusJobSelector() {
  if (m_pJobCombo && m_pJobCombo->GetQZDBCombo()) m_pJobCombo->GetQZDBCombo()->SetFocus();
}

// ---- buttons

void LogEntryDlg::UpdateButtons() {
  const bool job = !m_sJobNumber.isEmpty() && m_sJobNumber != kUninitialized;
  const bool changed = m_pDataSource && m_pDataSource->IsRowChanged();
  const bool stored = m_pDataSource && m_pDataSource->HasFocusRow() && !m_pDataSource->IsNewRow();
  // Read before Delete is enabled or disabled, since a disabled button loses the focus and the
  // question could no longer be answered. The last line uses it to move the focus to New.
  const bool deleteHadFocus = m_pDelete && m_pDelete->GetSafeHwnd() && m_pDelete->GetSafeHwnd()->hasFocus();
  if (m_pNew && m_pNew->GetSafeHwnd()) m_pNew->EnableWindow(job);
  // A stored entry can be deleted, and so can a new row with something typed in it; an untouched
  // new row has nothing to delete.
  const bool canDelete = job && (stored || changed);
  if (m_pDelete && m_pDelete->GetSafeHwnd()) m_pDelete->EnableWindow(canDelete);
  if (m_pPrint && m_pPrint->GetSafeHwnd()) {
    // A single row may be just the empty one for new typing, so printing needs two rows, or one
    // that has been changed.
    m_pPrint->EnableWindow(job && m_pDataSource && (m_pDataSource->NumWindowDataRows() >= 2 || changed));
  }
  if (!canDelete && deleteHadFocus && m_pNew) m_pNew->SetFocus();
}

void LogEntryDlg::GoToFirstColumn() {
  if (!m_pGrid) return;
  const QStringList labels = m_pGrid->GetLiveColumnLabels();
  if (labels.isEmpty()) return;
  // The attachment column is passed over when another column follows it, so that typing starts in
  // a data cell. If it is the only column, it is taken.
  const QString first = labels.size() > 1 && labels.first() == QStringLiteral("#ATTACH") ? labels[1] : labels.first();
  (void)m_pGrid->SetActiveCell(first, 0);  // and scrolled into view
}

void LogEntryDlg::FocusGridCell() {
  if (!m_pGrid || !m_pGrid->GetSafeHwnd() || !m_pGrid->IsWindowEnabled()) return;
  // The cell's editor takes the focus as the person left it: what it holds
  // is not selected, so that the typing goes on after it.
  CWnd* editor = m_pGrid->ColumnControl(m_pGrid->ActiveColumn());
  if (editor && editor->GetSafeHwnd() && editor->GetSafeHwnd()->isVisible()) {
    editor->SetFocus();
  } else {
    m_pGrid->SetFocus();
  }
}

// Moving the focus to the button makes the cell being left finish its check, and a cell that
// refuses keeps the focus. The button's action must then not run. A hidden button cannot take the
// focus and counts as reached.
bool LogEntryDlg::FocusArrived(CWnd& button) {
  button.SetFocus();
  return CWnd::GetFocus() == &button || (button.GetSafeHwnd() && button.GetSafeHwnd()->hasFocus()) ||
         !button.GetSafeHwnd()->isVisible();
}

void LogEntryDlg::OnNew() {
  if (!m_pNew || !FocusArrived(*m_pNew)) return;
  if (m_sJobNumber.isEmpty() || m_sJobNumber == kUninitialized) return;
  // The current row is written before the move to the bottom, and a refusal leaves the person on
  // it.
  if (!m_pDataSource->ValidateRow(0, true)) return;
  if (!m_pDataSource->MoveToBottom(0, true, false)) return;
  GoToFirstColumn();
  m_pGrid->SetFocus();
}

void LogEntryDlg::OnDelete() {
  if (!m_pDelete || !FocusArrived(*m_pDelete)) return;
  // A new row is not in the file yet, so after a yes its typing is simply reverted. A stored entry
  // goes through the data source's DeleteRow instead.
  if (m_pDataSource->IsNewRow()) {
    if (ShowLogMessage(kMessageDeleteRow, hqmStyleYesNo, {m_sLogName}) == hqmAnswerYes) m_pDataSource->RevertRow(0, true);
    UpdateButtons();
    return;
  }
  (void)m_pDataSource->DeleteRow(0, true);
  UpdateButtons();
}

void LogEntryDlg::OnPrint() {
  if (!m_pPrint || !FocusArrived(*m_pPrint)) return;
  // Printing goes on only from a written row: a no to saving cancels the print and returns to the
  // cell, without losing what was typed.
  if (m_pDataSource->IsRowChanged()) {
    if (ShowLogMessage(kMessageSaveChanges, hqmStyleYesNo, {}, true) != hqmAnswerYes) {
      FocusGridCell();
      return;
    }
    // A row that cannot be written has put the focus where it is put right.
    if (!m_pDataSource->ValidateRow(0, true)) return;
  }
  // Typing goes on in the cell the person left, not on Print (which has
  // nothing to print once the row is gone): the print, which holds the
  // window while it runs, hands the focus back there when it ends.
  FocusGridCell();
  const vydmDBComboBox* selector = m_pJobCombo ? m_pJobCombo->GetQZDBCombo() : nullptr;
  const QString jobText = selector ? selector->CtrlValue() : QString();
  PrintCustomLog(static_cast<short>(TaskId()), m_sJobId, m_sJobNumber, jobText, m_pDesign ? m_pDesign->Name() : m_sLogName,
                 *m_pGrid);
}

// ---- closing

void LogEntryDlg::OnOK() {
  // Asks the frame to close with true, where a failed opening passes false, so a changed row can
  // still hold the window open.
  if (Frame()) (void)Frame()->Close(true);
}

bool LogEntryDlg::CanClose() {
  // A minimized window is restored first, so that the question about saving is seen together with
  // the row it is about.
  if (QWidget* window = GetSafeHwnd() ? GetSafeHwnd()->window() : nullptr; window && window->isMinimized()) {
    window->showNormal();
  }
  // Taking the focus to Close ends the editing of the current cell before the row is tested for
  // changes. If the cell keeps the focus, the window stays.
  if (CWnd* close = GetDlgItem(kLogEntryClose); close && !FocusArrived(*close)) return false;
  if (m_pDataSource && m_pDataSource->IsRowChanged()) {
    const int answer = ShowLogMessage(kMessageSaveChanges, hqmStyleYesNoCancel, {}, true);
    // Cancel keeps the window open, and so does a yes whose write is refused. A no reverts the
    // row, so that no change is left to be written while the window goes.
    if (answer == hqmAnswerCancel) return false;
    if (answer == hqmAnswerYes && !m_pDataSource->ValidateRow(0, true)) return false;
    if (answer == hqmAnswerNo) m_pDataSource->RevertRow(0, true);
  }
  // The window goes: no field is left pending a check.
  vyChildKillFocus none;
  // Sent, not posted: the message carries the address of a local, which is only good until this
  // method returns.
  if (m_pClose) m_pClose->SendMessage(vyWM_CHILDKILLFOCUS, reinterpret_cast<WPARAM>(&none), 0);
  return true;
}

// Reached from WM_DESTROY and from the destructor, and also after an opening that stopped halfway,
// so each step has to bear being run with nothing there.
void LogEntryDlg::OnDestroy() {
  m_pFocusWatch.reset();
  m_pSizer.reset();
  // The grid (with the controls it holds of the lookups) goes before them.
  m_pGrid = nullptr;
  m_pGridOwner.reset();
  m_Formatters.clear();
  m_pJobCombo = nullptr;
  m_pJobSelector.reset();
  m_ContactCombos.clear();
  m_SpecSectionCombos.clear();
  m_EquipmentCombos.clear();
  m_CommitmentCombos.clear();
  m_ExtraCostCodePairs.clear();
  m_CategoryCombos.clear();
  // The data source is parted from the callback table before the table goes, so that closing it
  // cannot call into controls already deleted above.
  if (m_pDataSource) m_pDataSource->SetCallbacks(0, nullptr, 0);
  m_pCallbacks.reset();
  m_pDataSource.reset();
  m_Exchanges.clear();
  // The data source works on the query that this manager holds, so it had to go first; m_pQuery is
  // only cleared.
  m_pObjectManager.reset();
  m_pQuery = nullptr;
  m_pLogManager.reset();
  m_pDesign = nullptr;
  // Ended after the data source that was attached to the range, and set to 0 so that a second pass
  // does not end it again.
  if (m_nRangeFilter != 0) (void)xr_term_ranges(m_nRangeFilter);
  m_nRangeFilter = 0;
  m_pContactDataSet.reset();
  m_pNew.reset();
  m_pDelete.reset();
  m_pPrint.reset();
  m_pClose.reset();
  m_pHelp.reset();
  // The shared key factory and contact set are let go and the task ended just once, whichever of
  // the two callers comes first.
  if (FrameData() && !FrameData()->Ended()) {
    qzKeyFactory::DeleteKeyFactory();
    qzAddressBookInterface::Instance()->ReleaseContactSet();
    FrameData()->End(0);
  }
}

// ---- row events

int LogEntryDlg::OnRowRefresh(vydmCallbackInfo*) {
  // Serves a row saved, deleted or made current. The cost codes get their extras and the category
  // lists are brought in line with the row; 0 lets the event go on.
  UpdateButtons();
  SyncCostCodeExtras();
  for (qzDBCategoryCombo* combo : m_CategoryCombos) combo->ResyncDropdown();
  return 0;
}

int LogEntryDlg::OnRowStateChanged(vydmCallbackInfo*) {
  UpdateButtons();
  return 0;
}

// Gives each cost-code look-up the extra now held by the cell it is paired with, or an empty one
// when that cell has no value holder. Nothing is done for a job whose job-cost look-ups are
// read-only.
void LogEntryDlg::SyncCostCodeExtras() {
  if (!m_pJobCombo || !m_pJobCombo->IsJobDual()) return;
  for (const auto& [extra, costCode] : m_ExtraCostCodePairs) {
    if (extra && costCode) costCode->SetExtra(extra->ControlProxy() ? extra->ControlProxy()->Value() : QString());
  }
}

// ---- attachments

QString LogEntryDlg::AttachmentsSendToXml(const QString& entryId, const QString& dataFolderId,
                                          const QString& companyName) const {
  // The job is taken from the text in the job field, and its number is cut out of that text below.
  const QString shownJob = m_pJobCombo && m_pJobCombo->GetQZDBCombo() ? m_pJobCombo->GetQZDBCombo()->CtrlValue() : QString();
  return vyCreateXMLString::WriteXMLForDMSendToDVIndexes({
      {QStringLiteral("CP_DM_TYPE"), QStringLiteral("VY_CustomLog_Attachment")},
      {QStringLiteral("VY_DM_DocID"), QStringLiteral("#REPLACE_XML_TAG_WITH_DM_DOCID_GUID#")},
      {QStringLiteral("VY_DM_CustomLogName"), m_sLogName},
      {QStringLiteral("VY_QZ_DocID"), entryId},
      {QStringLiteral("VY_JC_Job"), qzJobDBCombo::GetJobNumberFromControl(shownJob)},
      {QStringLiteral("VY_Company"), companyName},
      {QStringLiteral("VY_DM_DataFolderId"), dataFolderId},
  });
}

// Looks for documents by the same entry id and data folder that AttachmentsSendToXml files them
// under, so the two key names must stay the same in both.
QString LogEntryDlg::AttachmentsQueryXml(const QString& entryId, const QString& dataFolderId) {
  return vyCreateXMLString::WriteXMLForDMQuery(
      QStringLiteral("Documents By Custom Log"),
      {{QStringLiteral("VY_QZ_DocID"), entryId}, {QStringLiteral("VY_DM_DataFolderId"), dataFolderId}});
}

int LogEntryDlg::OnAttachments(vydmCallbackInfo*) {
  if (!m_pDataSource) return 0;
  // A new entry gets its record id now, so that what is filed for it is
  // found again once it is written.
  const QString entryId = m_pDataSource->GetEntryID();
  CString dataFolderId, companyName;
  ReadControlDefinition(dataFolderId, companyName);
  EditAttachments(m_pDataSource.get(), QStringLiteral("#ATTACH"), AttachmentsSendToXml(entryId, dataFolderId, companyName),
                  AttachmentsQueryXml(entryId, dataFolderId), m_sLogName);
  return 0;
}
