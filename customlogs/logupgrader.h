// The two repairs of the custom-log files: the data file brought up to the
// dictionary's designs (Upgrade), and designs that only the data file still
// holds put back into the dictionary (Restore).
#pragma once

#include <memory>

class FileManager;
class LogDictionary;

class LogUpgrader {
 public:
  // Results of CompareRecord: what becomes of a log's entries.
  enum Comparison : short { kSame = 0, kUpdate = 1, kNewLog = 2, kDeleteEntries = 3 };
  // Results of the repairs.
  enum Result : short { kDone = 0, kDataFileInUse = 1, kDictionaryInUse = 2, kUpgradeRefused = 19, kFailed = 21 };

  // With no file manager the upgrader opens both files itself (and closes
  // them when it goes away).
  LogUpgrader(FileManager* files, unsigned short taskId);
  virtual ~LogUpgrader();
  LogUpgrader(const LogUpgrader&) = delete;
  LogUpgrader& operator=(const LogUpgrader&) = delete;

  short Upgrade();
  short Restore();
  short LastDataFileStatus() const { return m_nLastStatus; }

  static short CompareRecord(short dictionary, short file, short record);
  // Deletes every entry of a record type in one transaction, after freeing
  // its definition; 0, or kFailed with the library's status in `status`.
  static short DeleteRecords(short file, short record, short& status);
  void UpdateRecord(short record);

 private:
  short OpenFiles();
  short FinishUpgrade();
  // The first failing write's status; 0 when every design was copied.
  short CopyDesigns();
  short CopyFields(short first, short count);

  short m_nLastStatus = 0;
  bool m_bOwnsFiles = false;
  std::unique_ptr<FileManager> m_pOwnFiles;
  FileManager* m_pFiles;
};

// The custom-log file's hook in the suite's upgrade of data files (found by
// name); always 0.
struct UpgradeCallInfo;
extern "C" short qzl_upgrade_callback(UpgradeCallInfo* info);
