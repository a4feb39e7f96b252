// What travels between a local server and its clients: framed requests and
// replies, and the automation values inside them.  Used by the runtime's
// client proxies and server stubs only.
#pragma once

#include "com/variant.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <optional>

namespace vycom::wire {

// The first byte of every request.
enum class Request : quint8 {
  Activate = 1,    // CLSID, IID -> HRESULT, object id
  LockServer,      // bool -> HRESULT
  QueryInterface,  // object id, IID -> HRESULT
  GetIDsOfNames,   // object id, names -> HRESULT, DISPIDs
  Invoke,          // object id, DISPID, flags, arguments -> see WriteInvokeReply
  Release,         // object id; no reply
};

// A frame is a 32-bit byte count and the payload; larger frames than this
// are a broken peer, never a value.
constexpr quint32 kMaxFrameBytes = 16u << 20;
// The most arguments (and names) one call carries.
constexpr quint32 kMaxArguments = 1024;

QByteArray Frame(const QByteArray& payload);
// Takes one whole frame off the front of `buffer`: the payload, nothing when
// the frame is not complete yet.  `broken` is set for a frame that is too big.
std::optional<QByteArray> TakeFrame(QByteArray& buffer, bool* broken);

// Bytes that may carry a secret (a login's password): their memory is zeroed
// before it is given back, when they grow, when bytes are taken off their
// front and when they go, so that no copy lingers in freed memory.
class WipedBytes {
 public:
  WipedBytes() = default;
  ~WipedBytes();
  WipedBytes(const WipedBytes&) = delete;
  WipedBytes& operator=(const WipedBytes&) = delete;

  const char* Data() const { return data_; }
  qsizetype Size() const { return size_; }
  bool IsEmpty() const { return size_ == 0; }
  void Append(const char* bytes, qsizetype count);
  // Room for `count` more bytes after the end, to be filled in place
  // (FillSpare) and counted in (Grow).
  char* Spare(qsizetype count);
  void Grow(qsizetype count) { size_ += count; }
  // Drops the first `count` bytes.
  void RemoveFront(qsizetype count);
  // Writes `bytes` over the 32-bit value at `offset`.
  void Overwrite(qsizetype offset, const char* bytes, qsizetype count);
  // The bytes, unshared: reading through it copies nothing.
  QByteArray View() const { return QByteArray::fromRawData(data_, size_); }

 private:
  void Reserve(qsizetype capacity);

  char* data_ = nullptr;
  qsizetype size_ = 0;
  qsizetype capacity_ = 0;
};

// Writes a QDataStream into WipedBytes.
class WipedBytesWriter : public QIODevice {
 public:
  explicit WipedBytesWriter(WipedBytes& bytes) : bytes_(bytes) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 count) override;

 private:
  WipedBytes& bytes_;
};

// Takes one whole frame off the front of `buffer` into `payload`; false when
// the frame is not complete yet.  `broken` is set for a frame that is too big.
bool TakeFrame(WipedBytes& buffer, WipedBytes& payload, bool* broken);
// Appends the frame of `payload` to `out`.
void AppendFrame(WipedBytes& out, const WipedBytes& payload);

// Reads a count of items, each at least `bytesEach` long, that the rest of
// the stream must hold; more than `limit`, or more than the rest can hold,
// damages the stream (and answers 0).
quint32 ReadCount(QDataStream& in, quint32 limit, quint32 bytesEach);
// A text as QDataStream writes a QString (null kept), whose length the rest
// of the stream must hold; otherwise the stream is damaged.
QString ReadText(QDataStream& in);

void WriteGuid(QDataStream& out, const GUID& guid);
GUID ReadGuid(QDataStream& in);

// A value that can travel: the automation scalars, BSTR (null stays null),
// DECIMAL, and a by-reference form of one of them (or of a VARIANT) whose
// value travels in and, after the call, back.  DISP_E_BADVARTYPE for objects,
// arrays and anything else.
HRESULT CheckTravels(const VARIANT& value);
// Writes the value (a by-reference value as its type and what it points to);
// call CheckTravels first.
void WriteVariant(QDataStream& out, const VARIANT& value);
// Reads a value written by WriteVariant into `holder` (cleared first).  For a
// by-reference value, `holder` gets what it pointed to and `*byRef` is set to
// the by-reference type; false when the stream is damaged.
bool ReadVariant(QDataStream& in, VARIANT* holder, VARTYPE* byRef = nullptr);
// A by-reference argument of type `byRefType` that points into `holder`.
VARIANT ReferenceTo(VARIANT* holder, VARTYPE byRefType);
// Stores what came back for a by-reference argument where `reference`
// points; `value` is taken over.  The old text or value there is freed.
void StoreBack(const VARIANT& reference, VARIANT* value);

// Text fields of EXCEPINFO, with their null forms kept.
void WriteBstr(QDataStream& out, BSTR text);
BSTR ReadBstr(QDataStream& in);

}  // namespace vycom::wire
