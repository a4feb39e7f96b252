// The host's desktop lists the custom logs' tasks through Tallykit's
// export, and lists them anew when a log is added; no two listed tasks
// share an id.

#include "customlogs/filemanager.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"
#include "host/taskdesktop.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidgetItem>
#include <QMainWindow>
#include <QUuid>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QStringList Rows(const vyTaskDesktop& desktop) {
  QStringList rows;
  for (int row = 0; row < static_cast<int>(desktop.Tasks().size()); ++row) rows << desktop.TaskCaption(row);
  return rows;
}

void AddLog(const QString& name) {
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  ASSERT_EQ(setup.NewLog(name, design), kLogOk);
  ASSERT_EQ(setup.SaveDesign(), kLogOk);
}

TEST(HostDesktop, ListsEveryCustomLogsTasksAndFollowsNewLogs) {
  vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
  AddLog("Permits");
  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  EXPECT_EQ(desktop.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Tallykit.so")}), 3);
  EXPECT_EQ(Rows(desktop), QStringList({"Custom Log Setup", "Permits Entry",
                                        "Permits Print"}));
  EXPECT_EQ(desktop.Tasks()[0].commandId, 3600u);
  EXPECT_EQ(desktop.Tasks()[1].commandId, 3601u);
  EXPECT_EQ(desktop.Tasks()[2].commandId, 3701u);

  AddLog("deliveries");  // the designer's broadcast makes the desktop list again
  EXPECT_EQ(Rows(desktop), QStringList({"Custom Log Setup", "deliveries Entry",
                                        "deliveries Print", "Permits Entry",
                                        "Permits Print"}));
  desktop.ShowWindow(SW_SHOW);
  EXPECT_TRUE(vytest::SaveScreenshot(desktop.MainWindow(), "taskdesktop-customlogs.png"));
}

// A task's rights are kept under its id alone, so every task the desktop
// lists has an id of its own: the section set-up's is none of a custom
// log's, even with a log in the last slot, and deleting that log (which
// takes its entry task's rights away) leaves the set-up's right alone.
TEST(HostDesktop, EveryListedTaskHasAnIdOfItsOwn) {
  vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  ASSERT_EQ(setup.NewLog(QStringLiteral("Deliveries"), design), kLogOk);
  design->SetLogNumber(setup.Capacity());
  ASSERT_EQ(setup.SaveDesign(), kLogOk);

  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  const QDir components(vytest::ComponentFolder());
  EXPECT_EQ(desktop.LoadTaskComponents({components.filePath("Tallykit.so"), components.filePath("Clausekit.so")}), 4);
  const QStringList rows = Rows(desktop);
  std::map<unsigned, QString> byId;
  unsigned sectionSetup = 0;
  for (int row = 0; row < rows.size(); ++row) {
    const unsigned id = desktop.Tasks()[static_cast<size_t>(row)].commandId;
    const auto [held, fresh] = byId.emplace(id, rows[row]);
    EXPECT_TRUE(fresh) << rows[row].toStdString() << " has the id " << id << " of " << held->second.toStdString();
    if (rows[row] == QStringLiteral("Standard Specification Section Setup")) sectionSetup = id;
  }
  ASSERT_NE(sectionSetup, 0u) << rows.join(", ").toStdString();
  EXPECT_EQ(desktop.Tasks()[static_cast<size_t>(rows.indexOf("Deliveries Entry"))].commandId,
            static_cast<unsigned>(LogManager::kEntryTaskBase + setup.Capacity()));

  const vysuite::RightsStore rights(vyPath::DataFolder());
  const QString user = vysuite::CurrentUserName();
  const QString right = QStringLiteral("QZ:%1").arg(sectionSetup);
  ASSERT_TRUE(rights.Grant(user, QStringLiteral("XS_TASK"), right));
  ASSERT_EQ(setup.DeleteLog(QStringLiteral("Deliveries")), kLogOk);
  EXPECT_EQ(rights.HasRight(user, QStringLiteral("XS_TASK"), right), true);
}

// The custom-log dictionary and log file with names elsewhere as well (a
// name of each a member keeps in his home, a copy of the whole folder made
// with `cp -al`) are the company's all the same: the desktop lists the
// logs' tasks, and the logs made since are listed too.
TEST(HostDesktop, ListsTheLogsWhateverOtherNamesTheirFilesHave) {
  for (const bool wholeFolder : {false, true}) {
    SCOPED_TRACE(wholeFolder ? "a copy of the whole folder made with cp -al" : "names kept in a member's home");
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    AddLog("Permits");
    const QString home = QDir(vytest::MakeTestFolder(QStringLiteral("home"))).filePath(QStringLiteral("kept"));
    if (wholeFolder) {
      // Only the custom logs' files are at stake here.
      ASSERT_TRUE(vytest::CopyWithLinks(vyPath::DataFolder(), home, vytest::SettingsFileNames()));
    } else {
      ASSERT_TRUE(QDir().mkpath(home));
      for (const QString& file : {vyPath::Dictionaries("QZL.DCT"), FileManager::DataFilePath()}) {
        const QString kept = QDir(home).filePath(QFileInfo(file).fileName());
        ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()), 0) << kept.toStdString();
      }
    }
    vyTaskDesktop desktop;
    ASSERT_TRUE(desktop.LoadFrame(1));
    (void)desktop.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Tallykit.so")});
    EXPECT_EQ(Rows(desktop), QStringList({"Custom Log Setup", "Permits Entry", "Permits Print"}));
    AddLog("Deliveries");
    EXPECT_EQ(Rows(desktop), QStringList({"Custom Log Setup", "Deliveries Entry", "Deliveries Print", "Permits Entry",
                                          "Permits Print"}));
  }
}

// Holds the custom-log dictionary of the company the test names to itself,
// as a long design change or an upgrade does, until it is killed.
VYTEST_ACT(HoldsTheDictionary) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(vytest::ActValue("dictionary")).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// While another program has the logs' designs to itself, the desktop does
// not wait for it: it shows at once, saying (in a line that no key or
// click runs) that the designs are being changed, and lists the logs'
// tasks once the other program is done.
TEST(HostDesktop, WhileAnotherProgramChangesTheDesignsItSaysSoAndListsTheLogsOnceItIsDone) {
  vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
  AddLog("Permits");
  const QString notice = QStringLiteral(
      "Custom logs: their designs are being changed by another program. Their tasks are listed here as soon as it is "
      "done.");
  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  ASSERT_TRUE(vytest::RunAndKill("HoldsTheDictionary", {{"dictionary", vyPath::Dictionaries("QZL.DCT")}}, [&] {
    (void)desktop.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Tallykit.so")});
    EXPECT_EQ(Rows(desktop), QStringList({"Custom Log Setup", notice}));
    const QTreeWidgetItem* line = desktop.TaskItem(1);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(desktop.RunTask(1));
  }));
  EXPECT_TRUE(vytest::user::WaitFor([&] { return Rows(desktop).size() == 3; })) << Rows(desktop).join(", ").toStdString();
  EXPECT_EQ(Rows(desktop), QStringList({"Custom Log Setup", "Permits Entry", "Permits Print"}));
}

// What a member of the group puts at the name of the dictionary's journal
// (which every listing's open of the dictionary opens) takes the logs off
// the desktop, never its start: a line that no key or click runs says what
// stands where, and the logs' tasks are listed once it is gone.
TEST(HostDesktop, WhileSomethingStandsAtTheDictionarysJournalItSaysWhatAndListsTheLogsOnceItIsGone) {
  const vytest::ThirdMembersFile hers = vytest::MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  for (const vytest::Planting& planting : vytest::kPlantings) {
    SCOPED_TRACE(planting.what);
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    AddLog("Permits");
    const QString journal = QFileInfo(vyPath::Dictionaries("QZL.DCT")).canonicalFilePath() + "-journal";
    ASSERT_TRUE(vytest::PlantAt(journal, planting, hers));
    vyTaskDesktop desktop;
    ASSERT_TRUE(desktop.LoadFrame(1));
    (void)desktop.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Tallykit.so")});
    const QStringList rows = Rows(desktop);
    ASSERT_EQ(rows.size(), 2) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("Custom logs: ")) && rows[1].contains(QStringLiteral("\"%1\"").arg(journal)) &&
                rows[1].contains(QLatin1String(planting.what)))
        << rows[1].toStdString();
    const QTreeWidgetItem* line = desktop.TaskItem(1);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->flags() & Qt::ItemIsEnabled);

    ASSERT_TRUE(vytest::ClearPlanting(journal));
    EXPECT_TRUE(vytest::user::WaitFor([&] { return Rows(desktop).size() == 3; }))
        << Rows(desktop).join(", ").toStdString();
    EXPECT_EQ(Rows(desktop), QStringList({"Custom Log Setup", "Permits Entry", "Permits Print"}));
    EXPECT_EQ(vytest::ContentOf(hers.path), hers.content);
  }
}

}  // namespace
