/*
 * Measures the time between its construction and its destruction: the constructor asks qzTimings
 * whether to collect and only then keeps the texts and starts the clock, and the destructor hands
 * one formatted line back to qzTimings.
 */
#include "core/suite/qztiming.h"

#include "core/suite/qztimings.h"

#include <cstdio>
#include <vector>

qzTiming::qzTiming(const char* methodName, const char* sourcePath) {
  const CString name = QString::fromUtf8(methodName ? methodName : "");
  if (!qzTimings::CurrentlyLogging(name, &turnedOnHere_)) return;
  methodName_ = methodName ? methodName : "";
  sourcePath_ = sourcePath ? sourcePath : "";
  active_ = true;
  // Read last, so that copying the two texts is not counted.
  start_ = Clock::now();
}

qzTiming::~qzTiming() {
  if (!active_ || !qzTimings::CurrentlyLogging()) return;
  const std::chrono::duration<double> elapsed = Clock::now() - start_;
  qzTimings::AddTiming(QString::fromStdString(FormatLine(methodName_, sourcePath_, elapsed.count())));
  // Timers nested in this one have ended by now and added their lines.
  if (turnedOnHere_) qzTimings::LogTimings(false);
}

std::string qzTiming::FormatLine(const std::string& methodName, const std::string& sourcePath, double seconds) {
  // Sized to the texts: a long name or path is never cut.
  constexpr char kFormat[] = "%s:\t%s\t%.8f\r\n";
  // This pass only measures; the length leaves out the terminator, hence the extra byte below.
  const int length = std::snprintf(nullptr, 0, kFormat, methodName.c_str(), sourcePath.c_str(), seconds);
  if (length <= 0) return {};
  std::vector<char> line(static_cast<size_t>(length) + 1);
  std::snprintf(line.data(), line.size(), kFormat, methodName.c_str(), sourcePath.c_str(), seconds);
  return std::string(line.data(), static_cast<size_t>(length));
}
