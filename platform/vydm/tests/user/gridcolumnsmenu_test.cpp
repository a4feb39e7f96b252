// The columns a person hides and shows from a grid's heading menu
// (GRID_ALLOW_HIDESHOW_COLS_UI): the menu lists every column with a heading
// but one taken out of it (which a kept choice does not hide either),
// ticked while shown; a column shown from it is
// typed into as the others are; hiding the column being edited moves the
// cell on; the last column shown stays; and the choice is kept under the
// grid's registry key, so that a grid made again opens with it.
#include "mfc/vygetapp.h"
#include "testsupport/menuactions.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QTableView>

namespace user = vytest::user;

namespace {

class GridColumnsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows.AppendRow({"No", "R-1", "Anchor", "Bolts", "A-1", ""});
    rows.AppendRow({"No", "R-2", "Quay", "Rebar", "B-2", ""});
    window.resize(640, 240);
    windowWnd.Attach(&window);
    MakeGrid();
    ASSERT_TRUE(user::ShowActive(&window));
  }
  void TearDown() override {
    grid.reset();
    windowWnd.Detach();
  }

  // The grid as a log window makes it: the files column out of the menu,
  // Due made hidden; and a column with a heading taken out of the menu,
  // the row's reference, which always shows.
  void MakeGrid() {
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 300, vydmControlAttribs(10, 10, 620, 220),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_ALLOW_HIDESHOW_COLS_UI), &rows);
    grid->SetRegistryKey(kKey);
    const auto at = [this](const char* column) { return vydmDEXProxy(&rows, rows.IndexForColumn(column)); };
    vydmGridColAttribs files(QString(), 4, 4, 32512, 0x241, 0xFFFFFF);
    files.SetHideColumnUIEnabled(false);
    grid->AddColumn(new vydmBmpCheckBox(grid.get(), 100, {}, QString(), at("ATT"), 19907, 19906), files);
    vydmGridColAttribs reference(QStringLiteral("Ref"), 4, 6, 32512, 0x241, 0xFFFFFF);
    reference.SetHideColumnUIEnabled(false);
    grid->AddColumn(new vydmEditLine(grid.get(), 200, {}, at("REF")), reference);
    for (const char* column : {"NAME", "NOTE", "CODE", "DUE"}) {
      const QString heading = QString::fromLatin1(column).left(1) + QString::fromLatin1(column).mid(1).toLower();
      grid->AddColumn(new vydmEditLine(grid.get(), 201, {}, at(column)),
                      vydmGridColAttribs(heading, 8, 12, 32512, 0x241, 0xFFFFFF));
    }
    grid->SetColsLive({"ATT", "REF", "NAME", "NOTE", "CODE"});
  }

  QTableView* View() const { return grid->ImplWindow(); }
  int Column(const char* id) const { return grid->GridColFromLabel(QString::fromLatin1(id)); }
  void ClickCell(int row, const char* column) {
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, Column(column))).center());
  }
  bool EditorHasFocus() const {
    CWnd* control = grid->ColumnControl(grid->ActiveColumn());
    QWidget* focus = user::FocusWidget();
    return control && focus && (focus == control->GetSafeHwnd() || control->GetSafeHwnd()->isAncestorOf(focus));
  }
  user::MenuSeen UseHeadingMenu(const char* over, const QString& choose = QString()) {
    return user::UseHeadingMenu(View(), Column(over), choose);
  }
  std::optional<DWORD> Kept(const char* id) const {
    return RegGetNumber(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + "\\" + kKey + "\\Shown Columns",
                        QString::fromLatin1(id));
  }

  const QString kKey = QStringLiteral("Corvell\\Tests\\") +
                       QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
  QWidget window;
  CWnd windowWnd;
  vydmStringMemDataSource rows{0, {"ATT", "REF", "NAME", "NOTE", "CODE", "DUE"}, {}, "columns"};
  std::unique_ptr<vydmGridWnd> grid;
};

TEST_F(GridColumnsMenuTest, AColumnShownFromTheHeadingsMenuIsTypedIntoAndStaysShownWhenTheGridIsMadeAgain) {
  const user::MenuSeen first = UseHeadingMenu("NAME", QStringLiteral("Due"));
  EXPECT_EQ(first.items, (QStringList{"Name", "Note", "Code", "Due"})) << "the files column has no item";
  EXPECT_EQ(first.ticked, (QStringList{"Name", "Note", "Code"}));
  ASSERT_TRUE(grid->IsColumnShown(Column("DUE")));
  EXPECT_FALSE(View()->isColumnHidden(Column("DUE")));
  EXPECT_TRUE(grid->GetLiveColumnLabels().contains(QStringLiteral("DUE")));

  // Tab reaches the column shown, and what is typed there is the row's.
  ClickCell(1, "CODE");
  ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
  user::Key(Qt::Key_Tab);
  EXPECT_EQ(grid->ActiveColumnId(), "DUE");
  EXPECT_TRUE(EditorHasFocus());
  user::Type(QStringLiteral("03/15/2026"));
  EXPECT_EQ(rows.NewValueAsString(rows.IndexForColumn("DUE")), "03/15/2026");
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "grid-column-shown.png"));

  // Hidden again, and shown once more: the menu ticks it as it shows.
  EXPECT_EQ(UseHeadingMenu("NOTE", QStringLiteral("Code")).ticked, (QStringList{"Name", "Note", "Code", "Due"}));
  EXPECT_EQ(Kept("DUE"), 1u);
  EXPECT_EQ(Kept("CODE"), 0u);
  EXPECT_FALSE(Kept("ATT").has_value());

  // The grid made again, as the window opens again, shows what was chosen.
  grid.reset();
  MakeGrid();
  ASSERT_TRUE(user::WaitFor([this] { return View()->isVisible(); }));
  EXPECT_TRUE(grid->IsColumnShown(Column("DUE")));
  EXPECT_FALSE(grid->IsColumnShown(Column("CODE")));
  EXPECT_TRUE(View()->isColumnHidden(Column("CODE")));
  EXPECT_EQ(UseHeadingMenu("NAME").ticked, (QStringList{"Name", "Note", "Due"}));
}

TEST_F(GridColumnsMenuTest, HidingTheColumnBeingEditedMovesTheCellOnAndTheLastColumnShownStays) {
  ClickCell(0, "NOTE");
  ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
  (void)UseHeadingMenu("NOTE", QStringLiteral("Note"));
  EXPECT_TRUE(View()->isColumnHidden(Column("NOTE")));
  EXPECT_EQ(grid->ActiveColumnId(), "CODE") << "the next cell of the row";
  EXPECT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
  user::Key(Qt::Key_End);
  user::Type(QStringLiteral("x"));
  EXPECT_EQ(rows.NewValueAsString(rows.IndexForColumn("CODE")), "A-1x");

  (void)UseHeadingMenu("CODE", QStringLiteral("Code"));
  EXPECT_EQ(grid->ActiveColumnId(), "NAME") << "no cell after it: the one before";
  const user::MenuSeen last = UseHeadingMenu("NAME", QStringLiteral("Name"));
  EXPECT_EQ(last.ticked, QStringList{"Name"});
  EXPECT_EQ(last.grey, QStringList{"Name"}) << "the last column shown cannot be hidden";
  EXPECT_TRUE(grid->IsColumnShown(Column("NAME")));
}

// A column with a heading taken out of the menu is not listed, not even in
// its own heading's menu, keeps no choice, and shows whatever choice was
// kept for it (as from when it was listed): nothing could show it again.
TEST_F(GridColumnsMenuTest, AHeadedColumnTakenOutOfTheMenuIsNotListedAndAlwaysShows) {
  const user::MenuSeen own = UseHeadingMenu("REF", QStringLiteral("Note"));
  EXPECT_EQ(own.items, (QStringList{"Name", "Note", "Code", "Due"}));
  EXPECT_EQ(Kept("NOTE"), 0u);
  EXPECT_FALSE(Kept("REF").has_value());

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + "\\" + kKey + "\\Shown Columns", &key),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, QStringLiteral("REF"), DWORD{0}), ERROR_SUCCESS);
  RegCloseKey(key);
  grid.reset();
  MakeGrid();
  ASSERT_TRUE(user::WaitFor([this] { return View()->isVisible(); }));
  EXPECT_TRUE(grid->IsColumnShown(Column("REF")));
  EXPECT_FALSE(View()->isColumnHidden(Column("REF")));
  EXPECT_TRUE(View()->isColumnHidden(Column("NOTE")));
}

}  // namespace
