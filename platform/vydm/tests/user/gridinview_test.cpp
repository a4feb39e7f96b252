// A grid's current cell, and its editor, stay in view whatever moves them,
// in a grid wider than its window: Tab past the last column shown,
// Shift+Tab back, the arrow keys after the view was scrolled away by hand
// (also where the window reads on under a focus row that keeps its place),
// the active cell made active again after such a scroll, a click on a
// half-shown cell, a row saved and the new row after it, and
// Home, End, the arrows, Page Down and Ctrl+Home in a list without editors
// that holds more rows than it shows.  A cell's drop-down
// opens beside its cell and on the screen, above or to the left of it where
// the screen ends below or at the right.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <functional>

#include "testsupport/inview.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"
#include "vydm/bufferedfile.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"

namespace user = vytest::user;

namespace {

constexpr short kTasksTable = 1;
const vyioFileSpec kTasksSpec{"GRV", 1, 0};
const QStringList kTaskColumns{"NAME", "NOTE", "DUE", "KIND", "CODE", "PLACE"};

void DeclareTasks() {
  vyioFileDecl decl;
  decl.code = "GRV";
  decl.baseName = "gridtasks";
  vyioTableDecl table;
  table.number = kTasksTable;
  table.name = "TASKS";
  for (const QString& column : kTaskColumns)
    table.columns.push_back(vyioColumnDecl::Alpha(column, 40).Describe(column));
  table.indexes = {{0, {"NAME"}, true}};
  decl.tables = {table};
  vyioFileKinds::Declare(decl);
}

void WriteTasks(int count) {
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("GRV"), vyioStatus::Success);
  std::vector<vyAlpha> fields(static_cast<size_t>(kTaskColumns.size()));
  vyioCursor cursor(file, kTasksTable, 0);
  for (int column = 0; column < kTaskColumns.size(); ++column) {
    cursor.AttachColumn(kTaskColumns[column], fields[static_cast<size_t>(column)]);
  }
  for (int task = 1; task <= count; ++task) {
    cursor.Initialize();
    fields[0] = QStringLiteral("Task %1").arg(task);
    fields[1] = QStringLiteral("Note %1").arg(task);
    ASSERT_EQ(cursor.Insert(), vyioStatus::Success);
  }
}

QRect OnScreen(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// A window narrower than its grid: an edited grid over a data file's rows
// (each column's control of another kind, as the logs' grids have them) and
// a list without editors (as a picker's).
class GridInViewTest : public ::testing::Test {
 public:  // the moves of the tables below act through these
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    DeclareTasks();
    WriteTasks(12);  // more than the grid shows
    window.resize(420, 420);
    windowWnd.Attach(&window);
    vydmQuery* query = objects.NewQuery(QStringLiteral("Tasks"));
    query->SetRoot(objects.Table("GRV", kTasksTable), kTasksSpec, 0);
    query->Root()->SetStyle(1);
    for (const QString& column : kTaskColumns) query->Root()->AddColumn(new vydmTableColumnQueryColumn(column, 1));
    source = new vydmBufferedFileDataSource(query, nullptr);
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 300, vydmControlAttribs(10, 10, 400, 200),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
    const auto place = [this](const char* column) { return vydmDEXProxy(source, source->IndexForColumn(column)); };
    codes.AppendRow({"A-1", "Anchors"});
    codes.AppendRow({"B-2", "Bolts"});
    codeList = new vydmGridWnd(grid.get(), 0, vydmControlAttribs(0, 0, 200, 120, WS_POPUP), vydmGridAttribs(), &codes);
    auto* code = new vydmDBComboBox(grid.get(), 205, {}, place("CODE"), codeList);
    code->ImplControl()->SetDisplayColumn(QStringLiteral("CODE"));
    AddColumn(new vydmEditLine(grid.get(), 201, {}, place("NAME")), "Name", 16);
    AddColumn(new vydmMultiLineEditCombo(grid.get(), 202, {}, place("NOTE"), 40), "Note", 22);
    AddColumn(new vydmCalendarCombo(grid.get(), 203, {}, place("DUE")), "Due", 14);
    AddColumn(new vydmCustomListDropdownCtrl(
                  grid.get(), 204, {},
                  new vydmDEXtoDSChoiceCol(source, source->IndexForColumn("KIND"), {"Open", "Closed", "On Hold", ""})),
              "Kind", 14);
    AddColumn(code, "Code", 14);
    AddColumn(new vydmEditLine(grid.get(), 206, {}, place("PLACE")), "Place", 20);
    grid->Refresh();

    for (int row = 1; row <= 10; ++row) {  // more than the list shows
      QStringList values;
      for (int column = 1; column <= 8; ++column) values << QStringLiteral("Item %1.%2").arg(row).arg(column);
      items.AppendRow(values);
    }
    list = std::make_unique<vydmGridWnd>(&windowWnd, 301, vydmControlAttribs(10, 230, 400, 150), vydmGridAttribs(),
                                         &items);
    for (int column = 0; column < 8; ++column) {
      list->AddColumn(nullptr, vydmGridColAttribs(QStringLiteral("Column %1").arg(column + 1), 4, 14, column));
    }
    ASSERT_TRUE(user::ShowActive(&window));
    ASSERT_GT(TotalWidth(grid.get()), View()->viewport()->width()) << "the grid is wider than its window";
  }
  void TearDown() override {
    list.reset();
    grid.reset();
    delete codeList;
    windowWnd.Detach();
  }

  void AddColumn(CWnd* control, const char* heading, int width) {
    grid->AddColumn(control, vydmGridColAttribs(heading, 8, width, 32512, 0x241, 0xFFFFFF));
  }
  static int TotalWidth(vydmGridWnd* of) {
    int width = 0;
    for (int column = 0; column < of->NumColumns(); ++column) width += of->ColumnPixelWidth(column);
    return width;
  }
  QTableView* View() const { return grid->ImplWindow(); }
  QRect CellRect(int column) const { return View()->visualRect(View()->model()->index(source->FocusRow(), column)); }
  QWidget* Editor() const {
    CWnd* control = grid->ColumnControl(grid->ActiveColumn());
    return control ? control->GetSafeHwnd() : nullptr;
  }
  void ClickCell(int row, int column) {
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, column)).center());
  }
  // The active cell and its editor lie inside the grid's viewport.
  void ExpectActiveCellInView(const QString& after) const {
    SCOPED_TRACE(after.toStdString());
    ASSERT_GE(grid->ActiveColumn(), 0);
    const QRect port = View()->viewport()->rect();
    EXPECT_TRUE(vytest::LiesInside(CellRect(grid->ActiveColumn()), port))
        << "the active cell (" << grid->ActiveColumnId().toStdString() << ")";
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->isVisible()) << "its editor shows";
    EXPECT_TRUE(vytest::LiesInside(Editor()->geometry(), port)) << "its editor";
  }

  QWidget window;
  CWnd windowWnd;
  vydmObjectManager objects;
  vydmBufferedFileDataSource* source = nullptr;
  vydmStringMemDataSource codes{0, {"CODE", "DESC"}, {}, "codes"};
  vydmGridWnd* codeList = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
  vydmStringMemDataSource items{0, {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"}, {}, "items"};
  std::unique_ptr<vydmGridWnd> list;
};

struct Move {
  const char* name;
  std::function<void(GridInViewTest&)> act;
};

TEST_F(GridInViewTest, TheActiveCellAndItsEditorStayInViewWhateverMovesThem) {
  const int columns = grid->NumColumns();
  const auto tabToTheEnd = [columns](GridInViewTest& test) {
    for (int column = 1; column < columns; ++column) {
      user::Key(Qt::Key_Tab);
      test.ExpectActiveCellInView(QStringLiteral("Tab to %1").arg(test.grid->ActiveColumnId()));
    }
  };
  const auto toTheNewRow = [this] {
    for (int row = 0; row < 30 && !source->IsNewRow(); ++row) user::Key(Qt::Key_Down);
    ASSERT_TRUE(source->IsNewRow());
  };
  const Move moves[] = {
      {"Tab past the last column shown", tabToTheEnd},
      {"Shift+Tab back to the first column",
       [&](GridInViewTest& test) {
         tabToTheEnd(test);
         for (int column = columns - 2; column >= 0; --column) {
           user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
           test.ExpectActiveCellInView(QStringLiteral("Shift+Tab to %1").arg(test.grid->ActiveColumnId()));
         }
       }},
      {"Down and Up after the view was scrolled away by hand",
       [&](GridInViewTest& test) {
         tabToTheEnd(test);
         vytest::ScrollToLeftByHand(test.View());
         user::Key(Qt::Key_Down);
         test.ExpectActiveCellInView("Down");
         vytest::ScrollToLeftByHand(test.View());
         user::Key(Qt::Key_Up);
         test.ExpectActiveCellInView("Up");
       }},
      {"Down at the window's last row, the view scrolled away by hand",
       [&](GridInViewTest& test) {
         tabToTheEnd(test);
         // The focus row stays the window's last as the window reads on.
         for (int row = 0; row < 12 && test.source->FocusRow() < test.source->NumRows() - 1; ++row) {
           user::Key(Qt::Key_Down);
         }
         ASSERT_FALSE(test.source->IsAtEnd()) << "rows after the window";
         vytest::ScrollToLeftByHand(test.View());
         const int place = test.source->FocusRow();
         user::Key(Qt::Key_Down);
         ASSERT_EQ(test.source->FocusRow(), place) << "the window moved, not the focus row's place in it";
         test.ExpectActiveCellInView("Down");
       }},
      {"the active cell made active again, the view scrolled away by hand",
       [&](GridInViewTest& test) {
         tabToTheEnd(test);
         vytest::ScrollToLeftByHand(test.View());
         // As a window sends the person back to a cell that a check refused
         // (a value its column cannot keep): the cell the keys are in.
         ASSERT_TRUE(test.grid->SetActiveCell(test.grid->ActiveColumnId()));
         test.ExpectActiveCellInView("SetActiveCell");
       }},
      {"a click on a half-shown cell",
       [](GridInViewTest& test) {
         const int half = vytest::HalfShownColumn(test.View(), test.source->FocusRow());
         ASSERT_GE(half, 0) << "a column shows in part";
         user::Click(test.View()->viewport(),
                     test.CellRect(half).intersected(test.View()->viewport()->rect()).center());
         ASSERT_EQ(test.grid->ActiveColumn(), half);
         test.ExpectActiveCellInView("the click");
       }},
      {"a row saved with Tab past its end, and the new row after it",
       [&](GridInViewTest& test) {
         toTheNewRow();
         user::Type("Task 99");
         tabToTheEnd(test);
         user::Key(Qt::Key_Tab);
         ASSERT_TRUE(test.source->IsNewRow());
         ASSERT_EQ(test.grid->ActiveColumnId(), "NAME");
         test.ExpectActiveCellInView("the save");
       }},
      {"the new row reached with Down, scrolled away by hand",
       [&](GridInViewTest& test) {
         tabToTheEnd(test);
         vytest::ScrollToLeftByHand(test.View());
         toTheNewRow();
         test.ExpectActiveCellInView("Down onto the new row");
       }},
      {"the new row of a grid whose rows just fill it above its scroll bar",
       [&](GridInViewTest& test) {
         QTableView* view = test.View();
         const int rows = 5;
         const int height = view->horizontalHeader()->sizeHint().height() + 2 * view->frameWidth() +
                            rows * view->verticalHeader()->defaultSectionSize() + 2;
         test.grid->MoveWindow(10, 10, 400, height);
         toTheNewRow();
         test.ExpectActiveCellInView("Down onto the new row");
         test.grid->MoveWindow(10, 10, 400, 200);
       }},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    vytest::ScrollToLeftByHand(View());
    // The first row's first cell, through its second: a click on the view's
    // current cell (the first) does not make it active.
    ClickCell(0, 1);
    ASSERT_TRUE(user::WaitFor([&] {
      QWidget* focus = user::FocusWidget();
      return Editor() && focus && (focus == Editor() || Editor()->isAncestorOf(focus));
    }));
    user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(grid->ActiveColumnId(), "NAME");
    move.act(*this);
    // What was typed is dropped, so that the next move starts from the rows as they were.
    if (source->IsNewRow() && source->IsRowChanged()) (void)source->RevertRow(0, true);
  }
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "grid-active-cell-in-view.png"));
}

TEST_F(GridInViewTest, TheCurrentCellOfAListWithoutEditorsStaysInViewUnderTheKeys) {
  QTableView* view = list->ImplWindow();
  const auto expectCurrentInView = [view](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_TRUE(vytest::LiesInside(view->visualRect(view->currentIndex()), view->viewport()->rect()))
        << "the current cell";
  };
  user::Click(view->viewport(), view->visualRect(view->model()->index(0, 0)).center());
  ASSERT_TRUE(user::WaitFor([view] { return user::FocusWidget() == view; }));
  user::Key(Qt::Key_End);
  ASSERT_EQ(view->currentIndex().column(), 7);
  expectCurrentInView("End");
  user::Key(Qt::Key_Home);
  ASSERT_EQ(view->currentIndex().column(), 0);
  expectCurrentInView("Home");
  for (int column = 1; column < 8; ++column) {
    user::Key(Qt::Key_Right);
    expectCurrentInView("Right");
  }
  vytest::ScrollToLeftByHand(view);
  user::Key(Qt::Key_Down);
  expectCurrentInView("Down");
  // The moves the source makes itself: to the last row and back to the first.
  user::Key(Qt::Key_PageDown);
  ASSERT_EQ(view->currentIndex().row(), items.NumRows() - 1);
  expectCurrentInView("Page Down");
  user::Key(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(view->currentIndex().row(), 0);
  expectCurrentInView("Ctrl+Home");
}

// Where each kind of cell drop-down opens: beside its cell, whole on the
// screen; with the window at the screen's bottom right corner, above the
// cell and leftwards from its right edge.
TEST_F(GridInViewTest, ACellsDropDownOpensBesideItsCellOnTheScreen) {
  struct Drop {
    const char* column;
    std::function<QPoint(QWidget*)> button;
    std::function<QWidget*(CWnd*)> popup;
  };
  const auto arrow = [](QWidget* editor) {
    auto* button = editor->findChild<QToolButton*>();
    return button ? button->mapTo(editor, button->rect().center()) : QPoint();
  };
  const auto popupOf = [](CWnd* control) -> QWidget* {
    for (QWidget* child : control->GetSafeHwnd()->findChildren<QWidget*>()) {
      if (child->windowType() == Qt::Popup && child->isVisible()) return child;
    }
    return nullptr;
  };
  const Drop drops[] = {
      {"NOTE", arrow, popupOf},
      {"DUE", arrow, popupOf},
      {"KIND", [](QWidget* editor) { return QPoint(editor->width() - 6, editor->height() / 2); },
       [](CWnd* control) -> QWidget* {
         QWidget* list = dynamic_cast<vydmCustomListDropdownCtrl*>(control)->ImplWindow()->view()->window();
         return list->isVisible() ? list : nullptr;
       }},
      {"CODE", arrow, popupOf},
  };
  const QRect screen = window.screen()->availableGeometry();
  for (const bool cornered : {false, true}) {
    if (cornered) {
      // The window at the screen's bottom right corner, its grid's right
      // end at the screen's edge.
      window.resize(screen.width() / 3, 240);
      window.move(screen.right() - window.frameGeometry().width() + 1,
                  screen.bottom() - window.frameGeometry().height() + 1);
      ASSERT_TRUE(user::WaitFor([&] {
        return screen.contains(window.frameGeometry()) && window.frameGeometry().right() >= screen.right() - 2;
      }));
      grid->MoveWindow(10, 10, window.width() - 20, window.height() - 20);
    }
    for (const Drop& drop : drops) {
      SCOPED_TRACE(std::string(drop.column) + (cornered ? " at the screen's corner" : ""));
      vytest::ScrollToLeftByHand(View());
      ClickCell(grid->DisplayRows() - 1, 0);
      for (int cell = 0; cell < grid->NumColumns() && grid->ActiveColumnId() != drop.column; ++cell) {
        user::Key(Qt::Key_Tab);
      }
      ASSERT_EQ(grid->ActiveColumnId(), drop.column);
      ExpectActiveCellInView("Tab");
      CWnd* control = grid->ColumnControl(grid->ActiveColumn());
      QWidget* editor = control->GetSafeHwnd();
      user::Click(editor, drop.button(editor));
      ASSERT_TRUE(user::WaitFor([&] { return drop.popup(control) != nullptr; }));
      const QRect popup = drop.popup(control)->frameGeometry();
      const QRect cell = OnScreen(editor);
      EXPECT_TRUE(vytest::LiesInside(popup, screen)) << "on the screen";
      EXPECT_TRUE(vytest::LiesBeside(popup, cell));
      // Below the cell where the screen has room for it, else above.
      const bool below = popup.top() > cell.top();
      EXPECT_EQ(below, cell.bottom() + popup.height() <= screen.bottom()) << "the drop-down is on the side with room";
      // From the cell's left edge where the screen has room, else to its right edge.
      const bool fromLeft = cell.left() + popup.width() <= screen.right() + 1;
      EXPECT_LE(std::abs(fromLeft ? popup.left() - cell.left() : popup.right() - cell.right()), 3)
          << "the drop-down " << vytest::RectText(popup) << " at the edge of the cell " << vytest::RectText(cell)
          << " that has room";
      user::Key(Qt::Key_Escape);
      ASSERT_TRUE(user::WaitFor([&] { return drop.popup(control) == nullptr; }));
    }
  }
}

}  // namespace
