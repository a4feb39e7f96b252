#include "PackedLogProperty.h"

#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr std::array kFieldNames{"qzLogID", "qzLogJobID", "qzLogAction", "qzMsgSaved"};

std::optional<qsizetype> FieldIndex(const QString& name) {
  for (qsizetype i = 0; i < static_cast<qsizetype>(kFieldNames.size()); ++i) {
    if (name.compare(QLatin1StringView(kFieldNames[static_cast<std::size_t>(i)]), Qt::CaseInsensitive) == 0) return i;
  }
  return std::nullopt;
}

// A packed string from outside (a received mail carries one) that is not
// four fields, or is longer than the format, becomes the empty one.
void Normalise(QString& packed) {
  if (packed.isEmpty() || packed.count(':') + 1 != static_cast<qsizetype>(kFieldNames.size()) ||
      packed.size() > kMaxPackedLogLength)
    packed = QString::fromLatin1(kEmptyPackedLog);
}

struct FieldSpan {
  qsizetype start;
  qsizetype end;  // the colon that ends it, or the text's end
};

// The field at `index`; nothing when the walk meets an empty field first.
std::optional<FieldSpan> WalkTo(const QString& packed, qsizetype index) {
  qsizetype start = 0;
  for (qsizetype field = 0;; ++field) {
    if (start >= packed.size()) return std::nullopt;
    qsizetype end = packed.indexOf(':', start);
    if (end < 0) end = packed.size();
    if (end == start) return std::nullopt;
    if (field == index) return FieldSpan{start, end};
    start = end + 1;
  }
}

// Leading blanks, a sign, then digits up to the first other character;
// kept within 32 bits.
LONG LeadingNumber(QStringView text) {
  text = text.left(kMaxPackedFieldLength);
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  qint64 number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = std::min<qint64>(number * 10 + (text[i].unicode() - '0'), qint64{std::numeric_limits<LONG>::max()} + 1);
  }
  if (negative) number = -number;
  return static_cast<LONG>(std::clamp<qint64>(number, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

}  // namespace

HRESULT ReadPackedLogProperty(QString& packed, const QString& fieldName, LONG* value) {
  if (!value) return E_POINTER;
  const std::optional<qsizetype> index = FieldIndex(fieldName);
  if (!index) return E_INVALIDARG;
  Normalise(packed);
  const std::optional<FieldSpan> field = WalkTo(packed, *index);
  *value = field ? LeadingNumber(QStringView(packed).sliced(field->start, field->end - field->start)) : -1;
  return S_OK;
}

HRESULT WritePackedLogProperty(QString& packed, const QString& fieldName, LONG value) {
  const std::optional<qsizetype> index = FieldIndex(fieldName);
  if (!index) return E_INVALIDARG;
  Normalise(packed);
  const std::optional<FieldSpan> field = WalkTo(packed, *index);
  if (!field) return S_OK;
  QString written = packed.left(field->start) + QString::number(value) + packed.mid(field->end);
  // Longer than the format, the next read would make it the empty string and
  // lose all four fields: the write fails and the string stays as it was.
  if (written.size() > kMaxPackedLogLength) return DISP_E_OVERFLOW;
  packed = std::move(written);
  return S_OK;
}
