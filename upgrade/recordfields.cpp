#include "upgrade/recordfields.h"

#include "vycommon/status.h"

namespace {

x_value_def Read(short file, short field) {
  x_value_def value;
  if (field) (void)xio_get_field(file, field, value);
  return value;
}

}  // namespace

QString RecordFields::Text(const QString& name) const { return Read(file_, Number(name)).text; }

double RecordFields::Value(const QString& name) const { return Read(file_, Number(name)).number; }

short RecordFields::PutText(const QString& name, const QString& text) const {
  const short field = Number(name);
  if (!field) return vyioStatus::Failed;
  x_value_def value;
  value.text = text;
  return xio_put_field(file_, field, value);
}

short RecordFields::PutValue(const QString& name, double number) const {
  const short field = Number(name);
  if (!field) return vyioStatus::Failed;
  x_value_def value;
  value.number = number;
  return xio_put_field(file_, field, value);
}

short RecordFields::PutFlag(const QString& name, bool flag) const {
  const short field = Number(name);
  if (!field) return vyioStatus::Failed;
  x_value_def value;
  value.number = flag ? 1 : 0;
  value.word = flag ? 1 : 0;
  return xio_put_field(file_, field, value);
}
