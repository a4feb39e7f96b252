/*
 * Makes, frees, converts and compares length-prefixed UTF-16 strings, and wraps them in an owning
 * holder. The allocation functions end in AllocateBytes, which builds one heap block and returns a
 * pointer past its prefix; lengths are later read from that prefix, and SysFreeString steps back
 * over it to free the block. Comparisons, whether from VarBstrCmp, CompareBstrText or the holder's
 * operators, meet in CompareTexts, so they share one order. The holder owns its pointer alone:
 * copying duplicates the block, moving hands it over, and assignment goes through Attach, which
 * frees the old text.
 */
#include "com/bstr.h"
#include "com/bstrorder.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string.h>

namespace {
namespace bstrimpl {

using LengthPrefix = std::uint32_t;
constexpr std::size_t kPrefixBytes = sizeof(LengthPrefix);
// Largest text in bytes: the prefix holds it and the whole block stays addressable.
constexpr std::size_t kMaxBytes = 0x7FFFFFF0u;

LengthPrefix* PrefixOf(const OLECHAR* text) {
  return reinterpret_cast<LengthPrefix*>(reinterpret_cast<char*>(const_cast<OLECHAR*>(text)) - kPrefixBytes);
}

// A block of prefix + `byteLength` bytes + at least one NUL unit; the text
// bytes are copied from `bytes` or zeroed.
BSTR AllocateBytes(const void* bytes, std::size_t byteLength) {
  if (byteLength > kMaxBytes) return nullptr;
  // An odd count gets one padding byte. For 3 bytes, textBytes is 4 and the block is 4 + 4 + 2 =
  // 10 bytes; the last memset then clears 3 bytes, the padding and the NUL unit. The prefix still
  // records 3.
  const std::size_t textBytes = byteLength + (byteLength % 2);  // the terminator stays aligned
  char* block = static_cast<char*>(std::malloc(kPrefixBytes + textBytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const LengthPrefix prefix = static_cast<LengthPrefix>(byteLength);
  std::memcpy(block, &prefix, kPrefixBytes);
  char* text = block + kPrefixBytes;
  if (bytes) {
    std::memcpy(text, bytes, byteLength);
  } else {
    std::memset(text, 0, byteLength);
  }
  std::memset(text + byteLength, 0, textBytes - byteLength + sizeof(OLECHAR));
  return reinterpret_cast<BSTR>(text);
}

BSTR AllocateUnits(const OLECHAR* text, std::size_t length) {
  // Checking by division comes before the multiplication, so a huge length cannot wrap round to a
  // small block.
  if (length > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return AllocateBytes(text, length * sizeof(OLECHAR));
}

std::size_t UnitsUpToNul(const OLECHAR* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Texts equal but for case: at the first difference a lower-case letter
// comes first, anything else goes by code unit.
int CompareCaseVariants(QStringView left, QStringView right) {
  const qsizetype common = std::min(left.size(), right.size());
  for (qsizetype i = 0; i < common; ++i) {
    const QChar a = left[i];
    const QChar b = right[i];
    if (a == b) continue;
    // "aB" against "Ab" is settled at index 0: the left unit is lower-case, so the result is -1
    // and the later units are not looked at.
    if (a.isLower() != b.isLower()) return a.isLower() ? -1 : 1;
    return a.unicode() < b.unicode() ? -1 : 1;
  }
  return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

// The case-blind order of two texts of ASCII alone: A-Z fold to a-z, as
// Unicode folding does there, and the first folded difference decides;
// nullopt when a unit beyond ASCII comes before it (full folding decides).
std::optional<int> CompareFoldedAscii(QStringView left, QStringView right) {
  const qsizetype common = std::min(left.size(), right.size());
  for (qsizetype i = 0; i < common; ++i) {
    char16_t a = left[i].unicode();
    char16_t b = right[i].unicode();
    if (a >= 0x80 || b >= 0x80) return std::nullopt;
    if (a == b) continue;
    // Folding changes how letters sort against the signs between Z and a: '_' (0x5F) comes before
    // 'Z' here, because 'Z' is compared as 'z' (0x7A), although its raw code 0x5A is smaller.
    if (a >= u'A' && a <= u'Z') a += u'a' - u'A';
    if (b >= u'A' && b <= u'Z') b += u'a' - u'A';
    if (a != b) return a < b ? -1 : 1;
  }
  return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

int CompareFolded(QStringView left, QStringView right) {
  // Full folding runs only when a unit beyond ASCII turns up before a difference. "abcé" against
  // "abd" is decided at index 2, where c < d, without reaching the é.
  if (const std::optional<int> ascii = CompareFoldedAscii(left, right)) return *ascii;
  return Sign(left.compare(right, Qt::CaseInsensitive));
}

int CompareTexts(QStringView left, QStringView right, bool ignoreCase) {
  // Names compared with themselves are most compares: equal in every order.
  if (left.size() == right.size() &&
      (left.empty() || left.data() == right.data() ||
       std::memcmp(left.data(), right.data(), static_cast<std::size_t>(left.size()) * sizeof(QChar)) == 0)) {
    return 0;
  }
  // Case only breaks ties, which gives "a" < "A" < "b". Comparing by case any earlier would
  // separate texts that differ only in case.
  const int folded = CompareFolded(left, right);
  if (folded != 0 || ignoreCase) return folded;
  return CompareCaseVariants(left, right);
}

QStringView ViewOf(const OLECHAR* text) {
  // The length comes from the prefix, so embedded NULs stay in the view. The view owns nothing and
  // is valid only while the BSTR lives.
  return QStringView(text, static_cast<qsizetype>(SysStringLen(text)));
}

}  // namespace bstrimpl
}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return bstrimpl::AllocateUnits(text, bstrimpl::UnitsUpToNul(text));
}

// The length is taken as given, with no search for a NUL. Null text still yields a block, which
// Append uses as its buffer.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return bstrimpl::AllocateUnits(text, length); }

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
  return bstrimpl::AllocateBytes(bytes, byteLength);
}

BOOL SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (!target) return FALSE;
  // Allocate before freeing: `text` may lie inside the old string.
  BSTR replacement = SysAllocString(text);
  // Null text is a valid request that leaves *target null and returns TRUE; a null replacement
  // means failure only when there was text to copy. On failure the old string stays in place.
  if (text && !replacement) return FALSE;
  SysFreeString(*target);
  *target = replacement;
  return TRUE;
}

BOOL SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (!target) return FALSE;
  BSTR replacement = SysAllocStringLen(text, length);
  // Unlike in SysReAllocString, null text asks for a zeroed string here, so a null result means
  // the allocation failed.
  if (!replacement) return FALSE;
  SysFreeString(*target);
  *target = replacement;
  return TRUE;
}

// The text is zeroed before its memory is given back: a BSTR may carry a
// password, and no copy of it may linger in freed memory.
void SysFreeString(BSTR text) {
  if (!text) return;
  const UINT bytes = SysStringByteLen(text);
  // A plain memset just before free could be dropped by the optimizer as a dead store;
  // explicit_bzero is not.
  explicit_bzero(text, bytes);
  // malloc returned the address of the prefix, not of the text, so that is what free must get. A
  // pointer not made by the allocators above must not come here.
  std::free(bstrimpl::PrefixOf(text));
}

// The argument must be a real BSTR or null. A plain literal has no prefix, and the 4 bytes before
// it would be read as its length.
UINT SysStringByteLen(const OLECHAR* text) { return text ? *bstrimpl::PrefixOf(text) : 0; }

// The division drops an odd last byte: 5 bytes count as 2 units.
UINT SysStringLen(const OLECHAR* text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

BSTR SysAllocStringFromQString(const QString& text) {
  // Only a null QString maps to null; an empty one goes on with size 0 and gets a block of its
  // own.
  if (text.isNull()) return nullptr;
  return bstrimpl::AllocateUnits(reinterpret_cast<const OLECHAR*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

QString QStringFromBSTR(const OLECHAR* text) {
  if (!text) return QString();
  const UINT length = SysStringLen(text);
  if (length == 0) return QString(QLatin1StringView(""));
  return QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(length));
}

int CompareBstrText(QStringView left, QStringView right, bool ignoreCase) {
  return bstrimpl::CompareTexts(left, right, ignoreCase);
}

QStringView BstrView(const OLECHAR* text) { return bstrimpl::ViewOf(text); }

HRESULT VarBstrCmp(const OLECHAR* left, const OLECHAR* right, LCID, ULONG flags) {
  const int order = bstrimpl::CompareTexts(bstrimpl::ViewOf(left), bstrimpl::ViewOf(right), (flags & NORM_IGNORECASE) != 0);
  // Less is 0 and equal is 1, so callers must compare the result with the VARCMP constants and not
  // test it for zero.
  return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
}

// ---------------------------------------------------------------- CComBSTR

CComBSTR::CComBSTR(const OLECHAR* text) : m_str(SysAllocString(text)) {}

CComBSTR::CComBSTR(UINT length, const OLECHAR* text) : m_str(SysAllocStringLen(text, length)) {}

CComBSTR::CComBSTR(const QString& text) : m_str(SysAllocStringFromQString(text)) {}

CComBSTR::CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}

CComBSTR::CComBSTR(CComBSTR&& other) noexcept : m_str(other.Detach()) {}

CComBSTR::~CComBSTR() { SysFreeString(m_str); }

CComBSTR& CComBSTR::operator=(const CComBSTR& other) {
  // The copy is made before Attach frees the old text. If it fails, this holder ends up null.
  if (this != std::addressof(other)) Attach(other.Copy());
  return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept {
  // `&other` would call the overloaded operator& and free the very text about to be moved, hence
  // std::addressof.
  if (this != std::addressof(other)) Attach(other.Detach());
  return *this;
}

CComBSTR& CComBSTR::operator=(const OLECHAR* text) {
  // Assigning the holder's own pointer does nothing. Otherwise the new copy exists before the old
  // text is freed, so `text` may point into the middle of it.
  if (text != m_str) Attach(SysAllocString(text));
  return *this;
}

CComBSTR& CComBSTR::operator=(const QString& text) {
  Attach(SysAllocStringFromQString(text));
  return *this;
}

BSTR* CComBSTR::operator&() noexcept {
  // The callee overwrites the slot without looking at it, so a text left there would leak. It also
  // means that taking the address of a holder discards its content.
  Empty();
  return &m_str;
}

BSTR CComBSTR::Copy() const {
  if (!m_str) return nullptr;
  // Copying by byte count keeps embedded NULs and an odd last byte, which a copy up to the first
  // NUL would lose.
  return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str));
}

HRESULT CComBSTR::CopyTo(BSTR* target) const {
  if (!target) return E_POINTER;
  *target = Copy();
  // A null result is an error only if there was a text to copy; a null holder copies to null with
  // S_OK.
  return (m_str && !*target) ? E_OUTOFMEMORY : S_OK;
}

void CComBSTR::Attach(BSTR text) noexcept {
  // Without this check, attaching the pointer already held would free it and then keep it.
  if (text == m_str) return;
  SysFreeString(m_str);
  m_str = text;
}

BSTR CComBSTR::Detach() noexcept {
  BSTR text = m_str;
  m_str = nullptr;
  return text;
}

void CComBSTR::Empty() noexcept {
  SysFreeString(m_str);
  m_str = nullptr;
}

HRESULT CComBSTR::Append(const OLECHAR* text) {
  return text ? Append(text, static_cast<int>(bstrimpl::UnitsUpToNul(text))) : S_OK;
}

HRESULT CComBSTR::Append(const OLECHAR* text, int length) {
  // Null text is accepted only with length 0. That call still allocates, so a null holder becomes
  // an allocated empty string.
  if (length < 0 || (length > 0 && !text)) return E_INVALIDARG;
  const UINT current = Length();
  // The sum is formed in size_t, before the narrowing to UINT, so it cannot wrap past the limit.
  if (static_cast<std::size_t>(current) + static_cast<std::size_t>(length) > UINT_MAX / 2) return E_OUTOFMEMORY;
  BSTR joined = SysAllocStringLen(nullptr, current + static_cast<UINT>(length));
  if (!joined) return E_OUTOFMEMORY;
  // Appending "cde" to "ab" makes a zeroed block of 5 units: 2 go to the front, 3 start at joined
  // + 2, and the terminator is already there. The holder changes only at Attach, so any earlier
  // failure leaves it as it was.
  if (current) std::memcpy(joined, m_str, current * sizeof(OLECHAR));
  if (length) std::memcpy(joined + current, text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
  Attach(joined);
  return S_OK;
}

HRESULT CComBSTR::Append(const CComBSTR& text) { return AppendBSTR(text.m_str); }

HRESULT CComBSTR::Append(const QString& text) {
  return Append(reinterpret_cast<const OLECHAR*>(text.utf16()), static_cast<int>(text.size()));
}

HRESULT CComBSTR::AppendBSTR(BSTR text) {
  // The old text is freed only after the join, so `text` may be this one's own.
  return Append(text, static_cast<int>(SysStringLen(text)));
}

bool operator==(const CComBSTR& left, const CComBSTR& right) {
  return VarBstrCmp(left.m_str, right.m_str, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

bool operator==(const CComBSTR& left, const OLECHAR* right) {
  // `right` is plain NUL-terminated text, not necessarily a BSTR.
  const QStringView rightText = right ? QStringView(right) : QStringView();
  // The left text is read to its prefix length, the right one to its first NUL. A holder with the
  // 3 units a, NUL, b therefore differs from plain "a".
  return bstrimpl::CompareTexts(bstrimpl::ViewOf(left.m_str), rightText, false) == 0;
}

bool operator<(const CComBSTR& left, const CComBSTR& right) {
  return VarBstrCmp(left.m_str, right.m_str, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
}
