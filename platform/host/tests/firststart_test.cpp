// The first start, when it goes wrong: a start that cannot make the sample
// company leaves the default data folder as it found it and says why, and
// the next start that can makes it; a start killed while it builds the
// sample company leaves a copy that the next start removes, and a start
// never removes the copy another start is still building, nor a folder of
// that name that no start made.

#include "host/defaultdata.h"
#include "host/firststart.h"
#include "hostrun.h"
#include "host/hostusage.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/descriptor.h"
#include "vycommon/paths.h"
#include "vycommon/tests/faultyvfs.h"
#include "vycommon/workfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No file of the data folder grows past this: the settings are written,
// the data files are not.
constexpr qint64 kFullDisk = 12 * 1024;
constexpr int kSampleJobs = 4;
// A block of the small disk a test mounts, the least a file takes of it.
constexpr qint64 kOneBlock = 4096;

// A user who has never started the host: a default data folder of its own,
// not made yet.
struct NewUser {
  explicit NewUser(const QString& name)
      : data(QDir(QDir(vytest::MakeTestFolder(name)).filePath(QStringLiteral("share"))).filePath(QStringLiteral("data"))),
        env(QProcessEnvironment::systemEnvironment()) {
    env.insert(QStringLiteral("VY_DATA_ROOT"), data);
  }
  QString Parent() const { return QFileInfo(data).path(); }

  QString data;
  QProcessEnvironment env;
};

HostRun StartHost(const NewUser& user, const vytest::ChildLimits& limits = {}) {
  return runHost({QStringLiteral("--list")}, false, user.env, limits);
}

int JobsIn(const QString& folder) { return RowsOf(QDir(folder).filePath(QStringLiteral("master.qzm")), "JOB"); }

// What was made beside the folder to build it in ("data.new-XXXXXX").
QStringList CopiesBeside(const QString& folder) {
  return QDir(QFileInfo(folder).path())
      .entryList({QFileInfo(folder).fileName() + QStringLiteral(".new-*")},
                 QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a first start builds the company in, inside the folder.
QStringList BuildingFoldersIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".company.new-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

void ExpectTheSampleCompany(const HostRun& run, const QString& folder) {
  EXPECT_EQ(run.exitCode, HostExit::kOk) << run.output.toStdString() << run.errors.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("as the sample company"))) << run.output.toStdString();
  EXPECT_EQ(JobsIn(folder), kSampleJobs);
  EXPECT_EQ(CopiesBeside(folder), QStringList());
  EXPECT_EQ(BuildingFoldersIn(folder), QStringList());
}

struct FailedStart {
  const char* name;
  bool folderMadeEmpty;                     // the default folder is there, empty
  vytest::ChildLimits limits;               // what refuses the first start's writes
  std::function<bool(const NewUser&)> refuse;  // readies the refusal (true: done)
  std::function<bool(const NewUser&)> allow;   // takes it back
};

TEST(FirstStart, OneThatCannotWriteLeavesTheFolderAsItFoundItAndTheNextMakesTheSampleCompany) {
  const auto nothing = [](const NewUser&) { return true; };
  const FailedStart cases[] = {
      {"a full disk, no default folder yet", false, {false, kFullDisk}, nothing, nothing},
      {"a full disk, an empty default folder", true, {false, kFullDisk}, nothing, nothing},
      {"a default folder and its parent that the user cannot write", true, {true, -1},
       [](const NewUser& user) { return vytest::MakeReadOnlyFolder(user.Parent()); },
       [](const NewUser& user) { return vytest::MakeWritableFolder(user.Parent()); }},
  };
  for (const FailedStart& c : cases) {
    SCOPED_TRACE(c.name);
    const NewUser user(QStringLiteral("failed first start"));
    ASSERT_TRUE(QDir().mkpath(c.folderMadeEmpty ? user.data : user.Parent()));
    ASSERT_TRUE(c.refuse(user));
    const HostRun failed = StartHost(user, c.limits);
    ASSERT_TRUE(c.allow(user));
    if (failed.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "writes cannot be refused here";

    EXPECT_EQ(failed.exitCode, HostExit::kStartFailed) << failed.output.toStdString() << failed.errors.toStdString();
    EXPECT_TRUE(failed.errors.contains(QStringLiteral("The sample company could not be made in the data folder \"") +
                                       user.data + QStringLiteral("\".\n")))
        << failed.errors.toStdString();
    EXPECT_TRUE(failed.errors.contains(QStringLiteral("The folder was left as it was, and the next start tries again.")))
        << failed.errors.toStdString();
    // Not the hidden folder it was being built in, which the user never saw.
    EXPECT_FALSE(failed.errors.contains(QStringLiteral(".new-"))) << failed.errors.toStdString();
    EXPECT_EQ(QFileInfo(user.data).isDir(), c.folderMadeEmpty);
    EXPECT_EQ(EntriesOf(user.data), QStringList());
    EXPECT_EQ(CopiesBeside(user.data), QStringList());

    ExpectTheSampleCompany(StartHost(user), user.data);
  }
}

// On a full disk the user is told that the disk is full, of the data folder
// they know.
TEST(FirstStart, OnAFullDiskSaysSoOfTheFolderTheUserKnows) {
  const NewUser user(QStringLiteral("full disk"));
  ASSERT_TRUE(QDir().mkpath(user.Parent()));
  vyPath::SetDataFolder(user.data);
  SampleCompanyResult result;
  {
    vytestfiles::FaultyDisk disk;
    disk.FillDisk(user.Parent());
    result = MakeSampleCompanyOnFirstRun();
  }
  vyPath::SetDataFolder(QString());
  EXPECT_FALSE(result.made);
  const QString told = FirstStartFailure(user.data, result, true);
  EXPECT_TRUE(told.contains(QStringLiteral("\nThe job-cost data file could not be made in \"%1\": out of disk space.\n")
                                .arg(user.data)))
      << told.toStdString();
  EXPECT_FALSE(told.contains(QStringLiteral(".new-"))) << told.toStdString();
  EXPECT_FALSE(QFileInfo::exists(user.data));
  EXPECT_EQ(CopiesBeside(user.data), QStringList());
}

// Starts the host, as StartHost does, with a small file system of its own
// mounted over the user's parent folder and filled but `room` bytes: a
// full disk that only the host sees (in a view of the mounts of its own),
// and that goes with it.  Exit code vytest::kLimitsNotTaken when no such
// disk can be mounted here.
HostRun StartHostOnAFullDisk(const NewUser& user, qint64 room) {
  constexpr qint64 kDiskBytes = 64 * 1024;
  const QString script = QStringLiteral(
      "mount -t tmpfs -o size=%1 vytest-full-disk \"$0\" 2>/dev/null || exit %2\n"
      "head -c %3 /dev/zero >\"$0/.filler\" || exit %2\n"
      "exec \"$@\"\n").arg(kDiskBytes).arg(vytest::kLimitsNotTaken).arg(kDiskBytes - room);
  QProcessEnvironment env = user.env;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));
  QProcess host;
  host.setProcessEnvironment(env);
  // The superuser gets a view of the mounts of its own; another user a
  // user namespace too, in which it may mount.
  QStringList arguments{::geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-Urm"), QStringLiteral("sh"),
                        QStringLiteral("-c"), script, user.Parent(),
                        QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost")), QStringLiteral("--list")};
  host.start(QStringLiteral("unshare"), arguments);
  if (!host.waitForFinished(120000)) return {};
  // unshare answers 1 when it cannot make the view of the mounts.
  const bool mounted = !(host.exitCode() == 1 && host.readAllStandardOutput().isEmpty());
  return {mounted ? host.exitCode() : vytest::kLimitsNotTaken, QString::fromUtf8(host.readAllStandardOutput()),
          QString::fromUtf8(host.readAllStandardError())};
}

// On a disk with no room left for the settings (the folder the sample
// company is built in takes its last block), the user is told that the
// disk is full, as of the data files, and not only that the settings
// could not be written.
TEST(FirstStart, OnADiskFullBeforeTheSettingsSaysTheDiskIsFull) {
  const NewUser user(QStringLiteral("full from the start"));
  ASSERT_TRUE(QDir().mkpath(user.Parent()));
  const HostRun failed = StartHostOnAFullDisk(user, kOneBlock);
  if (failed.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "no full disk can be mounted here";
  EXPECT_EQ(failed.exitCode, HostExit::kStartFailed) << failed.output.toStdString() << failed.errors.toStdString();
  EXPECT_TRUE(failed.errors.contains(
      QStringLiteral("\nThe suite's settings could not be written in \"%1\": out of disk space.\n").arg(user.data)))
      << failed.errors.toStdString();
  EXPECT_EQ(EntriesOf(user.Parent()), QStringList());  // the disk went with the start
}

// A default folder that is a link: the sample company is made in the folder
// it leads to (there already and empty, or not yet), and the link stays.
TEST(FirstStart, ADefaultFolderThatIsALinkBecomesTheSampleCompanyWhereItLeads) {
  for (const bool leadsToAFolder : {true, false}) {
    SCOPED_TRACE(leadsToAFolder ? "a link to an empty folder" : "a link to no folder yet");
    const NewUser user(QStringLiteral("linked first start"));
    const QString elsewhere = QDir(QFileInfo(user.Parent()).path()).filePath(QStringLiteral("elsewhere/company"));
    ASSERT_TRUE(QDir().mkpath(leadsToAFolder ? elsewhere : QFileInfo(elsewhere).path()));
    ASSERT_TRUE(QDir().mkpath(user.Parent()));
    ASSERT_TRUE(QFile::link(elsewhere, user.data));

    ExpectTheSampleCompany(StartHost(user), user.data);
    EXPECT_TRUE(QFileInfo(user.data).isSymLink());
    EXPECT_EQ(JobsIn(elsewhere), kSampleJobs);
    EXPECT_EQ(CopiesBeside(elsewhere), QStringList());
  }
}

// Starts take turns on a folder that holds nothing yet: one that finds
// another start holding the folder's turn waits for it, saying so, and makes
// the company once that one is done; a SIGTERM (a logout) ends the wait at
// once, as it ends a start at any other step, leaving the folder as it was.
TEST(FirstStart, AStartWaitsItsTurnSayingSoAndASigtermEndsTheWait) {
  const struct {
    const char* what;
    bool terminated;  // else the other start lets go
    int exitCode;
  } cases[] = {
      {"the other start done", false, HostExit::kOk},
      {"a SIGTERM while it waits", true, HostExit::kSessionEnded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NewUser user(QStringLiteral("turn"));
    ASSERT_TRUE(QDir().mkpath(user.data));
    std::optional<vyDescriptor> turn(vyDescriptor::OpenFolder(QFile::encodeName(user.data)));
    ASSERT_TRUE(turn->Valid());
    ASSERT_EQ(::flock(turn->Get(), LOCK_EX | LOCK_NB), 0);  // another start's turn

    QProcessEnvironment env = user.env;
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess host;
    host.setProcessEnvironment(env);
    host.setReadChannel(QProcess::StandardError);
    host.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost")), {QStringLiteral("--list")});
    QString errors;
    const QString waiting = QStringLiteral("Another start is making the company in \"%1\"").arg(user.data);
    while (!errors.contains(waiting) && host.waitForReadyRead(kLongestRunMs)) errors += QString::fromUtf8(host.readAll());
    ASSERT_TRUE(errors.contains(waiting)) << errors.toStdString();

    if (c.terminated) host.terminate();
    else turn.reset();
    // Less than the minute a start waits its turn: a wait that went on
    // past the SIGTERM would end only then, and with another exit code.
    EXPECT_TRUE(host.waitForFinished(kLongestRunMs / 4)) << "the start still waits";
    EXPECT_EQ(host.exitCode(), c.exitCode) << (errors + QString::fromUtf8(host.readAll())).toStdString();
    if (c.terminated) EXPECT_EQ(EntriesOf(user.data), QStringList());
    else EXPECT_EQ(JobsIn(user.data), kSampleJobs);
    if (host.state() != QProcess::NotRunning) host.kill();
    host.waitForFinished();
  }
}

// Earlier versions built the sample company in a folder beside the default
// one, "data.new-XXXXXX", and moved it in place.
const QString kCopyBesideInfix = QStringLiteral(".new-");

// A start of an earlier version killed while it builds the folder `data`
// beside it (act): it never removes what it made.
VYTEST_ACT(IsKilledWhileItBuilds) {
  auto* killed = new vyWorkFolder(vytest::ActValue("data"), kCopyBesideInfix);
  QFile file(QDir(killed->Path()).filePath(QStringLiteral("master.qzm")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// What the first start makes has the modes the user's umask gives, as what
// ordinary programs make has, so that a group that shares it can work in
// it: the folder (built beside its place, then moved in), its data files
// and stores; the rights store alone is its owner's to write, whatever the
// umask.
TEST(FirstStart, MakesTheFolderWithTheModesTheUmaskGives) {
  const NewUser user(QStringLiteral("umask"));
  ASSERT_TRUE(QDir().mkpath(user.Parent()));
  ASSERT_EQ(::chmod(QFile::encodeName(user.Parent()).constData(), 02775), 0);
  const mode_t before = ::umask(002);
  const HostRun run = StartHost(user);
  ::umask(before);
  ASSERT_EQ(run.exitCode, HostExit::kOk) << run.errors.toStdString();
  const auto modeOf = [](const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
  };
  EXPECT_EQ(modeOf(user.data), 02775u);
  for (const char* name : {"master.qzm", "document.qzd", "views.qzv", "groups.vyio", "vysuite.ini"})
    EXPECT_EQ(modeOf(QDir(user.data).filePath(QLatin1String(name))), 0664u) << name;
  EXPECT_EQ(modeOf(QDir(user.data).filePath(QStringLiteral("vyrights.ini"))), 0644u);
}

// An empty folder that a person made for the company (a group's, with the
// set-group-id and sticky bits) keeps its mode and group when the first
// start makes the sample company in it, and so does all made in it: the
// members' rights depend on them.
TEST(FirstStart, OnAnEmptyFolderAPersonMadeKeepsItsModeAndGroup) {
  const NewUser user(QStringLiteral("group's folder"));
  ASSERT_TRUE(QDir().mkpath(user.data));
  const QByteArray data = QFile::encodeName(user.data);
  const gid_t group = vytest::GroupOfOrdinaryUsers();
  ASSERT_EQ(::chown(data.constData(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(::chmod(data.constData(), 03775), 0);
  const mode_t before = ::umask(002);
  const HostRun run = StartHost(user);
  ::umask(before);
  ExpectTheSampleCompany(run, user.data);
  const auto entryOf = [](const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
  };
  EXPECT_EQ(entryOf(user.data).st_mode & 07777, 03775u);
  EXPECT_EQ(entryOf(user.data).st_gid, group);
  for (const char* name : {"master.qzm", "vysuite.ini"})
    EXPECT_EQ(entryOf(QDir(user.data).filePath(QLatin1String(name))).st_gid, group) << name;
}

// A start removes what killed starts left beside the folder, and never what
// a start that runs is building, nor anything of that form that no start
// made: a person's copies ("data.new-backup", "data.new-old123") and a link
// stay with all in them, and are named; as the user runs it and as an
// ordinary user, for whom file modes hold.
TEST(FirstStart, RemovesTheCopiesOfDeadStartsAndNothingElseBesideTheFolder) {
  for (const bool ordinaryUser : {false, true}) {
    SCOPED_TRACE(ordinaryUser ? "as an ordinary user" : "as the test's user");
    const NewUser user(QStringLiteral("copies beside"));
    ASSERT_TRUE(QDir().mkpath(user.Parent()));
    // A folder the user may write in, as a home folder is.
    const vytest::CaseUser starter = ordinaryUser ? vytest::CaseUser(vytest::OrdinaryUser::First) : std::nullopt;
    if (ordinaryUser) ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, user.Parent()));
    ASSERT_TRUE(vytest::RunAndKill("IsKilledWhileItBuilds", {{"data", user.data}}, {}, starter));
    ASSERT_EQ(CopiesBeside(user.data).size(), 1);
    const vyWorkFolder running(user.data, kCopyBesideInfix);
    ASSERT_TRUE(running.IsValid()) << running.Error().toStdString();
    const QStringList persons{user.data + QStringLiteral(".new-backup"), user.data + QStringLiteral(".new-old123")};
    for (const QString& copy : persons) {
      ASSERT_TRUE(QDir().mkpath(QDir(copy).filePath(QStringLiteral("Logs"))));
      QFile file(QDir(copy).filePath(QStringLiteral("master.qzm")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("a person's") == 10);
    }
    const QString documents = QDir(QFileInfo(user.Parent()).path()).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(QDir(documents).filePath(QStringLiteral("Letters"))));
    const QString link = user.data + QStringLiteral(".new-Docs12");
    ASSERT_TRUE(QFile::link(documents, link));

    const HostRun run = StartHost(user, {ordinaryUser, -1});
    if (run.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
    EXPECT_EQ(run.exitCode, HostExit::kOk) << run.errors.toStdString();
    EXPECT_EQ(JobsIn(user.data), kSampleJobs);
    QStringList expected{QFileInfo(running.Path()).fileName()};
    const QStringList notMade = QStringList(persons) << link;
    for (const QString& kept : notMade) {
      expected << QFileInfo(kept).fileName();
      EXPECT_TRUE(run.errors.contains(QStringLiteral("\"%1\"").arg(kept))) << run.errors.toStdString();
    }
    expected.sort();
    QStringList beside = CopiesBeside(user.data);
    beside.sort();
    EXPECT_EQ(beside, expected);
    for (const QString& copy : persons) EXPECT_EQ(EntriesOf(copy), QStringList({"Logs", "master.qzm"}));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(EntriesOf(documents), QStringList({"Letters"}));
  }
}

struct Entry {
  ino_t inode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  bool operator==(const Entry&) const = default;
};

Entry EntryOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return {info.st_ino, info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

// A folder prepared for the company by someone else than the user who
// starts first: the starter, a member of the folder's group, makes the
// sample company inside it, and the folder stays the same folder, with
// its owner, group and mode; what is made in it is the starter's, of the
// folder's group, and its folders take its sticky bit.  The rights store is
// the folder's owner's to make, and the starter's start makes none.
TEST(FirstStart, InAFolderPreparedForTheGroupMakesTheCompanyInsideIt) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const struct {
    const char* what;
    mode_t parentMode;  // the superuser's, of the group
    mode_t mode;        // of the folder, of the group
    std::optional<vytest::OrdinaryUser> owner;  // none: the superuser
  } cases[] = {
      {"a folder of the superuser's, 3775, in a folder of the superuser's", 0755, 03775, std::nullopt},
      {"another member's folder, 2775, in a sticky folder", 03775, 02775, vytest::OrdinaryUser::Second},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString data = QDir(vytest::MakeGroupFolder(QStringLiteral("srv"), c.parentMode)).filePath(QStringLiteral("acme"));
    ASSERT_TRUE(QDir().mkdir(data));
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 0, vytest::GroupOfOrdinaryUsers()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.mode), 0);
    if (c.owner) ASSERT_TRUE(vytest::GiveTo(*c.owner, data));
    const Entry prepared = EntryOf(data);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VY_DATA_ROOT"), data);

    const mode_t before = ::umask(002);
    const HostRun first = runHost({QStringLiteral("--list")}, false, env, {true, -1});
    const HostRun again = runHost({QStringLiteral("--list")}, false, env, {true, -1});
    ::umask(before);
    ExpectTheSampleCompany(first, data);
    EXPECT_EQ(again.exitCode, HostExit::kOk) << again.errors.toStdString();
    EXPECT_FALSE(again.output.contains(QStringLiteral("as the sample company"))) << again.output.toStdString();
    EXPECT_EQ(EntryOf(data), prepared);
    const uid_t starter = vytest::UserIdOf(vytest::OrdinaryUser::First);
    for (const char* name : {"master.qzm", "vysuite.ini", "jobcost.jcm"}) {
      const Entry made = EntryOf(QDir(data).filePath(QLatin1String(name)));
      EXPECT_EQ(made.owner, starter) << name;
      EXPECT_EQ(made.group, prepared.group) << name;
      EXPECT_EQ(made.mode, 0664u) << name;
    }
    for (const QString& name : EntriesOf(data)) {
      const QString path = QDir(data).filePath(name);
      if (QFileInfo(path).isDir()) EXPECT_EQ(EntryOf(path).mode & S_ISVTX, prepared.mode & S_ISVTX) << name.toStdString();
    }
    for (const char* name : {"vyrights.ini", "vyrights.ini.lock"})
      EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QLatin1String(name)))) << name;
  }
}

// Puts in `folder` a member's stray as `stray` names it: a name ending in
// "/" a folder, in "|" a named pipe, in "@" a link to a file of his
// elsewhere that holds something, else an empty file.  The name it has in
// the folder; empty when it could not be put there.
QString PutStray(const QString& folder, QString stray) {
  const QChar kind = stray.back();
  if (kind == u'/' || kind == u'|' || kind == u'@') stray.chop(1);
  const QString path = QDir(folder).filePath(stray);
  bool put = false;
  if (kind == u'/') {
    put = QDir().mkdir(path);
  } else if (kind == u'|') {
    put = ::mkfifo(QFile::encodeName(path).constData(), 0664) == 0;
  } else if (kind == u'@') {
    QFile his(QDir(vytest::MakeTestFolder(QStringLiteral("his notes"))).filePath(stray));
    put = his.open(QIODevice::WriteOnly) && his.write("his notes\n") > 0 && QFile::link(his.fileName(), path);
  } else {
    put = QFile(path).open(QIODevice::WriteOnly);
  }
  return put ? stray : QString();
}

// A folder prepared for the company in which a member left a file or a
// folder of theirs: the first start makes no company over them, neither the
// sample nor an empty one, and says what it found there; the folder is left
// as it was.
TEST(FirstStart, InAPreparedFolderHoldingWhatItDidNotMakeSaysWhichAndMakesNothing) {
  const struct {
    const char* what;
    QStringList strays;  // as PutStray puts them
  } cases[] = {
      {"a member's file", {"notes.txt"}},
      {"a member's folder", {"photos/"}},
      {"a hidden file and a folder", {".directory", "scans/"}},
      // Named as the suite's files, which makes them no company.
      {"a member's empty file named as a data file", {"notes.qzl"}},
      {"the suite's settings alone", {"vysuite.ini"}},
      {"the rights store alone", {"vyrights.ini"}},
      // At a data file's name that the start never opens, so that nothing
      // refuses them as it would at a name it opens.
      {"a member's named pipe named as a data file", {"notes.qzl|"}},
      {"a member's link named as a data file, to a file of his", {"notes.qzl@"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString data = QDir(vytest::MakeTestFolder(QStringLiteral("prepared"))).filePath(QStringLiteral("acme"));
    ASSERT_TRUE(QDir().mkdir(data));
    QStringList names;
    for (const QString& stray : c.strays) {
      names << PutStray(data, stray);
      ASSERT_FALSE(names.back().isEmpty()) << stray.toStdString();
    }
    names.sort();
    vyPath::SetDataFolder(data);
    const SampleCompanyResult result = MakeSampleCompanyOnFirstRun();
    vyPath::SetDataFolder(QString());

    EXPECT_FALSE(result.made);
    const QString told = FirstStartFailure(data, result, true);
    for (const QString& name : names)
      EXPECT_TRUE(told.contains(u'"' + name + u'"')) << told.toStdString();
    EXPECT_EQ(EntriesOf(data), names) << "something was made beside them";
  }
}

// A folder the first content holds takes the sticky bit of the folder it
// is moved into, as a folder made there does, and keeps its own files.
TEST(FirstStart, AFolderOfTheContentTakesTheStickyBitOfTheDataFolder) {
  for (const mode_t mode : {02775, 03775}) {
    SCOPED_TRACE(QString::number(mode, 8).toStdString());
    const QString data = QDir(vytest::MakeTestFolder(QStringLiteral("sticky"))).filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkdir(data));
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), mode), 0);
    const FirstStartResult result = FillOnFirstStart(data, false, [](const QString& building) {
      QFile kept(QDir(building).filePath(QStringLiteral("Logs/kept.txt")));
      return QDir(building).mkdir(QStringLiteral("Logs")) && kept.open(QIODevice::WriteOnly) ? QString()
                                                                                            : QStringLiteral("not built");
    });
    ASSERT_TRUE(result.made) << result.error.toStdString();
    EXPECT_EQ(EntriesOf(data), QStringList({"Logs"}));
    EXPECT_EQ(EntriesOf(QDir(data).filePath(QStringLiteral("Logs"))), QStringList({"kept.txt"}));
    EXPECT_EQ(EntryOf(QDir(data).filePath(QStringLiteral("Logs"))).mode & S_ISVTX, mode & S_ISVTX);
  }
}

// A first start in the test's process, killed at the `at`th time it
// reaches the step `step` (act).
VYTEST_ACT(IsKilledAtAStepOfTheFirstStart) {
  const auto step = static_cast<FirstStartStep>(vytest::ActValue("step").toInt());
  const int at = vytest::ActValue("at").toInt();
  int reached = 0;
  SetFirstStartStepHookForTests([&](FirstStartStep now) {
    if (now == step && ++reached == at) vytest::internal::ActDone();
  });
  vyPath::SetDataFolder(vytest::ActValue("data"));
  const SampleCompanyResult result = MakeSampleCompanyOnFirstRun();
  ADD_FAILURE() << "the first start ended without reaching the step: " << result.error.toStdString();
}

// How many names a first start moves into the folder.
int NamesAFirstStartMoves() {
  const NewUser user(QStringLiteral("counted"));
  int moved = 0;
  SetFirstStartStepHookForTests([&](FirstStartStep step) { moved += step == FirstStartStep::NameMoved ? 1 : 0; });
  vyPath::SetDataFolder(user.data);
  const SampleCompanyResult result = MakeSampleCompanyOnFirstRun();
  vyPath::SetDataFolder(QString());
  SetFirstStartStepHookForTests({});
  EXPECT_TRUE(result.made) << result.error.toStdString();
  return moved;
}

// A first start killed at any step leaves the folder empty (but for a
// building folder, before the company is whole) or with the company whole
// in a building folder and a part of it moved in; the next start makes the
// company whole, the same as a first start that was not killed.
TEST(FirstStart, KilledAtAnyStepLeavesTheFolderForTheNextStartToMakeWhole) {
  const int names = NamesAFirstStartMoves();
  ASSERT_GT(names, 2);
  const NewUser unkilled(QStringLiteral("unkilled"));
  ASSERT_TRUE(QDir().mkpath(unkilled.Parent()));
  ExpectTheSampleCompany(StartHost(unkilled), unkilled.data);
  const struct {
    const char* what;
    FirstStartStep step;
    int at;
    int movedIn;  // names of the company in the folder after the kill (-1: the folder is empty)
  } cases[] = {
      {"the folder made", FirstStartStep::FolderMade, 1, -1},
      {"the building folder made", FirstStartStep::BuildingFolderMade, 1, 0},
      {"the company built", FirstStartStep::Built, 1, 0},
      {"the company marked whole", FirstStartStep::MarkedWhole, 1, 0},
      {"the first name moved", FirstStartStep::NameMoved, 1, 1},
      {"half the names moved", FirstStartStep::NameMoved, names / 2, names / 2},
      {"the last name moved", FirstStartStep::NameMoved, names, names},
      {"all moved", FirstStartStep::AllMoved, 1, names},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NewUser user(QStringLiteral("killed first start"));
    ASSERT_TRUE(QDir().mkpath(user.Parent()));
    ASSERT_TRUE(vytest::RunAndKill("IsKilledAtAStepOfTheFirstStart",
                                   {{"data", user.data},
                                    {"step", QString::number(static_cast<int>(c.step))},
                                    {"at", QString::number(c.at)}}));
    const QStringList left = EntriesOf(user.data);
    const QStringList building = BuildingFoldersIn(user.data);
    if (c.movedIn < 0) {
      EXPECT_EQ(left, QStringList());
    } else {
      EXPECT_EQ(building.size(), 1) << left.join(u' ').toStdString();
      EXPECT_EQ(left.size(), c.movedIn + 1) << left.join(u' ').toStdString();
    }

    const HostRun next = StartHost(user);
    ExpectTheSampleCompany(next, user.data);
    EXPECT_EQ(EntriesOf(user.data), EntriesOf(unkilled.data));
  }
}

// A member starts on the folder the first start of another member left
// unfinished, killed midway: the start is refused, naming the folder it
// cannot tell for its own and whose it is, and leaves all as it is; the
// other member's next start finishes the company.
VYTEST_ACT(StartsOnAFolderAnotherLeftUnfinished) {
  vyPath::SetDataFolder(vytest::ActValue("data"));
  const SampleCompanyResult result = MakeSampleCompanyOnFirstRun();
  EXPECT_FALSE(result.made);
  EXPECT_TRUE(result.error.contains(QStringLiteral("is %1's").arg(vytest::ActValue("starter")))) << result.error.toStdString();
  EXPECT_TRUE(result.error.contains(QStringLiteral("/.company.new-"))) << result.error.toStdString();
  EXPECT_FALSE(result.partlyMovedIn);
}

TEST(FirstStart, KilledInAGroupsFolderIsFinishedByItsStartersNextStartAlone) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString data = QDir(vytest::MakeGroupFolder(QStringLiteral("srv"), 0755)).filePath(QStringLiteral("acme"));
  ASSERT_TRUE(QDir().mkdir(data));
  ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 0, vytest::GroupOfOrdinaryUsers()), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 03775), 0);
  const mode_t before = ::umask(002);
  ASSERT_TRUE(vytest::RunAndKill("IsKilledAtAStepOfTheFirstStart",
                                 {{"data", data}, {"step", QString::number(static_cast<int>(FirstStartStep::NameMoved))},
                                  {"at", QStringLiteral("2")}},
                                 {}, vytest::OrdinaryUser::First));
  const QStringList left = EntriesOf(data);
  EXPECT_TRUE(PassesAs(vytest::OrdinaryUser::Second, "StartsOnAFolderAnotherLeftUnfinished",
                       {{"data", data}, {"starter", vytest::AccountNameOf(vytest::OrdinaryUser::First)}}));
  EXPECT_EQ(EntriesOf(data), left);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VY_DATA_ROOT"), data);
  const HostRun finished = runHost({QStringLiteral("--list")}, false, env, {true, -1});
  ::umask(before);
  ExpectTheSampleCompany(finished, data);
}

}  // namespace
