// The items grid of the column designer's List page used with the mouse and
// the keyboard: a row selected by its heading is deleted with Delete (the
// automatic new row is not), and Escape takes back the edit of an item.
#include "customlogs/listitemsdatasource.h"
#include "customlogs/listpropertiesdialog.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logresources.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace user = vytest::user;

namespace {

class ListItemsGridTest : public ::testing::Test {
 protected:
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

}  // namespace
