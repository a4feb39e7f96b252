// The suite's print process: a task hands it a print call-back and an end
// call-back; once the event loop runs again, the process asks where to print
// (a printer through the print dialog, or a PDF file), calls the print
// call-back with a print context for that device, tells the user where the
// print went (or why nothing was printed) and, whatever happened, calls the
// end call-back.  Nothing is written when the print call-back prints
// nothing.
#pragma once

#include <QString>

#include <memory>

class QPagedPaintDevice;
class vyTask;

// One choice of the print set-up: whether it is on, and its value.
struct xh_setup_option {
  short on = 0;
  short value = 0;
};
// The print set-up a task starts its print with.
struct xh_setup_block {
  short taskId = 0;
  xh_setup_option options[3];
};

// The print call-back: prints on the context; its answer is kept by the
// task (the process goes on to the end call-back whatever it is).
using xh_print_call = short (*)(short context, void* data);
// The end call-back: the print is over (printed, cancelled or failed).
using xh_end_call = void (*)(void* data);

inline constexpr short kPrintProcessStarted = 0;
inline constexpr short kPrintProcessRefused = 1;  // no call-backs given

// Starts the print of a task: the document takes the task's title as its
// name.  The call-backs get `data`.  Answers kPrintProcessStarted, after
// which the end call-back always runs, later, on this thread.
short xh_process_hub(short taskId, const xh_setup_block& setup, xh_print_call print, xh_end_call end, vyTask* task,
                     void* data);

// Where the print process prints: a device for a document, or null when the
// user cancelled.
class xhPrintDestination {
 public:
  virtual ~xhPrintDestination() = default;
  virtual std::unique_ptr<QPagedPaintDevice> Open(const QString& documentName) = 0;
  // After a print on the device that Open gave: the pages printed, and the
  // printing task's note of why nothing was printed (when it gave one).
  // Nothing is said by default.
  virtual void Report(const QString& documentName, int pages, const QString& nothingPrintedNote);
};

// A PDF file at a given path (a landscape Letter page, half-inch margins).
class xhPdfFileDestination : public xhPrintDestination {
 public:
  explicit xhPdfFileDestination(QString path) : path_(std::move(path)) {}
  std::unique_ptr<QPagedPaintDevice> Open(const QString& documentName) override;

 private:
  QString path_;
};

// What the user chooses: a printer through the print dialog when the system
// has any (and windows are shown), otherwise a PDF file picked in a save
// dialog, which proposes the document's name in the user's documents
// folder.  After the print a message box says where it went, or why
// nothing was printed.
class xhUserPrintDestination : public xhPrintDestination {
 public:
  std::unique_ptr<QPagedPaintDevice> Open(const QString& documentName) override;
  void Report(const QString& documentName, int pages, const QString& nothingPrintedNote) override;

  // The file the save dialog proposes for a document: its name (without the
  // characters a file name cannot hold) in the user's documents folder, made
  // when missing (the home folder when it cannot be).
  static QString ProposedPdfPath(const QString& documentName);

 private:
  QString printer_;  // the printer printed on; empty for a PDF file
  QString path_;     // the PDF file printed to
};

// Makes the process print to `destination` while the object lives (the
// user's choice again afterwards).
class xhScopedPrintDestination {
 public:
  explicit xhScopedPrintDestination(xhPrintDestination& destination);
  ~xhScopedPrintDestination();
  xhScopedPrintDestination(const xhScopedPrintDestination&) = delete;
  xhScopedPrintDestination& operator=(const xhScopedPrintDestination&) = delete;

 private:
  xhPrintDestination* previous_;
};
