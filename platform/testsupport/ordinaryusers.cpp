#include "ordinaryusers.h"

#include "refusedwrites.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vytest {
namespace {

constexpr uid_t kFirstUser = 65534;   // nobody
constexpr uid_t kSecondUser = 65533;  // an id nobody logs in with
constexpr gid_t kUsersGroup = 65534;  // nogroup

// What an act's process is told through its environment.
constexpr char kValuePrefix[] = "VYTEST_ACT_VALUE_";
constexpr char kToBeKilled[] = "VYTEST_ACT_TO_BE_KILLED";
// What an act to be killed prints once it has done its work.
constexpr char kDoneLine[] = "vytest: the act is done";
// How long an act may take.
constexpr int kActMs = 120000;

bool IsSuperuser() { return ::geteuid() == 0; }

// A new folder of `user`'s in the test root, for the root of an act that
// runs as that user (the test's folders are not that user's to write in):
// the act removes its root as it ends, and the test's end removes one that
// a kill left.
QString RootsFolderOf(OrdinaryUser user) {
  const QString folder = MakeTestFolder(QStringLiteral("roots of user %1").arg(UserIdOf(user)));
  (void)GiveTo(user, folder);
  return folder;
}

// Starts the act `act` in a fresh run of this program as `user` (under
// `tracer`, when one is named; in `groups`, when they are named, else in
// the ordinary users' group alone).
void StartAct(QProcess& process, const CaseUser& user, const char* act, const ActValues& values, bool toBeKilled,
              const QStringList& tracer = {}, const std::optional<GroupsOfAnAct>& groups = std::nullopt) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // An act works on files: it needs no display, nor may it reach the
  // test's (an ordinary user could not).
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The leak check cannot run under a tracer.
  if (!tracer.isEmpty()) environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  for (const auto& [name, value] : values)
    environment.insert(QLatin1String(kValuePrefix) + QString::fromStdString(name), value);
  if (toBeKilled) environment.insert(QLatin1String(kToBeKilled), QStringLiteral("1"));
  if (user) {
    // Others may pass through the test root to what they are named.
    (void)::chmod(QFile::encodeName(TestRoot()).constData(), 0711);
    environment.insert(QLatin1String(kRootsVariable), RootsFolderOf(*user));
  }
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (user) {
    const OrdinaryUser who = *user;
    process.setChildProcessModifier([who, groups] {
      if (!(groups ? BecomeOrdinaryUserInGroups(who, *groups) : BecomeOrdinaryUser(who))) ::_exit(kLimitsNotTaken);
    });
  }
  QStringList command = tracer;
  command << QCoreApplication::applicationFilePath()
          << QStringLiteral("--gtest_filter=*.DISABLED_%1").arg(QLatin1String(act))
          << QStringLiteral("--gtest_also_run_disabled_tests") << QStringLiteral("--gtest_shuffle=0");
  process.start(command.takeFirst(), command);
}

// Why an act's run that ended did not pass; empty when it did.
QString WhyNotPassed(QProcess& process, const CaseUser& user, const QString& output) {
  const QString who = QString::fromStdString(NameOf(user));
  if (process.exitStatus() != QProcess::NormalExit) return QStringLiteral("the act %1 did not end by itself").arg(who);
  if (process.exitCode() == kLimitsNotTaken) return QStringLiteral("no process could act %1").arg(who);
  if (process.exitCode() != 0) return QStringLiteral("the act %1 failed:\n%2").arg(who, output);
  // A name that no act has runs nothing, and passes.
  if (!output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
    return QStringLiteral("no such act ran %1:\n%2").arg(who, output);
  return {};
}

// Waits for the act's run started in `process` as long as an act may take
// (a run that overruns is ended): a success when it ran and met every
// expectation, otherwise why not.
::testing::AssertionResult EndedAndPassed(QProcess& process, const CaseUser& user, const char* act) {
  if (!process.waitForFinished(kActMs)) {
    process.kill();
    (void)process.waitForFinished();
    return ::testing::AssertionFailure() << "the act " << act << " " << NameOf(user) << " did not end in time:\n"
                                         << process.readAll().toStdString();
  }
  const QString why = WhyNotPassed(process, user, QString::fromLocal8Bit(process.readAll()));
  if (why.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << act << ": " << why.toStdString();
}

}  // namespace

uid_t UserIdOf(OrdinaryUser user) {
  if (!IsSuperuser()) return ::geteuid();
  return user == OrdinaryUser::First ? kFirstUser : kSecondUser;
}

QString AccountNameOf(OrdinaryUser user) {
  const passwd* entry = ::getpwuid(UserIdOf(user));
  return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(UserIdOf(user));
}

gid_t GroupOfOrdinaryUsers() { return IsSuperuser() ? kUsersGroup : ::getegid(); }

bool CanActAs(OrdinaryUser user) { return IsSuperuser() || user == OrdinaryUser::First; }

bool BecomeOrdinaryUser(OrdinaryUser user) {
  if (!IsSuperuser()) return user == OrdinaryUser::First;
  // The groups first: without the superuser's id they cannot be changed.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kUsersGroup, kUsersGroup, kUsersGroup) == 0 &&
         ::setresuid(UserIdOf(user), UserIdOf(user), UserIdOf(user)) == 0;
}

bool BecomeOrdinaryUserInGroups(OrdinaryUser user, const GroupsOfAnAct& groups) {
  if (!IsSuperuser()) return false;
  return ::setgroups(groups.others.size(), groups.others.data()) == 0 &&
         ::setresgid(groups.primary, groups.primary, groups.primary) == 0 &&
         ::setresuid(UserIdOf(user), UserIdOf(user), UserIdOf(user)) == 0;
}

QString MakeSharedTestFolder(const QString& name) {
  // The test root is the test's own (0700): others may pass through it, and
  // see nothing of it but what they are given the name of.
  (void)::chmod(QFile::encodeName(TestRoot()).constData(), 0711);
  const QString folder = MakeTestFolder(name);
  (void)::chmod(QFile::encodeName(folder).constData(), 0777);
  return folder;
}

QString MakeGroupFolder(const QString& name, mode_t mode) {
  const QString folder = MakeSharedTestFolder(name);
  const QByteArray path = QFile::encodeName(folder);
  (void)::chown(path.constData(), static_cast<uid_t>(-1), GroupOfOrdinaryUsers());
  (void)::chmod(path.constData(), mode);
  return folder;
}

bool GiveTo(OrdinaryUser user, const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (::lchown(name.constData(), UserIdOf(user), static_cast<gid_t>(-1)) != 0) return false;
  const QFileInfo info(path);
  if (!info.isDir() || info.isSymLink()) return true;
  const QDir folder(path);
  for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (!GiveTo(user, folder.filePath(entry))) return false;
  return true;
}

std::string NameOf(const CaseUser& user) {
  return user ? "as ordinary user " + std::to_string(UserIdOf(*user)) : "as the test's user";
}

QString ActValue(const char* name) { return qEnvironmentVariable((QByteArray(kValuePrefix) + name).constData()); }

::testing::AssertionResult PassesAs(const CaseUser& user, const char* act, const ActValues& values) {
  QProcess process;
  StartAct(process, user, act, values, false);
  return EndedAndPassed(process, user, act);
}

::testing::AssertionResult PassesAsInGroups(OrdinaryUser user, const GroupsOfAnAct& groups, const char* act,
                                            const ActValues& values) {
  QProcess process;
  StartAct(process, user, act, values, false, {}, groups);
  return EndedAndPassed(process, user, act);
}

TracedRun RunTraced(const CaseUser& user, const char* act, const ActValues& values, const QStringList& tracer) {
  QProcess process;
  StartAct(process, user, act, values, false, tracer);
  TracedRun run;
  run.ended = process.waitForFinished(kActMs);
  if (!run.ended) {
    process.kill();
    (void)process.waitForFinished();
  }
  run.killed = run.ended && process.exitStatus() == QProcess::CrashExit;
  run.exitCode = process.exitCode();
  run.output = QString::fromLocal8Bit(process.readAll());
  return run;
}

::testing::AssertionResult RunAndKill(const char* act, const ActValues& values,
                                      const std::function<void()>& whileAlive, const CaseUser& user) {
  QProcess process;
  StartAct(process, user, act, values, true);
  QByteArray output;
  while (!output.contains(kDoneLine) && process.state() != QProcess::NotRunning && process.waitForReadyRead(kActMs))
    output += process.readAll();
  output += process.readAll();
  if (!output.contains(kDoneLine)) {
    process.kill();
    (void)process.waitForFinished();
    return ::testing::AssertionFailure() << "the act " << act << " " << NameOf(user)
                                         << " did not finish its work:\n" << output.toStdString();
  }
  if (whileAlive) whileAlive();
  process.kill();
  (void)process.waitForFinished();
  return ::testing::AssertionSuccess();
}

namespace internal {

void ActDone() {
  if (qEnvironmentVariableIsEmpty(kToBeKilled) || ::testing::Test::HasFailure()) return;
  std::printf("\n%s\n", kDoneLine);
  std::fflush(stdout);
  for (;;) ::pause();  // killed here, in the middle of its run
}

}  // namespace internal

}  // namespace vytest
