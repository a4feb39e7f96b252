// The settings of one print of a custom log: which job, the texts of the
// page header and the columns with their widths in characters.  They are
// kept as the print task's options, so that the host can print again what
// the entry window printed last.
#pragma once

#include <QString>

#include <vector>

struct PrintLogColumnSetting {
  QString fieldName;  // at most 7 characters are kept
  int width = 0;      // in characters
};

class PrintLogData {
 public:
  // The widest listing printed whole, in characters.
  static constexpr int kWidestListing = 350;
  static constexpr short kPrintTaskOffset = 100;  // a log's print task id: entry task id + 100

  PrintLogData() = default;
  PrintLogData(short entryTaskId, QString jobId, QString jobText, QString logName)
      : entryTaskId(entryTaskId), jobId(std::move(jobId)), jobText(std::move(jobText)), logName(std::move(logName)) {}
  virtual ~PrintLogData() = default;

  short PrintTaskId() const { return static_cast<short>(entryTaskId + kPrintTaskOffset); }
  // The width of the listing: every column and one character between each two.
  int TotalWidth() const;

  // Keeps the settings as the options of a task (texts cut to their stored
  // lengths); 0, or the options store's failure.
  [[nodiscard]] short Store(short taskId) const;
  // Replaces the texts and columns with those a task keeps; 0, or the
  // options store's answer when the task keeps none (nothing changes then).
  [[nodiscard]] short Load(short taskId);

  short entryTaskId = 0;
  QString jobId;
  QString jobText;
  QString logName;
  std::vector<PrintLogColumnSetting> columns;
};
