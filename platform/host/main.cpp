// qzhost: the host program.  It opens its data folder (the per-user default
// unless one is named), starts the suite for the run, registers the
// components built beside it, lists them with the COM classes they serve, and
// shows its task desktop (the tasks of the components, and that list) when
// there is a display.

#include "com/runtime.h"
#include "core/suite/qzhostsession.h"
#include "host/componentcatalog.h"
#include "host/hostreport.h"
#include "host/taskdesktop.h"
#include "vycommon/paths.h"
#include "win/module.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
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

// The task desktop: the tasks of the loaded components, and under them what
// the host found.
int showDesktop(const QList<ComponentInfo>& components, const QStringList& lines) {
  vyTaskDesktop desktop;
  if (!desktop.LoadFrame(1)) return 1;
  QStringList paths;
  for (const ComponentInfo& component : components) {
    if (component.loaded) paths << component.path;
  }
  desktop.LoadTaskComponents(paths);
  desktop.ShowReport(lines);
  desktop.GetSafeHwnd()->resize(900, 500);
  desktop.ShowWindow(SW_SHOW);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // An argument that is not UTF-8 text (a folder's name in another
  // encoding) would silently name another folder: it is refused.
  for (int i = 1; i < argc; ++i) {
    if (!vyPath::IsUtf8Text(QByteArray(argv[i]))) {
      std::fprintf(stderr, "The argument \"%s\" is not UTF-8 text; a folder of that name cannot be opened.\n", argv[i]);
      return 1;
    }
  }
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
  QCommandLineOption dataFolder(QStringLiteral("data-folder"),
                                QStringLiteral("Data folder to open (default: the per-user data folder)."),
                                QStringLiteral("folder"));
  parser.addOptions({listOnly, folder, dataFolder});
  parser.process(app);

  QTextStream out(stdout);
  if (headless) out << "No display: running headless.\n";

  ComScope com;
  qzHostSession session(parser.value(dataFolder));
  if (!session.Started()) {
    QTextStream(stderr) << "Cannot open the data folder: " << session.Error() << '\n';
    return 1;
  }
  out << "Data folder: " << session.DataFolder() << '\n';

  const QList<ComponentInfo> components = ComponentCatalog::Discover(parser.value(folder));
  const QStringList lines = FormatComponentReport(components);
  for (const QString& line : lines) out << line << '\n';
  out.flush();

  if (headless || parser.isSet(listOnly)) return 0;
  return showDesktop(components, lines);
}
