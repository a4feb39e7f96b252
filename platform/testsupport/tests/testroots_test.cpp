// What a test leaves where every user makes files (/dev/shm, the temporary
// folder): a run of the program that it kills midway leaves its root only
// as long as the program runs; the test command's run removes the root of
// a program killed at its time limit, and the folders of earlier runs that
// were killed, and nothing that is not proven such a run's.
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/settingsprivatefolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testrootstest {

using vytest::OrdinaryUser;

QString TextOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool Write(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Writes the root of the act's run into the file the test names.
VYTEST_ACT(TellsItsRoot) { ASSERT_TRUE(Write(vytest::ActValue("told"), vytest::TestRoot().toUtf8())); }

// A program that kills a run of itself midway, sees the run's root there,
// and ends.
VYTEST_ACT(KillsARunOfItself) {
  const QString told = vytest::ActValue("told");
  ASSERT_TRUE(vytest::RunAndKill("TellsItsRoot", {{"told", told}}));
  EXPECT_TRUE(QFileInfo(TextOf(told)).isDir()) << TextOf(told).toStdString();
}

TEST(TestRoots, ARunOfTheProgramKilledMidwayLeavesNothingOnceTheProgramEnds) {
  const QString told = QDir(vytest::MakeTestFolder(QStringLiteral("told"))).filePath(QStringLiteral("root"));
  ASSERT_TRUE(vytest::PassesAs(std::nullopt, "KillsARunOfItself", {{"told", told}}));
  const QString root = TextOf(told);
  ASSERT_FALSE(root.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(root)) << root.toStdString();
}

// The test command's run of a command, in the folder `runs`.
struct ScriptRun {
  bool ended = false;
  int exitCode = -1;
  QString output;
};
ScriptRun RunInATestRun(const QString& runs, const QStringList& command) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VY_TEST_RUNS_FOLDER"), runs);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.start(QDir(vytest::SourceFolder()).filePath(QStringLiteral("scripts/test-run.sh")), command);
  ScriptRun run;
  run.ended = process.waitForFinished(120000);
  if (!run.ended) {
    process.kill();
    (void)process.waitForFinished();
  }
  run.exitCode = process.exitCode();
  run.output = QString::fromUtf8(process.readAllStandardOutput());
  return run;
}

constexpr char kRootLine[] = "root: ";

// A program killed at its time limit, as the test command's limit kills it
// (a SIGKILL, which no exit handler survives), after it said its root.
TEST(TestRootsOfAProgram, DISABLED_KilledAtItsLimit) {
  std::printf("\n%s%s\n", kRootLine, vytest::TestRoot().toUtf8().constData());
  std::fflush(stdout);
  ::raise(SIGKILL);
}

TEST(TestRoots, TheRunRemovesTheRootOfAProgramKilledAtItsLimit) {
  const QString runs = vytest::MakeTestFolder(QStringLiteral("runs"));
  const ScriptRun run =
      RunInATestRun(runs, {QCoreApplication::applicationFilePath(),
                           QStringLiteral("--gtest_filter=TestRootsOfAProgram.DISABLED_KilledAtItsLimit"),
                           QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 128 + SIGKILL) << run.output.toStdString();
  const qsizetype at = run.output.indexOf(QLatin1String(kRootLine));
  ASSERT_GE(at, 0) << run.output.toStdString();
  const QString root = run.output.mid(at + qsizetype(sizeof kRootLine) - 1).section(u'\n', 0, 0);
  EXPECT_TRUE(root.startsWith(runs + QStringLiteral("/vytestrun-"))) << root.toStdString();
  EXPECT_FALSE(QFileInfo::exists(root)) << root.toStdString();
  EXPECT_EQ(QDir(runs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A run's mark naming this process's id and the start `start`: this
// process's own start, or another, as the mark of a run that is gone whose
// id this process now has.
QByteArray MarkNaming(quint64 start) {
  return QByteArray::number(qint64(::getpid())) + ' ' + QByteArray::number(start) + '\n';
}

// A folder at `folder` as a run of the test command leaves it, holding
// `mark` (none when empty) and a test program's root, with `mode`; false
// when it could not be made.
bool MakeRunFolder(const QString& folder, const QByteArray& mark, mode_t mode) {
  return QDir().mkdir(folder) && (mark.isEmpty() || Write(QDir(folder).filePath(QStringLiteral("run")), mark)) &&
         QDir().mkdir(QDir(folder).filePath(QStringLiteral("vytest-AbCdEf"))) &&
         ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
}

TEST(TestRoots, ARunRemovesTheFoldersOfEndedRunsOfItsUserAndNoOthers) {
  const QString runs = vytest::MakeTestFolder(QStringLiteral("earlier runs"));
  const QDir in(runs);
  const quint64 start = *vyioSettingsFiles::StartOf(::getpid());
  const QByteArray running = MarkNaming(start);
  const QByteArray ended = MarkNaming(start + 1);
  const QString elsewhere = QDir(vytest::MakeTestFolder(QStringLiteral("elsewhere"))).filePath(QStringLiteral("run"));
  ASSERT_TRUE(MakeRunFolder(elsewhere, ended, 0711));
  struct Case {
    const char* what;
    const char* name;
    std::function<bool(const QString& folder)> make;
    bool removed;
  };
  std::vector<Case> cases = {
      {"a run whose process is gone", "vytestrun-ended",
       [&](const QString& folder) { return MakeRunFolder(folder, ended, 0711); }, true},
      {"a run still running", "vytestrun-runs",
       [&](const QString& folder) { return MakeRunFolder(folder, running, 0711); }, false},
      {"a folder with no mark", "vytestrun-nomark",
       [&](const QString& folder) { return MakeRunFolder(folder, {}, 0711); }, false},
      {"a folder others may write in", "vytestrun-open",
       [&](const QString& folder) { return MakeRunFolder(folder, ended, 0777); }, false},
      {"a link to an ended run's folder elsewhere", "vytestrun-link",
       [&](const QString& folder) { return QFile::link(elsewhere, folder); }, false},
      {"a folder of another name", "vytest-ended",
       [&](const QString& folder) { return MakeRunFolder(folder, ended, 0711); }, false},
  };
  if (vytest::CanActAs(OrdinaryUser::Second)) {  // the superuser alone can give a folder away
    cases.push_back({"an ended run's folder of another user's", "vytestrun-others",
                     [&](const QString& folder) {
                       return MakeRunFolder(folder, ended, 0711) && vytest::GiveTo(OrdinaryUser::First, folder);
                     },
                     false});
  }
  for (const Case& c : cases) ASSERT_TRUE(c.make(in.filePath(QLatin1String(c.name)))) << c.what;

  const ScriptRun run = RunInATestRun(runs, {QStringLiteral("true")});
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  for (const Case& c : cases) {
    struct stat entry {};
    const bool there = ::lstat(QFile::encodeName(in.filePath(QLatin1String(c.name))).constData(), &entry) == 0;
    EXPECT_EQ(there, !c.removed) << c.what;
  }
  EXPECT_TRUE(QFileInfo(QDir(elsewhere).filePath(QStringLiteral("vytest-AbCdEf"))).isDir());
}

}  // namespace testrootstest
