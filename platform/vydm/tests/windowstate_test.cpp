// Window state and grid column widths kept per user in the registry.

#include "vydm/grid.h"
#include "vydm/stringmem.h"
#include "vydm/windowstate.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QTableView>

namespace {

TEST(WindowStateTest, SizeAndPlaceComeBackAndAMinimisedWindowIsNotSaved) {
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Brackwater\\QZ\\Find Job");
  QWidget window;
  CWnd object;
  object.Attach(&window);
  vyPersistWindowState state(&object, "Find Job");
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
  other.setGeometry(0, 0, 10, 10);
  again.Save();
  EXPECT_EQ(RegGetNumber(HKEY_CURRENT_USER, state.KeyPath(), "Width"), 420u);
}

TEST(WindowStateTest, GridColumnWidthsComeBack) {
  const QString key = "Software\\Brackwater\\QZ\\Find Job\\Selection List";
  RegDeleteTree(HKEY_CURRENT_USER, key);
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
