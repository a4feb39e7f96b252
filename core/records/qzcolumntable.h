// qzColumnTable<XData>: the one list of a record class's columns.  Each
// line names a column id and the member that holds it; the same list binds
// the members to the record layer, copies one record into another and gives
// the column ids in order, so that a column added to the list is bound,
// copied and declared alike.
//
//   const qzColumnTable<RFIKeyData>& RFIKeyData::ColumnTable() {
//     static const qzColumnTable<RFIKeyData> table{QZ_COLUMN_OF(RFIKeyData, RID)};
//     return table;
//   }
//
// The column ids of the module are the member names, so QZ_COLUMN_OF spells
// each once.  A record's table of the document file "QZD" is declared by the
// file's dictionary (qzddictionary.h); a record class binds a subset of it.
#pragma once

#include "ccledger/recdata.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

template <class XData, auto Member>
vyData& qzMemberOf(XData& record) {
  return record.*Member;
}

template <class XData, auto Member>
void qzCopyMember(XData& target, const XData& source) {
  target.*Member = source.*Member;
}

template <class XData>
class qzColumnTable {
 public:
  struct Column {
    QString id;
    vyData& (*member)(XData&);
    void (*copy)(XData&, const XData&);
  };

  qzColumnTable(std::initializer_list<Column> columns) : columns_(columns) {}

  // Binds every member to its column id, in the order of the table.
  void Bind(XData& record) const {
    for (const Column& column : columns_) record.AddColumn(column.id, &column.member(record));
  }
  // Copies every member of the table from the source (each member's own
  // assignment, so that its settings travel with its value).
  void Copy(XData& target, const XData& source) const {
    if (&target == &source) return;
    for (const Column& column : columns_) column.copy(target, source);
  }
  QStringList Ids() const {
    QStringList ids;
    for (const Column& column : columns_) ids << column.id;
    return ids;
  }
  const std::vector<Column>& Columns() const { return columns_; }

 private:
  std::vector<Column> columns_;
};

// A line of a column table: the member's name is the column id.
#define QZ_COLUMN_OF(XData, member) \
  { QStringLiteral(#member), &qzMemberOf<XData, &XData::member>, &qzCopyMember<XData, &XData::member> }
