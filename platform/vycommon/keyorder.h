// The order of an index, as a cursor's queries and the SQL indexes of a
// data file have it.
//
// An index orders its records by its key columns, each by its stored value,
// and then (unless it is unique) by record.  A key column that holds a whole
// number written as text (an entry id, "%ld") may be declared as such for an
// index (vyioIndexDecl::numberTexts): the index then orders it by that number
// first and by its text after, so that "9" comes before "10" and "99" before
// "100".  The texts stay as they are stored; a second SQL index of the file,
// over the same terms, serves the fetches in that order (made by
// vyioDictionary where a declaration asks for it).
//
// A fetch from a key is a seek in the SQL index: for an index of plain
// columns one comparison of the whole key; for an index with a number
// column a run of comparisons ("arms"), each with the terms before one term
// equal and that term beyond, taken in order until the fetch has its
// records, because SQLite seeks by a comparison of a whole key only over
// plain columns.
#pragma once

#include "vycommon/values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct vyioTableInfo;
struct vyioIndexInfo;

class vyioKeyOrder {
 public:
  // Where a fetch starts: after a record (Next), before it (Prev), at or
  // after a key (GE), after a key (GT), at a key (EQ), after a record among
  // those of its key (EQNext); First and Last start at either end.
  enum class Seek { First, Last, Next, Prev, EQ, GE, GT, EQNext };
  // A bound value of a comparison: the key column at that place in the key,
  // or kRecord for the record.
  static constexpr int kRecord = -1;
  // One comparison of a seek: SQL to append to a WHERE clause (it starts
  // with " AND "), the values it binds in order, and the ORDER BY terms of
  // the records it finds.
  struct Arm {
    QByteArray where;
    std::vector<int> binds;
    QByteArray order;
  };

  // The order of an index of a table of a file of that code: the key
  // columns that the code's declaration names as number texts for the
  // index are ordered by number.  Made once for each index and shared.
  static std::shared_ptr<const vyioKeyOrder> Of(const QString& code, const vyioTableInfo& table,
                                                const vyioIndexInfo& index);
  // The order of the key columns (their ids in key order), those named in
  // `numberTexts` by number.
  vyioKeyOrder(const QStringList& columns, bool unique, const QStringList& numberTexts);

  // Whether every key column is ordered by its stored value.
  bool Plain() const { return plain_; }
  // The ORDER BY terms of the whole index, the record last.
  QByteArray OrderBy(bool backward) const;
  // The terms of the index as SQL, joined by commas, and the record after
  // them (in a unique index too).
  QByteArray TermsAndRecord() const;
  // The comparisons of a seek, taken in order (one for a plain index).
  const std::vector<Arm>& Arms(Seek seek) const;
  // Orders two keys (values of the key columns, in key order) as the index
  // does: <0, 0 or >0.
  int Compare(const std::vector<vyioValue>& a, const std::vector<vyioValue>& b) const;

  // The SQL that makes the index of a table that serves the number order of
  // one of its indexes ("IF NOT EXISTS"); the index's name is put after
  // `schema` ("main." or empty).
  static QByteArray NumberIndexSql(const QByteArray& schema, const QString& table, short index,
                                   const QStringList& columns, const QStringList& numberTexts);
  // The name of that SQL index.
  static QString NumberIndexName(const QString& table, short index);

 private:
  struct Term {
    QByteArray sql;        // over the table's columns
    QByteArray parameter;  // the same over a bound value
    int key;               // the place in the key it comes from; kRecord for the record
  };
  static std::vector<Term> TermsOf(const QStringList& columns, const QStringList& numberTexts);
  std::vector<Arm> PlainArms(Seek seek) const;
  std::vector<Arm> NumberArms(Seek seek) const;
  // The arms of a seek beyond (or before) a start: over the first `count`
  // terms, the last one compared with `last` (">", ">=", "<").
  std::vector<Arm> Beyond(size_t count, bool backward, const char* last) const;
  QByteArray OrderFrom(size_t first, bool backward) const;

  std::vector<Term> terms_;       // the key's terms, then the record's (not in a unique index)
  size_t keyTerms_ = 0;           // the terms of the key columns
  std::vector<bool> numberKeys_;  // by place in the key
  bool plain_ = true;
  std::vector<std::vector<Arm>> arms_;  // by Seek
};

// The whole number at the start of a text, as SQLite's CAST(text AS
// INTEGER) reads it: blanks skipped, a sign, the digits up to the first
// other character; 0 when there are none; beyond the range of a 64-bit
// integer its end.
qint64 vyioLeadingInteger(const QString& text);
