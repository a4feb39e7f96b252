// The print task of a custom log: prints the entries of one job as a
// listing, through the suite's print process.  Started by the host (with
// the settings the entry window stored last) or by the entry window's Print
// (with the grid's columns as the user sees them).
#pragma once

#include "customlogs/printlogdata.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class PrintLogColumn;
class PrintLogHeader;
class vyData;
class vyTask;
class vyioCursor;
class vyioDataFileReference;
class vydmGridWnd;
class xpf_line;
struct xpf_font;

class PrintLogTask {
 public:
  // A print the host started for its task.
  explicit PrintLogTask(vyTask* task);
  // A print of the given settings, under the task of their print task id.
  explicit PrintLogTask(std::unique_ptr<PrintLogData> data);
  virtual ~PrintLogTask();
  PrintLogTask(const PrintLogTask&) = delete;
  PrintLogTask& operator=(const PrintLogTask&) = delete;

  // Disables the window while the print runs; its end enables it again,
  // with the focus back in the control that had it.
  void DisableWhilePrinting(QWidget* window);
  // Stores or loads the settings, titles the task and starts the print.
  // Run takes the object over: the print's end deletes it.
  void Run();
  // The print process's call-backs.
  short PrintPages(short context);
  void Finish();

 private:
  static short PrintCall(short context, void* task);
  static void EndCall(void* task);

  // Why there is nothing to print (empty: there is): the log's file cannot
  // be read, the columns kept are no longer in it, or the job has no entries.
  QString WhyNothingToPrint();
  short CharWidth();
  void BuildColumns();
  bool OpenJobCursor();
  bool OpenCursor();
  // Reads the job's first entry; false when it has none.
  bool FetchJobsFirstEntry();
  void PlaceColumns();
  void FillLine(xpf_line& line, bool headings, const xpf_font& font);
  void PrintRow();
  void FreePrint();

  vyTask* task_;
  short taskId_;
  std::unique_ptr<PrintLogData> data_;
  short context_ = 0;
  short recordType_ = 0;
  short charWidth_ = 0;
  bool firstPage_ = true;
  std::unique_ptr<vyioDataFileReference> dataFile_;
  std::unique_ptr<vyioCursor> cursor_;
  std::unique_ptr<PrintLogHeader> header_;
  std::unique_ptr<xpf_line> line_;
  std::unique_ptr<vyData> job_;
  QPointer<QWidget> disabled_;
  QPointer<QWidget> focusBefore_;
  std::vector<std::unique_ptr<PrintLogColumn>> columns_;
};

// The entry window's Print: prints the job's entries in the grid's visible
// columns (those with a heading), as wide as the user sees them.  The job
// number is not used.  Does nothing while the log's print task runs.
void PrintCustomLog(short entryTaskId, const QString& jobId, const QString& jobNumber, const QString& jobText,
                    const QString& logName, const vydmGridWnd& grid);
