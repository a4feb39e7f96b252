/*
 * Compares row stamps for the concurrency check and builds the texts of validation failures and of
 * a refused date. SameTimestamps walks the stored stamps entry by entry and has StampText turn
 * each into text, where anything unreadable becomes an empty text instead of an error.
 */
#include "business/framework/ObjectImpl.h"

#include "vyComErrorImpl.h"

namespace vyObjectImpl {
namespace {

// The stamp of one entry and kind as text: the date or the time part.
QString StampText(SAFEARRAY* stamps, LONG entry, LONG kind, ULONG part) {
  const LONG indices[2] = {entry, kind};
  CComVariant stamp;
  if (FAILED(SafeArrayGetElement(stamps, indices, &stamp))) return QString();
  if (FAILED(VariantChangeType(&stamp, &stamp, 0, VT_DATE))) return QString();
  BSTR text = nullptr;
  if (FAILED(VarBstrFromDate(stamp.date, LOCALE_USER_DEFAULT, part, &text))) return QString();
  const QString result = QStringFromBSTR(text);
  // VarBstrFromDate allocates the text and leaves it to the caller to free.
  SysFreeString(text);
  return result;
}

// Anything but a two-dimensional array counts as no stamps.
SAFEARRAY* ArrayOf(const VARIANT& stamps) {
  return (stamps.vt & VT_ARRAY) && SafeArrayGetDim(stamps.parray) == 2 ? stamps.parray : nullptr;
}

}  // namespace

bool SameTimestamps(const VARIANT& stored, const VARIANT& current) {
  SAFEARRAY* before = ArrayOf(stored);
  if (!before) return true;
  SAFEARRAY* now = ArrayOf(current);
  LONG last = -1;
  if (FAILED(SafeArrayGetUBound(before, 1, &last))) return true;
  for (LONG entry = 0; entry <= last; ++entry) {
    // Tested inside the loop, so missing current stamps count as a change only when there is a
    // stored entry to compare.
    if (!now) return false;
    // Column 0 holds the date and column 1 the time; both sides are formatted alike, so only
    // differences visible in the text count.
    if (StampText(before, entry, 0, VAR_DATEVALUEONLY) != StampText(now, entry, 0, VAR_DATEVALUEONLY)) return false;
    if (StampText(before, entry, 1, VAR_TIMEVALUEONLY) != StampText(now, entry, 1, VAR_TIMEVALUEONLY)) return false;
  }
  return true;
}

QString FailureText(IValidationFailure* failure, bool withPropertyName) {
  if (!failure) return QString();
  CComBSTR description;
  CComBSTR name;
  (void)failure->get_Description(&description);
  if (withPropertyName) (void)failure->get_PropertyName(&name);
  if (name.Length() == 0) return description.ToQString();
  return name.ToQString() + QStringLiteral(": ") + description.ToQString();
}

}  // namespace vyObjectImpl

HRESULT RefuseDateOutOfRange() {
  return ErrorNoClass(DISP_E_OVERFLOW,
                      QStringLiteral("The date was refused: it is not a date between 1/1/100 and 12/31/9999."));
}
