// The host, run as a user runs it: registers what is built and lists it.

#include "host/componentcatalog.h"
#include "host/startfailure.h"
#include "host/testsbusywait.h"
#include "hostrun.h"
#include "hqm/messagebox.h"
#include "mfc/icons.h"
#include "testsupport/busywait.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/sigtermwhile.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "win/module.h"
#include "win/eventlog.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QProcess>

#include <chrono>

namespace {

TEST(Host, WithoutDisplayRunsHeadlessAndListsTheStringLoader) {
  const HostRun run = runHost({}, false);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.startsWith(QStringLiteral("No display: running headless.\n")));
  EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ")));
  EXPECT_TRUE(run.output.contains(QStringLiteral("Phrasebank 20.3.1.49 (Corvell (QZ))")));
  EXPECT_TRUE(run.output.contains(QStringLiteral("Alterwise 20.3.1.49 (Corvell (QZ))"))) << run.output.toStdString();
  // Every component with its version and product name.
  for (const QString& component : ComponentCatalog::KnownComponents())
    EXPECT_TRUE(run.output.contains(QStringLiteral("\n") + component + QStringLiteral(" 20.3.1.49 (")))
        << component.toStdString() << "\n" << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral(
      "class {7BB007AE-4E3C-48E6-B345-205DEA45E2E3} Brackwater.Phrasebank.PhrasebankLoader.1 "
      "\"Brackwater PhrasebankLoader Class\": create ok")))
      << run.output.toStdString();
}

// The report makes an object of every class, the Office add-ins' log client
// too, which asks for the login holder: the host registers the holder it
// is built with, and the start writes no failure to the event log.
TEST(Host, AStartWritesNoFailureToTheEventLog) {
  const qsizetype before = ReadEventLog().size();
  const HostRun run = runHost({QStringLiteral("--list")}, true);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  QStringList written;
  for (const EventLogEntry& entry : ReadEventLog().mid(before)) written << entry.text;
  EXPECT_EQ(written, QStringList());
  EXPECT_TRUE(RegGetString(HKEY_CLASSES_ROOT,
                           QStringLiteral("CLSID\\{46132CEE-6DD8-4C60-A40A-1120C12D3363}\\LocalServer32"), {})
                  .has_value());
}

TEST(Host, ReportsClassesRegisteredWithoutAClassObjectAsSuchNotAsFailures) {
  const HostRun run = runHost({QStringLiteral("--list")}, true);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral(": registered without a class object\n"))) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(QStringLiteral("0x80040111"))) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(QStringLiteral("failed"))) << run.output.toStdString();
}

// Why the host does not start goes to stderr, and with a display to the
// message display too (a box).
TEST(Host, AStartFailureIsShownWhenThereIsADisplay) {
  const QString why = QStringLiteral("The data folder cannot be opened.");
  for (const bool withDisplay : {false, true}) {
    vytest::ScriptedSink sink;
    hqmScopedMessageSink scope(sink);
    TellStartFailure(why, withDisplay);
    ASSERT_EQ(sink.messages.size(), withDisplay ? 1 : 0);
    if (!withDisplay) continue;
    EXPECT_EQ(sink.messages.first().body, why);
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("Corvell (QZ)"));
    EXPECT_EQ(sink.messages.first().style, hqmStyleError);
  }
}

// The box is a window of the program: it carries the program's icon (icon
// 1 of the program), though no other window of it is open yet.
TEST(Host, AStartFailureBoxCarriesTheProgramsIcon) {
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink scope(boxes);
  QImage shown;
  vytest::user::OnNextModalThat([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                                [&shown](QWidget* box) {
                                  shown = box->windowIcon().pixmap(32, 32).toImage();
                                  vytest::user::Key(Qt::Key_Return);
                                });
  TellStartFailure(QStringLiteral("The data folder cannot be opened."), true);
  const HICON program = LoadIconA(GetModuleHandleA(nullptr), 1);
  ASSERT_NE(program, nullptr);
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown, program->pixmap(32, 32).toImage());
}

TEST(Host, VersionHelpAndUnknownOptions) {
  const HostRun version = runHost({QStringLiteral("--version")}, true);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, QStringLiteral("qzhost 20.3.1.49\n"));

  const HostRun help = runHost({QStringLiteral("--help")}, true);
  EXPECT_EQ(help.exitCode, 0);
  for (const char* named : {"--data-folder", "--components", "--list", "--version", "VY_DATA_ROOT", "VY_REGISTRY_ROOT",
                            "VY_STATE_DIR", "VY_MODULE_PATH", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                            "~/.local/share/Brackwater/data", "Exit codes:", "  2  the data folder named"})
    EXPECT_TRUE(help.output.contains(QString::fromLatin1(named))) << named << "\n" << help.output.toStdString();
  // The folders in use now, as the variables of this run set them.
  EXPECT_TRUE(help.output.contains(QStringLiteral("now: ") + qEnvironmentVariable("VY_DATA_ROOT")))
      << help.output.toStdString();

  const HostRun unknown = runHost({QStringLiteral("--no-such-option")}, true);
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_TRUE(unknown.errors.contains(QStringLiteral("no-such-option"))) << unknown.errors.toStdString();

  // The tests' way to lengthen an act's wait for a held data file is no
  // option of the users'.
  EXPECT_FALSE(help.output.contains(QString::fromLatin1(testsbusywait::kVariable))) << help.output.toStdString();
}

// The tests' variable sets the busy wait to the seconds it holds, 1 to 600;
// any other value leaves the wait as it was.
TEST(Host, TheTestsVariableSetsTheBusyWaitItHoldsAndNoOther) {
  const vytest::BusyWaitOf before(1234);
  const struct {
    const char* value;
    int waitMs;
  } cases[] = {{"1", 1000}, {"600", 600000}, {"0", 1234}, {"601", 1234}, {"-5", 1234}, {"five", 1234}, {"", 1234}};
  for (const auto& c : cases) {
    qputenv(testsbusywait::kVariable, c.value);
    testsbusywait::Use();
    EXPECT_EQ(vyioSetBusyTimeout(1234), c.waitMs) << '"' << c.value << '"';
  }
  qunsetenv(testsbusywait::kVariable);
}

// Without the VY_* variables the per-user folders follow the XDG variables,
// all under one name; a variable that is not an absolute path is ignored.
TEST(Host, PerUserFoldersFollowTheXdgVariables) {
  const QDir root(vytest::MakeTestFolder(QStringLiteral("xdg")));
  const QString home = root.filePath(QStringLiteral("home"));
  const struct {
    const char* name;
    QString configHome;
    QString dataHome;
    QString expectedRegistry;
    QString expectedData;
  } cases[] = {
      {"absolute variables", root.filePath(QStringLiteral("config")), root.filePath(QStringLiteral("share")),
       root.filePath(QStringLiteral("config/Brackwater/registry")), root.filePath(QStringLiteral("share/Brackwater/data"))},
      {"relative variables", QStringLiteral("config"), QStringLiteral("share"),
       home + QStringLiteral("/.config/Brackwater/registry"), home + QStringLiteral("/.local/share/Brackwater/data")},
      {"unset variables", QString(), QString(), home + QStringLiteral("/.config/Brackwater/registry"),
       home + QStringLiteral("/.local/share/Brackwater/data")},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VY_DATA_ROOT", "VY_REGISTRY_ROOT", "VY_STATE_DIR"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
    const auto set = [&env](const char* name, const QString& value) {
      if (value.isNull()) env.remove(QString::fromLatin1(name));
      else env.insert(QString::fromLatin1(name), value);
    };
    set("XDG_CONFIG_HOME", c.configHome);
    set("XDG_DATA_HOME", c.dataHome);
    const HostRun help = runHost({QStringLiteral("--help")}, true, env);
    EXPECT_TRUE(help.output.contains(QStringLiteral("now: ") + root.filePath(QStringLiteral("state/Brackwater/eventlog.txt"))))
        << c.name << "\n" << help.output.toStdString();
    const HostRun run = runHost({QStringLiteral("--list"), QStringLiteral("--components"),
                                 vytest::MakeTestFolder(QStringLiteral("no components"))},
                                true, env);
    ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.output.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ") + c.expectedData)) << c.name << "\n"
                                                                                        << run.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(c.expectedRegistry).filePath(QStringLiteral("HKCR.json")))) << c.name;
    EXPECT_TRUE(QFileInfo::exists(QDir(c.expectedData).filePath(QStringLiteral("master.qzm")))) << c.name;
  }
}

// Folders an earlier version made (the data folder named after the host
// program, settings below the home folder though XDG_CONFIG_HOME says
// otherwise) stay in use while none exists in the new place, so that no
// data and no settings are lost.
TEST(Host, KeepsUsingTheFoldersOfAnEarlierVersion) {
  const QDir root(vytest::MakeTestFolder(QStringLiteral("earlier")));
  const QString home = root.filePath(QStringLiteral("home"));
  const QString earlierData = home + QStringLiteral("/.local/share/qzhost/data");
  const QString earlierRegistry = home + QStringLiteral("/.config/Brackwater/registry");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"VY_DATA_ROOT", "VY_REGISTRY_ROOT", "VY_STATE_DIR", "XDG_DATA_HOME"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
  const QStringList list{QStringLiteral("--list"), QStringLiteral("--components"),
                         vytest::MakeTestFolder(QStringLiteral("no components here"))};

  QProcessEnvironment earlierRun = env;
  earlierRun.insert(QStringLiteral("VY_DATA_ROOT"), earlierData);
  earlierRun.insert(QStringLiteral("VY_REGISTRY_ROOT"), earlierRegistry);
  ASSERT_EQ(runHost(list, true, earlierRun).exitCode, 0);
  const QFileInfo earlierHive(QDir(earlierRegistry).filePath(QStringLiteral("HKCR.json")));
  ASSERT_TRUE(earlierHive.exists());

  const HostRun run = runHost(list, true, env);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ") + earlierData)) << run.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.local/share/Brackwater")));
  EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("config/Brackwater"))));
  const HostRun help = runHost({QStringLiteral("--help")}, true, env);
  EXPECT_TRUE(help.output.contains(QStringLiteral("now: ") + earlierRegistry)) << help.output.toStdString();

  // Once the new place holds a folder, it is the one used.
  QDir().mkpath(home + QStringLiteral("/.local/share/Brackwater/data"));
  const HostRun moved = runHost(list, true, env);
  EXPECT_TRUE(moved.output.contains(QStringLiteral("Data folder: ") + home + QStringLiteral("/.local/share/Brackwater/data")))
      << moved.output.toStdString();
}

TEST(Host, RegistersTheComponentsItFinds) {
  ASSERT_EQ(runHost({QStringLiteral("--list")}, true).exitCode, 0);
  EXPECT_EQ(RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader\\CurVer"), {}),
            QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader.1"));
}

// A start registers only what changed; a registration removed since the last
// start, a component's or a suite server's, is written again by the next.
TEST(Host, WritesARemovedRegistrationAgainAtTheNextStart) {
  ASSERT_EQ(runHost({QStringLiteral("--list")}, true).exitCode, 0);
  const char* removed[] = {"Brackwater.Phrasebank.PhrasebankLoader", "VYOrmoSuiteManager.SuiteManager"};
  QStringList before;
  for (const char* progId : removed) {
    const QString key = QString::fromLatin1(progId);
    before << RegDumpTree(HKEY_CLASSES_ROOT, key).join('\n');
    ASSERT_FALSE(before.last().isEmpty()) << progId;
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, key), ERROR_SUCCESS) << progId;
  }
  ASSERT_EQ(runHost({QStringLiteral("--list")}, true).exitCode, 0);
  for (qsizetype i = 0; i < before.size(); ++i)
    EXPECT_EQ(RegDumpTree(HKEY_CLASSES_ROOT, QString::fromLatin1(removed[i])).join('\n'), before[i]) << removed[i];
}

// Asked to end (a SIGTERM) while a local server's registration run goes
// on, the start waits for the run no more, and ends it.
VYTEST_ACT(FindsTheComponentsTillASigterm) {
  constexpr std::chrono::milliseconds kAtOnce{3000};  // the run's own bound is a minute
  EXPECT_LT(vytest::TimeUntilSigterm([] { (void)ComponentCatalog::Discover(vytest::ActValue("folder")); }), kAtOnce)
      << "the start went on waiting for the registration run";
}

TEST(Host, ALocalServersRegistrationRunIsWaitedForNoMoreAtASigterm) {
  const QDir folder(vytest::MakeTestFolder(QStringLiteral("registration never ends")));
  // A local server the host knows whose registration run never ends.
  ASSERT_TRUE(QFile::link(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vy_silentprogram")),
                          folder.filePath(ComponentCatalog::KnownLocalServers().front())));
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "FindsTheComponentsTillASigterm", {{"folder", folder.path()}}));
}

// The first run makes the default data folder as the sample company, and
// says so (also over a default folder made empty beforehand); later runs use
// it as it is.
TEST(Host, WithNoDataFolderNamedMakesTheDefaultOneAsTheSampleCompany) {
  for (const bool madeEmpty : {false, true}) {
    SCOPED_TRACE(madeEmpty ? "an empty default folder" : "no default folder");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir defaultFolder(QDir(vytest::MakeTestFolder(QStringLiteral("first run"))).filePath(QStringLiteral("data")));
    if (madeEmpty) ASSERT_TRUE(QDir().mkpath(defaultFolder.path()));
    env.insert(QStringLiteral("VY_DATA_ROOT"), defaultFolder.path());
    const HostRun run = runHost({QStringLiteral("--list")}, true, env);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ") + defaultFolder.absolutePath()))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("sample company"))) << run.output.toStdString();
    for (const char* file : {"master.qzm", "document.qzd", "jobcost.jcm", "addressbook.vab", "control.xcf"})
      EXPECT_TRUE(defaultFolder.exists(QString::fromLatin1(file))) << file;
    EXPECT_EQ(RowsOf(defaultFolder.filePath(QStringLiteral("master.qzm")), "JOB"), 4);
    EXPECT_EQ(RowsOf(defaultFolder.filePath(QStringLiteral("jobcost.jcm")), "jobs"), 3);
    EXPECT_TRUE(QDir(defaultFolder.absolutePath() + QStringLiteral("/..")).entryList({QStringLiteral("*.new-*")}).isEmpty());

    const HostRun again = runHost({QStringLiteral("--list")}, true, env);
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_FALSE(again.output.contains(QStringLiteral("sample company"))) << again.output.toStdString();
  }
}

TEST(Host, OpensANamedDataFolder) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  const HostRun run = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, true);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ") + folder)) << run.output.toStdString();
}

TEST(Host, AnEmptyFolderHasNoComponents) {
  const HostRun run =
      runHost({QStringLiteral("--list"), QStringLiteral("--components"), vytest::MakeTestFolder("empty")}, true);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.output.contains(QStringLiteral("No components found.")));
}

TEST(Host, FolderNamesThatAreNotUtf8AreRefusedAndNothingIsMade) {
  const QString root = vytest::MakeTestFolder(QStringLiteral("bytes"));
  const QString host = QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost"));
  // The shell passes the byte 0xE9 (Latin-1 "é") as it is.
  for (const char* command : {R"sh("$0" --data-folder "$1/caf$(printf '\351')")sh",
                              R"sh(VY_DATA_ROOT="$1/caf$(printf '\351')" "$0")sh"}) {
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(command), host, root});
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(shell.exitCode(), 1) << command;
    EXPECT_TRUE(QString::fromUtf8(shell.readAllStandardError()).contains(QStringLiteral("not UTF-8 text"))) << command;
  }
  EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
