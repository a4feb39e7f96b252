// Log designs: the display order kept in order rows, rebuilt when rows are
// lost, moves past hidden columns, and hidden kinds that keep their place.

#include "customlogs/filemanager.h"
#include "customlogs/logdesign.h"
#include "customlogs/logorderrecord.h"
#include "customlogs/tests/customlogtesting.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Walks the whole display order, hidden columns included, so a test can see where a hidden column
// stands and not only the visible ones.
QStringList Headings(const LogDesign& design) {
  QStringList headings;
  for (const LogColumn* column : design.DisplayOrder()) headings << column->Heading();
  return headings;
}

// Appends each column to the display order as it is made, so the order starts as the order of the
// list.
void AddColumns(LogDesign& design, std::initializer_list<std::pair<LogColumnType, const char*>> columns) {
  for (const auto& [type, heading] : columns) {
    LogColumn* column = design.AddColumn();
    column->SetType(type);
    (void)column->SetHeading(heading);
    design.AppendOrdered(column);
  }
}

TEST(LogDesignMoves, AMoveSkipsHiddenColumnsAndKeepsTheirPlace) {
  LogDesign design("Deliveries", nullptr);
  AddColumns(design, {{LogColumnType::Text, "A"}, {LogColumnType::CostCode, "B"}, {LogColumnType::Date, "C"},
                      {LogColumnType::Number, "D"}});
  design.HideUnavailable(false, true, true, true);
  // The cost code B is hidden without job cost, which leaves A, C and D; positions passed to the
  // design count these alone, so position 2 is C although B stands between A and C.
  EXPECT_EQ(design.ColumnCount(LogDesign::kVisibleColumns), 3);
  EXPECT_EQ(design.OrderedColumnAt(2)->Heading(), "C");

  design.MoveLeft(2);  // C before A; the hidden B stays behind A
  EXPECT_EQ(Headings(design), QStringList({"C", "A", "B", "D"}));
  // Visible position 3 is D; the hidden B just before it is passed over, and A, a text column,
  // answers.
  EXPECT_TRUE(design.PreviousVisibleIsKind(LogColumnType::Text, design.OrderedColumnAt(3)));
  design.MoveRight(2);  // A after D; B, passed over, moves down with D
  EXPECT_EQ(Headings(design), QStringList({"C", "B", "D", "A"}));
  design.MoveLeft(1);  // the first column stays
  design.MoveRight(3);  // the last visible column stays
  EXPECT_EQ(Headings(design), QStringList({"C", "B", "D", "A"}));
  // C is a date column itself but stands first, so it has no column before it to match.
  EXPECT_FALSE(design.PreviousVisibleIsKind(LogColumnType::Date, design.OrderedColumnAt(1)));
}

// Commitments and cost codes need job cost, equipment needs only its own setting, and extras need
// job cost as well as their own: with extras on but job cost off they are still hidden. Text is
// shown with every setting off.
TEST(LogDesignMoves, HidingFollowsTheCompanysSettings) {
  const struct {
    LogColumnType type;
    bool jobCost, equipment, extras, categories, hidden;
  } cases[] = {
      {LogColumnType::Commitment, false, true, true, true, true}, {LogColumnType::Commitment, true, false, false, false, false},
      {LogColumnType::Equipment, true, false, true, true, true},  {LogColumnType::Equipment, false, true, false, false, false},
      {LogColumnType::Extra, true, true, false, true, true},      {LogColumnType::Extra, false, true, true, true, true},
      {LogColumnType::Extra, true, false, true, false, false},    {LogColumnType::CostCode, false, true, true, true, true},
      {LogColumnType::Category, true, true, true, false, true},   {LogColumnType::Category, true, false, false, true, false},
      {LogColumnType::Text, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    LogDesign design("Log", nullptr);
    AddColumns(design, {{c.type, "X"}});
    design.HideUnavailable(c.jobCost, c.equipment, c.extras, c.categories);
    // Asked among all columns, because a hidden one has no position among the visible.
    EXPECT_EQ(design.ColumnAt(1, LogDesign::kAllColumns)->IsHidden(), c.hidden) << static_cast<int>(c.type);
  }
}

class OrderRows : public ::testing::Test {
 protected:
  // The manager member is built before this body runs, so the folder is set before either file is
  // opened. Failures use EXPECT because ASSERT returns a value-less result, which a constructor
  // does not allow.
  OrderRows() {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    EXPECT_EQ(files_.OpenDictionary(0, 1), 0);
    EXPECT_EQ(files_.OpenGlobalFile(), 0);
  }

  // Stores log 1 with the columns A (text), B (cost code), C (date).
  void StoreLog() {
    LogDesign design("Deliveries", &files_);
    AddColumns(design, {{LogColumnType::Text, "A"}, {LogColumnType::CostCode, "B"}, {LogColumnType::Date, "C"}});
    ASSERT_EQ(files_.DictionaryDefinitions()->StoreDesign(design), 0);
  }
  // Each call fills a new design from the files, so it shows what was saved and not what another
  // design holds in memory.
  std::unique_ptr<LogDesign> Load() {
    auto design = std::make_unique<LogDesign>("Deliveries", &files_);
    EXPECT_EQ(files_.DictionaryDefinitions()->LoadDesign(*design), 0);
    return design;
  }
  // The log's rows: "field name:place" in walk order.
  QStringList Rows(short log) { return customlogtest::OrderRowsOf(files_.GlobalFile().FileNum(), log); }

  FileManager files_{1};
};

TEST_F(OrderRows, LostRowsAreRebuiltInFieldOrderAndWrittenBack) {
  StoreLog();
  auto design = Load();
  design->MoveLeft(3);
  ASSERT_TRUE(design->SaveOrder());
  // The fourth character is the kind: A text, D date, O cost code. C moved from place 3 to 2,
  // which pushed B to 3.
  EXPECT_EQ(Rows(1), QStringList({"C01A:1", "C01D:2", "C01O:3"}));
  EXPECT_EQ(Headings(*Load()), QStringList({"A", "C", "B"}));

  ASSERT_TRUE(design->DeleteOrder());
  EXPECT_TRUE(Rows(1).isEmpty());
  EXPECT_EQ(Headings(*Load()), QStringList({"A", "B", "C"}));
  // Nothing was saved since the rows were deleted, so the load just above wrote these; reading
  // them before it would find none.
  EXPECT_EQ(Rows(1), QStringList({"C01A:1", "C01O:2", "C01D:3"}));
}

TEST_F(OrderRows, AHiddenColumnKeepsItsPlaceForALaterReinstall) {
  StoreLog();
  auto design = Load();
  design->HideUnavailable(false, true, true, true);  // job cost not installed
  EXPECT_EQ(design->ColumnCount(LogDesign::kVisibleColumns), 2);
  design->MoveLeft(2);
  ASSERT_TRUE(design->SaveOrder());
  // The new load hides nothing, so B shows again, at the third place that the save gave it while
  // it was hidden.
  EXPECT_EQ(Headings(*Load()), QStringList({"C", "A", "B"}));
}

TEST_F(OrderRows, ALogWithoutColumnsKeepsNoRows) {
  StoreLog();
  auto design = Load();
  // Deleted columns still count among all columns, so the numbers hold during the loop; if they
  // shrank, the second pass would delete C and B would be left.
  for (unsigned short n = 1; n <= design->ColumnCount(LogDesign::kAllColumns); ++n)
    design->ColumnAt(n, LogDesign::kAllColumns)->SetDeleted(true);
  // The load leaves rows behind even where it finds none, so this save has to take them away.
  ASSERT_TRUE(design->SaveOrder());
  EXPECT_TRUE(Rows(1).isEmpty());
}

}  // namespace
