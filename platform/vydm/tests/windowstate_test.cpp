// Window state and grid column widths kept per user in the registry.

#include "vydm/grid.h"
#include "vydm/stringmem.h"
#include "vydm/windowstate.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

namespace {

// Both windows use the name "Find Job", so the second restores what the first saved, and its own
// save while minimised must leave those values alone.
TEST(WindowStateTest, SizeAndPlaceComeBackAndAMinimisedWindowIsNotSaved) {
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Brackwater\\QZ\\Find Job");
  QWidget window;
  CWnd object;
  object.Attach(&window);
  vyPersistWindowState state(&object, "Find Job");
  // The key was just deleted, so there is nothing to restore.
  EXPECT_FALSE(state.Restore());
  window.setGeometry(50, 60, 420, 260);
  state.Save();
  EXPECT_EQ(RegGetNumber(HKEY_CURRENT_USER, state.KeyPath(), "Width"), 420u);
  QWidget other;
  CWnd otherObject;
  otherObject.Attach(&other);
  vyPersistWindowState again(&otherObject, "Find Job");
  ASSERT_TRUE(again.Restore());
  EXPECT_EQ(other.geometry(), QRect(50, 60, 420, 260));
  other.showMinimized();
  // A width unlike the stored one gives a wrong save away: were this geometry written, Width would
  // read 10 below instead of 420.
  other.setGeometry(0, 0, 10, 10);
  again.Save();
  EXPECT_EQ(RegGetNumber(HKEY_CURRENT_USER, state.KeyPath(), "Width"), 420u);
}

// A window left partly below the screen (or wholly off it) comes back with
// its size, centred rather than where it was.
TEST(WindowStateTest, APlaceNotWholeOnAScreenKeepsTheSizeButNotThePlace) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The first rectangle begins 100 above the available area's last row and is 200 high, so 101
  // rows are inside and 99 below; the second ends at x = -3701.
  for (const QRect& left : {QRect(2, screen.bottom() - 100, 300, 200), QRect(-4000, 30, 300, 200)}) {
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Brackwater\\QZ\\Setup");
    QWidget window;
    CWnd object;
    object.Attach(&window);
    vyPersistWindowState state(&object, "Setup");
    window.setGeometry(left);
    state.Save();
    QWidget again;
    CWnd againObject;
    againObject.Attach(&again);
    ASSERT_TRUE(vyPersistWindowState(&againObject, "Setup").Restore());
    EXPECT_EQ(again.size(), left.size());
    EXPECT_TRUE(screen.contains(again.geometry())) << again.x() << "," << again.y();
    // The Manhattan length adds the sideways and vertical offsets of the two centres, 16 pixels at
    // most together; the containment checked above would also hold for a window merely pushed back
    // inside the edge.
    EXPECT_LE((again.geometry().center() - screen.center()).manhattanLength(), 16);
  }
}

TEST(WindowStateTest, GridColumnWidthsComeBack) {
  const QString key = "Software\\Brackwater\\QZ\\Find Job\\Selection List";
  RegDeleteTree(HKEY_CURRENT_USER, key);
  // Each call builds a fresh grid with the same two columns, so the second can learn of the 77 set
  // on the first only through the registry.
  auto make = [] {
    auto* source = new vydmStringMemDataSource(0, {"JNUM", "JDESC"}, {}, "Jobs");
    auto grid = std::make_unique<vydmGridWnd>(nullptr, 1, vydmControlAttribs(0, 0, 300, 200),
                                              vydmGridAttribs(GRID_DELETE_DATABUFFER), source);
    grid->AddColumn(nullptr, vydmGridColAttribs("Number", 4, 8, 0));
    grid->AddColumn(nullptr, vydmGridColAttribs("Description", 10, 20, 1));
    return grid;
  };
  auto first = make();
  EXPECT_FALSE(vyRestoreGridColumns(first.get(), key));
  first->ImplWindow()->setColumnWidth(0, 77);
  vySaveGridColumns(first.get(), key);
  auto second = make();
  ASSERT_TRUE(vyRestoreGridColumns(second.get(), key));
  EXPECT_EQ(second->ImplWindow()->columnWidth(0), 77);
}

}  // namespace
