#include "print/printprocess.h"

#include "mfc/vytask.h"
#include "print/printcontext.h"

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

QPageLayout ListingLayout() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0.5, 0.5, 0.5, 0.5),
                     QPageLayout::Inch);
}

xhPrintDestination*& CurrentDestination() {
  static xhUserPrintDestination user;
  static xhPrintDestination* current = &user;
  return current;
}

void RunPrint(const QString& documentName, xh_print_call print, void* data) {
  std::unique_ptr<QPagedPaintDevice> device = CurrentDestination()->Open(documentName);
  if (!device) return;
  xpPrintContext context(*device);
  (void)print(context.Handle(), data);
  context.Finish();
}

}  // namespace

short xh_process_hub(short taskId, const xh_setup_block& setup, xh_print_call print, xh_end_call end, vyTask* task,
                     void* data) {
  (void)setup;
  if (!print || !end) return kPrintProcessRefused;
  QString name = task && !task->Title().isEmpty() ? task->Title() : QStringLiteral("Task %1").arg(taskId);
  QTimer::singleShot(0, QCoreApplication::instance(), [name, print, end, data] {
    RunPrint(name, print, data);
    end(data);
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
  const bool windowsShown = QGuiApplication::platformName() != QLatin1String("offscreen");
  if (windowsShown && !QPrinterInfo::availablePrinterNames().isEmpty()) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(ListingLayout());
    printer->setDocName(documentName);
    QPrintDialog dialog(printer.get());
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
  }
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Print to PDF"),
                                                    QDir(folder).filePath(documentName + QStringLiteral(".pdf")),
                                                    QStringLiteral("PDF files (*.pdf)"));
  if (path.isEmpty()) return nullptr;
  return xhPdfFileDestination(path).Open(documentName);
}

xhScopedPrintDestination::xhScopedPrintDestination(xhPrintDestination& destination)
    : previous_(CurrentDestination()) {
  CurrentDestination() = &destination;
}

xhScopedPrintDestination::~xhScopedPrintDestination() { CurrentDestination() = previous_; }
