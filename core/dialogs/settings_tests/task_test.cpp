// The settings task as the host's desktop offers it: listed by its name
// under the module, it opens the settings dialog on the data folder.

#include "settingstest.h"

#include "host/taskdesktop.h"
#include "testsupport/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {

using settingstest::SettingsTest;

TEST_F(SettingsTest, TheDesktopOffersTheSettingsTaskAndItOpensTheDialog) {
  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  ASSERT_EQ(desktop.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Fieldcore.so")}), 1);
  EXPECT_EQ(desktop.TaskCaption(0), "QZ Settings");
  QString title;
  QTimer::singleShot(0, [&title] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    title = window->windowTitle();
    EXPECT_TRUE(vytest::SaveScreenshot(window, "settings-fromdesktop.png"));
    for (auto* button : window->findChildren<QPushButton*>())
      if (button->text().remove(u'&') == "Cancel") button->click();  // its text shows its access key
  });
  ASSERT_TRUE(desktop.RunTask(0));
  EXPECT_EQ(title, "QZ Settings");
  EXPECT_TRUE(QFileInfo::exists(DocumentPath()));
  EXPECT_TRUE(QFileInfo::exists(MasterPath()));
  EXPECT_TRUE(sink.shown.empty());
}

}  // namespace
