// The designer's preview strip: column widths by kind and heading, and the
// rules of its blank last column.

#include "customlogs/logcolumn.h"
#include "customlogs/logpreviewgrid.h"

#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The wider of two widths wins: the kind's own, or four units a letter of the heading plus four.
// "Note" needs 4 x 4 + 4 = 20, so Text of 10 keeps its 48; "Done" also needs 20 and beats the 12
// of a CheckBox. Text is capped at 25 characters, and a maximum of 0 counts as the cap: (25 + 2) x
// 4 = 108.
TEST(PreviewWidths, ColumnsAreAsWideAsTheirKindOrTheirHeading) {
  const struct {
    LogColumnType type;
    unsigned short maxCharacters;
    const char* heading;
    int units;
    int characters;
  } cases[] = {
      {LogColumnType::Text, 10, "Note", 48, 12},                       // (10 + 2) x 4
      {LogColumnType::Text, 10, "A heading of 25 letters..", 104, 12},  // 4 x 25 + 4
      {LogColumnType::Text, 25, "", 108, 27},
      {LogColumnType::Text, 26, "", 108, 27},
      {LogColumnType::Text, 0, "", 108, 27},
      {LogColumnType::List, 0, "", 88, 22},
      {LogColumnType::Contact, 0, "", 88, 22},
      {LogColumnType::CustomList, 0, "", 88, 22},
      {LogColumnType::Number, 0, "", 72, 18},
      {LogColumnType::Date, 0, "", 52, 12},
      {LogColumnType::Time, 0, "", 40, 10},
      {LogColumnType::CheckBox, 0, "", 12, 3},
      {LogColumnType::Phone, 0, "", 68, 17},
      {LogColumnType::SpecSection, 0, "", 56, 14},
      {LogColumnType::Commitment, 0, "", 56, 14},
      {LogColumnType::CostCode, 0, "", 56, 14},
      {LogColumnType::Equipment, 0, "", 48, 12},
      {LogColumnType::Extra, 0, "", 48, 12},
      {LogColumnType::Category, 0, "", 28, 7},
      {LogColumnType::None, 0, "", 8, 2},
      {LogColumnType::CheckBox, 0, "Done", 20, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PreviewColumnUnits(c.type, c.maxCharacters, QString::fromLatin1(c.heading)), c.units)
        << static_cast<int>(c.type) << " " << c.heading;
    // The width in characters takes no heading: "Done" still gives 3. Nor is it always a quarter
    // of the units, as Date has 12 characters but 52 units.
    EXPECT_EQ(LogColumnWidth(c.type, c.maxCharacters, 0), c.characters) << static_cast<int>(c.type);
  }
  // Pixels per unit depend on the font in use, so only the order is checked.
  EXPECT_GT(PreviewUnitsToPixels(104), PreviewUnitsToPixels(48));
}

// `parent` is declared before `grid` and so destroyed after it, while the grid's window is still
// its child.
class PreviewGridTest : public ::testing::Test {
 protected:
  PreviewGridTest() {
    parent.resize(600, 120);
    grid.Create(0, WS_CHILD | WS_VISIBLE, QRect(0, 0, 400, 80), nullptr, 101);
    grid.GetSafeHwnd()->setParent(&parent);
    grid.SetChangedCallback([this] { ++changes; });
  }
  // Includes the blank last column, which shows up as an empty string.
  std::vector<QString> Headings() const {
    std::vector<QString> headings;
    for (int n = 0; n < grid.ColumnCount(); ++n) headings.push_back(grid.ColumnAt(n).heading);
    return headings;
  }
  QWidget parent;
  LogPreviewGrid grid;
  int changes = 0;
};

// A new grid holds just the blank column, already selected at index 0.
TEST_F(PreviewGridTest, TheBlankColumnCanBeSelectedButNotDeletedOrPassed) {
  EXPECT_EQ(grid.ColumnCount(), 1);
  EXPECT_EQ(grid.Selected(), 0);
  EXPECT_FALSE(grid.HasRealSelection());
  EXPECT_EQ(grid.ColumnAt(0).width, PreviewUnitsToPixels(104));
  grid.DeleteCurrent();
  EXPECT_EQ(grid.ColumnCount(), 1);

  // A heading on the blank column makes it real and a new blank one follows.
  grid.SetCurrentColumn(QStringLiteral("Subject"), LogColumnType::Text, 10, 0, false);
  EXPECT_EQ(Headings(), (std::vector<QString>{"Subject", ""}));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(grid.HasRealSelection());
  // Only the blank column stands to the right of Subject, and that one has to stay last.
  EXPECT_FALSE(grid.CanMoveRight());
  grid.MoveCurrentRight();
  EXPECT_EQ(Headings(), (std::vector<QString>{"Subject", ""}));

  // Goes in before the blank column; the last argument is bold.
  grid.AddColumn(QStringLiteral("Date"), LogColumnType::Date, 0, 0, true);
  EXPECT_EQ(Headings(), (std::vector<QString>{"Subject", "Date", ""}));
  EXPECT_TRUE(grid.ColumnAt(1).bold);
  EXPECT_TRUE(grid.CanMoveRight());
  grid.MoveCurrentRight();
  EXPECT_EQ(Headings(), (std::vector<QString>{"Date", "Subject", ""}));
  EXPECT_EQ(grid.Selected(), 1) << "the selection follows the column";
}

// SelectPosition counts from 1 while Selected and ColumnAt count from 0.
TEST_F(PreviewGridTest, LeavingAColumnWhoseHeadingWasClearedRemovesIt) {
  grid.AddColumn(QStringLiteral("A"), LogColumnType::Text, 5, 0, false);
  grid.AddColumn(QStringLiteral("B"), LogColumnType::Text, 5, 0, false);
  grid.SelectPosition(1);
  grid.SetCurrentColumn(QString(), LogColumnType::Text, 5, 0, false);
  // The cleared column is still there, at the width of its kind: (5 + 2) x 4 = 28. It goes only
  // when the selection leaves it.
  EXPECT_EQ(grid.ColumnAt(0).width, PreviewUnitsToPixels(28));
  // Picks B at index 1; A is then removed and B slides to index 0.
  grid.SelectPosition(2);
  EXPECT_EQ(Headings(), (std::vector<QString>{"B", ""}));
  EXPECT_EQ(grid.Selected(), 0) << "a selection further right moves one place left";

  bool allowed = false;
  // A callback that answers false holds the selection where it is.
  grid.SetMayLeaveCallback([&] { return allowed; });
  grid.SelectNext();
  EXPECT_EQ(grid.Selected(), 0);
  allowed = true;
  std::vector<int> asked;
  // This one is asked after leaving was allowed. It is given the position counted from 1, and its
  // false also stops the move.
  grid.SetBeforeSelectCallback([&](int position) {
    asked.push_back(position);
    return false;
  });
  grid.SelectNext();
  EXPECT_EQ(grid.Selected(), 0);
  EXPECT_EQ(asked, std::vector<int>{2});
}

TEST_F(PreviewGridTest, AClickSelectsTheColumnUnderIt) {
  grid.AddColumn(QStringLiteral("A"), LogColumnType::Text, 5, 0, false);
  grid.SelectPosition(1);
  QPoint seen;
  grid.SetRightClickCallback([&](const QPoint& screen) { seen = screen; });
  // Three pixels past the first column lands in the blank one, index 1. A right click selects as
  // well, then reports the point in screen coordinates.
  grid.ClickAt(QPoint(grid.ColumnAt(0).width + 3, 30), true);
  EXPECT_EQ(grid.Selected(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(seen, grid.GetSafeHwnd()->mapToGlobal(QPoint(grid.ColumnAt(0).width + 3, 30)));
  grid.ClickAt(QPoint(5, 30), false);
  EXPECT_EQ(grid.Selected(), 0);
}

TEST_F(PreviewGridTest, TheViewFollowsTheSelectionAndScrollsByColumns) {
  // "Column 0" needs 4 x 8 + 4 = 36 units, less than the 72 of a Number, so the eight columns are
  // equally wide.
  for (int n = 0; n < 8; ++n) grid.AddColumn(QStringLiteral("Column %1").arg(n), LogColumnType::Number, 0, 0, false);
  auto* bar = grid.GetSafeHwnd()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), grid.TotalWidth() - grid.GetSafeHwnd()->width());
  grid.SelectPosition(1);
  EXPECT_EQ(grid.ScrollPosition(), 0);
  // Position 9 is the blank column after the eight real ones.
  grid.SelectPosition(9);
  int right = 0;
  for (int n = 0; n < grid.ColumnCount(); ++n) right += grid.ColumnAt(n).width;
  EXPECT_EQ(grid.ScrollPosition(), right - grid.GetSafeHwnd()->width()) << "the blank column is wholly in view";
  const int column = grid.ColumnAt(0).width;  // every Number column is as wide
  // The view was aligned to the right edge, perhaps in the middle of a column, so the first step
  // may be shorter than a column; the next ones are whole.
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(grid.ScrollPosition() % column, 0) << "a line left goes to the start of a column";
  const int start = grid.ScrollPosition();
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(grid.ScrollPosition(), start - column);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(grid.ScrollPosition(), start);
  grid.SelectPosition(2);
  grid.SelectPosition(1);
  EXPECT_EQ(grid.ScrollPosition(), 0);
}

}  // namespace
