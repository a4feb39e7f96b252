#include "vydm/grid.h"

#include <algorithm>

#include "vydm/vywin.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

class vydmGridModel : public QAbstractTableModel {
 public:
  vydmGridModel(vydmGridWnd* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

  // The rows counted at the last reset: a locked grid keeps showing them.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->NumColumns(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return grid_->CellText(index.row(), index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return grid_->ColumnLabel(section);
  }
  void Reset() {
    beginResetModel();
    rows_ = grid_->source_->NumRows();
    endResetModel();
  }
  void RowChanged(int row) {
    if (row >= 0 && row < rowCount({})) emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
  }

 private:
  vydmGridWnd* grid_;
  int rows_ = 0;
};

vydmGridWnd::vydmGridWnd(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmGridAttribs& gridAttribs,
                         vydmDataSource* source)
    : source_(source), ownsSource_(gridAttribs.gridStyle & GRID_DELETE_DATABUFFER) {
  auto* view = new QTableView;
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(gridAttribs.gridStyle & GRID_MULTIROWSELECT ? QAbstractItemView::ExtendedSelection
                                                                    : QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->verticalHeader()->setVisible(false);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->horizontalHeader()->setVisible(gridAttribs.columnStyle & COLS_HDR);
  preferredWidth_ = attribs.rect.width();
  view->horizontalHeader()->setStretchLastSection(true);
  view->setGeometry(attribs.rect);
  model_ = new vydmGridModel(this, view);
  view->setModel(model_);
  model_->Reset();
  TakeWindow(view, parent, id, attribs.style);
  source_->AddListener(this);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                   [this](const QModelIndex& current) {
                     if (current.isValid() && current.row() != source_->FocusRow()) source_->SetFocus(current.row());
                   });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    FitWindowToHeight();
    return 0;
  });
  FitWindowToHeight();
}

vydmGridWnd::~vydmGridWnd() {
  source_->RemoveListener(this);
  if (ownsSource_) delete source_;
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

void vydmGridWnd::AddColumn(CWnd*, const vydmGridColAttribs& attribs) {
  columns_.push_back(attribs);
  if (columns_.back().sourceColumn < 0) columns_.back().sourceColumn = static_cast<int>(columns_.size()) - 1;
  model_->Reset();
  if (QTableView* view = ImplWindow()) {
    const int width = view->fontMetrics().averageCharWidth() * (attribs.width + 1);
    view->setColumnWidth(static_cast<int>(columns_.size()) - 1, width);
  }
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

QString vydmGridWnd::CellText(int row, int column) const {
  const int sourceColumn = SourceColumn(column);
  const QString value =
      row == source_->FocusRow() ? source_->NewValueAsString(sourceColumn) : source_->RowValue(row, sourceColumn);
  const vyEditFormatter* formatter =
      column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)].formatter
                                                                   : nullptr;
  return formatter ? formatter->Format(value) : value;
}

int vydmGridWnd::VisibleRows() const {
  QTableView* view = ImplWindow();
  if (!view) return 1;
  const int rowHeight = view->verticalHeader()->defaultSectionSize();
  const int header = view->horizontalHeader()->isVisible() ? view->horizontalHeader()->sizeHint().height() : 0;
  const int height = view->height() - header - 2 * view->frameWidth();
  return std::max(1, rowHeight > 0 ? height / rowHeight : 1);
}

void vydmGridWnd::FitWindowToHeight() { source_->SetWindowSize(VisibleRows()); }

void vydmGridWnd::LockUpdate(bool lock) {
  if (lock == locked_) return;
  locked_ = lock;
  if (QTableView* view = ImplWindow()) view->setUpdatesEnabled(!lock);
  if (!lock) {
    model_->Reset();
    ShowFocusRow();
  }
}

void vydmGridWnd::Refresh() { source_->MoveToTop(); }

void vydmGridWnd::ShowFocusRow() {
  QTableView* view = ImplWindow();
  if (!view) return;
  const int focus = source_->FocusRow();
  if (focus < 0) {
    view->selectionModel()->clearCurrentIndex();
    view->clearSelection();
    return;
  }
  const QModelIndex index = model_->index(focus, std::max(0, view->currentIndex().column()));
  if (view->currentIndex() != index) view->setCurrentIndex(index);
}

void vydmGridWnd::OnDataSourceChanged(vydmDataSource*, Change change) {
  if (locked_) return;
  if (change == Change::Rows) {
    model_->Reset();
  } else if (change == Change::Values) {
    model_->RowChanged(source_->FocusRow());
  }
  ShowFocusRow();
}

BOOL vydmGridWnd::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN || message->hwnd != GetSafeHwnd()) return FALSE;
  const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  switch (message->wParam) {
    case VK_DOWN: source_->FetchNext(); return TRUE;
    case VK_UP: source_->FetchPrev(); return TRUE;
    case VK_NEXT: source_->PageDown(); return TRUE;
    case VK_PRIOR: source_->PageUp(); return TRUE;
    case VK_HOME:
      if (!control) return FALSE;
      source_->MoveToTop();
      return TRUE;
    case VK_END:
      if (!control) return FALSE;
      source_->MoveToBottom();
      return TRUE;
    default:
      return FALSE;
  }
}
