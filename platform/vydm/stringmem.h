// Rows of strings kept in memory: a source for lists that no data file
// holds (a form's contacts of one type, tax groups read from a server).
#pragma once

#include "vydm/datasource.h"

class vydmStringMemDataSource : public vydmDataSource {
 public:
  // `rows` rows, each holding the column's default text; the node label
  // names the source to call-backs.  The flags are kept for the callers' sake.
  vydmStringMemDataSource(int rows, const QStringList& columnIds, const QStringList& defaults,
                          const QString& nodeLabel, int flags = 0);

  void AppendRow(const QStringList& values);
  void RemoveAllRows();
  const QStringList& Defaults() const { return defaults_; }

 protected:
  // Every row is in the window.
  bool ReadFirst() override { return true; }
  bool ReadLast() override { return true; }
  int ReadAfter(int) override { return 0; }
  int ReadBefore(int) override { return 0; }

 private:
  QStringList defaults_;
};
