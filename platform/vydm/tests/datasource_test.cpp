// Data sources and grids: the buffered file source reads a window of rows
// from a data file and moves it, writes through the file, and a grid follows
// it; the memory source; notification and grid-lock scopes.

#include "gridfixture.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"
#include "vydm/stringmem.h"
#include "vycommon/conditions.h"
#include "vydm/exchange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTest>

using namespace vydmtest;

namespace {

// Each test gets its own data folder, named after the test, with 25 rows in it. Column 0 is the
// number, column 1 a name such as "Name 00001" and column 2 a city whose digit repeats every ten
// rows: 3, 13 and 23 share "City 3".
class BufferedSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is set before FillRows, which writes the rows that the sources then read from it.
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    FillRows(25);
  }
  vydmObjectManager objects;
};

// Records what listeners are told.
struct CountingListener : vydmDataSourceListener {
  // Counts calls whatever the kind of change, so a test can tell one gathered notice from several.
  void OnDataSourceChanged(vydmDataSource*, Change) override { ++calls; }
  int calls = 0;
};

TEST_F(BufferedSourceTest, ReadsAWindowAndMovesItThroughTheFile) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  ASSERT_EQ(source.OpenStatus(), 0);
  source.SetWindowSize(10);
  source.SetAutoNewRow(false);
  ASSERT_TRUE(source.MoveToTop());
  EXPECT_EQ(source.NumRows(), 10);
  EXPECT_EQ(source.ColValue(source.IndexForColumn("name")), "Name 00001");
  EXPECT_EQ(source.ColHeading(1), "Name");
  EXPECT_FALSE(source.CanMoveUp());
  // Nine steps from row 1 reach row 10, the window's last. The tenth, below, drops row 1 and reads
  // row 11, leaving rows 2 to 11 with the focus on 11.
  for (int step = 0; step < 9; ++step) ASSERT_TRUE(source.FetchNext());
  EXPECT_TRUE(source.FetchNext());  // past the window: it scrolls
  EXPECT_EQ(source.NumRows(), 10);
  EXPECT_EQ(source.ColValue(0), "11");
  EXPECT_EQ(source.RowValue(0, 0), "2");
  // A page is the window's size: rows 2 to 11 become 12 to 21.
  EXPECT_TRUE(source.PageDown());
  EXPECT_EQ(source.RowValue(source.NumRows() - 1, 0), "21");
  EXPECT_TRUE(source.PageDown());  // only four more
  EXPECT_EQ(source.RowValue(source.NumRows() - 1, 0), "25");
  EXPECT_FALSE(source.CanMoveDown(false));
  // The short page down before this kept the window full, at rows 16 to 25, so a page of ten up
  // begins at row 6 and not at 12.
  EXPECT_TRUE(source.PageUp());
  EXPECT_EQ(source.RowValue(0, 0), "6");
  source.MoveToBottom();
  EXPECT_EQ(source.ColValue(0), "25");
  EXPECT_FALSE(source.FetchNext());
  EXPECT_TRUE(source.CanMoveUp());
}

// Automatic new rows stay on here, unlike in most tests of this fixture, so that MoveToBottom
// opens a new row. ScrollWindow moves the window and takes the focus along only when its row drops
// out.
TEST_F(BufferedSourceTest, AScrolledWindowKeepsItsFocusRowWhileItStaysAndDropsAnUnsavedNewRow) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetWindowSize(5);
  ASSERT_TRUE(source.MoveToTop());
  ASSERT_TRUE(source.FetchNext());  // the focus on row 2
  EXPECT_FALSE(source.ScrollWindow(-1));  // nothing above the first row
  // The window goes from rows 1 to 5 to rows 2 to 6. Row 2 is still in it, now at index 0, and
  // keeps the focus.
  ASSERT_TRUE(source.ScrollWindow(1));
  EXPECT_EQ(source.RowValue(0, 0), "2");
  EXPECT_EQ(source.ColValue(0), "2");
  ASSERT_TRUE(source.ScrollWindow(3));  // row 2 left the window: the focus is on its first row
  EXPECT_EQ(source.RowValue(0, 0), "5");
  EXPECT_EQ(source.ColValue(0), "5");
  ASSERT_TRUE(source.ScrollWindowToEnd());
  EXPECT_EQ(source.ColValue(0), "25");
  EXPECT_FALSE(source.IsNewRow());  // the end of the rows, not a new one
  EXPECT_FALSE(source.ScrollWindow(1));

  ASSERT_TRUE(source.MoveToBottom());  // a new row after the last
  ASSERT_TRUE(source.IsNewRow());
  // Two rows up from 21 to 25 is 19 to 23. The unsaved new row is given up on the way, so the
  // focus falls back to 23, the nearest row still held.
  ASSERT_TRUE(source.ScrollWindow(-2));
  EXPECT_FALSE(source.IsNewRow());
  EXPECT_EQ(source.RowValue(0, 0), "19");
  EXPECT_EQ(source.ColValue(0), "23");  // the last row the window still holds
  ASSERT_TRUE(source.ScrollWindowToStart());
  EXPECT_EQ(source.ColValue(0), "1");
  EXPECT_FALSE(source.HasRowsBeforeWindow());
}

TEST_F(BufferedSourceTest, AShorterWindowDropsTheRowsItNoLongerShowsAndKeepsTheFocusRow) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetAutoNewRow(false);
  source.SetWindowSize(10);
  ASSERT_TRUE(source.MoveToTop());
  for (int step = 0; step < 7; ++step) ASSERT_TRUE(source.FetchNext());  // the focus on row 8
  // Ten rows, 1 to 10, with the focus on 8 are cut to 4 to 8: the focus row becomes the last one.
  // Rows 9 and 10 are dropped too, so the source must no longer count itself at the end.
  source.SetWindowSize(5);
  EXPECT_EQ(source.NumRows(), 5);
  EXPECT_EQ(source.RowValue(0, 0), "4");
  EXPECT_EQ(source.ColValue(0), "8");
  EXPECT_FALSE(source.IsAtEnd());
  EXPECT_TRUE(source.HasRowsBeforeWindow());
  ASSERT_TRUE(source.FetchNext());  // on past the window's end
  EXPECT_EQ(source.ColValue(0), "9");
  // A changed focus row keeps the window as it is.
  source.SetNewValue(1, "typed");
  // Cutting the window could drop the row that holds the typed value, so the five rows stay
  // although three are asked for.
  source.SetWindowSize(3);
  EXPECT_EQ(source.NumRows(), 5);
  EXPECT_EQ(source.NewValueAsString(1), "typed");
}

TEST_F(BufferedSourceTest, AWindowShortOfItsRowsIsFilledFromAbove) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetWindowSize(5);
  source.SetAutoNewRow(false);
  source.SetFindValue(0, "24");
  ASSERT_TRUE(source.FindGE());
  ASSERT_EQ(source.NumRows(), 2);  // the found row heads the window
  // Only 24 and 25 lie at or after the key, so three rows are read from above, giving 21 to 25.
  // The focus stays on 24 although its index in the window changes from 0 to 3.
  ASSERT_TRUE(source.FillWindow());
  EXPECT_EQ(source.NumRows(), 5);
  EXPECT_EQ(source.RowValue(0, 0), "21");
  EXPECT_EQ(source.ColValue(0), "24");
  EXPECT_FALSE(source.FillWindow());  // full
}

TEST_F(BufferedSourceTest, FindsByColumnValueAcrossWindows) {
  vydmBufferedFileDataSource source(RowsQuery(objects, 1), nullptr);
  source.SetWindowSize(5);
  // The key is in lower case while the file has "Name 00017", and row 17 lies far outside a first
  // window of five, so this checks both the comparison and the search past the window.
  source.SetFindValue(source.IndexForColumn("NAME"), "name 00017");
  ASSERT_TRUE(source.FindGE());
  EXPECT_EQ(source.ColValue(0), "17");
  // Every name begins with "Name", which sorts before "Zed", so nothing is at or after the key and
  // the source is left with no focus row.
  source.SetFindValue(source.IndexForColumn("NAME"), "Zed");
  EXPECT_FALSE(source.FindGE());
  EXPECT_FALSE(source.HasFocusRow());
}

TEST_F(BufferedSourceTest, AWholeUniqueKeyIsFoundThroughTheIndexInKeyOrder) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetWindowSize(4);
  source.SetAutoNewRow(false);
  ASSERT_TRUE(source.MoveToTop());
  // The search below can go through the index because the find value covers all of its columns,
  // here just column 0.
  EXPECT_EQ(source.IndexColumns(), std::vector<int>{0});
  struct Case {
    const char* key;
    bool after;
    const char* found;  // nullptr: none, the source stands on its last row
  };
  // Compared as text, "9" would sort after "25" and the first case would find nothing. Key "0" is
  // not in the file, so FindGE has to give the next higher one, 1.
  const std::vector<Case> cases = {
      {"9", true, "10"},  // numbers in number order, not as text
      {"9", false, "9"},
      {"20", true, "21"},
      {"25", true, nullptr},
      {"0", false, "1"},
  };
  for (const Case& test : cases) {
    // Starting from the top keeps one case from leaning on where the last one ended. It also shows
    // that a failed search itself moves the source to row 25.
    source.MoveToTop();
    source.SetFindValue(0, test.key);
    const bool found = test.after ? source.FindGT() : source.FindGE();
    EXPECT_EQ(found, test.found != nullptr) << test.key;
    EXPECT_EQ(source.ColValue(0), test.found ? test.found : "25") << test.key;
  }
  // The found record heads a window that moves on both sides.
  source.SetFindValue(0, "12");
  ASSERT_TRUE(source.FindGE());
  EXPECT_EQ(source.NumRows(), 4);
  EXPECT_TRUE(source.CanMoveUp());
  // The window was read from 12 on, so row 11 is not in it and has to be read from the file.
  ASSERT_TRUE(source.MoveUp(1));
  EXPECT_EQ(source.ColValue(0), "11");
  source.SetFindValue(0, "24");
  ASSERT_TRUE(source.FindGE());
  EXPECT_EQ(source.NumRows(), 2);
  ASSERT_TRUE(source.FetchNext());
  EXPECT_EQ(source.ColValue(0), "25");
  EXPECT_FALSE(source.CanMoveDown(false));  // the window knows it holds the last
}

// A window read from a found row learns whether rows lie above it only when
// a move needs to know: each way up answers right from the first row (none
// above) and from a row in the middle (a window of 23, 24 and 25).
TEST_F(BufferedSourceTest, EachWayUpFromAFoundRowKnowsWhetherRowsLieAbove) {
  using Move = std::function<bool(vydmBufferedFileDataSource&)>;
  const Move fetchPrev = [](vydmBufferedFileDataSource& s) { return s.FetchPrev(); };
  const Move moveUp = [](vydmBufferedFileDataSource& s) { return s.MoveUp(1); };
  const Move pageUp = [](vydmBufferedFileDataSource& s) { return s.PageUp(); };
  const Move canMoveUp = [](vydmBufferedFileDataSource& s) { return s.CanMoveUp(); };
  // This way up is a change of size: it answers whether the taller window could be filled. From
  // row 1 the extra rows come from below, from row 23 they come from above, giving 20 to 25.
  const Move taller = [](vydmBufferedFileDataSource& s) {
    s.SetWindowSize(6);
    return s.NumRows() == 6;
  };
  struct Case {
    const char* way;
    // This is a reference, so the table must be built from the named functions above. A lambda
    // written straight into a row would become a temporary that is gone before the loop calls it.
    const Move& move;
    const char* key;
    bool answer;
    const char* focus;  // after the move
    const char* first;  // the window's first row after the move
  };
  // FetchPrev and MoveUp go one row, from 23 to 22. PageUp goes by the window size of four, from
  // 23 to 19. CanMoveUp only asks, so focus and window stay where they are.
  const std::vector<Case> cases = {
      {"FetchPrev", fetchPrev, "1", false, "1", "1"},       {"FetchPrev", fetchPrev, "23", true, "22", "22"},
      {"MoveUp", moveUp, "1", false, "1", "1"},             {"MoveUp", moveUp, "23", true, "22", "22"},
      {"PageUp", pageUp, "1", false, "1", "1"},             {"PageUp", pageUp, "23", true, "19", "19"},
      {"CanMoveUp", canMoveUp, "1", false, "1", "1"},       {"CanMoveUp", canMoveUp, "23", true, "23", "23"},
      {"a taller window", taller, "1", true, "1", "1"},     {"a taller window", taller, "23", true, "23", "20"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.way) + " from " + test.key);
    // Each case needs a fresh source: one that has already learned whether rows lie above would no
    // longer test the move that has to find out.
    vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
    source.SetWindowSize(4);
    source.SetAutoNewRow(false);
    source.SetFindValue(0, test.key);
    ASSERT_TRUE(source.FindGE());
    ASSERT_EQ(source.ColValue(0), test.key);
    EXPECT_EQ(test.move(source), test.answer);
    EXPECT_EQ(source.ColValue(0), test.focus);
    EXPECT_EQ(source.RowValue(0, 0), test.first);
  }
}

TEST_F(BufferedSourceTest, MoveUpLeavesANewRowForTheRowAboveIt) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetWindowSize(5);
  source.MoveToBottom();
  ASSERT_TRUE(source.IsNewRow());
  // The new row stands below row 25, so one step up gives 25 and not 24.
  ASSERT_TRUE(source.MoveUp(1, 0, 1));
  EXPECT_FALSE(source.IsNewRow());
  EXPECT_EQ(source.ColValue(0), "25");
  source.MoveToTop();
  EXPECT_FALSE(source.MoveUp(1));
  EXPECT_EQ(source.ColValue(0), "1");
}

TEST_F(BufferedSourceTest, SavesChangesNewRowsAndDeletionsThroughTheFile) {
  {
    vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
    // Thirty rows hold the whole file and a new row besides, so the edits below do not depend on
    // scrolling.
    source.SetWindowSize(30);
    source.MoveToTop();
    source.FetchNext();
    source.SetNewValue(2, "Lakeside");
    EXPECT_TRUE(source.IsRowChanged());
    // Until SaveRow, the two getters differ: NewValueAsString gives the pending value and ColValue
    // the one last read or saved.
    EXPECT_EQ(source.NewValueAsString(2), "Lakeside");
    EXPECT_EQ(source.ColValue(2), "City 2");
    ASSERT_EQ(source.SaveRow(), 0);
    EXPECT_FALSE(source.IsRowChanged());
    EXPECT_EQ(source.ColValue(2), "Lakeside");

    source.MoveToBottom();
    ASSERT_TRUE(source.IsNewRow());
    source.SetNewValue(0, "100");
    source.SetNewValue(1, "Added");
    ASSERT_EQ(source.SaveRow(), 0);
    EXPECT_FALSE(source.IsNewRow());

    source.MoveToBottom();
    source.SetNewValue(0, "not a number");
    // Column 0 holds numbers, so the text cannot be converted and the save is refused with a
    // status. The row is still a new one afterwards, until CancelChanges drops it.
    EXPECT_EQ(source.SaveRow(), vydmStatusBadValue);
    source.CancelChanges();
    EXPECT_FALSE(source.IsNewRow());

    source.MoveToTop();
    ASSERT_EQ(source.DeleteRow(), 0);
  }
  // A fresh source reads what was written.
  vydmBufferedFileDataSource again(RowsQuery(objects), nullptr);
  again.SetWindowSize(30);
  again.MoveToTop();
  // Row 1 was deleted, so row 2 is now the first, and it carries the saved city.
  EXPECT_EQ(again.ColValue(0), "2");
  EXPECT_EQ(again.ColValue(2), "Lakeside");
  // Without this, MoveToBottom would open a new row instead of stopping at the saved row 100.
  again.SetAutoNewRow(false);
  again.MoveToBottom();
  EXPECT_EQ(again.ColValue(0), "100");
  EXPECT_EQ(again.ColValue(1), "Added");
  // The 25 rows, plus the added one, less the deleted one, make 25 again: the refused row left
  // nothing in the file.
  EXPECT_EQ(again.NumRows(), 25);
}

TEST_F(BufferedSourceTest, AQueryOfAMissingFileOrTableDoesNotOpen) {
  vydmQuery* query = objects.NewQuery("missing");
  query->SetRoot(objects.Table("GRD", 9), kRowsSpec, 0);
  vydmBufferedFileDataSource source(query, nullptr);
  // A failed open shows in OpenStatus, not in the constructor. The source can still be called
  // after it: moves answer false and SaveRow returns a status of its own.
  EXPECT_NE(source.OpenStatus(), 0);
  EXPECT_FALSE(source.MoveToTop());
  EXPECT_EQ(source.SaveRow(), vydmStatusNotOpen);
}

// Something a member put at the file's journal meets the source's requery
// (the read of its rows again after a change of its conditions or range):
// the source shows no rows rather than what it read before, says once in a
// box what stands where, and reads the rows again once the name is clear.
TEST_F(BufferedSourceTest, ARequeryOfAFileThatCannotBeOpenedShowsNoRowsAndSaysWhy) {
  const vytest::ThirdMembersFile hers = vytest::MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetAutoNewRow(false);
  source.SetWindowSize(5);
  // The message is compared with the full path, so it has to be in resolved form.
  // canonicalFilePath gives an empty string for a file that does not exist, so the source must
  // have opened its file by now.
  const QString journal = QFileInfo(source.File().Path()).canonicalFilePath() + QStringLiteral("-journal");
  for (const vytest::Planting& planting : vytest::kPlantings) {
    SCOPED_TRACE(planting.what);
    // Each planting starts from five rows read, so that a count of 0 after the requery shows they
    // were dropped and not that they were never there.
    ASSERT_TRUE(source.MoveToTop());
    ASSERT_EQ(source.NumRows(), 5);
    ASSERT_TRUE(vytest::PlantAt(journal, planting, hers));
    vytest::user::ModalSeen seen;
    // The answer is arranged before the requery because a modal box waits for a key. The box may
    // come up after Requery has returned, hence the wait below.
    vytest::user::AnswerNextModal(Qt::Key_Return, &seen);
    source.Requery();
    EXPECT_EQ(source.NumRows(), 0);
    EXPECT_FALSE(source.HasFocusRow());
    ASSERT_TRUE(vytest::user::WaitFor([&seen] { return seen.shown == 1; })) << "no box said why";
    EXPECT_EQ(seen.title, QStringLiteral("Cannot Open Data File"));
    EXPECT_TRUE(seen.text.contains(QStringLiteral("\"%1\"").arg(journal)) && seen.text.contains(planting.what))
        << seen.text.toStdString();
    ASSERT_TRUE(vytest::ClearPlanting(journal));
    // The same source recovers by a second Requery, with no need to build a new one.
    source.Requery();
    EXPECT_EQ(source.NumRows(), 5);
    EXPECT_EQ(source.ColValue(0), QStringLiteral("1"));
  }
  // The other member's file was passed to every planting, and none of the requeries may have
  // changed it.
  EXPECT_EQ(vytest::ContentOf(hers.path), hers.content);
}

TEST(StringMemSourceTest, RowsOfDefaultsAndANewRowAtTheBottom) {
  vydmStringMemDataSource source(0, {"To", "Cc"}, {"", ""}, "SingleDocContactsNode", 1);
  EXPECT_EQ(source.NodeLabel(), "SingleDocContactsNode");
  EXPECT_EQ(source.NumColumns(), 2);
  source.SetWindowSize(1);
  // The source starts with no rows, so the one counted next is the new row that the move opened.
  source.MoveToBottom();
  ASSERT_EQ(source.NumRows(), 1);
  source.SetNewValue(source.IndexForColumn("cc"), "C1");
  ASSERT_EQ(source.SaveRow(), 0);
  EXPECT_EQ(source.RowValue(0, 1), "C1");
  // The first argument is the number of rows to start with, each filled from the defaults: three
  // rows of "x".
  vydmStringMemDataSource three(3, {"A"}, {"x"}, "n");
  EXPECT_EQ(three.NumRows(), 3);
  EXPECT_EQ(three.RowValue(2, 0), "x");
}

TEST(StringMemSourceTest, SuppressedNotificationsAreGatheredIntoOne) {
  vydmStringMemDataSource source(0, {"A"}, {}, "n");
  CountingListener listener;
  source.AddListener(&listener);
  source.SupressNotification(true);
  source.AppendRow({"1"});
  source.AppendRow({"2"});
  EXPECT_EQ(listener.calls, 0);
  // The two appends made meanwhile reach the listener as one call at this point.
  source.SupressNotification(false);
  EXPECT_EQ(listener.calls, 1);
  // The listener was declared after the source and is destroyed first, so it is taken off while it
  // still exists.
  source.RemoveListener(&listener);
}

TEST_F(BufferedSourceTest, GridShowsTheWindowAndMovesItByKeys) {
  QWidget parent;
  CWnd parentWnd;
  parentWnd.Attach(&parent);
  auto* source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
  source->SetAutoNewRow(false);
  vydmGridWnd grid(&parentWnd, 300, vydmControlAttribs(0, 0, 300, 200),
                   vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
  grid.AddColumn(nullptr, vydmGridColAttribs("Number", 4, 6, 0));
  grid.AddColumn(nullptr, vydmGridColAttribs("Name", 4, 12, 1));
  EXPECT_EQ(grid.GetDlgCtrlID(), 300u);
  EXPECT_EQ(grid.ColumnLabel(1), "Name");
  // The test sets no window size itself: the grid fits it to the rows it can show. The limits make
  // sure that there is something to scroll.
  const int rows = grid.VisibleRows();
  ASSERT_GT(rows, 1);
  ASSERT_LT(rows, 25);
  grid.Refresh();
  EXPECT_EQ(grid.ImplWindow()->model()->rowCount(), rows);
  EXPECT_EQ(grid.CellText(0, 1), "Name 00001");
  parent.show();
  grid.SetFocus();
  QTest::keyClick(grid.ImplWindow(), Qt::Key_PageDown);
  // With 8 rows showing, for example, Page Down puts row 9 on top. This holds as long as a whole
  // second page fits into the 25 rows, since a shorter last page would keep the window full.
  EXPECT_EQ(grid.CellText(0, 0), QString::number(rows + 1));
  QTest::keyClick(grid.ImplWindow(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(source->ColValue(0), "25");
  QTest::keyClick(grid.ImplWindow(), Qt::Key_Up);
  EXPECT_EQ(source->ColValue(0), "24");
  // FocusRow is an index into the window, not a number in the file, so it compares directly with
  // the view's row.
  EXPECT_EQ(grid.ImplWindow()->currentIndex().row(), source->FocusRow());
  QTest::keyClick(grid.ImplWindow(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(source->ColValue(0), "1");
  // Clicking a row makes it the focus row.
  QTableView* view = grid.ImplWindow();
  // An item view takes its mouse events on the viewport, and visualRect is in viewport
  // coordinates. After Ctrl+Home the window starts at row 1, so index 2 is row 3.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
  EXPECT_EQ(source->ColValue(0), "3");
}

// A window moved to as many rows repaints them in place: the view keeps
// its layout (a column the user widened stays so) and follows the focus row.
TEST_F(BufferedSourceTest, AWindowMovedToAsManyRowsRepaintsThemWithoutRelayingOutTheView) {
  auto* source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
  source->SetAutoNewRow(false);
  vydmGridWnd grid(nullptr, 1, vydmControlAttribs(0, 0, 300, 200),
                   vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
  grid.AddColumn(nullptr, vydmGridColAttribs("Number", 4, 6, 0));
  grid.AddColumn(nullptr, vydmGridColAttribs("Name", 4, 12, 1));
  grid.Refresh();
  QTableView* view = grid.ImplWindow();
  const int rows = view->model()->rowCount();
  ASSERT_GT(rows, 1);
  // An odd width set by hand serves as the marker: laying the columns out anew would lose it.
  view->setColumnWidth(0, 77);
  int resets = 0;
  // A model reset makes a view drop its selection and current row, so the count must stay 0 while
  // the cells take new values.
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, [&resets] { ++resets; });
  source->PageDown();
  // One step past the top row makes the focus differ from index 0, so the checks below show that
  // the view follows it.
  source->FetchNext();
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(view->model()->rowCount(), rows);
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), QString::number(rows + 1));
  EXPECT_EQ(view->columnWidth(0), 77);
  EXPECT_EQ(view->currentIndex().row(), source->FocusRow());
  EXPECT_TRUE(view->selectionModel()->isRowSelected(source->FocusRow(), {}));
}

// The rows picked in a grid are rows of its window: when the window moves,
// only the focus row stays selected, whatever the grid's selection mode.
TEST_F(BufferedSourceTest, AMovedWindowKeepsOnlyTheFocusRowSelected) {
  // The first style selects single records and the second adds multiple selection. Both must end
  // with the same one row.
  for (const DWORD style : {DWORD(RECSELECT_GRID_STYLE), DWORD(RECSELECT_GRID_STYLE | GRID_MULTIROWSELECT)}) {
    SCOPED_TRACE(style);
    auto* source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
    source->SetAutoNewRow(false);
    vydmGridWnd grid(nullptr, 1, vydmControlAttribs(0, 0, 300, 200), vydmGridAttribs(style | GRID_DELETE_DATABUFFER),
                     source);
    grid.AddColumn(nullptr, vydmGridColAttribs("Number", 4, 6, 0));
    grid.Refresh();
    QItemSelectionModel* selection = grid.ImplWindow()->selectionModel();
    const QAbstractItemModel* model = grid.ImplWindow()->model();
    ASSERT_GT(model->rowCount(), 2);
    // The next two calls leave row index 2 selected and the focus row not, the reverse of what
    // must hold after the move. A selection kept by index would therefore be noticed.
    selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(source->FocusRow(), 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    source->PageDown();
    vydmSelectionList rows;
    grid.GetSelectedRows(rows);
    ASSERT_EQ(rows.Count(), 1);
    bool reached = false;
    ASSERT_TRUE(rows.GotoFirst(reached));
    EXPECT_TRUE(reached);
    // The focus is on the top row of the second window: with 8 rows showing, that is row 9.
    EXPECT_EQ(source->ColValue(0), QString::number(model->rowCount() + 1));
  }
}

TEST_F(BufferedSourceTest, ALockedGridIgnoresChangesUntilUnlocked) {
  auto* source = new vydmStringMemDataSource(0, {"A"}, {}, "n");
  vydmGridWnd grid(nullptr, 1, vydmControlAttribs(0, 0, 200, 200), vydmGridAttribs(GRID_DELETE_DATABUFFER), source);
  grid.LockUpdate(true);
  EXPECT_TRUE(grid.IsLockUpdate());
  source->AppendRow({"one"});
  EXPECT_EQ(grid.ImplWindow()->model()->rowCount(), 0);
  // Unlocking alone catches the grid up with the row appended meanwhile; no Refresh is called.
  grid.LockUpdate(false);
  EXPECT_EQ(grid.ImplWindow()->model()->rowCount(), 1);
}

}  // namespace

// The fixture can still be used below the end of its unnamed namespace, as its names stay visible
// through the rest of the file.
TEST_F(BufferedSourceTest, AKeyOfAnIndexThatRepeatsKeysIsFoundWhereItStandsWithoutReadingTheRowsBefore) {
  vydmBufferedFileDataSource source(RowsQuery(objects, 1), nullptr);
  source.SetWindowSize(3);
  source.SetAutoNewRow(false);
  int fetched = 0;
  vydmCallbackMgr callbacks;
  // The call-back runs as rows are read, and returning 0 keeps the row, so it can count reads
  // without changing the result.
  callbacks.SetRowCallback(source.NodeLabel(), vydmCB_ROWFETCH, [&fetched](vydmCallbackInfo*) {
    ++fetched;
    return 0;
  });
  source.SetCallbacks(0, &callbacks, 0);
  const int name = source.IndexForColumn("NAME");
  source.SetFindValue(name, "Name 00020");
  ASSERT_TRUE(source.FindGE());
  EXPECT_EQ(source.ColValue(0), "20");
  // Three rows fill the window, and the limit leaves room for one more read. A scan from the first
  // row would have needed at least 20 reads to reach the key.
  EXPECT_LE(fetched, 4);  // the window from the key on, not the 19 rows before it
  // Another case is still found (by a scan): names compare without case.
  source.SetFindValue(name, "NAME 00007");
  ASSERT_TRUE(source.FindGE());
  EXPECT_EQ(source.ColValue(0), "7");
}

TEST_F(BufferedSourceTest, TheRowFetchCallBackLeavesRowsOutOfEveryWindow) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetWindowSize(4);
  source.SetAutoNewRow(false);
  vydmCallbackMgr callbacks;
  // Only the rows whose city is "City 3" stay.
  callbacks.SetRowCallback(source.NodeLabel(), vydmCB_ROWFETCH, [](vydmCallbackInfo* info) {
    return info->fetched && info->fetched->value(2) == "City 3" ? 0 : 1;
  });
  source.SetCallbacks(0, &callbacks, 0);
  ASSERT_TRUE(source.MoveToTop());
  // The window has room for four rows, but only three pass, so the source has to read on to the
  // end of the file to know that there are no more.
  EXPECT_EQ(source.NumRows(), 3);  // 3, 13 and 23
  EXPECT_EQ(source.RowValue(0, 0), "3");
  EXPECT_EQ(source.RowValue(2, 0), "23");
  ASSERT_TRUE(source.FetchNext());
  ASSERT_TRUE(source.FetchNext());
  EXPECT_FALSE(source.FetchNext());  // the rows after 23 are all left out
  EXPECT_EQ(source.ColValue(0), "23");
  // The bottom is the last row that passes, 23, and not the file's last row, 25.
  source.MoveToBottom();
  EXPECT_EQ(source.ColValue(0), "23");
}

TEST_F(BufferedSourceTest, AConditionOrARangeLimitsTheRowsReadAgain) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetAutoNewRow(false);
  xc_init_def setup;
  setup.fileNum = source.File().FileNum();
  setup.table = kRowsTable;
  const short condition = xc_init_conditions(setup, true);
  ASSERT_NE(condition, 0);
  ASSERT_EQ(xc_put_conditions(condition, vyioConditionList(kRowsTable, "CITY", XC_EQ, vyioValue::FromText(QStringLiteral("City 5")))), 0);
  ASSERT_EQ(source.AttachCondition(condition), 0);
  // Requery makes the source read its rows again under the condition just attached.
  source.Requery();
  ASSERT_TRUE(source.MoveToTop());
  EXPECT_EQ(source.NumRows(), 3);  // 5, 15, 25
  // A found row has rows above it only when one passes the condition.
  struct Case {
    const char* key;
    const char* found;
    bool rowsAbove;
  };
  // Key 2 moves on to 5, the first row that passes, and rows 1 to 4 do not count as lying above
  // it. Key 6 moves on to 15, which has 5 above it.
  for (const Case& test : {Case{"5", "5", false}, Case{"2", "5", false}, Case{"6", "15", true}, Case{"25", "25", true}}) {
    source.SetFindValue(0, test.key);
    ASSERT_TRUE(source.FindGE()) << test.key;
    EXPECT_EQ(source.ColValue(0), test.found) << test.key;
    EXPECT_EQ(source.CanMoveUp(), test.rowsAbove) << test.key;
  }
  // The source lets go of the condition before the condition itself is ended. The next move to the
  // top then reads all 25 rows again.
  ASSERT_EQ(source.DetachCondition(condition), 0);
  (void)xc_term_conditions(condition, true);
  ASSERT_TRUE(source.MoveToTop());
  EXPECT_EQ(source.NumRows(), 25);
}

TEST_F(BufferedSourceTest, ABookmarkTakesTheSourceBackToItsRowAfterAFind) {
  vydmBufferedFileDataSource source(RowsQuery(objects), nullptr);
  source.SetWindowSize(5);
  source.SetAutoNewRow(false);
  source.SetFindValue(0, "8");
  ASSERT_TRUE(source.FindGE());
  const std::unique_ptr<vydmBookmark> mark = source.GetFocusRowBookmark();
  ASSERT_TRUE(mark);
  source.SetFindValue(0, "22");
  ASSERT_TRUE(source.FindGE());
  // The second search left rows 22 to 25 in the window, so row 8 has to be read again from the
  // file and cannot be found among the rows held.
  ASSERT_TRUE(source.GoToBookmark(*mark, false));
  EXPECT_EQ(source.ColValue(0), "8");
  // An index of -1 takes the focus off every row, and with no focus row the bookmark is a null
  // pointer.
  source.SetFocus(-1, 0, true);
  EXPECT_FALSE(source.GetFocusRowBookmark());
}

TEST(StringMemSourceTest, ANewRowTakesTheDefaultsWhilePrefillsAreOnAndRowEventsAreCalledBack) {
  vydmStringMemDataSource source(1, {"JOB", "NOTE"}, {"", ""}, "Doc");
  std::vector<int> items;
  vydmCallbackMgr callbacks;
  // One function serves three row events and notes which one it was called for.
  for (int item : {vydmCB_ROWNEW, vydmCB_ROWSAVED, vydmCB_ROWREAD}) {
    callbacks.SetRowCallback("Doc", item, [&items](vydmCallbackInfo* info) {
      items.push_back(info->item);
      return 0;
    });
  }
  source.SetCallbacks(0, &callbacks, 0);
  source.SetDefault(0, "17");
  source.MoveToBottom();
  EXPECT_EQ(source.NewValueAsString(0), "");  // prefills off
  source.SetNeedNewRowPrefills(true);
  // The default of 17 was already set at the first move, so the setting alone makes the
  // difference. Moving to the bottom again opens a new row that takes it.
  source.MoveToBottom();
  EXPECT_EQ(source.NewValueAsString(0), "17");
  // Values filled in from defaults do not count as a change by the user, yet the row can still be
  // saved.
  EXPECT_FALSE(source.IsRowChanged());
  ASSERT_EQ(source.SaveRow(), 0);
  // Only the presence of each event is checked, not its order or count, because moving to the
  // bottom twice may report a new row more than once.
  EXPECT_NE(std::find(items.begin(), items.end(), vydmCB_ROWNEW), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), vydmCB_ROWSAVED), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), vydmCB_ROWREAD), items.end());
}
