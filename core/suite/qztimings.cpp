/*
 * Decides from two registry values whether timing lines are collected, keeps them in static
 * members shared by the process and writes them out as one report. The registry has no effect
 * until Initialize has run. Lines then gather in m_Timings until ReportTimingsCollected totals
 * them by name, appends the text to the file and empties the list. Names and seconds are parsed
 * back out of the line texts, so the line format and the two parsers must change together.
 */
#include "core/suite/qztimings.h"

#include "win/registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

const QString kTimingKey = QStringLiteral("Software\\Brackwater\\Corvell");
constexpr int kLongestValue = 200;

// A string value of at most 200 characters; nothing otherwise.
std::optional<QString> readString(HKEY key, const QString& name) {
  DWORD type = 0;
  QString text;
  if (RegQueryValueEx(key, name, &type, &text, nullptr) != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  if (text.size() > kLongestValue) return std::nullopt;
  return text;
}

struct MethodTotal {
  double seconds = 0;
  int count = 0;
};

// The seconds of a line: after its last TAB, up to the first "\r"; 0 when
// there is no "\r" or no number there.
double secondsOf(const QString& line) {
  // For "A\tsrc/a.cpp\t0.50000000\r\n" the tail is "0.50000000\r\n" and the result 0.5. Without a
  // TAB the tail is the whole line, as -1 + 1 is 0.
  const QString tail = line.mid(line.lastIndexOf(u'\t') + 1);
  const qsizetype end = tail.indexOf(u'\r');
  if (end < 0) return 0;
  const QByteArray number = tail.left(end).toUtf8();
  return std::strtod(number.constData(), nullptr);
}

QString nameOf(const QString& line) {
  const qsizetype tab = line.indexOf(u'\t');
  return tab < 0 ? QString() : line.left(tab);
}

QString reportOf(const std::vector<CString>& lines) {
  std::map<QString, MethodTotal> totals;  // ordered by character codes
  for (const CString& line : lines) {
    // A new name starts at 0 and 0; lines of 0.25 and 0.5 seconds under one name end as count 2
    // and 0.75000000.
    MethodTotal& total = totals[nameOf(line)];
    total.seconds += secondsOf(line);
    ++total.count;
  }
  QString report = QStringLiteral("\r\nSummary - ") +
                   QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dddd, MMMM dd, yyyy  hh:mm:ss AP")) +
                   QStringLiteral("\r\n");
  for (const auto& [name, total] : totals)
    report += QStringLiteral("%1:\t%2\t%3\r\n").arg(name).arg(total.count).arg(total.seconds, 0, 'f', 8);
  report += QStringLiteral("\r\n\r\nDetails\r\n");
  for (const CString& line : lines) report += line;
  return report;
}

}  // namespace

bool qzTimings::m_bLogTimings = false;
CString qzTimings::m_sLogFolder;
CString qzTimings::m_sTimingFunction;
std::vector<CString> qzTimings::m_Timings;

qzTimings::~qzTimings() = default;

void qzTimings::Initialize() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kTimingKey, &key) != ERROR_SUCCESS) return;
  if (const auto folder = readString(key, QStringLiteral("PERFORMANCE_TIMING"))) {
    m_sLogFolder = *folder;
    if (!m_sLogFolder.isEmpty()) m_bLogTimings = true;
    // Read only when the folder value was there; a method named without it is ignored.
    if (auto method = readString(key, QStringLiteral("PER_TIMING_FUNCTION"))) {
      m_sTimingFunction = method->remove(u'"');
      // A named method overrides the immediate start above: collecting then waits until a timer of
      // that name asks.
      if (!m_sTimingFunction.isEmpty()) m_bLogTimings = false;
    }
  }
  RegCloseKey(key);
}

bool qzTimings::CurrentlyLogging(const CString& method, bool* switchedOn) {
  if (m_bLogTimings) return true;
  // The empty check comes first because a timer without a name would otherwise equal the unset
  // method and switch collecting on.
  if (m_sTimingFunction.isEmpty() || m_sTimingFunction != method) return false;
  m_bLogTimings = true;
  if (switchedOn) *switchedOn = true;
  return true;
}

void qzTimings::AddTiming(const CString& line) { m_Timings.push_back(line); }

void qzTimings::ReportTimingsCollected() {
  if (m_Timings.empty()) return;
  QFile file(QDir(m_sLogFolder).filePath(QStringLiteral("timings.txt")));
  if (!m_sLogFolder.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    file.write(reportOf(m_Timings).toUtf8());
    file.close();
  }
  m_Timings.clear();
}
