// The host's desktop lists the custom logs' tasks through Tallykit's
// export, and lists them anew when a log is added.

#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"
#include "host/taskdesktop.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QMainWindow>
#include <QUuid>
#include <gtest/gtest.h>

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

}  // namespace
