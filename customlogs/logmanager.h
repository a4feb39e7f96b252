// The one door of the custom-log tasks (set-up, entry, print) to the
// custom-log files: opens the data file and the dictionary, tells whether
// their designs agree, reports and repairs what it found, and offers the
// log-level operations of the designer.
#pragma once

#include "customlogs/filemanager.h"

#include <QString>
#include <memory>

class LogDesign;
class LogDictionary;

enum LogManagerStatus : int {
  kLogFilesOpen = 0,
  kDataFileInUse = 1,        // the data file (or "SDM") is in use
  kDictionaryLocked = 2,     // the dictionary's lock is held elsewhere, or the dictionary is in use
  kDesignsDiffer = 3,        // the dictionary's designs differ from the data file's
  kDictionaryNeverUsed = 4,  // the dictionary never held a log; the data file holds designs
  kNothingOpen = 16,
  kDictionaryFailed = 17,
  kDataVersionOld = 18,      // not given here: every writer's open brings the data file up to date
  kUpgradeStopped = 19,      // the upgrade answered 15 (no message)
  kDataFileMissing = 20,
  kDataFileFailed = 21,
};

class LogManager {
 public:
  enum Mode : int { Entry = 0, Setup = 1, Print = 2 };
  static constexpr int kOpenExisting = 1;  // open kind: an existing data file directly
  static constexpr int kOpenAsking = 2;    // open kind: always the asking open
  // The id offsets of a log's tasks (log number + offset).
  static constexpr short kEntryTaskBase = 3600;
  static constexpr short kPrintTaskBase = 3700;

  LogManager(Mode mode, unsigned short taskId);
  virtual ~LogManager();
  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

  LogManagerStatus Open(int openKind);
  LogManagerStatus ReportOpenStatus();
  // Why the files did not open, for a task that says so in a text of its
  // own: which file, and what its open answered.
  QString WhyNotOpen() const;
  // Says why a write of the designs or the log file (a store, rename or
  // delete of a log, an upgrade) answered `status`: a file another program
  // held, named ("Data File Busy"), or the library's text of the status.
  void ReportWriteFailure(short status) const;
  // Why a write of the designs or the log file answered `status`, for the
  // person, without a closing stop: a file another program held, named
  // with whose program it is, or the library's words for the status.
  QString WhyNotWritten(short status) const;
  void Close();
  LogManagerStatus Status() const { return m_Status; }

  unsigned short LogCount() const;
  unsigned short Capacity() const;
  short LogName(unsigned short n, QString& name) const;
  short NewLog(const QString& name, LogDesign*& design);
  short LoadDesign(const QString& name, LogDesign*& design);
  // 0; else the dictionary's status, the design kept to be saved again and
  // the library's status of a failed write in LastDataFileStatus.
  short SaveDesign();
  void DiscardDesign();
  // 0; 6 or 7 for a name refused (LastDataFileStatus then 0: nothing was
  // written); else the library's status of a failed write, also in
  // LastDataFileStatus: the log keeps its old name.
  short RenameLog(const QString& oldName, const QString& newName);
  // 0, 6 for no such log, else the library's status of a failed write
  // (also in LastDataFileStatus): the log and its rows are kept.
  short DeleteLog(const QString& name);
  short UpgradeLogs();
  short RestoreLogs();
  void NotifyTaskListChanged();

  FileManager& Files() { return m_Files; }
  LogDictionary* CurrentDictionary() const { return m_pDictionary; }
  short LastDataFileStatus() const { return m_nLastStatus; }

 private:
  LogManagerStatus OpenFiles(int openKind);
  LogManagerStatus CompareDesigns();
  LogManagerStatus ReportInUse();
  LogManagerStatus ReportDesignsDiffer();
  LogManagerStatus ReportNeverUsed();
  LogManagerStatus ReportFailure();
  // The "Data File Busy" box, saying `why` (a sentence naming the file).
  static void ReportBusy(const QString& why);
  // Which custom-log file a write that answered 19 met held, in words,
  // without a closing stop.
  QString WhyBusy() const;
  // The file whose open failed last.
  QString FailedFile() const;
  LogManagerStatus AfterRepair(short result, int openKind);
  void TakeOutOfSecurity(unsigned short log, const QString& name);

  Mode m_Mode;
  LogManagerStatus m_Status = kNothingOpen;
  unsigned short m_nTaskId;
  short m_nLastStatus = 0;
  QString m_sRefusedLock;  // the dictionary lock's path when its file was refused
  QString m_sFailedFile;   // the file whose open failed last (empty: the data file)
  FileManager m_Files;
  LogDictionary* m_pDictionary = nullptr;
  std::unique_ptr<LogDesign> m_pDesign;
};
