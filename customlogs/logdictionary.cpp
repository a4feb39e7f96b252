/*
 * Holds the record definitions of one data file in memory and runs the log-level operations on
 * them. A lookup walks the slots of m_Records, in slot order. An operation that changes a log
 * works on a copy of its slot, writes the copy through AsOneChange and puts it into m_Records only
 * after the commit. When a write fails, AsOneChange rolls the file back and reads the slots again,
 * so memory and file go on agreeing.
 */
#include "customlogs/logdictionary.h"

#include "customlogs/logdesign.h"

#include <algorithm>

LogDictionary::LogDictionary(short file, short group) : m_nFile(file), m_nGroup(group) {
  // When the definition of the file cannot be read there are no slots: Capacity is 0, FindLog
  // finds nothing and StoreDesign returns kNoFreeSlot.
  if (xio_get_def(file, m_FileDef, 1) != 0) return;
  // Record numbers start at 1 and each one gets a slot, even when its Refresh fails, so record r
  // is always m_Records[r - 1]. StoreDesign depends on that.
  for (short record = 1; record <= m_FileDef.recordCount; ++record) {
    RecDef def(file, static_cast<unsigned short>(record));
    (void)def.Refresh();
    m_Records.push_back(def);
  }
}

void LogDictionary::Refresh() {
  for (RecDef& record : m_Records) (void)record.Refresh();
}

template <class Write>
short LogDictionary::AsOneChange(Write write) {
  DictionaryChange change(m_nGroup);
  short status = change.Start();
  try {
    // An abort exception becomes a status here, so that the rollback below runs for it too.
    if (status == 0) status = write();
  } catch (const x_abort_exception&) {
    status = vyioStatus::Failed;  // a failing disk under a write of rows
  }
  if (status == 0) status = change.Commit();
  if (status != 0) {
    // The slots are refreshed in place, so a RecDef pointer the caller took before the change
    // still points to its slot.
    change.Rollback();
    Refresh();
  }
  m_nLastFileStatus = status;
  return status;
}

short LogDictionary::LogCount() const {
  return static_cast<short>(std::count_if(m_Records.begin(), m_Records.end(), [](const RecDef& r) { return r.InUse(); }));
}

RecDef* LogDictionary::LogAt(unsigned short n) {
  unsigned short counted = 0;
  // Only slots in use are counted: with slots 1 and 3 in use, n = 2 gives slot 3, and n = 0
  // matches none.
  for (auto& record : m_Records)
    if (record.InUse() && ++counted == n) return &record;
  return nullptr;
}

RecDef* LogDictionary::FindLog(const QString& name) {
  for (auto& record : m_Records)
    if (record.InUse() && record.Name().compare(name, Qt::CaseInsensitive) == 0) return &record;
  return nullptr;
}

short LogDictionary::GetLogName(unsigned short n, QString& name) {
  const RecDef* record = LogAt(n);
  name = record ? record->Name() : QString();
  return record ? kLogOk : kNoSuchLogNumber;
}

unsigned short LogDictionary::GetLogNumber(const QString& name) {
  const RecDef* record = FindLog(name);
  return record ? record->Record() : 0;
}

short LogDictionary::RenameLog(const QString& oldName, const QString& newName) {
  RecDef* record = FindLog(oldName);
  if (!record || newName.isEmpty() || newName.size() > kLongestLogName || !HasOnlyNameCharacters(newName))
    return kBadLogName;
  const RecDef* holder = FindLog(newName);
  // The log may hold the new name itself, since names compare without case: "Daily" can become
  // "DAILY".
  if (holder && holder != record) return kLogNameTaken;
  RecDef renamed = *record;
  renamed.SetName(newName);
  if (AsOneChange([&renamed] { return renamed.Write(); }) != 0) return kBadLogName;
  *record = renamed;
  return kLogOk;
}

short LogDictionary::DeleteLog(const QString& name) {
  RecDef* record = FindLog(name);
  if (!record) return kBadLogName;
  RecDef freed = *record;
  if (const short status = AsOneChange([&freed] { return freed.MarkDeleted(); })) return status;
  *record = freed;
  return kLogOk;
}

short LogDictionary::LoadDesign(LogDesign& design) {
  RecDef* record = FindLog(design.Name());
  if (!record) return kBadLogName;
  return record->LoadInto(design);
}

short LogDictionary::StoreDesign(LogDesign& design) {
  RecDef* record = nullptr;
  const unsigned short number = design.LogNumber();
  // A number within the slots picks its slot directly; 0 or a number past the end takes the first
  // slot not in use. With 20 slots, 20 gives m_Records[19] and 21 searches.
  if (number > 0 && number <= m_Records.size()) {
    record = &m_Records[number - 1];
  } else {
    auto free = std::find_if(m_Records.begin(), m_Records.end(), [](const RecDef& r) { return !r.InUse(); });
    if (free == m_Records.end()) return kNoFreeSlot;
    record = &*free;
  }
  // The columns that get their field names now lose them again when the
  // store fails.
  std::vector<LogColumn*> unnamed;
  for (unsigned short n = 1; n <= design.ColumnCount(LogDesign::kAllColumns); ++n)
    if (LogColumn* column = design.ColumnAt(n, LogDesign::kAllColumns); column->FieldName().isEmpty()) unnamed.push_back(column);
  // Set before the write because StoreFrom is handed the design; the failure branch puts the old
  // number back.
  design.SetLogNumber(record->Record());
  RecDef stored = *record;
  const short status = AsOneChange([&stored, &design] {
    // Fields a deleted log left live in a free slot are no columns of the new log.
    if (!stored.InUse())
      if (const short cleared = stored.DeleteLiveFields()) return cleared;
    return stored.StoreFrom(design);
  });
  if (status != 0) {
    design.SetLogNumber(number);
    for (LogColumn* column : unnamed) column->SetFieldName(QString());
    return status;
  }
  *record = stored;
  return kLogOk;
}

bool LogDictionary::IsUnused() const {
  return std::none_of(m_Records.begin(), m_Records.end(),
                      [](const RecDef& r) { return r.InUse() || r.IsDeletedLog(); });
}

bool LogDictionary::SameLayout(const LogDictionary& other) const {
  if (this == &other) return true;
  if (LogCount() != other.LogCount() || m_Records.size() != other.m_Records.size()) return false;
  // Slots are compared by position, so the same logs in different slots are not the same layout.
  for (size_t i = 0; i < m_Records.size(); ++i)
    if (!m_Records[i].SameAs(other.m_Records[i])) return false;
  return true;
}
