// The exported task list: ids and names of every log's tasks, sorted by
// name ignoring case, the default dictionary installed by its rules, and
// the host listing the tasks (anew after a broadcast).

#include "customlogs/customlogtasklist.h"
#include "customlogs/defaultdictionarycopy.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"
#include "customlogs/logupgrader.h"
#include "suite/datafolder.h"
#include "core/suite/qzlocks.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/refusedwrites.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

constexpr UINT kStringDefaultLogsNotInstalled = 1170;  // Tallykit

// The default dictionary the build ships.
QString ShippedDictionary() {
  return QDir(vytest::ComponentFolder()).filePath(QStringLiteral("defaultdata/Logs/QZL.DCT"));
}

// The shipped default dictionary in the default data of the test.
void ShipTheDefaultLogs() {
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), QDir(logs).filePath(QStringLiteral("QZL.DCT"))));
}

QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The custom-log data file of the company in `folder`.
QString FileManagerPathIn(const QString& folder) {
  const QString current = vyPath::DataFolder();
  vyPath::SetDataFolder(folder);
  const QString path = FileManager::DataFilePath();
  vyPath::SetDataFolder(current);
  return path;
}

// Makes the miscellaneous folder of the company the test names, with a
// umask of 002.
VYTEST_ACT(MakesTheMiscellaneousFolder) {
  ::umask(002);
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  (void)qzMiscellaneousFolder();
}

// The folders beside the company's dictionary named as the install's.
QStringList InstallFolders() {
  return QDir(vyPath::Dictionaries()).entryList({QStringLiteral("QZL.DCT.install*")},
                                               QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

struct Listing {
  int exitCode = -1;
  QString names;   // one a line
  QString errors;
};

// The host's listing of the tasks (the default logs installed first), in a
// process of its own under `limits`.
Listing ListInAProcessOfItsOwn(const vytest::ChildLimits& limits) {
  QProcess listing;
  vytest::StartUnderLimits(listing, limits);
  listing.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("tallykit_listpeer")),
                {vyPath::DataFolder(), vyPath::DefaultData()});
  if (!listing.waitForFinished(60000)) return {};
  return {listing.exitCode(), QString::fromUtf8(listing.readAllStandardOutput()),
          QString::fromUtf8(listing.readAllStandardError())};
}

class TaskList : public ::testing::Test {
 protected:
  TaskList() {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    vyPath::SetDefaultDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
  }
  ~TaskList() override { vyPath::SetDefaultDataFolder(QString()); }

  static void AddLogs(std::initializer_list<const char*> names) {
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    for (const char* name : names) {
      LogDesign* design = nullptr;
      ASSERT_EQ(setup.NewLog(name, design), kLogOk);
      ASSERT_EQ(setup.SaveDesign(), kLogOk);
    }
  }
  // A default dictionary with one log, recording a data version.
  static void MakeDefault(int version) {
    const QString own = vyPath::Dictionaries("QZL.DCT");
    AddLogs({"Default log"});
    const QString folder = vyPath::DefaultData("Logs");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(own, QDir(folder).filePath("QZL.DCT")));
    if (version != 1) {
      sqlite3* db = nullptr;
      sqlite3_open(QDir(folder).filePath("QZL.DCT").toUtf8().constData(), &db);
      sqlite3_exec(db, QStringLiteral("INSERT OR REPLACE INTO vyio_headers VALUES(0, 'SCHEMA', %1)").arg(version).toUtf8().constData(),
                   nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    // The company starts without logs and without custom-log data.
    QFile::remove(own);
    QFile::remove(FileManager::DataFilePath());
  }
};

// ---- acts, run in a process of their own as one of a company's users

// The company and default data of an act, as its test named them.
void UseTheFolders() {
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  vyPath::SetDefaultDataFolder(vytest::ActValue("defaults"));
}

// An install of the default logs killed in the middle (its lock held and
// its copy made, with the umask the test names): nothing is let go.
VYTEST_ACT(IsKilledInTheMiddleOfAnInstall) {
  ::umask(vytest::ActValue("umask").isEmpty() ? 022 : vytest::ActValue("umask").toUInt(nullptr, 8));
  UseTheFolders();
  auto* lock = vytest::ActValue("locked") == QStringLiteral("no") ? nullptr : new qzSystemFileLock("QZLDCT.LCK");
  ASSERT_TRUE(!lock || lock->Status() == qzSystemFileLock::Held);
  auto* copy = new DefaultDictionaryCopy;
  QString why;
  ASSERT_TRUE(copy->Take(vytest::ActValue("shipped"), &why)) << why.toStdString();
}

// Starts the desktop on the company (its task list, the default logs
// installed first) with the umask the test names: the logs listed are
// those named, and what the user is told holds what is named.
VYTEST_ACT(StartsTheDesktop) {
  ::umask(vytest::ActValue("umask").isEmpty() ? 022 : vytest::ActValue("umask").toUInt(nullptr, 8));
  UseTheFolders();
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  qzCustomLogTaskList list;
  (void)list.LoadTasks(qzCustomLogTaskList::CheckDefault);
  QString names;
  for (unsigned short i = 0; i < list.NumTasks(); ++i) names += list.GetTaskInfo(i).TaskName() + u'\n';
  EXPECT_EQ(names, vytest::ActValue("names"));
  QStringList told;
  for (const auto& message : sink.messages) told << message.text;
  const QStringList reason = vytest::ActValue("reason").split(u'|', Qt::SkipEmptyParts);
  if (reason.isEmpty()) {
    EXPECT_EQ(told, QStringList());
    return;
  }
  ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
  for (const QString& part : reason)
    EXPECT_TRUE(told.first().contains(part)) << told.first().toStdString() << "\nlacks: " << part.toStdString();
}

// Renames a log of the company in Custom Log Setup.
VYTEST_ACT(RenamesALog) {
  ::umask(002);
  UseTheFolders();
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  EXPECT_EQ(setup.RenameLog(vytest::ActValue("from"), vytest::ActValue("to")), kLogOk);
}

// Opens a log of the company for entry, which makes the custom-log data
// file when the company has none.
VYTEST_ACT(OpensALogForEntry) {
  ::umask(002);
  UseTheFolders();
  LogManager entry(LogManager::Entry, LogManager::kEntryTaskBase + 1);
  EXPECT_EQ(entry.Open(LogManager::kOpenExisting), kLogFilesOpen);
}

// Designs a column of a log of the company as Custom Log Setup saves the
// designer's work (the design saved, the log's data brought up to it): a
// new text column headed as the test names, or the column headed "from"
// headed "to".
VYTEST_ACT(DesignsAColumn) {
  ::umask(002);
  UseTheFolders();
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  ASSERT_EQ(setup.LoadDesign(vytest::ActValue("log"), design), kLogOk);
  if (vytest::ActValue("from").isEmpty()) {
    LogColumn* column = design->AddColumn();
    column->SetType(LogColumnType::Text);
    (void)column->SetHeading(vytest::ActValue("to"));
    column->Text().SetMaxCharacters(30);
    design->AppendOrdered(column);
  } else {
    LogColumn* column = nullptr;
    for (unsigned short n = 1; LogColumn* each = design->OrderedColumnAt(n); ++n)
      if (each->Heading() == vytest::ActValue("from")) column = each;
    ASSERT_NE(column, nullptr);
    (void)column->SetHeading(vytest::ActValue("to"));
  }
  ASSERT_EQ(setup.SaveDesign(), kLogOk);
  EXPECT_EQ(setup.UpgradeLogs(), LogUpgrader::kDone);
}

// Opens a log of the company for entry, without a question, and finds the
// column the test names among its columns.
VYTEST_ACT(FindsTheColumn) {
  UseTheFolders();
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  LogManager entry(LogManager::Entry, LogManager::kEntryTaskBase + 1);
  ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  ASSERT_EQ(entry.LoadDesign(vytest::ActValue("log"), design), kLogOk);
  QStringList headings;
  for (unsigned short n = 1; LogColumn* column = design->OrderedColumnAt(n); ++n) headings << column->Heading();
  EXPECT_TRUE(headings.contains(vytest::ActValue("heading"))) << headings.join(u',').toStdString();
  EXPECT_EQ(sink.Ids(), QList<UINT>());
}

VYTEST_ACT(WritesTheCopyWhereItsFolderIs) {
  UseTheFolders();
  const QString documents = vytest::ActValue("documents");
  DefaultDictionaryCopy copy;
  const QString folder = QDir::cleanPath(copy.Folder());
  const QString aside = vyPath::Dictionaries(QStringLiteral("aside"));
  ASSERT_TRUE(QDir().rename(folder, aside));
  ASSERT_TRUE(QFile::link(documents, folder));
  QString why;
  EXPECT_TRUE(copy.Take(vytest::ActValue("shipped"), &why)) << why.toStdString();
  EXPECT_EQ(EntriesOf(documents), QStringList());
  EXPECT_TRUE(QFileInfo(QDir(aside).filePath(QStringLiteral("QZL.DCT"))).isFile());
  EXPECT_TRUE(copy.PutInPlace(vyPath::Dictionaries(QStringLiteral("QZL.DCT")), &why)) << why.toStdString();
  EXPECT_TRUE(QFileInfo(vyPath::Dictionaries(QStringLiteral("QZL.DCT"))).isWritable());
  EXPECT_EQ(EntriesOf(documents), QStringList());
}

// ---- cases

TEST_F(TaskList, LogsAreListedByNameIgnoringCaseWithTheirIds) {
  AddLogs({"b", "A", "c"});
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::NoDefaultCheck));
  ASSERT_EQ(list.NumTasks(), 3);
  QStringList names;
  for (unsigned short i = 0; i < list.NumTasks(); ++i) names << list.GetTaskInfo(i).TaskName();
  EXPECT_EQ(names, QStringList({"A", "b", "c"}));
  const qzCustomLogTaskInfo& a = list.GetTaskInfo(0);
  EXPECT_EQ(a.EntryTaskID(), 3602);
  EXPECT_EQ(a.PrintTaskID(), 3702);
  EXPECT_EQ(a.SecurityID(), "CL0002");
  const qzCustomLogTaskInfo& invalid = list.GetTaskInfo(list.NumTasks());
  EXPECT_EQ(invalid.TaskName(), "");
  EXPECT_EQ(invalid.EntryTaskID(), 3600);
  EXPECT_EQ(invalid.PrintTaskID(), 3700);
  EXPECT_EQ(invalid.SecurityID(), "CL0000");
  EXPECT_TRUE(qzCustomLogTaskInfo("Permits", 1) == qzCustomLogTaskInfo("PERMITS", 9));
  EXPECT_EQ(qzCustomLogTaskInfo("x", 12).SecurityID(), "CL0012");
  EXPECT_EQ(qzCustomLogTaskInfo("x", 12).EntryTaskID(), 3612);
  EXPECT_EQ(qzCustomLogTaskInfo("x", 12).PrintTaskID(), 3712);
}

TEST_F(TaskList, TheDefaultDictionaryIsCopiedOnlyByItsRules) {
  MakeDefault(1);
  {
    // The data file is there: nothing is copied, though the company has no log.
    FileManager files(1);
    ASSERT_EQ(files.OpenDataFile(0, 0, FileManager::kOpenExisting), 0);
    files.CloseDataFile();
    qzCustomLogTaskList list;
    ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
    EXPECT_EQ(list.NumTasks(), 0);
  }
  QFile::remove(FileManager::DataFilePath());
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::NoDefaultCheck));
  EXPECT_EQ(list.NumTasks(), 0);
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
  ASSERT_EQ(list.NumTasks(), 1);
  EXPECT_EQ(list.GetTaskInfo(0).TaskName(), "Default log");
}

// A data folder the suite makes has no custom-log data yet, so its first
// task list installs the default logs.
TEST_F(TaskList, ANewDataFolderStartsWithTheDefaultLogs) {
  MakeDefault(1);
  QString error;
  ASSERT_FALSE(vysuite::EnsureDataFolder(vytest::MakeTestFolder(QStringLiteral("new company")), &error).isEmpty())
      << error.toStdString();
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
  ASSERT_EQ(list.NumTasks(), 1);
  EXPECT_EQ(list.GetTaskInfo(0).TaskName(), "Default log");
}

// The default data the build ships beside the host holds the logs a
// contractor keeps, recorded with this build's data version.
TEST_F(TaskList, TheShippedDefaultDataHoldsPermitsAndInspections) {
  vyPath::SetDefaultDataFolder(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("defaultdata")));
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
  QStringList names;
  for (unsigned short i = 0; i < list.NumTasks(); ++i) names << list.GetTaskInfo(i).TaskName();
  EXPECT_EQ(names, QStringList({"Inspections", "Permits"}));
}

// A new company's first open of a default log finds the custom-log file
// made for the logs just installed: nothing to ask and nothing to upgrade,
// and a print run (which reads the designs of the file alone) sees them.
TEST_F(TaskList, TheInstalledDefaultLogsOpenWithoutAQuestion) {
  vyPath::SetDefaultDataFolder(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("defaultdata")));
  QString error;
  ASSERT_FALSE(vysuite::EnsureDataFolder(vytest::MakeTestFolder(QStringLiteral("first day")), &error).isEmpty())
      << error.toStdString();
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
  ASSERT_EQ(list.NumTasks(), 2);
  ASSERT_FALSE(QFile::exists(FileManager::DataFilePath()));
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  for (const auto mode : {LogManager::Print, LogManager::Entry}) {
    LogManager manager(mode, list.GetTaskInfo(1).EntryTaskID());
    EXPECT_EQ(manager.Open(LogManager::kOpenExisting), kLogFilesOpen) << mode;
    EXPECT_EQ(manager.LogCount(), 2) << mode;
  }
  EXPECT_EQ(sink.Ids(), QList<UINT>());
}

// The default data of an installed program lies in a folder that is not
// the user's, which the user cannot write in: the default logs are
// installed from it all the same, and nothing is written there.  The
// listing runs as a process of its own, for which the folder's modes hold.
TEST_F(TaskList, TheDefaultLogsInstallFromAReadOnlyFolderOfAnotherUser) {
  // The company is the user's own.
  vyPath::SetDataFolder(vytest::MakeSharedTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
  ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, vyPath::DataFolder()));
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  const QString shipped = QDir(logs).filePath(QStringLiteral("QZL.DCT"));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), shipped));
  ASSERT_TRUE(QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  ASSERT_TRUE(vytest::MakeReadOnlyFolder(logs));
  const QStringList before = EntriesOf(logs);

  vytest::ChildLimits limits;
  limits.fileModesHold = true;
  const Listing listing = ListInAProcessOfItsOwn(limits);
  EXPECT_EQ(EntriesOf(logs), before);
  ASSERT_TRUE(vytest::MakeWritableFolder(logs));
  if (listing.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
  EXPECT_EQ(listing.exitCode, 0) << listing.errors.toStdString();
  EXPECT_EQ(listing.names, QStringLiteral("Inspections\nPermits\n")) << listing.errors.toStdString();
  EXPECT_FALSE(listing.errors.contains(QStringLiteral("[message"))) << listing.errors.toStdString();
}

// Where the user may write in the default data, nothing is written there
// either; nor is anything left of the copy that the install opened (nor
// of one that an install killed before left).
TEST_F(TaskList, InstallingTheDefaultLogsWritesNothingBesideTheShippedOnes) {
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  const QString shipped = QDir(logs).filePath(QStringLiteral("QZL.DCT"));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), shipped));
  ASSERT_TRUE(vytest::RunAndKill("IsKilledInTheMiddleOfAnInstall",
                                 {{"folder", vyPath::DataFolder()},
                                  {"defaults", vyPath::DefaultData()},
                                  {"shipped", shipped},
                                  {"locked", "no"}}));
  ASSERT_EQ(InstallFolders().size(), 1);
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
  EXPECT_EQ(list.NumTasks(), 2);
  EXPECT_EQ(EntriesOf(logs), QStringList({"QZL.DCT"}));
  EXPECT_EQ(InstallFolders(), QStringList());
  EXPECT_TRUE(QFileInfo(vyPath::Dictionaries(QStringLiteral("QZL.DCT"))).isWritable());
}

// Nothing at the install folder's name or of its form redirects the install
// or is taken for its own: a link there to a person's folder, and a
// person's folder named as the install's, are left with all in them, and
// the default logs are installed all the same; as the user runs it and as
// an ordinary user, for whom file modes hold.
TEST_F(TaskList, TheInstallFollowsNoLinkAndRemovesNoFolderItDidNotMake) {
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), QDir(logs).filePath(QStringLiteral("QZL.DCT"))));
  for (const bool ordinaryUser : {false, true}) {
    SCOPED_TRACE(ordinaryUser ? "as an ordinary user" : "as the test's user");
    // The company is the user's own.
    vyPath::SetDataFolder(vytest::MakeSharedTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    if (ordinaryUser) ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, vyPath::DataFolder()));
    const QString documents = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(QDir().mkpath(QDir(documents).filePath(QStringLiteral("Letters"))));
    QFile letter(QDir(documents).filePath(QStringLiteral("Letters/first.txt")));
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly) && letter.write("Dear Sir") == 8);
    letter.close();
    const QStringList links{vyPath::Dictionaries(QStringLiteral("QZL.DCT.install")),
                            vyPath::Dictionaries(QStringLiteral("QZL.DCT.install-Docs12"))};
    for (const QString& link : links) ASSERT_TRUE(QFile::link(documents, link));
    const QString persons = vyPath::Dictionaries(QStringLiteral("QZL.DCT.install-backup"));
    ASSERT_TRUE(QDir().mkpath(QDir(persons).filePath(QStringLiteral("kept"))));
    const QStringList planted = InstallFolders();

    QString names;
    if (ordinaryUser) {
      vytest::ChildLimits limits;
      limits.fileModesHold = true;
      const Listing listing = ListInAProcessOfItsOwn(limits);
      if (listing.exitCode == vytest::kLimitsNotTaken) GTEST_SKIP() << "file modes cannot be made to hold here";
      EXPECT_EQ(listing.exitCode, 0) << listing.errors.toStdString();
      EXPECT_TRUE(listing.errors.contains(persons)) << listing.errors.toStdString();  // named, not taken
      names = listing.names;
    } else {
      qzCustomLogTaskList list;
      ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
      for (unsigned short i = 0; i < list.NumTasks(); ++i) names += list.GetTaskInfo(i).TaskName() + u'\n';
    }
    EXPECT_EQ(names, QStringLiteral("Inspections\nPermits\n"));
    EXPECT_EQ(EntriesOf(documents), QStringList({"Letters"}));
    EXPECT_EQ(EntriesOf(QDir(documents).filePath(QStringLiteral("Letters"))), QStringList({"first.txt"}));
    for (const QString& link : links) EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_EQ(EntriesOf(persons), QStringList({"kept"}));
    EXPECT_EQ(InstallFolders(), planted);
  }
}

// A default that cannot be put in the company is not installed, and the
// user is told why.
TEST_F(TaskList, ADefaultThatCannotBeInstalledIsReported) {
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  const QString shipped = QDir(logs).filePath(QStringLiteral("QZL.DCT"));
  QFile damaged(shipped);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(QByteArray(8192, 'x'));
  damaged.close();
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
  EXPECT_EQ(list.NumTasks(), 0);
  ASSERT_EQ(sink.Ids(), QList<UINT>({kStringDefaultLogsNotInstalled}));
  EXPECT_TRUE(sink.messages.first().text.contains(shipped)) << sink.messages.first().text.toStdString();
  EXPECT_EQ(InstallFolders(), QStringList());
}

// Where several users share a data folder, a desktop of one killed in the
// middle of the install (its lock file left, made as that user's umask
// allows) leaves the default logs to the next user's start: installed, or
// where the lock file is not that user's to read, not installed, and the
// reason says whose file it is and that it may be removed (starting again
// does not change it).
TEST_F(TaskList, AnInstallKilledByOneUserLeavesTheDefaultLogsToAnother) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  const QString shipped = QDir(logs).filePath(QStringLiteral("QZL.DCT"));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), shipped));
  const QString killed = vytest::AccountNameOf(vytest::OrdinaryUser::First);
  const struct {
    const char* what;
    const char* umask;  // of the user killed
    QString names;      // the other user's listing
    QString reason;     // what the other is told
  } cases[] = {
      {"the killed user's files open to others to read", "022", QStringLiteral("Inspections\nPermits\n"), QString()},
      {"the killed user's files the group's", "002", QStringLiteral("Inspections\nPermits\n"), QString()},
      {"the killed user's files the user's alone", "077", QString(),
       "QZLDCT.LCK\" is " + killed + "'s|starting again does not change that|may be removed|after that is mended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString company = vytest::MakeGroupFolder(QStringLiteral("shared company"), 02775);
    const vytest::ActValues values{{"folder", company}, {"defaults", vyPath::DefaultData()}, {"shipped", shipped}};
    vytest::ActValues killedInstall = values;
    killedInstall["umask"] = c.umask;
    // The miscellaneous folder as the group's umask makes it.
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "MakesTheMiscellaneousFolder", {{"folder", company}}));
    ASSERT_TRUE(vytest::RunAndKill("IsKilledInTheMiddleOfAnInstall", killedInstall, {}, vytest::OrdinaryUser::First));
    vytest::ActValues otherStarts = values;
    otherStarts["names"] = c.names;
    otherStarts["reason"] = c.reason;
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "StartsTheDesktop", otherStarts));
  }
}

// The default logs that one user of a group's company installs with a
// umask of 002 are the group's to change: the dictionary and the log's data
// file the others write too (a log renamed, a log opened for entry).
TEST_F(TaskList, TheDefaultLogsOneUserInstallsEveryUserOfTheGroupChanges) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), QDir(logs).filePath(QStringLiteral("QZL.DCT"))));
  // As an installed program's default data is: read-only.
  ASSERT_TRUE(QFile::setPermissions(QDir(logs).filePath(QStringLiteral("QZL.DCT")),
                                    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  for (const mode_t mode : {02775, 03775}) {
    SCOPED_TRACE(QString::number(mode, 8).toStdString());
    const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), mode);
    const vytest::ActValues values{{"folder", company}, {"defaults", vyPath::DefaultData()}, {"umask", "002"}};
    vytest::ActValues starts = values;
    starts["names"] = QStringLiteral("Inspections\nPermits\n");
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "StartsTheDesktop", starts));
    const QString dictionary = QDir(company).filePath(QStringLiteral("QZL.DCT"));
    vytest::ActValues rename = values;
    rename["from"] = QStringLiteral("Permits");
    rename["to"] = QStringLiteral("Building Permits");
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "RenamesALog", rename));
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "OpensALogForEntry", values));
    rename["from"] = QStringLiteral("Building Permits");
    rename["to"] = QStringLiteral("Permits");
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "RenamesALog", rename));
    for (const QString& made : {dictionary, FileManagerPathIn(company)}) {
      struct stat info {};
      ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0) << made.toStdString();
      EXPECT_EQ(info.st_mode & 07777, 0664u) << made.toStdString();
    }
  }
}

// The miscellaneous folder a member's start made before the company was
// made sticky (the folder made first, then made sticky, as the order goes
// wrong) takes the sticky bit at that member's next start, as one made in
// the sticky company does, so that no member removes another's lock file
// in it; another member's start leaves it as it is, for it is not theirs.
TEST_F(TaskList, AMiscellaneousFolderMadeBeforeTheCompanyWasStickyTakesTheBitAtItsOwnersNextStart) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  ShipTheDefaultLogs();
  const QString company = vytest::MakeGroupFolder(QStringLiteral("made sticky later"), 02775);
  vytest::ActValues starts{{"folder", company}, {"defaults", vyPath::DefaultData()}, {"umask", "002"}};
  starts["names"] = QStringLiteral("Inspections\nPermits\n");
  const auto modeOfMisc = [&company] {
    struct stat info {};
    return ::lstat(QFile::encodeName(QDir(company).filePath(QStringLiteral("misc"))).constData(), &info) == 0
               ? info.st_mode & 07777
               : 0u;
  };
  ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "StartsTheDesktop", starts));
  ASSERT_EQ(modeOfMisc(), 02775u);
  ASSERT_EQ(::chmod(QFile::encodeName(company).constData(), 03775), 0);
  EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "StartsTheDesktop", starts));
  EXPECT_EQ(modeOfMisc(), 02775u);
  EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "StartsTheDesktop", starts));
  EXPECT_EQ(modeOfMisc(), 03775u);
}

// A column that a member designs in a log of the group's company, which
// another member made, the others find in the log, and change.
TEST_F(TaskList, AColumnOneMemberDesignsTheOthersFindAndChange) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), QDir(logs).filePath(QStringLiteral("QZL.DCT"))));
  for (const mode_t mode : {02775, 03775}) {
    SCOPED_TRACE(QString::number(mode, 8).toStdString());
    const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), mode);
    const vytest::ActValues values{{"folder", company}, {"defaults", vyPath::DefaultData()}, {"umask", "002"},
                                   {"log", "Permits"}};
    vytest::ActValues step = values;
    step["names"] = QStringLiteral("Inspections\nPermits\n");
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "StartsTheDesktop", step));
    step = values;
    step["to"] = QStringLiteral("Checked by");
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "DesignsAColumn", step));
    step = values;
    step["heading"] = QStringLiteral("Checked by");
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "FindsTheColumn", step));
    step = values;
    step["from"] = QStringLiteral("Checked by");
    step["to"] = QStringLiteral("Inspected by");
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "DesignsAColumn", step));
    step = values;
    step["heading"] = QStringLiteral("Inspected by");
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "FindsTheColumn", step));
  }
}

// A member makes the shared company's dictionary, before it has one, a
// link to the person's own dictionary elsewhere (a path he can guess but
// not read): her desktop's start never opens it, so her own logs are
// never changed there, nothing is made beside it, and she is told that it
// is a link, which is never followed (not that what it leads to is no
// dictionary: it is a sound one).
TEST_F(TaskList, TheCompanysDictionaryALinkIsNeverOpened) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  ShipTheDefaultLogs();
  const QString hers = vytest::MakeGroupFolder(QStringLiteral("her company"), 0700);
  const QString own = QDir(hers).filePath(QStringLiteral("QZL.DCT"));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), own));
  ASSERT_EQ(::chown(QFile::encodeName(own).constData(), vytest::UserIdOf(vytest::OrdinaryUser::First), -1), 0);
  ASSERT_EQ(::chown(QFile::encodeName(hers).constData(), vytest::UserIdOf(vytest::OrdinaryUser::First), -1), 0);
  const QByteArray before = vytest::HashOfFile(own);
  const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
  ASSERT_TRUE(QFile::link(own, QDir(company).filePath(QStringLiteral("QZL.DCT"))));
  EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "StartsTheDesktop",
                               {{"folder", company},
                                {"defaults", vyPath::DefaultData()},
                                {"names", QString()},
                                {"reason", QStringLiteral("is a link to \"%1\", which is never opened as a data file")
                                               .arg(own)}}));
  EXPECT_EQ(vytest::HashOfFile(own), before);
  EXPECT_EQ(EntriesOf(hers), QStringList({"QZL.DCT"}));
  EXPECT_TRUE(QFileInfo(QDir(company).filePath(QStringLiteral("QZL.DCT"))).isSymLink());
}

// Whenever the install is skipped, the user is told why, once in a run:
// the lock held by another session, something other than a plain file in
// its place, the miscellaneous folder a link, the company's dictionary a
// link that leads to none.
TEST_F(TaskList, AnInstallSkippedSaysWhyOnce) {
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), QDir(logs).filePath(QStringLiteral("QZL.DCT"))));
  const QString outside = vytest::MakeTestFolder(QStringLiteral("outside"));
  std::unique_ptr<qzSystemFileLock> held;
  const struct {
    const char* what;
    std::function<bool()> arrange;
    const char* reason;
    bool listed = true;  // the company's dictionary opened to list its logs
  } cases[] = {
      {"the lock held by another session",
       [&held] {
         held = std::make_unique<qzSystemFileLock>("QZLDCT.LCK");
         return held->Status() == qzSystemFileLock::Held;
       },
       "is held by another session"},
      {"a link in the lock file's place",
       [&outside] {
         return QFile::link(QDir(outside).filePath(QStringLiteral("made.lck")), qzMiscellaneousFolder() + "QZLDCT.LCK");
       },
       "is not a plain file"},
      {"the miscellaneous folder a link",
       [&outside] { return QFile::link(outside, vyPath::Dictionaries(QStringLiteral("misc"))); },
       "of its lock file is not a folder"},
      {"the company's dictionary a link that leads to none",
       [&outside] {
         return QFile::link(QDir(outside).filePath(QStringLiteral("QZL.DCT")), vyPath::Dictionaries("QZL.DCT"));
       },
       "is a link to", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    ASSERT_TRUE(c.arrange());
    vytest::ScriptedSink sink;
    hqmScopedMessageSink scope(sink);
    for (int load = 0; load < 2; ++load) {
      qzCustomLogTaskList list;
      EXPECT_EQ(list.LoadTasks(qzCustomLogTaskList::CheckDefault), c.listed);
      EXPECT_EQ(list.NumTasks(), 0);
    }
    ASSERT_EQ(sink.Ids(), QList<UINT>({kStringDefaultLogsNotInstalled}));
    EXPECT_TRUE(sink.messages.first().text.contains(QString::fromLatin1(c.reason)))
        << sink.messages.first().text.toStdString();
    held.reset();
    EXPECT_EQ(EntriesOf(outside), QStringList());
  }
}

// The copy is written through the install folder's descriptor: a link put
// at the folder's name since it was made (the folder moved aside) does not
// redirect it, and it is put in place from where the folder is.
TEST_F(TaskList, TheInstallWritesItsCopyWhereItsFolderIsWhateverItsNameLeadsTo) {
  const QString logs = vyPath::DefaultData(QStringLiteral("Logs"));
  ASSERT_TRUE(QDir().mkpath(logs));
  const QString shipped = QDir(logs).filePath(QStringLiteral("QZL.DCT"));
  ASSERT_TRUE(QFile::copy(ShippedDictionary(), shipped));
  for (const vytest::CaseUser& user : vytest::kTestsUserAndAnOrdinaryOne) {
    vyPath::SetDataFolder(vytest::MakeSharedTestFolder(QStringLiteral("company")));
    const QString documents = vytest::MakeSharedTestFolder(QStringLiteral("Documents"));
    EXPECT_TRUE(vytest::PassesAs(user, "WritesTheCopyWhereItsFolderIs",
                                 {{"folder", vyPath::DataFolder()},
                                  {"defaults", vyPath::DefaultData()},
                                  {"documents", documents},
                                  {"shipped", shipped}}))
        << vytest::NameOf(user);
  }
}

TEST_F(TaskList, ADefaultOfAnotherVersionIsNotCopied) {
  MakeDefault(5);
  qzCustomLogTaskList list;
  ASSERT_TRUE(list.LoadTasks(qzCustomLogTaskList::CheckDefault));
  EXPECT_EQ(list.NumTasks(), 0);
}

TEST(TallykitVersion, ComesFromTheVersionResource) {
  char name[64] = {};
  char version[16] = {};
  x_dll_version(name, sizeof name, version, sizeof version);
  EXPECT_STREQ(name, "Corvell Custom Logs Functions");
  EXPECT_STREQ(version, "20.03.01");
}

}  // namespace
