// The custom-log tasks the host lists: an entry task and a print task per
// log, read from the custom-log dictionary and sorted by name ignoring case.
#pragma once

#include <QString>
#include <vector>

class qzCustomLogTaskInfo {
 public:
  qzCustomLogTaskInfo(const QString& name, unsigned short number);
  qzCustomLogTaskInfo(const qzCustomLogTaskInfo&) = default;
  qzCustomLogTaskInfo& operator=(const qzCustomLogTaskInfo&) = default;
  virtual ~qzCustomLogTaskInfo() = default;

  // Names equal ignoring case (ids are not compared).
  bool operator==(const qzCustomLogTaskInfo& other) const;
  bool operator<(const qzCustomLogTaskInfo& other) const;

  const QString& TaskName() const { return m_sTaskName; }
  const QString& SecurityID() const { return m_sSecurityID; }
  short EntryTaskID() const { return m_nEntryTaskID; }
  short PrintTaskID() const { return m_nPrintTaskID; }

 private:
  QString m_sTaskName;
  short m_nEntryTaskID;
  short m_nPrintTaskID;
  QString m_sSecurityID;
};

class qzCustomLogTaskList {
 public:
  enum DefaultLogOption { NoDefaultCheck = 0, CheckDefault = 1 };

  qzCustomLogTaskList() = default;
  virtual ~qzCustomLogTaskList() = default;

  // Rebuilds the list (first installing the default dictionary when asked
  // and no custom-log data exists); false, with an empty list, when the
  // dictionary cannot be opened.
  bool LoadTasks(DefaultLogOption option);
  // Why the company's dictionary could not be opened, as far as can be
  // told: what stands in its way (at its name or at a name its open opens,
  // such as its journal), else only that it cannot be.
  static QString WhyDictionaryNotOpened();
  unsigned short NumTasks() const { return static_cast<unsigned short>(m_Tasks.size()); }
  // Entry `index` (from 0); the invalid task info beyond the end.
  const qzCustomLogTaskInfo& GetTaskInfo(unsigned short index) const;

  static const qzCustomLogTaskInfo m_InvalidTaskInfo;

 protected:
  void CheckForDefault();
  // Puts the default dictionary in the default data's "Logs" folder in the
  // company's place when it records this library's data version; the user
  // is told when it cannot be put there.
  void CopyDefaultDictionary();
  // The dictionary in a folder (empty: the current one), read only; its
  // handle, 0 on failure.
  short OpenDictionary(const char* folder);

 private:
  std::vector<qzCustomLogTaskInfo> m_Tasks;
};

// The library's product name and file version.
extern "C" void x_dll_version(char* name, short nameSize, char* version, short versionSize);
