/*
 * Writes the settings of a print to a task's numbered options and reads them back. The three texts
 * are stored as UTF-8 and the column count as two little-endian bytes; each column then has its
 * own 12-byte option, numbered from 5 up. Load relies on the count to know how many column options
 * to read, so both directions must agree on numbers and layout.
 */
#include "customlogs/printlogdata.h"

#include "print/taskoptions.h"

#include <QtEndian>

#include <cstring>

namespace {

enum Option : short { kJobIdOption = 1, kJobTextOption = 2, kLogNameOption = 3, kColumnCountOption = 4, kFirstColumnOption = 5 };
constexpr int kJobIdLength = 25;
constexpr int kJobTextLength = 60;
constexpr int kLogNameLength = 35;
constexpr int kFieldNameBytes = 8;  // at most 7 characters and a terminating zero
constexpr int kColumnEntryBytes = 12;

QByteArray ColumnEntry(const PrintLogColumnSetting& column) {
  // The zero fill ends and pads the name. "AB" with width 10 becomes 41 42, six zeros, then 0A 00
  // 00 00.
  QByteArray entry(kColumnEntryBytes, '\0');
  const QByteArray name = column.fieldName.left(kFieldNameBytes - 1).toLatin1();
  std::memcpy(entry.data(), name.constData(), size_t(name.size()));
  qToLittleEndian<qint32>(column.width, entry.data() + kFieldNameBytes);
  return entry;
}

PrintLogColumnSetting ColumnOf(const QByteArray& entry) {
  // An entry of another size yields an empty name and width 0.
  if (entry.size() != kColumnEntryBytes) return {};
  const QByteArray name(entry.constData(), int(qstrnlen(entry.constData(), kFieldNameBytes)));
  return {QString::fromLatin1(name), qFromLittleEndian<qint32>(entry.constData() + kFieldNameBytes)};
}

QByteArray Count(short count) {
  QByteArray bytes(2, '\0');
  qToLittleEndian<qint16>(count, bytes.data());
  return bytes;
}

}  // namespace

int PrintLogData::TotalWidth() const {
  int total = 0;
  // Widths 10 and 20 add up to 11 + 21 = 32, less the last gap 31; no columns give 0.
  for (const PrintLogColumnSetting& column : columns) total += column.width + 1;
  return total > 0 ? total - 1 : 0;
}

short PrintLogData::Store(short taskId) const {
  const std::pair<short, QByteArray> options[] = {
      {kJobIdOption, jobId.left(kJobIdLength).toUtf8()},
      {kJobTextOption, jobText.left(kJobTextLength).toUtf8()},
      {kLogNameOption, logName.left(kLogNameLength).toUtf8()},
      {kColumnCountOption, Count(static_cast<short>(columns.size()))},
  };
  // The first failure stops the writing, and options already written stay. Column options beyond
  // the new count are not removed, but Load does not read them.
  for (const auto& [option, bytes] : options)
    if (const short status = xm_put_options(taskId, option, bytes)) return status;
  for (size_t i = 0; i < columns.size(); ++i)
    if (const short status = xm_put_options(taskId, short(kFirstColumnOption + i), ColumnEntry(columns[i])))
      return status;
  return 0;
}

short PrintLogData::Load(short taskId) {
  QByteArray id, text, name, count;
  for (auto [option, bytes] : {std::pair{kJobIdOption, &id}, std::pair{kJobTextOption, &text},
                               std::pair{kLogNameOption, &name}, std::pair{kColumnCountOption, &count}})
    if (const short status = xm_get_options(taskId, option, *bytes)) return status;
  std::vector<PrintLogColumnSetting> stored;
  // A count that is not two bytes long, or is negative, means no columns.
  const short number = count.size() == 2 ? qFromLittleEndian<qint16>(count.constData()) : short(0);
  for (short i = 0; i < number; ++i) {
    QByteArray entry;
    if (const short status = xm_get_options(taskId, short(kFirstColumnOption + i), entry)) return status;
    stored.push_back(ColumnOf(entry));
  }
  // Assigned only after every read succeeded, so a failure leaves the object unchanged.
  jobId = QString::fromUtf8(id);
  jobText = QString::fromUtf8(text);
  logName = QString::fromUtf8(name);
  columns = std::move(stored);
  return 0;
}
