/*
 * Rounds amounts through vyDecimal, strips file names in place and turns a submittal's dates into
 * a state and its text. StateStrList is tied to StateType by position: CalcState yields the number
 * and StrVal uses it as the index.
 */
#include "core/utils/qzutils.h"

#include "vycommon/decimalround.h"

// The decimal the double stands for is rounded (vyDecimal::Round): 1.005 is
// held as 1.00499999..., yet it is the amount 1.005 and rounds to 1.01.
double Round(double x, int n) { return vyDecimal::Round(x, n); }

void SanitizeFileName(CString& name) {
  // The set is built once, on the first call.
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  name.removeIf([](QChar c) { return forbidden.contains(c); });
}

const QStringList qzSubmittalState::StateStrList = {
    QStringLiteral("Awaiting Receipt"), QStringLiteral("Received & Unsent"), QStringLiteral("Awaiting Return"),
    QStringLiteral("Returned & Not Forwarded"), QStringLiteral("Forwarded")};

qzSubmittalState::StateType qzSubmittalState::CalcState(const CString& forwarded, const CString& returned,
                                                        const CString& sent, const CString& received) {
  // The latest step is tested first, so a forwarding date decides even when the earlier dates are
  // blank.
  if (!forwarded.isEmpty()) return Forwarded;
  if (!returned.isEmpty()) return ReturnedAndNotForwarded;
  if (!sent.isEmpty()) return AwaitingReturn;
  if (!received.isEmpty()) return ReceivedAndUnsent;
  return Default();
}

qzSubmittalState::StateType qzSubmittalState::StateVal(const CString&) { return Default(); }

CString qzSubmittalState::StrVal(const StateType& state) {
  return state >= 0 && state < StateStrList.size() ? StateStrList[state] : CString();
}
