// Program locks between two sessions, with message 404, and system file
// locks with their retries, within the act's one wait for what other
// programs hold, between the users of a shared data folder too.
// The cases of links and names run as the test's user (the superuser in
// CI) and as an ordinary user, for whom file modes hold.

#include "core/suite/qzlocks.h"
#include "hqm/messagebox.h"
#include "platform/suite/tests/recordingsink.h"
#include "testsupport/busywait.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/refusedwrites.h"
#include "testsupport/testenv.h"
#include "vycommon/heldwait.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <sys/stat.h>

namespace {

using suitetest::RecordingSink;
using vytest::CaseUser;
using vytest::NameOf;
using vytest::OrdinaryUser;
using vytest::PassesAs;


// Another session: a second process that takes a lock and holds it until told.
class OtherSession {
 public:
  explicit OtherSession(const QStringList& arguments) {
    process_.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("fieldcore_lockclient")), arguments);
  }
  ~OtherSession() { End(); }

  // The status the other session printed.
  int Status() {
    if (!process_.canReadLine() && !process_.waitForReadyRead(60000)) return -1;
    return process_.readLine().trimmed().toInt();
  }
  void End() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    process_.waitForFinished(60000);
  }
  void Kill() {
    process_.kill();
    process_.waitForFinished(60000);
  }

 private:
  QProcess process_;
};

class ProgramLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = vytest::MakeTestFolder(QStringLiteral("data"));
    vyPath::SetDataFolder(folder);
    ASSERT_EQ(0, xio_open_prenamed_file(QStringLiteral("QZM"), 1, 1301, 0, 0, true, &file));
  }
  void TearDown() override { xio_close_file(file); }

  QStringList lockArguments(unsigned short program, const QString& task) const {
    return {QStringLiteral("program"), folder, QString::number(program), task};
  }

  QString folder;
  short file = 0;
  RecordingSink sink;
  hqmScopedMessageSink scoped{sink};
};

TEST_F(ProgramLocks, TheFirstLockMakesTheRecordAndHoldsIt) {
  EXPECT_EQ(0, qzUtilsLockProgram(file, 7010, QStringLiteral("QZ Settings")));
  // Its key: "PLMAIN" 7, "PLSUB" 10.
  x_value_def main, sub;
  xio_get_field(file, xio_num(file, 2, 7, QStringLiteral("PLMAIN")), main);
  xio_get_field(file, xio_num(file, 2, 7, QStringLiteral("PLSUB")), sub);
  EXPECT_EQ(main.number, 7);
  EXPECT_EQ(sub.number, 10);
  EXPECT_EQ(0, qzUtilsLockProgram(file, 999, QStringLiteral("Custom Logs")));
  xio_get_field(file, xio_num(file, 2, 7, QStringLiteral("PLMAIN")), main);
  xio_get_field(file, xio_num(file, 2, 7, QStringLiteral("PLSUB")), sub);
  EXPECT_EQ(main.number, 0);
  EXPECT_EQ(sub.number, 999);
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(ProgramLocks, AnotherSessionsLockIsToldWithMessage404) {
  OtherSession other(lockArguments(7010, QStringLiteral("QZ Settings")));
  ASSERT_EQ(other.Status(), 0);

  EXPECT_EQ(7, qzUtilsLockProgram(file, 7010, QStringLiteral("QZ Settings")));
  ASSERT_EQ(sink.shown.size(), 1u);
  const hqmMessage& message = sink.shown[0];
  EXPECT_EQ(message.module, "Phrasebank");
  EXPECT_EQ(message.ids, QList<UINT>{404});
  EXPECT_EQ(message.style, hqmStyleProgramLock);
  EXPECT_EQ(message.text,
            "The Corvell files are being used by QZ Settings.\n\nPlease wait until QZ Settings is finished before "
            "attempting to start another session of QZ Settings.  (QZ0404)");

  EXPECT_EQ(7, qzUtilsTestProgramLock(file, 7010, QStringLiteral("QZ Settings"), QStringLiteral("Custom Logs")));
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_TRUE(sink.shown[1].text.endsWith("attempting to start Custom Logs.  (QZ0404)"));

  // Another program number is free.
  EXPECT_EQ(0, qzUtilsTestProgramLock(file, 7011, QStringLiteral("A"), QStringLiteral("B")));

  // The lock ends with the other session.
  other.End();
  EXPECT_EQ(0, qzUtilsTestProgramLock(file, 7010, QStringLiteral("QZ Settings"), QStringLiteral("Custom Logs")));
  EXPECT_EQ(0, qzUtilsLockProgram(file, 7010, QStringLiteral("QZ Settings")));
}

TEST_F(ProgramLocks, ASessionThatDiesLetsItsLockGo) {
  OtherSession other(lockArguments(7010, QStringLiteral("QZ Settings")));
  ASSERT_EQ(other.Status(), 0);
  other.Kill();
  EXPECT_EQ(0, qzUtilsLockProgram(file, 7010, QStringLiteral("QZ Settings")));
}

TEST_F(ProgramLocks, TestingAFreeProgramLeavesNoLockBehind) {
  EXPECT_EQ(0, qzUtilsTestProgramLock(file, 7010, QStringLiteral("A"), QStringLiteral("B")));  // no record yet
  EXPECT_EQ(0, qzUtilsLockProgram(file, 7010, QStringLiteral("A")));
  xio_unlock_record(file, 7, 0);
  EXPECT_EQ(0, qzUtilsTestProgramLock(file, 7010, QStringLiteral("A"), QStringLiteral("B")));
  OtherSession other(lockArguments(7010, QStringLiteral("A")));
  EXPECT_EQ(other.Status(), 0);  // nothing was left locked here
  EXPECT_TRUE(sink.shown.empty());
}

class SystemFileLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = vytest::MakeTestFolder(QStringLiteral("data"));
    vyPath::SetDataFolder(folder);
  }
  QString folder;
};

TEST_F(SystemFileLocks, TheFileExistsOnlyWhileItIsHeld) {
  QString path;
  {
    qzSystemFileLock lock("QZLDCT.LCK");
    ASSERT_EQ(lock.Status(), qzSystemFileLock::Held);
    path = lock.Path();
    EXPECT_EQ(path, qzMiscellaneousFolder() + "QZLDCT.LCK");
    EXPECT_TRUE(QFileInfo::exists(path));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  qzSystemFileLock again("QZLDCT.LCK");
  EXPECT_EQ(again.Status(), qzSystemFileLock::Held);
}

TEST_F(SystemFileLocks, AHeldFileIsTriedFiveTimesThenGivenUp) {
  qzSystemFileLock first("QZLDCT.LCK");
  ASSERT_EQ(first.Status(), qzSystemFileLock::Held);
  QElapsedTimer timer;
  timer.start();
  {
    qzSystemFileLock second("QZLDCT.LCK");
    EXPECT_EQ(second.Status(), qzSystemFileLock::Failed);
    EXPECT_GE(timer.elapsed(), 400);  // five tries, 100 ms apart
  }
  EXPECT_TRUE(QFileInfo::exists(first.Path()));  // a failed lock deletes nothing
}

TEST_F(SystemFileLocks, AnotherProcessHoldsItUntilItLetsGo) {
  OtherSession other({QStringLiteral("file"), folder, QStringLiteral("QZLDCT.LCK")});
  ASSERT_EQ(other.Status(), qzSystemFileLock::Held);
  {
    qzSystemFileLock blocked("QZLDCT.LCK");
    EXPECT_EQ(blocked.Status(), qzSystemFileLock::Failed);
  }
  other.End();
  qzSystemFileLock mine("QZLDCT.LCK");
  EXPECT_EQ(mine.Status(), qzSystemFileLock::Held);
}

// A lock's five tries, 100 ms apart, take half a second: this many locks
// would take longer than two busy waits, were each to wait on its own.
constexpr int kLocksPastTwoWaits = 2 * kVyioBusyWaitMs / 500 + 1;

// Tries that many locks of a file another holds, all in one act; how long
// they took.
qint64 TimeLocksOfAHeldFile() {
  QElapsedTimer clock;
  clock.start();
  const vyioHeldWaitAct act;
  for (int i = 0; i < kLocksPastTwoWaits; ++i) {
    qzSystemFileLock blocked("QZLDCT.LCK");
    EXPECT_EQ(blocked.Status(), qzSystemFileLock::Failed);
  }
  return clock.elapsed();
}

// Another session holds the lock: the tries of one act wait for it within
// the act's one wait in all, at its real length.
TEST_F(SystemFileLocks, TheTriesOfAnActWaitForAHeldFileOnceInAll) {
  const vytest::RealBusyWait wait;
  OtherSession other({QStringLiteral("file"), folder, QStringLiteral("QZLDCT.LCK")});
  ASSERT_EQ(other.Status(), qzSystemFileLock::Held);
  const qint64 took = TimeLocksOfAHeldFile();
  EXPECT_GE(took, kVyioBusyWaitMs) << "the tries did not go on while the act's wait lasted";
  EXPECT_LT(took, 2 * kVyioBusyWaitMs) << "the tries waited more than the act's one wait";
}

// ---- acts, run as one of the users of a shared data folder

// The data folder of an act, as its test named it.
void UseTheDataFolder() { vyPath::SetDataFolder(vytest::ActValue("folder")); }

VYTEST_ACT(RefusesLinksAndFoldersInTheLocksPlace) {
  UseTheDataFolder();
  const QString outside = vytest::ActValue("outside");
  const QString kept = QDir(outside).filePath(QStringLiteral("kept.txt"));
  {
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
  }
  const QString misc = qzMiscellaneousFolder();
  const QString lockPath = misc + QStringLiteral("QZLDCT.LCK");
  const QString made = QDir(outside).filePath(QStringLiteral("made.lck"));
  const struct {
    const char* what;
    std::function<bool()> arrange;
  } cases[] = {
      {"a link to a missing file", [&] { return QFile::link(made, lockPath); }},
      {"a link to a file", [&] { return QFile::link(kept, lockPath); }},
      {"a folder", [&] { return QDir().mkdir(lockPath); }},
      {"the miscellaneous folder a link",
       [&] { return QDir(misc).removeRecursively() && QFile::link(outside, QDir::cleanPath(misc)); }},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.arrange()) << c.what;
    QElapsedTimer timer;
    timer.start();
    {
      qzSystemFileLock lock("QZLDCT.LCK");
      EXPECT_EQ(lock.Status(), qzSystemFileLock::Refused) << c.what;
      EXPECT_LT(timer.elapsed(), 400) << c.what << ": refused at once, not tried again";
    }
    EXPECT_FALSE(QFileInfo::exists(made)) << c.what;
    EXPECT_FALSE(QFileInfo::exists(QDir(outside).filePath(QStringLiteral("QZLDCT.LCK")))) << c.what;
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept") << c.what;
    EXPECT_TRUE(QFileInfo(lockPath).isSymLink() || QFileInfo(lockPath).isDir() ||
                QFileInfo(QDir::cleanPath(misc)).isSymLink())
        << c.what << ": left as it was";
    QFile::remove(lockPath);
    QDir().rmdir(lockPath);
  }
}

VYTEST_ACT(LetsGoOfOnlyTheHeldFile) {
  UseTheDataFolder();
  const QString outside = vytest::ActValue("outside");
  const QString misc = QDir::cleanPath(qzMiscellaneousFolder());
  const QString moved = misc + QStringLiteral(".moved");
  const QString lockPath = QDir(misc).filePath(QStringLiteral("QZLDCT.LCK"));
  const QString othersFile = QDir(outside).filePath(QStringLiteral("QZLDCT.LCK"));
  const auto write = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("another's") == 9;
  };
  const auto holds = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == "another's";
  };
  const struct {
    const char* what;
    std::function<bool()> change;  // made while the lock is held
    QString another;               // the file that must be kept
    QString held;                  // where the held file is by then: deleted
  } cases[] = {
      {"the miscellaneous folder moved and a link put in its place",
       [&] { return QDir().rename(misc, moved) && QFile::link(outside, misc) && write(othersFile); }, othersFile,
       QDir(moved).filePath(QStringLiteral("QZLDCT.LCK"))},
      {"another file put at the lock's name", [&] { return QFile::remove(lockPath) && write(lockPath); }, lockPath,
       QString()},
  };
  for (const auto& c : cases) {
    {
      qzSystemFileLock lock("QZLDCT.LCK");
      ASSERT_EQ(lock.Status(), qzSystemFileLock::Held) << c.what;
      ASSERT_TRUE(c.change()) << c.what;
    }
    EXPECT_TRUE(holds(c.another)) << c.what;
    if (!c.held.isEmpty()) EXPECT_FALSE(QFileInfo::exists(c.held)) << c.what;
    // As it was for the next case.
    (void)QFile::remove(c.another);
    if (QFileInfo(misc).isSymLink()) ASSERT_TRUE(QFile::remove(misc) && QDir().rename(moved, misc)) << c.what;
  }
}

VYTEST_ACT(RefusesNamesWithAFolder) {
  UseTheDataFolder();
  for (const char* name : {"../QZLDCT.LCK", "sub/QZLDCT.LCK", "..\\QZLDCT.LCK", "", ".."}) {
    qzSystemFileLock lock(name);
    EXPECT_EQ(lock.Status(), qzSystemFileLock::Failed) << name;
  }
  qzSystemFileLock none(nullptr);
  EXPECT_EQ(none.Status(), qzSystemFileLock::Failed);
  EXPECT_FALSE(QFileInfo::exists(QDir(vyPath::DataFolder()).filePath("QZLDCT.LCK")));
}

// Takes the lock with the umask the test names and holds it until killed
// (a killed holder never lets go).
VYTEST_ACT(HoldsTheLockUntilKilled) {
  ::umask(vytest::ActValue("umask").toUInt(nullptr, 8));
  UseTheDataFolder();
  qzSystemFileLock held("QZLDCT.LCK");
  ASSERT_EQ(held.Status(), qzSystemFileLock::Held) << held.Why().toStdString();
  vytest::internal::ActDone();
}

// Makes the miscellaneous folder with the umask the test names.
VYTEST_ACT(MakesTheMiscellaneousFolder) {
  ::umask(vytest::ActValue("umask").toUInt(nullptr, 8));
  UseTheDataFolder();
  (void)qzMiscellaneousFolder();
}

// Takes the lock: held, or not (and why says what the test names).
VYTEST_ACT(TakesTheLock) {
  UseTheDataFolder();
  qzSystemFileLock lock("QZLDCT.LCK");
  EXPECT_EQ(lock.Status(), vytest::ActValue("status").toInt()) << lock.Why().toStdString();
  for (const QString& part : vytest::ActValue("why").split(u'|', Qt::SkipEmptyParts))
    EXPECT_TRUE(lock.Why().contains(part)) << lock.Why().toStdString() << "\nlacks: " << part.toStdString();
}

// Tries the lock, which the test holds, as TimeLocksOfAHeldFile does, and
// is asked to end (as a SIGTERM asks the host) once its wait is said.
VYTEST_ACT(IsAskedToEndWhileItTriesAHeldLock) {
  UseTheDataFolder();
  (void)vyioHeldWait::SetReporter([](vyioHeldWait::Phase phase, const QString&) {
    if (phase == vyioHeldWait::Phase::Begins) vyioHeldWait::StopAll();
  });
  EXPECT_LT(TimeLocksOfAHeldFile(), kVyioBusyWaitMs) << "the tries went on after the program was asked to end";
  (void)vyioHeldWait::SetReporter({});
}

// ---- cases

// A program asked to end tries a held lock no more.
TEST_F(SystemFileLocks, TheTriesEndAtOnceWhenTheProgramIsAskedToEnd) {
  qzSystemFileLock mine("QZLDCT.LCK");
  ASSERT_EQ(mine.Status(), qzSystemFileLock::Held);
  EXPECT_TRUE(PassesAs(CaseUser(), "IsAskedToEndWhileItTriesAHeldLock", {{"folder", folder}}));
}

// Something else than a plain file in the lock's place is never followed:
// the lock is refused at once and nothing is made outside the data folder.
TEST_F(SystemFileLocks, ALinkOrFolderInTheLocksPlaceIsRefusedAndNeverFollowed) {
  for (const CaseUser& user : vytest::kTestsUserAndAnOrdinaryOne) {
    EXPECT_TRUE(PassesAs(user, "RefusesLinksAndFoldersInTheLocksPlace",
                         {{"folder", vytest::MakeSharedTestFolder(QStringLiteral("shared data"))},
                          {"outside", vytest::MakeSharedTestFolder(QStringLiteral("outside"))}}))
        << NameOf(user);
  }
}

// Letting go deletes the held file where it was made, and only while the
// name is still the held file's: a link put in the miscellaneous folder's
// place since, or another file put at the lock's name, is left as it is.
TEST_F(SystemFileLocks, LettingGoDeletesOnlyTheHeldFileWhereItWasMade) {
  for (const CaseUser& user : vytest::kTestsUserAndAnOrdinaryOne) {
    EXPECT_TRUE(PassesAs(user, "LetsGoOfOnlyTheHeldFile",
                         {{"folder", vytest::MakeSharedTestFolder(QStringLiteral("shared data"))},
                          {"outside", vytest::MakeSharedTestFolder(QStringLiteral("outside"))}}))
        << NameOf(user);
  }
}

TEST_F(SystemFileLocks, ANameWithAFolderIsRefused) {
  for (const CaseUser& user : vytest::kTestsUserAndAnOrdinaryOne)
    EXPECT_TRUE(PassesAs(user, "RefusesNamesWithAFolder",
                         {{"folder", vytest::MakeSharedTestFolder(QStringLiteral("shared data"))}}))
        << NameOf(user);
}

// A lock is taken by every user of a group's data folder, whoever made its
// folder or last held it: after a holder of another user's was killed (its
// file left, made as that user's umask allows), and where another user
// made the miscellaneous folder with the group's umask.  One user's lock
// keeps the other out all the same.
TEST_F(SystemFileLocks, EveryUserOfASharedDataFolderTakesTheLock) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString held = QString::number(qzSystemFileLock::Held);
  const QString failed = QString::number(qzSystemFileLock::Failed);
  const struct {
    const char* what;
    const char* first;  // the act of the first user
    const char* umask;  // of the first user
    mode_t mode;        // of the data folder
  } cases[] = {
      {"a holder of another user's killed", "HoldsTheLockUntilKilled", "022", 02775},
      {"the miscellaneous folder made by another user", "MakesTheMiscellaneousFolder", "002", 02775},
      {"a holder of another user's killed in a data folder with the sticky bit", "HoldsTheLockUntilKilled", "002",
       03775},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = vytest::MakeGroupFolder(QStringLiteral("shared data"), c.mode);
    const vytest::ActValues first{{"folder", folder}, {"umask", c.umask}};
    if (QByteArray(c.first) == "HoldsTheLockUntilKilled")
      ASSERT_TRUE(vytest::RunAndKill(c.first, first, {}, OrdinaryUser::First));
    else
      ASSERT_TRUE(PassesAs(OrdinaryUser::First, c.first, first));
    EXPECT_TRUE(PassesAs(OrdinaryUser::Second, "TakesTheLock", {{"folder", folder}, {"status", held}}));
    // The second user's lock, while it holds it, keeps the first out.
    EXPECT_TRUE(vytest::RunAndKill(
        "HoldsTheLockUntilKilled", {{"folder", folder}, {"umask", "002"}},
        [&] {
          EXPECT_TRUE(PassesAs(OrdinaryUser::First, "TakesTheLock",
                               {{"folder", folder}, {"status", failed}, {"why", "is held by another session"}}));
        },
        OrdinaryUser::Second));
    EXPECT_TRUE(PassesAs(OrdinaryUser::First, "TakesTheLock", {{"folder", folder}, {"status", held}}));
  }
}

// The miscellaneous folder, made by a member, takes the sticky bit of a
// data folder that has it: there no member removes or replaces another's
// lock files either.
TEST_F(SystemFileLocks, TheMiscellaneousFolderTakesTheStickyBitOfItsDataFolder) {
  for (const mode_t mode : {02775, 03775}) {
    SCOPED_TRACE(mode);
    const QString folder = vytest::MakeGroupFolder(QStringLiteral("shared data"), mode);
    ASSERT_TRUE(PassesAs(OrdinaryUser::First, "MakesTheMiscellaneousFolder", {{"folder", folder}, {"umask", "002"}}));
    struct stat misc {};
    ASSERT_EQ(::lstat(QFile::encodeName(QDir(folder).filePath(QStringLiteral("misc"))).constData(), &misc), 0);
    EXPECT_EQ(misc.st_mode & 07777, mode);
  }
}

// A lock file that another user's killed holder made for that user alone
// (a umask of 077) keeps the lock from everyone else until it is removed,
// whoever starts again: the refusal says whose file it is, and that it may
// be removed once that user's program is closed.
TEST_F(SystemFileLocks, AnotherUsersLockFileMadeForThemAloneSaysWhoseItIs) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString folder = vytest::MakeGroupFolder(QStringLiteral("shared data"), 02775);
  ASSERT_TRUE(PassesAs(OrdinaryUser::First, "MakesTheMiscellaneousFolder", {{"folder", folder}, {"umask", "002"}}));
  ASSERT_TRUE(vytest::RunAndKill("HoldsTheLockUntilKilled", {{"folder", folder}, {"umask", "077"}}, {},
                                 OrdinaryUser::First));
  const QString owner = vytest::AccountNameOf(OrdinaryUser::First);
  EXPECT_TRUE(PassesAs(OrdinaryUser::Second, "TakesTheLock",
                       {{"folder", folder},
                        {"status", QString::number(qzSystemFileLock::Failed)},
                        {"why", "QZLDCT.LCK\" is " + owner +
                                    "'s|may be removed|starting again does not change that"}}));
}

// A lock file that a killed holder left, with a name elsewhere too (a copy
// of the folder made with `cp -al`): the holder's user takes the lock, the
// file made anew, and the other name keeps the file it named; for another
// member it is refused at once, saying where its other names may be and
// what to do, until the holder's user takes the lock again.
TEST_F(SystemFileLocks, ALockFileOfOtherNamesIsMadeAnewByItsUserAndRefusedToOthers) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString folder = vytest::MakeGroupFolder(QStringLiteral("shared data"), 03775);
  ASSERT_TRUE(vytest::RunAndKill("HoldsTheLockUntilKilled", {{"folder", folder}, {"umask", "002"}}, {},
                                 OrdinaryUser::First));
  const QString copy = QDir(vytest::MakeTestFolder(QStringLiteral("backups"))).filePath(QStringLiteral("copy"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), folder, copy}), 0);
  const QString lockFile = QDir(folder).filePath(QStringLiteral("misc/QZLDCT.LCK"));
  const auto namesOf = [](const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_nlink : nlink_t(0);
  };
  ASSERT_EQ(namesOf(lockFile), 2u);

  EXPECT_TRUE(PassesAs(OrdinaryUser::Second, "TakesTheLock",
                       {{"folder", folder},
                        {"status", QString::number(qzSystemFileLock::Refused)},
                        {"why", "\"" + lockFile + "\" is a hard link (a file of 2 names) of " +
                                    vytest::AccountNameOf(OrdinaryUser::First) +
                                    "'s|anywhere on the file system|move it away"}}));
  EXPECT_EQ(namesOf(lockFile), 2u);
  const QString held = QString::number(qzSystemFileLock::Held);
  EXPECT_TRUE(PassesAs(OrdinaryUser::First, "TakesTheLock", {{"folder", folder}, {"status", held}}));
  EXPECT_TRUE(PassesAs(OrdinaryUser::Second, "TakesTheLock", {{"folder", folder}, {"status", held}}));
  EXPECT_TRUE(QFileInfo::exists(QDir(copy).filePath(QStringLiteral("misc/QZLDCT.LCK"))));
}

// A lock not taken says why.
TEST_F(SystemFileLocks, ALockNotTakenSaysWhy) {
  qzSystemFileLock first("QZLDCT.LCK");
  ASSERT_EQ(first.Status(), qzSystemFileLock::Held);
  EXPECT_EQ(first.Why(), QString());
  qzSystemFileLock second("QZLDCT.LCK");
  EXPECT_EQ(second.Why(), "its lock file \"" + first.Path() + "\" is held by another session");
}

}  // namespace
