// Window placement: written to the registry when the object goes, put back
// when it is made; maximised windows come back maximised through the posted
// show message; a rectangle not whole on a screen is not applied.

#include "core/contacts/windowplacement.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

const QString kKey = "SOFTWARE\\Brackwater\\WindowPlacement\\Placement Test";

// A window that shows itself in a posted show state, as the host dialog does.
class PlacedWindow : public CWnd {
 public:
  PlacedWindow() {
    auto* window = new QWidget;
    window->setWindowTitle("Placed");
    TakeWindow(window, nullptr, 0, 0);
    OnMessage(qzWM_RESTORESHOWSTATE, [this](WPARAM command, LPARAM) -> LRESULT {
      BringWindowToTop();
      ShowWindow(static_cast<int>(command));
      shownWith = static_cast<int>(command);
      return 0;
    });
  }
  int shownWith = -1;
};

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTree(HKEY_CURRENT_USER, kKey); }
};

TEST_F(WindowPlacementTest, APlacementIsWrittenAsTenTextsAndPutBack) {
  {
    PlacedWindow first;
    CWindowPlacement placement(first, "Placement Test", true);
    EXPECT_FALSE(placement.Restored());
    EXPECT_TRUE(first.IsWindowVisible());  // not restored: shown (and centred)
    first.MoveWindow(40, 50, 300, 200);
  }
  const char* const* names = CWindowPlacement::ValueNames();
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kKey, names[1]), QString("1"));  // show command
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kKey, names[6]), QString("40"));
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kKey, names[7]), QString("340"));
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kKey, names[8]), QString("50"));
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kKey, names[9]), QString("250"));
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kKey, "wp.ptMinPosition.x"), QString("-1"));

  PlacedWindow second;
  CWindowPlacement placement(second, "Placement Test", true);
  EXPECT_TRUE(placement.Restored());
  EXPECT_EQ(second.GetSafeHwnd()->geometry(), QRect(40, 50, 300, 200));
  EXPECT_TRUE(second.IsWindowVisible());
}

TEST_F(WindowPlacementTest, AMaximisedWindowComesBackMaximisedThroughThePostedMessage) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
  const QStringList values = {"0", "3", "-1", "-1", "-1", "-1", "10", "310", "20", "220"};
  for (int at = 0; at < CWindowPlacement::kValueCount; ++at) {
    RegSetValueEx(key, CWindowPlacement::ValueNames()[at], values[at]);
  }
  RegCloseKey(key);
  PlacedWindow window;
  CWindowPlacement placement(window, "Placement Test", true);
  EXPECT_TRUE(placement.Restored());
  EXPECT_FALSE(window.IsWindowVisible());  // placed hidden first
  EXPECT_EQ(window.GetSafeHwnd()->geometry(), QRect(10, 20, 300, 200));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.shownWith, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(window.IsWindowVisible());
}

// A place wholly or partly off the screens (a window left below the bottom
// edge) is not put back: the window opens centred, as with nothing kept.
TEST_F(WindowPlacementTest, APlaceNotWholeOnAScreenIsNotPutBackAndTheWindowIsCentred) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect offScreen[] = {QRect(-5000, -5000, 300, 200),
                             QRect(2, screen.bottom() - 100, 300, 350)};
  for (const QRect& kept : offScreen) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
    const int values[] = {0, 1, -1, -1, -1, -1, kept.left(), kept.right() + 1, kept.top(), kept.bottom() + 1};
    for (int at = 0; at < CWindowPlacement::kValueCount; ++at)
      RegSetValueEx(key, CWindowPlacement::ValueNames()[at], QString::number(values[at]));
    RegCloseKey(key);
    PlacedWindow window;
    window.MoveWindow(0, 0, 120, 80);
    CWindowPlacement placement(window, "Placement Test", true);
    EXPECT_FALSE(placement.Restored());
    EXPECT_EQ(window.GetSafeHwnd()->size(), QSize(120, 80));
    EXPECT_TRUE(window.IsWindowVisible());
    const QPoint middle = window.GetSafeHwnd()->screen()->availableGeometry().center();
    EXPECT_LE((window.GetSafeHwnd()->frameGeometry().center() - middle).manhattanLength(), 16) << kept.top();
  }
}

TEST_F(WindowPlacementTest, ALongNameIsCutToTheKeyLimit) {
  PlacedWindow window;
  const std::string name(400, 'n');
  CWindowPlacement placement(window, name.c_str(), false);
  EXPECT_EQ(placement.KeyPath().size(), CWindowPlacement::kMaxKeyLength);
}

}  // namespace
