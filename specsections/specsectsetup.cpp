/*
 * Runs the set-up window in which the master file's sections are added, changed and deleted. The
 * task entry makes a frame; the dialog inside it opens the file through SpecSectData, builds a
 * grid on that data source and hooks call-backs to its rows. Buttons and keys act on the data
 * source, while the call-backs ask, refuse or refresh the buttons. New, Find and closing first
 * settle a changed row through SaveIfChanged. The task ends with 0 from OnDestroy after a window
 * that worked, and with 3 from the entry when none opened.
 */
#include "specsections/specsectsetup.h"

#include "ccledger/scrolldialog.h"
#include "core/datafiles/qzdatafilenotopened.h"
#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "core/records/sectionrecords.h"
#include "core/suite/qzlocks.h"
#include "hqm/customdescriptions.h"
#include "hqm/rcstring.h"
#include "hqm/terminology.h"
#include "mfc/dlgtemplate.h"
#include "mfc/modulestate.h"
#include "mfc/vygetapp.h"
#include "host/vytaskentry.h"
#include "qzfilespecs.h"
#include "specsections/clausekitconstants.h"
#include "specsections/specsectfinddlg.h"
#include "specsections/specsectrows.h"
#include "vydm/controls.h"
#include "vydm/gridcontrols.h"
#include "vydm/strformatter.h"
#include "vydm/windowstate.h"
#include "win/module.h"

#include <QTableView>

namespace {

constexpr int kSectionNodeStyle = 15;
constexpr int kDescriptionLength = 100;
// Column widths in dialog units; a grid takes them in characters (four
// dialog units each).
constexpr int kValueWidth = 75 / 4;
// Integer division drops the remainder: 145 / 4 gives 36 characters, and 75 / 4 above gives 18.
constexpr int kDescriptionWidth = 145 / 4;
constexpr int kHelpMajor = 605;
constexpr UINT kTitleString = 1;
constexpr UINT kMessageFileMissing = 630;
constexpr UINT kMessageMoveTask = 407;
constexpr UINT kMessageSaveChanges = 601;
constexpr UINT kMessageCancelChanges = 602;
constexpr UINT kMessageDuplicate = 900;
constexpr UINT kMessageDelete = 901;
const QString kValueColumn = QStringLiteral("SSVALUE");
const QString kDescColumn = QStringLiteral("SSDESC");
const QString kTaskName = QStringLiteral("Standard <602I> Setup");

vyDialogTemplate SetupTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(200, 80);
  dialog.style = WS_CHILD;
  return dialog;
}

const vyDialogTemplates::Registration setupTemplate(kSpecSectSetupDialog, SetupTemplate());

// Serves notices and questions alike: the return value is the button chosen, which matters only
// for the Yes/No styles.
int ShowPhrase(UINT id, const QString& replacement, UINT style) {
  hqmRCString message("Phrasebank");
  message.Set(id, replacement);
  return message.Display(style);
}

}  // namespace

// ---- SpecSectData

SpecSectData::~SpecSectData() {
  // The data source is released while the file manager that opened the master file still exists.
  source_.reset();
  files_.reset();
}

bool SpecSectData::Open() {
  // A second call after success changes nothing. After a failure opened_ is still false, so a
  // further call tries again with a new file manager.
  if (opened_) return true;
  task_ = frameData_ ? frameData_->GetTask() : nullptr;
  if (OpenFiles()) {
    CreateDataSource();
    opened_ = source_->OpenStatus() == 0;
  }
  return opened_;
}

bool SpecSectData::OpenFiles() {
  files_ = std::make_unique<vyioFileManager>(task_, 0);
  const vyioStatus::Status status = files_->Open(QZM, 0, 0, 0, 0, 0);
  if (status == vyioStatus::Success) {
    const CString moveTask = hqmRCString("Phrasebank").Get(kMessageMoveTask, "", "", "", "", "", "", "", "");
    // An opened file is not enough: a nonzero answer from the program lock test also makes
    // OpenFiles return false, and no data source is made.
    return qzUtilsTestProgramLock(files_->File(QZM).FileNum(), kMasterFileProgramLock, moveTask,
                                  hqmRepTermCode(kTaskName)) == 0;
  }
  if (status == vyioStatus::FileNotFound) {
    (void)ShowPhrase(kMessageFileMissing, QStringLiteral("QZM"), hqmStyleOK);
  } else {
    qzShowDataFileNotOpened(qzDataFilePath(QZM.Code()), status);
  }
  return false;
}

void SpecSectData::CreateDataSource() {
  query_ = objects_.NewQuery(QString());
  // Uses the same index and flags as the find dialog, so both list sections by value; OnFind
  // relies on that order when it searches with FindGE.
  query_->SetRoot(objects_.Table(QZM.Code(), QZM_SPEC_SECTION), QZM, kSectionsByValue, kSectionQueryFlags);
  query_->Root()->SetStyle(kSectionNodeStyle);
  for (const QString& column : {kValueColumn, kDescColumn})
    query_->Root()->AddColumn(new vydmTableColumnQueryColumn(column, 1));
  source_ = std::make_unique<SpecSectRows>(query_, task_, kValueColumn);
}

// ---- qzSpecSectDlg

qzSpecSectDlg::qzSpecSectDlg(ccFramedDialog<qzCommonFramedData>* owner) : vyDialog(IDD, owner), owner_(owner) {
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    CreateSizers();
    return 0;
  });
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
    OnDestroy();
    return 0;
  });
}

qzSpecSectDlg::~qzSpecSectDlg() {
  grid_.reset();  // before the source it shows
  data_.reset();
}

BOOL qzSpecSectDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  data_ = std::make_unique<SpecSectData>(owner_->FrameData());
  if (!data_->Open()) {
    initFailed_ = true;  // the framed dialog is not made
    return TRUE;
  }
  // CreateGrid reads the first rows before SetRowCallbacks attaches the handlers, so that first
  // read calls none of them. ResetButtons then gives Save and Cancel their starting state,
  // disabled.
  CreateGrid();
  SetRowCallbacks();
  CreateSizers();
  ResetButtons();
  // The dialog itself is a child window, so the icon goes to the frame around it.
  if (CWnd* frame = owner_->GetParent()) {
    if (HICON icon = AppIcon(false)) frame->SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  }
  return TRUE;
}

// As in every framed dialog, Enter moves on as Tab does (from cell to cell
// in the grid).  Escape takes back the edit of the cell being edited first,
// as in every grid; with none to take back it drops the row's changes, and
// with nothing changed it closes the window, as Close does.
BOOL qzSpecSectDlg::PreTranslateMessage(MSG* message) {
  (void)TranslateReturnToTab(message);
  // Ctrl+F4 and Ctrl+F6 are the usual MDI keys for closing and switching windows. They go straight
  // to CWnd, past vyDialog's own key handling. The 0x8000 bit of GetKeyState is set while the key
  // is down.
  if (message->message == WM_KEYDOWN && (message->wParam == VK_F4 || message->wParam == VK_F6) &&
      (GetKeyState(VK_CONTROL) & 0x8000)) {
    return CWnd::PreTranslateMessage(message);
  }
  if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    if (grid_ && grid_->UndoCellEdit()) return TRUE;
    if (data_ && data_->GetDataSource() && data_->GetDataSource()->IsRowChanged()) {
      RevertIfDirty();
    } else if (CWnd* frame = owner_->GetParent()) {
      // Posted, not sent, so that handling of this key is over before the closing starts.
      frame->PostMessage(WM_CLOSE);  // as the bar's Close
    }
    return TRUE;
  }
  return vyDialog::PreTranslateMessage(message);
}

void qzSpecSectDlg::CreateGrid() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  // (every grid draws its lines)
  const DWORD gridStyle = STD_GRID_STYLE | GRID_DISTWHITESPACE | GRID_ALLOWROWDELETE | GRID_DISALLOW_FREEZE_COLS_UI;
  // Created with no size; CreateSizers gives the grid its place once OnInitDialog gets there.
  grid_ = std::make_unique<vydmGridWnd>(this, kSpecSectSetupGrid, vydmControlAttribs(0, 0, 0, 0, 0x50B10000),
                                        vydmGridAttribs(gridStyle, STD_GRIDCOL_STYLE | COLS_HDR | COLS_RESIZE,
                                                        STD_GRIDROW_STYLE | ROWS_SELECT),
                                        source);
  const int valueColumn = source->IndexForColumn(kValueColumn);
  const int descColumn = source->IndexForColumn(kDescColumn);
  const vydmQueryColumn* value = data_->GetQuery()->Column(kValueColumn);
  // The column's own length limits what can be typed; 10 stands in when the query has no such
  // column.
  valueFormatter_ = std::make_unique<vyStrEditFormatter>(value ? value->Length() : 10, 0, 0);
  auto* valueEdit = new vydmEditLine(grid_.get(), kSpecSectValueEdit, vydmControlAttribs(0, 0, 0, 0, 0x40010086),
                                     vydmDEXProxy(source, valueColumn), valueFormatter_.get());
  grid_->AddColumn(valueEdit, vydmGridColAttribs(Heading(valueColumn), 0, kValueWidth, valueColumn,
                                                 kGridColumnStyle));
  auto* descEdit = new vydmMultiLineEditCombo(grid_.get(), kSpecSectDescEdit, vydmControlAttribs(0, 0, 0, 0, 0x40018002),
                                              vydmDEXProxy(source, descColumn), kDescriptionLength, 0);
  grid_->AddColumn(descEdit, vydmGridColAttribs(Heading(descColumn), 0, kDescriptionWidth, descColumn,
                                                kGridColumnStyle));
  grid_->SetWindowContextHelpId(kSpecSectSetupDialog << 16);
  (void)vyRestoreGridColumns(grid_.get(), VYGetApp()->RegistryPath() + QStringLiteral("\\Corvell\\") +
                                              data_->GetTask()->Name() + QStringLiteral("\\Setup Grid"));
  // Reads the rows last, when the columns are in place and their stored widths restored.
  source->MoveToTop();
}

void qzSpecSectDlg::SetRowCallbacks() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  const QString node = source->NodeLabel();
  // Handlers for a write or a revert return 0 to let it go on and 1 to stop it. The one for a
  // deletion differs: it agrees with vydmDELETE_ROW and declines with 1.
  callbacks_.SetRowCallback(node, vydmCB_ROWREAD, [this](vydmCallbackInfo*) { return OnRowStateChanged(); });
  callbacks_.SetRowCallback(node, vydmCB_ROWBEFOREWRITE, [this](vydmCallbackInfo*) { return OnBeforeWriteRow(); });
  callbacks_.SetRowCallback(node, vydmCB_ROWNEW, [this](vydmCallbackInfo*) { return OnRowRefresh(); });
  callbacks_.SetRowCallback(node, vydmCB_ROWSAVED, [this](vydmCallbackInfo*) { return OnRowRefresh(); });
  callbacks_.SetRowCallback(node, vydmCB_ROWBEFOREDELETE, [this](vydmCallbackInfo*) { return OnBeforeDeleteRow(); });
  callbacks_.SetRowCallback(node, vydmCB_ROWBEFOREREVERT, [this](vydmCallbackInfo*) { return OnBeforeRevertRow(); });
  source->SetCallbacks(0, &callbacks_, 0);
}

QString qzSpecSectDlg::Heading(int column) const {
  return vyString::ReplaceCustomDescriptions(data_->GetDataSource()->ColHeading(column));
}

void qzSpecSectDlg::CreateSizers() {
  // Size messages can come before the grid exists or when opening failed. Past this check data_ is
  // set too, which FillGrownWindow needs.
  if (!grid_ || !grid_->GetSafeHwnd()) return;
  const QRect client = GetClientRect();
  const QSize margin = vyDialogUnit{4, 5}.Pixels();
  // The margin is taken off both sides: with 8 by 10 pixels, a client area of 600 by 400 leaves a
  // grid of 584 by 380.
  grid_->MoveWindow(margin.width(), margin.height(), client.width() - 2 * margin.width(),
                    client.height() - 2 * margin.height(), TRUE);
  FillGrownWindow();
}

// A grid grown taller shows more rows: read them, unless the focus row has
// changes that reading would drop.
void qzSpecSectDlg::FillGrownWindow() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  // With 12 rows read and room for 20, the rows are read anew unless the end is already reached;
  // with 12 read and room for 12 nothing happens.
  if (source->IsRowChanged() || source->IsAtEnd() || source->NumRows() >= source->WindowSize()) return;
  // Taken before Requery, which rebuilds the rows, so that the focus can return to the same
  // section afterwards.
  const std::unique_ptr<vydmBookmark> mark = source->GetFocusRowBookmark();
  source->Requery();
  if (mark) (void)source->GoToBookmark(*mark, true);
}

void qzSpecSectDlg::EnableEditButtons(bool enable) {
  // bar_ is null until SetButtonBar has run, and stays null if the bar given there is of another
  // type.
  if (!bar_) return;
  (void)bar_->EnableButtonByType(pgSave, enable);
  (void)bar_->EnableButtonByType(pgCancel, enable);
}

void qzSpecSectDlg::ResetButtons() {
  EnableEditButtons(false);
  FocusGrid();
}

void qzSpecSectDlg::FocusGrid() {
  if (grid_ && grid_->GetSafeHwnd()) grid_->SetFocus();
}

QString qzSpecSectDlg::RowValue() const {
  vydmDataSource* source = data_->GetDataSource();
  // The value as edited, which can differ from ColValue, the one on file, until the row is saved.
  return source->NewValueAsString(source->IndexForColumn(kValueColumn));
}

QString qzSpecSectDlg::RowName() const { return hqmRepTermCode(QStringLiteral("<602>")) + QLatin1Char(' ') + RowValue(); }

// ---- row call-backs

int qzSpecSectDlg::OnRowStateChanged() {
  EnableEditButtons(data_->GetDataSource()->IsRowChanged());
  return 0;
}

// A value already on file is refused, for a new row and for a changed
// value of a row on file alike (two sections of one value could not be told
// apart).
int qzSpecSectDlg::OnBeforeWriteRow() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  const int column = source->IndexForColumn(kValueColumn);
  // A row whose value is unchanged needs no lookup, which would only find the row itself. With
  // 0330 on file, editing its description passes here; retyping it as 0340, or entering 0340 in a
  // new row, is looked up.
  if (!source->IsNewRow() && source->ColValue(column) == RowValue()) return 0;
  SpecSection section(source->File(), 0);
  (void)section.Clear();
  section.Data().SSVALUE = CString(RowValue());
  // Only Success counts as a duplicate. Any other status lets the write go on, and if the file
  // then refuses it, SpecSectRows::SaveRow says so.
  if (section.FetchEQ(false) != vyioStatus::Success) return 0;
  (void)ShowPhrase(kMessageDuplicate, RowValue(), hqmStyleOK);
  // Puts the cell cursor back on the value, the entry that has to change before the row can be
  // saved.
  if (grid_) (void)grid_->SetActiveCell(kValueColumn, 0);
  return 1;
}

int qzSpecSectDlg::OnRowRefresh() {
  // While CanClose is at work refocus_ is false, so a save made on the way out does not pull the
  // focus back to the grid.
  if (refocus_) ResetButtons();
  return 0;
}

int qzSpecSectDlg::OnBeforeDeleteRow() {
  hqmRCString message("Phrasebank");
  message.Set(kMessageDelete, RowValue());
  // Any answer other than Yes keeps the row.
  return message.DisplayWithHelp(hqmStyleYesNo, kHelpMajor, kMessageDelete) == hqmAnswerYes ? vydmDELETE_ROW : 1;
}

int qzSpecSectDlg::OnBeforeRevertRow() {
  // SaveIfChanged has already had its answer when it suppresses notifications, so the user is not
  // asked a second time.
  if (data_->GetDataSource()->IsNotificationSupressed()) return 0;
  return ShowPhrase(kMessageCancelChanges, RowName(), hqmStyleYesNo) == hqmAnswerNo ? 1 : 0;
}

// ---- closing

bool qzSpecSectDlg::SaveIfChanged() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  if (!source->IsRowChanged()) return true;
  switch (ShowPhrase(kMessageSaveChanges, RowName(), hqmStyleYesNoCancel)) {
    case hqmAnswerYes:
      // Yes alone is not enough: a duplicate value stopped by OnBeforeWriteRow keeps the user on
      // the row.
      return source->ValidateRow(0, true);
    case hqmAnswerNo:
      // Suppression must span the revert, since OnBeforeRevertRow tests it. The grid is locked
      // inside that span and released before notifications come back.
      source->SupressNotification(true);
      grid_->LockUpdate(true);
      (void)source->RevertRow(0, true);
      grid_->LockUpdate(false);
      source->SupressNotification(false);
      return true;
    default:
      return false;
  }
}

bool qzSpecSectDlg::CanClose() {
  // A minimized window is brought back first, so that the question about unsaved changes appears
  // over a visible window.
  RestoreIfMinimized(this);
  refocus_ = false;
  if (!data_ || !data_->GetDataSource() || SaveIfChanged()) return true;
  // The window stays open, so later refreshes may take the focus again. On the way that returns
  // true the flag is left false, as the window is about to go.
  refocus_ = true;
  FocusGrid();
  return false;
}

bool qzSpecSectDlg::GetMinimumSize(bool& inPixels, QSize& size) const {
  // The 385 by 200 below are not pixels, unlike the find dialog's 400 by 250.
  inPixels = false;
  size = QSize(385, 200);
  return true;
}

bool qzSpecSectDlg::GetWindowID(QString& id) const {
  id = QStringLiteral("Spec. Section Setup");
  return true;
}

HWND qzSpecSectDlg::GetFirstFocus() { return grid_ ? grid_->GetSafeHwnd() : nullptr; }

void qzSpecSectDlg::GetTitle(QString& title) const {
  title = hqmRCString("Clausekit").Get(kTitleString, "", "", "", "", "", "", "", "");
}

bool qzSpecSectDlg::SetButtonBar(CPressgateBase* bar) {
  bar_ = dynamic_cast<CCommonPressgate*>(bar);
  bar->SetWindowContextHelpId(kSpecSectSetupDialog << 16);
  return true;
}

bool qzSpecSectDlg::SetButtonCallbacks(CCommonPressgate* bar) {
  bar->SetCallbackByType(pgNew, [this] { OnNew(); });
  bar->SetCallbackByType(pgFind, [this] { OnFind(); });
  bar->SetCallbackByType(pgSave, [this] { OnSave(); });
  bar->SetCallbackByType(pgCancel, [this] { OnRevert(); });
  bar->SetCallbackByType(pgDelete, [this] { OnDelete(); });
  return true;
}

// ---- buttons

void qzSpecSectDlg::OnNew() {
  // Pending changes are settled before the focus leaves their row; a refusal leaves the user there
  // to go on editing.
  if (!SaveIfChanged()) {
    FocusGrid();
    return;
  }
  (void)data_->GetDataSource()->MoveToBottom(0, false, false);
  (void)grid_->SetActiveCell(kValueColumn, 0);
  ResetButtons();
}

void qzSpecSectDlg::OnFind() {
  if (!SaveIfChanged()) {
    FocusGrid();
    return;
  }
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  const int column = source->IndexForColumn(kValueColumn);
  // A new row has no value on file, so it counts as empty and any section chosen later differs
  // from it.
  const QString current = source->IsNewRow() ? QString() : source->ColValue(column);
  SpecSectFindDlg find(data_->GetTask(), this, false);
  if (source->HasFocusRow() && !source->IsNewRow()) find.SetSelectedItem(current);
  TaskWindowLookup::PreModalDialogCall(nullptr, this);
  const INT_PTR answer = find.DoModal();
  TaskWindowLookup::PostModalDialogCall();
  const QString chosen = find.GetSelectedItem();
  // After Cancel the dialog still holds the preselected value, hence the test for IDOK. Choosing
  // the current section again causes no move.
  if (answer == IDOK && !chosen.isEmpty() && chosen != current) {
    source->ClearFindValues();
    source->SetFindValue(column, chosen);
    // The same exact-match rule as in the find dialog: if 0410 was chosen but the search lands on
    // 0420, no row gets the focus.
    if (!source->FindGE() || source->ColValue(column) != chosen) source->SetFocus(-1, 0, true);
  }
  ResetButtons();
}

void qzSpecSectDlg::OnSave() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  // Read before ValidateRow, because a row that has been saved is no longer new.
  const bool newRow = source->IsNewRow();
  if (source->ValidateRow(0, true)) {
    if (newRow) {
      grid_->LockUpdate(true);
      // Reading again puts the added section in its place by value, and the move to the bottom
      // follows. A row already on file just advances to the next one. The grid is locked so that
      // the steps in between do not show.
      source->Requery();
      (void)source->MoveToBottom(0, true, false);
      grid_->LockUpdate(false);
    } else {
      (void)source->FetchNext();
    }
  }
  FocusGrid();
}

// The question whether to drop the changes comes from OnBeforeRevertRow.
void qzSpecSectDlg::OnRevert() { (void)data_->GetDataSource()->RevertRow(0, true); }

void qzSpecSectDlg::OnDelete() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  if (source->HasFocusRow()) {
    // The deletion asks through OnBeforeDeleteRow, a modal box, so the call is bracketed as the
    // find dialog is; the two bracket calls must stay paired.
    TaskWindowLookup::PreModalDialogCall(nullptr, this);
    (void)source->DeleteRow(0, true);
    TaskWindowLookup::PostModalDialogCall();
  }
  ResetButtons();
}

void qzSpecSectDlg::RevertIfDirty() {
  vydmBufferedFileDataSource* source = data_->GetDataSource();
  // An unchanged row is left alone, so no question comes up for it.
  if (source && source->IsRowChanged()) (void)source->RevertRow(0, true);
}

void qzSpecSectDlg::OnDestroy() {
  if (destroyed_ || initFailed_) return;  // a window that never opened leaves the task to its entry
  destroyed_ = true;
  // Must come before the task is ended below, as the task's name is part of the key for the column
  // widths.
  if (grid_ && data_ && data_->GetTask()) {
    vySaveGridColumns(grid_.get(), VYGetApp()->RegistryPath() + QStringLiteral("\\Corvell\\") +
                                       data_->GetTask()->Name() + QStringLiteral("\\Setup Grid"));
  }
  if (qzCommonFramedData* frameData = owner_->FrameData()) {
    if (vyTask* task = frameData->GetTask()) task->End(0);
  }
}

// ---- the task entry

namespace {

constexpr DWORD kTaskFrameStyle = 0x50CF0000;
const QRect kTaskFrameRect(0, 0, 799, 599);
// Clear of the custom logs' task ids, 3600 to 3799 (a log's entry and print
// tasks by its log number, up to 99): a task's rights are kept under its id
// alone, so two tasks of one id would share them.
constexpr unsigned kSetupTaskId = 3550;

// The window in a frame under `parent`; null when it could not be made (the
// frame deleted itself).
qzSpecSectFrame* OpenSetupFrame(vyTask* task, CMDIFrameWndEx* parent) {
  auto* frameData = new qzCommonFramedData(qzCommonFramedData::SpecificationSections, task, 0,
                                           qzCommonFramedData::Normal, 0);
  auto* frame = new qzSpecSectFrame(frameData);
  if (!frame->Create(nullptr, nullptr, kTaskFrameStyle, kTaskFrameRect, parent)) return nullptr;
  return frame;
}

}  // namespace

// C linkage keeps the exported names unmangled, so the entry can be found by the plain text name
// that vyListTasks gives.
#define CLAUSEKIT_EXPORT extern "C" [[gnu::visibility("default")]]

// A window that could not open ends its task with status 3, in a task frame
// of its own (which then goes) or not.
CLAUSEKIT_EXPORT void alloc_spec_sect_setup(vyTask* task, HMODULE* resources) {
  // Holds for the whole entry and ends on every return; with no handle given, the current one
  // stays.
  const vyResourceSwitch own(resources ? *resources : AfxGetResourceHandle());
  // Without a desktop task frame the set-up frame has no parent and stands alone; otherwise it is
  // placed inside a new task frame.
  if (!LaunchingTaskFrameFromDesktop()) {
    if (!OpenSetupFrame(task, nullptr) && task) task->End(3);
    return;
  }
  auto* taskFrame = static_cast<qzTaskFrame*>(qzCreateNewFrame());
  if (!taskFrame) {
    if (task) task->End(3);
    return;
  }
  qzSpecSectFrame* frame = OpenSetupFrame(task, taskFrame);
  if (!frame) {
    if (task) task->End(3);
    // The outer frame was made for this window alone, so it goes when the inner one fails.
    taskFrame->DestroyWindow();
    return;
  }
  // Both frames are entered in the lookup before the outer one is shown, and only when both exist.
  TaskWindowLookup::Instance()->Insert(task, taskFrame, taskFrame->GetSafeHwnd(), frame, frame->GetSafeHwnd());
  taskFrame->ShowWindow(SW_SHOW);
}

CLAUSEKIT_EXPORT int vyListTasks(vyTaskSink add, void* context) {
  const QString caption = hqmRepTermCode(kTaskName);
  // Points into caption, which like the struct below lives only until this function returns; a
  // sink that wants the text longer must copy it.
  const auto* text = reinterpret_cast<const char16_t*>(caption.utf16());
  // The entry name is plain text, so it has to change together with the function's name above.
  const vyListedTask setup{kSetupTaskId, text, text, "alloc_spec_sect_setup", 1, nullptr};
  add(context, &setup);
  // The number of tasks handed to the sink.
  return 1;
}
