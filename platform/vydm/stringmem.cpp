/*
 * Fills the inherited row list from texts in memory, padding short rows from the defaults and
 * telling listeners when rows come or go.
 */
#include "vydm/stringmem.h"

vydmStringMemDataSource::vydmStringMemDataSource(int rows, const QStringList& columnIds, const QStringList& defaults,
                                                 const QString& nodeLabel, int)
    : defaults_(defaults) {
  SetColumns(columnIds, nodeLabel);
  while (defaults_.size() < columnIds.size()) defaults_ << QString();
  for (int row = 0; row < rows; ++row) AppendRow(defaults_);
}

void vydmStringMemDataSource::AppendRow(const QStringList& values) {
  Row row;
  // With three columns, a row given as one text takes the defaults of columns 1 and 2.
  row.values = values;
  while (row.values.size() < NumColumns()) row.values << defaults_.value(row.values.size());
  Rows().push_back(std::move(row));
  Notify(vydmDataSourceListener::Change::Rows);
}

void vydmStringMemDataSource::RemoveAllRows() {
  EndNewRow();
  Rows().clear();
  SetFocus(-1, 0, false);
  Notify(vydmDataSourceListener::Change::Rows);
}
