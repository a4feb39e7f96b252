#include "vycommon/storedrecord.h"

#include <cstring>
#include <sqlite3.h>

namespace {

// Widens the ASCII bytes that `bytes` starts with, one to each UTF-16 unit
// of `out`, and tells how many they are.  Eight bytes are tested at once,
// by their high bits, and then widened together.
int WidenAscii(const char* bytes, int length, char16_t* out) {
  constexpr quint64 kHighBits = 0x8080808080808080ULL;
  int i = 0;
  for (quint64 word = 0; i + 8 <= length; i += 8) {
    std::memcpy(&word, bytes + i, sizeof word);
    if (word & kHighBits) break;
    for (int k = 0; k < 8; ++k) out[i + k] = static_cast<unsigned char>(bytes[i + k]);
  }
  for (; i < length && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return i;
}

// Decodes UTF-8 into `text`.  A text of plain ASCII (the usual one) that
// no other value shares, with room for the result, is widened in place, so
// that a scan reading its rows into the same cells does not allocate a
// string for every text of every row; any other goes through the decoder.
void DecodeUtf8Into(QString& text, const char* bytes, int length) {
  if (length > 0 && text.isDetached() && text.capacity() >= length) {
    if (text.size() != length) text.resize(length);
    if (WidenAscii(bytes, length, reinterpret_cast<char16_t*>(text.data())) == length) return;
  }
  text = QString::fromUtf8(bytes, length);
}

}  // namespace

vyioStoredRecord::vyioStoredRecord(std::vector<vyioValue> values)
    : values_(std::move(values)), spans_(values_.size()) {}

void vyioStoredRecord::Resize(size_t count) {
  for (size_t cell = count; cell < spans_.size(); ++cell)
    if (spans_[cell].pending) --pending_;
  values_.resize(count);
  spans_.resize(count);
}

void vyioStoredRecord::Read(sqlite3_stmt* stmt, int firstColumn, std::vector<size_t>& blobs,
                            const std::vector<vyData*>* decodeNow) {
  blobs.clear();
  bytes_.clear();
  if (pending_ != 0) {
    for (Span& span : spans_) span.pending = false;
    pending_ = 0;
  }
  const size_t cells = values_.size();
  vyData* const* now = decodeNow && decodeNow->size() == cells ? decodeNow->data() : nullptr;
  for (size_t cell = 0; cell < cells; ++cell) {
    // One call for the column, then the cheap value calls.  The value is an
    // unprotected one; that is sound because every connection of the layer
    // is opened without a mutex and used by one thread at a time.
    sqlite3_value* stored = sqlite3_column_value(stmt, firstColumn + static_cast<int>(cell));
    vyioValue& value = values_[cell];
    switch (sqlite3_value_type(stored)) {
      case SQLITE_INTEGER:
        value.kind = vyioValue::Kind::Integer;
        value.integer = sqlite3_value_int64(stored);
        break;
      case SQLITE_FLOAT:
        value.kind = vyioValue::Kind::Real;
        value.real = sqlite3_value_double(stored);
        break;
      case SQLITE_NULL:
        value.kind = vyioValue::Kind::Null;
        if (!value.text.isNull()) value.text = QString();
        break;
      case SQLITE_BLOB:
        blobs.push_back(cell);  // its bytes are read as text
        [[fallthrough]];
      default: ReadText(cell, stored, now && now[cell]); break;
    }
  }
}

void vyioStoredRecord::ReadText(size_t cell, sqlite3_value* stored, bool decodeNow) {
  vyioValue& value = values_[cell];
  value.kind = vyioValue::Kind::Text;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(stored));
  const int length = text ? sqlite3_value_bytes(stored) : 0;
  if (decodeNow) {
    if (text)
      DecodeUtf8Into(value.text, text, length);
    else
      value.text = QString();
    return;
  }
  spans_[cell] = Span{true, text == nullptr, static_cast<int>(bytes_.size()), length};
  if (text) bytes_.insert(bytes_.end(), text, text + length);
  ++pending_;
}

void vyioStoredRecord::Decode(size_t cell) const {
  Span& span = spans_[cell];
  values_[cell].text = span.nullText ? QString() : QString::fromUtf8(bytes_.data() + span.offset, span.length);
  span.pending = false;
  --pending_;
}
