// A settings file of a data folder is read, as a data file is opened, only
// while a plain file of a size that settings take stands at its name: a
// named pipe, a folder, a link to a pipe or a file of more than a megabyte
// that a member of the group puts there is read as no settings at all, at
// once, and the refusal names the file, what stands there and whose it is;
// a write refuses what stands at the name of the lock file it takes, too,
// and a lock file the member may not open, saying whose it is.  The check
// is the descriptor's: what a member puts at a name after every look at it
// (at each step of a read and a write) is refused the same way, and nothing
// is written through it; a file of other names that stands at the settings
// file's name when it is read is the company's, read and written.  Each
// case runs as a member in a process of its own, which the test ends when
// it never ends by itself (a hang fails the test).  Members of a group
// write one settings file in turn and at once, and no write is lost.
// Another program's lock on the lock file is waited for once in all the
// writes of an act, said while it lasts, and no longer once the program is
// asked to end.

#include "saidwaits.h"
#include "testfiles.h"
#include "testsupport/busywait.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "vycommon/customlists.h"
#include "vycommon/heldwait.h"
#include "vycommon/paths.h"
#include "vycommon/recordsecurity.h"
#include "vycommon/rightsfile.h"
#include "vycommon/settingsfiles.h"
#include "vycommon/upgraderun.h"
#include "vycommon/xio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using vytest::OrdinaryUser;

// Named, as the files of a unity build share their anonymous namespace.
namespace settingsfilestest {

// A settings file of the folder, what it holds, and whether the layer's
// reader of it finds that.
struct SettingsFile {
  const char* name;
  QByteArray text;
  std::function<bool(const QString& folder)> readsIt;
};

const SettingsFile kSettingsFiles[] = {
    {"vyrights.ini", "[alice]\nevery_right=true\n",
     [](const QString& folder) {
       const auto held = vyioRights::Read(folder, QStringLiteral("alice"), QStringLiteral("XS_TASK"));
       return held && held->everyRight;
     }},
    {"lookuplists.ini", "[1]\n1=Red\n",
     [](const QString& folder) { return xk_read_custom_list(folder, 1) == QStringList{QStringLiteral("Red")}; }},
    {"control.xcf", "[control]\ndataversion=1.2.3.4\n",
     [](const QString& folder) { return x_folder_data_version(folder).has_value(); }},
};

QString In(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

const SettingsFile& Named(const QString& name) {
  for (const SettingsFile& file : kSettingsFiles)
    if (name == QLatin1String(file.name)) return file;
  return kSettingsFiles[0];
}

// In an act: `why` holds each part of the act's value "why" (between '|').
void ExpectEachPartOfTheActsWhy(const QString& why) {
  for (const QString& part : vytest::ActValue("why").split(u'|'))
    EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
}

// What a member puts at a settings file's name.
struct Planting {
  const char* what;  // as the refusal says it
  std::function<bool(const QString& path, const SettingsFile& file)> plant;
};

bool MakePipe(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

const Planting kPlantings[] = {
    {"a named pipe", [](const QString& path, const SettingsFile&) { return MakePipe(path); }},
    {"a folder", [](const QString& path, const SettingsFile&) { return QDir().mkdir(path); }},
    {"a link",
     [](const QString& path, const SettingsFile&) {
       return MakePipe(path + ".pipe") && QFile::link(path + ".pipe", path);
     }},
    // The settings, and a comment that makes the file larger than any
    // settings file.
    {"more than a settings file takes",
     [](const QString& path, const SettingsFile& file) {
       QFile written(path);
       QByteArray text = file.text + ';' + QByteArray(vyioSettingsFiles::kLargestSettingsFile, 'x') + '\n';
       return written.open(QIODevice::WriteOnly) && written.write(text) == text.size();
     }},
};

// The other member reads the settings file the test names: it finds
// nothing there, and the refusal names each part the test names.
VYTEST_ACT(ReadsNothingOfTheSettingsFile) {
  const QString folder = vytest::ActValue("folder");
  const SettingsFile& file = Named(vytest::ActValue("file"));
  EXPECT_FALSE(file.readsIt(folder));
  for (const auto use : {vyioSettingsFiles::Use::Read, vyioSettingsFiles::Use::Write}) {
    const QString why = vyioSettingsFiles::Refusal(In(folder, QLatin1String(file.name)), use);
    ExpectEachPartOfTheActsWhy(why);
  }
}

TEST(SettingsFiles, NothingAMemberPutsAtTheirNamesIsRead) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  for (const SettingsFile& file : kSettingsFiles) {
    for (const Planting& planting : kPlantings) {
      SCOPED_TRACE(std::string(planting.what) + " at " + file.name);
      const QString folder =
          QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
      const QString path = In(folder, QLatin1String(file.name));
      ASSERT_TRUE(planting.plant(path, file));
      ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, path));
      EXPECT_TRUE(vytest::PassesAs(
          OrdinaryUser::First, "ReadsNothingOfTheSettingsFile",
          {{"folder", folder},
           {"file", QLatin1String(file.name)},
           {"why", QStringLiteral("\"%1\"|%2|%3's")
                       .arg(path, QLatin1String(planting.what), vytest::AccountNameOf(OrdinaryUser::Second))}}));
    }
  }
}

// The settings files as they are meant to be (the control check of the
// table above): a plain file is read.
TEST(SettingsFiles, APlainFileIsRead) {
  for (const SettingsFile& file : kSettingsFiles) {
    SCOPED_TRACE(file.name);
    const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
    QFile written(In(folder, QLatin1String(file.name)));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    ASSERT_EQ(written.write(file.text), file.text.size());
    written.close();
    ASSERT_TRUE(written.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    EXPECT_TRUE(file.readsIt(folder));
    EXPECT_EQ(vyioSettingsFiles::Refusal(written.fileName(), vyioSettingsFiles::Use::Write), QString());
  }
}

// A write takes a lock file beside the settings file: what a member puts
// at its name is refused too, and a write of the layer's does not wait on
// it.
VYTEST_ACT(WritesNoSettingsBesideThatLockFile) {
  const QString folder = vytest::ActValue("folder");
  EXPECT_FALSE(x_set_folder_data_version(folder, {1, 2, 3, 4}));
  const QString why =
      vyioSettingsFiles::Refusal(In(folder, QStringLiteral("control.xcf")), vyioSettingsFiles::Use::Write);
  ExpectEachPartOfTheActsWhy(why);
}

TEST(SettingsFiles, AWriteIsRefusedWhatStandsAtItsLockFilesName) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString folder = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
  const QString lockFile = In(folder, QStringLiteral("control.xcf.lock"));
  ASSERT_TRUE(MakePipe(lockFile));
  ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, lockFile));
  EXPECT_TRUE(vytest::PassesAs(
      OrdinaryUser::First, "WritesNoSettingsBesideThatLockFile",
      {{"folder", folder},
       {"why",
        QStringLiteral("\"%1\"|a named pipe|%2's").arg(lockFile, vytest::AccountNameOf(OrdinaryUser::Second))}}));
}

// The control file of a new group's sticky company (03775), `owner`'s,
// which the group may write; empty when it cannot be made.
QString ControlFileInAStickyCompany(OrdinaryUser owner) {
  const QString folder = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 03775)).canonicalFilePath();
  const QString path = In(folder, QStringLiteral("control.xcf"));
  QFile file(path);
  const QByteArray& text = Named(QStringLiteral("control.xcf")).text;
  const bool made = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
  file.close();
  return made && ::chmod(QFile::encodeName(path).constData(), 0664) == 0 && vytest::GiveTo(owner, path) ? path
                                                                                                          : QString();
}

// The member's write is refused for a lock file of the other member's
// that he may not open; the refusal says whose it is and what to change.
VYTEST_ACT(IsRefusedTheLockFileOfTheOtherMember) {
  QString why;
  EXPECT_FALSE(vyioSettingsFiles::Open(vytest::ActValue("path"), vyioSettingsFiles::Use::Write, &why));
  ExpectEachPartOfTheActsWhy(why);
}

TEST(SettingsFiles, AWriteRefusedTheLockFileSaysWhoseItIsAndWhatToChange) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString folder = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 03775)).canonicalFilePath();
  const QString path = In(folder, QStringLiteral("vysuite.ini"));
  const QString lockFile = path + QStringLiteral(".lock");
  QFile made(lockFile);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0600), 0);
  ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, lockFile));
  EXPECT_TRUE(vytest::PassesAs(
      OrdinaryUser::First, "IsRefusedTheLockFileOfTheOtherMember",
      {{"path", path},
       {"why", QStringLiteral("\"%1\"|is owned by %2|chmod g+r \"%1\"")
                   .arg(lockFile, vytest::AccountNameOf(OrdinaryUser::Second))}}));
}

// ---- a file of other names

// The member reads the control file's data version, the one the test
// names, and writes the last part one higher.
VYTEST_ACT(ReadsAndWritesTheDataVersion) {
  ::umask(002);
  const QString folder = vytest::ActValue("folder");
  auto version = x_folder_data_version(folder);
  ASSERT_TRUE(version);
  EXPECT_EQ(x_data_version_text(*version), vytest::ActValue("read"));
  ++(*version)[3];
  EXPECT_TRUE(x_set_folder_data_version(folder, *version));
  EXPECT_EQ(vyioSettingsFiles::Refusal(In(folder, QStringLiteral("control.xcf")), vyioSettingsFiles::Use::Write),
            QString());
}

// A settings file with a second name elsewhere (a backup made with
// `cp -al`, a name a member keeps in his home) is the company's: it is
// read, and written by its owner (whose write replaces the name, the other
// name keeping what it held) and by the other member (who writes it over).
// The files a write keeps beside it (its lock file, and the pending file
// of a write over the other member's file) that such a copy of the whole
// folder gave a second name are the member's own and empty: made anew.
TEST(SettingsFiles, AFileOfOtherNamesIsTheCompanysToReadAndWrite) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  for (const OrdinaryUser owner : {OrdinaryUser::First, OrdinaryUser::Second}) {
    SCOPED_TRACE(owner == OrdinaryUser::First ? "the member's own file" : "the other member's file");
    const QString path = ControlFileInAStickyCompany(owner);
    ASSERT_FALSE(path.isEmpty());
    const QString folder = QFileInfo(path).path();
    const QString kept = In(vytest::MakeSharedTestFolder(QStringLiteral("backup")), QStringLiteral("control.xcf"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
    EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::First, "ReadsAndWritesTheDataVersion",
                                 {{"folder", folder}, {"read", QStringLiteral("1.2.3.4")}}));
    EXPECT_EQ(x_data_version_text(x_folder_data_version(folder).value_or(x_data_version{})), u"1.2.3.5");
    if (owner == OrdinaryUser::First)
      EXPECT_EQ(x_data_version_text(x_folder_data_version(QFileInfo(kept).path()).value_or(x_data_version{})),
                u"1.2.3.4");

    const QString copy = In(vytest::MakeSharedTestFolder(QStringLiteral("backups")), QStringLiteral("copy"));
    ASSERT_TRUE(vytest::CopyWithLinks(folder, copy));
    for (const char* beside : {".lock", ".pending"}) {
      struct stat there {};
      if (::lstat(QFile::encodeName(path + QLatin1String(beside)).constData(), &there) == 0)
        EXPECT_EQ(there.st_nlink, 2u) << beside;
    }
    EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::First, "ReadsAndWritesTheDataVersion",
                                 {{"folder", folder}, {"read", QStringLiteral("1.2.3.5")}}));
    EXPECT_EQ(x_data_version_text(x_folder_data_version(folder).value_or(x_data_version{})), u"1.2.3.6");
  }
}

// ---- what is put at a name after every look at it

using vyioSettingsFiles::Step;

// What a member puts at a name while another member's program reads or
// writes the settings file, made beforehand in a folder of the test's and
// moved there at that moment: as the refusal says it, and whose it is.
struct PutLater {
  const char* what;
  std::function<bool(const QString& path, const QString& hers)> make;
  bool hers = false;  // the third user's file itself (a hard link to it), else the member's own
};

const PutLater kPutLater[] = {
    {"a named pipe", [](const QString& path, const QString&) { return MakePipe(path); }},
    {"a socket", [](const QString& path, const QString&) { return vytest::MakeSocket(path); }},
    {"a folder",
     [](const QString& path, const QString&) {
       return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
     }},
    {"a link", [](const QString& path, const QString& hers) { return QFile::link(hers, path); }},
    {"a hard link",
     [](const QString& path, const QString& hers) {
       return ::link(QFile::encodeName(hers).constData(), QFile::encodeName(path).constData()) == 0;
     },
     true},
};

// A step of a read or a write, the name it opens, and how the refusal
// comes back.
struct StepCase {
  const char* name;
  Step step;
  vyioSettingsFiles::Use use;
  const char* suffix;      // of the name the step opens: none for the settings file's
  bool writersOwn = true;  // the settings file is the member's own, else the other member's (written over)
};

const StepCase kSteps[] = {
    {"the file as it is read", Step::Read, vyioSettingsFiles::Use::Read, ""},
    {"the file as a write reads it", Step::Read, vyioSettingsFiles::Use::Write, ""},
    {"the lock file as a write takes it", Step::TakeLock, vyioSettingsFiles::Use::Write, ".lock"},
    {"the file as a write puts its changes back", Step::WriteBack, vyioSettingsFiles::Use::Write, ""},
    {"the pending file as a write over another member's file makes it", Step::Pending, vyioSettingsFiles::Use::Write,
     ".pending", false},
};

// The member opens the settings file to read or to write (and then saves a
// change), while the test's planting is moved to the name of the step at
// that step: the file is refused, or the save fails, at once, saying what
// stands there and whose it is.
VYTEST_ACT(MeetsWhatIsPutAtANameAfterEveryLook) {
  ::umask(002);
  const QString path = vytest::ActValue("path");
  const QString target = vytest::ActValue("target");
  const QString planting = vytest::ActValue("planting");
  const Step wanted = static_cast<Step>(vytest::ActValue("step").toInt());
  bool planted = false;
  vyioSettingsFiles::SetBeforeStepForTests([&](Step step, const QString& name) {
    if (planted || step != wanted || name != target) return;
    planted = true;
    (void)::unlink(QFile::encodeName(target).constData());  // the member's own file, where one is there
    EXPECT_EQ(std::rename(QFile::encodeName(planting).constData(), QFile::encodeName(target).constData()), 0);
  });
  const auto use = vytest::ActValue("use") == QStringLiteral("write") ? vyioSettingsFiles::Use::Write
                                                                      : vyioSettingsFiles::Use::Read;
  QString why;
  if (const auto file = vyioSettingsFiles::Open(path, use, &why)) {
    file->setValue(QStringLiteral("control/companyname"), QStringLiteral("Planted Ltd"));
    EXPECT_FALSE(file->Save());
    why = file->Failure();
  }
  vyioSettingsFiles::SetBeforeStepForTests({});
  EXPECT_TRUE(planted) << "nothing opened the name at that step";
  ExpectEachPartOfTheActsWhy(why);
}

TEST(SettingsFiles, WhatIsPutAtTheirNamesAfterEveryLookIsRefusedAtOnceAndNothingIsWrittenThrough) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  // The third user's file, which the member may write: nothing is written
  // through any name into it.
  const QString hers = In(vytest::MakeSharedTestFolder(QStringLiteral("her folder")), QStringLiteral("hers.txt"));
  QFile herFile(hers);
  ASSERT_TRUE(herFile.open(QIODevice::WriteOnly) && herFile.write("her own figures\n") == 16);
  herFile.close();
  ASSERT_EQ(::chmod(QFile::encodeName(hers).constData(), 0666), 0);
  const QByteArray herContent = vytest::HashOfFile(hers);
  for (const StepCase& at : kSteps) {
    for (const PutLater& put : kPutLater) {
      // A file of other names at the settings file's name when it is read
      // is the company's (AFileOfOtherNamesIsTheCompanysToReadAndWrite).
      if (put.hers && at.step == Step::Read) continue;
      SCOPED_TRACE(std::string(put.what) + " put at " + at.name);
      // The member's own settings file in the group's sticky company, or
      // the other member's.
      const QString path = ControlFileInAStickyCompany(at.writersOwn ? OrdinaryUser::First : OrdinaryUser::Second);
      ASSERT_FALSE(path.isEmpty());
      const QString planting = In(vytest::MakeSharedTestFolder(QStringLiteral("planted")), QStringLiteral("it"));
      ASSERT_TRUE(put.make(planting, hers));
      if (!put.hers) ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, planting));
      const QString target = path + QLatin1String(at.suffix);
      const QString whose = put.hers ? QStringLiteral("root") : vytest::AccountNameOf(OrdinaryUser::Second);
      EXPECT_TRUE(vytest::PassesAs(
          OrdinaryUser::First, "MeetsWhatIsPutAtANameAfterEveryLook",
          {{"path", path},
           {"target", target},
           {"planting", planting},
           {"step", QString::number(static_cast<int>(at.step))},
           {"use", at.use == vyioSettingsFiles::Use::Write ? QStringLiteral("write") : QStringLiteral("read")},
           {"why", QStringLiteral("\"%1\"|%2|%3's").arg(target, QLatin1String(put.what), whose)}}));
      EXPECT_EQ(vytest::HashOfFile(hers), herContent) << "written through";
    }
  }
}

// ---- members writing one settings file

// The member enables record-level security for each code the test names,
// one write of the company's control file a code, as the group's members
// run their programs (umask 002).
VYTEST_ACT(EnablesRecordSecurityForEachCode) {
  ::umask(002);
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  for (const QString& code : vytest::ActValue("codes").split(u','))
    EXPECT_EQ(xio_rls_set_enabled_def(xio_rls_enabled_def(code, 1, 1)), vyioStatus::Success) << code.toStdString();
}

// The codes the test hands a member, for the member's writes.
QStringList CodesOf(const char* member, int count) {
  QStringList codes;
  for (int code = 1; code <= count; ++code) codes << QStringLiteral("%1%2").arg(QLatin1String(member)).arg(code);
  return codes;
}

// Two members of a group write the company's control file in its sticky
// folder, in turn (each writing over the file the other made, which the
// folder keeps the other from replacing) and at once: each write lands,
// none is lost, and the file stays a plain file of the group that both
// may write, beside a lock file of the group.
TEST(SettingsFiles, MembersOfAGroupWritingOneFileInTurnAndAtOnceLoseNoWrite) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString folder = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 03775)).canonicalFilePath();
  QStringList written;
  for (const auto& [member, codes] : {std::pair{OrdinaryUser::First, CodesOf("FIRST", 1)},
                                      std::pair{OrdinaryUser::Second, CodesOf("SECOND", 1)},
                                      std::pair{OrdinaryUser::First, CodesOf("THIRD", 1)}}) {
    ASSERT_TRUE(vytest::PassesAs(member, "EnablesRecordSecurityForEachCode",
                                 {{"folder", folder}, {"codes", codes.join(u',')}}));
    written << codes;
  }
  const QStringList firsts = CodesOf("FIRSTATONCE", 10);
  const QStringList seconds = CodesOf("SECONDATONCE", 10);
  ::testing::AssertionResult secondPassed = ::testing::AssertionSuccess();
  std::thread second([&] {
    secondPassed = vytest::PassesAs(OrdinaryUser::Second, "EnablesRecordSecurityForEachCode",
                                    {{"folder", folder}, {"codes", seconds.join(u',')}});
  });
  EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::First, "EnablesRecordSecurityForEachCode",
                               {{"folder", folder}, {"codes", firsts.join(u',')}}));
  second.join();
  EXPECT_TRUE(secondPassed);
  written << firsts << seconds;

  vyPath::SetDataFolder(folder);
  for (const QString& code : written) EXPECT_TRUE(vyioRecordGate::Enabled(code)) << code.toStdString() << " lost";
  for (const char* name : {"control.xcf", "control.xcf.lock"}) {
    SCOPED_TRACE(name);
    struct stat file {};
    ASSERT_EQ(::lstat(QFile::encodeName(In(folder, QLatin1String(name))).constData(), &file), 0);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_nlink, 1u);
    EXPECT_EQ(file.st_gid, vytest::GroupOfOrdinaryUsers());
    EXPECT_EQ(file.st_mode & 0660, 0660u) << "not the group's to write";
  }
}

// A write keeps the mode of the user's own settings file that it replaces,
// and gives a file it makes the umask's.
TEST(SettingsFiles, AWriteKeepsTheModeOfTheFileItReplaces) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  const QString path = In(folder, QStringLiteral("control.xcf"));
  const mode_t umask = ::umask(022);
  ASSERT_TRUE(x_set_folder_data_version(folder, {1, 2, 3, 4}));
  const auto modeOf = [&] {
    struct stat file {};
    return ::lstat(QFile::encodeName(path).constData(), &file) == 0 ? file.st_mode & 07777 : mode_t(0);
  };
  EXPECT_EQ(modeOf(), 0644u);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
  ASSERT_TRUE(x_set_folder_data_version(folder, {1, 2, 3, 5}));
  EXPECT_EQ(modeOf(), 0600u);
  EXPECT_EQ(x_data_version_text(*x_folder_data_version(folder)), QStringLiteral("1.2.3.5"));
  ::umask(umask);
}

// The lock that a write holds: a lock file that an earlier version left
// with text in it serves as any other; a lock that another program holds
// is waited for (here not at all), and then the file is said to be in use
// and is left as it was.
VYTEST_ACT(HoldsTheControlFilesLock) {
  const auto file =
      vyioSettingsFiles::Open(In(vytest::ActValue("folder"), QStringLiteral("control.xcf")), vyioSettingsFiles::Use::Write);
  ASSERT_TRUE(file);
  vytest::internal::ActDone();
}

TEST(SettingsFiles, AWriteTakesTheLockOfAnyLockFileAndSaysWhenAnotherHoldsIt) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  const QString path = In(folder, QStringLiteral("control.xcf"));
  const QString lockFile = path + QStringLiteral(".lock");
  const QByteArray earlier = "4711\nqzhost\nanother-machine\n";
  QFile left(lockFile);
  ASSERT_TRUE(left.open(QIODevice::WriteOnly) && left.write(earlier) == earlier.size());
  left.close();
  ASSERT_TRUE(x_set_folder_data_version(folder, {1, 2, 3, 4}));
  EXPECT_EQ(vytest::HashOfFile(lockFile), QCryptographicHash::hash(earlier, QCryptographicHash::Sha256));

  const QByteArray before = vytest::HashOfFile(path);
  EXPECT_TRUE(vytest::RunAndKill("HoldsTheControlFilesLock", {{"folder", folder}}, [&] {
    const vytest::NoBusyWait answerAtOnce;
    QString why;
    const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write, &why);
    EXPECT_FALSE(file);
    for (const QString& part : {QStringLiteral("\"%1\" is in use").arg(path), QStringLiteral("\"%1\"").arg(lockFile)})
      EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
  }));
  EXPECT_EQ(vytest::HashOfFile(path), before);
  // The holder is gone, and its lock with it.
  ASSERT_TRUE(x_set_folder_data_version(folder, {1, 2, 3, 5}));
  EXPECT_EQ(x_data_version_text(*x_folder_data_version(folder)), QStringLiteral("1.2.3.5"));
}

// Another program's lock on the lock file, held all the while: the writes
// of one act wait for it once in all, the first the whole busy wait (its
// real length, so that a wait of each write would be seen), said while it
// lasts, naming the lock file and whose program holds it; each is then
// refused as the file being in use.
TEST(SettingsFiles, TheWritesOfAnActWaitForAnotherProgramsLockOnceInAll) {
  using std::chrono::milliseconds;
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  const QString path = In(folder, QStringLiteral("control.xcf"));
  const QString lockFile = path + QStringLiteral(".lock");
  ASSERT_TRUE(x_set_folder_data_version(folder, {1, 2, 3, 4}));
  const vytest::RealBusyWait wait;
  EXPECT_TRUE(vytest::RunAndKill("HoldsTheControlFilesLock", {{"folder", folder}}, [&] {
    const vytestwaits::SaidWaits said;
    std::vector<milliseconds> took;
    {
      const vyioHeldWaitAct act;
      for (int write = 0; write < 3; ++write) {
        QElapsedTimer clock;
        clock.start();
        QString why;
        EXPECT_FALSE(vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write, &why));
        took.push_back(milliseconds(clock.elapsed()));
        EXPECT_TRUE(why.contains(QStringLiteral("\"%1\" is in use").arg(path))) << why.toStdString();
      }
    }
    ASSERT_EQ(took.size(), 3u);
    EXPECT_GE(took[0], milliseconds(kVyioBusyWaitMs)) << "the first write did not wait the whole wait";
    EXPECT_LT(took[0] + took[1] + took[2], milliseconds(2 * kVyioBusyWaitMs)) << "the writes waited more than once";
    ASSERT_EQ(said.Said().size(), 1) << said.Said().join(u'\n').toStdString();
    for (const QString& part : {QStringLiteral("Waiting for control.xcf.lock, which "), QStringLiteral(" (process ")})
      EXPECT_TRUE(said.Said().front().contains(part)) << said.Said().front().toStdString();
  }));
}

// A program asked to end (SIGTERM stops every wait of the process) waits
// no more for a lock: the write that waits for it is refused at once.
VYTEST_ACT(WaitsForTheLockUntilAskedToEnd) {
  QElapsedTimer clock;
  const vytestwaits::SaidWaits said([&] {
    clock.start();
    vyioHeldWait::StopAll();
  });
  const vytest::RealBusyWait wait;
  EXPECT_FALSE(vyioSettingsFiles::Open(vytest::ActValue("path"), vyioSettingsFiles::Use::Write));
  ASSERT_EQ(said.Said().size(), 1) << "the wait was not said";
  EXPECT_LT(clock.elapsed(), kVyioBusyWaitMs / 2) << "the wait went on once the program was asked to end";
}

TEST(SettingsFiles, AWriteWaitsForALockNoLongerOnceTheProgramIsAskedToEnd) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  const QString path = In(folder, QStringLiteral("control.xcf"));
  ASSERT_TRUE(x_set_folder_data_version(folder, {1, 2, 3, 4}));
  QFile lock(path + QStringLiteral(".lock"));
  ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
  ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "WaitsForTheLockUntilAskedToEnd", {{"path", path}}));
}

}  // namespace settingsfilestest
