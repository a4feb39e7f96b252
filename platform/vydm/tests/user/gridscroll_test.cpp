// A grid over more rows than it shows, scrolled as a person does: a row
// found in the middle heads the grid with a scroll bar beside it, and the
// wheel and the bar's arrows and track bring the rows above and below into
// view; a row found near the end shows the rows above it.
#include "../gridfixture.h"
#include "mfc/afxwin.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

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

}  // namespace
