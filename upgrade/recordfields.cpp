/*
 * Every read and write looks the field up by name again through Number, and the three writers fill
 * one x_value_def and hand it to Put. An absent field reads as a default-constructed value but
 * makes a write return vyioStatus::Failed.
 */
#include "upgrade/recordfields.h"

#include "vycommon/status.h"

namespace {

x_value_def Read(short file, short field) {
  x_value_def value;
  // The status is dropped, so callers of Text and Value cannot tell a failed read from an absent
  // field.
  if (field) (void)xio_get_field(file, field, value);
  return value;
}

}  // namespace

QString RecordFields::Text(const QString& name) const { return Read(file_, Number(name)).text; }

double RecordFields::Value(const QString& name) const { return Read(file_, Number(name)).number; }

short RecordFields::Put(const QString& name, const x_value_def& value) const {
  const short field = Number(name);
  return field ? xio_put_field(file_, field, value) : short(vyioStatus::Failed);
}

short RecordFields::PutText(const QString& name, const QString& text) const {
  x_value_def value;
  value.text = text;
  return Put(name, value);
}

short RecordFields::PutValue(const QString& name, double number) const {
  x_value_def value;
  value.number = number;
  return Put(name, value);
}

short RecordFields::PutFlag(const QString& name, bool flag) const {
  x_value_def value;
  value.number = flag ? 1 : 0;
  value.word = flag ? 1 : 0;
  return Put(name, value);
}
