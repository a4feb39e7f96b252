// The items grid of the column designer's List page used with the mouse and
// the keyboard: a row selected by its heading is deleted with Delete (the
// automatic new row is not), also right after an item's edit was taken by
// that click; Escape takes back the edit of an item; a right click on any
// row, also the one being edited, takes the edit and offers the row's item
// menu; and however an item is taken (Up, Down, a click on another row, a
// click below the rows) the empty row for the next one shows under it.
#include "customlogs/listitemsdatasource.h"
#include "customlogs/listpropertiesdialog.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logresources.h"
#include "testsupport/menuactions.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>

namespace user = vytest::user;

namespace {

class ListItemsGridTest : public ::testing::Test {
 public:  // the takes of the table below act through these
  void SetUp() override {
    window.resize(420, 300);
    windowWnd.Attach(&window);
    {
      TallykitResources resources;
      ASSERT_TRUE(page.CreatePage(&windowWnd));
    }
    page.MoveWindow(windowWnd.GetClientRect());
    page.ShowWindow(SW_SHOW);
    for (const char* item : {"Open", "Pending", "Closed"}) column->List().AddItem(QString::fromLatin1(item));
    page.Load(*column);
    ASSERT_TRUE(user::ShowActive(&window));
  }
  void TearDown() override { windowWnd.Detach(); }

  QTableView* View() const { return page.Grid()->ImplWindow(); }
  void LoadItems(const QStringList& items) {
    column->List().Clear();
    for (const QString& item : items) column->List().AddItem(item);
    page.Load(*column);
  }
  QRect RowRect(int row) const { return View()->visualRect(View()->model()->index(row, 0)); }
  void ClickRow(int row, Qt::MouseButton button = Qt::LeftButton) {
    user::Click(View()->viewport(), RowRect(row).center(), button);
  }
  bool EditsRow(int row) {
    return user::FocusWidget() == page.EditLine()->GetSafeHwnd() && page.Items().FocusRow() == row;
  }
  void ClickHeadingOf(int row) {
    QHeaderView* headings = View()->verticalHeader();
    user::Click(headings->viewport(),
                QPoint(headings->width() / 2, headings->sectionViewportPosition(row) + headings->sectionSize(row) / 2));
  }
  QStringList Stored() {
    page.Store(*column);
    QStringList items;
    for (const QString& item : column->List().Items()) items << item;
    return items;
  }

  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope{sink};
  QWidget window;
  CWnd windowWnd;
  LogDesign design{QStringLiteral("Site Diary"), nullptr};
  LogColumn* column = design.AddColumn();
  ListPropertiesDialog page;
};

TEST_F(ListItemsGridTest, ARowSelectedByItsHeadingIsDeletedWithDeleteAndTheNewRowIsNot) {
  ASSERT_TRUE(View()->verticalHeader()->isVisible()) << "the rows have headings";
  ClickHeadingOf(1);
  ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == View(); }));
  EXPECT_EQ(page.Items().FocusRow(), 1);
  user::Key(Qt::Key_Delete);
  EXPECT_EQ(Stored(), (QStringList{"Open", "Closed"}));
  EXPECT_TRUE(page.IsModified());
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "list-items-row-deleted.png"));

  const int rows = page.Items().NumRows();
  ClickHeadingOf(rows - 1);  // the automatic new row
  ASSERT_TRUE(user::WaitFor([&] { return page.Items().FocusRow() == rows - 1; }));
  user::Key(Qt::Key_Delete);
  EXPECT_EQ(page.Items().NumRows(), rows);
  EXPECT_TRUE(page.Items().IsAutomaticNewRow(rows - 1));
  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(ListItemsGridTest, EscapeTakesBackTheEditOfAnItem) {
  user::Click(View()->viewport(), View()->visualRect(View()->model()->index(1, 0)).center());
  auto* line = qobject_cast<QLineEdit*>(page.EditLine()->GetSafeHwnd());
  ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == line; }));
  user::Key(Qt::Key_End);
  user::Type(" review");
  user::Key(Qt::Key_Escape);
  EXPECT_EQ(line->text(), "Pending");
  user::Key(Qt::Key_Return);
  EXPECT_EQ(Stored(), (QStringList{"Open", "Pending", "Closed"}));
}

// The click that takes an item's edit (on a row half in view, which the
// click brought into view) selects the row whose heading it lands on, and
// Delete deletes that row.
TEST_F(ListItemsGridTest, ARowSelectedByItsHeadingRightAfterAnEditIsDeletedWithDelete) {
  LoadItems({"Building", "Electrical", "Plumbing", "Mechanical", "Demolition", "Roofing", "Glazing", "Paving",
             "Fencing", "Other"});
  int half = -1;
  for (int row = 0; row < page.Items().NumRows() && half < 0; ++row) {
    if (RowRect(row).bottom() >= View()->viewport()->height()) half = row;
  }
  ASSERT_GT(half, 1) << "a row half in view";
  // The middle of what shows of it.
  user::Click(View()->viewport(),
              QPoint(RowRect(half).center().x(), (RowRect(half).top() + View()->viewport()->height()) / 2));
  ASSERT_TRUE(user::WaitFor([&] { return EditsRow(half); }));
  user::Key(Qt::Key_End);
  user::Key(Qt::Key_S);  // the last key before the click goes to the item's editor
  const QString edited = page.Items().NewValueAsString(0);
  const int target = half - 1;
  const QString deleted = page.Items().RowText(target);
  ClickHeadingOf(target);
  ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == View(); }));
  EXPECT_EQ(page.Items().FocusRow(), target);
  user::Key(Qt::Key_Delete);
  const QStringList stored = Stored();
  EXPECT_FALSE(stored.contains(deleted)) << stored.join(", ").toStdString();
  EXPECT_TRUE(stored.contains(edited)) << stored.join(", ").toStdString();
  EXPECT_TRUE(sink.messages.isEmpty());
}

// A right click on a row, whether its item is being edited or another's is:
// the edit is taken, the row becomes the current one, and its menu offers
// the item's commands (not the edit's own menu of text commands).
TEST_F(ListItemsGridTest, ARightClickOnAnyRowTakesTheEditAndOffersTheItemsMenu) {
  const struct {
    const char* clicked;
    int row;  // the row right-clicked, while "Pending" (row 1) is edited
  } cases[] = {{"the row being edited", 1}, {"another row", 2}};
  for (const auto& click : cases) {
    SCOPED_TRACE(click.clicked);
    LoadItems({"Open", "Pending", "Closed"});
    ClickRow(1);
    ASSERT_TRUE(user::WaitFor([&] { return EditsRow(1); }));
    user::Key(Qt::Key_End);
    user::Type(QStringLiteral(" review"));
    user::MenuSeen seen;
    user::OnNextMenu(&seen, QStringLiteral("Insert Item"));
    if (click.row == 1) {
      QWidget* editor = page.EditLine()->GetSafeHwnd();
      user::Click(editor, editor->rect().center(), Qt::RightButton);
    } else {
      ClickRow(click.row, Qt::RightButton);
    }
    EXPECT_EQ(seen.items, (QStringList{"&Insert Item", "&Delete Item", "&What's This?"}));
    EXPECT_TRUE(seen.grey.isEmpty());
    // The empty item inserted at the row, the edit taken before.
    EXPECT_EQ(page.Items().RowText(click.row), QString());
    EXPECT_TRUE(user::WaitFor([&] { return EditsRow(click.row); }));
    user::Type(QStringLiteral("Held"));
    user::Key(Qt::Key_Return);
    const QStringList expected = click.row == 1 ? QStringList{"Open", "Held", "Pending review", "Closed"}
                                                : QStringList{"Open", "Pending review", "Held", "Closed"};
    EXPECT_EQ(Stored(), expected);
  }
}

struct Take {
  const char* how;
  std::function<void(ListItemsGridTest&)> act;
};

TEST_F(ListItemsGridTest, HoweverAnItemIsTakenTheEmptyRowForTheNextShowsUnderIt) {
  const Take takes[] = {
      {"Up", [](ListItemsGridTest&) { user::Key(Qt::Key_Up); }},
      {"Down", [](ListItemsGridTest&) { user::Key(Qt::Key_Down); }},
      {"a click on another row", [](ListItemsGridTest& test) { test.ClickRow(0); }},
      {"a click below the rows",
       [](ListItemsGridTest& test) {
         const QRect last = test.RowRect(test.page.Items().NumRows() - 1);
         user::Click(test.View()->viewport(), QPoint(last.center().x(), last.bottom() + last.height()));
       }},
  };
  for (const Take& take : takes) {
    SCOPED_TRACE(take.how);
    LoadItems({"Open", "Closed"});
    const int automatic = page.Items().NumRows() - 1;
    ClickRow(automatic);
    ASSERT_TRUE(user::WaitFor([&] { return EditsRow(automatic); }));
    user::Type(QStringLiteral("Pending"));
    take.act(*this);
    EXPECT_EQ(Stored(), (QStringList{"Open", "Closed", "Pending"}));
    EXPECT_EQ(View()->model()->rowCount(), 4) << "the items and the empty row";
    EXPECT_TRUE(page.Items().IsAutomaticNewRow(3));
  }
  // Typing after the click below the rows went into the empty row.
  user::Type(QStringLiteral("Late"));
  EXPECT_EQ(page.Items().FocusRow(), 3);
  user::Key(Qt::Key_Return);
  EXPECT_EQ(Stored(), (QStringList{"Open", "Closed", "Pending", "Late"}));
}

}  // namespace
