#include "vycommon/storedrecord.h"

#include <sqlite3.h>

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
  pending_ = 0;
  const size_t cells = values_.size();
  const bool someNow = decodeNow && decodeNow->size() == cells;
  for (size_t cell = 0; cell < cells; ++cell) {
    // One call for the column, then the cheap value calls.  The value is an
    // unprotected one; that is sound because every connection of the layer
    // is opened without a mutex and used by one thread at a time.
    sqlite3_value* stored = sqlite3_column_value(stmt, firstColumn + static_cast<int>(cell));
    vyioValue& value = values_[cell];
    Span& span = spans_[cell];
    span.pending = false;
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
        value.text = QString();
        break;
      case SQLITE_BLOB:
        blobs.push_back(cell);  // its bytes are read as text
        [[fallthrough]];
      default: {
        value.kind = vyioValue::Kind::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(stored));
        const int length = text ? sqlite3_value_bytes(stored) : 0;
        if (someNow && (*decodeNow)[cell]) {
          value.text = text ? QString::fromUtf8(text, length) : QString();
          break;
        }
        span = Span{true, text == nullptr, static_cast<int>(bytes_.size()), length};
        if (text) bytes_.append(text, static_cast<size_t>(length));
        ++pending_;
        break;
      }
    }
  }
}

void vyioStoredRecord::Decode(size_t cell) const {
  Span& span = spans_[cell];
  values_[cell].text = span.nullText ? QString() : QString::fromUtf8(bytes_.data() + span.offset, span.length);
  span.pending = false;
  --pending_;
}
