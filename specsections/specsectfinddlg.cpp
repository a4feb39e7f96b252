/*
 * Runs a modal picker over the master file's sections. OnInitDialog works in a fixed order: the
 * grid needs the data source, and the sizer and the preselection need the grid; stored window
 * place and column widths come after. OnOK copies the choice into members before it calls the base
 * class, so callers read the result once DoModal has returned. Single and multiple selection share
 * this path and differ in grid style, help id, title, double click and the way the choice is read.
 */
#include "specsections/specsectfinddlg.h"

#include "ccledger/findkeys.h"
#include "ccledger/scrolldialog.h"
#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "hqm/customdescriptions.h"
#include "hqm/rcstring.h"
#include "hqm/sizer.h"
#include "mfc/datafailure.h"
#include "mfc/dlgtemplate.h"
#include "mfc/modulestate.h"
#include "mfc/vygetapp.h"
#include "qzfilespecs.h"
#include "specsections/clausekitconstants.h"
#include "win/module.h"

#include <QDialog>
#include <QTableView>

namespace {

constexpr UINT kSingleTitle = 2;
constexpr UINT kMultipleTitle = 3;
constexpr int kNoRow = -1;
const QString kSelectionListKey = QStringLiteral("\\Selection List");

vyDialogTemplate FindTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Find Spec Section");
  dialog.size = QSize(339, 190);
  dialog.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  const DWORD button = WS_VISIBLE | WS_TABSTOP;
  dialog.items = {
      {IDOK, vyControlKind::DefPushButton, QRect(282, 7, 50, 14), QStringLiteral("&OK"), button, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(282, 24, 50, 14), QStringLiteral("Cancel"), button, {}},
      {IDHELP, vyControlKind::PushButton, QRect(282, 46, 50, 14), QStringLiteral("&Help"), button, {}},
  };
  return dialog;
}

// Static initialisation registers the template under 905, the same id the constructor hands to
// vyDialog, so it is in place before a dialog is made.
const vyDialogTemplates::Registration findTemplate(kSpecSectFindDialog, FindTemplate());

HMODULE ClausekitModule() {
  // The address of a static in this library leads the lookup to this library's handle, whichever
  // module makes the call.
  static const char anchor = 0;
  return GetModuleHandleFromAddress(&anchor);
}

}  // namespace

SpecSectFindDlg::SpecSectFindDlg(vyTask* task, CWnd* parent, bool multiple)
    : vyDialog(kSpecSectFindDialog, parent), task_(task), multiple_(multiple) {
  m_nIDHelp = multiple ? kSpecSectMultiHelp : kSpecSectFindDialog;
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    CreateSizers();
    return 0;
  });
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
    OnDestroy();
    return 0;
  });
}

SpecSectFindDlg::~SpecSectFindDlg() = default;

void SpecSectFindDlg::GetMultiSelectedItems(std::vector<CString>& items) const {
  if (&items != &selectedItems_) items = selectedItems_;
}

INT_PTR SpecSectFindDlg::DoModal() {
  const HMODULE previous = AfxGetResourceHandle();
  // This library's handle stays current for as long as the dialog runs, strings and template
  // included; the caller's is put back before returning.
  AfxSetResourceHandle(ClausekitModule());
  const INT_PTR result = vyDialog::DoModal();
  AfxSetResourceHandle(previous);
  return result;
}

BOOL SpecSectFindDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  // Cleared so that an object run a second time stores its layout again on closing.
  destroyed_ = false;
  CreateDataSource();
  CreateControls();
  Dialog()->setMinimumSize(MinimumSize());
  CreateSizers();
  PrefillSelectedItems();
  windowState_ = std::make_unique<vyPersistWindowState>(this, caption_);
  (void)windowState_->Restore();
  (void)vyRestoreGridColumns(grid_.get(), VYGetApp()->RegistryPath() + QStringLiteral("\\") + caption_ + kSelectionListKey);
  if (HICON icon = AppIcon(false)) SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  SetWindowText(hqmRCString("Clausekit").Get(multiple_ ? kMultipleTitle : kSingleTitle, "", "", "", "", "", "", "", ""));
  grid_->ImplWindow()->setFocus();
  // FALSE tells the dialog code that the focus has already been set, here on the grid.
  return FALSE;
}

void SpecSectFindDlg::CreateDataSource() {
  vydmQuery* query = objects_.NewQuery(QStringLiteral("RootNode"));
  query->SetRoot(objects_.Table(QZM.Code(), QZM_SPEC_SECTION), QZM, kSectionsByValue, kSectionQueryFlags);
  query->Root()->SetStyle(1);
  for (const CString& column : {keyColumn_, CString(QStringLiteral("SSDESC"))})
    query->Root()->AddColumn(new vydmTableColumnQueryColumn(column, 1));
  source_ = std::make_unique<vydmBufferedFileDataSource>(query, task_);
  source_->SetAutoNewRow(false);
}

void SpecSectFindDlg::CreateControls() {
  DWORD gridStyle = RECSELECT_GRID_STYLE | GRID_DISTWHITESPACE | GRID_RECSELECT_NOSELOK | GRID_DISALLOW_FREEZE_COLS_UI;
  if (multiple_) gridStyle |= GRID_MULTIROWSELECT;
  grid_ = std::make_unique<vydmGridWnd>(
      this, kSpecSectFindGrid, vydmControlAttribs(0, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP),
      vydmGridAttribs(gridStyle, STD_GRIDCOL_STYLE | COLS_RESIZE, 0), source_.get());
  // The help id goes in the high word with the low word zero: 905 << 16 is 59310080.
  grid_->SetWindowContextHelpId((multiple_ ? kSpecSectMultiHelp : kSpecSectFindDialog) << 16);
  AddColumn(kSpecSectValueColumn, keyColumn_, CString(), 2);
  AddColumn(kSpecSectDescColumn, QStringLiteral("SSDESC"), CString(), 0);
  // Read once the grid is there, so that the window of rows is as tall as
  // the grid (and grows with it).
  source_->MoveToTop();
  if (!multiple_) {
    QTableView* view = grid_->ImplWindow();
    // The view is sender and context at once, so Qt drops the connection when the view goes.
    QObject::connect(view, &QTableView::doubleClicked, view, vyGuarded(view, [this, view](const QModelIndex& index) {
      (void)OnSelListDblClick(view->visualRect(index).center());
    }));
  }
}

void SpecSectFindDlg::AddColumn(unsigned int, const CString& field, CString label, unsigned long) {
  // The field must be one that CreateDataSource put in the query, since its description and
  // default width are read from there.
  const vydmQueryColumn* column = source_->Query()->Column(field);
  if (label.isEmpty()) label = vyString::ReplaceCustomDescriptions(column->Desc());
  grid_->AddColumn(nullptr, vydmGridColAttribs(label, 0, column->DefaultWidth(), source_->IndexForColumn(field),
                                               kGridColumnStyle));
}

void SpecSectFindDlg::CreateSizers() {
  // WM_SIZE can arrive before the grid is made; there is nothing to lay out then, and OnInitDialog
  // calls this again later.
  if (grid_) sizer_.reset(PickListSizer(this, kSpecSectFindGrid, 0));
}

void SpecSectFindDlg::PrefillSelectedItems() {
  const int key = source_->IndexForColumn(keyColumn_);
  // FindGE stops at the first value equal or later. With 0320 and 0340 on file, a search for 0330
  // lands on 0340; the comparison fails and the code goes on to clear the focus. An exact hit
  // returns early and keeps the found row as the focus row.
  if (!selectedItem_.isEmpty()) {
    source_->ClearFindValues();
    source_->SetFindValue(key, selectedItem_);
    // A later value found instead (or none) preselects nothing.
    const bool found = source_->FindGE() && source_->ColValue(key) == selectedItem_;
    source_->ClearFindValues();
    if (found) return;
  }
  // Without a focus row, OK in single selection yields an empty string unless the user picks a row
  // first.
  source_->SetFocus(kNoRow, 0, true);
  grid_->ClearSelection();
}

void SpecSectFindDlg::OnOK() {
  if (multiple_) {
    _SaveMultiSelectedItems();
  } else {
    // Overwrites the preselected value, even with an empty string. Cancel does not come through
    // here, so the preselected value then remains and callers must look at DoModal's answer before
    // using it.
    selectedItem_ = source_->HasFocusRow() ? source_->NewValueAsString(source_->IndexForColumn(keyColumn_)) : QString();
  }
  vyDialog::OnOK();
}

void SpecSectFindDlg::_SaveMultiSelectedItems() {
  vydmSelectionList list;
  grid_->GetSelectedRows(list);
  selectedItems_.clear();
  // The walk below moves through the selected rows of the live data source, so notifications are
  // held back meanwhile. The former setting is put back at the end, not simply false, in case a
  // caller had already suppressed them.
  const bool wasSuppressed = source_->IsNotificationSupressed();
  source_->SupressNotification(true);
  const int value = source_->IndexForColumn(keyColumn_);
  const int description = source_->IndexForColumn(QStringLiteral("SSDESC"));
  // Set by the list for each step. A selected row that could not be reached adds no text, so the
  // result can be shorter than the selection; a reached one gives, say, "0330;Concrete".
  bool reached = false;
  for (bool more = !list.IsEmpty() && list.GotoFirst(reached); more; more = list.GotoNext(reached))
    if (reached) selectedItems_.push_back(source_->NewValueAsString(value) + u';' + source_->NewValueAsString(description));
  source_->SupressNotification(wasSuppressed);
}

int SpecSectFindDlg::OnSelListDblClick(const QPoint& point) {
  if (grid_ && grid_->CalcRowFromPt(point) >= 0) OnOK();
  return 0;
}

// Enter takes the row chosen at once, as OK does.
BOOL SpecSectFindDlg::PreTranslateMessage(MSG* message) {
  // Must be tested before TranslateReturnToTab, which would otherwise take the Enter key as a move
  // to the next control.
  if (IsReturnThatChooses(message)) {
    OnOK();
    return TRUE;
  }
  (void)TranslateReturnToTab(message);
  return vyDialog::PreTranslateMessage(message);
}

void SpecSectFindDlg::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // A minimized window's place is not stored, so the one saved before stays in force.
  if (windowState_ && !IsIconic()) windowState_->Save();
  if (grid_)
    vySaveGridColumns(grid_.get(), VYGetApp()->RegistryPath() + QStringLiteral("\\") + caption_ + kSelectionListKey);
}
