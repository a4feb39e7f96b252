#include "vydm/bufferedfile.h"

#include "mfc/datafailure.h"
#include "vycommon/bookmark.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/fieldvalue.h"
#include "vycommon/openfile.h"
#include "vycommon/values.h"
#include "vydm/attachmentscolumn.h"
#include "vydm/exchange.h"

#include <algorithm>
#include <optional>

namespace {

constexpr short kFound = 0;

bool IsNumber(vyioFieldType type) { return type == vyioFieldType::Number; }

// The reads of one move of a source's window as one read transaction of its
// file (locked and checked once, not once a statement), unless code of the
// caller's runs among them (a row-fetch call-back, a condition's call-back):
// what that code writes must commit on its own.
vyioReadUnit ReadTogether(const vydmDataSource& source, const vyioCursor& cursor) {
  const vydmCallbackMgr* callbacks = source.Callbacks();
  const bool callsBack =
      (callbacks && callbacks->HasRowCallback(source.NodeLabel(), vydmCB_ROWFETCH)) || cursor.CallsBack();
  const vyioOpenFile* open = cursor.File().OpenFile().get();
  return vyioReadUnit(open ? open->Db() : nullptr, !callsBack);
}

// Runs a read of `file`: its answer, or nothing when a file it needs could
// not be opened or read, which the person is told once
// (mfc/datafailure.h): the source keeps the rows it shows and the row being
// typed.  `failed` says which of the two it was.  Any other failure goes on
// as it came.
template <class Use>
auto UnlessUnopened(const vyioDataFile& file, bool& failed, Use use) -> std::optional<decltype(use())> {
  failed = true;
  try {
    auto answer = use();
    failed = false;
    vyFileReadAgain(file.Path());
    return answer;
  } catch (const x_abort_exception& failure) {
    if (!vyIsFileFailure(failure)) throw;
    vySayFileNotReadLater(file.Path(), failure);
    return std::nullopt;
  }
}

// Runs a write of `file` (the focus row's save or deletion, which answers 0
// when it went through): its answer, or, when a file it needs could not be
// opened, read or written, the status of that refusal, with why in
// `refusal` (vyWhyWriteRefused).  A refused write is no failure of the
// window's rows: the window that asked for it says why, in the one box of
// its act, as it says every write refused (WhyRefused).
template <class Write>
short UnlessRefused(const vyioDataFile& file, bool& failed, QString& refusal, Write write) {
  refusal.clear();
  failed = true;
  try {
    const short answer = write();
    failed = false;
    if (answer == kFound) vyFileReadAgain(file.Path());
    return answer;
  } catch (const x_abort_exception& failure) {
    if (!vyIsFileFailure(failure)) throw;
    refusal = vyWhyWriteRefused(file.Path(), failure);
    return static_cast<short>(failure.Code() == X_ABORT_BUSY ? vyioStatus::TransactionActive : vyioStatus::Failed);
  }
}

}  // namespace

vydmBufferedFileDataSource::vydmBufferedFileDataSource(vydmQuery* query, vyTask* task, vydmFileManager* files)
    : query_(query), task_(task), files_(files) {
  if (!files_) {
    ownFiles_ = std::make_unique<vydmFileManager>(task, 0);
    files_ = ownFiles_.get();
  }
  QStringList ids;
  for (const auto& column : query_->Root()->Columns()) ids << column->ColumnID();
  SetColumns(ids, query_->Name());
  Open();
}

vydmBufferedFileDataSource::~vydmBufferedFileDataSource() {
  marks_.clear();
  cursor_.reset();
}

void vydmBufferedFileDataSource::Open() {
  const vyioFileSpec& spec = query_->Spec();
  index_ = query_->Index();
  if (!files_->IsOpen(spec)) {
    openStatus_ = files_->Open(spec);
    if (openStatus_ != kFound) return;
  }
  const vyioDataFile& file = files_->File(spec);
  const vyioTableInfo* table = file.OpenFile() ? file.OpenFile()->Dictionary().Table(query_->Table()) : nullptr;
  if (!table) {
    openStatus_ = vydmStatusNotOpen;
    return;
  }
  for (const auto& column : query_->Root()->Columns()) {
    const bool attachments = column->ColumnID().compare(vydmAttachmentsColumnId, Qt::CaseInsensitive) == 0;
    attachments_.push_back(attachments ? std::make_unique<vydmDSColumnAttachments>() : nullptr);
    const int position = table->Position(column->ColumnID());
    if (position < 0) {
      values_.push_back(nullptr);
      continue;
    }
    const vyioFieldInfo& field = table->fields[static_cast<size_t>(position)];
    column->Describe(field.length, IsNumber(field.type), field.description.isEmpty() ? field.name : field.description);
    if (const auto* items = file.OpenFile()->Dictionary().Items(field.number)) {
      QStringList texts;
      for (const auto& [code, text] : *items) texts << text;
      column->SetCustomList(texts);
    }
    values_.push_back(vyioValueForField(field));
  }
  OpenCursor();
  openStatus_ = kFound;
}

bool vydmBufferedFileDataSource::OpenAgain() {
  if (cursor_) return true;
  values_.clear();
  attachments_.clear();
  Open();
  return cursor_ != nullptr;
}

// A cursor in the order of the current index, with the columns bound and the
// conditions and range attached that the source holds.
void vydmBufferedFileDataSource::OpenCursor() {
  cursor_ = std::make_unique<vyioCursor>(File(), query_->Table(), index_);
  const auto& columns = query_->Root()->Columns();
  for (size_t column = 0; column < columns.size(); ++column) {
    if (values_[column]) cursor_->AttachColumn(columns[column]->ColumnID(), *values_[column]);
  }
  for (const AttachedCondition& condition : conditions_) {
    (void)cursor_->AttachCondition(condition.handle, condition.apply, condition.invert, condition.connector);
  }
  if (range_ != 0) (void)cursor_->AttachRange(range_);
}

bool vydmBufferedFileDataSource::SetCurrentIndex(short index) {
  if (!cursor_) return false;
  if (index == index_) return true;
  const vyioTableInfo* table = File().OpenFile()->Dictionary().Table(query_->Table());
  if (!table || !table->Index(index)) return false;
  marks_.clear();
  Rows().clear();
  index_ = index;
  OpenCursor();
  SetFocus(-1, 0, false);
  SetEnds(true, false);
  return true;
}

QString vydmBufferedFileDataSource::ColHeading(int index) const {
  const auto& columns = query_->Root()->Columns();
  if (index < 0 || static_cast<size_t>(index) >= columns.size()) return {};
  return columns[static_cast<size_t>(index)]->Desc();
}

vydmDataSource::Row vydmBufferedFileDataSource::CurrentRow() const {
  Row row;
  for (size_t column = 0; column < values_.size(); ++column) row.values << ColumnText(column);
  row.key = static_cast<long>(cursor_->CurrentRow());
  return row;
}

// The text of a column of the cursor's record; an attachments column says
// whether the record has any.
QString vydmBufferedFileDataSource::ColumnText(size_t column) const {
  if (attachments_[column]) return vyBool(cursor_->AttachmentsExist()).Format();
  return values_[column] ? values_[column]->Format() : QString();
}

vydmDSColumnAttachments* vydmBufferedFileDataSource::AttachmentsColumn(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= attachments_.size()) return nullptr;
  return attachments_[static_cast<size_t>(index)].get();
}

void vydmBufferedFileDataSource::RefreshColumn(int index) {
  if (index < 0 || index >= NumColumns() || !MoveCursorToFocus()) return;
  const auto read = UnlessUnopened(File(), unread_, [&] { return cursor_->FetchCurrent() == kFound; });
  if (!read.value_or(false)) return;
  Rows()[static_cast<size_t>(FocusRow())].values[index] = ColumnText(static_cast<size_t>(index));
  Notify(vydmDataSourceListener::Change::Values);
}

// The attachments held for a new row go to the record just inserted.
vyioStatus::Status vydmBufferedFileDataSource::SaveAttachments() {
  for (const auto& column : attachments_) {
    if (!column) continue;
    if (const auto status = column->SaveTo(*cursor_); status != vyioStatus::Success) return status;
  }
  return vyioStatus::Success;
}

const vyioBookmark* vydmBufferedFileDataSource::MarkOf(int row) const {
  return row >= 0 && static_cast<size_t>(row) < marks_.size() ? &marks_[static_cast<size_t>(row)] : nullptr;
}

// The cursor's record joins the window at its end (or its start) unless the
// row-fetch call-back leaves it out; whether it joined.
bool vydmBufferedFileDataSource::Append() {
  Row row = CurrentRow();
  if (!KeepsFetchedRow(row.values)) return false;
  Rows().push_back(std::move(row));
  marks_.emplace_back(*cursor_, false);
  return true;
}

bool vydmBufferedFileDataSource::Prepend() {
  Row row = CurrentRow();
  if (!KeepsFetchedRow(row.values)) return false;
  Rows().insert(Rows().begin(), std::move(row));
  marks_.emplace_front(*cursor_, false);
  return true;
}

void vydmBufferedFileDataSource::TrimFront() {
  while (static_cast<int>(marks_.size()) > WindowSize()) {
    Rows().erase(Rows().begin());
    marks_.pop_front();
  }
}

void vydmBufferedFileDataSource::TrimBack() {
  while (static_cast<int>(marks_.size()) > WindowSize()) {
    Rows().pop_back();
    marks_.pop_back();
  }
}

// Whether a record follows the cursor's (the cursor moves onto it).
bool vydmBufferedFileDataSource::PeekNext() { return cursor_->FetchNext() == kFound; }
bool vydmBufferedFileDataSource::PeekPrev() { return cursor_->FetchPrev() == kFound; }

bool vydmBufferedFileDataSource::ReadFirst() {
  Rows().clear();
  marks_.clear();
  if (!cursor_) return false;
  if (const auto read = UnlessUnopened(File(), unread_, [this] { return ReadFirstOfFile(); })) return *read;
  return ShowNoRows();
}

bool vydmBufferedFileDataSource::ReadFirstOfFile() {
  const vyioReadUnit together = ReadTogether(*this, *cursor_);
  cursor_->SetReadAhead(WindowSize() + 1);
  bool more = cursor_->FetchFirst() == kFound;
  while (more && static_cast<int>(marks_.size()) < WindowSize()) {
    (void)Append();
    more = PeekNext();
  }
  SetEnds(true, !more);
  return !marks_.empty();
}

bool vydmBufferedFileDataSource::ReadLast() {
  Rows().clear();
  marks_.clear();
  if (!cursor_) return false;
  if (const auto read = UnlessUnopened(File(), unread_, [this] { return ReadLastOfFile(); })) return *read;
  return ShowNoRows();
}

bool vydmBufferedFileDataSource::ShowNoRows() {
  Rows().clear();
  marks_.clear();
  SetEnds(true, true);
  return false;
}

bool vydmBufferedFileDataSource::ReadLastOfFile() {
  const vyioReadUnit together = ReadTogether(*this, *cursor_);
  cursor_->SetReadAhead(WindowSize() + 1);
  bool more = cursor_->FetchLast() == kFound;
  while (more && static_cast<int>(marks_.size()) < WindowSize()) {
    (void)Prepend();
    more = PeekPrev();
  }
  SetEnds(!more, true);
  return !marks_.empty();
}

void vydmBufferedFileDataSource::SetWindowSize(int rows) {
  vydmDataSource::SetWindowSize(rows);
  if (static_cast<int>(marks_.size()) <= WindowSize() || IsNewRow() || IsRowChanged()) return;
  const int keep = WindowSize();
  int focus = FocusRow();
  bool droppedAtEnd = false;
  while (static_cast<int>(marks_.size()) > keep && static_cast<int>(marks_.size()) - 1 > std::max(focus, keep - 1)) {
    Rows().pop_back();
    marks_.pop_back();
    droppedAtEnd = true;
  }
  bool droppedAtStart = false;
  while (static_cast<int>(marks_.size()) > keep) {
    Rows().erase(Rows().begin());
    marks_.pop_front();
    --focus;
    droppedAtStart = true;
  }
  SetEndsReadOn(droppedAtStart, droppedAtEnd ? false : AtEnd());
  SetFocus(std::max(focus, HasFocusRow() ? 0 : -1), 0, false);
  Notify(vydmDataSourceListener::Change::Rows);
}

int vydmBufferedFileDataSource::ReadAfter(int count) {
  if (!cursor_) return 0;
  if (marks_.empty()) return ReadFirst() ? NumRows() : 0;
  const size_t shown = marks_.size();
  if (const auto added = UnlessUnopened(File(), unread_, [&] { return ReadAfterOfFile(count); })) return *added;
  // The rows read before the failure go again: the window stays as it was.
  while (marks_.size() > shown) {
    Rows().pop_back();
    marks_.pop_back();
  }
  SetEndsReadOn(false, true);
  return 0;
}

int vydmBufferedFileDataSource::ReadAfterOfFile(int count) {
  const vyioReadUnit together = ReadTogether(*this, *cursor_);
  if (marks_.back().GoTo() != kFound) return ReadFirst() ? NumRows() : 0;
  int added = 0;
  bool more = true;
  while (added < count && (more = PeekNext())) {
    if (Append()) ++added;
  }
  if (more) more = PeekNext();
  const size_t before = marks_.size();
  TrimFront();
  SetEndsReadOn(marks_.size() != before, !more);
  return added;
}

int vydmBufferedFileDataSource::ReadBefore(int count) {
  if (!cursor_) return 0;
  if (marks_.empty()) return ReadLast() ? NumRows() : 0;
  const size_t shown = marks_.size();
  if (const auto added = UnlessUnopened(File(), unread_, [&] { return ReadBeforeOfFile(count); })) return *added;
  while (marks_.size() > shown) {
    Rows().erase(Rows().begin());
    marks_.pop_front();
  }
  SetEnds(true, AtEnd());
  return 0;
}

int vydmBufferedFileDataSource::ReadBeforeOfFile(int count) {
  const vyioReadUnit together = ReadTogether(*this, *cursor_);
  if (marks_.front().GoTo() != kFound) return ReadFirst() ? NumRows() : 0;
  int added = 0;
  bool more = true;
  while (added < count && (more = PeekPrev())) {
    if (Prepend()) ++added;
  }
  if (more) more = PeekPrev();
  const size_t before = marks_.size();
  TrimBack();
  SetEnds(!more, AtEnd() && marks_.size() == before);
  return added;
}

void vydmBufferedFileDataSource::ReadFromCurrent() {
  Rows().clear();
  marks_.clear();
  bool more = true;
  Append();
  while (static_cast<int>(marks_.size()) < WindowSize() && (more = PeekNext())) Append();
  if (more) more = PeekNext();
  SetEndsStartOpen(!more);
}

bool vydmBufferedFileDataSource::AnyRowBeforeWindow() const {
  if (marks_.empty() || !cursor_) return false;
  return UnlessUnopened(File(), unread_, [this] {
           const vyioReadUnit together = ReadTogether(*this, *cursor_);
           return cursor_->AnyBefore(marks_.front());
         }).value_or(false);
}

void vydmBufferedFileDataSource::Requery() {
  const int focus = FocusRow();
  const auto read = UnlessUnopened(File(), unread_, [this] {
    if (marks_.empty() || marks_.front().GoTo() != kFound) return false;
    ReadFromCurrent();
    return true;
  });
  if (!read) {
    ShowNoRows();
    SetFocus(-1, 0, false);
    Notify(vydmDataSourceListener::Change::Rows);
    return;
  }
  if (!*read) {
    MoveToTop();
    return;
  }
  SetFocus(std::min(focus, NumRows() - 1), 0, false);
  Notify(vydmDataSourceListener::Change::Rows);
}

std::vector<int> vydmBufferedFileDataSource::IndexColumns() const {
  std::vector<int> places;
  const vyioTableInfo* table = cursor_ ? File().OpenFile()->Dictionary().Table(query_->Table()) : nullptr;
  const vyioIndexInfo* index = table ? table->Index(index_) : nullptr;
  if (!index) return places;
  for (int position : index->positions) {
    const int place = IndexForColumn(table->fields[static_cast<size_t>(position)].name);
    if (place >= 0) places.push_back(place);
  }
  return places;
}

// Every find value is a key column of a unique index, and every key column
// has one: the key names one place in the index.
bool vydmBufferedFileDataSource::IsKeyFind() const {
  const vyioIndexInfo* index = CurrentIndex();
  if (!index) return false;
  const std::vector<int> key = IndexColumns();
  if (key.size() != index->positions.size() || key.size() != FindValues().size()) return false;
  return std::all_of(FindValues().begin(), FindValues().end(), [&key](const auto& find) {
    return std::find(key.begin(), key.end(), find.first) != key.end();
  });
}

bool vydmBufferedFileDataSource::FindByKey(bool after) {
  for (const auto& [column, text] : FindValues()) {
    if (!values_[static_cast<size_t>(column)]->SetVal(text)) return false;
  }
  if (!ReadFromKey(after)) {
    // Nothing at or after the key: the source stands after its last row.
    MoveToBottom();
    return false;
  }
  SetFocus(0, 0, false);
  Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

bool vydmBufferedFileDataSource::ReadFromKey(bool after) {
  const auto found = UnlessUnopened(File(), unread_, [&] {
    const vyioReadUnit together = ReadTogether(*this, *cursor_);
    cursor_->SetReadAhead(WindowSize() + 1);
    return (after ? cursor_->FetchGT() : cursor_->FetchGE()) == kFound;
  });
  if (!found.value_or(false)) return false;
  EndNewRow();
  ClearNewValues();
  if (!UnlessUnopened(File(), unread_, [this] { return (ReadFromCurrent(), true); })) ShowNoRows();
  return true;
}

const vyioIndexInfo* vydmBufferedFileDataSource::CurrentIndex() const {
  const vyioTableInfo* table = cursor_ ? File().OpenFile()->Dictionary().Table(query_->Table()) : nullptr;
  return table ? table->Index(index_) : nullptr;
}

// A unique index answers the key's place.  Other indexes order their keys as
// stored (case counts), while the finds compare without case: a row found by
// key that does not match so is looked for by a scan.
bool vydmBufferedFileDataSource::Find(bool after) {
  if (!IsKeyFind()) return ScanFind(after);
  const bool found = FindByKey(after);
  if (CurrentIndex()->unique) return found;
  if (found && FocusRowMatchesFind(after)) return true;
  return ScanFind(after);
}

bool vydmBufferedFileDataSource::FindGE() { return Find(false); }

bool vydmBufferedFileDataSource::FindGT() { return Find(true); }

// The bound values take the focus row's new texts; false when one does not
// fit (the column and the text are kept for the caller to name).
bool vydmBufferedFileDataSource::ApplyNewValues() {
  const auto& newValues = NewValues();
  for (size_t column = 0; column < values_.size(); ++column) {
    if (!values_[column] || !newValues[column]) continue;
    if (!values_[column]->SetVal(*newValues[column]) || !values_[column]->Storable()) {
      refusedColumn_ = static_cast<int>(column);
      refusedValue_ = *newValues[column];
      return false;
    }
  }
  return true;
}

short vydmBufferedFileDataSource::SaveRow() {
  // A file the save needs that cannot be used refuses the save: the row
  // stays as typed.
  return UnlessRefused(File(), unread_, refusal_, [this] { return SaveRowToFile(); });
}

short vydmBufferedFileDataSource::SaveRowToFile() {
  refusedColumn_ = -1;
  refusedValue_.clear();
  if (!cursor_) return vydmStatusNotOpen;
  if (!HasFocusRow()) return kFound;
  (void)AtStart();  // answered for the window as it was read, before its marks change
  short status = kFound;
  short attached = kFound;
  if (IsNewRow()) {
    cursor_->Initialize();
    for (const auto& value : values_) {
      if (value) value->SetVal(QString());
    }
    if (!ApplyNewValues()) return vydmStatusBadValue;
    status = cursor_->Insert();
    // The record stands even when its attachments cannot be written: the
    // row is saved and the attachments' failure is answered.
    if (status == kFound) attached = SaveAttachments();
  } else {
    const vyioBookmark* mark = MarkOf(FocusRow());
    if (!mark) return vydmStatusNotOpen;
    status = mark->GoTo();
    if (status == kFound) status = cursor_->FetchCurrent(true);
    if (status != kFound) return status;
    if (!ApplyNewValues()) {
      (void)cursor_->Unlock();
      return vydmStatusBadValue;
    }
    status = cursor_->Update();
    (void)cursor_->Unlock();
  }
  if (status != kFound) return status;
  // The row shows what was written, and is marked where it now stands.
  const int focus = FocusRow();
  Rows()[static_cast<size_t>(focus)] = CurrentRow();
  if (IsNewRow()) {
    marks_.emplace_back(*cursor_, false);
  } else {
    marks_[static_cast<size_t>(focus)] = vyioBookmark(*cursor_, false);
  }
  FinishSave();
  return attached;
}

short vydmBufferedFileDataSource::DeleteRow() {
  return UnlessRefused(File(), unread_, refusal_, [this] { return DeleteRowFromFile(); });
}

short vydmBufferedFileDataSource::DeleteRowFromFile() {
  if (!cursor_) return vydmStatusNotOpen;
  if (IsNewRow()) {
    CancelChanges();
    return kFound;
  }
  const vyioBookmark* mark = MarkOf(FocusRow());
  if (!mark) return kFound;
  (void)AtStart();  // answered for the window as it was read, before its marks change
  short status = mark->GoTo();
  if (status == kFound) status = cursor_->Delete();
  if (status != kFound) return status;
  marks_.erase(marks_.begin() + FocusRow());
  return vydmDataSource::DeleteRow();
}

QString vydmBufferedFileDataSource::WhyRefused(short status) const {
  if (status == vydmStatusBadValue)
    return QStringLiteral("\"%1\" does not fit the column %2").arg(refusedValue_, ColHeading(refusedColumn_));
  if (!refusal_.isEmpty()) return refusal_;
  return vyioWhyNotWritten(File().Path(), vyioStatus::Convert(status));
}

bool vydmBufferedFileDataSource::MoveCursorToFocus() {
  const vyioBookmark* mark = IsNewRow() ? nullptr : MarkOf(FocusRow());
  return mark && UnlessUnopened(File(), unread_, [mark] { return mark->GoTo() == kFound; }).value_or(false);
}

const vyioDataFile& vydmBufferedFileDataSource::File() const { return files_->File(query_->Spec()); }

namespace {

// The stand-in's bookmark of a record of the file.
class vydmFileRowBookmark : public vydmBookmark {
 public:
  explicit vydmFileRowBookmark(const vyioBookmark& mark) : mark(mark) {}
  vyioBookmark mark;
};

}  // namespace

std::unique_ptr<vydmBookmark> vydmBufferedFileDataSource::GetFocusRowBookmark() const {
  const vyioBookmark* mark = IsNewRow() ? nullptr : MarkOf(FocusRow());
  return mark ? std::make_unique<vydmFileRowBookmark>(*mark) : nullptr;
}

bool vydmBufferedFileDataSource::GoToBookmark(const vydmBookmark& mark, bool notify) {
  const auto* fileMark = dynamic_cast<const vydmFileRowBookmark*>(&mark);
  if (!fileMark || !cursor_) return false;
  if (!UnlessUnopened(File(), unread_, [fileMark] { return fileMark->mark.GoTo() == kFound; }).value_or(false)) return false;
  EndNewRow();
  ClearNewValues();
  if (!UnlessUnopened(File(), unread_, [this] { return (ReadFromCurrent(), true); })) ShowNoRows();
  if (NumRows() == 0) return false;
  SetFocus(0, 0, false);
  if (notify) Notify(vydmDataSourceListener::Change::Rows);
  return true;
}

vyioStatus::Status vydmBufferedFileDataSource::AttachCondition(short handle, bool apply, bool invert,
                                                               vyioCursor::ConditionConnector connector) {
  if (!cursor_) return vyioStatus::Convert(vydmStatusNotOpen);
  const vyioStatus::Status status = cursor_->AttachCondition(handle, apply, invert, connector);
  if (status == vyioStatus::Success) conditions_.push_back({handle, apply, invert, connector});
  return status;
}

vyioStatus::Status vydmBufferedFileDataSource::DetachCondition(short handle) {
  if (!cursor_) return vyioStatus::Convert(vydmStatusNotOpen);
  std::erase_if(conditions_, [handle](const AttachedCondition& c) { return handle == 0 || c.handle == handle; });
  return cursor_->DetachCondition(handle);
}

vyioStatus::Status vydmBufferedFileDataSource::AttachRange(short handle) {
  if (!cursor_) return vyioStatus::Convert(vydmStatusNotOpen);
  const vyioStatus::Status status = cursor_->AttachRange(handle);
  if (status == vyioStatus::Success) range_ = handle;
  return status;
}

vyioStatus::Status vydmBufferedFileDataSource::DetachRange() {
  if (!cursor_) return vyioStatus::Convert(vydmStatusNotOpen);
  range_ = 0;
  return cursor_->DetachRange();
}

vyioCursor* vydmBufferedFileDataSource::FileCursor() const { return cursor_.get(); }
