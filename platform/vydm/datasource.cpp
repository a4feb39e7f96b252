/*
 * Keeps a window of rows from a larger set, with one focus row and the unsaved new values of that
 * row. Moves, pages and searches load rows through ReadFirst, ReadLast, ReadAfter and ReadBefore,
 * put focus_ right for the rows now held, and then call Notify. New values belong to the focus row
 * alone, so they are cleared when the focus goes to another row. An unsaved new row is the last
 * entry of rows_, marked by newRow_, and is popped when it is left.
 */
#include "vydm/datasource.h"

#include "vydm/exchange.h"

vydmDataSource::~vydmDataSource() = default;

void vydmDataSource::SetColumns(const QStringList& ids, const QString& nodeLabel) {
  columnIds_ = ids;
  nodeLabel_ = nodeLabel;
  // Both lists are sized to the columns, which drops earlier new values and defaults: SetDefault
  // has an effect only after this.
  newValues_.assign(static_cast<size_t>(ids.size()), std::nullopt);
  defaults_.assign(static_cast<size_t>(ids.size()), QString());
}

void vydmDataSource::SetDefault(int index, const QString& text) {
  if (index >= 0 && static_cast<size_t>(index) < defaults_.size()) defaults_[static_cast<size_t>(index)] = text;
}

QString vydmDataSource::Default(int index) const {
  return index >= 0 && static_cast<size_t>(index) < defaults_.size() ? defaults_[static_cast<size_t>(index)] : QString();
}

namespace {

// The memory sources' mark: the row's place.
class vydmRowPlaceBookmark : public vydmBookmark {
 public:
  explicit vydmRowPlaceBookmark(int row) : row(row) {}
  int row;
};

}  // namespace

// The mark is a place within the rows now held, so it names the same row only while the window
// stays put. A new row is not stored and gets none.
std::unique_ptr<vydmBookmark> vydmDataSource::GetFocusRowBookmark() const {
  if (!HasFocusRow() || newRow_) return nullptr;
  return std::make_unique<vydmRowPlaceBookmark>(focus_);
}

bool vydmDataSource::GoToBookmark(const vydmBookmark& mark, bool notify) {
  // A mark of another kind of source fails the cast and is refused.
  const auto* place = dynamic_cast<const vydmRowPlaceBookmark*>(&mark);
  if (!place || place->row >= NumRows()) return false;
  SetFocus(place->row, 0, notify);
  return true;
}

// A fetched row is kept unless a row-fetch call-back answers non-zero.
bool vydmDataSource::KeepsFetchedRow(const QStringList& values) {
  if (!callbacks_ || !callbacks_->HasRowCallback(nodeLabel_, vydmCB_ROWFETCH)) return true;
  return callbacks_->FireRow(this, vydmCB_ROWFETCH, &values) == 0;
}

QString vydmDataSource::ColID(int index) const {
  return index >= 0 && index < columnIds_.size() ? columnIds_[index] : QString();
}

int vydmDataSource::IndexForColumn(const QString& id) const {
  for (int index = 0; index < columnIds_.size(); ++index) {
    if (columnIds_[index].compare(id, Qt::CaseInsensitive) == 0) return index;
  }
  return -1;
}

QString vydmDataSource::ColHeading(int index) const { return ColID(index); }

QString vydmDataSource::RowValue(int row, int column) const {
  if (row < 0 || row >= NumRows()) return {};
  const QStringList& values = rows_[static_cast<size_t>(row)].values;
  return column >= 0 && column < values.size() ? values[column] : QString();
}

bool vydmDataSource::AtStart() const {
  // The answer is asked for once and then kept, so whatever moves the window has to empty
  // atStart_.
  if (!atStart_) atStart_ = !AnyRowBeforeWindow();
  return *atStart_;
}

int vydmDataSource::StoredRows() const { return NumRows() - (newRow_ ? 1 : 0); }

void vydmDataSource::SetWindowSize(int rows) {
  const int previous = windowSize_;
  windowSize_ = rows < 1 ? 1 : rows;
  if (windowSize_ <= previous || NumRows() == 0) return;
  // A taller window shows more of the rows: those after it (unless a new
  // row ends it), then those before it.  A new row is not one of the
  // window's rows: it stands after them, as it does after a read from the
  // bottom.
  const int wanted = windowSize_ - StoredRows();
  // Going from 10 to 15 with 10 stored rows, wanted is 5. If 3 come from after the window, 2 are
  // asked for from before it, and a focus on row 4 becomes 6 to stay on the same row.
  int added = 0;
  if (wanted > 0 && !newRow_ && !atEnd_) added = ReadAfter(wanted);
  if (wanted > added && !AtStart()) {
    const int before = ReadBefore(wanted - added);
    if (focus_ >= 0) focus_ += before;
    added += before;
  }
  if (added > 0) Notify(vydmDataSourceListener::Change::Rows);
}

// A row out of range means no focus. Going to another row drops the unsaved values without saving
// them; setting the same row again keeps them. With 5 rows, the last one new, SetFocus(2) also
// removes row 4.
void vydmDataSource::SetFocus(int row, int, bool notify) {
  const int wanted = (row >= 0 && row < NumRows()) ? row : -1;
  if (wanted != focus_) ClearNewValues();
  if (newRow_ && wanted != NumRows() - 1) EndNewRow();
  focus_ = (wanted >= 0 && wanted < NumRows()) ? wanted : -1;
  if (notify) Notify(vydmDataSourceListener::Change::FocusRow);
}

QString vydmDataSource::ColValue(int index) const { return HasFocusRow() ? RowValue(focus_, index) : QString(); }

QString vydmDataSource::NewValueAsString(int index) const {
  if (index >= 0 && static_cast<size_t>(index) < newValues_.size() && newValues_[static_cast<size_t>(index)]) {
    return *newValues_[static_cast<size_t>(index)];
  }
  return ColValue(index);
}

void vydmDataSource::SetNewValue(int index, const QString& text) {
  if (index < 0 || static_cast<size_t>(index) >= newValues_.size()) return;
  newValues_[static_cast<size_t>(index)] = text;
  // Read before changed_ is set, so that only the first change since the last clearing reports the
  // row's state.
  const bool firstChange = !changed_;
  changed_ = true;
  Notify(vydmDataSourceListener::Change::Values);
  // The row's state changes first (it now has changes to write), then the
  // column tells of its new value: a watcher that forgets on a state change
  // still hears of the change itself.
  if (firstChange && callbacks_ && !suppressed_) callbacks_->FireRow(this, vydmCB_ROWREAD);
  if (callbacks_) callbacks_->FireCol(this, index, vydmCB_COLCHANGED);
}

// A column counts as untyped when it has no new value, an empty one or its default. With a default
// of "0", "0" passes, while "5" makes the row typed unless the caller's test calls it nothing.
bool vydmDataSource::IsNewRowUntyped(const NothingTest& nothing) const {
  if (!newRow_) return false;
  for (int column = 0; column < NumColumns(); ++column) {
    const std::optional<QString>& value = newValues_[static_cast<size_t>(column)];
    if (!value || value->isEmpty() || *value == Default(column)) continue;
    if (!nothing || !nothing(ColID(column), *value)) return false;
  }
  return true;
}

void vydmDataSource::ClearNewValues() {
  std::fill(newValues_.begin(), newValues_.end(), std::nullopt);
  changed_ = false;
}

void vydmDataSource::CancelChanges() {
  ClearNewValues();
  if (newRow_) {
    EndNewRow();
    focus_ = NumRows() - 1;
  }
  Notify(vydmDataSourceListener::Change::Values);
  if (callbacks_ && !suppressed_) callbacks_->FireRow(this, vydmCB_ROWREAD);
}

void vydmDataSource::StartNewRow() {
  Row row;
  // One blank for each column, because SaveRow writes into these places by index.
  for (int column = 0; column < NumColumns(); ++column) row.values << QString();
  rows_.push_back(std::move(row));
  newRow_ = true;
  // Cleared before the defaults go in, or they would be lost. They are put in directly, not
  // through SetNewValue, so changed_ stays false for a row holding defaults alone.
  ClearNewValues();
  focus_ = NumRows() - 1;
  if (prefills_) {
    for (size_t column = 0; column < defaults_.size(); ++column) {
      if (!defaults_[column].isEmpty()) newValues_[column] = defaults_[column];
    }
  }
  if (callbacks_ && !suppressed_) callbacks_->FireRow(this, vydmCB_ROWNEW);
}

// Removes the last entry, so it must run before a read changes rows_. It neither clears the new
// values nor notifies: the callers do.
void vydmDataSource::EndNewRow() {
  if (!newRow_) return;
  rows_.pop_back();
  newRow_ = false;
  if (focus_ >= NumRows()) focus_ = NumRows() - 1;
}

// Checks no range: the callers pass a place they have already checked, or -1 for none.
bool vydmDataSource::FocusTo(int row) {
  ClearNewValues();
  focus_ = row;
  Notify(vydmDataSourceListener::Change::FocusRow);
  return true;
}

bool vydmDataSource::MoveToTop() {
  EndNewRow();  // an unsaved new row is dropped, not kept as an empty row
  ClearNewValues();
  ReadFirst();
  focus_ = NumRows() > 0 ? 0 : -1;
  Notify(vydmDataSourceListener::Change::Rows);
  return HasFocusRow();
}

bool vydmDataSource::MoveToBottom(int, bool, bool) {
  EndNewRow();
  ClearNewValues();
  ReadLast();
  // With automatic new rows the bottom is a fresh row after the last stored one.
  if (autoNewRow_) {
    StartNewRow();
  } else {
    focus_ = NumRows() - 1;
  }
  Notify(vydmDataSourceListener::Change::Rows);
  return HasFocusRow();
}

bool vydmDataSource::CanMoveUp() const {
  if (newRow_) return NumRows() > 1 || !AtStart();
  return focus_ > 0 || !AtStart();
}

bool vydmDataSource::CanMoveDown(bool includeNewRow) const {
  if (newRow_) return false;
  if (focus_ >= 0 && focus_ < NumRows() - 1) return true;
  // Only says that the end has not been reached: FetchNext may still find no row there.
  if (!atEnd_) return true;
  return includeNewRow && autoNewRow_;
}

bool vydmDataSource::FetchNext() {
  if (newRow_) return false;
  if (focus_ >= 0 && focus_ < NumRows() - 1) return FocusTo(focus_ + 1);
  if (!atEnd_ && ReadAfter(1) > 0) {
    ClearNewValues();
    // Counted from the end, since the read may have dropped rows from the top.
    focus_ = NumRows() - 1;
    Notify(vydmDataSourceListener::Change::Rows);
    return true;
  }
  if (!autoNewRow_) return false;
  StartNewRow();
  Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

bool vydmDataSource::FetchPrev() {
  if (newRow_) {
    // The focus falls back to the last stored row, or to none when there is none.
    EndNewRow();
    ClearNewValues();
    Notify(vydmDataSourceListener::Change::Rows);
    return HasFocusRow();
  }
  if (focus_ > 0) return FocusTo(focus_ - 1);
  if (!AtStart() && ReadBefore(1) > 0) {
    ClearNewValues();
    focus_ = 0;
    Notify(vydmDataSourceListener::Change::Rows);
    return true;
  }
  return false;
}

bool vydmDataSource::PageDown() {
  if (newRow_) return false;
  if (atEnd_) {
    if (focus_ == NumRows() - 1) return false;
    return FocusTo(NumRows() - 1);
  }
  const int place = focus_;
  ReadAfter(windowSize_);
  ClearNewValues();
  // The focus keeps its place, not its row: on row 3, when 10 rows are added and 10 dropped from
  // the top, it is 10 rows further on. No focus becomes the first row.
  focus_ = std::min(std::max(place, 0), NumRows() - 1);
  Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

bool vydmDataSource::PageUp() {
  if (newRow_) EndNewRow();
  if (AtStart()) {
    if (focus_ == 0) return false;
    return FocusTo(NumRows() > 0 ? 0 : -1);
  }
  const int place = focus_;
  ReadBefore(windowSize_);
  ClearNewValues();
  focus_ = std::min(std::max(place, 0), NumRows() - 1);
  Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

bool vydmDataSource::ScrollWindow(int rows) {
  const int before = NumRows();
  if (rows > 0) {
    if (newRow_ || atEnd_) return false;
    const int added = ReadAfter(rows);
    if (added == 0) return false;
    // With 10 rows, 3 added and still 10 held, 10 + 3 - 10 = 3 were dropped. A focus on row 5
    // becomes 2 and stays on its row; one on row 1 has lost its row, so it goes to the first and
    // its unsaved values are dropped.
    const int dropped = before + added - NumRows();
    if (focus_ >= 0 && focus_ < dropped) {
      ClearNewValues();
      focus_ = 0;
    } else if (focus_ >= 0) {
      focus_ -= dropped;
    }
  } else if (rows < 0) {
    if (AtStart()) return false;
    if (newRow_) {
      EndNewRow();
      ClearNewValues();
    }
    const int added = ReadBefore(-rows);
    if (added == 0) return false;
    if (focus_ >= 0) focus_ += added;
    // The focus row may have been pushed out at the bottom: row 8 moved by 3 is 11, and with 10
    // rows held the focus becomes 9.
    if (focus_ >= NumRows()) {
      ClearNewValues();
      focus_ = NumRows() - 1;
    }
  } else {
    return false;
  }
  Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

bool vydmDataSource::ScrollWindowToStart() {
  if (AtStart()) return false;
  return MoveToTop();
}

// Unlike MoveToBottom, this starts no new row.
bool vydmDataSource::ScrollWindowToEnd() {
  if (newRow_ || atEnd_) return false;
  ClearNewValues();
  ReadLast();
  focus_ = NumRows() - 1;
  Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

// Fills a short window at the end of the rows: with 6 stored of 10 wanted, 4 are read before them
// and a focus on 2 becomes 6.
bool vydmDataSource::FillWindow() {
  if (StoredRows() <= 0 || StoredRows() >= windowSize_ || !atEnd_ || AtStart()) return false;
  const int added = ReadBefore(windowSize_ - StoredRows());
  if (added == 0) return false;
  if (focus_ >= 0) focus_ += added;
  Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

// The order of adding counts, as Matches treats the first column differently. Setting a column
// again replaces its value and keeps its place.
void vydmDataSource::SetFindValue(int index, const QString& text) {
  if (index < 0 || index >= NumColumns()) return;
  for (auto& [column, value] : find_) {
    if (column == index) {
      value = text;
      return;
    }
  }
  find_.emplace_back(index, text);
}

// The first find column must be at or after its value (strictly after with `after`); the others
// must be equal, ignoring case. For "M" and "Rome", the row "Mann", "ROME" matches and "Lund",
// "Rome" does not. An empty first value matches an empty text only when allowNullsInFind_ is set.
bool vydmDataSource::Matches(const Row& row, bool after) const {
  bool first = true;
  for (const auto& [column, value] : find_) {
    const QString text = column < row.values.size() ? row.values[column] : QString();
    if (text.isEmpty() && value.isEmpty() && !allowNullsInFind_ && first) return false;
    const int order = text.compare(value, Qt::CaseInsensitive);
    if (first ? (after ? order <= 0 : order < 0) : order != 0) return false;
    first = false;
  }
  return true;
}

bool vydmDataSource::FocusRowMatchesFind(bool after) const {
  return HasFocusRow() && !find_.empty() && Matches(rows_[static_cast<size_t>(focus_)], after);
}

bool vydmDataSource::FindGE() { return ScanFind(false); }

bool vydmDataSource::FindGT() { return ScanFind(true); }

bool vydmDataSource::MoveUp(int rows, int, int) {
  bool moved = false;
  for (int step = 0; step < rows && FetchPrev(); ++step) moved = true;
  return moved;
}

// Searches from the first row, not from the focus, so repeating FindGT with the same values does
// not step onwards. Without a match there is no focus row.
bool vydmDataSource::ScanFind(bool after) {
  if (find_.empty()) return false;
  newRow_ = false;
  ClearNewValues();
  ReadFirst();
  for (;;) {
    for (int row = 0; row < NumRows(); ++row) {
      if (Matches(rows_[static_cast<size_t>(row)], after)) {
        focus_ = row;
        Notify(vydmDataSourceListener::Change::Rows);
        return true;
      }
    }
    if (atEnd_) break;
    // Rows after the window, a window at a time.
    const int before = NumRows();
    // The read may drop rows from the top, so the scan starts again at row 0 of what is now held.
    // A read that adds nothing ends the search.
    if (ReadAfter(windowSize_) == 0) break;
    (void)before;
  }
  focus_ = -1;
  Notify(vydmDataSourceListener::Change::Rows);
  return false;
}

short vydmDataSource::SaveRow() {
  if (!HasFocusRow()) return 0;
  Row& row = rows_[static_cast<size_t>(focus_)];
  for (int column = 0; column < NumColumns(); ++column) {
    if (newValues_[static_cast<size_t>(column)]) row.values[column] = *newValues_[static_cast<size_t>(column)];
  }
  FinishSave();
  return 0;
}

void vydmDataSource::FinishSave() {
  // The flag is only lowered, not EndNewRow called, so the saved row stays in rows_. The new
  // values are cleared before notifying, so that listeners read the stored ones.
  newRow_ = false;
  ClearNewValues();
  Notify(vydmDataSourceListener::Change::Values);
  if (callbacks_ && !suppressed_) callbacks_->FireRow(this, vydmCB_ROWSAVED);
}

short vydmDataSource::DeleteRow() {
  if (!HasFocusRow()) return 0;
  rows_.erase(rows_.begin() + focus_);
  newRow_ = false;
  ClearNewValues();
  // The focus keeps its place, now the row after the deleted one; when the last row went, it is
  // the new last, or -1 when none is left.
  if (focus_ >= NumRows()) focus_ = NumRows() - 1;
  Notify(vydmDataSourceListener::Change::Rows);
  return 0;
}

// With nothing to write the row counts as valid. A non-zero answer from the before-write call-back
// stops the save and keeps the new values.
bool vydmDataSource::ValidateRow(unsigned long, bool) {
  if (!HasFocusRow() || !IsRowChanged()) return true;
  if (callbacks_ && callbacks_->FireRow(this, vydmCB_ROWBEFOREWRITE) != 0) return false;
  return SaveRow() == 0;
}

bool vydmDataSource::RevertRow(unsigned long, bool) {
  if (callbacks_ && callbacks_->FireRow(this, vydmCB_ROWBEFOREREVERT) != 0) return false;
  CancelChanges();
  return true;
}

bool vydmDataSource::DeleteRow(unsigned long, bool) {
  if (!HasFocusRow()) return false;
  if (newRow_) {
    CancelChanges();
    return true;
  }
  // Here the call-back must answer vydmDELETE_ROW to allow the deletion, so it is first asked
  // whether there is one: without it the row goes unasked.
  if (callbacks_ && callbacks_->HasRowCallback(nodeLabel_, vydmCB_ROWBEFOREDELETE) &&
      callbacks_->FireRow(this, vydmCB_ROWBEFOREDELETE) != vydmDELETE_ROW) {
    return false;
  }
  if (DeleteRow() != 0) return false;
  if (callbacks_ && !suppressed_) callbacks_->FireRow(this, vydmCB_ROWDELETED);
  return true;
}

void vydmDataSource::AddListener(vydmDataSourceListener* listener) {
  // A listener is held once however often it is added, so one removal is enough.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void vydmDataSource::RemoveListener(vydmDataSourceListener* listener) { std::erase(listeners_, listener); }

// Not counted: one call with false ends any number with true. The notices held back are made up
// for by a single Rows notice.
void vydmDataSource::SupressNotification(bool suppress) {
  const bool wasSuppressed = suppressed_;
  suppressed_ = suppress;
  if (wasSuppressed && !suppress) Notify(vydmDataSourceListener::Change::Rows);
}

void vydmDataSource::Notify(vydmDataSourceListener::Change change) {
  if (suppressed_) return;
  // A change of values skips these row call-backs; the methods that make it fire their own.
  if (callbacks_ && change != vydmDataSourceListener::Change::Values) {
    callbacks_->FireRow(this, vydmCB_ROWREAD);
    callbacks_->FireRow(this, vydmCB_ROWCHANGE);
  }
  // The loop runs over a copy, as a listener may add or remove listeners while it is told.
  const std::vector<vydmDataSourceListener*> listeners = listeners_;
  for (vydmDataSourceListener* listener : listeners) listener->OnDataSourceChanged(this, change);
}
