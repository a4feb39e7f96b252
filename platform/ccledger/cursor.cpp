/*
 * Binds a record object's columns to a table cursor and turns a relation to another cursor, or a
 * record's own values, into column-equals-value lists that the inherited fetch and exists calls
 * use. Relations take their values from the other cursor's row buffer, the record forms from the
 * record object. Where no list can be built, a fetch answers Failed and a validity check false.
 * The remaining methods carry the current row, its notes and its file links into another data
 * file.
 */
#include "ccledger/cursor.h"

#include "vycommon/attachments.h"
#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"

ccCursor::ccCursor(ccRecData* record, const vyioDataFile& file, short tableId, short indexId)
    : vyioCursor(file, tableId, indexId), record_(nullptr) {
  SetRecord(record);
}

void ccCursor::SetRecord(ccRecData* record) {
  // The old record's columns must go first, or they would stay attached beside the new ones; a
  // null record leaves none attached.
  DetachColumns();
  record_ = record;
  if (record_)
    for (const auto& [id, value] : record_->Columns()) AttachColumn(id, *value);
}

ccCursor::~ccCursor() = default;

// Works in either direction: with a relation from table 1 to table 4, a cursor on 4 matches its
// "to" column against the other's "from" value, and a cursor on 1 the reverse. When both ends are
// the same table, the first branch wins.
bool ccCursor::RelationEqual(const ccCursor& other, const ccRelSpec& relation, std::vector<Equal>& equal) const {
  QString mine, theirs;
  if (relation.ToTable() == TableID() && relation.FromTable() == other.TableID()) {
    mine = relation.ToColumn();
    theirs = relation.FromColumn();
  } else if (relation.FromTable() == TableID() && relation.ToTable() == other.TableID()) {
    mine = relation.FromColumn();
    theirs = relation.ToColumn();
  } else {
    return false;
  }
  const int here = PositionOf(mine);
  const int there = other.PositionOf(theirs);
  if (here < 0 || there < 0) return false;
  equal = {Equal{here, other.BufferValue(there)}};
  return true;
}

bool ccCursor::RecordEqual(const ccRecData& record, std::vector<Equal>& equal) const {
  equal.clear();
  const auto* table = OpenFile() && OpenFile()->IsOpen() ? OpenFile()->Dictionary().Table(TableID()) : nullptr;
  const vyioIndexInfo* index = table ? table->Index(IndexID()) : nullptr;
  if (!index) return false;
  for (int position : index->positions) {
    const vyData* value = record.Column(table->fields[static_cast<size_t>(position)].name);
    // Only an unbroken run of leading index columns counts: for an index on A, B, C and a record
    // without B, the list holds A alone.
    if (!value) break;
    vyioValue stored;
    value->Store(stored);
    equal.push_back(Equal{position, stored});
  }
  return !equal.empty();
}

vyioStatus::Status ccCursor::FetchFirstOf(const ccCursor& other, const ccRelSpec& relation, bool lock) {
  std::vector<Equal> equal;
  if (!RelationEqual(other, relation, equal)) return vyioStatus::Failed;
  return FetchFirstWhere(equal, lock);
}

// The match value is read again from the other cursor's buffer on each call, so that cursor must
// stay on its row throughout the loop.
vyioStatus::Status ccCursor::FetchNextOf(const ccCursor& other, const ccRelSpec& relation, bool lock) {
  std::vector<Equal> equal;
  if (!RelationEqual(other, relation, equal)) return vyioStatus::Failed;
  return FetchNextWhere(equal, lock);
}

vyioStatus::Status ccCursor::FetchFirstOf(const ccRecData& record, bool lock) {
  std::vector<Equal> equal;
  if (!RecordEqual(record, equal)) return vyioStatus::Failed;
  return FetchFirstWhere(equal, lock);
}

vyioStatus::Status ccCursor::FetchNextOf(const ccRecData& record, bool lock) {
  std::vector<Equal> equal;
  if (!RecordEqual(record, equal)) return vyioStatus::Failed;
  return FetchNextWhere(equal, lock);
}

bool ccCursor::IsDataValid(const ccRecData& record) const {
  const auto* table = OpenFile() && OpenFile()->IsOpen() ? OpenFile()->Dictionary().Table(TableID()) : nullptr;
  if (!table) return false;
  QStringList ids = record.IdColumnList();
  // A record that names no id columns is checked by the columns of index 0. Unlike in RecordEqual,
  // one missing column fails the whole check.
  if (ids.isEmpty() && table->Index(0))
    for (int position : table->Index(0)->positions) ids << table->fields[static_cast<size_t>(position)].name;
  std::vector<Equal> equal;
  for (const QString& id : ids) {
    const vyData* value = record.Column(id);
    const int position = PositionOf(id);
    if (!value || position < 0) return false;
    vyioValue stored;
    value->Store(stored);
    equal.push_back(Equal{position, stored});
  }
  return !equal.empty() && ExistsWhere(equal);
}

bool ccCursor::IsRelFromValid(const ccCursor& other, const ccRelSpec& relation) const {
  std::vector<Equal> equal;
  return RelationEqual(other, relation, equal) && ExistsWhere(equal);
}

// The mirror of IsRelFromValid: this cursor supplies the value and the other cursor's table is
// searched.
bool ccCursor::IsRelToValid(const ccCursor& other, const ccRelSpec& relation) const {
  std::vector<Equal> equal;
  return other.RelationEqual(*this, relation, equal) && other.ExistsWhere(equal);
}

vyioStatus::Status ccCursor::CopyRecord(const vyioDataFile& target) const { return InsertInto(target); }

vyioStatus::Status ccCursor::TransferNotes(const vyioDataFile& target, bool append) const {
  if (!HasCurrent()) return vyioStatus::NoCurrentRecord;
  vyioAttachments source(*this);
  const auto read = source.Fetch(false);
  // A source without notes is no error; it goes on as empty, so a replacing copy then blanks the
  // target's text.
  if (read != vyioStatus::Success && read != vyioStatus::NotFound) return read;

  // The record with the same primary key in the target file.
  ccCursor there(nullptr, target, TableID(), 0);
  const auto* table = OpenFile()->Dictionary().Table(TableID());
  const vyioIndexInfo* primary = table ? table->Index(0) : nullptr;
  if (!primary) return vyioStatus::Failed;
  for (int position : primary->positions)
    there.SetBufferValue(there.PositionOf(table->fields[static_cast<size_t>(position)].name), BufferValue(position));
  // The row must already exist in the target file; any non-zero status ends the transfer.
  if (const auto status = there.SeekEQ()) return status;
  vyioAttachments destination(there);
  if (const auto status = destination.Fetch(true); status != vyioStatus::Success) return status;
  if (!append) {
    destination.Notes().SetText(source.Notes().Text());
    destination.FileLinks().Clear();
  } else if (!source.Notes().Text().isEmpty()) {
    const QString before = destination.Notes().Text();
    // Appending "B" to "A" gives "A", a line break, then "B"; an empty side adds no break.
    destination.Notes().SetText(before.isEmpty() ? source.Notes().Text()
                                                 : before + QStringLiteral("\r\n") + source.Notes().Text());
  }
  for (const auto& link : source.FileLinks().Links()) destination.FileLinks().Append(link.link, link.extra);
  return destination.Write();
}

vyioStatus::Status ccCursor::CopyNotes(const vyioDataFile& target) const { return TransferNotes(target, false); }
vyioStatus::Status ccCursor::AppendNotes(const vyioDataFile& target) const { return TransferNotes(target, true); }

vyioStatus::Status ccCursor::MoveRecord(const vyioDataFile& target) {
  if (!HasCurrent()) return vyioStatus::NoCurrentRecord;
  // The order matters: CopyNotes looks up the copied row in the target, and deleting last keeps
  // the source row when either copy fails.
  if (const auto status = CopyRecord(target)) return status;
  if (const auto status = CopyNotes(target)) return status;
  return Delete();
}
