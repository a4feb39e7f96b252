// A start that the session named no runtime folder for (no desktop login):
// the host takes a private one of its own, silently, and never one that it
// cannot tell for the user's alone.

#include "hostrun.h"

#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RuntimeStart {
  QString temp;     // the temporary folder of the run (TMPDIR)
  QString runtime;  // the runtime folder it falls back to there
};

RuntimeStart WithoutRuntimeFolder() {
  const QString temp = vytest::MakeTestFolder(QStringLiteral("tmp"));
  return {temp, QDir(temp).filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name))};
}

HostRun ListWithout(const RuntimeStart& start) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.insert(QStringLiteral("TMPDIR"), start.temp);
  return runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), vytest::MakeTestFolder("data")}, false,
                 env);
}

TEST(RuntimeFolder, AStartWithoutARuntimeFolderMakesAPrivateOneAndWarnsOfNothing) {
  const RuntimeStart start = WithoutRuntimeFolder();
  const HostRun run = ListWithout(start);
  EXPECT_TRUE(run.output.contains("Data folder:")) << run.output.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_FALSE(run.errors.contains("XDG_RUNTIME_DIR")) << run.errors.toStdString();
  struct stat info {};
  ASSERT_EQ(::lstat(QFile::encodeName(start.runtime).constData(), &info), 0) << start.runtime.toStdString();
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  // The next start takes the same folder, as silently; and so does one
  // after the folder was opened to others' reading, closing it again.
  ASSERT_EQ(::chmod(QFile::encodeName(start.runtime).constData(), 0755), 0);
  const HostRun again = ListWithout(start);
  EXPECT_FALSE(again.errors.contains("XDG_RUNTIME_DIR")) << again.errors.toStdString();
  ASSERT_EQ(::lstat(QFile::encodeName(start.runtime).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(RuntimeFolder, AFolderAtTheNameThatIsNotTheUsersAloneIsRefusedAndSaidOnce) {
  struct Case {
    const char* what;
    std::function<void(const QString& runtime)> put;
    QString said;
    bool byAnotherUser = false;  // only the superuser can make a folder another user's
  };
  const Case cases[] = {
      {"a folder others may write in",
       [](const QString& runtime) {
         ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
         ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0777), 0);
       },
       "others may write in it (mode 0777"},
      {"a link to a folder of the user's",
       [](const QString& runtime) {
         ASSERT_TRUE(QFile::link(vytest::MakeTestFolder(QStringLiteral("elsewhere")), runtime));
       },
       "it is no folder (or a link)"},
      // Closed to everyone else, yet not the user's: the other user could
      // put a socket of their own in it for the servers to talk to.
      {"a private folder another user made",
       [](const QString& runtime) {
         ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
         ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, runtime));
       },
       QStringLiteral("another user (%1) made it").arg(vytest::AccountNameOf(vytest::OrdinaryUser::First)), true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    if (each.byAnotherUser && ::geteuid() != 0) continue;  // the test's user cannot give a folder away
    const RuntimeStart start = WithoutRuntimeFolder();
    each.put(start.runtime);
    const HostRun run = ListWithout(start);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("cannot be the runtime folder in its place"), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(each.said)) << run.errors.toStdString();
  }
}

}  // namespace
