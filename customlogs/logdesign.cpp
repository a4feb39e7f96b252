/*
 * Holds the columns of one custom log in two lists: the owned columns in the order they were
 * added, and a display order of plain pointers into them, sorted by each column's sequence. Moves
 * renumber sequences and then sort again, so the sequences decide and the pointer list follows.
 * The order is stored apart from the columns, as one row per column that is not deleted. Loading
 * takes either a complete stored order or one rebuilt from the added order, and saving replaces
 * all rows of the log.
 */
#include "customlogs/logdesign.h"

#include "customlogs/dictionarychange.h"
#include "customlogs/filemanager.h"
#include "customlogs/logorderrecord.h"

#include <algorithm>

LogDesign::LogDesign(const QString& name, FileManager* files) : m_pFiles(files), m_sName(name) {}

LogDesign::~LogDesign() = default;

// The design keeps ownership of the returned column. It has no place in the display order until
// AppendOrdered or a rebuild puts it there.
LogColumn* LogDesign::AddColumn() {
  m_Columns.push_back(std::make_unique<LogColumn>(this));
  return m_Columns.back().get();
}

// Relies on m_Order being sorted, so that its last entry has the highest sequence: after 1, 2, 5
// the new column gets 6.
void LogDesign::AppendOrdered(LogColumn* column) {
  column->SetSequence(m_Order.empty() ? 1 : m_Order.back()->Sequence() + 1);
  m_Order.push_back(column);
}

unsigned short LogDesign::ColumnCount(short filter) const {
  if (filter == kAllColumns) return static_cast<unsigned short>(m_Columns.size());
  return static_cast<unsigned short>(
      std::count_if(m_Columns.begin(), m_Columns.end(), [](const auto& column) { return column->IsVisible(); }));
}

// Counts from 1 in the order the columns were added, not the display order; 0 or a number past the
// end gives null.
LogColumn* LogDesign::ColumnAt(unsigned short n, short filter) const {
  unsigned short counted = 0;
  for (const auto& column : m_Columns)
    if ((filter == kAllColumns || column->IsVisible()) && ++counted == n) return column.get();
  return nullptr;
}

// Turns a position among visible columns, from 1, into an index in m_Order, from 0. With A, hidden
// H, C, position 2 gives index 2.
int LogDesign::OrderIndexOfVisible(unsigned short n) const {
  unsigned short counted = 0;
  for (size_t i = 0; i < m_Order.size(); ++i)
    if (m_Order[i]->IsVisible() && ++counted == n) return static_cast<int>(i);
  return -1;
}

LogColumn* LogDesign::OrderedColumnAt(unsigned short n) const {
  const int index = OrderIndexOfVisible(n);
  return index < 0 ? nullptr : m_Order[static_cast<size_t>(index)];
}

void LogDesign::SortOrder() {
  std::stable_sort(m_Order.begin(), m_Order.end(),
                   [](const LogColumn* a, const LogColumn* b) { return a->Sequence() < b->Sequence(); });
}

// With A=1, hidden H=2, C=3, moving position 2 gives A=2, H=3, C=1, so the order becomes C, A, H.
// The first visible column stays where it is.
void LogDesign::MoveLeft(unsigned short n) {
  const int moved = OrderIndexOfVisible(n);
  if (moved < 0) return;
  int previous = moved - 1;
  while (previous >= 0 && !m_Order[static_cast<size_t>(previous)]->IsVisible()) --previous;
  if (previous < 0) return;
  // The previous visible column and those passed over move up one place
  // each; the moved column takes the previous one's place.
  const unsigned short first = m_Order[static_cast<size_t>(previous)]->Sequence();
  for (int i = previous; i < moved; ++i)
    m_Order[static_cast<size_t>(i)]->SetSequence(static_cast<unsigned short>(first + 1 + (i - previous)));
  m_Order[static_cast<size_t>(moved)]->SetSequence(first);
  SortOrder();
}

// With A=1, hidden H=2, C=3, moving position 1 gives H=1, C=2, A=3. The last visible column stays
// where it is.
void LogDesign::MoveRight(unsigned short n) {
  const int moved = OrderIndexOfVisible(n);
  if (moved < 0) return;
  int next = moved + 1;
  while (next < static_cast<int>(m_Order.size()) && !m_Order[static_cast<size_t>(next)]->IsVisible()) ++next;
  if (next >= static_cast<int>(m_Order.size())) return;
  // The next visible column and those passed over move down one place each;
  // the moved column takes the next one's place.
  const unsigned short last = m_Order[static_cast<size_t>(next)]->Sequence();
  for (int i = moved + 1; i <= next; ++i)
    m_Order[static_cast<size_t>(i)]->SetSequence(static_cast<unsigned short>(last - 1 - (next - i)));
  m_Order[static_cast<size_t>(moved)]->SetSequence(last);
  SortOrder();
}

void LogDesign::HideUnavailable(bool jobCost, bool equipment, bool extras, bool categories) {
  for (const auto& column : m_Columns) {
    // Columns already out of sight are skipped, so this pass can hide a column but never bring one
    // back.
    if (!column->IsVisible()) continue;
    switch (column->Type()) {
      case LogColumnType::Commitment:
      case LogColumnType::CostCode: column->SetHidden(!jobCost); break;
      case LogColumnType::Equipment: column->SetHidden(!equipment); break;
      case LogColumnType::Extra: column->SetHidden(!jobCost || !extras); break;
      case LogColumnType::Category: column->SetHidden(!jobCost || !categories); break;
      default: break;
    }
  }
}

bool LogDesign::PreviousVisibleIsKind(LogColumnType type, const LogColumn* column) const {
  auto it = std::find(m_Order.begin(), m_Order.end(), column);
  // The search below steps back from the column's own place, so it must be in the order and
  // visible.
  if (it == m_Order.end() || !column->IsVisible()) return false;
  while (it != m_Order.begin()) {
    --it;
    if ((*it)->IsVisible()) return (*it)->Type() == type;
  }
  return false;
}

// ---- order rows

LogOrderRecord* LogDesign::OrderRecord() {
  if (!m_pOrderRecord) m_pOrderRecord = std::make_unique<LogOrderRecord>(m_pFiles ? m_pFiles->GlobalFile().FileNum() : 0);
  return m_pOrderRecord.get();
}

void LogDesign::LoadOrder() {
  LogOrderRecord* record = OrderRecord();
  m_Order.clear();
  if (!m_pFiles || m_nLogNumber == 0) return RebuildOrder();
  auto lookup = record->Cursor(LogOrderRecord::kLookupIndex);
  for (const auto& column : m_Columns) {
    if (column->IsDeleted()) continue;
    lookup->Clear();
    record->m_LogNumber = static_cast<short>(m_nLogNumber);
    record->m_FieldName = column->FieldName();
    // One missing or unusable row discards the whole loaded order, since a partial one would drop
    // columns from it.
    if (lookup->FetchEQ(false) != vyioStatus::Success || record->m_Sequence.Value() < 1) {
      m_Order.clear();
      RebuildOrder();
      (void)SaveOrder();
      return;
    }
    column->SetSequence(static_cast<unsigned short>(record->m_Sequence.Value()));
    m_Order.push_back(column.get());
  }
  SortOrder();
}

void LogDesign::RebuildOrder() {
  m_Order.clear();
  unsigned short sequence = 0;
  for (const auto& column : m_Columns) {
    if (column->IsDeleted()) continue;
    column->SetSequence(++sequence);
    m_Order.push_back(column.get());
  }
}

bool LogDesign::SaveOrder() {
  m_nOrderFailure = WriteOrder();
  return m_nOrderFailure == 0;
}

short LogDesign::WriteOrder() {
  if (!m_pOrderRecord) return 0;
  // The old rows and the new go in one change: never half of either.
  DictionaryChange change(m_pFiles ? m_pFiles->GlobalFile().TransactionGroup() : DictionaryChange::kNoGroup);
  if (const short started = change.Start()) return started;
  if (const short removed = RemoveOrder()) return removed;
  auto walk = m_pOrderRecord->Cursor(LogOrderRecord::kWalkIndex);
  short failed = 0;
  // Rows are numbered afresh from 1, closing gaps: sequences 2 and 7 are stored as 1 and 2, while
  // the columns keep theirs in memory.
  short sequence = 0;
  for (const LogColumn* column : m_Order) {
    if (column->IsDeleted()) continue;
    walk->Initialize();
    m_pOrderRecord->m_LogNumber = static_cast<short>(m_nLogNumber);
    m_pOrderRecord->m_Sequence = ++sequence;
    m_pOrderRecord->m_FieldName = column->FieldName();
    // The first failure is kept while the loop runs on; any failure means Commit is not reached.
    if (const auto inserted = walk->Insert(); inserted != vyioStatus::Success && failed == 0)
      failed = static_cast<short>(inserted);
  }
  return failed != 0 ? failed : change.Commit();
}

bool LogDesign::DeleteOrder() {
  m_nOrderFailure = RemoveOrder();
  return m_nOrderFailure == 0;
}

// Starts no change of its own, because WriteOrder calls it inside one. Returns 0 or the failing
// status.
short LogDesign::RemoveOrder() {
  if (m_nLogNumber == 0) return 0;
  LogOrderRecord* record = OrderRecord();
  auto walk = record->Cursor(LogOrderRecord::kWalkIndex);
  walk->Clear();
  record->m_LogNumber = static_cast<short>(m_nLogNumber);
  // Stored sequences start at 1, so searching from 0 lands before the log's first row.
  record->m_Sequence = 0;
  record->m_FieldName = QString();
  auto status = walk->FetchGE(false);
  // The log number check ends the walk before it deletes rows of the next log.
  while (status == vyioStatus::Success && record->m_LogNumber.Value() == static_cast<short>(m_nLogNumber)) {
    if (const auto deleted = walk->Delete(); deleted != vyioStatus::Success) return static_cast<short>(deleted);
    status = walk->FetchNext(false);
  }
  // Success here means the walk stopped at another log's row, and EndOfFile that no rows were
  // left; both are normal ends.
  return status == vyioStatus::Success || status == vyioStatus::EndOfFile ? short(0) : static_cast<short>(status);
}
