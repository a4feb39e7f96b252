// The host, run as a user runs it: registers what is built and lists it.

#include "testsupport/testenv.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace {

struct HostRun {
  int exitCode = -1;
  QString output;
};

HostRun runHost(const QStringList& arguments, bool withDisplay) {
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!withDisplay) {
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  }
  host.setProcessEnvironment(env);
  host.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost")), arguments);
  host.waitForFinished(120000);
  return {host.exitCode(), QString::fromUtf8(host.readAllStandardOutput())};
}

TEST(Host, WithoutDisplayRunsHeadlessAndListsTheStringLoader) {
  const HostRun run = runHost({}, false);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.startsWith(QStringLiteral("No display: running headless.\n")));
  EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ")));
  EXPECT_TRUE(run.output.contains(QStringLiteral("Phrasebank 20.3.1.49 (Corvell (QZ))")));
  EXPECT_TRUE(run.output.contains(QStringLiteral("Alterwise 20.3.1.49 (Corvell (QZ))"))) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral(
      "class {7BB007AE-4E3C-48E6-B345-205DEA45E2E3} Brackwater.Phrasebank.PhrasebankLoader.1 "
      "\"Brackwater PhrasebankLoader Class\": create ok")))
      << run.output.toStdString();
}

TEST(Host, RegistersTheComponentsItFinds) {
  ASSERT_EQ(runHost({QStringLiteral("--list")}, true).exitCode, 0);
  EXPECT_EQ(RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader\\CurVer"), {}),
            QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader.1"));
}

TEST(Host, WithNoDataFolderNamedMakesTheDefaultOneWithItsDataFiles) {
  const QDir defaultFolder(qEnvironmentVariable("VY_DATA_ROOT"));
  const HostRun run = runHost({QStringLiteral("--list")}, true);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ") + defaultFolder.absolutePath()))
      << run.output.toStdString();
  for (const char* file : {"master.qzm", "document.qzd", "log.qzl"})
    EXPECT_TRUE(defaultFolder.exists(QString::fromLatin1(file))) << file;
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
