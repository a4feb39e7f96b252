/*
 * Shows the items of a List column in a one-column grid where they are typed, moved, inserted and
 * deleted. Load fills the data source from the column and Store writes it back; in between, typed
 * text waits in the focus row until CommitPendingEdit takes, drops or refuses it. Operations that
 * depend on the rows commit first, because a commit can remove a row or add one. The data source's
 * focus row, the view's current row and m_nCurrentRow have to stay in step, so row changes go
 * through SelectRow or read the focus back afterwards.
 */
#include "customlogs/listpropertiesdialog.h"

#include "ccledger/scrolldialog.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "customlogs/listitemsdatasource.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logmessages.h"
#include "customlogs/logresources.h"
#include "mfc/afxcmn.h"
#include "mfc/afxdlg.h"
#include "mfc/datafailure.h"
#include "mfc/dlgtemplate.h"
#include "mfc/vygetapp.h"
#include "vydm/controls.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace {

constexpr UINT kItemsLabel = 1073;
constexpr UINT kUpBitmap = 149;
constexpr UINT kDownBitmap = 147;
constexpr DWORD kUpHelp = 0xCA0424;
constexpr DWORD kDownHelp = 0xCA0425;
constexpr DWORD kItemsHelp = 0xCA0068;

// Dialog-unit places of the page (the grid and the buttons grow down and
// stay beside each other).
constexpr int kGridTop = 26;
constexpr int kGridWidth = 130;
constexpr int kButtonsLeft = kPageIndent + kGridWidth + 3;
constexpr int kButtonWidth = 13;
constexpr int kButtonHeight = 16;

// Holds just the title, the line and the label; the grid and the two buttons are made in
// OnInitDialog and placed by Layout.
vyDialogTemplate ListPageTemplate() {
  vyDialogTemplate page;
  page.size = QSize(200, 100);
  page.style = WS_CHILD;
  page.items = {
      {kPageTitle, vyControlKind::Text, QRect(0, 2, 45, 10), QStringLiteral("List properties"), WS_VISIBLE, {}},
      {kPageEtchedLine, vyControlKind::Frame, QRect(45, 5, 153, 1), {}, WS_VISIBLE, {}},
      {kItemsLabel, vyControlKind::Text, QRect(kPageIndent, 14, 60, 10), QStringLiteral("List items:"), WS_VISIBLE, {}},
  };
  return page;
}

// Registers the template when the module is loaded; the constructor then refers to it by number
// alone.
const vyDialogTemplates::Registration listTemplate(kListPageTemplate, ListPageTemplate());

}  // namespace

ListPropertiesDialog::ListPropertiesDialog() : PropertiesDlgBase(kListPageTemplate) {
  OnCommandId(kListUpButton, [this] { MoveUp(); });
  OnCommandId(kListDownButton, [this] { MoveDown(); });
}

ListPropertiesDialog::~ListPropertiesDialog() {
  // The grid deletes the edit line, so the plain pointer is cleared first; PreTranslateMessage
  // tests it before use.
  m_pEditLine = nullptr;
  m_pGrid.reset();  // takes the edit line and the data source with it
}

BOOL ListPropertiesDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pItems = ListItemsDataSourceCreator::Create();
  // The grid asks before it takes an edited row (when the user leaves it
  // with Enter, Tab, an arrow key or a click): the row is committed here,
  // and a refused item keeps the row.
  m_pCallbacks = std::make_unique<vydmCallbackMgr>();
  m_pCallbacks->SetRowCallback(m_pItems->NodeLabel(), vydmCB_ROWBEFOREWRITE,
                               [this](vydmCallbackInfo*) { return CommitPendingEdit() ? 0 : 1; });
  // A row selected by its heading is deleted with Delete, unless it is the
  // automatic new row.
  m_pCallbacks->SetRowCallback(m_pItems->NodeLabel(), vydmCB_ROWBEFOREDELETE, [this](vydmCallbackInfo*) {
    // Zero refuses the deletion, so the empty row at the end stays.
    return m_pItems->CanDeleteRow(m_pItems->FocusRow()) ? vydmDELETE_ROW : 0;
  });
  m_pCallbacks->SetRowCallback(m_pItems->NodeLabel(), vydmCB_ROWDELETED, [this](vydmCallbackInfo*) {
    RowDeleted();
    return 0;
  });
  m_pItems->SetCallbacks(0, m_pCallbacks.get(), 0);
  // GRID_DELETE_DATABUFFER hands the data source over to the grid, so m_pItems is a plain pointer
  // that must not be deleted here. Columns have no heading, but rows do, so that a row can be
  // selected for deletion.
  const vydmGridAttribs attribs(STD_GRID_STYLE | GRID_ALLOWROWDELETE | GRID_DELETE_DATABUFFER,
                                STD_GRIDCOL_STYLE & ~COLS_HDR, ROWS_HDR | ROWS_SELECT);
  m_pGrid = std::make_unique<vydmGridWnd>(
      this, kListItemsGrid, vydmControlAttribs(0, 0, 10, 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER), attribs,
      m_pItems);
  // The grid's one column is typed in place through the edit line, which
  // the grid keeps over the current row and hands the keyboard focus.
  m_pEditLine = new vydmEditLine(m_pGrid.get(), kListItemEdit, vydmControlAttribs(0, 0, 10, 10),
                                 vydmDEXProxy(m_pItems, 0));
  m_pEditLine->SetWindowContextHelpId(kItemsHelp);
  // The limit is set on the line itself, so a longer item cannot be typed and needs no check at
  // commit.
  if (auto* line = qobject_cast<QLineEdit*>(m_pEditLine->GetSafeHwnd())) line->setMaxLength(kLongestListItem);
  m_pGrid->AddColumn(m_pEditLine, vydmGridColAttribs(QString(), 0, kLongestListItem, 0));
  QTableView* view = m_pGrid->ImplWindow();
  view->setShowGrid(false);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pGrid->SetWindowContextHelpId((kColumnsDialog << 16) | kListItemsGrid);
  // A right click on a row, also in the item being edited, opens the row's
  // menu; beside the rows it opens none.
  m_pGrid->SetContextMenuCallback([this](CMenu& menu, const QPoint& point) {
    if (const int row = m_pGrid->RowFromPt(point); row >= 0) (void)PrepareRowMenu(row, menu);
  });
  m_pGrid->SetContextMenuCommandCallback([this](UINT command) { RunRowCommand(command); });
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                   vyGuarded(view, [this](const QModelIndex& current) {
                     // Leaving a row: an empty row that is not the automatic one goes.
                     const int left = m_nCurrentRow;
                     m_nCurrentRow = current.isValid() ? current.row() : -1;
                     // The row left may be gone already, so its number is checked against the
                     // current row count before its text is read.
                     if (left >= 0 && left != m_nCurrentRow && left < m_pItems->NumRows() &&
                         m_pItems->RowText(left).isEmpty() && !m_pItems->IsAutomaticNewRow(left)) {
                       m_pItems->RemoveRowAt(left);
                       // Rows below the removed one have moved up by one, so the current row is
                       // read back from the source.
                       m_nCurrentRow = m_pItems->FocusRow();
                     }
                     UpdateButtons();
                   }));

  m_pUp = std::make_unique<vyBmpButton>();
  m_pUp->Create(QString(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(), this, kListUpButton);
  m_pUp->LoadBitmaps(kUpBitmap, kTransparentMagenta);
  m_pUp->SetWindowContextHelpId(kUpHelp);
  m_pDown = std::make_unique<vyBmpButton>();
  m_pDown->Create(QString(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(), this, kListDownButton);
  m_pDown->LoadBitmaps(kDownBitmap, kTransparentMagenta);
  m_pDown->SetWindowContextHelpId(kDownHelp);
  vySetTabOrder({m_pGrid.get(), m_pUp.get(), m_pDown.get()});
  if (CWnd* label = GetDlgItem(kItemsLabel)) label->SetWindowContextHelpId(kItemsHelp);
  SetStaticTextHelp(this, kColumnsDialog);
  // Called once the grid and both buttons exist, since it places all three.
  Layout();
  UpdateButtons();
  return TRUE;
}

void ListPropertiesDialog::Layout() {
  if (!m_pGrid) return;
  const QRect client = GetClientRect();
  const int top = vyDialogUnitsY(kGridTop);
  // The grid keeps a height of at least 30 dialog units, even if the page is too low to show it
  // whole.
  const int bottom = std::max(top + vyDialogUnitsY(30), client.height() - vyDialogUnitsY(2));
  m_pGrid->MoveWindow(vyDialogUnitsX(kPageIndent), top, vyDialogUnitsX(kGridWidth), bottom - top);
  const int buttonsLeft = vyDialogUnitsX(kButtonsLeft);
  m_pUp->MoveWindow(buttonsLeft, top + vyDialogUnitsY(4), vyDialogUnitsX(kButtonWidth), vyDialogUnitsY(kButtonHeight));
  // Up takes the units from 4 to 20 below the grid's top; with a gap of 2, Down starts at 22.
  m_pDown->MoveWindow(buttonsLeft, top + vyDialogUnitsY(4 + kButtonHeight + 2), vyDialogUnitsX(kButtonWidth),
                      vyDialogUnitsY(kButtonHeight));
}

void ListPropertiesDialog::Load(LogColumn& column) {
  const auto& items = column.List().Items();
  // Set before SetItems, which adds the empty row according to this flag. With 99 items there is
  // one more row to type into; with 100 there is none.
  m_pItems->SetAutomaticNewRow(items.size() < static_cast<size_t>(ListItemsDataSource::kMaxItems));
  m_pItems->SetItems(items);
  // With -1 the row-change handler does not take a row number of the former list for the row just
  // left.
  m_nCurrentRow = -1;
  if (m_pItems->NumRows() > 0) {
    m_pItems->SetFocus(0);
    m_nCurrentRow = 0;
    (void)m_pGrid->SetActiveCell(m_pItems->ColID(0));
    m_pGrid->GetSafeHwnd()->update();
  }
  // Filling the page is not a change by the user.
  m_bModified = false;
  UpdateButtons();
}

// Takes only what is stored in the rows; text still being typed is left out, so Validate, which
// commits it, has to come first. Blank rows, the automatic one among them, are passed over.
void ListPropertiesDialog::Store(LogColumn& column) {
  column.List().Clear();
  for (int row = 0; row < m_pItems->NumRows(); ++row) {
    const QString text = m_pItems->RowText(row).trimmed();
    if (!text.isEmpty()) column.List().AddItem(text);
  }
}

// Returns true when nothing is pending or the edit was settled, and false when the item was
// refused. A refused text stays pending, so the user can correct it instead of typing it again.
// Callers must read row numbers after this call, as a row may have gone.
bool ListPropertiesDialog::CommitPendingEdit() {
  const int row = m_pItems->FocusRow();
  if (row < 0 || !m_pItems->HasPendingEdit()) return true;
  const QString text = m_pItems->NewValueAsString(0).trimmed();
  if (text.isEmpty()) {
    // Blanks typed into the automatic row are simply dropped, and the edit line reads the stored
    // empty text again. An existing item that is emptied loses its row instead.
    if (m_pItems->IsAutomaticNewRow(row)) {
      m_pItems->DropPendingEdit();
      m_pEditLine->Read();
    } else {
      m_pItems->RemoveRowAt(row);
      m_nCurrentRow = m_pItems->FocusRow();
      m_bModified = true;
    }
    UpdateButtons();
    return true;
  }
  if (!HasOnlyNameCharacters(text)) {
    m_pGrid->SetFocus();
    ShowBadNameCharacters(RefusedName::ListItem);
    return false;
  }
  // The row itself is left out of the comparison, so changing an item by nothing but blanks around
  // it is not a duplicate.
  if (m_pItems->HasOtherRowWithText(row, text)) {
    m_pGrid->SetFocus();
    (void)ShowLogMessage(kMsgDuplicateItem, hqmStyleOK, {text});
    return false;
  }
  // Asked before TakeAutomaticRow, which makes the following row the automatic one, or ends it
  // when the list is full.
  const bool wasAutomatic = m_pItems->IsAutomaticNewRow(row);
  m_pItems->SetRowText(row, text);
  if (wasAutomatic) m_pItems->TakeAutomaticRow();
  m_pItems->SetFocus(row, 0, true);
  RowGainedContent();
  return true;
}

void ListPropertiesDialog::RowGainedContent() {
  m_bModified = true;
  UpdateButtons();
}

bool ListPropertiesDialog::SelectRow(int row) {
  if (!CommitPendingEdit()) return false;
  // Checked after the commit, which may have removed a row and made the number too large.
  if (row < 0 || row >= m_pItems->NumRows()) return false;
  QTableView* view = m_pGrid->ImplWindow();
  // Going through the view, not the source alone, makes the row-change handler run and the grid
  // show the new row.
  view->setCurrentIndex(view->model()->index(row, 0));
  return true;
}

void ListPropertiesDialog::SwapWith(int other) {
  const int row = m_pItems->FocusRow();
  if (row < 0 || other < 0 || other >= m_pItems->NumRows()) return;
  // The automatic row has to stay last, because its position is what identifies it.
  if (m_pItems->IsAutomaticNewRow(row) || m_pItems->IsAutomaticNewRow(other)) return;
  // Swapping an item with an empty row below or above it would leave the empty one behind, and the
  // row-change handler would then remove it.
  if (m_pItems->RowText(row).isEmpty() || m_pItems->RowText(other).isEmpty()) return;
  // The selection follows the moved item: with A, B, C and the focus on C, moving up gives A, C, B
  // with the focus on row 1.
  m_pItems->SwapRows(row, other);
  (void)SelectRow(other);
  m_bModified = true;
}

void ListPropertiesDialog::MoveUp() {
  if (!CommitPendingEdit()) return;
  // The focus row is read after the commit. On the first row this gives -1, which SwapWith turns
  // down.
  SwapWith(m_pItems->FocusRow() - 1);
  m_pGrid->SetFocus();
}

void ListPropertiesDialog::MoveDown() {
  if (!CommitPendingEdit()) return;
  // From the last item this reaches the automatic row, or a number past the end when there is
  // none; SwapWith turns down both.
  SwapWith(m_pItems->FocusRow() + 1);
  m_pGrid->SetFocus();
}

// Runs the same two steps as the grid's menu callbacks, with a menu of its own. TPM_RETURNCMD
// makes the chosen command the return value; closing the menu without a choice gives 0, which
// RunRowCommand ignores.
void ListPropertiesDialog::OnRowContextMenu(int row, const QPoint& screenPoint) {
  CMenu menu;
  menu.CreatePopupMenu();
  if (!PrepareRowMenu(row, menu)) return;
  RunRowCommand(static_cast<UINT>(
      menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPoint.x(), screenPoint.y(), this)));
}

bool ListPropertiesDialog::PrepareRowMenu(int row, CMenu& menu) {
  if (!SelectRow(row)) return false;
  // Taken from the focus and not from the argument, since selecting can remove an empty row left
  // behind and shift the numbers. RunRowCommand relies on this value, as the menu passes on just
  // the command.
  m_nMenuRow = m_pItems->FocusRow();
  const bool deletable = m_pItems->CanDeleteRow(m_nMenuRow);
  // The automatic row allows neither command. A full list of 100 items still allows deleting but
  // not inserting.
  const bool canInsert = deletable && m_pItems->ItemCount() < ListItemsDataSource::kMaxItems;
  menu.AppendMenu(MF_STRING | (canInsert ? 0 : MF_GRAYED), kInsertItem, QStringLiteral("&Insert Item"));
  menu.AppendMenu(MF_STRING | (deletable ? 0 : MF_GRAYED), kDeleteItem, QStringLiteral("&Delete Item"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kWhatsThis, TallykitText(kStringWhatsThis));
  return true;
}

void ListPropertiesDialog::RunRowCommand(UINT command) {
  const int row = m_nMenuRow;
  switch (command) {
    case kInsertItem:
      // The new row takes the place of the clicked one, which moves down. If it is left empty, the
      // row-change handler removes it again.
      m_pItems->InsertEmptyRow(row);
      (void)SelectRow(row);
      m_bModified = true;
      m_pEditLine->SetFocus();
      break;
    case kDeleteItem:
      m_pItems->RemoveRowAt(row);
      // Reads the focus back first, so that the view can then be sent to the row that is now
      // current; -1 means that no row is left.
      RowDeleted();
      if (m_nCurrentRow >= 0) (void)SelectRow(m_nCurrentRow);
      break;
    case kWhatsThis:
      VYGetApp()->HtmlHelp(kItemsHelp, HH_HELP_CONTEXT);
      break;
    default:
      break;
  }
}

bool ListPropertiesDialog::Validate() {
  // Done before the count, so that a single item still being typed is enough for a valid list.
  if (!CommitPendingEdit()) return false;
  if (m_pItems->ItemCount() >= 1) return true;
  (void)ShowLogMessage(kMsgListItemsNotDefined, hqmStyleOK);
  m_pGrid->SetFocus();
  return false;
}

// False means the cancel was spent on dropping the typed text; the next one finds nothing pending
// and gets true.
bool ListPropertiesDialog::CanCancel() {
  if (!m_pItems->HasPendingEdit()) return true;
  m_pItems->DropPendingEdit();
  m_pEditLine->Read();
  return false;
}

BOOL ListPropertiesDialog::PreTranslateMessage(MSG* message) {
  // Escape in the item editor cancels that edit only.
  if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE && m_pEditLine &&
      message->hwnd == m_pEditLine->GetSafeHwnd()) {
    m_pItems->DropPendingEdit();
    m_pEditLine->Read();
    // TRUE marks the key as handled, so Escape does not go on to close the window.
    return TRUE;
  }
  if (message->message == WM_KEYDOWN && LeaveGrid(message)) return TRUE;
  return PropertiesDlgBase::PreTranslateMessage(message);
}

// Tab (and Enter) on an item typed takes it and goes on to the next row;
// on an item not being changed it leaves the grid for the next control
// (Shift+Tab for the one before), so that the keyboard reaches Up, Down and
// the window's other controls.
bool ListPropertiesDialog::LeaveGrid(MSG* message) {
  QWidget* grid = m_pGrid ? m_pGrid->GetSafeHwnd() : nullptr;
  // Keys meant for other controls are left alone; the edit line counts as part of the grid because
  // its window lies inside it.
  if (!grid || !message->hwnd || (message->hwnd != grid && !grid->isAncestorOf(message->hwnd))) return false;
  // Read before Enter is turned into Tab, so Shift+Enter does not go backwards.
  const bool backwards = message->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0;
  (void)TranslateReturnToTab(message);
  // With an edit pending the key goes on to the grid, whose row callback commits the item or keeps
  // the row.
  if (message->wParam != VK_TAB || m_pItems->HasPendingEdit()) return false;
  if (QWidget* next = vyNextTabStop(*m_pGrid, backwards))
    next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  // The key is used up even when there is no other control to go to.
  return true;
}

// Called after the row is gone, both for the Delete key and for the menu command, so the focus
// read here is the new one.
void ListPropertiesDialog::RowDeleted() {
  m_nCurrentRow = m_pItems->FocusRow();
  m_bModified = true;
  UpdateButtons();
}

void ListPropertiesDialog::UpdateButtons() {
  // The row-change handler is connected before the buttons are made, so it may call this without
  // them.
  if (!m_pUp || !m_pDown) return;
  const int row = m_pItems->FocusRow();
  m_pUp->EnableWindow(row >= 0 && !m_pItems->IsAutomaticNewRow(row));
  // Down needs a real item below. With A, B and the automatic row it is enabled on A, but not on
  // B, whose next row is the automatic one, nor on the automatic row itself.
  m_pDown->EnableWindow(row >= 0 && row + 1 < m_pItems->NumRows() && !m_pItems->IsAutomaticNewRow(row + 1));
}
