/*
 * Reads, renames, frees and compares one log slot, and carries a log between the file and a
 * LogDesign. m_Def is the working copy: Refresh replaces it from the file, SetName and MarkDeleted
 * change it, and Write puts it back. The slot's fields are reached by running field numbers from
 * firstField. A status of 0 means success, and a failed write is passed up at once, which can
 * leave earlier writes in place.
 */
#include "customlogs/recdef.h"

#include "customlogs/fieldnamegenerator.h"
#include "customlogs/flddef.h"
#include "customlogs/logdesign.h"
#include "vycommon/rundict.h"

namespace {

constexpr short kNamedAccess = 3;
constexpr short kKeptAccess[] = {7, 15};

}  // namespace

bool RecDef::IsDeletedLog() const { return m_Def.name.startsWith(QLatin1String(kDeletedLogName)); }

short RecDef::Refresh() { return vyio_get_rec_def(m_nFile, static_cast<short>(m_nRecord), m_Def, 1); }

void RecDef::SetName(const QString& name) {
  m_Def.name = name.left(kLongestLogName);
  m_Def.freeFlag = 0;
  // A freed slot has mask 0, so naming it again gives 3, while 7 and 15 stay.
  if (m_Def.accessMask != kKeptAccess[0] && m_Def.accessMask != kKeptAccess[1]) m_Def.accessMask = kNamedAccess;
}

short RecDef::Write() const { return WriteTo(m_nFile); }

short RecDef::WriteTo(short file) const {
  xio_rec_def stored;
  // Reads the target's own definition first, so the parts not copied below, such as firstField and
  // fieldCount, keep that file's values.
  if (const short status = xio_get_rec_def(file, static_cast<short>(m_nRecord), stored, 1)) return status;
  stored.name = m_Def.name;
  stored.freeFlag = m_Def.freeFlag;
  stored.accessMask = m_Def.accessMask;
  stored.word = m_Def.word;
  return xio_chg_rec_def(file, static_cast<short>(m_nRecord), stored);
}

short RecDef::MarkDeleted() {
  // SetName clears the free flag and can set the mask to 3, so both are overwritten after it.
  SetName(QString::fromLatin1(kDeletedLogName));
  m_Def.freeFlag = 1;
  m_Def.accessMask = 0;
  if (const short status = Write()) return status;
  return DeleteLiveFields();
}

short RecDef::DeleteLiveFields() const {
  // The slot's fields as the file numbers them now: adding a field to a slot
  // before this one has moved them since the definition was read.
  xio_rec_def current;
  if (const short status = xio_get_rec_def(m_nFile, static_cast<short>(m_nRecord), current, 1)) return status;
  // A first field of 12 with 3 fields covers 12, 13 and 14. Fields that cannot be read or are not
  // live are passed over.
  for (short f = current.firstField; f < current.firstField + current.fieldCount; ++f) {
    FldDef field;
    if (field.Read(m_nFile, f) != 0 || !field.IsLive()) continue;
    if (const short status = field.MarkDeleted(m_nFile)) return status;
  }
  return 0;
}

short RecDef::LoadInto(LogDesign& design) {
  if (const short status = Refresh()) return status;
  design.SetLogNumber(m_nRecord);
  for (short f = m_Def.firstField; f < m_Def.firstField + m_Def.fieldCount; ++f) {
    FldDef field;
    if (field.Read(m_nFile, f) != 0 || !field.IsLive()) continue;
    field.ToColumn(*design.AddColumn());
  }
  design.LoadOrder();
  return 0;
}

// Writes the fields, then the order, then the slot's definition. Columns count from 1 and include
// deleted ones: a deleted column that has a field name is still written.
short RecDef::StoreFrom(LogDesign& design) {
  FieldNameGenerator names(m_nFile, m_nRecord);
  for (unsigned short n = 1; n <= design.ColumnCount(LogDesign::kAllColumns); ++n) {
    LogColumn* column = design.ColumnAt(n, LogDesign::kAllColumns);
    if (column->FieldName().isEmpty()) {
      if (column->IsDeleted()) continue;  // never stored: no field
      const QString name = names.MakeName(column->Type());
      if (name.isEmpty()) return vyioStatus::Failed;
      column->SetFieldName(name);
    }
    FldDef field;
    field.FromColumn(*column, m_nRecord);
    if (const short status = field.Write(m_nFile)) return status;
  }
  // The order rows belong to the design: a store without them is no store.
  if (!design.SaveOrder()) return design.OrderFailure();
  SetName(design.Name());
  if (const short status = Write()) return status;
  // Reads the definition back, because fields added above can change firstField and fieldCount.
  return Refresh();
}

// Two unused slots are equal whatever they hold. Otherwise fields are compared by place, so with
// first fields 12 and 20, field 13 here is matched with 21 there. A field that cannot be read
// counts as a difference.
bool RecDef::SameAs(const RecDef& other) const {
  if (!InUse() && !other.InUse()) return true;
  if (m_Def.freeFlag != other.m_Def.freeFlag || m_Def.fieldCount != other.m_Def.fieldCount ||
      m_Def.name != other.m_Def.name)
    return false;
  for (short i = 0; i < m_Def.fieldCount; ++i) {
    FldDef mine, theirs;
    if (mine.Read(m_nFile, static_cast<short>(m_Def.firstField + i)) != 0 ||
        theirs.Read(other.m_nFile, static_cast<short>(other.m_Def.firstField + i)) != 0 || !mine.SameAs(theirs))
      return false;
  }
  return true;
}
