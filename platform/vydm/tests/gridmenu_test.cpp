// A grid's context menu: a right click on a row or a heading opens the
// grid's menu there, which the owner's call-back fills; a sort is the grid's
// own command, every other command goes to the owner.
#include "editedgrid.h"
#include "mfc/afxcmn.h"
#include "testsupport/useractions.h"

#include <QHeaderView>

using namespace vydmtest;

namespace {

constexpr UINT kOwnCommand = 20001;

class GridMenuTest : public EditedGridTest {
 protected:
  void SetUp() override {
    EditedGridTest::SetUp();
    grid->SetContextMenuCallback([this](CMenu& menu, const QPoint& point) {
      shown.push_back({grid->RegionFromPt(point), grid->RowFromPt(point), grid->ColumnFromPt(point)});
      if (addOwn) menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, kOwnCommand, QStringLiteral("Attachments"));
    });
    grid->SetContextMenuCommandCallback([this](UINT command) { commands.push_back(command); });
  }

  QPoint Heading(int column) const {
    QHeaderView* heading = View()->horizontalHeader();
    const QPoint at(heading->sectionViewportPosition(column) + heading->sectionSize(column) / 2, heading->height() / 2);
    return heading->viewport()->mapTo(View(), at);
  }
  // The ids of the menu the next right click opens, answered with `answer`.
  std::vector<UINT> RightClick(const QPoint& at, UINT answer) {
    std::vector<UINT> ids;
    vyScopedMenuChooser chooser([&](const CMenu& menu) {
      for (const CMenu::Item& item : menu.Items()) ids.push_back(item.id);
      return answer;
    });
    vytest::user::Click(View(), at, Qt::RightButton);
    return ids;
  }

  struct Shown {
    int region;
    int row;
    int column;
    bool operator==(const Shown&) const = default;
  };
  bool addOwn = true;
  std::vector<Shown> shown;
  std::vector<UINT> commands;
};

TEST_F(GridMenuTest, ARightClickOnARowOpensTheOwnersMenuAndItsCommandGoesToTheOwner) {
  EXPECT_EQ(RightClick(Cell(2, 1), kOwnCommand), std::vector<UINT>{kOwnCommand});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front(), (Shown{vydmGRID_REGION_CELL, 2, 1}));
  EXPECT_EQ(commands, std::vector<UINT>{kOwnCommand});
  // A menu closed without a choice commands nothing; below the rows is no row.
  EXPECT_EQ(RightClick(Cell(0, 0), 0).size(), 1u);
  const QPoint below(Cell(0, 0).x(), View()->height() - 4);
  (void)RightClick(below, 0);
  EXPECT_EQ(shown.back(), (Shown{vydmGRID_REGION_NONE, -1, 0}));
  EXPECT_EQ(commands.size(), 1u);
}

TEST_F(GridMenuTest, AHeadingsMenuSortsByItsColumnEitherWayOnlyInAGridThatSorts) {
  std::vector<std::pair<int, bool>> sorts;
  addOwn = false;
  EXPECT_TRUE(RightClick(Heading(1), vydmGRID_CMD_SORTDESCENDING).empty()) << "no sort, an empty menu: none shown";
  EXPECT_EQ(shown.back(), (Shown{vydmGRID_REGION_COLHEADING, -1, 1}));
  grid->SetSortCallback([&](int column, bool ascending) { sorts.emplace_back(column, ascending); });
  EXPECT_EQ(RightClick(Heading(1), vydmGRID_CMD_SORTDESCENDING),
            (std::vector<UINT>{vydmGRID_CMD_SORTASCENDING, vydmGRID_CMD_SORTDESCENDING}));
  EXPECT_EQ(RightClick(Heading(0), vydmGRID_CMD_SORTASCENDING).size(), 2u);
  const int city = source->IndexForColumn("CITY");
  const int name = source->IndexForColumn("NAME");
  EXPECT_EQ(sorts, (std::vector<std::pair<int, bool>>{{city, false}, {name, true}}));
  EXPECT_TRUE(commands.empty()) << "the grid's own commands stay the grid's";
  // A click on the heading sorted by the menu goes on from the menu's order.
  grid->ClickHeading(0);
  EXPECT_EQ(sorts.back(), std::make_pair(name, false));
}

}  // namespace
