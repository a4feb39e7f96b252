// What travels between a local server and its clients: framed requests and
// replies, and the automation values inside them.  Used by the runtime's
// client proxies and server stubs only.
#pragma once

#include "com/variant.h"

#include <QByteArray>
#include <QDataStream>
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
