// The private folders of settings files that programs of earlier versions
// left in the temporary folder when they were killed: a start removes those
// of this user's programs that are gone, and leaves the folder of one that still runs, another user's, and
// whatever the program never makes there (a folder holding a link, a link
// in a folder's place), never following a link.  A folder that names a
// running program's id with another start time is one whose id was taken
// since: its program is gone.

#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/settingsprivatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using vytest::OrdinaryUser;

// Named, as the files of a unity build share their anonymous namespace.
namespace settingsprivatefoldertest {

// The member starts a program of an earlier version, with the temporary
// folder the test names: the start removes what programs that are gone
// left there, and reads a settings file, which made a private folder of the
// program's own holding a copy of it, as its reads did; the program is
// killed, or runs to its end, as the test asks.
VYTEST_ACT(ReadsASettingsFile) {
  const QString temp = vytest::ActValue("temp");
  (void)vyioSettingsFiles::RemoveFoldersOfEndedPrograms(temp);
  // Removed when the program ends, left when it is killed.
  const qint64 process = ::getpid();
  static const QTemporaryDir own(QStringLiteral("%1/vysettings-%2-%3-XXXXXX")
                                     .arg(temp)
                                     .arg(process)
                                     .arg(vyioSettingsFiles::StartOf(process).value_or(0)));
  ASSERT_TRUE(own.isValid());
  QFile copy(own.filePath(QStringLiteral("1.ini")));
  EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
}

// The private folders in `temp` of the user `user`, by name.
QSet<QString> FoldersOf(const QString& temp, uid_t user) {
  QSet<QString> folders;
  for (const QString& name : QDir(temp).entryList({QStringLiteral("vysettings-*")}, QDir::AllEntries | QDir::System)) {
    struct stat entry {};
    if (::lstat(QFile::encodeName(QDir(temp).filePath(name)).constData(), &entry) == 0 && entry.st_uid == user)
      folders << name;
  }
  return folders;
}

// A folder of the member's at `path` as a program's private folder is
// (0700), holding `entry` (made by `make`).
bool MakeMembersFolder(const QString& path, const std::function<bool(const QString& entry)>& make) {
  return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0 &&
         make(QDir(path).filePath(QStringLiteral("1.ini"))) && vytest::GiveTo(OrdinaryUser::First, path);
}

bool MakeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A process id that no process has: above the largest the system gives.
qint64 IdOfNoProcess() {
  QFile largest(QStringLiteral("/proc/sys/kernel/pid_max"));
  return largest.open(QIODevice::ReadOnly) ? largest.readAll().trimmed().toLongLong() + 1 : 99999999;
}

TEST(SettingsPrivateFolders, AStartRemovesThoseOfThisUsersEndedProgramsAndNoOthers) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString temp = vytest::MakeSharedTestFolder(QStringLiteral("temp"));
  ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
  const vytest::ActValues values = {
      {"temp", temp}, {"path", QDir(vytest::MakeSharedTestFolder(QStringLiteral("company"))).filePath("vysuite.ini")}};
  const uid_t member = vytest::UserIdOf(OrdinaryUser::First);
  const uid_t other = vytest::UserIdOf(OrdinaryUser::Second);

  // Two of the member's programs killed, the second started while the
  // first ran, and one of the other member's.
  ASSERT_TRUE(vytest::RunAndKill(
      "ReadsASettingsFile", values,
      [&] { ASSERT_TRUE(vytest::RunAndKill("ReadsASettingsFile", values, {}, OrdinaryUser::First)); },
      OrdinaryUser::First));
  ASSERT_TRUE(vytest::RunAndKill("ReadsASettingsFile", values, {}, OrdinaryUser::Second));
  const QSet<QString> killed = FoldersOf(temp, member);
  const QSet<QString> others = FoldersOf(temp, other);
  ASSERT_EQ(killed.size(), 2);
  ASSERT_EQ(others.size(), 1);

  // What the member has there that no program of his left, or not as it
  // leaves it: a folder holding a link to a file of his, and a link in a
  // folder's place, of programs that are gone.
  const QString kept = QDir(vytest::MakeSharedTestFolder(QStringLiteral("his"))).filePath(QStringLiteral("kept.txt"));
  ASSERT_TRUE(MakeFile(kept, "his own\n"));
  ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::First, QFileInfo(kept).path()));
  const qint64 gone = IdOfNoProcess();
  const QString holdingALink = QStringLiteral("vysettings-%1-1-linked").arg(gone);
  ASSERT_TRUE(MakeMembersFolder(QDir(temp).filePath(holdingALink),
                                [&](const QString& entry) { return QFile::link(kept, entry); }));
  const QString aLink = QStringLiteral("vysettings-%1-1-linkto").arg(gone);
  ASSERT_TRUE(QFile::link(QFileInfo(kept).path(), QDir(temp).filePath(aLink)));
  ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::First, QDir(temp).filePath(aLink)));

  // The member's program that still runs, while the member starts another.
  EXPECT_TRUE(vytest::RunAndKill(
      "ReadsASettingsFile", values,
      [&] {
        const QSet<QString> running = FoldersOf(temp, member) - killed - QSet<QString>{holdingALink, aLink};
        ASSERT_EQ(running.size(), 1);
        // A folder naming the running program's id with another start time:
        // a program of that id that is gone.
        const QString taken = running.begin()->section(u'-', 0, 1) + QStringLiteral("-1-reused");
        ASSERT_TRUE(MakeMembersFolder(QDir(temp).filePath(taken),
                                      [](const QString& entry) { return MakeFile(entry, "[s]\nk=v\n"); }));

        ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "ReadsASettingsFile", values));
        const QSet<QString> left = running + QSet<QString>{holdingALink, aLink};
        EXPECT_EQ(FoldersOf(temp, member), left);
        EXPECT_EQ(FoldersOf(temp, other), others);
        EXPECT_TRUE(QFileInfo(QDir(temp).filePath(holdingALink + QStringLiteral("/1.ini"))).isSymLink());
        QFile his(kept);
        ASSERT_TRUE(his.open(QIODevice::ReadOnly));
        EXPECT_EQ(his.readAll(), "his own\n");
      },
      OrdinaryUser::First));
}

}  // namespace settingsprivatefoldertest
