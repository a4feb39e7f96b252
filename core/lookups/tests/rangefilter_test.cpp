// The range filter: the high key of each field type, a condition that fixes
// a key part, and the combo of specification sections that shows one job's
// sections through its job filter.

#include "core/lookups/qzrangefilter.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "core/records/sectionrecords.h"
#include "lookupsfixture.h"
#include "vycommon/cursor.h"
#include "vycommon/ranges.h"
#include "vycommon/xio.h"
#include "vydm/stringmem.h"

#include <QHeaderView>
#include <QTableView>

namespace {

using namespace lookupstest;

constexpr short kJobTable = 1;

class RangeFilterTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    // The six jobs every count in these tests refers to: an open range passes all six, a fixed JID
    // or JNUM just one.
    AddJobs(StandardJobs());
  }
  // The bound of a field in a range, by column id.
  static const vyioRangeBounds::Bound* BoundOf(const vyioRangeBounds& bounds, const QString& column) {
    // Null means the range carries no entry for the column. The pointer leads into bounds, so it
    // may be used only while bounds lives unchanged.
    for (const auto& bound : bounds.bounds)
      if (bound.column.compare(column, Qt::CaseInsensitive) == 0) return &bound;
    return nullptr;
  }
  // Walks the table through the range and counts the records it lets pass. Any status but success
  // ends the walk, so an error in the middle shows as a count that is too low.
  long CountJobs(short range) {
    vyioCursor cursor(master, kJobTable, 0);
    EXPECT_EQ(cursor.AttachRange(range), vyioStatus::Success);
    long count = 0;
    for (auto status = cursor.FetchFirst(); status == vyioStatus::Success; status = cursor.FetchNext()) ++count;
    return count;
  }
};

TEST_F(RangeFilterTest, WithoutConditionsEveryRecordPassesAndEachTypeGetsItsGreatestValue) {
  std::vector<RangeFilterVal> none;
  // The handle is narrowed to short, the type CountJobs takes. Zero means that no range was made,
  // so it is checked before use.
  const short range = static_cast<short>(ConstructRangeFilter(1, master.FileNum(), kJobTable, 0, none));
  ASSERT_NE(range, 0);
  vyioRangeBounds bounds;
  ASSERT_TRUE(vyioRangeBoundsOf(range, bounds));
  struct Case {
    const char* column;
    bool bounded;
    vyioValue high;
  };
  const std::vector<Case> cases = {
      {"JID", true, vyioValue::FromReal(9999999999.0)},  // 10 digits
      {"JCOMETH", true, vyioValue::FromInteger(1)},       // yes/no
      {"JESTSDT", true, vyioValue::FromInteger(99991231)},  // 12/31/9999
      {"JDESC", false, {}},                               // texts stay open
      {"JSTATUS", false, {}},                             // a choice: its greatest is no bound
  };
  // A column may be missing from the bounds or be listed without a high value. Both count as
  // unbounded, so the values are compared only where a bound is both expected and found.
  for (const Case& test : cases) {
    const auto* bound = BoundOf(bounds, test.column);
    EXPECT_EQ(bound && bound->hasHigh, test.bounded) << test.column;
    if (bound && test.bounded) {
      EXPECT_EQ(vyioCompare(bound->high, test.high), 0) << test.column;
    }
    if (bound) {
      EXPECT_FALSE(bound->hasLow) << test.column;
    }
  }
  EXPECT_EQ(CountJobs(range), 6);
  (void)xr_term_ranges(range);
}

// Fixes JID to 4 on key 0, then JNUM to 123400 on key 1. The conditions hold pointers to job and
// number, so both variables must outlive the calls that build the ranges.
TEST_F(RangeFilterTest, AConditionFixesItsKeyPartAndLeavesTheOthersOpen) {
  vyNum<long> job(4);
  std::vector<RangeFilterVal> conditions = {{"JID", &job}};
  const short range = static_cast<short>(ConstructRangeFilter(1, master.FileNum(), kJobTable, 0, conditions));
  ASSERT_NE(range, 0);
  EXPECT_EQ(CountJobs(range), 1);
  (void)xr_term_ranges(range);
  // Key 1 must be defined before a filter is built on it; checking it here keeps a missing key
  // apart from a failed filter.
  xio_key_def key;
  ASSERT_EQ(xio_get_key_def(master.FileNum(), kJobTable, 1, key), 0);
  vyAlpha number(QStringLiteral("123400"));
  std::vector<RangeFilterVal> byNumber = {{"JNUM", &number}};
  const short indexed = static_cast<short>(ConstructRangeFilter(1, master.FileNum(), kJobTable, 1, byNumber));
  ASSERT_NE(indexed, 0);
  EXPECT_EQ(CountJobs(indexed), 1);
  (void)xr_term_ranges(indexed);
  std::vector<RangeFilterVal> none;
  EXPECT_EQ(ConstructRangeFilter(1, 999, kJobTable, 0, none), 0);  // no such file
}

TEST_F(RangeFilterTest, TheSectionComboShowsTheJobsSectionsWithoutHeadingsAndJobZeroEmptiesIt) {
  {
    // Two sections for job 1 and one for job 4, so that a missing job filter would show as extra
    // rows. The block ends the cursor before the combo is built.
    JobSpecSection cursor(master, 0);
    const std::vector<std::tuple<long, const char*, const char*>> sections = {
        {1, "03 30 00", "Cast-in-place concrete"}, {1, "05 12 00", "Structural steel"}, {4, "09 91 00", "Painting"}};
    for (const auto& [job, value, description] : sections) {
      cursor.Initialize();
      cursor.Data().JSID = job;
      cursor.Data().JSVALUE = QString::fromUtf8(value);
      cursor.Data().JSDESC = QString::fromUtf8(description);
      ASSERT_EQ(cursor.Insert(nullptr), vyioStatus::Success);
    }
  }
  QWidget holder;
  CWnd parent;
  parent.Attach(&holder);
  vydmObjectManager objects;
  vydmStringMemDataSource form(1, {"SECTION"}, {""}, "Form");
  form.MoveToTop();
  {
    // The combo is given parent, objects and form, so its block ends before parent is detached and
    // the others are destroyed.
    qzSpecSectionDBCombo combo(&parent, 1301, vydmControlAttribs(0, 0, 200, 24), task, &objects, 0, 0,
                               vydmDEXProxy(&form, 0));
    combo.ConstructDBCombo();
    vydmGridWnd* grid = combo.GetDropDownGrid();
    EXPECT_FALSE(grid->ImplWindow()->horizontalHeader()->isVisible());
    ASSERT_EQ(grid->NumColumns(), 2);
    vydmBufferedFileDataSource* list = combo.GetDataBuffer();
    // The sections the list holds, read through its window.
    const auto listed = [list] {
      QStringList rows;
      // Starts at the top on each call, so it can be repeated after every SetJob.
      for (bool more = list->MoveToTop(); more; more = list->FetchNext())
        rows << list->ColValue(list->IndexForColumn("JSVALUE")) + " " + list->ColValue(list->IndexForColumn("JSDESC"));
      return rows;
    };
    EXPECT_TRUE(listed().isEmpty());  // the current row has no job yet
    combo.SetJob(1);
    EXPECT_EQ(listed(), QStringList({"03 30 00 Cast-in-place concrete", "05 12 00 Structural steel"}));
    // The walk in listed ran to the end of the list, so it goes back to the top before the grid's
    // first row is read.
    ASSERT_TRUE(list->MoveToTop());
    EXPECT_EQ(grid->CellText(0, 0), "03 30 00");
    combo.SetJob(4);
    EXPECT_EQ(listed(), QStringList({"09 91 00 Painting"}));
    // Job 0 empties the list rather than lifting the filter, which would show all three sections.
    combo.SetJob(0);
    EXPECT_TRUE(listed().isEmpty());
  }
  parent.Detach();
}

}  // namespace
