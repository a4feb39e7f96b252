// A record definition (a log slot) of the custom-log dictionary or data
// file, as read when the dictionary was built.
#pragma once

#include "customlogs/logcolumntype.h"
#include "vycommon/xio.h"

#include <QString>

class LogDesign;

class RecDef {
 public:
  RecDef(short file, unsigned short record) : m_nFile(file), m_nRecord(record) {}
  virtual ~RecDef() = default;
  RecDef(const RecDef&) = default;
  RecDef& operator=(const RecDef&) = default;

  // The slot holds a log.
  bool InUse() const { return m_Def.freeFlag == 0; }
  // The slot was freed by a deleted log.
  bool IsDeletedLog() const;
  short Refresh();
  // Names the slot: the name, free flag 0, access mask 3 unless it holds 7 or 15.
  void SetName(const QString& name);
  // Writes name, free flag, access mask and the kept word into the file's
  // record definition.
  short Write() const;
  // As Write, into record definition `record` of another file.
  short WriteTo(short file) const;
  // Frees the slot ("Deleted Log") and marks every live field deleted.
  short MarkDeleted();
  // Marks every live field of the slot deleted.
  short DeleteLiveFields() const;
  short LoadInto(LogDesign& design);
  short StoreFrom(LogDesign& design);
  bool SameAs(const RecDef& other) const;

  unsigned short Record() const { return m_nRecord; }
  short File() const { return m_nFile; }
  const QString& Name() const { return m_Def.name; }
  const xio_rec_def& Definition() const { return m_Def; }

 private:
  short m_nFile;
  unsigned short m_nRecord;
  xio_rec_def m_Def;
};
