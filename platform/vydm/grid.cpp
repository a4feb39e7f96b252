#include "vydm/grid.h"
#include "mfc/datafailure.h"

#include "mfc/windowlink.h"
#include "vydm/controls.h"
#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/gridcontrols.h"
#include "vydm/gridview.h"
#include "vydm/gridviewshelf.h"
#include "vydm/vywin.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

class vydmGridModel : public QAbstractTableModel {
 public:
  vydmGridModel(vydmGridWnd* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

  // The rows counted at the last reset: a locked grid keeps showing them.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() || !grid_ ? 0 : grid_->NumColumns();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !grid_) return {};
    return grid_->CellText(index.row(), index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || !grid_) return {};
    if (role == Qt::DecorationRole) {
      const UINT bitmap = grid_->ColHeaderBmp(section);
      return bitmap != 0 ? QVariant(vyButtonBitmap(bitmap)) : QVariant();
    }
    if (role != Qt::DisplayRole) return {};
    return grid_->ColumnLabel(section);
  }
  void Reset() { Repoint(grid_); }
  // Whether the view has as many rows as the grid shows: a row written, a
  // row's changes dropped or a move may bring the new-row line or take it
  // away.
  bool CountsRows() const { return grid_->DisplayRows() == rows_; }
  // The rows and columns of another grid: a spare view's model serves the
  // grid that takes the view; with none it has no rows and no columns.
  void Repoint(vydmGridWnd* grid) {
    beginResetModel();
    grid_ = grid;
    rows_ = grid_ ? grid_->DisplayRows() : 0;
    endResetModel();
  }
  // New rows in the source's window, as many as before: repainted, so that
  // the view and its headings keep their layout and current row.
  void RowsChanged() {
    if (rows_ > 0 && columnCount({}) > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount({}) - 1));
  }
  void RowChanged(int row) {
    if (row >= 0 && row < rowCount({})) emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
  }

 private:
  vydmGridWnd* grid_;
  int rows_ = 0;
};

namespace {
// Whether a key is pressed with exactly these modifiers (the keypad's aside).
bool OnlyModifier(const QKeyEvent& key, Qt::KeyboardModifiers modifiers) {
  return (key.modifiers() & ~Qt::KeypadModifier) == modifiers;
}
}  // namespace

// The keys of the cell editors: Tab and Shift+Tab move between cells, and
// Return in a check box as Tab does (the window's Return-to-Tab leaves a
// button alone); Up and Down between rows (in editors that do not use them
// themselves; Down opens a closed list), Page Up and Page Down by a page,
// Ctrl+Home and Ctrl+End to the first and the last rows, as in the grid
// itself; Escape takes back the cell's edit;
// an access key no button took types nothing.  The keys of an editor's open
// drop-down are the drop-down's own.  A right click in an editor opens the
// grid's menu, as on any cell of the row.
class vydmGridKeys : public vyGuardedEventFilter {
 public:
  vydmGridKeys(vydmGridWnd* grid, QObject* parent) : vyGuardedEventFilter(parent), grid_(grid) {}

 private:
  bool Filter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ContextMenu) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window()->windowType() == Qt::Popup) return false;
    // A box an editor opens in a window of its own keeps Return, Escape and
    // its menu.
    const bool inCell = grid_->ImplWindow() && widget->window() == grid_->ImplWindow()->window();
    if (event->type() == QEvent::ContextMenu) {
      return inCell && grid_->ShowCellContextMenu(widget, static_cast<QContextMenuEvent*>(event)->pos());
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Alt with a letter or a digit is a window's access key, never text: one
    // that no button of the window took does nothing in a cell.
    if (inCell && vyIsAccessKey(*key)) return true;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // The window turns Return into Tab in the other cells.
        if (!inCell || !qobject_cast<QAbstractButton*>(widget)) return false;
        [[fallthrough]];
      case Qt::Key_Tab:
        (void)grid_->MoveToNextCell(false);
        return true;
      case Qt::Key_Escape:
        // A cell holding no change leaves Escape to the window.
        return inCell && grid_->UndoCellEdit();
      case Qt::Key_Backtab:
        (void)grid_->MoveToNextCell(true);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down: {
        // Alt+Up and Alt+Down open and close an editor's drop-down.
        if (QApplication::activePopupWidget() || (key->modifiers() & Qt::AltModifier)) return false;
        const auto* cell = dynamic_cast<const vydmGridCellControl*>(grid_->ColumnControl(grid_->active_));
        if (key->key() == Qt::Key_Down && cell && cell->IsClosedList()) return false;
        (void)grid_->MoveToRow(grid_->source_->FocusRow() + (key->key() == Qt::Key_Down ? 1 : -1));
        return true;
      }
      // The grid's own moves, which an editor would take for its text or
      // its list.
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        if (QApplication::activePopupWidget() || !OnlyModifier(*key, Qt::NoModifier)) return false;
        (void)grid_->MoveByPage(key->key() == Qt::Key_PageDown);
        return true;
      case Qt::Key_Home:
      case Qt::Key_End:
        if (QApplication::activePopupWidget() || !OnlyModifier(*key, Qt::ControlModifier)) return false;
        (void)grid_->MoveToEnd(key->key() == Qt::Key_End);
        return true;
      default:
        return false;
    }
  }

  vydmGridWnd* grid_;
};

// The view's own events: a disabled grid hides its editor, and the focus
// given to the grid goes on to the active cell's editor.  The clicks on its
// rows area (its viewport) go to the grid too, and so does a new size of it.
class vydmGridViewEvents : public vyGuardedEventFilter {
 public:
  vydmGridViewEvents(vydmGridWnd* grid, QObject* parent) : vyGuardedEventFilter(parent), grid_(grid) {}

 private:
  bool Filter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched != grid_->ImplWindow()) {
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        grid_->OnRowsClick(*static_cast<QMouseEvent*>(event));
      }
      if (type == QEvent::Resize) grid_->OnRowsAreaResized();
      return false;
    }
    if (type == QEvent::EnabledChange || type == QEvent::FocusIn) grid_->PlaceEditor();
    return false;
  }

  vydmGridWnd* grid_;
};

vydmGridWnd::vydmGridWnd(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmGridAttribs& gridAttribs,
                         vydmDataSource* source)
    : source_(source), ownsSource_(gridAttribs.gridStyle & GRID_DELETE_DATABUFFER) {
  if ((attribs.style & WS_POPUP) && parent && parent->GetSafeHwnd()) {
    shelf_ = vydmGridViewShelf::Of(parent->GetSafeHwnd());
  }
  QTableView* view = MakeView(attribs, gridAttribs);
  TakeWindow(view, parent, id, attribs.style);
  madeUnder_ = view->parentWidget();
  source_->AddListener(this);
  allowRowDelete_ = gridAttribs.gridStyle & GRID_ALLOWROWDELETE;
  allowHideShow_ = gridAttribs.gridStyle & GRID_ALLOW_HIDESHOW_COLS_UI;
  ConnectView(view);
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    FitWindowToHeight();
    return 0;
  });
  OnMessage(vyWM_VERIFY, [this](WPARAM, LPARAM) -> LRESULT { return VerifyActiveCell() ? 0 : 1; });
  FitWindowToHeight();
}

vydmGridWnd::~vydmGridWnd() {
  source_->RemoveListener(this);
  controls_.clear();
  ownedControls_.clear();  // before the source they write to
  ShelveView();
  if (ownsSource_) delete source_;
}

QTableView* vydmGridWnd::MakeView(const vydmControlAttribs& attribs, const vydmGridAttribs& gridAttribs) {
  QTableView* spare = shelf_ ? shelf_->Take() : nullptr;
  auto* view = dynamic_cast<vydmGridView*>(spare);
  auto* spareModel = view ? dynamic_cast<vydmGridModel*>(view->model()) : nullptr;
  if (spare && !spareModel) {
    delete spare;  // not a grid's
    view = nullptr;
  }
  if (!view) view = new vydmGridView;
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(gridAttribs.gridStyle & GRID_MULTIROWSELECT ? QAbstractItemView::ExtendedSelection
                                                                    : QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTabKeyNavigation(false);
  view->setWordWrap(false);    // a cell shows one line (elided), as its editor does
  view->setAutoScroll(false);  // a drag past the edge must not scroll the view's rows (the source's window)
  view->verticalHeader()->setVisible(gridAttribs.rowStyle & ROWS_HDR);
  // A row's heading holds no text: it is made wide enough to click.
  view->verticalHeader()->setMinimumWidth(2 * view->fontMetrics().averageCharWidth());
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->horizontalHeader()->setVisible(gridAttribs.columnStyle & COLS_HDR);
  preferredWidth_ = attribs.rect.width();
  view->horizontalHeader()->setStretchLastSection(true);
  view->setGeometry(attribs.rect);
  if (spareModel) {
    model_ = spareModel;
    model_->Repoint(this);
    return view;
  }
  model_ = new vydmGridModel(this, view);
  model_->Reset();  // before the view and its headers take it: they lay it out once
  view->setModel(model_);
  return view;
}

void vydmGridWnd::ConnectView(QTableView* view) {
  viewLinks_ = {
      QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                       vyGuarded(view, [this](const QModelIndex& current) {
                         if (moving_ || !current.isValid()) return;
                         OnCellClicked(current.row(), current.column());
                       })),
      QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, view, [this] { PlaceEditor(); }),
      QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view,
                       vyGuarded(view, [this](int column) { ClickHeading(column); })),
      QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, view, [this] { PlaceEditor(); }),
  };
  viewEvents_ = new vydmGridViewEvents(this, view);
  view->installEventFilter(viewEvents_);
  view->viewport()->installEventFilter(viewEvents_);
  // Connected after the view's own row selection, which makes the row the
  // focus row first.
  QObject::connect(view->verticalHeader(), &QHeaderView::sectionPressed, viewEvents_,
                   vyGuarded(view, [this](int row) { OnRowHeadingPressed(row); }));
  if (auto* own = dynamic_cast<vydmGridView*>(view)) {
    own->SetRowScrolling(vyGuarded(view, [this](int rows) { ScrollRows(rows); }),
                         vyGuarded(view, [this](bool end) { ScrollToEnd(end); }));
  }
  ConnectContextMenu(view);
}

void vydmGridWnd::ShelveView() {
  QTableView* view = ImplWindow();
  if (!shelf_ || !view || !IsPlainView(view)) return;  // the window goes with this object, as any grid's
  for (QMetaObject::Connection& link : viewLinks_) QObject::disconnect(link);
  view->removeEventFilter(viewEvents_);
  delete viewEvents_;
  viewEvents_ = nullptr;
  model_->Repoint(nullptr);
  // What this grid left on the view besides its columns.
  if (auto* own = dynamic_cast<vydmGridView*>(view)) {
    own->SetRowScrolling({}, {});
    own->ShowRowsPlace(vydmGridView::RowsPlace::All);
  }
  view->horizontalScrollBar()->setValue(0);
  view->verticalScrollBar()->setValue(0);
  view->setEnabled(true);
  view->setUpdatesEnabled(true);
  (void)Detach();
  shelf_->Keep(view);
}

// The view as this grid set it up: on its own model and delegates, in no
// other window, with no editor on it, nobody else listening to it, and no
// look or name of its own.
bool vydmGridWnd::IsPlainView(const QTableView* view) const {
  const auto* own = dynamic_cast<const vydmGridView*>(view);
  if (!own || own->IsEditing() || own->IsListenedTo() || view->model() != model_) return false;
  if (view->parentWidget() && view->parentWidget() != madeUnder_) return false;
  if (!view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) return false;
  if (!view->styleSheet().isEmpty() || view->testAttribute(Qt::WA_SetFont) || view->testAttribute(Qt::WA_SetPalette) ||
      !view->toolTip().isEmpty() || !view->objectName().isEmpty() || view->isSortingEnabled()) {
    return false;
  }
  const QAbstractItemDelegate* delegate = view->itemDelegate();
  if (!delegate || delegate->parent() != view || delegate->metaObject() != &QStyledItemDelegate::staticMetaObject) {
    return false;
  }
  for (int column = 0; column < model_->columnCount({}); ++column) {
    if (view->itemDelegateForColumn(column)) return false;
  }
  for (int row = 0; row < model_->rowCount({}); ++row) {
    if (view->itemDelegateForRow(row)) return false;
  }
  return true;
}

QTableView* vydmGridWnd::ImplWindow() const { return qobject_cast<QTableView*>(GetSafeHwnd()); }

void vydmGridWnd::GetSelectedRows(vydmSelectionList& list) const {
  list = vydmSelectionList();
  list.source_ = source_;
  for (const QModelIndex& row : ImplWindow()->selectionModel()->selectedRows()) list.rows_.push_back(row.row());
  std::sort(list.rows_.begin(), list.rows_.end());
}

void vydmGridWnd::ClearSelection() {
  // No current row either, so that taking the focus selects none.
  ImplWindow()->clearSelection();
  ImplWindow()->setCurrentIndex(QModelIndex());
}

int vydmGridWnd::CalcRowFromPt(const QPoint& point) const { return ImplWindow()->rowAt(point.y()); }

bool vydmSelectionList::GotoFirst(bool& reached) {
  next_ = 0;
  return Goto(reached);
}

bool vydmSelectionList::GotoNext(bool& reached) { return Goto(reached); }

bool vydmSelectionList::Goto(bool& reached) {
  reached = false;
  if (!source_ || next_ >= rows_.size()) return false;
  const int row = rows_[next_++];
  if (row < source_->NumRows()) {
    source_->SetFocus(row, 0, false);
    reached = source_->FocusRow() == row;
  }
  return true;
}

void vydmGridWnd::ClickHeading(int column) {
  if (!onSort_ || column < 0 || column >= NumColumns()) return;
  sortedAscending_ = column == sortedColumn_ ? !sortedAscending_ : true;
  sortedColumn_ = column;
  onSort_(SourceColumn(column), sortedAscending_);
}

int vydmGridCellControl::ButtonsWidth(const QWidget* window) const {
  int width = 0;
  for (const QAbstractButton* button : window->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
    if (!button->isHidden()) width += button->sizeHint().width();
  }
  return width;
}

void vydmGridCellControl::ShowInCell(QWidget* window, const QRect* cell) {
  if (!cell) {
    window->hide();
    return;
  }
  window->setGeometry(*cell);
  window->show();
}

namespace {
// Closes the pop-ups (drop-downs) a control's window has open: they are
// windows of their own, which hiding the control leaves on the screen.
void ClosePopups(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (child->windowType() == Qt::Popup && child->isVisible()) child->close();
  }
}

// Shows a column's control over the cell, or hides it (`cell` null) with
// its drop-downs.
void ShowColumnControl(CWnd* control, const QRect* cell) {
  QWidget* window = control ? control->GetSafeHwnd() : nullptr;
  if (!window) return;
  if (!cell) ClosePopups(window);
  if (auto* cellControl = dynamic_cast<vydmGridCellControl*>(control)) {
    cellControl->ShowInCell(window, cell);
  } else if (cell) {
    window->setGeometry(*cell);
    window->show();
  } else {
    window->hide();
  }
}
}  // namespace

void vydmGridWnd::AddColumn(CWnd* control, const vydmGridColAttribs& attribs, bool gridOwnsControl) {
  columns_.push_back(attribs);
  controls_.push_back(control);
  if (control && gridOwnsControl) ownedControls_.emplace_back(control);
  if (columns_.back().sourceColumn < 0 && control) {
    if (const auto* cell = dynamic_cast<const vydmGridCellControl*>(control)) {
      columns_.back().sourceColumn = cell->CellColumn();
    }
  }
  if (columns_.back().sourceColumn < 0) columns_.back().sourceColumn = static_cast<int>(columns_.size()) - 1;
  if (QWidget* editor = control ? control->GetSafeHwnd() : nullptr; editor && ImplWindow()) {
    editor->setParent(ImplWindow()->viewport());
    ShowColumnControl(control, nullptr);
    WatchKeys(editor);
    FitWindowToHeight();
  }
  model_->Reset();
  if (QTableView* view = ImplWindow()) {
    view->setColumnWidth(static_cast<int>(columns_.size()) - 1, ColumnWidth(attribs));
    FitWindowToHeight();  // the columns may now need a scroll bar under the rows
  }
  ApplyKeptColumns(static_cast<int>(columns_.size()) - 1);
}

int vydmGridWnd::ColumnWidth(const vydmGridColAttribs& attribs) const {
  const QTableView* view = ImplWindow();
  if (!view) return 0;
  // Never narrower than its heading, so that the heading reads whole.
  QFont headingFont = view->horizontalHeader()->font();
  headingFont.setBold(true);  // the style draws headings in bold
  const int heading =
      QFontMetrics(headingFont).horizontalAdvance(attribs.label) + 3 * view->fontMetrics().averageCharWidth();
  return std::max(view->fontMetrics().averageCharWidth() * (attribs.width + 1) + attribs.editorButtons, heading);
}

int vydmGridWnd::FitColumnsToRows() {
  QTableView* view = ImplWindow();
  if (!view) return 0;
  int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  const QAbstractItemView* rows = view;  // the widths the rows on view need (the table's own answer)
  for (size_t column = 0; column < columns_.size(); ++column) {
    const int at = static_cast<int>(column);
    if (view->isColumnHidden(at)) continue;
    const int fitting = std::max(ColumnWidth(columns_[column]), rows->sizeHintForColumn(at));
    view->setColumnWidth(at, fitting);
    width += fitting;
  }
  return width;
}

CWnd* vydmGridWnd::ColumnControl(int column) const {
  return column >= 0 && static_cast<size_t>(column) < controls_.size() ? controls_[static_cast<size_t>(column)]
                                                                        : nullptr;
}

int vydmGridWnd::NumColumns() const {
  return columns_.empty() ? source_->NumColumns() : static_cast<int>(columns_.size());
}

int vydmGridWnd::SourceColumn(int column) const {
  if (columns_.empty()) return column;
  return column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)].sourceColumn
                                                                       : -1;
}

QString vydmGridWnd::ColumnLabel(int column) const {
  if (columns_.empty()) return source_->ColHeading(column);
  return column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)].label
                                                                       : QString();
}

void vydmGridWnd::SetColHeaderBmp(int column, UINT bitmap) {
  if (column < 0 || static_cast<size_t>(column) >= columns_.size()) return;
  columns_[static_cast<size_t>(column)].headerBitmap = bitmap;
  emit model_->headerDataChanged(Qt::Horizontal, column, column);
}

UINT vydmGridWnd::ColHeaderBmp(int column) const {
  return column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)].headerBitmap
                                                                       : 0;
}

QString vydmGridWnd::ColumnDataLabel(int column) const {
  const int sourceColumn = SourceColumn(column);
  return sourceColumn >= 0 && sourceColumn < source_->NumColumns() ? source_->ColID(sourceColumn) : QString();
}

int vydmGridWnd::ColumnPixelWidth(int column) const { return ImplWindow()->columnWidth(column); }

QString vydmGridWnd::CellText(int row, int column) const {
  if (row >= source_->NumRows()) return {};  // the new-row line
  const int sourceColumn = SourceColumn(column);
  const QString value =
      row == source_->FocusRow() ? source_->NewValueAsString(sourceColumn) : source_->RowValue(row, sourceColumn);
  if (const auto* cell = dynamic_cast<const vydmGridCellControl*>(ColumnControl(column))) return cell->CellText(value);
  const vyEditFormatter* formatter =
      column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)].formatter
                                                                   : nullptr;
  if (!formatter) {
    if (const auto* edit = dynamic_cast<const vyEdit*>(ColumnControl(column))) formatter = edit->GetFormatter();
  }
  return formatter ? formatter->Format(value) : value;
}

int vydmGridWnd::VisibleRows() const {
  QTableView* view = ImplWindow();
  if (!view) return 1;
  const int rowHeight = view->verticalHeader()->defaultSectionSize();
  // Asked of the heading itself: a grid sized before its window shows has a
  // heading not yet visible, which still takes its room.
  const int header = view->horizontalHeader()->isHidden() ? 0 : view->horizontalHeader()->sizeHint().height();
  int height = view->height() - header - 2 * view->frameWidth();
  // The scroll bar under columns wider than the grid covers the rows it
  // lies over: a row there would be out of sight.
  if (ColumnsOverflow()) height -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  return std::max(1, rowHeight > 0 ? height / rowHeight : 1);
}

// Whether the columns shown are wider than the grid beside a vertical scroll
// bar.  The last one may be stretched to the grid's width: its own width
// counts.
bool vydmGridWnd::ColumnsOverflow() const {
  const QTableView* view = ImplWindow();
  if (view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) return false;
  int width = 0;
  int last = -1;
  for (int column = 0; column < NumColumns(); ++column) {
    if (view->isColumnHidden(column)) continue;
    width += view->columnWidth(column);
    last = column;
  }
  if (last >= 0) {
    const int own = static_cast<size_t>(last) < columns_.size() ? ColumnWidth(columns_[static_cast<size_t>(last)])
                                                                : view->horizontalHeader()->defaultSectionSize();
    width -= view->columnWidth(last) - std::min(own, view->columnWidth(last));
  }
  const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  return width > view->width() - 2 * view->frameWidth() - bar;
}

bool vydmGridWnd::IsEdited() const {
  return std::any_of(controls_.begin(), controls_.end(), [](const auto& control) { return control != nullptr; });
}

bool vydmGridWnd::ShowsNewRowLine() const {
  return source_->AutoNewRow() && !source_->IsNewRow() && source_->IsAtEnd() && IsEdited();
}

int vydmGridWnd::DisplayRows() const { return source_->NumRows() + (ShowsNewRowLine() ? 1 : 0); }

void vydmGridWnd::FitWindowToHeight() {
  // An edited grid keeps a row of the view for the new-row line.
  source_->SetWindowSize(std::max(1, VisibleRows() - (IsEdited() ? 1 : 0)));
  // A window the source kept taller than the view (for its new or changed
  // focus row) is scrolled by the view from now on, one that now fits by
  // the source; a window the source read or dropped rows of was shown so.
  if (!locked_) ShowRowsPlace();
  PlaceEditor();
}

void vydmGridWnd::OnRowsAreaResized() {
  if (fillQueued_ || !viewEvents_) return;
  fillQueued_ = true;
  // Once the view has laid itself out at its new size.
  QMetaObject::invokeMethod(
      viewEvents_,
      vyGuarded(viewEvents_,
                [this] {
                  fillQueued_ = false;
                  FillView();
                }),
      Qt::QueuedConnection);
}

void vydmGridWnd::FillView() {
  if (locked_ || !ImplWindow()) return;
  FitWindowToHeight();
  KeepFocusRowInView();
}

void vydmGridWnd::KeepFocusRowInView() {
  QTableView* view = ImplWindow();
  if (!view || locked_ || !view->isVisible() || !source_->HasFocusRow()) return;
  const int row = source_->FocusRow();
  const int top = view->rowViewportPosition(row);
  if (top >= 0 && top + view->rowHeight(row) <= view->viewport()->height()) return;
  // Up or down only: the columns stay where they were scrolled to.
  QScrollBar* across = view->horizontalScrollBar();
  const int left = across->value();
  view->scrollTo(model_->index(row, std::max(0, view->currentIndex().column())));
  across->setValue(left);
  PlaceEditor();
}

void vydmGridWnd::ShowRowsPlace() {
  auto* view = dynamic_cast<vydmGridView*>(ImplWindow());
  if (!view) return;
  using Place = vydmGridView::RowsPlace;
  // A window holding more rows than the grid shows (read before the grid
  // was sized, or kept when it shrank) is scrolled by the view itself.
  if (DisplayRows() > VisibleRows()) {
    view->ShowRowsPlace(Place::All);
    return;
  }
  const bool before = source_->HasRowsBeforeWindow();
  const bool after = !source_->IsAtEnd();
  view->ShowRowsPlace(before && after ? Place::Middle : before ? Place::End : after ? Place::Start : Place::All);
}

void vydmGridWnd::ScrollRows(int rows) {
  if (!LeaveActiveCell() || !source_->ValidateRow(0, true)) return;
  (void)source_->ScrollWindow(rows);
}

void vydmGridWnd::ScrollToEnd(bool end) {
  if (!LeaveActiveCell() || !source_->ValidateRow(0, true)) return;
  (void)(end ? source_->ScrollWindowToEnd() : source_->ScrollWindowToStart());
}

void vydmGridWnd::LockUpdate(bool lock) {
  if (lock == locked_) return;
  locked_ = lock;
  if (QTableView* view = ImplWindow()) view->setUpdatesEnabled(!lock);
  if (!lock) {
    model_->Reset();
    ShowRowsPlace();
    ShowFocusRow();
    ReadCells();
    PlaceEditor();
    RememberCellStart();
  }
}

void vydmGridWnd::Refresh() { source_->MoveToTop(); }

void vydmGridWnd::ShowFocusRow() {
  QTableView* view = ImplWindow();
  if (!view) return;
  moving_ = true;
  const int focus = source_->FocusRow();
  bool moved = false;
  if (focus < 0) {
    // Through the view, so that taking the focus later does not make its
    // first row current as the view would after a reset.
    view->setCurrentIndex(QModelIndex());
    view->clearSelection();
  } else {
    const int column = active_ >= 0 ? active_ : std::max(0, view->currentIndex().column());
    const QModelIndex index = model_->index(focus, column);
    moved = view->currentIndex() != index;
    if (moved) view->setCurrentIndex(index);
  }
  moving_ = false;
  if (moved) ScrollActiveCellIntoView();
}

void vydmGridWnd::SelectOnlyFocusRow() {
  QTableView* view = ImplWindow();
  const int focus = source_->FocusRow();
  if (!view || focus < 0) return;
  QItemSelectionModel* selection = view->selectionModel();
  const QModelIndexList rows = selection->selectedRows();
  if (rows.size() == 1 && rows.front().row() == focus) return;
  selection->select(model_->index(focus, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void vydmGridWnd::OnDataSourceChanged(vydmDataSource*, Change change) {
  if (locked_) return;
  if (change == Change::Rows && !filling_) {
    // A window that ends short of its rows shows those before it (a row
    // found near the end keeps the rows above it in view).  The source
    // tells of the rows it read, and the grid shows them then.
    filling_ = true;
    const bool filled = source_->FillWindow();
    filling_ = false;
    if (filled) return;
  }
  // A new row written stands where the new-row line stood, and the line
  // shows again under it: the view takes the rows again.
  const bool reset = !model_->CountsRows();
  if (reset) {
    model_->Reset();
  } else if (change == Change::Rows) {
    model_->RowsChanged();
  } else if (change == Change::Values) {
    model_->RowChanged(source_->FocusRow());
  }
  if (change != Change::Values || reset) ShowRowsPlace();
  ShowFocusRow();
  // The selection a reset would have dropped: the rows picked were rows of
  // the window before.
  if (change == Change::Rows && !reset) SelectOnlyFocusRow();
  if (change != Change::Values) ReadCells();
  PlaceEditor();
  // A row written or its changes dropped: an edit of its cell starts from
  // what the row now holds.
  if (change != Change::Values || !source_->IsRowChanged()) RememberCellStart();
}

// ---- editing

void vydmGridWnd::WatchKeys(QWidget* editor) {
  auto* keys = new vydmGridKeys(this, editor);
  editor->installEventFilter(keys);
  for (QWidget* child : editor->findChildren<QWidget*>()) child->installEventFilter(keys);
}

void vydmGridWnd::ReadCells() {
  for (CWnd* control : controls_) {
    if (auto* cell = dynamic_cast<vydmGridCellControl*>(control)) cell->ReadCell();
  }
}

QStringList vydmGridWnd::GetLiveColumnLabels() const {
  QStringList labels;
  for (size_t column = 0; column < columns_.size(); ++column) {
    if (columns_[column].live) labels << source_->ColID(columns_[column].sourceColumn);
  }
  return labels;
}

int vydmGridWnd::ColumnFor(const QString& id) const {
  for (size_t column = 0; column < columns_.size(); ++column) {
    if (source_->ColID(columns_[column].sourceColumn).compare(id, Qt::CaseInsensitive) == 0) {
      return static_cast<int>(column);
    }
  }
  for (size_t column = 0; column < columns_.size(); ++column) {
    if (columns_[column].label == id) return static_cast<int>(column);
  }
  return -1;
}

QString vydmGridWnd::ActiveColumnId() const { return active_ >= 0 ? source_->ColID(SourceColumn(active_)) : QString(); }

bool vydmGridWnd::LeaveActiveCell() {
  // A combo's own check runs when its field is left, also out of the grid.
  if (auto* combo = dynamic_cast<vydmDBComboBox*>(ColumnControl(active_));
      combo && combo->FireEvent(vydmCTL_EVT_VALIDATE) != 0) {
    return false;
  }
  return VerifyActiveCell();
}

bool vydmGridWnd::VerifyActiveCell() {
  CWnd* control = ColumnControl(active_);
  if (!control) return true;
  if (auto* cell = dynamic_cast<vydmGridCellControl*>(control); cell && !cell->LeaveCell()) return false;
  return !source_->Callbacks() ||
         source_->Callbacks()->FireCtl(control, control->GetDlgCtrlID(), vydmCTL_EVT_VALIDATE, source_) == 0;
}

bool vydmGridWnd::SetActiveCell(const QString& id, int) {
  const int column = ColumnFor(id);
  if (column < 0 || !source_->HasFocusRow()) return false;
  if (column != active_ && !LeaveActiveCell()) return false;
  active_ = column;
  ShowFocusRow();
  ScrollActiveCellIntoView();
  RememberCellStart();
  return true;
}

void vydmGridWnd::RememberCellStart() {
  const int column = SourceColumn(active_);
  if (active_ < 0 || column < 0 || !source_->HasFocusRow()) {
    cellStart_ = CellStart();
    return;
  }
  cellStart_ = {active_, source_->FocusRow(), source_->NewValueAsString(column), source_->IsRowChanged()};
}

bool vydmGridWnd::UndoCellEdit() {
  auto* cell = dynamic_cast<vydmGridCellControl*>(ColumnControl(active_));
  if (!cell || cellStart_.column != active_ || cellStart_.row != source_->FocusRow()) return false;
  const int column = SourceColumn(active_);
  const bool edited = source_->NewValueAsString(column) != cellStart_.value;
  if (edited) source_->SetNewValue(column, cellStart_.value);
  if (!cellStart_.rowChanged && source_->IsRowChanged()) {
    // The row is as it was read (or started): nothing of it is written.
    source_->SetRowChanged(false);
    if (source_->Callbacks()) (void)source_->Callbacks()->FireRow(source_, vydmCB_ROWREAD);
  }
  // Also a text the control keeps until the cell is left.
  cell->ReadCell();
  return edited;
}

// Also where the cell was current already and the view was scrolled away.
void vydmGridWnd::ScrollActiveCellIntoView() {
  QTableView* view = ImplWindow();
  if (view && !locked_ && view->isVisible() && source_->HasFocusRow()) {
    const int column = active_ >= 0 ? active_ : std::max(0, view->currentIndex().column());
    view->scrollTo(model_->index(source_->FocusRow(), column));
  }
  PlaceEditor();
}

void vydmGridWnd::HideEditors() {
  for (const auto& control : controls_) ShowColumnControl(control, nullptr);
}

// Whether the keyboard focus of the grid's window is on the grid or in one
// of its cell editors (asked of the window, so that a window the window
// manager has not activated yet answers as it will once it is active).
bool vydmGridWnd::HoldsFocus() const {
  QTableView* view = ImplWindow();
  QWidget* focus = view ? view->window()->focusWidget() : nullptr;
  return focus && (focus == view || view->isAncestorOf(focus));
}

void vydmGridWnd::PlaceEditor() {
  QTableView* view = ImplWindow();
  CWnd* control = ColumnControl(active_);
  QWidget* editor = control ? control->GetSafeHwnd() : nullptr;
  // Asked before an editor is hidden: hiding the one with the focus hands
  // it to the window's next control.
  const bool focusInGrid = HoldsFocus();
  const QRect cell = editor && view && !locked_ && view->isEnabled() && source_->HasFocusRow()
                         ? view->visualRect(model_->index(source_->FocusRow(), active_))
                         : QRect();
  if (cell.isValid()) {
    ShowColumnControl(control, &cell);
    editor->raise();
    // The focus goes on to the active cell's editor.
    QWidget* focus = editor->window()->focusWidget();
    if (focusInGrid && focus != editor && !editor->isAncestorOf(focus)) editor->setFocus(Qt::TabFocusReason);
  } else if (focusInGrid && view && view->isEnabled()) {
    view->setFocus(Qt::OtherFocusReason);
  }
  for (const auto& other : controls_) {
    if (other && (other != control || !cell.isValid())) ShowColumnControl(other, nullptr);
  }
}

bool vydmGridWnd::MoveToRow(int row) {
  if (row == source_->FocusRow()) return true;
  if (!LeaveActiveCell()) return false;
  if (!source_->ValidateRow(0, true)) return false;
  moving_ = true;
  bool moved = false;
  if (row < 0) {
    // Above the window: the row before it, when there is one (a new row
    // just written at the top stays the focus row).
    moved = source_->CanMoveUp() && source_->FetchPrev();
  } else if (row >= source_->NumRows()) {
    if (source_->IsNewRow()) {
      moved = false;
    } else if (row == source_->NumRows() && ShowsNewRowLine()) {
      moved = source_->MoveToBottom(0, true, false);
    } else {
      moved = source_->FetchNext();
    }
  } else {
    source_->SetFocus(row, 0, true);
    moved = true;
  }
  moving_ = false;
  ShowFocusRow();
  ScrollActiveCellIntoView();
  return moved;
}

bool vydmGridWnd::LeaveFocusRow() { return LeaveActiveCell() && source_->ValidateRow(0, true); }

bool vydmGridWnd::LeaveRowAndMove(const std::function<bool()>& move) {
  if (!LeaveFocusRow()) return false;
  moving_ = true;
  const bool moved = move();
  moving_ = false;
  ShowFocusRow();
  ScrollActiveCellIntoView();
  return moved;
}

bool vydmGridWnd::MoveByPage(bool down) {
  return LeaveRowAndMove([this, down] { return down ? source_->PageDown() : source_->PageUp(); });
}

bool vydmGridWnd::MoveToEnd(bool last) {
  return LeaveRowAndMove([this, last] { return last ? source_->MoveToBottom() : source_->MoveToTop(); });
}

// Tab stops on the cells the user types or ticks; a bitmap check box (a
// picture that the user clicks) is reached by a click only.
bool vydmGridWnd::IsTabStop(int column) const {
  CWnd* control = ColumnControl(column);
  return control && !dynamic_cast<vydmBmpCheckBox*>(control) && columns_[static_cast<size_t>(column)].live;
}

bool vydmGridWnd::MoveToNextCell(bool backwards) {
  const int columns = NumColumns();
  for (int column = active_ + (backwards ? -1 : 1); column >= 0 && column < columns; column += backwards ? -1 : 1) {
    if (IsTabStop(column)) return SetActiveCell(source_->ColID(SourceColumn(column)));
  }
  // On to the next or previous row's first or last cell.
  const int row = source_->FocusRow() + (backwards ? -1 : 1);
  if (row < 0) return false;
  if (!MoveToRow(row)) return false;
  for (int column = backwards ? columns - 1 : 0; column >= 0 && column < columns; column += backwards ? -1 : 1) {
    if (IsTabStop(column)) {
      active_ = -1;
      return SetActiveCell(source_->ColID(SourceColumn(column)));
    }
  }
  return true;
}

void vydmGridWnd::OnCellClicked(int row, int column) {
  const int previous = active_;
  if (row != source_->FocusRow() && !MoveToRow(row)) {
    ShowFocusRow();
    return;
  }
  if (ColumnControl(column) && column != active_) {
    if (!SetActiveCell(source_->ColID(SourceColumn(column)))) active_ = previous;
  }
  ShowFocusRow();
  ScrollActiveCellIntoView();  // a cell made current by a click or a key of the view's
}

void vydmGridWnd::OnRowsClick(const QMouseEvent& click) {
  QTableView* view = ImplWindow();
  if (!view || click.button() != Qt::LeftButton) return;
  const QPoint point = click.position().toPoint();
  const QModelIndex at = view->indexAt(point);
  const QPoint cell = at.isValid() ? QPoint(at.row(), at.column()) : QPoint(-1, -1);
  const int rows = model_->rowCount({});
  const bool belowRows =
      !at.isValid() && (rows == 0 || point.y() >= view->rowViewportPosition(rows - 1) + view->rowHeight(rows - 1));
  if (click.type() == QEvent::MouseButtonPress) {
    pressedCell_ = cell;
    pressedBelowRows_ = belowRows;
    return;
  }
  const bool onFocusRow = cell == pressedCell_ && cell.x() >= 0 && cell.x() == source_->FocusRow();
  const bool clickedBelowRows = belowRows && pressedBelowRows_;
  pressedCell_ = QPoint(-1, -1);
  pressedBelowRows_ = false;
  if (clickedBelowRows) {
    // Once the view has had the release, which would take the new row's
    // selection away again.
    const int column = view->columnAt(point.x());
    QMetaObject::invokeMethod(viewEvents_, vyGuarded(viewEvents_, [this, column] { OnClickBelowRows(column); }),
                              Qt::QueuedConnection);
    return;
  }
  // A row selected by its heading: a click on one of its cells edits it.
  if (onFocusRow && active_ < 0) {
    OnCellClicked(cell.x(), cell.y());
    return;
  }
  const bool onActiveCell = onFocusRow && cell.y() == active_;
  // Ticked once the click has been handled: a picture cell may open a
  // dialog of its own.
  if (onActiveCell && dynamic_cast<vydmCheckBox*>(ColumnControl(active_))) {
    QMetaObject::invokeMethod(viewEvents_, vyGuarded(viewEvents_, [this] { ClickActiveCheckBox(); }),
                              Qt::QueuedConnection);
  }
}

// The row is left as any move leaves it (a typed new row is written), and
// typing then goes to a new row, never to the row that was being edited: to
// its cell of the column clicked under, where that column is edited.
void vydmGridWnd::OnClickBelowRows(int column) {
  if (!IsEdited()) return;
  if (LeaveActiveCell() && source_->ValidateRow(0, true)) {
    if (source_->KeepsEmptyRowAtEnd()) {
      (void)MoveToRow(source_->NumRows() - 1);
    } else if (source_->AutoNewRow() && !(source_->IsNewRow() && !source_->IsRowChanged())) {
      moving_ = true;
      (void)source_->MoveToBottom(0, true, false);  // shown as the source tells of it
      moving_ = false;
    }
    if (column >= 0 && column != active_ && IsTabStop(column))
      (void)SetActiveCell(source_->ColID(SourceColumn(column)));
  }
  // The view's own press and release took the row's selection away.
  SelectOnlyFocusRow();
}

void vydmGridWnd::ClickActiveCheckBox() {
  auto* box = dynamic_cast<vydmCheckBox*>(ColumnControl(active_));
  if (box && box->GetSafeHwnd() && box->GetSafeHwnd()->isVisible()) box->Click();
}

void vydmGridWnd::OnRowHeadingPressed(int row) {
  if (row != source_->FocusRow() || !LeaveActiveCell()) return;
  QTableView* view = ImplWindow();
  active_ = -1;
  cellStart_ = CellStart();
  PlaceEditor();
  view->setFocus(Qt::MouseFocusReason);
  SelectOnlyFocusRow();
}

bool vydmGridWnd::DeleteFocusRow() {
  if (!allowRowDelete_ || !source_->HasFocusRow()) return false;
  return source_->DeleteRow(0, true);
}

BOOL vydmGridWnd::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN || message->hwnd != GetSafeHwnd()) return FALSE;
  const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  // Nothing chosen yet: Down takes the first row shown, Up the last.
  if ((message->wParam == VK_DOWN || message->wParam == VK_UP) && !source_->HasFocusRow() && source_->NumRows() > 0) {
    source_->SetFocus(message->wParam == VK_DOWN ? 0 : source_->NumRows() - 1, 0, true);
    return TRUE;
  }
  switch (message->wParam) {
    case VK_DOWN:
    case VK_UP:
      (void)MoveToRow(source_->FocusRow() + (message->wParam == VK_DOWN ? 1 : -1));
      return TRUE;
    case VK_NEXT:
    case VK_PRIOR:
      (void)MoveByPage(message->wParam == VK_NEXT);
      return TRUE;
    case VK_DELETE:
      if (!allowRowDelete_) return FALSE;
      (void)DeleteFocusRow();
      return TRUE;
    case VK_HOME:
    case VK_END:
      if (!control) return FALSE;
      (void)MoveToEnd(message->wParam == VK_END);
      return TRUE;
    default:
      return FALSE;
  }
}
