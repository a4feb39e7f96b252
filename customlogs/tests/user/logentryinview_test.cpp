// A custom log wider than its entry window at the window's opening size,
// used as a person does: whatever moves the active cell (Tab, Shift+Tab,
// Enter, the arrow keys, a click on a half-shown cell, the New button, a
// saved row), the cell and its editor are in view, so what is typed is
// seen where it goes; a cell's drop-down opens beside its cell.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <functional>

#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/inview.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/customlist.h"

namespace user = vytest::user;

namespace {

const QString kPermits = QStringLiteral("Permits");

// What a person types into each column of the log, by heading (nothing for
// a contact, which is chosen from the address book).
struct PermitsCell {
  const char* heading;
  const char* typed;
};
const PermitsCell kPermitsRow[] = {
    {"Permit No.", "BP-1001"}, {"Permit Type", "Open"},   {"Issued By", ""}, {"Applied", "03/02/2026"},
    {"Issued", "03/09/2026"},  {"Expires", "09/09/2026"}, {"Fee", "125"},    {"Permit Status", "Closed"},
    {"Notes", "Footings"}};

class LogEntryInViewTest : public customlogtest::LogEntryUserTest {
 public:  // the moves of the tables below act through these
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeLog(kPermits, {{LogColumnType::Text, "Permit No."},
                       {LogColumnType::List, "Permit Type"},
                       {LogColumnType::Contact, "Issued By"},
                       {LogColumnType::Date, "Applied"},
                       {LogColumnType::Date, "Issued"},
                       {LogColumnType::Date, "Expires"},
                       {LogColumnType::Number, "Fee"},
                       {LogColumnType::List, "Permit Status"},
                       {LogColumnType::Text, "Notes"}});
    OpenAndChooseTheJob(kPermits);  // at its opening size
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
    int width = 0;
    for (int column = 0; column < Grid()->NumColumns(); ++column) width += Grid()->ColumnPixelWidth(column);
    ASSERT_GT(width, View()->viewport()->width()) << "the log is wider than its window";
  }

  vydmGridWnd* Grid() const { return window->Grid(); }
  QString Heading() const { return Grid()->ColumnLabel(Grid()->ActiveColumn()); }
  QRect CellRect(int column) const {
    return View()->visualRect(View()->model()->index(window->DataSource()->FocusRow(), column));
  }
  QWidget* Editor() const {
    CWnd* control = Grid()->ColumnControl(Grid()->ActiveColumn());
    return control ? control->GetSafeHwnd() : nullptr;
  }
  // The active cell and its editor lie inside the grid's viewport, and the
  // keys go to the editor.
  void ExpectActiveCellInView(const QString& after) const {
    if (!IsOpen()) return;
    SCOPED_TRACE(after.toStdString());
    ASSERT_GE(Grid()->ActiveColumn(), 0);
    const QRect port = View()->viewport()->rect();
    EXPECT_TRUE(vytest::LiesInside(CellRect(Grid()->ActiveColumn()), port)) << "the cell " << Heading().toStdString();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_TRUE(vytest::LiesInside(Editor()->geometry(), port)) << "the editor of " << Heading().toStdString();
    QWidget* focus = user::FocusWidget();
    EXPECT_TRUE(focus && (focus == Editor() || Editor()->isAncestorOf(focus))) << "the keys go to the editor";
  }
  void ScrollToLeftByHand() { vytest::ScrollToLeftByHand(View()); }
  QStringList Stored(const char* heading) { return LogEntryTest::Stored(heading, 1, kPermits); }
};

// A whole row typed with Tab, and one with Enter: each cell is in view as it
// is typed, the row is written whole, and the new row's first cell is in
// view after it.
TEST_F(LogEntryInViewTest, ARowTypedWithTabOrEnterShowsEachCellAsItIsTyped) {
  int rows = 0;
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
    ASSERT_EQ(Heading(), "Permit No.");
    for (const PermitsCell& cell : kPermitsRow) {
      ASSERT_EQ(Heading(), cell.heading);
      ExpectActiveCellInView(QStringLiteral("typing into ") + cell.heading);
      user::Type(QString::fromLatin1(cell.typed));
      user::Key(key);
    }
    ++rows;
    ASSERT_EQ(Stored("Permit No.").size(), rows);
    EXPECT_EQ(Stored("Notes").value(rows - 1), "Footings");
    EXPECT_EQ(Stored("Permit Status").value(rows - 1), "Closed");
    EXPECT_TRUE(window->DataSource()->IsNewRow());
    ExpectActiveCellInView("the row saved");
  }
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-permits-typed-in-view.png"));
}

struct PermitsMove {
  const char* name;
  std::function<void(LogEntryInViewTest&)> act;
};

TEST_F(LogEntryInViewTest, TheActiveCellStaysInViewWhateverMovesIt) {
  // A saved entry above the new row.
  for (const PermitsCell& cell : kPermitsRow) {
    user::Type(QString::fromLatin1(cell.typed));
    user::Key(Qt::Key_Tab);
  }
  ASSERT_EQ(Stored("Permit No.").size(), 1);
  const auto tabTo = [](LogEntryInViewTest& test, const char* heading) {
    for (int cell = 0; cell < 12 && test.Heading() != heading; ++cell) user::Key(Qt::Key_Tab);
    ASSERT_EQ(test.Heading(), heading);
  };
  const PermitsMove moves[] = {
      {"Shift+Tab from the last column back to the first",
       [&](LogEntryInViewTest& test) {
         tabTo(test, "Notes");
         while (test.Heading() != "Permit No.") {
           user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
           test.ExpectActiveCellInView("Shift+Tab to " + test.Heading());
         }
       }},
      {"Up and Down, the view scrolled away by hand",
       [&](LogEntryInViewTest& test) {
         tabTo(test, "Notes");
         test.ScrollToLeftByHand();
         user::Key(Qt::Key_Up);
         ASSERT_FALSE(test.window->DataSource()->IsNewRow());
         test.ExpectActiveCellInView("Up");
         test.ScrollToLeftByHand();
         user::Key(Qt::Key_Down);
         test.ExpectActiveCellInView("Down");
       }},
      {"a click on a half-shown cell",
       [](LogEntryInViewTest& test) {
         const int half = vytest::HalfShownColumn(test.View(), test.window->DataSource()->FocusRow());
         ASSERT_GE(half, 0) << "a column shows in part";
         user::Click(test.View()->viewport(),
                     test.CellRect(half).intersected(test.View()->viewport()->rect()).center());
         ASSERT_EQ(test.Grid()->ActiveColumn(), half);
         test.ExpectActiveCellInView("the click");
       }},
      {"the New button, the view scrolled to the right",
       [&](LogEntryInViewTest& test) {
         user::Key(Qt::Key_Up);
         tabTo(test, "Notes");
         user::Click(test.window->NewButton()->GetSafeHwnd());
         ASSERT_TRUE(test.window->DataSource()->IsNewRow());
         test.ExpectActiveCellInView("New");
       }},
  };
  for (const PermitsMove& move : moves) {
    SCOPED_TRACE(move.name);
    ScrollToLeftByHand();
    ASSERT_TRUE(window->DataSource()->IsNewRow());
    ASSERT_EQ(Heading(), "Permit No.");
    move.act(*this);
    // Back to the new row's first cell for the next move.
    if (!window->DataSource()->IsNewRow()) user::Key(Qt::Key_Down);
    ScrollToLeftByHand();
    user::Click(View()->viewport(), CellRect(GridColumn("Permit No.")).center());
  }
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

// The list of a List column and the calendar of a date column at the log's
// right end, reached with Tab: each opens beside its cell, on the screen.
TEST_F(LogEntryInViewTest, ACellsDropDownOpensBesideItsCell) {
  struct Drop {
    const char* heading;
    std::function<void(QWidget* editor)> open;
    std::function<QWidget*(CWnd*)> popup;
  };
  const auto clickArrow = [](QWidget* editor) { user::Click(editor->findChild<QToolButton*>()); };
  const Drop drops[] = {
      {"Expires", clickArrow,
       [](CWnd* control) -> QWidget* {
         for (QWidget* child : control->GetSafeHwnd()->findChildren<QWidget*>()) {
           if (child->windowType() == Qt::Popup && child->isVisible()) return child;
         }
         return nullptr;
       }},
      {"Permit Status", [](QWidget* editor) { user::Click(editor, QPoint(editor->width() - 6, editor->height() / 2)); },
       [](CWnd* control) -> QWidget* {
         QWidget* list = dynamic_cast<vydmCustomListDropdownCtrl*>(control)->ImplWindow()->view()->window();
         return list->isVisible() ? list : nullptr;
       }},
  };
  const QRect screen = frame->GetSafeHwnd()->screen()->availableGeometry();
  for (const Drop& drop : drops) {
    SCOPED_TRACE(drop.heading);
    ScrollToLeftByHand();
    user::Click(View()->viewport(), CellRect(GridColumn("Permit No.")).center());
    for (int cell = 0; cell < 12 && Heading() != drop.heading; ++cell) user::Key(Qt::Key_Tab);
    ExpectActiveCellInView("Tab");
    CWnd* control = Grid()->ColumnControl(Grid()->ActiveColumn());
    QWidget* editor = control->GetSafeHwnd();
    drop.open(editor);
    ASSERT_TRUE(user::WaitFor([&] { return drop.popup(control) != nullptr; }));
    const QRect popup = drop.popup(control)->frameGeometry();
    const QRect cell(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    EXPECT_TRUE(vytest::LiesInside(popup, screen)) << "on the screen";
    EXPECT_TRUE(
        vytest::LiesInside(cell, QRect(frame->GetSafeHwnd()->mapToGlobal(QPoint(0, 0)), frame->GetSafeHwnd()->size())))
        << "the cell is in the window";
    EXPECT_TRUE(vytest::LiesBeside(popup, cell));
    user::Key(Qt::Key_Escape);
    ASSERT_TRUE(user::WaitFor([&] { return drop.popup(control) == nullptr; }));
  }
}

}  // namespace
