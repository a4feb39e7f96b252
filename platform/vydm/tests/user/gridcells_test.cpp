// The cells of a grid that a person ticks, clicks or leaves with Return:
// a check-box cell ticks wherever in it the click lands (also the click that
// makes it active) and on Space, a picture cell reports a click anywhere in
// it, Tab and (in a check box) Return move on, a right click in the cell
// being edited opens the row's menu, and a row selected by its heading is
// deleted with Delete.
#include "mfc/afxcmn.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace user = vytest::user;

namespace {

constexpr UINT kPictureId = 234;
constexpr UINT kRowCommand = 20001;

// Two rows of a name, a tick, a picture cell and a note.
class GridCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows.AppendRow({"Anchor", "No", "No", "Bolts"});
    rows.AppendRow({"Quay", "No", "No", "Rebar"});
    rows.SetCallbacks(0, &callbacks, 0);
    callbacks.SetCtlCallback(kPictureId, vydmCTL_EVT_CLICKED, [this](vydmCallbackInfo*) {
      ++pictureClicks;
      return 0;
    });
    window.resize(560, 220);
    windowWnd.Attach(&window);
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 300, vydmControlAttribs(10, 10, 540, 200),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_ALLOWROWDELETE, STD_GRIDCOL_STYLE,
                                                         ROWS_HDR | ROWS_SELECT),
                                         &rows);
    const auto at = [this](const char* column) { return vydmDEXProxy(&rows, rows.IndexForColumn(column)); };
    name = new vydmEditLine(grid.get(), 201, {}, at("NAME"));
    done = new vydmCheckBox(grid.get(), 202, {}, QString(), at("DONE"));
    picture = new vydmBmpCheckBox(grid.get(), kPictureId, {}, QString(), at("ATT"), 19907, 19906);
    note = new vydmEditLine(grid.get(), 204, {}, at("NOTE"));
    grid->AddColumn(name, vydmGridColAttribs("Name", 8, 12, 32512, 0x241, 0xFFFFFF));
    grid->AddColumn(done, vydmGridColAttribs("Done", 8, 12, 32512, 0x241, 0xFFFFFF));
    grid->AddColumn(picture, vydmGridColAttribs("Files", 8, 12, 32512, 0x241, 0xFFFFFF));
    grid->AddColumn(note, vydmGridColAttribs("Note", 8, 12, 32512, 0x241, 0xFFFFFF));
    ASSERT_TRUE(user::ShowActive(&window));
  }
  void TearDown() override {
    grid.reset();
    windowWnd.Detach();
  }

  QTableView* View() const { return grid->ImplWindow(); }
  // A point of a cell in the rows area, `fromRight` pixels left of its
  // right edge (its middle with -1).
  QPoint CellPoint(int row, int column, int fromRight = -1) const {
    const QRect cell = View()->visualRect(View()->model()->index(row, column));
    return fromRight < 0 ? cell.center() : QPoint(cell.right() - fromRight, cell.center().y());
  }
  void ClickCell(int row, int column, int fromRight = -1) { user::Click(View()->viewport(), CellPoint(row, column, fromRight)); }
  QString Held(const char* column) const { return rows.NewValueAsString(rows.IndexForColumn(column)); }
  static bool HasFocus(CWnd* control) {
    QWidget* focus = user::FocusWidget();
    return focus && (focus == control->GetSafeHwnd() || control->GetSafeHwnd()->isAncestorOf(focus));
  }

  QWidget window;
  CWnd windowWnd;
  vydmStringMemDataSource rows{0, {"NAME", "DONE", "ATT", "NOTE"}, {}, "cells"};
  vydmCallbackMgr callbacks;
  std::unique_ptr<vydmGridWnd> grid;
  vydmEditLine* name = nullptr;
  vydmCheckBox* done = nullptr;
  vydmBmpCheckBox* picture = nullptr;
  vydmEditLine* note = nullptr;
  int pictureClicks = 0;
};

TEST_F(GridCellsTest, AClickAnywhereInACheckBoxCellTicksItAndSpaceToo) {
  ClickCell(0, 0);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(name); }));
  // Far from the small box, on a cell not yet active.
  ClickCell(0, 1, 4);
  EXPECT_TRUE(user::WaitFor([&] { return Held("DONE") == "Yes"; })) << Held("DONE").toStdString();
  ClickCell(0, 1, 4);  // the active cell's box, far from its small box
  EXPECT_TRUE(user::WaitFor([&] { return Held("DONE") == "No"; })) << Held("DONE").toStdString();
  ASSERT_TRUE(HasFocus(done));
  user::Key(Qt::Key_Space);
  EXPECT_EQ(Held("DONE"), "Yes");
  EXPECT_EQ(grid->CellText(0, 1), "X");
}

TEST_F(GridCellsTest, AClickAnywhereInAPictureCellReportsItsClick) {
  ClickCell(1, 0);
  ClickCell(1, 2, 4);  // the cell made active by the click
  EXPECT_TRUE(user::WaitFor([&] { return pictureClicks == 1; })) << pictureClicks;
  ClickCell(1, 2, 4);
  EXPECT_TRUE(user::WaitFor([&] { return pictureClicks == 2; })) << pictureClicks;
  EXPECT_EQ(Held("ATT"), "No") << "the picture follows the row, not the click";
}

// Tab moves from every kind of cell on to the next cell that takes keys,
// past the picture cell, and what is typed next lands there; Return does so
// from a check box, which its window (as a button) leaves it to.
TEST_F(GridCellsTest, TabMovesOnFromEveryCellAndReturnFromACheckBox) {
  ClickCell(0, 0);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(name); }));
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(HasFocus(done)) << "from the name to the tick";
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(HasFocus(note)) << "from the tick past the picture to the note";
  user::Key(Qt::Key_End);
  user::Type("!");
  EXPECT_TRUE(Held("NOTE").endsWith('!')) << Held("NOTE").toStdString();

  ClickCell(1, 1);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(done); }));
  user::Key(Qt::Key_Return);
  EXPECT_TRUE(HasFocus(note)) << "from the tick past the picture to the note";
  user::Key(Qt::Key_End);
  user::Type("?");
  EXPECT_TRUE(Held("NOTE").endsWith('?')) << Held("NOTE").toStdString();
}

TEST_F(GridCellsTest, ARightClickInTheCellBeingEditedOpensTheRowsMenu) {
  int menuRow = -2;
  UINT chosen = 0;
  grid->SetContextMenuCallback([&](CMenu& menu, const QPoint& point) {
    menuRow = grid->RegionFromPt(point) == vydmGRID_REGION_CELL ? grid->RowFromPt(point) : -1;
    menu.AppendMenu(MF_STRING, kRowCommand, QStringLiteral("Attachments"));
  });
  grid->SetContextMenuCommandCallback([&](UINT command) { chosen = command; });
  ClickCell(1, 3);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(note); }));
  QStringList items;
  user::OnNextPopup([&](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) items << action->text();
    user::Click(menu, menu->actionGeometry(menu->actions().front()).center());
  });
  QWidget* editor = note->GetSafeHwnd();
  user::Click(editor, editor->rect().center(), Qt::RightButton);
  EXPECT_EQ(items, QStringList{"Attachments"});
  EXPECT_EQ(menuRow, 1);
  EXPECT_EQ(chosen, kRowCommand);
}

TEST_F(GridCellsTest, ARowSelectedByItsHeadingIsDeletedWithDelete) {
  ClickCell(0, 3);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(note); }));
  QHeaderView* headings = View()->verticalHeader();
  ASSERT_TRUE(headings->isVisible());
  user::Click(headings->viewport(), QPoint(headings->width() / 2, headings->sectionViewportPosition(1) + 4));
  EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == View(); }));
  EXPECT_EQ(grid->ActiveColumn(), -1);
  EXPECT_EQ(rows.FocusRow(), 1);
  user::Key(Qt::Key_Delete);
  EXPECT_EQ(rows.NumRows(), 1);
  EXPECT_EQ(grid->CellText(0, 0), "Anchor");
  // A click on a cell of the row edits it again.
  ClickCell(0, 0);
  EXPECT_TRUE(user::WaitFor([&] { return HasFocus(name); }));
}

}  // namespace
