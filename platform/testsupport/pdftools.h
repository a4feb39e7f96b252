// Reading back the PDF files that printing writes, through Debian's
// poppler-utils (pdftotext, pdftoppm).  Each call answers nothing when the
// tool is not installed, so that a test can skip with a clear message.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace vytest {

inline const char* const kPdfToolsMissing = "poppler-utils (pdftotext, pdftoppm) is not installed";

inline bool HasPdfTools() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The output of a poppler tool run on a file; nothing when it did not run.
inline std::optional<QString> RunPdfTool(const QString& tool, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF laid out as on its pages (pages end with a form feed).
inline std::optional<QString> PdfText(const QString& pdf) {
  return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Every word of a PDF with its box in points, as pdftotext's HTML lines
// `<word xMin="..." yMin="..." xMax="..." yMax="...">text</word>`.
inline std::optional<QString> PdfWordBoxes(const QString& pdf) {
  return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
}

// Renders one page (from 1) to `pngBase`.png at 50 dots per inch.
inline bool PdfPageToPng(const QString& pdf, int page, const QString& pngBase) {
  const QString number = QString::number(page);
  return RunPdfTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                                  QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                                  QStringLiteral("-singlefile"), pdf, pngBase})
      .has_value();
}

}  // namespace vytest
