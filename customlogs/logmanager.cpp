#include "customlogs/logmanager.h"

#include "customlogs/dictionarychange.h"
#include "customlogs/logcolumntype.h"
#include "customlogs/logdesign.h"
#include "customlogs/logdictionary.h"
#include "customlogs/logupgrader.h"
#include "hqm/ioerror.h"
#include "hqm/rcstring.h"
#include "mfc/vygetapp.h"
#include "mfc/vytask.h"
#include "suite/datafolder.h"
#include "suite/messageservice.h"
#include "vycommon/busyfiles.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"
#include "vycommon/suitelog.h"

namespace {

constexpr int kHelpMajor = 605;
constexpr UINT kMessageInUse = 100;
constexpr UINT kMessageDesignsChanged = 1;
constexpr UINT kMessageUpdateSystem = 105;
constexpr UINT kStringData = 1138;
constexpr UINT kStringRestricted = 1140;
constexpr UINT kStringIoError = 1141;
constexpr UINT kStringCorrupt = 1142;
constexpr UINT kStringLockRefused = 1161;
// "Cannot Open Data File": a file that something other than a plain file of
// one name keeps from being opened (#file path#, #reason#).
constexpr UINT kStringFileNotOpened = 1173;
// "Data File Busy": a custom-log file another program held past the wait
// (#reason# names it).
constexpr UINT kStringFileBusy = 1174;
constexpr char kTaskListChanged[] = "TaskInfo.Changed.QZ.CustomLogs";

LogManagerStatus DataFileStatus(short status) {
  switch (status) {
    case 0: return kLogFilesOpen;
    case vyioStatus::RecordLocked: return kDataFileInUse;
    case vyioStatus::FileNotOpen: return kDataFileMissing;
    default: return kDataFileFailed;
  }
}

LogManagerStatus DictionaryStatus(short status) {
  switch (status) {
    case 0: return kLogFilesOpen;
    case vyioStatus::RecordLocked: return kDictionaryLocked;
    case vyioStatus::PathNotFound: return kDictionaryFailed;
    default: return kDataFileFailed;
  }
}

}  // namespace

LogManager::LogManager(Mode mode, unsigned short taskId) : m_Mode(mode), m_nTaskId(taskId), m_Files(taskId) {}

LogManager::~LogManager() {
  m_pDesign.reset();
  Close();
}

void LogManager::Close() {
  m_Files.CloseDataFile();
  m_Files.CloseDictionary();
  m_Files.GlobalFile().Close();
  m_pDictionary = nullptr;
  m_Status = kNothingOpen;
}

LogManagerStatus LogManager::OpenFiles(int openKind) {
  const bool print = m_Mode == Print;
  const bool setup = m_Mode == Setup;
  m_sFailedFile.clear();
  m_nLastStatus = m_Files.OpenDataFile(print || setup ? 0 : 1, setup ? 1 : 0, static_cast<unsigned>(openKind));
  LogManagerStatus status = DataFileStatus(m_nLastStatus);
  if (status != kLogFilesOpen || print) return status;
  m_nLastStatus = m_Files.OpenGlobalFile();
  if ((status = DataFileStatus(m_nLastStatus)) != kLogFilesOpen) {
    m_sFailedFile = vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QStringLiteral("SDM")));
    return status;
  }
  m_nLastStatus = setup ? m_Files.OpenDictionary(0, 1) : m_Files.OpenDictionary(1, 0);
  m_sRefusedLock = m_Files.RefusedLockPath();
  if (m_nLastStatus != 0) m_sFailedFile = vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName));
  return DictionaryStatus(m_nLastStatus);
}

LogManagerStatus LogManager::CompareDesigns() {
  LogDictionary* dictionary = m_Files.DictionaryDefinitions();
  LogDictionary* data = m_Files.DataFileDictionary();
  if (!dictionary || !data) return kLogFilesOpen;  // a print run reads the designs of the data file
  // An older data version needs no look here: every writer's open brings the
  // data file up to its kind's version, and the host converts a folder of an
  // older version before any task runs.
  if (dictionary->SameLayout(*data)) return kLogFilesOpen;
  if (dictionary->IsUnused()) return data->IsUnused() ? kDesignsDiffer : kDictionaryNeverUsed;
  return kDesignsDiffer;
}

LogManagerStatus LogManager::Open(int openKind) {
  LogManagerStatus status = OpenFiles(openKind);
  if (status == kLogFilesOpen) status = CompareDesigns();
  if (status == kDesignsDiffer && m_Mode == Setup) status = kLogFilesOpen;  // the designer upgrades afterwards
  if (status != kLogFilesOpen) {
    Close();
    m_Status = status;
    return status;
  }
  if (m_Mode != Setup) m_Files.CloseDictionary();
  m_pDictionary = m_Mode == Setup ? m_Files.DictionaryDefinitions() : m_Files.DataFileDictionary();
  m_Status = kLogFilesOpen;
  return m_Status;
}

// ---- reporting and repairs

LogManagerStatus LogManager::ReportOpenStatus() {
  switch (m_Status) {
    case kDataFileInUse:
    case kDictionaryLocked: return ReportInUse();
    case kDesignsDiffer: return ReportDesignsDiffer();
    case kDictionaryNeverUsed: return ReportNeverUsed();
    case kDataFileMissing: return m_Status;
    case kLogFilesOpen: return kLogFilesOpen;
    default: return ReportFailure();
  }
}

LogManagerStatus LogManager::ReportInUse() {
  hqmRCString message("Phrasebank");
  message.Set(kMessageInUse);
  (void)message.DisplayWithHelp(hqmStyleError, kHelpMajor, static_cast<int>(kMessageInUse));
  const QString text = message.Get();
  const int lineBreak = text.indexOf(u'\n');
  if (lineBreak > 0)
    (void)x_log(QStringLiteral("%1 (QZ%2)").arg(text.left(lineBreak)).arg(kMessageInUse), static_cast<short>(m_nTaskId));
  return m_Status;
}

LogManagerStatus LogManager::AfterRepair(short result, int openKind) {
  if (result == LogUpgrader::kDone) return Open(openKind);
  if (result == LogUpgrader::kUpgradeRefused) return static_cast<LogManagerStatus>(result);
  ReportWriteFailure(m_nLastStatus);
  return static_cast<LogManagerStatus>(result);
}

void LogManager::ReportWriteFailure(short status) const {
  if (status == vyioStatus::TransactionActive) {
    QString why = WhyBusy() + u'.';
    why[0] = why[0].toUpper();
    ReportBusy(why);
    return;
  }
  (void)xio_io_error(0, status);
}

QString LogManager::WhyNotWritten(short status) const {
  if (status == vyioStatus::TransactionActive) return WhyBusy();
  return vyioStatus::Describe(vyioStatus::Convert(status != 0 ? status : short(vyioStatus::Failed)));
}

void LogManager::ReportBusy(const QString& why) {
  hqmRCString message("Tallykit");
  message.Set(kStringFileBusy, why);
  (void)message.Display(hqmStyleError);
}

QString LogManager::WhyBusy() const {
  // The files a design change or an upgrade writes, the designs' first.
  const QStringList files = {vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName)), FileManager::DataFilePath(),
                             vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QStringLiteral("SDM")))};
  const QString held = vyioBusyFileAmong(files);
  if (!held.isEmpty()) return vyioWhyBusy(held);
  // Let go since: which one held it can no longer be told.
  return QStringLiteral("one of the custom-log files \"%1\" was busy: another program was writing it, or a write of "
                        "this program's still held it; try again once it is done")
      .arg(files.join(QStringLiteral("\", \"")));
}

LogManagerStatus LogManager::ReportDesignsDiffer() {
  hqmRCString message("Phrasebank");
  message.Set(kMessageDesignsChanged);
  if (message.DisplayWithHelp(hqmStyleOKCancel, kHelpMajor, static_cast<int>(kMessageDesignsChanged)) != hqmAnswerOK)
    return kDesignsDiffer;
  return AfterRepair(UpgradeLogs(), kOpenExisting);
}

LogManagerStatus LogManager::ReportNeverUsed() {
  // The host runs only in data folders (it refuses any other folder), so the
  // folder is always a "data" folder, never a "company" one.
  hqmRCString message("Phrasebank");
  message.Set(kMessageUpdateSystem, hqmRCString("Tallykit").Get(kStringData));
  const int answer = message.DisplayWithHelp(hqmStyleYesNoCancel, kHelpMajor, static_cast<int>(kMessageUpdateSystem));
  // Only a plain No empties the data file; any answer but Yes or No keeps both files.
  if (answer != hqmAnswerYes && answer != hqmAnswerNo) return kDictionaryNeverUsed;
  short result = LogUpgrader::kDone;
  if (answer == hqmAnswerYes) {
    result = RestoreLogs();
  } else {
    m_nLastStatus = m_Files.RecreateDataFile();
    if (m_nLastStatus != 0) result = LogUpgrader::kFailed;
  }
  NotifyTaskListChanged();
  return AfterRepair(result, kOpenAsking);
}

namespace {

// What stands in the way of the files a log's open opens (the log file,
// the suite's global file, the dictionary), as the layer tells it for the
// first of them it can tell of: a link or no file at all at a name the file
// is opened through, a journal of another user's, whose file it is and what
// to change.  Empty when it can tell of none.
QString WhatStandsInTheWay() {
  const QString globalFile = vyioFileKinds::FileName(QStringLiteral("SDM"));
  const QString paths[] = {FileManager::DataFilePath(), vyPath::Dictionaries(QLatin1String(kDictionaryFileName)),
                           globalFile.isEmpty() ? QString() : vyPath::Join(vyPath::DataFolder(), globalFile)};
  for (const QString& path : paths) {
    const QString why = path.isEmpty() ? QString() : vyioInTheWay(path);
    if (!why.isEmpty()) return why;
  }
  return {};
}

// The path of a data file that cannot be opened or written, and, below it,
// what stands in its way when the layer can tell.
QString WithWhatStandsInTheWay(const QString& path) {
  const QString why = WhatStandsInTheWay();
  return why.isEmpty() ? path : path + QStringLiteral("\n\n") + why;
}

}  // namespace

QString LogManager::FailedFile() const {
  return m_sFailedFile.isEmpty() ? FileManager::DataFilePath() : m_sFailedFile;
}

QString LogManager::WhyNotOpen() const {
  const QString path = FailedFile();
  return QStringLiteral("The custom-log file %1 cannot be opened: %2")
      .arg(path, vysuite::WhyDataFileNotOpened(path, vyioStatus::Convert(m_nLastStatus)));
}

LogManagerStatus LogManager::ReportFailure() {
  const QString path = FailedFile();
  if (m_nLastStatus == vyioStatus::TransactionActive) {
    ReportBusy(vyioBusySentence(path));
    return m_Status;
  }
  hqmRCString message("Tallykit");
  if (!m_sRefusedLock.isEmpty())
    message.Set(kStringLockRefused, m_sRefusedLock);
  else if (m_nLastStatus == vyioStatus::ReadOnly || m_nLastStatus == vyioStatus::WriteProtected)
    message.Set(kStringRestricted, WithWhatStandsInTheWay(path));
  else if (m_nLastStatus == vyioStatus::NotDataFile)
    message.Set(kStringCorrupt, path);
  else if (m_nLastStatus == vyioStatus::NotPlainFile)
    message.Set(kStringFileNotOpened, path, WhatStandsInTheWay());
  else
    message.Set(kStringIoError, vyioStatus::Describe(vyioStatus::Convert(m_nLastStatus)), path);
  (void)message.Display(hqmStyleError);
  return m_Status;
}

// ---- logs and designs

unsigned short LogManager::LogCount() const {
  return m_pDictionary ? static_cast<unsigned short>(m_pDictionary->LogCount()) : 0;
}

unsigned short LogManager::Capacity() const { return m_pDictionary ? m_pDictionary->Capacity() : 0; }

short LogManager::LogName(unsigned short n, QString& name) const {
  if (!m_pDictionary) {
    name.clear();
    return kNoSuchLogNumber;
  }
  return m_pDictionary->GetLogName(n, name);
}

short LogManager::NewLog(const QString& name, LogDesign*& design) {
  design = nullptr;
  if (name.isEmpty() || name.size() > kLongestLogName || !HasOnlyNameCharacters(name)) return kBadLogName;
  if (m_pDictionary && m_pDictionary->HasLog(name)) return kLogNameTaken;
  if (LogCount() >= Capacity()) return kNoFreeSlot;
  m_pDesign = std::make_unique<LogDesign>(name, &m_Files);
  design = m_pDesign.get();
  return kLogOk;
}

short LogManager::LoadDesign(const QString& name, LogDesign*& design) {
  design = nullptr;
  auto loaded = std::make_unique<LogDesign>(name, &m_Files);
  if (!m_pDictionary || m_pDictionary->LoadDesign(*loaded) != kLogOk) {
    m_pDesign.reset();
    return kBadLogName;
  }
  m_pDesign = std::move(loaded);
  design = m_pDesign.get();
  return kLogOk;
}

short LogManager::SaveDesign() {
  if (m_pDesign && m_pDictionary) {
    const bool existed = m_pDictionary->HasLog(m_pDesign->Name());
    const short status = m_pDictionary->StoreDesign(*m_pDesign);
    if (status != 0) {
      // Nothing was stored: the design stays, to be stored again.
      if (m_pDictionary->LastFileStatus() != 0) m_nLastStatus = m_pDictionary->LastFileStatus();
      return status;
    }
    if (!existed) {
      // The slot may have held a log whose delete ended before its rights went.
      TakeOutOfSecurity(m_pDesign->LogNumber(), m_pDesign->Name());
      NotifyTaskListChanged();
    }
  }
  m_pDesign.reset();
  return kLogOk;
}

void LogManager::DiscardDesign() { m_pDesign.reset(); }

short LogManager::RenameLog(const QString& oldName, const QString& newName) {
  LogDictionary* dictionary = m_Files.DictionaryDefinitions();
  if (const short status = dictionary ? dictionary->RenameLog(oldName, newName) : short(kBadLogName)) {
    m_nLastStatus = dictionary ? dictionary->LastFileStatus() : short(0);
    return status;
  }
  if (LogDictionary* data = m_Files.DataFileDictionary()) (void)data->RenameLog(oldName, newName);
  NotifyTaskListChanged();
  return kLogOk;
}

short LogManager::DeleteLog(const QString& name) {
  const unsigned short log = m_pDictionary ? m_pDictionary->GetLogNumber(name) : 0;
  if (log == 0) return kBadLogName;
  // The design held is used only when it is this log's: the designer's own
  // log goes with the design it shows.  Any other design held is left as it
  // is (after the designer deleted its log, that log's design is still held).
  std::unique_ptr<LogDesign> loaded;
  // Names are compared as the dictionary finds logs, whatever their case.
  const bool holdsThisLog = m_pDesign && m_pDesign->Name().compare(name, Qt::CaseInsensitive) == 0;
  LogDesign* design = holdsThisLog ? m_pDesign.get() : nullptr;
  if (!design) {
    loaded = std::make_unique<LogDesign>(name, &m_Files);
    if (m_pDictionary->LoadDesign(*loaded) != kLogOk) return kBadLogName;
    design = loaded.get();
  }
  // The design rows and the log go together, or neither does.
  DictionaryChange change(m_Files.GlobalFile().TransactionGroup());
  short status = change.Start();
  if (status == 0 && !design->DeleteOrder()) status = design->OrderFailure();
  if (status == 0 && (status = m_pDictionary->DeleteLog(name)) == kLogOk) status = change.Commit();
  if (status != kLogOk) {
    change.Rollback();
    m_pDictionary->Refresh();
    m_nLastStatus = status;
    return status;
  }
  if (design == m_pDesign.get()) m_pDesign.reset();
  TakeOutOfSecurity(log, name);
  NotifyTaskListChanged();
  return kLogOk;
}

void LogManager::TakeOutOfSecurity(unsigned short log, const QString& name) {
  // A later log in the same slot gets the same entry task id: it must not
  // inherit this log's rights.  The print task keeps its rights.
  (void)vyTask(kEntryTaskBase + log, name).RemoveFromSecurity();
}

short LogManager::UpgradeLogs() {
  vyWaitCursor wait;
  LogUpgrader upgrader(m_Files.DataFileHandle() != 0 ? &m_Files : nullptr, m_nTaskId);
  const short result = upgrader.Upgrade();
  m_nLastStatus = upgrader.LastDataFileStatus();
  return result;
}

short LogManager::RestoreLogs() {
  LogUpgrader upgrader(m_Files.DataFileHandle() != 0 ? &m_Files : nullptr, m_nTaskId);
  const short result = upgrader.Restore();
  m_nLastStatus = upgrader.LastDataFileStatus();
  return result;
}

void LogManager::NotifyTaskListChanged() {
  try {
    vyMessageService service(vyMessageService::EVENT_CHANNEL);
    (void)service.SendMessage(QStringLiteral("<MessageTypeDescriptor MessageId='%1' />").arg(kTaskListChanged));
  } catch (...) {
    // The broadcast never fails its caller.
  }
}
