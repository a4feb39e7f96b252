// The fields of one record buffer of an open data file, by name: what the
// conversion steps and call-backs read and write through the record-level
// calls of the data-file layer (xio.h).
#pragma once

#include "vycommon/xio.h"

#include <QString>

class RecordFields {
 public:
  RecordFields(short file, short table) : file_(file), table_(table) {}

  short File() const { return file_; }
  short Table() const { return table_; }
  // The field's number in the table (0 when it has none).
  short Number(const QString& name) const { return xio_num(file_, 2, table_, name); }

  QString Text(const QString& name) const;
  double Value(const QString& name) const;
  [[nodiscard]] short PutText(const QString& name, const QString& text) const;
  [[nodiscard]] short PutValue(const QString& name, double value) const;
  [[nodiscard]] short PutFlag(const QString& name, bool flag) const;

 private:
  [[nodiscard]] short Put(const QString& name, const x_value_def& value) const;

  short file_;
  short table_;
};
