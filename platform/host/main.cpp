// qzhost: the host program.  It registers the components built beside it,
// lists them with the COM classes they serve, and shows that list in a window
// when there is a display.

#include "com/runtime.h"
#include "host/componentcatalog.h"
#include "host/hostreport.h"
#include "win/module.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QListWidget>
#include <QTextStream>

#include <cstdio>

namespace {

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// COM for the life of the program.
class ComScope {
 public:
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
};

int showWindow(const QStringList& lines) {
  QListWidget window;
  window.setWindowTitle(QStringLiteral("Corvell (QZ) - Components"));
  window.addItems(lines);
  window.resize(900, 400);
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const bool headless = !hasDisplay();
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qzhost"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Host of the Corvell project-administration components."));
  parser.addHelpOption();
  QCommandLineOption listOnly(QStringLiteral("list"), QStringLiteral("Print the components and exit."));
  QCommandLineOption folder(QStringLiteral("components"), QStringLiteral("Folder of the components."),
                            QStringLiteral("folder"), QFileInfo(GetModuleFileName(nullptr)).absolutePath());
  parser.addOptions({listOnly, folder});
  parser.process(app);

  QTextStream out(stdout);
  if (headless) out << "No display: running headless.\n";

  ComScope com;
  const QStringList lines = FormatComponentReport(ComponentCatalog::Discover(parser.value(folder)));
  for (const QString& line : lines) out << line << '\n';
  out.flush();

  if (headless || parser.isSet(listOnly)) return 0;
  return showWindow(lines);
}
