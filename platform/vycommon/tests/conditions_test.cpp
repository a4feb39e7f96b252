// Conditions and key ranges limit what a cursor's fetches see.

#include "testfiles.h"
#include "vycommon/conditions.h"
#include "vycommon/ranges.h"
#include "vycommon/xio.h"

#include <gtest/gtest.h>

using namespace vytestfiles;

namespace {

// The tests share six people: 1, 3 and 6 live in Oslo, 2 and 5 in Bergen, 4 in Aalborg; 2, 4 and 6
// are 25, 1 is 30, 5 is 35 and 3 is 41. Index 0 orders by ID, 1 by CITY and NAME, 2 by AGE. The
// expected id lists follow from these values, so a changed person means working them out again.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddFivePeople(file_), vyioStatus::Success);
    // Fay shares her city with 1 and 3 and her age with 2 and 4, so a search for age 25 in Oslo
    // has to skip two records before one passes.
    ASSERT_EQ(AddPeople(file_, {{6, "Fay", "Oslo", 25}}), vyioStatus::Success);
  }

  // The ids a cursor on an index sees, forwards and then backwards.
  std::pair<std::vector<long>, std::vector<long>> Walk(vyioCursor& cursor) {
    vyNum<long> id;
    cursor.AttachColumn("ID", id);
    std::vector<long> forward, backward;
    // The walk stops at the first status other than Success, so an error shows up as a list that
    // is too short.
    for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) forward.push_back(id);
    for (auto s = cursor.FetchLast(); s == vyioStatus::Success; s = cursor.FetchPrev()) backward.push_back(id);
    return {forward, backward};
  }

  // Makes a set for PEOPLE, fills it and keeps its handle for TearDown. The callback goes in when
  // the set is made, before the conditions that may use it are put.
  short Conditions(const vyioConditionList& list, vyioConditionList::Callback callback = {}) {
    xc_init_def setup;
    setup.fileNum = file_.FileNum();
    setup.table = kPeople;
    setup.callback = std::move(callback);
    const short handle = xc_init_conditions(setup, true);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(xc_put_conditions(handle, list), 0);
    handles_.push_back(handle);
    return handle;
  }

  // Runs after the test's own cursors are gone but while file_ still exists. Results are not
  // checked, because a test may already have ended a set itself.
  void TearDown() override {
    for (short handle : handles_) xc_term_conditions(handle, true);
  }

  DataFolder folder_;
  vyioDataFile file_;
  std::vector<short> handles_;
};

struct ConditionCase {
  const char* name;
  // A function instead of a finished list, so that each test builds its own when it runs.
  std::function<vyioConditionList()> list;
  short index;
  std::vector<long> seen;  // in index order
};

// GoogleTest finds this by the argument's type and prints the case's name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

class ConditionWalk : public FilterTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionWalk, FetchesSkipRecordsThatFail) {
  vyioCursor cursor(file_, kPeople, GetParam().index);
  ASSERT_EQ(cursor.AttachCondition(Conditions(GetParam().list()), true, false, vyioCursor::ConditionAnd),
            vyioStatus::Success);
  auto [forward, backward] = Walk(cursor);
  EXPECT_EQ(forward, GetParam().seen);
  // Turned round so that one expected list serves both directions; a record skipped in only one of
  // them fails here.
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ConditionWalk,
    ::testing::Values(
        ConditionCase{"Equal", [] { return Is("CITY", XC_EQ, "Oslo"); }, 0, {1, 3, 6}},
        ConditionCase{"NotEqualNumber", [] { return Is("AGE", XC_NE, 25); }, 2, {1, 5, 3}},
        ConditionCase{"LessEqual", [] { return Is("AGE", XC_LE, 30); }, 0, {1, 2, 4, 6}},
        ConditionCase{"GreaterOnTwoColumnIndex", [] { return Is("ID", XC_GT, 3); }, 1, {4, 5, 6}},
        ConditionCase{"AndOr",  // (Oslo or Bergen) and age 25
                      [] {
                        // Connectors apply in the order they are added. If And bound tighter, this
                        // would read Oslo or (Bergen and 25) and would also let 1 and 3 in.
                        return Is("CITY", XC_EQ, "Oslo")
                            .Add(Is("CITY", XC_EQ, "Bergen"), XC_OR)
                            .Add(Is("AGE", XC_EQ, 25), XC_AND);
                      },
                      0, {2, 6}},
        ConditionCase{"LeftToRight",  // (age 25 and Oslo) or Bergen
                      [] {
                        // Age 25 and Oslo leaves 6, then Or brings in Bergen's 2 and 5.
                        return Is("AGE", XC_EQ, 25)
                            .Add(Is("CITY", XC_EQ, "Oslo"), XC_AND)
                            .Add(Is("CITY", XC_EQ, "Bergen"), XC_OR);
                      },
                      0, {2, 5, 6}},
        ConditionCase{"GroupJoinedAsOne",  // Aalborg or (Oslo and age 41)
                      [] {
                        // The inner list is decided as a whole before it is joined. Added one by
                        // one, the conditions would read (Aalborg or Oslo) and 41, which drops 4.
                        return Is("CITY", XC_EQ, "Aalborg")
                            .Add(Is("CITY", XC_EQ, "Oslo").Add(Is("AGE", XC_EQ, 41), XC_AND), XC_OR);
                      },
                      0, {3, 4}},
        ConditionCase{"ContainsWithoutCase", [] { return Is("CITY", XC_CONTAINS, "ER"); }, 0, {2, 5}},
        ConditionCase{"ContainsEmptyText", [] { return Is("NAME", XC_CONTAINS, ""); }, 0, {1, 2, 3, 4, 5, 6}},
        ConditionCase{"NothingPasses", [] { return Is("AGE", XC_GT, 99); }, 0, {}},
        ConditionCase{"UnknownColumnFails", [] { return Is("NOPE", XC_EQ, 1); }, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterTest, KeyFetchesAndStatusesRespectConditions) {
  vyioCursor cursor(file_, kPeople, 2);
  Person person;
  person.Bind(cursor);
  cursor.AttachCondition(Conditions(Is("CITY", XC_EQ, "Oslo")), true, false, vyioCursor::ConditionAnd);
  person.age = 25;
  ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);  // 2 and 4 fail, 6 passes
  EXPECT_EQ(person.id.Value(), 6);
  person.age = 35;
  EXPECT_EQ(cursor.FetchEQ(), vyioStatus::NotFound);  // only Eve of Bergen is 35
  EXPECT_EQ(person.id.Value(), 6);
  EXPECT_EQ(person.city.Format(), "Oslo");  // the buffer kept the record it had
  // From 31 up the index holds 5 (35, Bergen) and 3 (41, Oslo): FetchGE has to step over the
  // first, and FetchNext finds nothing after the second.
  person.age = 31;
  ASSERT_EQ(cursor.FetchGE(), vyioStatus::Success);
  EXPECT_EQ(person.id.Value(), 3);
  EXPECT_EQ(cursor.FetchNext(), vyioStatus::EndOfFile);
}

TEST_F(FilterTest, SwitchedOffInvertedAndDetachedConditions) {
  vyioCursor cursor(file_, kPeople, 0);
  const short oslo = Conditions(Is("CITY", XC_EQ, "Oslo"));
  const short young = Conditions(Is("AGE", XC_EQ, 25));
  cursor.AttachCondition(oslo, false, false, vyioCursor::ConditionAnd);
  EXPECT_EQ(Walk(cursor).first, (std::vector<long>{1, 2, 3, 4, 5, 6}));
  cursor.AttachCondition(oslo, true, true, vyioCursor::ConditionAnd);
  EXPECT_EQ(Walk(cursor).first, (std::vector<long>{2, 4, 5}));
  // Attaching a handle again replaces its flags. Were the inverted entry still there, Oslo and not
  // Oslo would pass nobody, and the Or below would leave only 2, 4 and 6.
  cursor.AttachCondition(oslo, true, false, vyioCursor::ConditionAnd);
  cursor.AttachCondition(young, true, false, vyioCursor::ConditionOr);
  EXPECT_EQ(Walk(cursor).first, (std::vector<long>{1, 2, 3, 4, 6}));
  // With oslo gone, young comes first and its Or has nothing to join, so it alone decides.
  EXPECT_EQ(cursor.DetachCondition(oslo), vyioStatus::Success);
  EXPECT_EQ(Walk(cursor).first, (std::vector<long>{2, 4, 6}));
  // Handle 0 detaches what is still attached, here young.
  EXPECT_EQ(cursor.DetachCondition(0), vyioStatus::Success);
  EXPECT_EQ(Walk(cursor).first.size(), 6u);
  // A set that was ended stops limiting the cursors it was attached to.
  cursor.AttachCondition(young, true, false, vyioCursor::ConditionAnd);
  xc_term_conditions(young, true);
  EXPECT_EQ(Walk(cursor).first.size(), 6u);
}

TEST_F(FilterTest, RawConditionComparesTheTextTheCallbackSupplies) {
  // A record passes when its city is the wanted one or empty, as a call-back
  // that reads the candidate through the cursor decides.
  AddPeople(file_, {{7, "Gus", "", 50}});
  vyioCursor cursor(file_, kPeople, 0);
  const QString wanted = "Bergen";
  // The callback fills in the text that is compared with def.text: the wanted city to let the
  // candidate pass, an empty text to fail it. Gus, record 7, has no city and passes through the
  // IsNull test.
  auto callback = [&](vyioCursor* candidate, QString& text) {
    vyAlpha city;
    candidate->GetColumnData("CITY", city);
    text = city.Format() == wanted || city.IsNull() ? wanted : QString();
    return 1;
  };
  xc_cond_def def;
  def.source = XC_SOURCE_CALLBACK;
  def.column = "CITY";
  def.compare = XC_EQ;
  def.text = wanted;
  vyioConditionList list;
  list.Add(def);
  cursor.AttachCondition(Conditions(list, callback), true, false, vyioCursor::ConditionAnd);
  EXPECT_EQ(Walk(cursor).first, (std::vector<long>{2, 5, 7}));

  // No source is set here, so the column's own value is compared. The field type Number goes with
  // the value in `number`: ages 41 and 50 pass.
  xc_cond_def byColumn;
  byColumn.column = "AGE";
  byColumn.compare = XC_GE;
  byColumn.fieldType = static_cast<short>(vyioFieldType::Number);
  byColumn.number = 41;
  vyioConditionList second;
  second.Add(byColumn);
  vyioCursor other(file_, kPeople, 0);
  other.AttachCondition(Conditions(second), true, false, vyioCursor::ConditionAnd);
  EXPECT_EQ(Walk(other).first, (std::vector<long>{3, 7}));
}

TEST_F(FilterTest, ConditionSetsNeedAnOpenFile) {
  xc_init_def setup;
  // No file is open as number 999, so no set is made and the handle is 0. The calls below show
  // that 0 is refused for putting and attaching, although DetachCondition accepts it.
  setup.fileNum = 999;
  EXPECT_EQ(xc_init_conditions(setup, true), 0);
  EXPECT_EQ(xc_put_conditions(0, vyioConditionList()), 1);
  vyioCursor cursor(file_, kPeople, 0);
  EXPECT_EQ(cursor.AttachCondition(0), vyioStatus::Failed);
}

// ---- ranges

struct RangeCase {
  const char* name;
  short index;
  const char* fields;
  // Column, low bound, high bound; a missing bound leaves that end open. Bounds on several columns
  // must all hold, and a column need not lead the index or even belong to it.
  std::vector<std::tuple<const char*, std::optional<x_value_def>, std::optional<x_value_def>>> bounds;
  std::vector<long> seen;
};

x_value_def Number(double n) {
  x_value_def value;
  value.number = n;
  return value;
}
x_value_def Text(const char* t) {
  x_value_def value;
  value.text = QString(t);
  return value;
}

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RangeWalk : public FilterTest, public ::testing::WithParamInterface<RangeCase> {
 protected:
  // Walks a new cursor through the case's range both ways, then without it.
  void ExpectWalk(const RangeCase& c) {
    vyioCursor cursor(file_, kPeople, c.index);
    xr_setup_def setup;
    setup.fileNum = file_.FileNum();
    setup.table = kPeople;
    setup.index = c.index;
    setup.fields = c.fields;
    const short handle = xr_init_ranges(setup);
    ASSERT_NE(handle, 0);
    xr_range_def range;
    for (const auto& [column, low, high] : c.bounds) {
      // Bounds are put by column number, so the name is looked up first; the check for 0 keeps a
      // misspelt column from going unnoticed.
      const short field = xio_num(file_.FileNum(), 2, kPeople, column);
      ASSERT_NE(field, 0) << column;
      if (low) {
        EXPECT_EQ(xr_put_field(handle, range.from, field, *low), 0);
      }
      if (high) {
        EXPECT_EQ(xr_put_field(handle, range.to, field, *high), 0);
      }
  }
  range.defined = 1;
  // The bounds were gathered in a local struct; this call hands them to the handle that the cursor
  // is then attached to.
  ASSERT_EQ(xr_put_range(handle, range), 0);
  ASSERT_EQ(cursor.AttachRange(handle), vyioStatus::Success);
  auto [forward, backward] = Walk(cursor);
  EXPECT_EQ(forward, c.seen);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, c.seen);
  // All six must come back while the range itself still exists, so detaching alone has to lift the
  // limit.
  EXPECT_EQ(cursor.DetachRange(), vyioStatus::Success);
  EXPECT_EQ(Walk(cursor).first.size(), 6u);
  EXPECT_EQ(xr_term_ranges(handle), 0);
  }
};

TEST_P(RangeWalk, FetchesStayInsideTheRange) { ExpectWalk(GetParam()); }

// Bounds on NAME alone pick rows scattered through the CITY, NAME index, so 4, 2 and 3 come out in
// city order; Eve falls outside "E", as a longer text sorts after its own beginning. TwoFields
// bounds AGE on the ID index: ids 2 to 6 leave five records, and age 25 keeps 2, 4 and 6.
const RangeCase kRangeCases[] = {
    {"OneValueOfTheFirstKeyPart", 1, "CITY,NAME", {{"CITY", Text("Oslo"), Text("Oslo")}}, {1, 3, 6}},
    {"SecondKeyPartAlone", 1, "CITY,NAME", {{"NAME", Text("B"), Text("E")}}, {4, 2, 3}},
    {"NumbersBetween", 2, "AGE", {{"AGE", Number(26), Number(40)}}, {1, 5}},
    {"LowOnly", 0, "ID", {{"ID", Number(5), std::nullopt}}, {5, 6}},
    {"HighOnly", 0, "ID", {{"ID", std::nullopt, Number(2)}}, {1, 2}},
    {"TwoFields", 0, "ID", {{"ID", Number(2), Number(6)}, {"AGE", Number(25), Number(25)}}, {2, 4, 6}},
    {"Empty", 2, "AGE", {{"AGE", Number(50), Number(60)}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Bounds, RangeWalk, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every kind of range, one after another on one open file and then back:
// the queries of one kind of range are kept and reused, never taken for
// another's.
class RangeKinds : public RangeWalk {};

// A plain TEST_F has no parameter, which is why ExpectWalk takes the case as an argument instead
// of asking GetParam. The whole table runs on one open file, so queries kept from one case are
// there when the next one starts.
TEST_F(RangeKinds, EachKindOfRangeReadsItsOwnRowsBesideTheOthers) {
  for (const RangeCase& c : kRangeCases) {
    SCOPED_TRACE(c.name);
    ExpectWalk(c);
  }
  // Going back, each kind of range follows a different neighbour than before, so a mix-up that
  // depends on the order can show as well.
  for (auto c = std::rbegin(kRangeCases); c != std::rend(kRangeCases); ++c) {
    SCOPED_TRACE(c->name);
    ExpectWalk(*c);
  }
}

TEST_F(FilterTest, KeyFetchesStayInsideTheRangeAndARangePutAgainApplies) {
  vyioCursor cursor(file_, kPeople, 2);
  Person person;
  person.Bind(cursor);
  xr_setup_def setup;
  setup.fileNum = file_.FileNum();
  setup.table = kPeople;
  setup.index = 2;
  const short handle = xr_init_ranges(setup);
  const short age = xio_num(file_.FileNum(), 2, kPeople, "AGE");
  xr_range_def range;
  xr_put_field(handle, range.from, age, Number(30));
  xr_put_field(handle, range.to, age, Number(40));
  range.defined = 1;
  xr_put_range(handle, range);
  ASSERT_EQ(cursor.AttachRange(handle), vyioStatus::Success);
  person.age = 25;
  EXPECT_EQ(cursor.FetchEQ(), vyioStatus::NotFound);
  // 25 lies below the range, so the search begins at the low end and finds 1, aged 30. FetchEQ
  // with the same 25 must not move up like that.
  EXPECT_EQ(cursor.FetchGE(), vyioStatus::Success);
  EXPECT_EQ(person.id.Value(), 1);
  // The next age after 35 is 41, outside the range, so the fetch reports the end although the
  // index goes on.
  person.age = 35;
  EXPECT_EQ(cursor.FetchGT(), vyioStatus::EndOfFile);

  // The same handle, put again with other bounds, narrows the cursor anew.
  xr_put_field(handle, range.from, age, Number(41));
  xr_put_field(handle, range.to, age, Number(41));
  xr_put_range(handle, range);
  EXPECT_EQ(cursor.FetchFirst(), vyioStatus::Success);
  EXPECT_EQ(person.id.Value(), 3);
  xr_term_ranges(handle);  // an ended range limits nothing
  EXPECT_EQ(cursor.FetchFirst(), vyioStatus::Success);
  // Age 25 comes first in this index, and 2 is the first of the three records that have it.
  EXPECT_EQ(person.id.Value(), 2);
  EXPECT_EQ(xr_init_ranges(xr_setup_def{}), 0);
}

TEST_F(FilterTest, RangesAndConditionsTogether) {
  vyioCursor cursor(file_, kPeople, 0);
  xr_setup_def setup;
  setup.fileNum = file_.FileNum();
  setup.table = kPeople;
  const short handle = xr_init_ranges(setup);
  const short id = xio_num(file_.FileNum(), 2, kPeople, "ID");
  xr_range_def range;
  xr_put_field(handle, range.from, id, Number(2));
  xr_put_field(handle, range.to, id, Number(5));
  range.defined = 1;
  xr_put_range(handle, range);
  cursor.AttachRange(handle);
  cursor.AttachCondition(Conditions(Is("CITY", XC_NE, "Bergen")), true, false, vyioCursor::ConditionAnd);
  // Ids 2 to 5 without Bergen's 2 and 5.
  EXPECT_EQ(Walk(cursor).first, (std::vector<long>{3, 4}));
  xr_term_ranges(handle);
}

}  // namespace
