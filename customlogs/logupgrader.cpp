#include "customlogs/logupgrader.h"

#include "customlogs/dictionarychange.h"
#include "customlogs/filemanager.h"
#include "customlogs/flddef.h"
#include "customlogs/upgradetransaction.h"
#include "vycommon/rundict.h"
#include "vycommon/upgradefile.h"

namespace {

short FieldOf(short file, short record, const QString& name) { return xio_num(file, 2, record, name); }

}  // namespace

LogUpgrader::LogUpgrader(FileManager* files, unsigned short taskId) : m_bOwnsFiles(files == nullptr), m_pFiles(files) {
  if (m_bOwnsFiles) {
    m_pOwnFiles = std::make_unique<FileManager>(taskId);
    m_pFiles = m_pOwnFiles.get();
  }
}

LogUpgrader::~LogUpgrader() {
  if (m_bOwnsFiles) {
    m_pFiles->CloseDataFile();
    m_pFiles->CloseDictionary();
  }
}

short LogUpgrader::OpenFiles() {
  m_nLastStatus = m_pFiles->OpenDataFile(0, 1, FileManager::kOpenExisting);
  if (m_nLastStatus != 0) return m_nLastStatus == vyioStatus::RecordLocked ? kDataFileInUse : kFailed;
  m_nLastStatus = m_pFiles->OpenDictionary(0, 1);
  if (m_nLastStatus == 0) return kDone;
  m_pFiles->CloseDataFile();
  m_pFiles->CloseDictionary();
  return m_nLastStatus == vyioStatus::RecordLocked ? kDictionaryInUse : kFailed;
}

short LogUpgrader::Upgrade() {
  if (m_bOwnsFiles)
    if (const short result = OpenFiles()) return result;
  const short dictionary = m_pFiles->DictionaryHandle();
  const short data = m_pFiles->DataFileHandle();
  xio_file_def dictionaryDef, dataDef;
  (void)xio_get_def(dictionary, dictionaryDef, 1);
  (void)xio_get_def(data, dataDef, 1);
  for (short record = 1; record <= dataDef.recordCount; ++record) {
    const short result =
        record > dictionaryDef.recordCount ? short(kDeleteEntries) : CompareRecord(dictionary, data, record);
    short status = 0;
    if (result == kUpdate) UpdateRecord(record);
    else if (result == kDeleteEntries) (void)DeleteRecords(data, record, status);
  }
  return FinishUpgrade();
}

short LogUpgrader::FinishUpgrade() {
  const QString path = FileManager::DataFilePath();
  m_pFiles->CloseDataFile();
  m_nLastStatus = x_upgrade_file(0, path, 1);
  if (m_nLastStatus == 0) return kDone;
  return m_nLastStatus == vyioStatus::FileNotOpen ? kUpgradeRefused : kFailed;
}

short LogUpgrader::CompareRecord(short dictionary, short file, short record) {
  xio_rec_def inDictionary, inFile;
  if (xio_get_rec_def(dictionary, record, inDictionary, 1) != 0 || xio_get_rec_def(file, record, inFile, 1) != 0)
    return kDeleteEntries;
  const bool dictionaryFree = inDictionary.freeFlag != 0;
  const bool fileFree = inFile.freeFlag != 0;
  if (dictionaryFree && fileFree) return kSame;
  if (dictionaryFree) return kDeleteEntries;
  if (fileFree) return kNewLog;
  // The first live field of the dictionary's log must be a field of the file's.
  short start = 0;
  for (short f = inDictionary.firstField; f < inDictionary.firstField + inDictionary.fieldCount && start == 0; ++f) {
    FldDef field;
    if (field.Read(dictionary, f) == 0 && field.IsLive()) {
      start = FieldOf(file, record, field.name);
      if (start == 0) return kDeleteEntries;  // the slot holds another log now
    }
  }
  if (start == 0) return kDeleteEntries;
  short state = kSame;
  bool listShrinks = false;
  for (short f = start; f < inFile.firstField + inFile.fieldCount; ++f) {
    FldDef field;
    if (field.Read(file, f) != 0 || !field.IsLive()) continue;
    const short other = FieldOf(dictionary, record, field.name);
    if (other == 0) {
      if (state == kSame) state = kUpdate;
      continue;
    }
    if (state == kUpdate) return kDeleteEntries;  // a field the dictionary has follows one it lacks
    if (state == kSame && !listShrinks && !field.Items().empty()) {
      FldDef target;
      if (target.Read(dictionary, other) == 0 && field.Items().size() > target.Items().size()) listShrinks = true;
    }
  }
  if (state != kSame) return state;
  return listShrinks ? short(kUpdate) : short(kSame);
}

void LogUpgrader::UpdateRecord(short record) {
  const short dictionary = m_pFiles->DictionaryHandle();
  const short data = m_pFiles->DataFileHandle();
  xio_rec_def def;
  if (xio_get_rec_def(data, record, def, 1) != 0) return;
  for (short f = def.firstField; f < def.firstField + def.fieldCount; ++f) {
    FldDef field;
    if (field.Read(data, f) != 0 || !field.IsLive()) continue;
    FldDef target;
    const short other = FieldOf(dictionary, record, field.name);
    const bool live = other != 0 && target.Read(dictionary, other) == 0 && target.IsLive();
    if (!live) (void)field.MarkDeleted(data);
    if (field.Items().size() > target.Items().size()) {
      field.TruncateItems(target.Items().size());
      (void)field.Write(data);
    }
  }
}

short LogUpgrader::DeleteRecords(short file, short record, short& status) {
  // The slot is freed inside the same transaction as its entries go, so
  // that a failure leaves both as they were.
  UpgradeTransaction transaction;
  status = transaction.Start();
  if (status != 0) return kFailed;
  RecDef def(file, static_cast<unsigned short>(record));
  if ((status = def.Refresh()) != 0 || (status = def.MarkDeleted()) != 0) return kFailed;
  status = xio_rd_first(file, record);
  while (status == 0) {
    status = xio_del_record(file, record);
    if (status == 0) status = xio_rd_next(file, record);
    // The cursor stands on no record after a delete: start from the first again.
    if (status == vyioStatus::NoSuchRecord) status = xio_rd_first(file, record);
  }
  if (status == kXioNoMoreRecords || status == vyioStatus::NoSuchRecord) {
    status = transaction.Commit();
    return status == 0 ? kDone : kFailed;
  }
  (void)transaction.Rollback();
  return kFailed;
}

short LogUpgrader::Restore() {
  if (m_bOwnsFiles)
    if (const short result = OpenFiles()) return result;
  // The designs go back into the dictionary all together or not at all: a
  // dictionary holding some of them would pass for the company's designs.
  DictionaryChange change(FileManager::kDesignGroup);
  m_nLastStatus = change.Start();
  if (m_nLastStatus == 0) m_nLastStatus = CopyDesigns();
  if (m_nLastStatus == 0) m_nLastStatus = change.Commit();
  if (m_nLastStatus == 0) return kDone;
  change.Rollback();
  if (LogDictionary* definitions = m_pFiles->DictionaryDefinitions()) definitions->Refresh();
  return kFailed;
}

short LogUpgrader::CopyDesigns() {
  const short data = m_pFiles->DataFileHandle();
  const short dictionary = m_pFiles->DictionaryHandle();
  xio_file_def def;
  (void)xio_get_def(data, def, 1);
  for (short header = 1; header <= def.headerCount; ++header) {
    vyio_head_def head;
    if (vyio_get_head_def(data, header, head) == 0)
      if (const short status = CopyFields(head.firstField, head.fieldCount)) return status;
  }
  for (short record = 1; record <= def.recordCount; ++record) {
    RecDef slot(data, static_cast<unsigned short>(record));
    if (slot.Refresh() != 0) continue;
    if (const short status = slot.WriteTo(dictionary)) return status;
    if (slot.InUse())
      if (const short status = CopyFields(slot.Definition().firstField, slot.Definition().fieldCount)) return status;
  }
  return 0;
}

short LogUpgrader::CopyFields(short first, short count) {
  const short data = m_pFiles->DataFileHandle();
  const short dictionary = m_pFiles->DictionaryHandle();
  for (short f = first; f < first + count; ++f) {
    xio_fld_def field;
    if (xio_get_fld_def(data, f, field, 1, false) != 0 || !field.userDefined || field.deleted != 0) continue;
    if (const short status = xio_add_field(dictionary, field)) return status;
    // A List field's items live in its item field, a field of the whole file.
    const short itemField = xio_num(data, 1, 1, ItemFieldName(field.name));
    xio_fld_def items;
    if (itemField == 0 || xio_get_fld_def(data, itemField, items, 1, false) != 0) continue;
    const short itemCount = items.itemCount;
    if (xio_num(dictionary, 1, 1, items.name) == 0)
      if (const short status = xio_add_field(dictionary, items)) return status;
    const short target = xio_num(dictionary, 1, 1, items.name);
    for (short i = 1; i <= itemCount; ++i) {
      QString abbreviation, text;
      if (vyio_get_item_alpha(data, itemField, i, abbreviation, text) != 0) continue;
      if (const short status = xio_add_item_alpha(dictionary, target, abbreviation, text)) return status;
    }
  }
  return 0;
}

// ---- the hook in the suite's upgrade

namespace {

// Runs inside the upgrade of the custom-log data file, before its tables
// change: the entries of logs that were deleted, or whose slot another log
// took, go.  A nonzero answer stops the upgrade and undoes it.
short UpgradeCustomLogFile(short oldFile, short newFile) {
  FileManager files(0);
  if (files.OpenDictionary(1, 0) != 0) return 0;
  LogDictionary* dictionary = files.DictionaryDefinitions();
  xio_file_def def;
  if (xio_get_def(oldFile, def, 1) != 0) return 0;
  if (!dictionary->IsUnused()) {
    for (short record = 1; record <= def.recordCount; ++record) {
      if (LogUpgrader::CompareRecord(files.DictionaryHandle(), oldFile, record) != LogUpgrader::kDeleteEntries) continue;
      short status = 0;
      if (LogUpgrader::DeleteRecords(oldFile, record, status) != LogUpgrader::kDone) return status ? status : 1;
    }
    return 0;
  }
  // A dictionary that never held a log would take every design the file
  // holds, and its entries' values, out of it: those designs go back into
  // the dictionary first (LogUpgrader::Restore), so the upgrade stops here.
  (void)newFile;
  return LogDictionary(oldFile).LogCount() > 0 ? short(LogUpgrader::kUpgradeRefused) : short(0);
}

}  // namespace

extern "C" short qzl_upgrade_callback(UpgradeCallInfo* info) {
  if (!info || info->stage != 1 || info->recordType != 1) return 0;
  return UpgradeCustomLogFile(info->oldFile, info->newFile);
}
