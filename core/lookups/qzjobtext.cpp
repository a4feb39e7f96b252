/*
 * Converts job numbers between stored and shown form, and builds and takes apart the text that
 * shows a job. The parsing functions go by the last parentheses, so a description may contain some
 * of its own.
 */
#include "core/lookups/qzjobtext.h"

#include "core/records/jobrecords.h"
#include "vycommon/controlfile.h"
#include "vycommon/datafile.h"

namespace qzjobtext {

namespace {

constexpr short kKeyFieldDone = 0;
constexpr QChar kOpen = u'(';
constexpr QChar kClose = u')';

}  // namespace

const vyioFileSpec& MasterSpec() {
  // Built at the first call and kept for the life of the program, so callers may hold the
  // reference.
  static const vyioFileSpec spec(QStringLiteral("QZM"), 1, 1301);
  return spec;
}

// At most 12 characters go to the formatter, but a failure returns the whole stored text.
CString FormatNumber(const CString& stored) {
  QString shown;
  return xk_format_field(kJobNumberKind, 0, stored.left(kMaxJobNumberLength), shown) == kKeyFieldDone ? shown
                                                                                                        : stored;
}

// A failed conversion and an overlong result both give an empty text, so callers need one test.
CString UnformatNumber(const CString& shown) {
  QString stored;
  if (xk_unformat_field(kJobNumberKind, 0, shown, stored) != kKeyFieldDone) return {};
  return stored.size() <= kMaxJobNumberLength ? stored : QString();
}

CString JobName(const CString& description, const CString& number) {
  return description + QStringLiteral(" (") + FormatNumber(number) + QStringLiteral(")");
}

// "Pier (A) (1001)" gives "Pier (A)". Without a closing parenthesis after the last opening one,
// the whole text is the description.
CString DescriptionFromText(const CString& text) {
  const qsizetype open = text.lastIndexOf(kOpen);
  const qsizetype close = text.lastIndexOf(kClose);
  if (open < 0 || close < open) return text.trimmed();
  return (text.left(open) + text.mid(close + 1)).trimmed();
}

// The result is still in shown form; unformat it before searching by number.
CString NumberFromText(const CString& text) {
  const qsizetype open = text.lastIndexOf(kOpen);
  const qsizetype close = text.lastIndexOf(kClose);
  if (open < 0 || close < open) return {};
  const QString inner = text.mid(open + 1, close - open - 1).trimmed();
  return inner.size() >= 1 && inner.size() <= kMaxJobNumberLength ? inner : QString();
}

// Also accepts an entry not yet closed: "Main St (1001" and "Main St (1001)" both start from 1001.
CString NumberAfterLastParenthesis(const CString& text) {
  const qsizetype open = text.lastIndexOf(kOpen);
  if (open < 0) return {};
  QString number = text.mid(open + 1);
  if (number.contains(kClose)) number.chop(1);
  return UnformatNumber(number);
}

// A text that is no known status counts as not closed.
bool IsClosedStatus(const CString& status) {
  hqmVYEnum<JobData::JobStatusEnum> value;
  return value.SetVal(status) && value.Value() == JobData::JobStatusClosed;
}

bool IsYes(const CString& text) {
  vyBool value;
  return value.SetVal(text) && value;
}

}  // namespace qzjobtext
