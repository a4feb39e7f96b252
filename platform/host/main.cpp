// qzhost: the host program.  It opens its data folder (the per-user default
// unless one is named), starts the suite for the run, registers the
// components built beside it, lists them with the COM classes they serve, and
// shows its task desktop (the tasks of the components, and that list) when
// there is a display.  "--help" tells the folders it uses and its exit codes.

#include "com/runtime.h"
#include "core/suite/qzhostsession.h"
#include "host/componentcatalog.h"
#include "host/dataupgrade.h"
#include "host/defaultdata.h"
#include "host/heldstart.h"
#include "host/hostreport.h"
#include "host/hostusage.h"
#include "host/runtimefolder.h"
#include "host/sessionend.h"
#include "host/startfailure.h"
#include "host/taskdesktop.h"
#include "host/testsbusywait.h"
#include "mfc/eventnet.h"
#include "mfc/pasteguard.h"
#include "mfc/popupgrab.h"
#include "vycommon/heldwait.h"
#include "vycommon/paths.h"
#include "vycommon/settingsprivatefolder.h"
#include "win/module.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <memory>
#include <optional>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTextStream>

#include <cstdio>

namespace {

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// An argument that is not UTF-8 text (a folder's name in another encoding)
// would silently name another folder.
bool argumentsAreText(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!vyPath::IsUtf8Text(QByteArray(argv[i]))) {
      std::fprintf(stderr, "The argument \"%s\" is not UTF-8 text; a folder of that name cannot be opened.\n", argv[i]);
      return false;
    }
  }
  return true;
}

// COM for the life of the program.
class ComScope {
 public:
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
};

struct HostOptions {
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")};
  QCommandLineOption listOnly{QStringLiteral("list"), QStringLiteral("Print the components and exit.")};
  QCommandLineOption components{QStringLiteral("components"),
                                QStringLiteral("Folder of the components (default: the folder of qzhost)."),
                                QStringLiteral("folder"), QFileInfo(GetModuleFileName(nullptr)).absolutePath()};
  QCommandLineOption dataFolder{QStringLiteral("data-folder"),
                                QStringLiteral("Data folder to open (default: the per-user data folder). It must "
                                               "exist; an empty folder is made a data folder."),
                                QStringLiteral("folder")};
};

// Starts another run of the host on a data folder, with the same components.
bool startHostOn(const QString& folder, const QString& componentFolder) {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--data-folder"), folder, QStringLiteral("--components"),
                                  componentFolder});
}

// The paths of the components that loaded.
QStringList LoadedPaths(const QList<ComponentInfo>& components) {
  QStringList paths;
  for (const ComponentInfo& component : components)
    if (component.loaded) paths << component.path;
  return paths;
}

// The task desktop: the tasks of the loaded components, and the report of
// what the host found; its making is the last step of the start.
int showDesktop(const QList<ComponentInfo>& components, const HostRunInfo& info, SessionEnd& sessionEnd,
                heldstart::Start& start) {
  vyTaskDesktop desktop;
  if (!desktop.LoadFrame(1)) return HostExit::kStartFailed;
  desktop.ShowRunInfo(info);
  desktop.LoadTaskComponents(LoadedPaths(components));
  desktop.ShowComponents(components);
  desktop.SetFolderOpener([componentFolder = info.componentFolder](const QString& folder) {
    return startHostOn(folder, componentFolder);
  });
  desktop.GetSafeHwnd()->resize(960, 560);
  desktop.ShowWindow(SW_SHOW);
  sessionEnd.SetDesktop(desktop.MainWindow());
  start.End();
  return QApplication::exec();
}

// Brings a data folder written by an older data version up to date before
// any task runs, showing each step (a progress window when there is a
// display); false, with why in `refusal`, when the upgrade failed.
bool upgradeDataFolder(const QList<ComponentInfo>& components, bool headless, QTextStream& out, QString* refusal) {
  std::unique_ptr<QProgressDialog> window;
  const FolderUpgradeResult result = UpgradeDataFolder(LoadedPaths(components), [&](const x_upgrade_progress& step) {
    if (headless) {
      out << "Upgrading " << step.code << ": " << step.step << '/' << step.steps << '\n';
      if (!step.message.isEmpty()) out << step.message << '\n';
      out.flush();
      return;
    }
    if (!window) {
      window = std::make_unique<QProgressDialog>(QString(), QString(), 0, step.steps);
      window->setWindowTitle(QStringLiteral("Upgrade Data Folder"));
      window->setMinimumDuration(0);
    }
    window->setLabelText(QStringLiteral("Upgrading the data file %1...").arg(step.code));
    window->setValue(step.step);
    QApplication::processEvents();
  });
  if (result.status == 0) {
    // What an upgrade that went through still has to tell (the headless
    // run printed it with its step).
    if (!headless && !result.messages.isEmpty()) {
      window.reset();
      QMessageBox::information(nullptr, QStringLiteral("Upgrade Data Folder"), result.messages.join(QLatin1Char('\n')));
    }
    return true;
  }
  window.reset();
  *refusal = (QStringList{QStringLiteral("Cannot upgrade the data folder (status %1)").arg(result.status)}
              << result.messages)
                 .join(u'\n');
  return false;
}

// Makes the data folder's first content at its first start (host/firststart.h):
// the sample company in the default data folder, an empty company in a
// folder named; false, once said why, when it could not be made.
bool makeFirstContent(const QString& namedFolder, bool headless, bool* sampleMade) {
  const bool sample = namedFolder.isEmpty();
  const SampleCompanyResult first =
      sample ? MakeSampleCompanyOnFirstRun() : SampleCompanyResult{MakeNamedFolderOnFirstStart(namedFolder), {}};
  for (const QString& notice : first.notices) QTextStream(stderr) << notice << '\n';
  *sampleMade = sample && first.made;
  if (first.error.isEmpty()) return true;
  if (vyioHeldWait::Stopped()) return false;  // ended by a SIGTERM: no one is there to read why
  // Starting on the folder would take what is in it for a whole company.
  TellStartFailure(FirstStartFailure(sample ? vyPath::DataFolder() : namedFolder, first, sample), !headless);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!argumentsAreText(argc, argv)) return HostExit::kUsage;
  const bool headless = !hasDisplay();
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before Qt first looks for the runtime folder (and warns that none is named).
  if (const RuntimeFolderChoice runtime = UsePrivateRuntimeFolder(); !runtime.refusal.isEmpty())
    std::fprintf(stderr, "%s\n", runtime.refusal.toLocal8Bit().constData());
  vyEventNetApplication app(argc, argv);  // a failure a window missed is said, not the program's end
  SessionEnd sessionEnd;  // SIGTERM ends the host cleanly, as a logout sends it
  vyInstallPasteGuard();  // before any window: a paste from an empty clipboard would end the program
  vyInstallPopupGrabGuard();  // a drop-down stays open on a busy machine
  QApplication::setApplicationName(QStringLiteral("qzhost"));
  QApplication::setApplicationVersion(HostVersion());

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Host of the Corvell project-administration components."));
  const HostOptions options;
  parser.addOption(options.help);
  parser.addVersionOption();
  parser.addOptions({options.listOnly, options.components, options.dataFolder});
  parser.process(app);  // an unknown option ends the program with exit code 1 (HostExit::kUsage)
  // What reads of settings files of earlier versions left in the temporary
  // folder, in programs of this user's that were killed.
  (void)vyioSettingsFiles::RemoveFoldersOfEndedPrograms(QDir::tempPath());

  QTextStream out(stdout);
  if (parser.isSet(options.help)) {
    out << parser.helpText() << HostHelpEpilogue();
    return HostExit::kOk;
  }
  const QString namedFolder = parser.value(options.dataFolder);
  testsbusywait::Use();
  QString error;
  if (namedFolder.isEmpty() && !vyPath::DataRootIsText(&error)) {
    QTextStream(stderr) << error << '\n';
    return HostExit::kUsage;
  }
  if (headless) out << "No display: running headless.\n";

  // The start is one act: however many reads and writes it makes, it waits
  // for what another program holds at most one busy wait in all.  The
  // steps that open the data files wait for a file another program holds
  // once in all, and with a display, for as long as it holds it.
  heldstart::Start start(namedFolder.isEmpty() ? vyPath::DataFolder() : QFileInfo(namedFolder).absoluteFilePath(),
                         !headless);
  (void)UseShippedDefaultData(QCoreApplication::applicationDirPath());
  bool sampleMade = false;
  if (!makeFirstContent(namedFolder, headless, &sampleMade))
    return sessionEnd.Requested() ? HostExit::kSessionEnded : HostExit::kStartFailed;
  if (sessionEnd.Requested()) return HostExit::kSessionEnded;

  ComScope com;
  std::optional<qzHostSession> started;
  const heldstart::StepEnd opened = start.Run([&] {
    started.reset();
    return started.emplace(namedFolder).Started();
  });
  if (opened == heldstart::StepEnd::Stopped)
    return sessionEnd.Requested() ? HostExit::kSessionEnded : HostExit::kStartFailed;
  const qzHostSession& session = *started;
  if (opened == heldstart::StepEnd::Failed) {
    TellStartFailure(QStringLiteral("Cannot open the data folder: ") + session.Error(), !headless);
    return session.FolderRefused() ? HostExit::kDataFolderRefused : HostExit::kStartFailed;
  }
  if (!session.Notice().isEmpty()) TellStartNotice(session.Notice(), !headless);
  out << "Data folder: " << session.DataFolder() << '\n';
  start.SetFolder(session.DataFolder());
  if (sampleMade)
    out << "It was made now as the sample company \"" << kSampleCompanyName
        << "\". To start on an empty data folder instead, name an empty folder with --data-folder.\n";

  const QString componentFolder = parser.value(options.components);
  const QList<ComponentInfo> components = ComponentCatalog::Discover(componentFolder);
  for (const QString& line : FormatComponentReport(components)) out << line << '\n';
  out.flush();

  if (parser.isSet(options.listOnly)) return HostExit::kOk;
  QString refusal;
  switch (start.Run([&] { return upgradeDataFolder(components, headless, out, &refusal); })) {
    case heldstart::StepEnd::Done: break;
    case heldstart::StepEnd::Failed: TellStartFailure(refusal, !headless); return HostExit::kStartFailed;
    case heldstart::StepEnd::Stopped: return sessionEnd.Requested() ? HostExit::kSessionEnded : HostExit::kStartFailed;
  }
  if (sessionEnd.Requested()) return HostExit::kSessionEnded;
  if (headless) return HostExit::kOk;
  const DataUpgradeComponents upgraders(LoadedPaths(components));
  return showDesktop(components, {HostVersion(), session.DataFolder(), QFileInfo(componentFolder).absoluteFilePath()},
                     sessionEnd, start);
}
