/*
 * Opens, closes and recreates the files behind the custom logs and keeps their handles for one
 * task. An open that succeeds replaces the handle held before and builds the record definitions
 * over the new one; a close drops both. The dictionary can be opened under a lock, which is kept
 * until the dictionary is closed or a later open fails. The destructor closes whatever is still
 * open.
 */
#include "customlogs/filemanager.h"

#include "core/suite/qzlocks.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"

#include <QFileInfo>

FileManager::FileManager(unsigned short taskId) : m_nTaskId(taskId) { DeclareCustomLogFile(); }

FileManager::~FileManager() {
  CloseDataFile();
  CloseDictionary();
  m_GlobalFile.Close();
}

QString FileManager::DataFilePath() {
  xc_file_def control;
  control.code = QString::fromLatin1(kLogFileCode);
  (void)xc_get_file_control_def(control, false);
  const QString folder = control.folder.isEmpty() ? vyPath::Join(vyPath::DataFolder(), QString()) : control.folder;
  // The pattern puts no separator between folder and base name, so the folder must already end in
  // one. One arg call fills the three places in a single pass, so a percent sign and digit inside
  // the folder name stay as they are.
  const QString path = vyPath::ResolveExisting(
      QStringLiteral("%1%2.%3").arg(folder, QString::fromLatin1(kLogBaseName), QString::fromLatin1(kLogFileCode)));
  if (QFileInfo::exists(path)) return path;
  // A new file takes the name its kind gives it.
  return vyPath::Join(folder, vyioFileKinds::FileName(QString::fromLatin1(kLogFileCode)));
}

short FileManager::OpenDataFile(unsigned short shared, unsigned short exclusive, unsigned int openMode) {
  // The old definitions go even if the open fails, while the old handle stays until a new one has
  // been obtained.
  m_pDataDictionary.reset();
  const QString path = DataFilePath();
  short status = 0;
  short handle = 0;
  // A missing file, or another open mode, goes through the ask call with the task id instead of
  // the path.
  if (QFileInfo::exists(path) && openMode == kOpenExisting) {
    xio_open_def open;
    open.path = path;
    open.shared = static_cast<short>(shared);
    open.exclusive = static_cast<short>(exclusive);
    status = xio_open_file(open);
    handle = open.handle;
  } else {
    xio_ask_def ask;
    ask.taskId = static_cast<short>(m_nTaskId);
    ask.code = QString::fromLatin1(kLogFileCode);
    ask.shared = static_cast<short>(shared);
    ask.exclusive = static_cast<short>(exclusive);
    status = xio_ask_file(ask);
    handle = ask.handle;
  }
  if (status != 0) return status;
  // Must come before the new handle is stored, since it closes whatever m_nDataFile holds.
  CloseDataFile();
  m_nDataFile = handle;
  m_pDataDictionary = std::make_unique<LogDictionary>(handle);
  return 0;
}

void FileManager::CloseDataFile() {
  if (m_nDataFile != 0) (void)xio_cls_file(m_nDataFile);
  m_nDataFile = 0;
  m_pDataDictionary.reset();
}

short FileManager::OpenDictionary(unsigned short openMode, unsigned short takeLock) {
  m_sRefusedLock.clear();
  if (takeLock == 1) {
    m_pLock = std::make_unique<qzSystemFileLock>(kDictionaryLockName);
    if (m_pLock->Status() == qzSystemFileLock::Refused) {
      m_sRefusedLock = m_pLock->Path();
      return vyioStatus::WriteProtected;
    }
    if (m_pLock->Status() != qzSystemFileLock::Held) return vyioStatus::RecordLocked;
  }
  // Reached only with the lock held, if one was asked for; up to here a dictionary opened earlier
  // stays open with its definitions.
  m_pDictionaryDefinitions.reset();
  if (m_nDictionary != 0) (void)xio_cls_file(m_nDictionary);
  m_nDictionary = 0;
  xio_open_dict_def open;
  open.name = QString::fromLatin1(kLogFileCode);
  open.mode = static_cast<short>(openMode);
  open.group = kDesignGroup;
  const short status = xio_open_dictionary(open);
  if (status != 0) {
    // Without an open dictionary the lock would only keep others out.
    m_pLock.reset();
    return status;
  }
  m_nDictionary = open.handle;
  m_pDictionaryDefinitions = std::make_unique<LogDictionary>(m_nDictionary, kDesignGroup);
  return 0;
}

void FileManager::CloseDictionary() {
  if (m_nDictionary != 0) (void)xio_cls_file(m_nDictionary);
  m_nDictionary = 0;
  m_pDictionaryDefinitions.reset();
  // The lock goes last, so that no other holder gets in while the dictionary is still open here.
  m_pLock.reset();
}

short FileManager::RecreateDataFile() {
  const bool wasOpen = m_nDataFile != 0;
  // Taken before the removal, so the new file gets the same path; with the file gone, DataFilePath
  // could give another spelling.
  const QString path = DataFilePath();
  short status = 0;
  // An exclusive open has to succeed before the file is removed; if it fails, the file is left as
  // it is.
  if (!wasOpen && (status = OpenDataFile(0, 1, kOpenExisting)) != 0) return status;
  // Only the owner of an open removes it: close ours first, then remove the file.
  CloseDataFile();
  vyioDataFile owner(0, 1, 0, 0);
  status = owner.Open(path);
  if (status == vyioStatus::Success) status = owner.Remove();
  if (status == vyioStatus::Success) {
    vyioDataFile made;
    status = made.Create(path, QString::fromLatin1(kLogFileCode));
  }
  // Opened again even after a failure, so that a caller who had the file open gets a handle back
  // where possible. The first failure is the one returned.
  if (wasOpen) {
    const short reopened = OpenDataFile(0, 1, kOpenExisting);
    if (status == vyioStatus::Success) status = reopened;
  }
  return status;
}

short FileManager::OpenGlobalFile() {
  const auto status = m_GlobalFile.OpenGlobalPrenamed(QStringLiteral("SDM"), false);
  // In use elsewhere becomes the same status OpenDictionary gives for a lock held by another, so
  // callers can test for one value.
  return status == vyioStatus::FileInUse ? short(vyioStatus::RecordLocked) : short(status);
}
