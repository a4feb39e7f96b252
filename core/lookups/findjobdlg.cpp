/*
 * Runs a modal pick list of jobs over a buffered data source. OnInitDialog builds the source, then
 * the grid that reads from it, then restores the saved layout and puts the focus on the
 * preselected job. Typing changes lastFilter_ and makes the source read again, and OnRowFetch
 * decides row by row what stays in the list. OnOK copies the focus row's values into the selected
 * fields, which the caller reads after DoModal. The window and column layout is saved once, by
 * whichever way of closing comes first.
 */
#include "core/lookups/findjobdlg.h"

#include "ccledger/findkeys.h"
#include "ccledger/scrolldialog.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzjobtext.h"
#include "core/lookups/qzlibraryresources.h"
#include "core/utils/scopeguards.h"
#include "hqm/customdescriptions.h"
#include "hqm/sizer.h"
#include "mfc/datafailure.h"
#include "mfc/vygetapp.h"
#include "vycommon/conditions.h"
#include "vycommon/xio.h"

#include <QDialog>
#include <QLineEdit>
#include <QTableView>

using namespace qzjobtext;

namespace {

constexpr int kJobQueryFlags = 47;
constexpr int kKeepRow = 0;
constexpr int kLeaveRowOut = 1;
constexpr UINT kStaticId = 0xFFFF;
const QString kSelectionListKey = QStringLiteral("\\Selection List");

vyDialogTemplate FindJobTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Find Job");
  dialog.size = QSize(339, 194);
  dialog.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  dialog.items = {
      {kStaticId, vyControlKind::Text, QRect(7, 8, 45, 9), QStringLiteral("Number:"), WS_VISIBLE, {}},
      {qzFindJobNumberEditId, vyControlKind::Edit, QRect(53, 7, 91, 12), QString(), WS_VISIBLE | WS_TABSTOP, {}},
      {IDOK, vyControlKind::DefPushButton, QRect(282, 7, 50, 14), QStringLiteral("&OK"), WS_VISIBLE | WS_TABSTOP, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(282, 24, 50, 14), QStringLiteral("Cancel"), WS_VISIBLE | WS_TABSTOP,
       {}},
      {IDHELP, vyControlKind::PushButton, QRect(282, 46, 50, 14), QStringLiteral("&Help"), WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

// Registers the template during static initialisation, so that it is there before a FindJobDlg can
// be built with this id.
const vyDialogTemplates::Registration findJobTemplate(qzFindJobDialogId, FindJobTemplate());

// The letters and digits of a number, in order.
QString NumberKey(const QString& text) {
  QString key;
  for (const QChar character : text) {
    if (character.isLetterOrNumber()) key += character;
  }
  return key;
}

}  // namespace

const CString FindJobDlg::DlgID = QStringLiteral("Find Job");
const CString FindJobDlg::ItemKeyField = QStringLiteral("JID");
const CString FindJobDlg::ItemNumField = QStringLiteral("JNUM");
const CString FindJobDlg::ItemDescField = QStringLiteral("JDESC");
const CString FindJobDlg::ItemStatusField = QStringLiteral("JSTATUS");

FindJobDlg::FindJobDlg(vyTask* task, CWnd* parent, bool onlyDualJobs)
    : vyDialog(qzFindJobDialogId, parent),
      task_(task),
      onlyDualJobs_(onlyDualJobs),
      numberFormatter_(qzjobtext::kJobNumberKind, 0) {
  m_nIDHelp = qzFindJobDialogId;
  // A size message may arrive before OnInitDialog has made the grid; LayOut returns at once in
  // that case.
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    LayOut();
    return 0;
  });
  // Catches a window that is destroyed without passing through OnOK or OnCancel. After either of
  // those, SaveState finds its flag set and does nothing.
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
    SaveState();
    return 0;
  });
}

// The condition is detached before it is ended, so that the source does not go on with an id that
// is no longer valid. source_ still exists here, because members are destroyed after this body. An
// id of 0 means that no condition was made.
FindJobDlg::~FindJobDlg() {
  if (conditionId_ != 0) {
    if (source_) (void)source_->DetachCondition(conditionId_);
    (void)xc_term_conditions(conditionId_, true);
  }
}

INT_PTR FindJobDlg::DoModal() {
  // Lives until the modal loop returns, so the library's resources are in force while the template
  // is loaded and the dialog runs.
  qzLibraryResources resources;
  return vyDialog::DoModal();
}

// The order matters: the grid needs the source and its columns, the saved state needs the grid,
// and the preselection needs both source and grid. The result is FALSE because the focus is set
// here by hand; TRUE would let the dialog manager move it to the first control.
BOOL FindJobDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  BuildDataSource();
  CreateGrid();
  Dialog()->setMinimumSize(MinimumSize());
  windowState_ = std::make_unique<vyPersistWindowState>(this, DlgID);
  (void)windowState_->Restore();
  (void)vyRestoreGridColumns(grid_.get(), VYGetApp()->RegistryPath() + QStringLiteral("\\") + DlgID + kSelectionListKey);
  SetStaticTextHelp(this, qzFindJobDialogId);
  LayOut();
  PrefillSelectedItems();
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(qzFindJobNumberEditId)->GetSafeHwnd())) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, vyGuarded(edit, [this] { OnNumberChange(); }));
    edit->setFocus();
  }
  return FALSE;
}

// Builds the query over the job table by number, and hooks up the row callback and the filter
// before the first MoveToTop, so that the first rows read already pass through both.
void FindJobDlg::BuildDataSource() {
  vydmQuery* query = objects_.NewQuery(QStringLiteral("RootNode"));
  query->SetRoot(objects_.Table(MasterSpec().Code(), kJobTable), MasterSpec(), kByNumber, kJobQueryFlags);
  query->Root()->SetStyle(1);
  // The id and the status get no grid column, but they must be in the query because OnOK reads
  // them through FocusValue.
  for (const CString& column : {ItemDescField, ItemNumField, ItemKeyField, ItemStatusField}) {
    query->Root()->AddColumn(new vydmTableColumnQueryColumn(column, 1));
  }
  source_ = std::make_unique<vydmBufferedFileDataSource>(query, task_);
  source_->SetAutoNewRow(false);
  callbacks_.SetRowCallback(source_->NodeLabel(), vydmCB_ROWFETCH,
                            [this](vydmCallbackInfo* info) { return OnRowFetch(info); });
  source_->SetCallbacks(0, &callbacks_, 0);
  const short fileNum = source_->File().FileNum();
  if (xio_rls_get_globally_enabled() && xio_rls_get_enabled_state(fileNum, kRlsFileMode) != 0) {
    (void)xio_rls_set_file_policy(fileNum, RLS_AUTH_FILE);
  }
  SetFilter();
  source_->MoveToTop();
}

void FindJobDlg::SetFilter() {
  // Without the restriction conditionId_ stays 0, and the destructor has nothing to end.
  if (!onlyDualJobs_) return;
  xc_init_def setup;
  setup.commandId = static_cast<short>(task_ ? task_->ID() : 0);
  setup.fileNum = source_->File().FileNum();
  setup.table = kJobTable;
  conditionId_ = xc_init_conditions(setup, true);
  if (conditionId_ != 0) {
    (void)xc_put_conditions(conditionId_, vyioConditionList(kJobTable, QStringLiteral("JDUAL"), XC_EQ, vyioValue::FromInteger(1)));
    (void)source_->AttachCondition(conditionId_);
  }
  source_->SetFocus(kNoRow, 0, true);
}

void FindJobDlg::CreateGrid() {
  const vydmGridAttribs attribs(
      RECSELECT_GRID_STYLE | GRID_DISTWHITESPACE | GRID_RECSELECT_NOSELOK | GRID_DISALLOW_FREEZE_COLS_UI,
      STD_GRIDCOL_STYLE | COLS_RESIZE, 0);
  grid_ = std::make_unique<vydmGridWnd>(this, qzFindJobGridId,
                                        vydmControlAttribs(0, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP),
                                        attribs, source_.get());
  grid_->SetWindowContextHelpId(qzFindJobDialogId << 16);
  // Adds one grid column from the query column of the same id, which supplies the width and the
  // source index. The formatter is passed by pointer: numberFormatter_ is declared before grid_
  // and so outlives it.
  const auto column = [this](const CString& id, const CString& heading, const vyEditFormatter* formatter) {
    const vydmQueryColumn* queryColumn = source_->Query()->Column(id);
    vydmGridColAttribs attribs(heading, 0, queryColumn->DefaultWidth(), source_->IndexForColumn(id), 513);
    attribs.formatter = formatter;
    grid_->AddColumn(nullptr, attribs);
  };
  column(ItemNumField, QStringLiteral("Number"), &numberFormatter_);
  column(ItemDescField, vyString::ReplaceCustomDescriptions(source_->Query()->Column(ItemDescField)->Desc()), nullptr);
  QObject::connect(grid_->ImplWindow(), &QTableView::doubleClicked, grid_->ImplWindow(),
                   vyGuarded(grid_->ImplWindow(), [this](const QModelIndex& index) {
                     if (index.isValid()) OnOK();
                   }));
}

void FindJobDlg::LayOut() {
  // WM_SIZE can come before CreateGrid, when there is no list to place yet.
  if (!grid_) return;
  // The number's band above the list.
  sizer_.reset(PickListSizer(this, qzFindJobGridId, 26));
}

void FindJobDlg::PrefillSelectedItems() {
  const int number = source_->IndexForColumn(ItemNumField);
  if (!selectedNumber_.isEmpty()) {
    source_->ClearFindValues();
    source_->SetFindValue(number, selectedNumber_);
    // FindGE stops at the first job at or after the number, so the value found must be compared.
    // With jobs 100 and 300 and a preselected 200 it lands on 300, which is not equal, and the
    // code below takes the focus away again.
    const bool found = source_->FindGE() && source_->ColValue(number) == selectedNumber_;
    source_->ClearFindValues();
    if (found) return;
  }
  // With no focus row, an OK without a pick returns empty values instead of the first job in the
  // list.
  source_->SetFocus(kNoRow, 0, true);
  grid_->ImplWindow()->clearSelection();
}

void FindJobDlg::OnNumberChange() {
  const QString text = GetDlgItem(qzFindJobNumberEditId)->GetWindowText();
  if (text == lastFilter_) return;
  // Stored before the refresh, because OnRowFetch reads lastFilter_ while the rows are fetched
  // again.
  lastFilter_ = text;
  RefreshSelectionList();
}

void FindJobDlg::RefreshSelectionList() {
  CGridLockUpdate locked(grid_.get(), true);
  // Going to the top reads the rows anew, and this is what applies the changed text: each fetched
  // row goes through OnRowFetch.
  source_->MoveToTop();
}

// Typed "j-10" becomes the key "j10". The row "J-100" becomes "J100", whose first three characters
// match without regard to case, so it stays; "J-200" gives "J20" and is left out. Text made up of
// punctuation alone gives an empty key, which matches every number.
int FindJobDlg::OnRowFetch(vydmCallbackInfo* info) {
  if (lastFilter_.isEmpty() || !info->fetched) return kKeepRow;
  const QString key = NumberKey(lastFilter_);
  const QString number = info->fetched->value(source_->IndexForColumn(ItemNumField));
  // Both sides by their letters and digits: a number may be stored as it
  // is shown ("J-100"), not only as its key ("J100").
  return NumberKey(number).left(key.size()).compare(key, Qt::CaseInsensitive) == 0 ? kKeepRow : kLeaveRowOut;
}

CString FindJobDlg::FocusValue(const CString& column) const {
  return source_->ColValue(source_->IndexForColumn(column));
}

// The values are copied while the source still has its focus row, before the base class closes the
// dialog. Without a focus row all four are emptied, and the preselected number goes with them.
void FindJobDlg::OnOK() {
  const bool chosen = source_ && source_->HasFocusRow();
  selectedItem_ = chosen ? FocusValue(ItemKeyField) : QString();
  selectedDescription_ = chosen ? FocusValue(ItemDescField) : QString();
  selectedNumber_ = chosen ? FocusValue(ItemNumField) : QString();
  selectedStatus_ = chosen ? FocusValue(ItemStatusField) : QString();
  SaveState();
  vyDialog::OnOK();
}

// The selected fields are left alone, so GetSelectedItemNum still gives the preselected number
// after a cancel. Callers have to go by the result of DoModal.
void FindJobDlg::OnCancel() {
  SaveState();
  vyDialog::OnCancel();
}

void FindJobDlg::SaveState() {
  // Closing usually comes here twice, from the button and from WM_DESTROY, and only the first call
  // saves. windowState_ is null until OnInitDialog has run, and then there is no layout to save.
  if (stateSaved_ || !windowState_) return;
  stateSaved_ = true;
  windowState_->Save();
  vySaveGridColumns(grid_.get(), VYGetApp()->RegistryPath() + QStringLiteral("\\") + DlgID + kSelectionListKey);
}

// Enter takes the row chosen at once, as OK does.
BOOL FindJobDlg::PreTranslateMessage(MSG* message) {
  // TRUE marks the message as handled, so the same Enter does not also reach the default button.
  if (IsReturnThatChooses(message)) {
    OnOK();
    return TRUE;
  }
  (void)TranslateReturnToTab(message);
  return vyDialog::PreTranslateMessage(message);
}
