// A relation between one column of one table and one column of another.
#pragma once

#include <QString>

// Has no setters, so another relation takes another object. The sides are not interchangeable:
// ccCursor's IsRelFromValid puts its own cursor on the "to" side, IsRelToValid the other cursor.
class ccRelSpec {
 public:
  ccRelSpec(const QString& fromFile, short fromTable, const QString& fromColumn, const QString& toFile, short toTable,
            const QString& toColumn)
      : fromFile_(fromFile),
        fromTable_(fromTable),
        fromColumn_(fromColumn),
        toFile_(toFile),
        toTable_(toTable),
        toColumn_(toColumn) {}

  // The string getters return references into this object, valid only while it lives.
  const QString& FromFile() const { return fromFile_; }
  short FromTable() const { return fromTable_; }
  const QString& FromColumn() const { return fromColumn_; }
  const QString& ToFile() const { return toFile_; }
  short ToTable() const { return toTable_; }
  const QString& ToColumn() const { return toColumn_; }

 private:
  QString fromFile_;
  short fromTable_;
  QString fromColumn_;
  QString toFile_;
  short toTable_;
  QString toColumn_;
};
