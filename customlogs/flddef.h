// A field definition of the custom-log dictionary or data file, with the
// items of a user-defined List field.
#pragma once

#include "customlogs/logcolumntype.h"
#include "vycommon/xio.h"

#include <QString>
#include <vector>

class LogColumn;

class FldDef : public xio_fld_def {
 public:
  FldDef() = default;
  virtual ~FldDef() = default;
  FldDef(const FldDef&) = default;
  FldDef& operator=(const FldDef&) = default;

  // Reads field `field` of a file (its list too); the library's status.
  short Read(short file, short field);
  // Writes the field into a file: changed when the file has it, else added
  // (unless deleted); a List field's item field and items too.
  short Write(short file);
  // User-defined and not deleted.
  bool IsLive() const { return userDefined && deleted == 0; }
  short MarkDeleted(short file);
  // Keeps the first `count` items.
  void TruncateItems(size_t count);
  // The definition of a column of log `logNumber`.
  void FromColumn(const LogColumn& column, unsigned short logNumber);
  void ToColumn(LogColumn& column) const;
  bool SameAs(const FldDef& other) const;
  // Adds the item field of this List field; its number (0 on failure).
  short AddItemField(short file) const;
  // Writes the items into the item field: changed in place, added beyond
  // the stored count, stored items beyond the list marked unused.
  short WriteItems(short file, short itemField) const;

  const std::vector<QString>& Items() const { return m_Items; }

 private:
  std::vector<QString> m_Items;
};
