// The record definitions (log slots) of the custom-log dictionary or data
// file, read once when it is built, with the log-level operations.
#pragma once

#include "customlogs/recdef.h"
#include "vycommon/xio.h"

#include <QString>
#include <vector>

class LogDesign;

class LogDictionary {
 public:
  explicit LogDictionary(short file);
  virtual ~LogDictionary() = default;

  unsigned short Capacity() const { return static_cast<unsigned short>(m_Records.size()); }
  short LogCount() const;
  // The n-th slot in use (from 1) in slot order; null when there is none.
  RecDef* LogAt(unsigned short n);
  // The slot in use whose name equals `name` ignoring case; null when none.
  RecDef* FindLog(const QString& name);
  bool HasLog(const QString& name) { return FindLog(name) != nullptr; }
  // kLogOk and the name, or kNoSuchLogNumber and an empty name.
  short GetLogName(unsigned short n, QString& name);
  unsigned short GetLogNumber(const QString& name);
  short RenameLog(const QString& oldName, const QString& newName);
  short DeleteLog(const QString& name);
  short LoadDesign(LogDesign& design);
  short StoreDesign(LogDesign& design);
  // No slot in use and none freed by a deleted log: the file never held a log.
  bool IsUnused() const;
  bool SameLayout(const LogDictionary& other) const;

  short File() const { return m_nFile; }
  const xio_file_def& FileDefinition() const { return m_FileDef; }
  std::vector<RecDef>& Records() { return m_Records; }

 private:
  short m_nFile;
  xio_file_def m_FileDef;
  std::vector<RecDef> m_Records;
};
