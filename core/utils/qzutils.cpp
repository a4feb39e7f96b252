#include "core/utils/qzutils.h"

#include <cmath>

double Round(double x, int n) {
  const double scale = n == 2 ? 10.0 * 10.0 : std::pow(10.0, n);
  const double v = x * scale;
  // Zero rounds as a positive value, so that it stays +0.
  return (v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)) / scale;
}

void SanitizeFileName(CString& name) {
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  name.removeIf([](QChar c) { return forbidden.contains(c); });
}

const QStringList qzSubmittalState::StateStrList = {
    QStringLiteral("Awaiting Receipt"), QStringLiteral("Received & Unsent"), QStringLiteral("Awaiting Return"),
    QStringLiteral("Returned & Not Forwarded"), QStringLiteral("Forwarded")};

qzSubmittalState::StateType qzSubmittalState::CalcState(const CString& forwarded, const CString& returned,
                                                        const CString& sent, const CString& received) {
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
