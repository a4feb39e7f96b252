// A grid over more rows than it shows, scrolled as a person does: a row
// found in the middle heads the grid with a scroll bar beside it, and the
// wheel and the bar's arrows and track bring the rows above and below into
// view; a row found near the end shows the rows above it; in a list held
// whole in memory, the rows the keys move to come into view with their
// editor.
#include "../gridfixture.h"
#include "mfc/afxwin.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/grid.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTableView>

using namespace vydmtest;
namespace user = vytest::user;

namespace {

constexpr long kRows = 200;

class GridScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    FillRows(kRows);
    windowWnd.Attach(&window);
    window.resize(420, 300);
    source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
    source->SetAutoNewRow(false);
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 906, vydmControlAttribs(10, 10, 400, 260),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
    grid->Refresh();
    ASSERT_TRUE(user::ShowActive(&window));
  }
  void TearDown() override {
    grid.reset();
    windowWnd.Detach();
  }

  void Find(long id) {
    source->ClearFindValues();
    source->SetFindValue(0, QString::number(id));
    ASSERT_TRUE(source->FindGE());
    source->ClearFindValues();
  }
  QTableView* View() const { return grid->ImplWindow(); }
  QScrollBar* Bar() const { return View()->verticalScrollBar(); }
  // The number of the first row the grid shows, and of its focus row.
  QString FirstShown() const { return grid->CellText(0, 0); }
  QString Focused() const { return source->ColValue(0); }
  // Clicks the bar at a height (its arrows are as tall as the bar is wide).
  void ClickBar(int y) { user::Click(Bar(), QPoint(Bar()->width() / 2, y)); }
  int BarArrow() const { return Bar()->width() / 2; }

  QWidget window;
  CWnd windowWnd;
  vydmObjectManager objects;
  vydmBufferedFileDataSource* source = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
};

TEST_F(GridScrollTest, TheRowsAboveAFoundRowAreReachedByWheelAndScrollBar) {
  EXPECT_FALSE(Bar()->isHidden());  // the rows after the first window lie below
  Find(150);
  EXPECT_EQ(FirstShown(), "150");
  ASSERT_TRUE(Bar()->isVisible());
  const int middle = Bar()->value();

  user::Wheel(View()->viewport(), 1);  // one notch up: three rows
  EXPECT_EQ(FirstShown(), "147");
  EXPECT_EQ(Focused(), "150");  // the focus keeps its row
  ClickBar(BarArrow());         // the up arrow: one row
  EXPECT_EQ(FirstShown(), "146");
  ClickBar(Bar()->height() - BarArrow());  // the down arrow
  EXPECT_EQ(FirstShown(), "147");
  ClickBar(Bar()->height() - 3 * BarArrow());  // the track below the slider: a page
  EXPECT_GT(FirstShown().toInt(), 150);
  EXPECT_EQ(Bar()->value(), middle);
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "grid-scrolled.png"));

  // Far enough up, the first row shows and the bar says so.
  user::Wheel(View()->viewport(), 60);
  EXPECT_EQ(FirstShown(), "1");
  EXPECT_LT(Bar()->value(), middle);
  user::Wheel(View()->viewport(), -80);
  EXPECT_EQ(grid->CellText(grid->VisibleRows() - 1, 0), QString::number(kRows));
  EXPECT_GT(Bar()->value(), middle);
}

TEST_F(GridScrollTest, ARowFoundNearTheEndShowsTheRowsAboveIt) {
  Find(kRows - 1);
  EXPECT_EQ(Focused(), QString::number(kRows - 1));
  EXPECT_EQ(grid->CellText(grid->VisibleRows() - 1, 0), QString::number(kRows));
  EXPECT_EQ(source->NumRows(), grid->VisibleRows());
  EXPECT_LT(FirstShown().toInt(), kRows - 1);
}

// A list held whole in memory, in a grid that shows a few of its rows: Down
// moves the editor row by row past the last row shown, and the grid follows
// it, so that what the user types next is seen where it goes.
class GridOverAMemoryList : public ::testing::Test {
 protected:
  GridOverAMemoryList() {
    window.resize(260, 140);
    windowWnd.Attach(&window);
  }
  ~GridOverAMemoryList() override { windowWnd.Detach(); }

  QWidget window;
  CWnd windowWnd;
};

TEST_F(GridOverAMemoryList, TheRowTheKeysMoveToComesIntoViewWithItsEditor) {
  constexpr int kItems = 12;
  auto* items = new vydmStringMemDataSource(0, {"ITEM"}, {}, "items");
  items->SetAutoNewRow(false);
  for (int item = 1; item <= kItems; ++item) items->AppendRow({QStringLiteral("Item %1").arg(item)});
  vydmGridWnd grid(&windowWnd, 907, vydmControlAttribs(10, 10, 240, 120),
                   vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER), items);
  auto* line = new vydmEditLine(&grid, 201, {}, vydmDEXProxy(items, 0));
  grid.AddColumn(line, vydmGridColAttribs("Item", 8, 20, 32512, 0x241, 0xFFFFFF));
  ASSERT_TRUE(user::ShowActive(&window));
  QTableView* view = grid.ImplWindow();
  ASSERT_LT(grid.VisibleRows(), kItems);
  user::Click(view->viewport(), view->visualRect(view->model()->index(0, 0)).center());
  ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == line->GetSafeHwnd(); }));
  for (int row = 1; row < kItems; ++row) {
    user::Key(Qt::Key_Down);
    ASSERT_EQ(items->FocusRow(), row);
    EXPECT_TRUE(view->viewport()->rect().contains(line->GetSafeHwnd()->geometry())) << "row " << row;
  }
  user::Key(Qt::Key_End);
  user::Type(QStringLiteral(" and last"));
  EXPECT_EQ(line->GetWindowText(), "Item 12 and last");
  EXPECT_EQ(grid.CellText(kItems - 1, 0), "Item 12 and last");
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "grid-memorylist-scrolled.png"));
}

}  // namespace
