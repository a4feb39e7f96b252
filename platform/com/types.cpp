/*
 * Converts GUIDs between text and binary form and creates new random ones. Parsing checks the
 * overall length and the dash positions first, so the hex reader can index the text without bounds
 * checks of its own. Formatting has one source, GuidToString, and StringFromGUID2 copies its
 * result into a caller's buffer. The functions share no mutable state of their own, so they can be
 * called in any order.
 */
#include "com/types.h"

#include <QRandomGenerator>

namespace {
namespace guidimpl {

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at `text[at]`; nothing when one is not a hex digit.
std::optional<std::uint32_t> ReadHex(QStringView text, qsizetype at, int digits) {
  // Eight digits fill the 32-bit value exactly; with more, the leading ones would be shifted out.
  std::uint32_t value = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Positions of the hex groups in "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
constexpr qsizetype kBareLength = 36;
constexpr qsizetype kDashes[] = {8, 13, 18, 23};

}  // namespace guidimpl
}  // namespace

std::optional<GUID> ParseGuid(QStringView text) {
  using namespace guidimpl;
  // Braces must come as a pair: 38 units are accepted only with both, and the view is then
  // narrowed to the 36 inside.
  if (text.size() == kBareLength + 2) {
    if (text.front() != u'{' || text.back() != u'}') return std::nullopt;
    text = text.mid(1, kBareLength);
  }
  if (text.size() != kBareLength) return std::nullopt;
  for (qsizetype dash : kDashes) {
    if (text[dash] != u'-') return std::nullopt;
  }
  const auto data1 = ReadHex(text, 0, 8);
  const auto data2 = ReadHex(text, 9, 4);
  const auto data3 = ReadHex(text, 14, 4);
  if (!data1 || !data2 || !data3) return std::nullopt;
  GUID guid;
  guid.Data1 = *data1;
  guid.Data2 = static_cast<std::uint16_t>(*data2);
  guid.Data3 = static_cast<std::uint16_t>(*data3);
  // Offset 23 is the last dash, so the third byte starts at 24 rather than 23.
  constexpr qsizetype kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    const auto byte = ReadHex(text, kByteAt[i], 2);
    if (!byte) return std::nullopt;
    guid.Data4[i] = static_cast<std::uint8_t>(*byte);
  }
  return guid;
}

QString GuidToString(const GUID& guid) {
  const auto hex = [](std::uint32_t value, int digits) {
    // Zero padding keeps every group at full width, e.g. 0x1F with 4 digits gives "001F".
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
  };
  QString text = QStringLiteral("{") + hex(guid.Data1, 8) + u'-' + hex(guid.Data2, 4) + u'-' + hex(guid.Data3, 4) + u'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) text += u'-';
    text += hex(guid.Data4[i], 2);
  }
  return text + u'}';
}

int StringFromGUID2(REFGUID guid, OLECHAR* buffer, int max) {
  const QString text = GuidToString(guid);
  // 38 units of text plus the terminator make 39.
  const int needed = static_cast<int>(text.size()) + 1;
  if (!buffer || max < needed) return 0;
  std::copy_n(reinterpret_cast<const OLECHAR*>(text.utf16()), text.size(), buffer);
  buffer[text.size()] = 0;
  return needed;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  std::uint32_t random[4];
  QRandomGenerator::system()->fillRange(random);
  guid->Data1 = random[0];
  // random[1] serves two fields: 0xABCD1234 gives Data2 = 0x1234 and Data3 = 0x4BCD.
  guid->Data2 = static_cast<std::uint16_t>(random[1]);
  // Version 4 (random), variant 1 (RFC 4122).
  guid->Data3 = static_cast<std::uint16_t>(((random[1] >> 16) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 4; ++i) {
    guid->Data4[i] = static_cast<std::uint8_t>(random[2] >> (8 * i));
    guid->Data4[4 + i] = static_cast<std::uint8_t>(random[3] >> (8 * i));
  }
  // Must follow the loop, which overwrites the whole byte; 0xFF becomes 0xBF.
  guid->Data4[0] = static_cast<std::uint8_t>((guid->Data4[0] & 0x3F) | 0x80);
  return S_OK;
}
