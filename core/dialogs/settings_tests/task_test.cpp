// The settings task as the host's desktop offers it: listed by its name
// under the module, it opens the settings dialog on the data folder.

#include "settingstest.h"

#include "host/taskdesktop.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

using settingstest::SettingsTest;

TEST_F(SettingsTest, TheDesktopOffersTheSettingsTaskAndItOpensTheDialog) {
  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  ASSERT_EQ(desktop.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Fieldcore.so")}), 1);
  EXPECT_EQ(desktop.TaskCaption(0), "QZ Settings");
  QString title;
  vytest::user::OnNextModal([&title](QWidget* window) {
    title = window->windowTitle();
    EXPECT_TRUE(vytest::SaveScreenshot(window, "settings-fromdesktop.png"));
    vytest::user::ClickButton(window, QStringLiteral("Cancel"));
  });
  ASSERT_TRUE(desktop.RunTask(0));
  EXPECT_EQ(title, "QZ Settings");
  EXPECT_TRUE(QFileInfo::exists(DocumentPath()));
  EXPECT_TRUE(QFileInfo::exists(MasterPath()));
  EXPECT_TRUE(sink.shown.empty());
}

}  // namespace
