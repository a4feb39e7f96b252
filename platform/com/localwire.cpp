// The framing and value encoding of local-server calls.
#include "com/localwire.h"

#include <algorithm>
#include <cstring>
#include <string.h>

namespace vycom::wire {
namespace {

// Bytes of the value of a scalar type; 0 for a type that is no scalar.
int ScalarBytes(VARTYPE vt) {
  // Type flags such as VT_BYREF or VT_ARRAY match no case, so a flagged type answers 0 and must be
  // stripped of its flag first.
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
  }
}

// VT_EMPTY and VT_NULL carry no value bytes; the type code alone is their value. Objects and
// arrays fall through to ScalarBytes, which answers 0 for them.
bool IsPlain(VARTYPE vt) { return vt == VT_EMPTY || vt == VT_NULL || vt == VT_BSTR || vt == VT_DECIMAL || ScalarBytes(vt); }

// Where a by-reference value points to, and the type found there.
const void* Target(const VARIANT& reference) { return reference.byref; }

void WriteScalar(QDataStream& out, const void* where, int bytes) {
  // Each scalar takes eight bytes on the wire whatever its size. Starting from zero keeps the
  // bytes a smaller type doesn't fill from being stray memory.
  quint64 raw = 0;
  std::memcpy(&raw, where, static_cast<std::size_t>(bytes));
  out << raw;
}

void ReadScalar(QDataStream& in, void* where, int bytes) {
  quint64 raw = 0;
  in >> raw;
  // Copies back only the width of the type; both ends must therefore agree on it through
  // ScalarBytes.
  std::memcpy(where, &raw, static_cast<std::size_t>(bytes));
}

void WriteDecimal(QDataStream& out, const DECIMAL& value) {
  out.writeRawData(reinterpret_cast<const char*>(&value), sizeof value);
}

bool ReadDecimal(QDataStream& in, DECIMAL* value) {
  return in.readRawData(reinterpret_cast<char*>(value), sizeof *value) == sizeof *value;
}

// Writes the value of a plain type found at `where` (the union of a VARIANT,
// or what a reference points to).
void WritePlain(QDataStream& out, VARTYPE vt, const void* where) {
  if (vt == VT_BSTR) {
    WriteBstr(out, *static_cast<const BSTR*>(where));
  } else if (vt == VT_DECIMAL) {
    WriteDecimal(out, *static_cast<const DECIMAL*>(where));
  } else if (const int bytes = ScalarBytes(vt)) {
    WriteScalar(out, where, bytes);
  }
}

bool ReadPlain(QDataStream& in, VARTYPE vt, VARIANT* holder) {
  // Must read in the same form WritePlain wrote, type by type.
  if (vt == VT_DECIMAL) {
    DECIMAL value{};
    if (!ReadDecimal(in, &value)) return false;
    holder->decVal = value;
  } else if (vt == VT_BSTR) {
    holder->bstrVal = ReadBstr(in);
  } else if (const int bytes = ScalarBytes(vt)) {
    ReadScalar(in, &holder->llVal, bytes);
  }
  // Set last, because a DECIMAL shares its storage with the type field of a VARIANT and storing
  // decVal overwrites it.
  holder->vt = vt;
  return in.status() == QDataStream::Ok;
}

}  // namespace

QByteArray Frame(const QByteArray& payload) {
  QByteArray frame;
  QDataStream out(&frame, QIODevice::WriteOnly);
  out << static_cast<quint32>(payload.size());
  // Appended as raw bytes: streaming a QByteArray with << would put a second length in front of
  // it.
  frame += payload;
  return frame;
}

std::optional<QByteArray> TakeFrame(QByteArray& buffer, bool* broken) {
  *broken = false;
  if (buffer.size() < 4) return std::nullopt;
  quint32 bytes = 0;
  QDataStream in(buffer.left(4));
  in >> bytes;
  // Checked as soon as the length is known, so an oversized frame is refused without waiting for
  // its payload. It also keeps the sum 4 + bytes below from wrapping.
  if (bytes > kMaxFrameBytes) {
    *broken = true;
    return std::nullopt;
  }
  // Nothing is taken off until the frame is whole, so the caller can add bytes and ask again. With
  // 12 bytes buffered and a length of 5, 9 are taken and 3 stay for the next frame.
  if (static_cast<quint64>(buffer.size()) < 4u + bytes) return std::nullopt;
  QByteArray payload = buffer.mid(4, bytes);
  buffer.remove(0, 4 + bytes);
  return payload;
}

// ---- WipedBytes

namespace {

// What the rest of a stream can still give.
qint64 Remaining(QDataStream& in) { return in.device() ? in.device()->bytesAvailable() : 0; }

void Wipe(char* bytes, qsizetype count) {
  // explicit_bzero is used because a plain memset before a delete may be dropped by the optimizer.
  if (bytes && count > 0) explicit_bzero(bytes, static_cast<std::size_t>(count));
}

}  // namespace

WipedBytes::~WipedBytes() {
  // The whole capacity is wiped, not just size_, since bytes filled in through Spare may lie past
  // the end without having been counted in.
  Wipe(data_, capacity_);
  delete[] data_;
}

void WipedBytes::Reserve(qsizetype capacity) {
  if (capacity <= capacity_) return;
  // At least doubles, so repeated small appends don't copy each time: from 100, a need of 120
  // gives 200 and a need of 300 gives 300.
  const qsizetype grown = std::max(capacity, capacity_ * 2);
  char* moved = new char[static_cast<std::size_t>(grown)];
  if (size_ > 0) std::memcpy(moved, data_, static_cast<std::size_t>(size_));
  // The old block is wiped after the copy and before the delete; this is why the buffer can't
  // simply be reallocated.
  Wipe(data_, capacity_);
  delete[] data_;
  data_ = moved;
  capacity_ = grown;
}

void WipedBytes::Append(const char* bytes, qsizetype count) {
  if (count <= 0) return;
  // `bytes` must not point into this buffer, because Spare may free the old block before the copy.
  std::memcpy(Spare(count), bytes, static_cast<std::size_t>(count));
  size_ += count;
}

char* WipedBytes::Spare(qsizetype count) {
  // The returned pointer holds only until the next growth, and size_ stays as it is until Grow is
  // called.
  Reserve(size_ + count);
  return data_ + size_;
}

void WipedBytes::RemoveFront(qsizetype count) {
  count = std::min(count, size_);
  if (count <= 0) return;
  std::memmove(data_, data_ + count, static_cast<std::size_t>(size_ - count));
  // The move leaves a second copy of the last bytes behind. Dropping 4 of 10 moves 6 to the front
  // and wiping offsets 6 to 9 clears the rest.
  Wipe(data_ + size_ - count, count);
  size_ -= count;
}

void WipedBytes::Overwrite(qsizetype offset, const char* bytes, qsizetype count) {
  // A range that doesn't lie within the counted bytes is ignored; this never extends the buffer.
  if (offset < 0 || offset + count > size_) return;
  std::memcpy(data_ + offset, bytes, static_cast<std::size_t>(count));
}

qint64 WipedBytesWriter::writeData(const char* data, qint64 count) {
  bytes_.Append(data, static_cast<qsizetype>(count));
  return count;
}

bool TakeFrame(WipedBytes& buffer, WipedBytes& payload, bool* broken) {
  *broken = false;
  if (buffer.Size() < 4) return false;
  quint32 bytes = 0;
  {
    // fromRawData reads the length in place, without a heap copy of the buffered bytes.
    QDataStream in(QByteArray::fromRawData(buffer.Data(), 4));
    in >> bytes;
  }
  if (bytes > kMaxFrameBytes) {
    *broken = true;
    return false;
  }
  if (static_cast<quint64>(buffer.Size()) < 4u + bytes) return false;
  // Emptying through RemoveFront wipes the previous payload before the new one is stored.
  payload.RemoveFront(payload.Size());
  payload.Append(buffer.Data() + 4, bytes);
  buffer.RemoveFront(4 + bytes);
  return true;
}

void AppendFrame(WipedBytes& out, const WipedBytes& payload) {
  char length[4];
  const auto bytes = static_cast<quint32>(payload.Size());
  // The highest byte goes first: a size of 258 gives 0, 0, 1, 2.
  for (int i = 0; i < 4; ++i) length[i] = static_cast<char>(bytes >> (8 * (3 - i)));  // as QDataStream writes it
  out.Append(length, 4);
  out.Append(payload.Data(), payload.Size());
}

quint32 ReadCount(QDataStream& in, quint32 limit, quint32 bytesEach) {
  quint32 count = 0;
  in >> count;
  if (in.status() != QDataStream::Ok) return 0;
  // Bounds the count before a caller allocates for it. The product is taken in 64 bits so it can't
  // wrap; 1000 items of 8 bytes with 100 bytes left are refused.
  if (count > limit || static_cast<qint64>(count) * std::max<quint32>(bytesEach, 1) > Remaining(in)) {
    in.setStatus(QDataStream::ReadCorruptData);
    return 0;
  }
  return count;
}

QString ReadText(QDataStream& in) {
  quint32 bytes = 0;
  in >> bytes;
  // 0xFFFFFFFF marks a null text, which comes back as a null QString; a length of 0 gives an empty
  // one.
  if (in.status() != QDataStream::Ok || bytes == 0xFFFFFFFFu) return {};
  // The length counts bytes, two for each UTF-16 unit, so "abc" is 6 and an odd length can't be
  // valid.
  if (bytes % 2 != 0 || bytes > Remaining(in)) {
    in.setStatus(QDataStream::ReadCorruptData);
    return {};
  }
  QString text(static_cast<qsizetype>(bytes / 2), Qt::Uninitialized);
  for (QChar& unit : text) {
    quint16 code = 0;
    in >> code;
    unit = QChar(code);
  }
  return text;
}

// ---- values

void WriteGuid(QDataStream& out, const GUID& guid) {
  // Written field by field, so that the byte order is the stream's and not the machine's.
  out << guid.Data1 << guid.Data2 << guid.Data3;
  for (std::uint8_t byte : guid.Data4) out << byte;
}

GUID ReadGuid(QDataStream& in) {
  GUID guid;
  in >> guid.Data1 >> guid.Data2 >> guid.Data3;
  for (std::uint8_t& byte : guid.Data4) in >> byte;
  return guid;
}

HRESULT CheckTravels(const VARIANT& value) {
  if (!(value.vt & VT_BYREF)) return IsPlain(value.vt) ? S_OK : DISP_E_BADVARTYPE;
  const VARTYPE target = value.vt & ~VT_BYREF;
  // Must come before the pointer is followed below.
  if (!value.byref) return E_POINTER;
  if (target == VT_VARIANT) {
    const VARIANT& inner = *value.pvarVal;
    // Only one level of reference is allowed, so this call goes no deeper than once.
    return inner.vt & VT_BYREF ? DISP_E_BADVARTYPE : CheckTravels(inner);
  }
  return target != VT_EMPTY && target != VT_NULL && IsPlain(target) ? S_OK : DISP_E_BADVARTYPE;
}

void WriteVariant(QDataStream& out, const VARIANT& value) {
  // The type goes out with its VT_BYREF flag, which tells ReadVariant to report a reference.
  out << static_cast<quint16>(value.vt);
  if (!(value.vt & VT_BYREF)) {
    WritePlain(out, value.vt, value.vt == VT_DECIMAL ? static_cast<const void*>(&value.decVal)
                                                     : static_cast<const void*>(&value.llVal));
    return;
  }
  const VARTYPE target = value.vt & ~VT_BYREF;
  if (target == VT_VARIANT) {
    // The inner VARIANT writes its own type too, since the outer one says only VT_VARIANT.
    WriteVariant(out, *value.pvarVal);
  } else {
    WritePlain(out, target, Target(value));
  }
}

bool ReadVariant(QDataStream& in, VARIANT* holder, VARTYPE* byRef) {
  VariantClear(holder);
  if (byRef) *byRef = VT_EMPTY;
  quint16 vt = 0;
  in >> vt;
  if (in.status() != QDataStream::Ok) return false;
  if (!(vt & VT_BYREF)) return IsPlain(vt) && ReadPlain(in, vt, holder);
  if (!byRef) return false;  // references travel only as arguments
  *byRef = vt;
  const VARTYPE target = vt & ~VT_BYREF;
  // Passing no byRef makes a reference inside the VARIANT fail, which also bounds the recursion
  // for whatever the peer sends.
  if (target == VT_VARIANT) return ReadVariant(in, holder, nullptr);
  return IsPlain(target) && ReadPlain(in, target, holder);
}

VARIANT ReferenceTo(VARIANT* holder, VARTYPE byRefType) {
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = byRefType;
  if ((byRefType & ~VT_BYREF) == VT_VARIANT) {
    // The result only points into `holder`, which must outlive it and stays the owner of the
    // value.
    reference.pvarVal = holder;
  } else if ((byRefType & ~VT_BYREF) == VT_DECIMAL) {
    reference.pdecVal = &holder->decVal;
  } else {
    reference.byref = &holder->llVal;
  }
  return reference;
}

void StoreBack(const VARIANT& reference, VARIANT* value) {
  const VARTYPE target = reference.vt & ~VT_BYREF;
  if (target == VT_VARIANT) {
    VariantClear(reference.pvarVal);
    *reference.pvarVal = *value;
    // Ownership has moved to the caller's VARIANT; forgetting it here, without a clear, prevents a
    // double free.
    VariantInit(value);
    return;
  }
  if (value->vt != target) {  // the peer broke the contract: leave the caller's value
    VariantClear(value);
    return;
  }
  if (target == VT_BSTR) {
    SysFreeString(*reference.pbstrVal);
    *reference.pbstrVal = value->bstrVal;
    value->vt = VT_EMPTY;
  } else if (target == VT_DECIMAL) {
    *reference.pdecVal = value->decVal;
  } else {
    // Copies just the width of the target, 2 bytes for a VT_BOOL, so memory next to the caller's
    // variable stays untouched.
    std::memcpy(reference.byref, &value->llVal, static_cast<std::size_t>(ScalarBytes(target)));
  }
  VariantInit(value);
}

void WriteBstr(QDataStream& out, BSTR text) {
  if (!text) {
    // -1 stands for null and 0 for an empty text, so the two stay distinct.
    out << static_cast<qint32>(-1);
    return;
  }
  // The stored byte length is used, so embedded nulls and odd byte counts survive.
  const UINT bytes = SysStringByteLen(text);
  out << static_cast<qint32>(bytes);
  out.writeRawData(reinterpret_cast<const char*>(text), static_cast<int>(bytes));
}

BSTR ReadBstr(QDataStream& in) {
  qint32 bytes = 0;
  in >> bytes;
  if (bytes < 0 || in.status() != QDataStream::Ok) return nullptr;
  // Checked before allocating, so a false length can't cause a huge allocation.
  if (static_cast<quint32>(bytes) > kMaxFrameBytes || bytes > Remaining(in)) {
    in.setStatus(QDataStream::ReadCorruptData);
    return nullptr;
  }
  BSTR text = SysAllocStringByteLen(nullptr, static_cast<UINT>(bytes));
  if (!text) {
    // Damages the stream because a null result alone would read as a null text.
    in.setStatus(QDataStream::ReadCorruptData);
    return nullptr;
  }
  if (in.readRawData(reinterpret_cast<char*>(text), bytes) != bytes) {
    SysFreeString(text);
    return nullptr;
  }
  return text;
}

}  // namespace vycom::wire
