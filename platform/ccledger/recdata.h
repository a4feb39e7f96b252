// A record of one table: its file code, table id and id columns, and the
// value objects bound to its column ids.  Record classes bind their members
// with AddColumn; a copy made through ccRecData owns copies of the values.
#pragma once

#include "vycommon/values.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class ccRecData {
 public:
  ccRecData(const QString& fileCode, short tableId);
  ccRecData(const QString& fileCode, short tableId, const QString& idColumns);
  // A copy holding its own copies of the other record's values, bound under
  // the same column ids.
  ccRecData(const ccRecData& other);
  // Copies the column values (SetData); the bindings stay.
  ccRecData& operator=(const ccRecData& other);
  virtual ~ccRecData();

  // Binds a value to a column id; binding the id again replaces the value.
  void AddColumn(const QString& columnId, vyData* value);
  // Copies the values of the other record's columns into the columns with
  // the same ids; false (and nothing copied) for a record of another table.
  bool SetData(const ccRecData& other);

  const QString& FileCode() const { return fileCode_; }
  short TableID() const { return tableId_; }
  // The id columns as given ("JCLJID;JCLID"), and one by one.
  const QString& IdColumns() const { return idColumns_; }
  QStringList IdColumnList() const;
  const std::vector<std::pair<QString, vyData*>>& Columns() const { return columns_; }
  // The value bound to a column id; null when none is.
  vyData* Column(const QString& columnId) const;

 private:
  QString fileCode_;
  short tableId_;
  QString idColumns_;
  std::vector<std::pair<QString, vyData*>> columns_;
  std::vector<std::unique_ptr<vyData>> owned_;
};
