// The record definitions (log slots) of the custom-log dictionary or data
// file, read once when it is built, with the log-level operations.
//
// Built with its file's transaction group, it writes each store, rename and
// delete as one change (DictionaryChange): a failure leaves the file, and
// the definitions read here, as they were.
#pragma once

#include "customlogs/dictionarychange.h"
#include "customlogs/recdef.h"
#include "vycommon/xio.h"

#include <QString>
#include <vector>

class LogDesign;

class LogDictionary {
 public:
  explicit LogDictionary(short file, short group = DictionaryChange::kNoGroup);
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
  // kLogOk; kBadLogName when no log has the name; else the library's status
  // of a failed write (nothing deleted).
  short DeleteLog(const QString& name);
  short LoadDesign(LogDesign& design);
  // kLogOk; kNoFreeSlot; else the library's status of a failed write, after
  // which the file holds the design as it was and the design is as it was
  // handed in (no new field names, no log number it did not have), so it
  // can be stored again.  A new log that takes a free slot never keeps a
  // live field a deleted log left there.
  short StoreDesign(LogDesign& design);
  // The library's status of the last failed write of a log operation; 0
  // when the last one wrote everything.
  short LastFileStatus() const { return m_nLastFileStatus; }
  // Reads every record definition again.
  void Refresh();
  // No slot in use and none freed by a deleted log: the file never held a log.
  bool IsUnused() const;
  bool SameLayout(const LogDictionary& other) const;

  short File() const { return m_nFile; }
  const xio_file_def& FileDefinition() const { return m_FileDef; }
  std::vector<RecDef>& Records() { return m_Records; }

 private:
  // Runs the writes of `write` (a status) as one change; after a failure
  // the definitions are read again.
  template <class Write>
  short AsOneChange(Write write);

  short m_nFile;
  short m_nGroup;
  short m_nLastFileStatus = 0;
  xio_file_def m_FileDef;
  std::vector<RecDef> m_Records;
};
