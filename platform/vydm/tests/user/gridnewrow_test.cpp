// The new row of a grid edited in place, as a person meets it: however a
// typed new row is written (Up, also with no row above it; Down; a click on
// another row; Tab past its last cell; a click below the rows) it is on file
// and a new row shows under it at once; and a click below the rows ends the
// edit of the row being edited, so that what is typed next lands in the new
// row and never in a row the person did not pick.  Escape after a write has
// nothing to take back.
#include "../gridfixture.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/grid.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTableView>

#include <functional>

using namespace vydmtest;
namespace user = vytest::user;

namespace {

// The rows on file, each "name|city", in the order of their numbers (a row
// made in the grid has none: it comes first).
QStringList StoredRows() {
  vyioDataFile file;
  if (file.OpenOrCreatePrenamed("GRD") != vyioStatus::Success) return {"no file"};
  vyAlpha name;
  vyAlpha city;
  vyioCursor cursor(file, kRowsTable, 0);
  cursor.AttachColumn("NAME", name);
  cursor.AttachColumn("CITY", city);
  QStringList rows;
  for (vyioStatus::Status status = cursor.FetchFirst(); status == vyioStatus::Success; status = cursor.FetchNext()) {
    rows << name.Value() + QLatin1Char('|') + city.Value();
  }
  return rows;
}

class GridNewRowTest : public ::testing::Test {
 public:  // the ways of the tables below act through these
  // The window with the grid over `rows` rows on file, on its new row.
  void Open(int rows) {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    FillRows(rows);
    window.resize(420, 300);
    windowWnd.Attach(&window);
    source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 300, vydmControlAttribs(10, 10, 400, 280),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
    for (const char* column : {"NAME", "CITY"}) {
      grid->AddColumn(new vydmEditLine(grid.get(), 201, {}, vydmDEXProxy(source, source->IndexForColumn(column))),
                      vydmGridColAttribs(column, 8, 14, 32512, 0x241, 0xFFFFFF));
    }
    (void)source->MoveToBottom(0, true, false);
    ASSERT_TRUE(user::ShowActive(&window));
    ClickCell(source->FocusRow(), 0);
    ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
  }
  void TearDown() override {
    grid.reset();
    windowWnd.Detach();
  }

  QTableView* View() const { return grid->ImplWindow(); }
  void ClickCell(int row, int column) {
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, column)).center());
  }
  // A click in the empty space under the rows the grid shows, under a column.
  void ClickBelowTheRows(int column = 0) {
    const int last = View()->model()->rowCount() - 1;
    const QRect lastRow = View()->visualRect(View()->model()->index(last, column));
    ASSERT_LT(lastRow.bottom() + lastRow.height(), View()->viewport()->height()) << "room below the rows";
    user::Click(View()->viewport(), QPoint(lastRow.center().x(), lastRow.bottom() + lastRow.height()));
  }
  bool EditorHasFocus() const {
    CWnd* control = grid->ColumnControl(grid->ActiveColumn());
    QWidget* focus = user::FocusWidget();
    return control && focus && (focus == control->GetSafeHwnd() || control->GetSafeHwnd()->isAncestorOf(focus));
  }
  // The rows the view shows, and the empty new row (or its line) under them.
  int ShownRows() const { return View()->model()->rowCount(); }
  bool EndsWithAnEmptyNewRow() const {
    const int last = ShownRows() - 1;
    return last >= 0 && (grid->ShowsNewRowLine() || source->IsNewRow()) && grid->CellText(last, 0).isEmpty() &&
           (last >= source->NumRows() || (source->IsNewRow() && source->FocusRow() == last && !source->IsRowChanged()));
  }

  QWidget window;
  CWnd windowWnd;
  vydmObjectManager objects;
  vydmBufferedFileDataSource* source = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
};

struct Write {
  const char* how;
  int rowsOnFile;
  std::function<void(GridNewRowTest&)> act;
};

TEST_F(GridNewRowTest, EveryWayOfWritingANewRowShowsTheNextNewRowUnderIt) {
  const Write writes[] = {
      {"Up", 2, [](GridNewRowTest&) { user::Key(Qt::Key_Up); }},
      {"Up with no row above", 0, [](GridNewRowTest&) { user::Key(Qt::Key_Up); }},
      {"Down", 2, [](GridNewRowTest&) { user::Key(Qt::Key_Down); }},
      {"a click on another row", 2, [](GridNewRowTest& test) { test.ClickCell(0, 1); }},
      {"Tab past the last cell",
       2,
       [](GridNewRowTest&) {
         user::Key(Qt::Key_Tab);
         user::Key(Qt::Key_Tab);
       }},
      {"a click below the rows", 2, [](GridNewRowTest& test) { test.ClickBelowTheRows(); }},
      {"a click below the rows with no row above", 0, [](GridNewRowTest& test) { test.ClickBelowTheRows(); }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.how);
    Open(write.rowsOnFile);
    user::Type(QStringLiteral("N-5"));
    write.act(*this);
    EXPECT_TRUE(StoredRows().contains(QStringLiteral("N-5|"))) << StoredRows().join(u' ').toStdString();
    EXPECT_EQ(ShownRows(), write.rowsOnFile + 2) << "the rows on file and the new row";
    EXPECT_TRUE(EndsWithAnEmptyNewRow());
    TearDown();
  }
}

// A row written where it is edited (Up with no row above it) keeps what was
// written: Escape in its cell then has nothing to take back.
TEST_F(GridNewRowTest, EscapeAfterARowIsWrittenTakesNothingBack) {
  Open(0);
  user::Type(QStringLiteral("N-5"));
  user::Key(Qt::Key_Up);
  ASSERT_EQ(StoredRows(), QStringList{"N-5|"});
  ASSERT_TRUE(EditorHasFocus());
  user::Key(Qt::Key_Escape);
  EXPECT_EQ(grid->CellText(0, 0), "N-5");
  EXPECT_EQ(source->NewValueAsString(source->IndexForColumn("NAME")), "N-5");
  EXPECT_FALSE(source->IsRowChanged());
}

// Up in a new row with nothing typed and no row above goes nowhere: the new
// row stays, and takes what is typed next.
TEST_F(GridNewRowTest, UpInAnUntypedNewRowWithNoRowAboveKeepsIt) {
  Open(0);
  user::Key(Qt::Key_Up);
  EXPECT_TRUE(source->IsNewRow());
  EXPECT_TRUE(EditorHasFocus());
  user::Type(QStringLiteral("N-6"));
  user::Key(Qt::Key_Down);
  EXPECT_EQ(StoredRows(), QStringList{"N-6|"});
}

// Whatever the row being edited holds, typing after a click below the rows
// goes to the new row's cell of the column clicked under; the row left is
// written when it was changed.
TEST_F(GridNewRowTest, TypingAfterAClickBelowTheRowsGoesToTheNewRow) {
  const struct {
    const char* row;
    const char* typed;  // into the row's city before the click
    int under;          // the column clicked under
    QStringList stored;
  } cases[] = {
      {"an unchanged row, under its column", "", 1, {"|K-4", "Name 00001|City 1", "Name 00002|City 2"}},
      {"a changed row, under its column", " ducts", 1, {"|K-4", "Name 00001|City 1 ducts", "Name 00002|City 2"}},
      {"an unchanged row, under another column", "", 0, {"K-4|", "Name 00001|City 1", "Name 00002|City 2"}},
      {"a changed row, under another column", " ducts", 0, {"K-4|", "Name 00001|City 1 ducts", "Name 00002|City 2"}},
  };
  for (const auto& edited : cases) {
    SCOPED_TRACE(edited.row);
    Open(2);
    ClickCell(0, 1);
    ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus() && source->FocusRow() == 0; }));
    user::Key(Qt::Key_End);
    user::Type(QString::fromLatin1(edited.typed));
    ClickBelowTheRows(edited.under);
    EXPECT_TRUE(user::WaitFor(
        [this, &edited] { return source->IsNewRow() && grid->ActiveColumn() == edited.under && EditorHasFocus(); }));
    // The new row shows as the row being edited.
    const QModelIndexList selected = View()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), source->FocusRow());
    user::Type(QStringLiteral("K-4"));
    EXPECT_EQ(grid->CellText(0, 1), QString::fromLatin1("City 1") + QString::fromLatin1(edited.typed));
    user::Key(Qt::Key_Up);
    EXPECT_EQ(StoredRows(), edited.stored);
    TearDown();
  }
}

}  // namespace
