// The custom-log files of one task: the data file (entries of every log)
// and the dictionary (the designs) under the dictionary lock, each with the
// record definitions it held when opened, and the global design file "SDM"
// with the column-order rows.
#pragma once

#include "customlogs/logdictionary.h"
#include "vycommon/datafile.h"

#include <QString>
#include <memory>

class qzSystemFileLock;

class FileManager {
 public:
  static constexpr unsigned int kOpenExisting = 1;  // open mode: an existing data file by its path
  // The transaction group of the dictionary and the global design file: a
  // design change writes both in one transaction (DictionaryChange).
  static constexpr short kDesignGroup = 31570;

  explicit FileManager(unsigned short taskId);
  virtual ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // Statuses of the data-file library: 0 success, 9 in use elsewhere, 15
  // no such file.
  short OpenDataFile(unsigned short shared, unsigned short exclusive, unsigned int openMode);
  void CloseDataFile();
  // Open mode 0 reads and writes (with the lock), 1 only reads; lock flag 1
  // takes the dictionary lock first (9 when another holds it, 6 when its
  // file is refused: see RefusedLockPath).
  short OpenDictionary(unsigned short openMode, unsigned short takeLock);
  void CloseDictionary();
  // Removes the data file and makes it anew, empty.
  short RecreateDataFile();
  short OpenGlobalFile();

  // The data file's path: "Log.QZL" in the custom-log folder (an existing
  // file of that name in any case of letters).
  static QString DataFilePath();
  // The dictionary lock's path when the last OpenDictionary refused its file
  // (a link or a folder in its place, never followed); empty otherwise.
  const QString& RefusedLockPath() const { return m_sRefusedLock; }

  unsigned short TaskId() const { return m_nTaskId; }
  short DataFileHandle() const { return m_nDataFile; }
  short DictionaryHandle() const { return m_nDictionary; }
  LogDictionary* DataFileDictionary() const { return m_pDataDictionary.get(); }
  LogDictionary* DictionaryDefinitions() const { return m_pDictionaryDefinitions.get(); }
  vyioDataFile& GlobalFile() { return m_GlobalFile; }

 private:
  unsigned short m_nTaskId;
  short m_nDataFile = 0;
  short m_nDictionary = 0;
  std::unique_ptr<qzSystemFileLock> m_pLock;
  std::unique_ptr<LogDictionary> m_pDataDictionary;
  std::unique_ptr<LogDictionary> m_pDictionaryDefinitions;
  vyioDataFile m_GlobalFile{0, 0, 0, kDesignGroup};
  QString m_sRefusedLock;
};
