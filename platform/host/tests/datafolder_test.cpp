// A data folder named on the command line is checked before anything is
// made in it: what cannot be a data folder is refused with a message saying
// why and exit code 2, and nothing is written there; an empty folder is made
// a data folder, and a data folder is used as it is.

#include "hostrun.h"
#include "testsupport/heldfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "vycommon/filemodes.h"
#include "vycommon/rightsfile.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write("not ours\n");
}

QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder in which no file can be made.  The superuser writes past the
// permission bits, so for it a folder of the kernel's that takes no new
// files stands in.
QString unwritableFolder() {
  if (geteuid() == 0) return QStringLiteral("/sys");
  const QString folder = vytest::MakeTestFolder(QStringLiteral("read-only"));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  return folder;
}

// A folder of its own holding, at `name`, what `put` puts at a path.
QString preparedFolderHolding(const char* name, const std::function<bool(const QString& path)>& put) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("prepared"));
  EXPECT_TRUE(put(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
  return folder;
}

// A folder of its own holding one file, `name`, with `content`.
QString preparedFolderWith(const char* name, const QByteArray& content) {
  return preparedFolderHolding(name, [&content](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
  });
}

bool MakePipe(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0664) == 0; }

// A link to an empty file of a member's elsewhere.
bool linkToAnEmptyFile(const QString& path) {
  const QString empty = QDir(vytest::MakeTestFolder(QStringLiteral("his files"))).filePath(QStringLiteral("empty"));
  return QFile(empty).open(QIODevice::WriteOnly) && QFile::link(empty, path);
}

struct FolderCase {
  const char* name;
  std::function<QString()> make;  // answers the folder to name
  int exitCode;
  const char* said;              // in the output (exit 0) or the errors
  bool madeADataFolder;
};

TEST(NamedDataFolder, IsCheckedBeforeItIsUsed) {
  const FolderCase cases[] = {
      {"a file",
       [] {
         const QString file = QDir(vytest::MakeTestFolder(QStringLiteral("file"))).filePath(QStringLiteral("notes.txt"));
         writeFile(file);
         return file;
       },
       2, "is a file, not a folder. Name a folder to hold the data files.", false},
      {"a missing folder",
       [] { return QDir(vytest::MakeTestFolder(QStringLiteral("missing"))).filePath(QStringLiteral("not here")); }, 2,
       "does not exist. Name an existing folder; an empty one is made a data folder.", false},
      {"an unwritable folder", unwritableFolder, 2,
       "cannot be written to. The data files need a folder you can write to.", false},
      {"a folder of other files",
       [] {
         const QString folder = vytest::MakeTestFolder(QStringLiteral("photos"));
         for (const char* name : {"beach.jpg", "dune.jpg", "harbour.jpg", "pier.jpg"})
           writeFile(QDir(folder).filePath(QString::fromLatin1(name)));
         return folder;
       },
       2, "holds files that are not data files (beach.jpg, dune.jpg, harbour.jpg and 1 more). Name an empty folder or "
          "a data folder.",
       false},
      // A folder prepared for a company, in which a member left a file
      // named as one of the suite's: a name alone is no company.
      {"a member's empty file named as a data file", [] { return preparedFolderWith("notes.qzl", ""); }, 2,
       "holds no data file, only files named as the suite's are (an empty notes.qzl). Nothing was made in it.",
       false},
      {"the suite's settings alone", [] { return preparedFolderWith("vysuite.ini", "[Applications]\nQZ=1\n"); }, 2,
       "holds no data file, only files named as the suite's are (vysuite.ini).", false},
      {"the rights store alone", [] { return preparedFolderWith("vyrights.ini", "[Users]\n"); }, 2,
       "holds no data file, only files named as the suite's are (vyrights.ini).", false},
      // A member's pipe or link at a data file's name, and nothing else: not
      // a name alone but something the start would open, which it refuses
      // saying what it is and whose, never calling it an empty file.
      {"a member's named pipe at a data file's name", [] { return preparedFolderHolding("master.qzm", MakePipe); }, 3,
       "master.qzm\" is a named pipe of ", false},
      {"a member's link to an empty file at a data file's name",
       [] { return preparedFolderHolding("master.qzm", linkToAnEmptyFile); }, 3, "master.qzm\" is a link to ", false},
      // At a name the start never opens, a pipe is a name alone, said as what
      // it is.
      {"a member's named pipe named as a data file", [] { return preparedFolderHolding("notes.qzl", MakePipe); }, 2,
       "holds no data file, only files named as the suite's are (a named pipe notes.qzl). Nothing was made in it.",
       false},
      {"an empty folder", [] { return vytest::MakeTestFolder(QStringLiteral("new company")); }, 0, "Data folder: ",
       true},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = c.make();
    const QStringList before = entriesOf(folder);
    const HostRun run = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    const QString& said = c.exitCode == 0 ? run.output : run.errors;
    EXPECT_TRUE(said.contains(QString::fromLatin1(c.said))) << said.toStdString();
    EXPECT_TRUE(said.contains(folder)) << said.toStdString();
    if (c.madeADataFolder) {
      for (const char* file : {"master.qzm", "document.qzd", "vysuite.ini", "vyrights.ini"})
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(file)))) << file;
      // A folder the user names starts empty: no sample company in it, and
      // no custom-log file yet (its first task list installs the default logs).
      EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("log.qzl"))));
      EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("control.xcf"))));
      EXPECT_FALSE(run.output.contains(QStringLiteral("sample company"))) << run.output.toStdString();
      EXPECT_EQ(RowsOf(QDir(folder).filePath(QStringLiteral("master.qzm")), "JOB"), 0);
    } else {
      EXPECT_EQ(entriesOf(folder), before);
      EXPECT_FALSE(run.output.contains(QStringLiteral("Data folder: ")));
    }
  }
}

// With a display the refusal is shown through the message display as well
// as written to stderr: a box on a real display (offscreen, the message
// display writes it to stderr, so it is there twice).
TEST(NamedDataFolder, ARefusalIsShownWhenThereIsADisplay) {
  const QString missing = QDir(vytest::MakeTestFolder(QStringLiteral("shown"))).filePath(QStringLiteral("not here"));
  const QString refusal = QStringLiteral("The data folder \"%1\" does not exist.").arg(missing);
  for (const bool withDisplay : {false, true}) {
    SCOPED_TRACE(withDisplay ? "with a display" : "headless");
    const HostRun run = runHost({QStringLiteral("--data-folder"), missing}, withDisplay);
    EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(refusal), withDisplay ? 2 : 1) << run.errors.toStdString();
  }
}

// The user who makes a data folder holds every right in it, kept under the
// name of the account the program runs as: whatever the variables that
// name a user say (none set, or another's name in each), and whatever the
// home folder is called.
TEST(NamedDataFolder, ItsMakerHoldsEveryRightUnderTheAccountsName) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "the variables naming someone else" : "no variable naming the user");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
      env.remove(QString::fromLatin1(name));
      if (named) env.insert(QString::fromLatin1(name), QStringLiteral("someone else"));
    }
    env.insert(QStringLiteral("HOME"), vytest::MakeTestFolder(QStringLiteral("someone else")));
    const QString folder = vytest::MakeTestFolder(QStringLiteral("rights"));
    const HostRun run = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false, env);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const auto held = vyioRights::Read(folder, QString::fromLocal8Bit(account->pw_name), QStringLiteral("XS_TASK"));
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->everyRight) << account->pw_name;
    EXPECT_FALSE(vyioRights::Read(folder, QStringLiteral("someone else"), QStringLiteral("XS_TASK"))->everyRight);
  }
}

// A data folder is used as it is, though it holds other files beside the
// suite's.
TEST(NamedDataFolder, ADataFolderWithOtherFilesBesideIsUsed) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  ASSERT_EQ(runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false).exitCode, 0);
  writeFile(QDir(folder).filePath(QStringLiteral("minutes.pdf")));
  const HostRun run = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false);
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("Data folder: ") + folder)) << run.output.toStdString();
  EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("minutes.pdf"))));
}

// A link where a data file keeps its journal (one that another user of a
// shared folder planted, leading to a person's file) keeps the start on
// the user's data folder from writing it: the start says what is in the
// way and names it, and the person's file stays as it was; as the user
// runs it and as an ordinary user, for whom file modes hold.
TEST(NamedDataFolder, ALinkWhereAJournalBelongsIsNamedWhenTheStartRefusesTheFolder) {
  for (const bool ordinaryUser : {false, true}) {
    SCOPED_TRACE(ordinaryUser ? "as an ordinary user" : "as the test's user");
    // The user's own folder, made a data folder by that user.
    const QString folder = vytest::MakeSharedTestFolder(QStringLiteral("journal link"));
    const vytest::ChildLimits limits{ordinaryUser, -1};
    const HostRun made = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false,
                                 QProcessEnvironment::systemEnvironment(), limits);
    if (made.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    const QString letter = QDir(vytest::MakeTestFolder(QStringLiteral("documents"))).filePath(QStringLiteral("letter.txt"));
    QFile written(letter);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("Dear Sir") == 8);
    written.close();
    const QString journal = QDir(folder).filePath(QStringLiteral("master.qzm-journal"));
    QFile::remove(journal);
    ASSERT_TRUE(QFile::link(letter, journal));

    // The folder as the user's own data folder, which the start opens and
    // brings up to date.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VY_DATA_ROOT"), folder);
    const HostRun run = runHost({QStringLiteral("--list")}, false, env, limits);
    EXPECT_NE(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("The data folder \"%1\" cannot be used: \"%2\" stands in its way: "
                                                   "the data file keeps its journal under that name, and a link of ")
                                        .arg(folder, journal)))
        << run.errors.toStdString();
    QFile kept(letter);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "Dear Sir");
    EXPECT_TRUE(QFileInfo(journal).isSymLink());
  }
}

// A company of the group's, as one member made it: a data folder the test
// makes, its files given to the second ordinary user with the modes a umask
// of 002 leaves, in a folder that the group shares.
QString AGroupsCompany() {
  static const QString made = [] {
    const QString folder = vytest::MakeTestFolder(QStringLiteral("made company"));
    const HostRun run = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return folder;
  }();
  const QString company =
      QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
  for (const QFileInfo& file : QDir(made).entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString copy = QDir(company).filePath(file.fileName());
    EXPECT_TRUE(QFile::copy(file.filePath(), copy)) << copy.toStdString();
    EXPECT_TRUE(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::WriteGroup | QFileDevice::ReadOther));
  }
  EXPECT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::Second, company));
  return company;
}

// What a member of a group puts at a name that another member's start
// opens, as the refusal says it.
struct Planting {
  const char* what;
  std::function<bool(const QString& path)> plant;
};

const Planting kPipe{"a named pipe", MakePipe};
const Planting kFolder{"a folder", [](const QString& path) { return QDir().mkdir(path); }};
// A link at the name, to a pipe of the member's elsewhere.
const Planting kLinkToAPipe{"a link", [](const QString& path) {
                              const QString pipe = QDir(vytest::MakeSharedTestFolder(QStringLiteral("his pipes")))
                                                       .filePath(QStringLiteral("pipe"));
                              return MakePipe(pipe) && QFile::link(pipe, path);
                            }};
// A file far larger than any settings (its blocks never written).
const Planting kHuge{"more than a settings file takes", [](const QString& path) {
                       QFile file(path);
                       return file.open(QIODevice::WriteOnly) && file.resize(qint64{64} << 20);
                     }};

// A member of a group that shares a company puts a named pipe, a folder or
// a link to a pipe at a name that another member's start opens (a data
// file's own name or its journal's, the group's anchor or its journal, a
// settings file), or a file far too large at a settings file's name: that
// start ends at once with exit code 3 and says what stands where and whose
// it is, whether the company is one named, on which the desktop would open,
// or the member's default data folder, which a start brings up to date.
// A start that waited on the name would be ended as never ending.
TEST(NamedDataFolder, NothingAMemberPutsAtTheNamesTheStartOpensKeepsItWaiting) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const std::vector<Planting> notAFile{kPipe, kFolder, kLinkToAPipe};
  const std::vector<Planting> notSettings{kPipe, kFolder, kLinkToAPipe, kHuge};
  const struct {
    const char* name;
    const std::vector<Planting>& plantings;
  } names[] = {
      {"master.qzm", notAFile},         {"master.qzm-journal", notAFile},  {"document.qzd-journal", notAFile},
      {"views.qzv-journal", notAFile},  {"jobcost.jcm-journal", notAFile}, {"addressbook.vab-journal", notAFile},
      {"groups.vyio", notAFile},        {"groups.vyio-journal", notAFile}, {"vysuite.ini", notSettings},
      {"control.xcf", notSettings},     {"lookuplists.ini", notSettings},
  };
  enum Start { kNamed, kDefault };
  const auto refusesTheStart = [](const char* name, const Planting& planting, Start start,
                                  vytest::OrdinaryUser folderOwner = vytest::OrdinaryUser::Second) {
    SCOPED_TRACE(std::string(planting.what) + " at " + name + (start == kNamed ? ", named" : ", the default"));
    const QString company = AGroupsCompany();
    if (folderOwner != vytest::OrdinaryUser::Second) ASSERT_TRUE(vytest::GiveTo(folderOwner, company));
    const QString path = QDir(company).filePath(QLatin1String(name));
    QFile::remove(path);
    ASSERT_TRUE(planting.plant(path));
    ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::Second, path));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (start == kDefault) env.insert(QStringLiteral("VY_DATA_ROOT"), company);
    const HostRun run = start == kDefault
                            ? runHost({QStringLiteral("--list")}, false, env, {true, -1})
                            : runHost({QStringLiteral("--data-folder"), company}, true, env, {true, -1});
    if (run.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
    EXPECT_EQ(run.exitCode, 3) << run.errors.toStdString();
    for (const QString& part : {QStringLiteral("\"%1\"").arg(path), QString::fromLatin1(planting.what),
                                vytest::AccountNameOf(vytest::OrdinaryUser::Second) + QStringLiteral("'s")})
      EXPECT_TRUE(run.errors.contains(part)) << run.errors.toStdString() << "\nlacks: " << part.toStdString();
  };
  for (const auto& name : names) {
    for (const Planting& planting : name.plantings) refusesTheStart(name.name, planting, kNamed);
    refusesTheStart(name.name, kPipe, kDefault);
  }
  // The rights store refused so grants no right (a task then says why).  A
  // start of the folder's owner, who gives the rights there, would write
  // it: that start ends.
  refusesTheStart("vyrights.ini", kPipe, kDefault, vytest::OrdinaryUser::First);
}

// A whole record of a write in place of the suite's settings, as a killed
// write leaves it, that the other member made 0600: a start of the member
// reads the settings as they are (a record they may not read is none the
// program leaves) and goes on; where it has settings to write, the record
// stands in their way (its owner may write the settings file): the start
// goes on with them at their defaults, and says which file, whose it is and
// what to change.
TEST(DefaultDataFolder, AMembersRecordOfASettingsWriteThatNoOneElseMayReadStopsNoStart) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  for (const bool settingsToWrite : {false, true}) {
    SCOPED_TRACE(settingsToWrite ? "the start has settings to write" : "the settings are all there");
    const QString company = AGroupsCompany();
    ASSERT_EQ(::chmod(QFile::encodeName(company).constData(), 03775), 0);
    const QString suite = QDir(company).filePath(QStringLiteral("vysuite.ini"));
    QFile settings(suite);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    settings.close();
    if (settingsToWrite) ASSERT_TRUE(settings.resize(0));
    const QByteArray planted = "[Applications]\n";
    QFile record(suite + QStringLiteral(".pending"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("vysettings pending 1\n" + QByteArray::number(planted.size()) + ' ' +
                 QCryptographicHash::hash(planted, QCryptographicHash::Sha256).toHex() + '\n' + planted);
    record.close();
    ASSERT_EQ(::chmod(QFile::encodeName(record.fileName()).constData(), 0600), 0);
    ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::Second, record.fileName()));
    // The default data folder's start, which writes the settings a company
    // starts with where they are unset.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VY_DATA_ROOT"), company);
    const HostRun run = runHost({QStringLiteral("--list")}, false, env, {true, -1});
    if (run.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
    if (!settingsToWrite) {
      EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
      QFile after(suite);
      ASSERT_TRUE(after.open(QIODevice::ReadOnly));
      EXPECT_EQ(after.readAll(), text);
      continue;
    }
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const QString& part : {QStringLiteral("\"%1\"").arg(record.fileName()),
                                QStringLiteral("owned by %1").arg(vytest::AccountNameOf(vytest::OrdinaryUser::Second)),
                                QStringLiteral("chmod g+rw")})
      EXPECT_TRUE(run.errors.contains(part)) << run.errors.toStdString() << "\nlacks: " << part.toStdString();
  }
}

// What another member holds beside the suite's settings of a group's
// sticky company that a start has settings to write to (its job-cost
// defaults unset): his whole record of a write in place, which counts (the
// group may write the settings file) and which no one else may write, or
// his lock held on the settings' lock file.  The start goes on with the
// settings at their defaults, and says which file stands in the way and
// whose it is, or whose program holds it (once its wait for the lock, at
// its shortest here, is over).
TEST(DefaultDataFolder, AMembersRecordOrLockBesideTheSettingsStopsNoStart) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString member = vytest::AccountNameOf(vytest::OrdinaryUser::Second);
  const QString holder = QStringLiteral("(process %1)").arg(::getpid());
  const struct {
    const char* what;
    const char* beside;
    QByteArray content;
    QStringList named;  // what the start says besides the file's name
  } kCases[] = {
      {"his whole record without the job-cost settings", ".pending",
       "vysettings pending 1\n15 " +
           QCryptographicHash::hash("[keep]\nvalue=1\n", QCryptographicHash::Sha256).toHex() + "\n[keep]\nvalue=1\n",
       {QStringLiteral("owned by %1").arg(member)}},
      {"his lock on the lock file", ".lock", {}, {holder}},
  };
  for (const auto& each : kCases) {
    SCOPED_TRACE(each.what);
    const QString company = AGroupsCompany();
    ASSERT_EQ(::chmod(QFile::encodeName(company).constData(), 03775), 0);
    const QString suite = QDir(company).filePath(QStringLiteral("vysuite.ini"));
    QFile settings(suite);
    ASSERT_TRUE(settings.resize(0));
    QFile beside(suite + QLatin1String(each.beside));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly) && beside.write(each.content) == each.content.size());
    beside.close();
    ASSERT_EQ(::chmod(QFile::encodeName(beside.fileName()).constData(), 0644), 0);
    ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::Second, beside.fileName()));
    QFile lock(beside.fileName());
    if (QLatin1String(each.beside) == QLatin1String(".lock")) {
      ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
      ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    }
    QProcessEnvironment env = WithTheShortestBusyWait(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("VY_DATA_ROOT"), company);
    const HostRun run = runHost({QStringLiteral("--list")}, false, env, {true, -1});
    if (run.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const QString& part : QStringList{QStringLiteral("\"%1\"").arg(beside.fileName())} + each.named)
      EXPECT_TRUE(run.errors.contains(part)) << run.errors.toStdString() << "\nlacks: " << part.toStdString();
  }
}

// A company whose data files have names elsewhere as well starts, as a
// member's default data folder (which a start opens and brings up to
// date): a copy of the whole folder made with `cp -al` (the settings files
// aside: only the data files are at stake here), and a name of each data
// file of another member's that a member keeps in his home.
// A start without a display that meets a data file another program holds
// past the wait (a long write holds it so) ends with exit 3, as it may,
// saying which file is held and whose program holds it: never that a file
// that is there could not be made.  The wait is the shortest a start takes.
TEST(DefaultDataFolder, AStartWithoutADisplayNamesTheHeldFileAndWhoseProgramHoldsIt) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  const HostRun made = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false);
  ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
  QProcessEnvironment env = WithTheShortestBusyWait(QProcessEnvironment::systemEnvironment());
  env.insert(QStringLiteral("VY_DATA_ROOT"), folder);
  for (const char* name : {"addressbook.vab", "jobcost.jcm", "groups.vyio"}) {
    SCOPED_TRACE(name);
    const QString file = QDir(folder).filePath(QString::fromLatin1(name));
    const vytest::OtherProcessHolds held(file, vytest::Hold::Exclusive);
    ASSERT_TRUE(held.Holds());
    const HostRun run = runHost({}, false, env);
    EXPECT_EQ(run.exitCode, 3) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("the data file \"%1\" is busy: vy_fileholder of %2 (process %3) is "
                                                   "writing it")
                                        .arg(file, vyioModes::RunningUserName())
                                        .arg(held.Pid())))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("could not be made"))) << run.errors.toStdString();
  }
}

TEST(DefaultDataFolder, AStartUsesDataFilesWhateverOtherNamesTheyHave) {
  const char* const dataFiles[] = {"master.qzm",  "document.qzd",    "views.qzv",
                                   "jobcost.jcm", "addressbook.vab", "groups.vyio"};
  const auto startOn = [](const QString& folder, const vytest::ChildLimits& limits) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VY_DATA_ROOT"), folder);
    return runHost({QStringLiteral("--list")}, false, env, limits);
  };
  const auto namesOf = [](const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_nlink : nlink_t(0);
  };
  {
    SCOPED_TRACE("a copy of the whole folder made with cp -al");
    const QString folder = vytest::MakeTestFolder(QStringLiteral("copied company"));
    ASSERT_EQ(startOn(folder, {}).exitCode, 0);
    const QString copy = QDir(vytest::MakeTestFolder(QStringLiteral("backups"))).filePath(QStringLiteral("copy"));
    ASSERT_TRUE(vytest::CopyWithLinks(folder, copy));
    const HostRun run = startOn(folder, {});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const char* name : dataFiles) EXPECT_EQ(namesOf(QDir(folder).filePath(QLatin1String(name))), 2u) << name;
  }
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  SCOPED_TRACE("a name of each data file of another member's that a member keeps in his home");
  const QString company = AGroupsCompany();
  const QString home = vytest::MakeGroupFolder(QStringLiteral("his home"), 02775);
  for (const char* name : dataFiles)
    ASSERT_EQ(::link(QFile::encodeName(QDir(company).filePath(QLatin1String(name))).constData(),
                     QFile::encodeName(QDir(home).filePath(QLatin1String(name))).constData()),
              0)
        << name;
  const HostRun run = startOn(company, {true, -1});
  if (run.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

// A data file of the user's data folder that is there and cannot be opened
// (its bytes are no data file's) keeps the start from using the folder: the
// start says which file cannot be opened and why, the job-cost files as
// the module's own, and leaves it as it was (it never makes a new one in
// its place).
TEST(DefaultDataFolder, AFileThatCannotBeOpenedIsNamedAsSuchAndKept) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("garbled"));
  ASSERT_EQ(runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false).exitCode, 0);
  for (const char* file : {"master.qzm", "document.qzd", "jobcost.jcm", "addressbook.vab"}) {
    SCOPED_TRACE(file);
    const QString path = QDir(folder).filePath(QString::fromLatin1(file));
    const QString kept = path + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(path, kept));
    QFile garbled(path);
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    ASSERT_EQ(garbled.write(QByteArray(4096, '\x5a')), 4096);
    garbled.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VY_DATA_ROOT"), folder);
    const HostRun run = runHost({QStringLiteral("--list")}, false, env);
    EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("The data file %1 cannot be opened: the file is not a data file.")
                                        .arg(QString::fromLatin1(file))))
        << run.errors.toStdString();
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray(4096, '\x5a'));
    left.close();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(kept, path));
  }
}

}  // namespace
