// A window's spare view of its drop-down lists: a pop-up grid that goes
// leaves its view to its window, and the next pop-up grid made under the
// window takes it, as if new; a view that is not as the grid set it up is
// not kept, and the spare goes with its window.

#include "testsupport/testenv.h"
#include "vydm/controls.h"
#include "vydm/gridviewshelf.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemDelegate>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The shelf keeps views of pop-up grids only; a grid made as a child window, tried in the cases
// below, takes its view with it.
constexpr DWORD kPopupStyle = WS_POPUP | WS_BORDER;

// A top-level window with its object.
struct Window {
  Window() {
    wnd.Attach(&widget);
    widget.resize(420, 300);
  }
  // The object lets go of the widget before either is destroyed; the members then go in reverse
  // order, wnd before widget.
  ~Window() { wnd.Detach(); }
  QWidget widget;
  CWnd wnd;
};

// A drop-down grid of 30 rows and three columns under a parent.
std::unique_ptr<vydmGridWnd> MakeList(CWnd* parent, DWORD style = kPopupStyle) {
  // The source is handed to the grid, which is made with GRID_DELETE_DATABUFFER, so callers hold
  // only the grid and reach the rows through DataSource().
  auto* list = new vydmStringMemDataSource(0, {"CODE", "NAME", "CITY"}, {}, "List");
  // Keeps the list at exactly its 30 rows, with no new-row line at the end.
  list->SetAutoNewRow(false);
  // Codes are not padded, and row indexes start at 0, so index 3 holds "C4"; the checks on picked
  // rows rely on that offset.
  for (int n = 1; n <= 30; ++n) list->AppendRow({QString("C%1").arg(n), QString("Name %1").arg(n), "City"});
  auto grid = std::make_unique<vydmGridWnd>(
      parent, 0, vydmControlAttribs(0, 0, 260, 150, style),
      vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_SHRINKTOFIT | GRID_DELETE_DATABUFFER, STD_GRIDCOL_STYLE, 0), list);
  grid->AddColumn(nullptr, vydmGridColAttribs("Code", 4, 8, 0));
  grid->AddColumn(nullptr, vydmGridColAttribs("Name", 4, 14, 1));
  grid->AddColumn(nullptr, vydmGridColAttribs("City", 4, 10, 2));
  grid->Refresh();
  return grid;
}

// The shelf belongs to the window's widget, so each window is asked about its own spare.
bool HasSpare(QWidget& window) { return vydmGridViewShelf::Of(&window)->HasSpare(); }

// What a grid's user sees of its view and what the grid set on it.
QStringList Fields(const vydmGridWnd& grid) {
  // Each property becomes a "name=value" text in a fixed order, so two grids compare as plain
  // lists and a failed comparison names the property that differs.
  const QTableView* view = grid.ImplWindow();
  const QAbstractItemModel* model = view->model();
  QStringList fields;
  auto add = [&fields](const char* name, const QVariant& value) { fields << QString("%1=%2").arg(name, value.toString()); };
  add("rows", model->rowCount());
  add("columns", model->columnCount());
  for (int column = 0; column < model->columnCount(); ++column) {
    add("width", view->columnWidth(column));
    add("hidden", view->isColumnHidden(column));
    add("heading", model->headerData(column, Qt::Horizontal, Qt::DisplayRole));
    for (int row = 0; row < model->rowCount(); ++row) add("cell", model->index(row, column).data());
  }
  add("selected", static_cast<int>(view->selectionModel()->selectedIndexes().size()));
  add("current row", view->currentIndex().row());
  add("current column", view->currentIndex().column());
  // isHidden gives the heading's own setting, whereas isVisible would also be false whenever a
  // window above it is not shown.
  add("heading shown", !view->horizontalHeader()->isHidden());
  add("row heading shown", !view->verticalHeader()->isHidden());
  add("stretch", view->horizontalHeader()->stretchLastSection());
  add("heading offset", view->horizontalHeader()->offset());
  add("selection mode", static_cast<int>(view->selectionMode()));
  add("selection behavior", static_cast<int>(view->selectionBehavior()));
  add("edit triggers", static_cast<int>(view->editTriggers()));
  add("tab keys", view->tabKeyNavigation());
  add("vertical scroll bar", static_cast<int>(view->verticalScrollBarPolicy()));
  add("horizontal scroll", view->horizontalScrollBar()->value());
  add("vertical scroll", view->verticalScrollBar()->value());
  add("size", view->size());
  add("enabled", view->isEnabled());
  add("updates", view->updatesEnabled());
  add("view hidden", view->isHidden());
  add("visible", view->isVisible());
  // Qt sets this attribute once show or hide has been called on a widget, so a taken view with a
  // leftover mark would differ from a new one even when both look hidden.
  add("explicitly shown or hidden", view->testAttribute(Qt::WA_WState_ExplicitShowHide));
  // Compared as yes or no and not as a pointer, because the two grids being compared sit under
  // different windows.
  add("under the grid's parent", view->parentWidget() == grid.GetParent()->GetSafeHwnd());
  add("control id", grid.GetDlgCtrlID());
  add("source rows", grid.DataSource()->NumRows());
  add("focus row", grid.DataSource()->FocusRow());
  return fields;
}

TEST(GridViewShelf, ATakenViewIsAsANewOneAfterTheGridBeforeLeftItsMarksOnIt) {
  Window window;
  window.widget.show();
  auto before = MakeList(&window.wnd);
  // The guarded pointer turns null if the view is deleted, so the check after the grid has gone
  // really tells whether the view survived.
  QPointer<QTableView> view = before->ImplWindow();
  view->show();
  before->SetColsLive({"CODE", "NAME"});  // the city hidden
  view->setColumnWidth(1, 600);
  // The scroll range follows the widened column only once the layout has run. Before that, setting
  // 40 could be clamped to 0 and no mark would be left to test.
  QCoreApplication::processEvents();
  view->horizontalScrollBar()->setValue(40);
  ASSERT_GT(view->horizontalScrollBar()->value(), 0);
  before->DataSource()->SetFocus(3);
  ASSERT_EQ(view->currentIndex().row(), 3);
  before->EnableWindow(FALSE);
  before.reset();
  ASSERT_TRUE(view);
  EXPECT_TRUE(HasSpare(window.widget));

  // Taking the view empties the shelf, so the same view cannot be handed to a second grid.
  auto taken = MakeList(&window.wnd);
  EXPECT_EQ(taken->ImplWindow(), view.data());
  EXPECT_FALSE(HasSpare(window.widget));
  // A second window has no spare, so its grid must build a new view. It is shown like the first,
  // because the compared fields include visibility.
  Window other;
  other.widget.show();
  auto fresh = MakeList(&other.wnd);
  ASSERT_NE(fresh->ImplWindow(), view.data());
  EXPECT_EQ(Fields(*taken), Fields(*fresh));
}

// Under the sanitizers a link left to the grid that went would be a use
// after free; here each event must reach the grid that took the view.
TEST(GridViewShelf, EventsOnATakenViewReachOnlyTheGridThatTookIt) {
  Window window;
  window.widget.show();
  // Each combo writes to a column of its own, so a pick that reached the wrong combo would show up
  // in FIRST.
  vydmStringMemDataSource form(0, {"FIRST", "SECOND"}, {"", ""}, "Form");
  form.SetAutoNewRow(false);
  form.AppendRow({"", ""});
  form.MoveToTop();
  int sortsBefore = 0;
  auto before = MakeList(&window.wnd);
  before->SetSortCallback([&sortsBefore](int, bool) { ++sortsBefore; });
  QTableView* view = before->ImplWindow();
  {
    // Opening and closing the list ties the view to this combo as well as to its grid. The block
    // ends the combo before the grid it uses goes.
    vydmDBComboBox first(&window.wnd, 11, vydmControlAttribs(5, 5, 160, 24), vydmDEXProxy(&form, 0), before.get());
    first.ImplControl()->SetDisplayColumn("CODE");
    first.DropDownGrid(true);
    first.DropDownGrid(false);
  }
  before.reset();

  auto taken = MakeList(&window.wnd);
  ASSERT_EQ(taken->ImplWindow(), view);
  int sorts = 0;
  taken->SetSortCallback([&sorts](int, bool) { ++sorts; });
  vydmDBComboBox second(&window.wnd, 12, vydmControlAttribs(5, 40, 160, 24), vydmDEXProxy(&form, 1), taken.get());
  second.ImplControl()->SetDisplayColumn("CODE");
  second.DropDownGrid(true);
  QCoreApplication::processEvents();

  // The signal is sent from the heading itself, so every handler still connected to it would run;
  // the counter of the grid that went must stay at 0.
  emit view->horizontalHeader()->sectionClicked(1);  // a click on a heading
  EXPECT_EQ(sorts, 1);
  EXPECT_EQ(sortsBefore, 0);
  // No value is checked for these two steps; they drive the resize and scroll handling, where a
  // link to the old grid would be caught as a use after free.
  view->setColumnWidth(0, 120);  // the headings resized and scrolled
  view->horizontalScrollBar()->setValue(10);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
  EXPECT_EQ(taken->DataSource()->FocusRow(), 2);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Down);
  // The click put the focus on row 2, "C3", so one Down key moves it to row 3, "C4".
  EXPECT_EQ(taken->DataSource()->ColValue(0), "C4");
  // Switching the view off and on sends it change events, one more path that must lead only to the
  // new grid.
  view->setEnabled(false);
  view->setEnabled(true);
  emit view->doubleClicked(view->model()->index(3, 0));
  EXPECT_EQ(form.NewValueAsString(1), "C4");  // picked into the second combo
  EXPECT_EQ(form.NewValueAsString(0), "");
}

// A view that is not as the grid set it up goes with its grid, as before.
TEST(GridViewShelf, AViewThatIsNotAsTheGridSetItUpIsNotKept) {
  QWidget elsewhere;
  QObject listener;
  vydmStringMemDataSource lineSource(1, {"NAME"}, {""}, "Line");
  std::unique_ptr<vydmEditLine> unowned;  // outlives the grid it edits in
  // Each case alters the view after the grid is made and before it goes. The last two change
  // nothing on the view and differ in how the grid is made, by style or by parent.
  struct Case {
    const char* what;
    std::function<void(vydmGridWnd&, QTableView&)> change;
    DWORD style = kPopupStyle;
    bool withParent = true;
  };
  const std::vector<Case> cases = {
      {"a style sheet", [](vydmGridWnd&, QTableView& view) { view.setStyleSheet("color: red"); }},
      {"a font", [](vydmGridWnd&, QTableView& view) { view.setFont(QFont("Sans", 17)); }},
      {"a palette",
       [](vydmGridWnd&, QTableView& view) {
         QPalette palette = view.palette();
         palette.setColor(QPalette::Base, Qt::yellow);
         view.setPalette(palette);
       }},
      {"a tooltip", [](vydmGridWnd&, QTableView& view) { view.setToolTip("Jobs"); }},
      {"a name", [](vydmGridWnd&, QTableView& view) { view.setObjectName("jobs"); }},
      {"sorting", [](vydmGridWnd&, QTableView& view) { view.setSortingEnabled(true); }},
      {"a delegate of its own", [](vydmGridWnd&, QTableView& view) { view.setItemDelegate(new QItemDelegate(&view)); }},
      {"a column's delegate",
       [](vydmGridWnd&, QTableView& view) { view.setItemDelegateForColumn(1, new QItemDelegate(&view)); }},
      {"a widget in a cell",
       [](vydmGridWnd&, QTableView& view) { view.setIndexWidget(view.model()->index(0, 0), new QLabel("x")); }},
      {"a column control the grid does not own",
       [&](vydmGridWnd& grid, QTableView&) {
         // The final false in AddColumn leaves the control with the test. Its parent is the grid,
         // yet it must stay alive until the grid has gone, so it is released only after
         // grid.reset() below.
         unowned = std::make_unique<vydmEditLine>(&grid, 5, vydmControlAttribs(), vydmDEXProxy(&lineSource, 0));
         grid.AddColumn(unowned.get(), vydmGridColAttribs("Name", 4, 10, 1), false);
       }},
      {"in another window", [&elsewhere](vydmGridWnd&, QTableView& view) { view.setParent(&elsewhere); }},
      {"listened to",
       [&listener](vydmGridWnd&, QTableView& view) { QObject::connect(&view, &QTableView::clicked, &listener, [] {}); }},
      {"not a pop-up", [](vydmGridWnd&, QTableView&) {}, WS_CHILD | WS_VISIBLE},
      {"a pop-up without a parent", [](vydmGridWnd&, QTableView&) {}, kPopupStyle, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A new window for each case, so no case can find a spare left by the one before.
    Window window;
    auto grid = MakeList(test.withParent ? &window.wnd : nullptr, test.style);
    QPointer<QTableView> view = grid->ImplWindow();
    test.change(*grid, *view);
    grid.reset();
    unowned.reset();
    // Checked without running events first: the view has to be gone as soon as its grid is, even
    // when it was moved under another window.
    EXPECT_FALSE(view);
    EXPECT_FALSE(HasSpare(window.widget));
  }
}

TEST(GridViewShelf, TheSpareGoesWithItsWindow) {
  // Held by pointer so that the window can be ended in the middle of the test while the view is
  // still watched.
  auto window = std::make_unique<Window>();
  auto grid = MakeList(&window->wnd);
  QPointer<QTableView> view = grid->ImplWindow();
  grid.reset();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isHidden());
  EXPECT_TRUE(HasSpare(window->widget));
  // A window keeps one spare: the one before goes.
  auto second = MakeList(&window->wnd);
  // The second grid took the spare, so the third finds the shelf empty and builds its own view. As
  // each goes in turn, the third's view replaces the second's as the spare, and the replaced one
  // is deleted.
  auto third = MakeList(&window->wnd);
  QPointer<QTableView> thirdView = third->ImplWindow();
  ASSERT_EQ(second->ImplWindow(), view.data());
  second.reset();
  third.reset();
  EXPECT_FALSE(view);
  ASSERT_TRUE(thirdView);
  window.reset();
  EXPECT_FALSE(thirdView);
}

TEST(GridViewShelf, AComboListIsShownInATakenView) {
  Window window;
  window.widget.show();
  vydmStringMemDataSource form(0, {"CODE"}, {""}, "Form");
  form.SetAutoNewRow(false);
  form.AppendRow({""});
  form.MoveToTop();
  auto before = MakeList(&window.wnd);
  QTableView* view = before->ImplWindow();
  {
    vydmDBComboBox combo(&window.wnd, 21, vydmControlAttribs(5, 5, 200, 24), vydmDEXProxy(&form, 0), before.get());
    combo.DropDownGrid(true);
    // A wider column and a focus on row 5 are the traces that the next list must not show.
    view->setColumnWidth(1, 300);
    before->DataSource()->SetFocus(5);
    combo.DropDownGrid(false);
  }
  before.reset();
  auto list = MakeList(&window.wnd);
  ASSERT_EQ(list->ImplWindow(), view);
  vydmDBComboBox combo(&window.wnd, 22, vydmControlAttribs(5, 5, 200, 24), vydmDEXProxy(&form, 0), list.get());
  combo.ImplControl()->SetDisplayColumn("CODE");
  combo.DropDownGrid(true);
  combo.Edit()->setText("C2");
  // QLineEdit sends textEdited only for a user's typing, not for setText, so the test sends it to
  // make the combo look the text up.
  emit combo.Edit()->textEdited("C2");
  // Seen while the list is open: offscreen it closes at the next events,
  // and a list closed without a pick goes back to the row it opened on.
  ASSERT_TRUE(combo.IsDroppedDown());
  // Typing does not filter the list: row 0 is still "C1", and only the focus moves, to "C2" at
  // index 1.
  EXPECT_EQ(list->CellText(0, 0), "C1");
  EXPECT_EQ(list->DataSource()->ColValue(0), "C2");
  EXPECT_EQ(view->currentIndex().row(), 1);
  EXPECT_TRUE(vytest::SaveScreenshot(view->window(), QStringLiteral("combo-list-in-a-taken-view.png")));
}

}  // namespace
