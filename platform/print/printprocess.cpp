/*
 * Queues a task's print on the event loop and, at its turn, opens a device, lets the task draw on
 * it and reports the outcome. One static pointer holds the current destination: it starts at the
 * user's choice, and a scoped object swaps it for a while. The steps run as Open, print call-back,
 * Finish, release of the device, Report, then the end call-back. A null device skips everything up
 * to the end call-back, so a cancelled print reports nothing.
 */
#include "print/printprocess.h"

#include "mfc/datafailure.h"
#include "mfc/dialogowner.h"
#include "mfc/msgbox.h"
#include "mfc/vytask.h"
#include "print/printcontext.h"
#include "vycommon/longstep.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr int kPrintResolution = 600;

// At 600 dots per inch this leaves 10 by 7.5 inches to print on, that is 6000 by 4500 dots.
QPageLayout ListingLayout() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0.5, 0.5, 0.5, 0.5),
                     QPageLayout::Inch);
}

// Gives the pointer by reference, so the scoped object can replace it as well as read it.
xhPrintDestination*& CurrentDestination() {
  static xhUserPrintDestination user;
  static xhPrintDestination* current = &user;
  return current;
}

void RunPrint(const QString& documentName, xh_print_call print, void* data) {
  // Read when the queued print runs, not when it was queued: a scoped destination must still be in
  // place by then.
  xhPrintDestination* destination = CurrentDestination();
  std::unique_ptr<QPagedPaintDevice> device = destination->Open(documentName);
  if (!device) return;
  int pages = 0;
  QString note;
  {
    // A large listing takes a while to lay out and write.
    const vyioLongStep said(QStringLiteral("Printing %1").arg(documentName));
    // The inner block ends the context before the device is released; pages and note are declared
    // outside it because Report needs them later.
    xpPrintContext context(*device);
    (void)print(context.Handle(), data);
    context.Finish();
    pages = context.PageCount();
    note = context.NothingPrintedNote();
  }
  device.reset();  // the file is complete before the user is told of it
  destination->Report(documentName, pages, note);
}

// A document's name as a file name: the characters that separate folders
// (or end a name) become "-".
QString FileNameOf(const QString& documentName) {
  // Trimmed first, so a title of blanks becomes "Print", while "A/B" becomes "A-B".
  QString name = documentName.trimmed();
  for (QChar& character : name)
    if (character == u'/' || character == u'\\' || character == QChar(0)) character = u'-';
  return name.isEmpty() ? QStringLiteral("Print") : name;
}

}  // namespace

short xh_process_hub(short taskId, const xh_setup_block& setup, xh_print_call print, xh_end_call end, vyTask* task,
                     void* data) {
  (void)setup;
  // Refused before anything is queued, so the end call-back does not run in this case.
  if (!print || !end) return kPrintProcessRefused;
  // The name is copied now and the task is not captured. `data` is captured as a bare pointer, so
  // the caller keeps it valid until the end call-back has run.
  QString name = task && !task->Title().isEmpty() ? task->Title() : QStringLiteral("Task %1").arg(taskId);
  // The print reads the task's data: a file that cannot be read is said in
  // a box, and the task still ends as after a print.
  QCoreApplication* application = QCoreApplication::instance();
  QTimer::singleShot(0, application, [application, name, print, end, data] {
    vyGuardEntry(application, [&] { RunPrint(name, print, data); });
    // Guarded apart from the print, so a failure taken in by the first guard does not skip the end
    // call-back.
    vyGuardEntry(application, [&] { end(data); });
  });
  return kPrintProcessStarted;
}

std::unique_ptr<QPagedPaintDevice> xhPdfFileDestination::Open(const QString& documentName) {
  auto writer = std::make_unique<QPdfWriter>(path_);
  writer->setResolution(kPrintResolution);
  writer->setPageLayout(ListingLayout());
  writer->setTitle(documentName);
  writer->setCreator(QCoreApplication::applicationName());
  return writer;
}

std::unique_ptr<QPagedPaintDevice> xhUserPrintDestination::Open(const QString& documentName) {
  // The object serves one print after another, and Report picks its text by whether printer_ is
  // empty: a name left from an earlier print would give the wrong message.
  printer_.clear();
  path_.clear();
  const bool windowsShown = QGuiApplication::platformName() != QLatin1String("offscreen");
  if (windowsShown && !QPrinterInfo::availablePrinterNames().isEmpty()) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(ListingLayout());
    printer->setDocName(documentName);
    QPrintDialog dialog(printer.get(), vyDialogOwner());
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    // The print dialog can itself be set to write a PDF; printer_ then stays empty and Report
    // names the file.
    if (printer->outputFormat() == QPrinter::PdfFormat) {
      path_ = printer->outputFileName();
    } else {
      printer_ = printer->printerName();
    }
    return printer;
  }
  const QString path = QFileDialog::getSaveFileName(vyDialogOwner(), QStringLiteral("Print to PDF"),
                                                    ProposedPdfPath(documentName), QStringLiteral("PDF files (*.pdf)"));
  if (path.isEmpty()) return nullptr;
  path_ = path;
  // The temporary destination only builds the writer, which the caller then owns.
  return xhPdfFileDestination(path).Open(documentName);
}

QString xhUserPrintDestination::ProposedPdfPath(const QString& documentName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
  return QDir(folder).filePath(FileNameOf(documentName) + QStringLiteral(".pdf"));
}

void xhUserPrintDestination::Report(const QString& documentName, int pages, const QString& nothingPrintedNote) {
  QString text;
  if (pages > 0 && printer_.isEmpty()) {
    // Both values go into one arg() call, so a "%2" inside a document name is not taken for a
    // placeholder.
    text = QStringLiteral("\"%1\" was printed to the PDF file\n%2").arg(documentName, QDir::toNativeSeparators(path_));
  } else if (pages > 0) {
    text = QStringLiteral("\"%1\" was sent to the printer %2.").arg(documentName, printer_);
  } else {
    text = QStringLiteral("Nothing was printed for \"%1\"%2.\n\n%3")
               .arg(documentName, printer_.isEmpty() ? QStringLiteral(", so no PDF file was written") : QString(),
                    nothingPrintedNote.isEmpty() ? QStringLiteral("There was nothing to print.") : nothingPrintedNote);
  }
  (void)MessageBoxW(nullptr, text, QStringLiteral("Print"), pages > 0 ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

void xhPrintDestination::Report(const QString&, int, const QString&) {}

// The old destination is saved before the body replaces it, so nested scopes unwind in reverse
// order. Only the address is kept: the destination must outlive the scope.
xhScopedPrintDestination::xhScopedPrintDestination(xhPrintDestination& destination)
    : previous_(CurrentDestination()) {
  CurrentDestination() = &destination;
}

xhScopedPrintDestination::~xhScopedPrintDestination() { CurrentDestination() = previous_; }
