// Method timing: the timers of timed methods add one line each; the report
// appends a summary per method and the lines to "timings.txt" in the folder
// that the user names in the registry (HKCU "Software\Brackwater\Corvell",
// "PERFORMANCE_TIMING"; "PER_TIMING_FUNCTION" names one method whose start
// switches collecting on).  Off unless the registry switches it on.
#pragma once

#include "mfc/afxstr.h"

#include <vector>

class qzTimings {
 public:
  virtual ~qzTimings();

  // Reads the registry; a missing key or value changes nothing.
  static void Initialize();
  static bool CurrentlyLogging() { return m_bLogTimings; }
  // True when collecting; otherwise, when `method` is the one the registry
  // names (exactly), switches collecting on, sets *switchedOn and answers true.
  static bool CurrentlyLogging(const CString& method, bool* switchedOn);
  static void LogTimings(bool on) { m_bLogTimings = on; }
  // One finished line: "<name>\t<text>\t<seconds>\r\n".
  static void AddTiming(const CString& line);
  // Appends the report of the collected lines and empties them (also when
  // the report cannot be written).
  static void ReportTimingsCollected();

  static bool m_bLogTimings;
  static CString m_sLogFolder;
  static CString m_sTimingFunction;
  static std::vector<CString> m_Timings;
};
