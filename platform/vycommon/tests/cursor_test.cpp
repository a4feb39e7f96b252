// Cursor fetch orders and statuses, and writing through a cursor.

#include "testfiles.h"

#include <array>
#include <gtest/gtest.h>
#include <set>

using namespace vytestfiles;

namespace {

// Runs cursors over a small data file of known people and checks the status, the buffer and the
// position that each fetch or write leaves behind. A Person bound to a cursor serves as its
// buffer: a test sets key values in it, fetches, reads the result, or changes values and calls
// Update. The fixture fills the file with five people for the tests built on it, while the
// CursorEmpty and CursorLong tests open files of their own. The walk tests are table driven, each
// case listing fetches that RunOp carries out on one cursor. A second vyioDataFile opened on the
// same file plays the other user.
class CursorTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can count on all five
  // people being there.
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddFivePeople(file_), vyioStatus::Success);
  }

  // Updates each of the five people (ids 1 to 5) with `change`.
  void UpdateEach(const std::function<void(Person&)>& change) {
    // Index 0 is ordered by id, so the id set in the loop is the whole key for FetchEQ.
    vyioCursor writer(file_, kPeople, 0);
    Person person;
    person.Bind(writer);
    for (long n = 1; n <= 5; ++n) {
      person.id = n;
      ASSERT_EQ(writer.FetchEQ(), vyioStatus::Success);
      // Runs after the fetch, so `change` sees the stored record and whatever it leaves alone is
      // written back as read. It can use the id to pick a value per record.
      change(person);
      ASSERT_EQ(writer.Update(), vyioStatus::Success);
    }
  }

  // Members are destroyed in reverse order, so file_ goes before the folder it was opened in.
  DataFolder folder_;
  vyioDataFile file_;
};

// The fetches a walk can ask for. RunOp turns each into its cursor call, so a new value needs a
// case there too.
enum class Op { First, Last, Next, Prev, Current, EQ, GE, GT };

struct Step {
  Op op;
  // An empty function leaves the buffer as the previous step left it, which suits the fetches that
  // need no key.
  std::function<void(Person&)> key;  // sets the key before the fetch, when given
  vyioStatus::Status status;
  // Compared only when the step is expected to succeed; after an expected failure the walk
  // compares with the id held just before the fetch.
  long id;  // the buffer's id afterwards (unchanged on failure)
};

struct WalkCase {
  // Also becomes the last part of the test's name, so it must be unique among the cases and hold
  // only letters, digits and underscores.
  const char* name;
  short index;
  std::vector<Step> steps;
};

// The key setters capture by value because the returned function is stored in a Step and runs long
// after this call has ended.
auto Age(short age) {
  return [age](Person& p) { p.age = age; };
}
// Sets both columns of index 1's key. Only the pointers are captured, so the texts must outlive
// the walk, as string literals do.
auto CityName(const char* city, const char* name) {
  return [=](Person& p) {
    p.city = QString(city);
    p.name = QString(name);
  };
}
auto Id(long id) {
  return [id](Person& p) { p.id = id; };
}

vyioStatus::Status RunOp(vyioCursor& cursor, Op op) {
  switch (op) {
    case Op::First: return cursor.FetchFirst();
    case Op::Last: return cursor.FetchLast();
    case Op::Next: return cursor.FetchNext();
    case Op::Prev: return cursor.FetchPrev();
    case Op::Current: return cursor.FetchCurrent();
    case Op::EQ: return cursor.FetchEQ();
    case Op::GE: return cursor.FetchGE();
    case Op::GT: return cursor.FetchGT();
  }
  // Each Op returns from the switch, so this is reached only by a value outside the enum.
  return vyioStatus::Failed;
}

// GoogleTest finds this by its argument's namespace and prints the case's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in ::testing::Test a
// second time beside the one CursorTest already has.
class CursorWalk : public CursorTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(CursorWalk, FetchesInIndexOrderFromTheCurrentRecord) {
  vyioCursor cursor(file_, kPeople, GetParam().index);
  Person person;
  person.Bind(cursor);
  int n = 0;
  // All steps share one cursor and one buffer, so each step starts from the position and values
  // left by the steps before it.
  for (const auto& step : GetParam().steps) {
    SCOPED_TRACE(testing::Message() << "step " << n++);
    if (step.key) step.key(person);
    // Taken after the key is set, since setting it may change the id. In KeyLookupsOnPrimary the
    // lookup of id 6 fails with 6 in the buffer, so 6 is what must still be there, not the 3
    // fetched before.
    const long before = person.id.Value();
    EXPECT_EQ(RunOp(cursor, step.op), step.status);
    if (step.status == vyioStatus::Success)
      EXPECT_EQ(person.id.Value(), step.id);
    else
      EXPECT_EQ(person.id.Value(), before);  // a failed fetch leaves the buffer
  }
}

constexpr auto OK = vyioStatus::Success;
// END answers a fetch that runs past the last record, and also a GE or GT with no record far
// enough on. BEGIN is its counterpart for Prev at the first record, and NOKEY answers an EQ
// without a match.
constexpr auto END = vyioStatus::EndOfFile;
constexpr auto BEGIN = vyioStatus::BeginOfFile;
constexpr auto NOKEY = vyioStatus::NotFound;

// The five ids come in the order 1 2 3 4 5 on index 0, 4 2 5 1 3 on index 1 (city, then name) and
// 2 4 1 5 3 on index 2 (age, equal ages in insert order). A failed fetch keeps the position: in
// TwoColumnKeyLookups, GT Bergen/Eve lands on 1, GE on city Z finds nothing, and Prev then steps
// from 1 back to 5. In the same way Next after the failed GT on id 5 goes from 1 to 2.
INSTANTIATE_TEST_SUITE_P(
    Orders, CursorWalk,
    ::testing::Values(
        WalkCase{"PrimaryForward", 0,
                 {{Op::First, {}, OK, 1}, {Op::Next, {}, OK, 2}, {Op::Next, {}, OK, 3}, {Op::Next, {}, OK, 4},
                  {Op::Next, {}, OK, 5}, {Op::Next, {}, END, 5}, {Op::Current, {}, OK, 5}, {Op::Prev, {}, OK, 4}}},
        WalkCase{"PrimaryBackward", 0,
                 {{Op::Last, {}, OK, 5}, {Op::Prev, {}, OK, 4}, {Op::Prev, {}, OK, 3}, {Op::Prev, {}, OK, 2},
                  {Op::Prev, {}, OK, 1}, {Op::Prev, {}, BEGIN, 1}, {Op::Next, {}, OK, 2}}},
        WalkCase{"NextWithoutCurrentStartsAtFirst", 0, {{Op::Next, {}, OK, 1}}},
        WalkCase{"PrevWithoutCurrentStartsAtLast", 1, {{Op::Prev, {}, OK, 3}}},
        WalkCase{"TwoColumnKey", 1,
                 {{Op::First, {}, OK, 4}, {Op::Next, {}, OK, 2}, {Op::Next, {}, OK, 5}, {Op::Next, {}, OK, 1},
                  {Op::Next, {}, OK, 3}, {Op::Next, {}, END, 3}}},
        WalkCase{"TwoColumnKeyLookups", 1,
                 {{Op::EQ, CityName("Bergen", "Eve"), OK, 5},
                  {Op::EQ, CityName("Bergen", "eve"), NOKEY, 5},  // keys keep case
                  {Op::GE, CityName("Bergen", ""), OK, 2},
                  {Op::GT, CityName("Bergen", "Eve"), OK, 1},
                  {Op::GE, CityName("Z", ""), END, 1},
                  {Op::Prev, {}, OK, 5}}},
        WalkCase{"DuplicateKeysInInsertOrder", 2,
                 {{Op::EQ, Age(25), OK, 2}, {Op::Next, {}, OK, 4}, {Op::Next, {}, OK, 1}, {Op::Prev, {}, OK, 4},
                  {Op::Prev, {}, OK, 2}, {Op::Prev, {}, BEGIN, 2}, {Op::GE, Age(26), OK, 1},
                  {Op::GT, Age(30), OK, 5}, {Op::EQ, Age(99), NOKEY, 5}, {Op::GE, Age(50), END, 5},
                  {Op::GT, Age(41), END, 5}, {Op::GT, Age(25), OK, 1}}},
        WalkCase{"KeyLookupsOnPrimary", 0,
                 {{Op::EQ, Id(3), OK, 3}, {Op::EQ, Id(6), NOKEY, 3}, {Op::GE, Id(0), OK, 1},
                  {Op::GT, Id(5), END, 1}, {Op::Next, {}, OK, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CursorEmpty, AnEmptyTableAnswersEveryFetchWithItsStatus) {
  DataFolder folder;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  // No column is bound, so the calls below must answer without any value attached to the cursor.
  vyioCursor cursor(file, kPeople, 0);
  // The calls are wrapped in functions so that they run one by one in the loop, on the same
  // cursor. None may give it a current record, or the later NoCurrentRecord rows would fail.
  // Update by key answers NotFound instead, because it looks for a key and needs no current
  // record.
  const struct {
    std::function<vyioStatus::Status()> call;
    vyioStatus::Status expected;
  } cases[] = {
      {[&] { return cursor.FetchFirst(); }, vyioStatus::EndOfFile},
      {[&] { return cursor.FetchLast(true); }, vyioStatus::BeginOfFile},
      {[&] { return cursor.FetchNext(); }, vyioStatus::EndOfFile},
      {[&] { return cursor.FetchPrev(); }, vyioStatus::BeginOfFile},
      {[&] { return cursor.FetchEQ(); }, vyioStatus::NotFound},
      {[&] { return cursor.SeekEQ(); }, vyioStatus::NotFound},
      {[&] { return cursor.FetchCurrent(); }, vyioStatus::NoCurrentRecord},
      {[&] { return cursor.Refresh(); }, vyioStatus::NoCurrentRecord},
      {[&] { return cursor.Lock(); }, vyioStatus::NoCurrentRecord},
      {[&] { return cursor.Update(); }, vyioStatus::NoCurrentRecord},
      {[&] { return cursor.Update(nullptr, vyioCursor::UpdateByKey); }, vyioStatus::NotFound},
      {[&] { return cursor.Delete(); }, vyioStatus::NoCurrentRecord},
      {[&] { return cursor.Locked(); }, vyioStatus::Success},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].call(), cases[i].expected) << "case " << i;
}

TEST(CursorEmpty, ACursorOnAClosedFileOrUnknownTableAnswersAndDoesNotCrash) {
  DataFolder folder;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  // Building a cursor reports nothing, so a wrong table or index number shows up as Failed from
  // the first call made on it.
  vyioCursor unknownTable(file, 42, 0);
  vyioCursor unknownIndex(file, kPeople, 9);
  EXPECT_EQ(unknownTable.FetchFirst(), vyioStatus::Failed);
  EXPECT_EQ(unknownIndex.FetchFirst(), vyioStatus::Failed);
  vyNum<long> id;
  EXPECT_EQ(unknownTable.AttachColumn("ID", id), vyioStatus::Failed);
  vyioCursor cursor(file, kPeople, 0);
  // The cursor was built while the file was open and outlives the close; its later calls must
  // notice and answer FileNotOpen.
  file.Close();
  EXPECT_EQ(cursor.FetchFirst(), vyioStatus::FileNotOpen);
  EXPECT_EQ(cursor.Insert(), vyioStatus::FileNotOpen);
  vyioDataFile never;
  vyioCursor onNothing(never, kPeople, 0);
  EXPECT_EQ(onNothing.FetchLast(), vyioStatus::FileNotOpen);
}

TEST_F(CursorTest, InsertUpdateAndDeleteKeepIndexOrderAndUniqueKeys) {
  vyioCursor cursor(file_, kPeople, 1);
  Person person;
  person.Bind(cursor);
  // Starts at a value that is no index number, so that the 0 expected below can only have been
  // written by Insert.
  short index = -1;

  cursor.Initialize();
  // The name Fay is still free, so the primary key is the only possible clash and index 0 must be
  // reported.
  person.id = 3;  // id 3 exists
  person.name = "Fay";
  EXPECT_EQ(cursor.Insert(&index), vyioStatus::DuplicateKey);
  EXPECT_EQ(index, 0);
  // Now the id is free and only the name clashes, so the reported index moves from 0 to 3.
  person.id = 6;
  person.name = "Ann";  // names are unique (index 3)
  EXPECT_EQ(cursor.Insert(&index), vyioStatus::DuplicateKey);
  EXPECT_EQ(index, 3);
  person.name = "Fay";
  person.city = "Bergen";
  ASSERT_EQ(cursor.Insert(&index), vyioStatus::Success);
  // A successful insert makes the new record current, so Next goes on from Bergen/Fay without any
  // fetch in between.
  EXPECT_EQ(cursor.FetchNext(), vyioStatus::Success);  // Bergen/Fay comes before Oslo/Ann
  EXPECT_EQ(person.id.Value(), 1);

  // Update moves the record in index order, and the scan goes on from there.
  person.city = "Bergen";
  // The cursor runs on index 1, so FetchEQ needs both city and name in the buffer.
  person.name = "Bob";
  ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
  person.city = "Oslo";
  person.name = "Bo";
  ASSERT_EQ(cursor.Update(), vyioStatus::Success);
  // The record moved from Bergen/Bob to Oslo/Bo. Continuing from the new key gives Oslo/Cid;
  // continuing from the old one would have given Bergen/Eve.
  EXPECT_EQ(cursor.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(person.name.Format(), "Cid");
  // The buffer now holds Cid's record, and renaming it clashes with the name of record 1.
  person.name = "Ann";
  EXPECT_EQ(cursor.Update(&index), vyioStatus::DuplicateKey);
  EXPECT_EQ(index, 3);

  // Delete removes the record; the scan goes on after its key.
  person.city = "Bergen";
  // The refused Update left the name Ann in the buffer, so both key columns are set again before
  // the fetch.
  person.name = "Eve";
  ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(cursor.Delete(), vyioStatus::Success);
  // After a delete the cursor still has a position, only no record there: the answer is NotFound,
  // not NoCurrentRecord as on a cursor that has fetched nothing.
  EXPECT_EQ(cursor.FetchCurrent(), vyioStatus::NotFound);
  EXPECT_EQ(cursor.Delete(), vyioStatus::NotFound);
  EXPECT_EQ(cursor.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(person.name.Format(), "Fay");
  person.id = 5;
  // A second cursor with its own bound id checks that the record is gone from the primary index as
  // well, not just from the index it was deleted through.
  vyioCursor byId(file_, kPeople, 0);
  vyNum<long> id(5);
  byId.AttachColumn("ID", id);
  EXPECT_EQ(byId.FetchEQ(), vyioStatus::NotFound);

  // Update by key writes the record with the buffer's primary key.
  vyioCursor keyed(file_, kPeople, 0);
  Person other;
  other.Bind(keyed);
  // This cursor has fetched nothing, so the id in the buffer alone selects the record that
  // UpdateByKey writes.
  other.id = 4;
  other.name = "Dana";
  other.city = "Aalborg";
  ASSERT_EQ(keyed.Update(nullptr, vyioCursor::UpdateByKey), vyioStatus::Success);
  // Emptied so that the name checked below can only come from the file.
  other.name = QString();
  ASSERT_EQ(keyed.FetchEQ(), vyioStatus::Success);
  EXPECT_EQ(other.name.Format(), "Dana");
}

TEST_F(CursorTest, EveryValueKindSurvivesAWriteAndARead) {
  vyioCursor cursor(file_, kPeople, 0);
  Person in;
  in.Bind(cursor);
  cursor.Initialize();
  in.id = 77;
  in.name = QString::fromUtf8("Ødegård");
  in.city = "Tromsø";
  in.age = -3;
  in.salary = 1234.56;
  // A leap day, valid because 2000 is a leap year.
  in.born = vyDate(2, 29, 2000);
  in.start = vyTime(7, 45, 30, 12);
  in.active = true;
  in.kind = 2;
  in.note = QString("two\nlines");
  in.phone = QString("555 123 4567");
  ASSERT_EQ(cursor.Insert(), vyioStatus::Success);

  // Reading goes through another cursor and another Person, so no value can match merely because
  // it was left over in the writer's buffer.
  vyioCursor reader(file_, kPeople, 0);
  Person out;
  out.Bind(reader);
  out.id = 77;
  ASSERT_EQ(reader.FetchEQ(), vyioStatus::Success);
  // The values have different types, so they are compared as formatted text through their common
  // base. The id is left out because it was the lookup key.
  const std::pair<const vyData*, const vyData*> pairs[] = {
      {&in.name, &out.name},   {&in.city, &out.city}, {&in.age, &out.age},       {&in.salary, &out.salary},
      {&in.born, &out.born},   {&in.start, &out.start}, {&in.active, &out.active}, {&in.kind, &out.kind},
      {&in.note, &out.note},   {&in.phone, &out.phone}};
  for (const auto& [a, b] : pairs) EXPECT_EQ(a->Format(), b->Format());
  EXPECT_EQ(out.phone.Format(), "(555) 123-4567");

  // Column access by id reads the stored units: 1234.56 with two decimals is 123456.
  vyDouble raw(0.0, 0);
  EXPECT_EQ(reader.GetColumnData("SALARY", raw), vyioStatus::Success);
  EXPECT_DOUBLE_EQ(raw.Value(), 123456.0);
  vyAlpha text;
  EXPECT_EQ(reader.GetColumnData("no such column", text), vyioStatus::Failed);
  // Changes the buffer only; no Update follows, and the check is that the value bound to the
  // column shows the new text.
  EXPECT_EQ(reader.SetColumnData("CITY", vyAlpha("Bodø")), vyioStatus::Success);
  EXPECT_EQ(out.city.Format(), QString::fromUtf8("Bodø"));  // the bound value follows
}

TEST_F(CursorTest, UnboundColumnsAreReadAndWrittenByIdAndClearEmptiesTheBuffer) {
  vyioCursor cursor(file_, kPeople, 0);
  vyNum<long> id(3);
  // Only the id is bound. The name is reached through GetColumnData and SetColumnData, and a
  // change made that way must still be written by Update.
  cursor.AttachColumn("ID", id);
  ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
  vyAlpha name;
  ASSERT_EQ(cursor.GetColumnData("NAME", name), vyioStatus::Success);
  EXPECT_EQ(name.Format(), "Cid");
  ASSERT_EQ(cursor.SetColumnData("NAME", vyAlpha("Cyd")), vyioStatus::Success);
  ASSERT_EQ(cursor.Update(), vyioStatus::Success);
  ASSERT_EQ(cursor.Clear(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 0);
  ASSERT_EQ(cursor.GetColumnData("NAME", name), vyioStatus::Success);
  EXPECT_TRUE(name.IsNull());
  // Clear emptied the buffer, the id included, but not the position: Refresh reads record 3 again
  // although the bound id is 0, and brings back the updated name.
  ASSERT_EQ(cursor.Refresh(), vyioStatus::Success);
  ASSERT_EQ(cursor.GetColumnData("NAME", name), vyioStatus::Success);
  EXPECT_EQ(name.Format(), "Cyd");
  EXPECT_EQ(id.Value(), 3);
}

TEST_F(CursorTest, SeekPositionsWithoutTouchingTheBuffer) {
  vyioCursor cursor(file_, kPeople, 0);
  Person person;
  person.Bind(cursor);
  person.id = 2;
  person.name = "typed";
  // The seek makes record 2 current without reading it into the buffer, so the typed name stays
  // and the following Next reads 3.
  EXPECT_EQ(cursor.SeekEQ(), vyioStatus::Success);
  EXPECT_EQ(person.name.Format(), "typed");
  EXPECT_EQ(cursor.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(person.id.Value(), 3);
  // Changes the key in the buffer but not the position. After the failed seek, FetchCurrent reads
  // record 3 again and overwrites the 9.
  person.id = 9;
  EXPECT_EQ(cursor.SeekEQ(), vyioStatus::NotFound);
  EXPECT_EQ(cursor.FetchCurrent(), vyioStatus::Success);  // still on 3
  EXPECT_EQ(person.id.Value(), 3);
}

TEST_F(CursorTest, ScansSeeWritesOfTheSameFileAtOnce) {
  vyioCursor scan(file_, kPeople, 0);
  vyNum<long> id;
  scan.AttachColumn("ID", id);
  ASSERT_EQ(scan.FetchFirst(), vyioStatus::Success);
  ASSERT_EQ(scan.FetchNext(), vyioStatus::Success);  // 2, with rows read ahead
  vyioCursor writer(file_, kPeople, 0);
  vyNum<long> other(3);
  writer.AttachColumn("ID", other);
  ASSERT_EQ(writer.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(writer.Delete(), vyioStatus::Success);
  // Record 3 may already have been read ahead when it was deleted; the scan must skip it and go
  // from 2 to 4.
  ASSERT_EQ(scan.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 4);

  // Another open's write is seen once the read-ahead rows are dropped.
  vyioDataFile second;
  ASSERT_EQ(second.OpenPrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddPeople(second, {{6, "Fay", "Kiel", 50}}), vyioStatus::Success);
  scan.ClearFileBuffers();
  // The first fetch moves from 4 to 5 and the second reaches 6, the record added through the
  // second open.
  ASSERT_EQ(scan.FetchNext(), vyioStatus::Success);
  ASSERT_EQ(scan.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 6);
}

// Cursors of one open share their statements by shape: each still reads
// in its own index's order and by its own columns.
struct WhereCursor : vyioCursor {
  using vyioCursor::vyioCursor;
  using vyioCursor::Equal;
  using vyioCursor::FetchFirstWhere;
};

TEST_F(CursorTest, CursorsOfOneOpenKeepTheirOwnOrderAndColumns) {
  const struct {
    short index;
    long first;
    long last;
  } orders[] = {{0, 1, 5}, {1, 4, 3}, {2, 2, 3}, {0, 1, 5}};
  // Each round builds a new cursor on the same open file. The last row repeats the first, so index
  // 0 is used again after the other orders have been.
  for (const auto& order : orders) {
    vyioCursor cursor(file_, kPeople, order.index);
    Person person;
    person.Bind(cursor);
    ASSERT_EQ(cursor.FetchFirst(), vyioStatus::Success);
    EXPECT_EQ(person.id.Value(), order.first) << "index " << order.index;
    ASSERT_EQ(cursor.FetchLast(), vyioStatus::Success);
    EXPECT_EQ(person.id.Value(), order.last) << "index " << order.index;
  }
  const struct {
    const char* column;
    vyioValue value;
    long first;
  } wheres[] = {{"CITY", vyioValue::FromText("Bergen"), 2}, {"NAME", vyioValue::FromText("Eve"), 5},
                {"AGE", vyioValue::FromInteger(25), 2}, {"CITY", vyioValue::FromText("Oslo"), 1}};
  // CITY comes twice with different texts, so a shared statement must take the new value each
  // time. The cursors run in id order, so of the two Bergen records, 2 and 5, the lower one is the
  // first match.
  for (const auto& where : wheres) {
    WhereCursor cursor(file_, kPeople, 0);
    Person person;
    person.Bind(cursor);
    const std::vector<WhereCursor::Equal> equal{{cursor.PositionOf(where.column), where.value}};
    ASSERT_EQ(cursor.FetchFirstWhere(equal, false), vyioStatus::Success) << where.column;
    EXPECT_EQ(person.id.Value(), where.first) << where.column;
  }
}

TEST_F(CursorTest, ARecordDeletedByAnotherUserAnswers13) {
  vyioCursor mine(file_, kPeople, 0);
  Person person;
  person.Bind(mine);
  person.id = 4;
  ASSERT_EQ(mine.FetchEQ(), vyioStatus::Success);
  // Opening the same file a second time stands for another user, whose delete the first cursor is
  // not told about.
  vyioDataFile second;
  ASSERT_EQ(second.OpenPrenamed("TST"), vyioStatus::Success);
  vyioCursor theirs(second, kPeople, 0);
  vyNum<long> id(4);
  theirs.AttachColumn("ID", id);
  ASSERT_EQ(theirs.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(theirs.Delete(), vyioStatus::Success);
  EXPECT_EQ(mine.FetchCurrent(), vyioStatus::NotFound);
  EXPECT_EQ(mine.Refresh(), vyioStatus::NotFound);
  EXPECT_EQ(mine.Lock(), vyioStatus::NotFound);
  EXPECT_EQ(mine.Update(), vyioStatus::NotFound);
  EXPECT_EQ(mine.Delete(), vyioStatus::NotFound);
  // The position outlives the record: Next goes on from the key of the deleted 4 and finds 5.
  EXPECT_EQ(mine.FetchNext(), vyioStatus::Success);
  EXPECT_EQ(person.id.Value(), 5);
}

// A text is decoded only when its column is read: each row read ahead keeps
// its own texts (the empty and a long one among them), and a record that
// another user changes after the fetch reads as it was fetched until it is
// read again.
TEST_F(CursorTest, UnboundTextsReadAsTheirRecordWasFetched) {
  const QString notes[] = {QString(""), QString::fromUtf8("Ødegård"), QStringLiteral("two\nlines"),
                           QString(300, u'x'), QStringLiteral("e")};
  // Ids start at 1 and the array at 0, so record 4 gets the text of 300 characters.
  UpdateEach([&notes](Person& person) { person.note = notes[person.id.Value() - 1]; });

  vyioCursor scan(file_, kPeople, 0);
  vyNum<long> id;
  scan.AttachColumn("ID", id);
  // Reads the note of the scan's current record into a new value each time, so nothing carries
  // over from an earlier call. EXPECT is used because ASSERT does not compile in a function that
  // returns a value.
  const auto note = [&scan] {
    vyText text;
    EXPECT_EQ(scan.GetColumnData("NOTE", text), vyioStatus::Success);
    return text.Format();
  };
  // Forward reading the even rows' notes, back reading the odd ones'.
  for (auto s = scan.FetchFirst(); s == vyioStatus::Success; s = scan.FetchNext())
    if (id.Value() % 2 == 0) EXPECT_EQ(note(), notes[id.Value() - 1]) << id.Value();
  // The forward pass asked only for the notes of 2 and 4; going back covers 5, 3 and 1, so each
  // text is read once and rows whose text is skipped lie between them.
  for (auto s = scan.FetchLast(); s == vyioStatus::Success; s = scan.FetchPrev())
    if (id.Value() % 2 == 1) EXPECT_EQ(note(), notes[id.Value() - 1]) << id.Value();

  ASSERT_EQ(scan.FetchFirst(), vyioStatus::Success);
  ASSERT_EQ(scan.FetchNext(), vyioStatus::Success);  // on 2, the rows after it read ahead
  vyioDataFile second;
  ASSERT_EQ(second.OpenPrenamed("TST"), vyioStatus::Success);
  vyioCursor theirs(second, kPeople, 0);
  Person their;
  their.Bind(theirs);
  their.id = 2;
  ASSERT_EQ(theirs.FetchEQ(), vyioStatus::Success);
  their.note = QStringLiteral("changed");
  ASSERT_EQ(theirs.Update(), vyioStatus::Success);
  // The scan fetched record 2 before the other user changed it and has not read it again, so the
  // old note must still come back.
  EXPECT_EQ(note(), notes[1]);
  ASSERT_EQ(scan.Refresh(), vyioStatus::Success);
  EXPECT_EQ(note(), "changed");
}

// A scan decodes bound texts into the cells it reuses from row to row: each
// must read as its own record's, and a value kept from an earlier record
// must keep its text.  The second set of names puts letters beyond ASCII
// just before, just after and between runs of eight plain bytes.
TEST_F(CursorTest, BoundTextsReadAsTheirRecordsWhileAScanReusesItsCells) {
  // The first set mixes empty, short and long texts so that a reused cell must both shrink and
  // grow. In the second, the plain texts have exactly 8 and 16 letters, while the accented letter
  // follows 7, 8 or 16 plain ones. Names are unique and UpdateEach writes one record at a time, so
  // no name may equal one that another record still holds.
  const std::vector<std::array<QString, 5>> nameSets = {
      {QString(""), QString::fromUtf8("\xEF\xBB\xBFØdegård"), QStringLiteral("Maximilian Longname"),
       QStringLiteral("e"), QString::fromUtf8("Zoë")},
      {QStringLiteral("Eightchr"), QString::fromUtf8("Eightchré"), QString::fromUtf8("Sevenché"),
       QString::fromUtf8("Sixteen letters ü and more"), QStringLiteral("Sixteen letters!")}};
  for (const auto& names : nameSets) {
    UpdateEach([&names](Person& person) { person.name = names[person.id.Value() - 1]; });

    vyioCursor scan(file_, kPeople, 0);
    Person read;
    read.Bind(scan);
    std::vector<vyAlpha> kept;
    // From the second pass on, the cells already hold texts of the pass before, which must not
    // show through.
    for (int pass = 0; pass < 3; ++pass) {
      for (auto s = scan.FetchFirst(); s == vyioStatus::Success; s = scan.FetchNext()) {
        EXPECT_EQ(read.name.Format(), names[read.id.Value() - 1]) << "pass " << pass << ", id " << read.id.Value();
        // Copies are kept from the first pass only, one per record in id order, so kept[i] belongs
        // to names[i]. The passes after it then give the cells time to be overwritten.
        if (pass == 0) kept.push_back(read.name);
      }
    }
    ASSERT_EQ(kept.size(), names.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].Format(), names[i]) << i;
  }
}

TEST_F(CursorTest, TableObjectsBindTheirColumnsToCursors) {
  vyioTable table(file_, kPeople);
  vyNum<long> id;
  vyAlpha name;
  table.AttachColumn("ID", id);
  table.AttachColumn("NAME", name);
  // The cursor takes over the columns attached to the table, so they are attached before it is
  // built. Index 3 is ordered by name, which makes Eve the last record.
  vyioCursor cursor(table, 3);
  ASSERT_EQ(cursor.FetchLast(), vyioStatus::Success);
  EXPECT_EQ(name.Format(), "Eve");
  EXPECT_EQ(id.Value(), 5);
}

// An id bound again, in whatever case, replaces the value bound first.
TEST_F(CursorTest, ATableBindsAColumnAgainInAnyCase) {
  vyioTable table(file_, kPeople);
  vyNum<long> first;
  vyNum<long> id;
  vyAlpha name;
  table.AttachColumn("ID", first);
  table.AttachColumn("NAME", name);
  table.AttachColumn("id", id);
  // Binding "id" after "ID" must replace the entry rather than add a third one, and the new value
  // takes over the first place in the list.
  ASSERT_EQ(table.Columns().size(), 2u);
  EXPECT_EQ(table.Columns()[0].second, static_cast<vyData*>(&id));
  vyioCursor cursor(table, 3);
  ASSERT_EQ(cursor.FetchLast(), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 5);
  EXPECT_EQ(name.Format(), "Eve");
}

}  // namespace

namespace {

TEST(CursorLong, LongScansGoThroughEveryRecordOnceInBothDirections) {
  DataFolder folder;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  vyioCursor writer(file, kPeople, 0);
  Person person;
  person.Bind(writer);
  constexpr long kCount = 700;
  for (long id = 1; id <= kCount; ++id) {
    writer.Initialize();
    person.id = id;
    // Padding to four digits makes the order of the names the order of the ids: P0009 comes before
    // P0010, where P9 would come after P10. It also gives each record the unique name index 3
    // demands.
    person.name = QString("P%1").arg(id, 4, 10, QChar('0'));
    // Ages run from 0 to 6, each shared by 100 records, so a scan on index 2 has to keep its place
    // within long runs of equal keys.
    person.age = static_cast<short>(id % 7);
    ASSERT_EQ(writer.Insert(), vyioStatus::Success);
  }
  for (short index : {0, 2, 3}) {
    SCOPED_TRACE(index);
    vyioCursor cursor(file, kPeople, index);
    Person row;
    row.Bind(cursor);
    std::vector<long> forward, backward;
    // The loop ends on any status but Success, so a scan that fails halfway shows up as too few
    // ids.
    for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) forward.push_back(row.id);
    for (auto s = cursor.FetchLast(); s == vyioStatus::Success; s = cursor.FetchPrev()) backward.push_back(row.id);
    ASSERT_EQ(forward.size(), size_t(kCount));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    // With 700 rows read and 700 different ids among them, no record was missed and none came
    // twice.
    EXPECT_EQ(std::set<long>(forward.begin(), forward.end()).size(), size_t(kCount));
  }
  // A write in the middle of a long scan is seen by the rest of the scan.
  vyioCursor scan(file, kPeople, 0);
  vyNum<long> id;
  scan.AttachColumn("ID", id);
  ASSERT_EQ(scan.FetchFirst(), vyioStatus::Success);
  // FetchFirst stands on id 1, so a hundred more steps leave the scan on id 101.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(scan.FetchNext(), vyioStatus::Success);
  // `person` is still bound to the writer from the insert loop, so its id is the key for the
  // writer's fetch.
  person.id = 500;
  ASSERT_EQ(writer.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(writer.Delete(), vyioStatus::Success);
  long seen = 0;
  bool sawDeleted = false;
  for (auto s = scan.FetchNext(); s == vyioStatus::Success; s = scan.FetchNext()) {
    ++seen;
    sawDeleted = sawDeleted || id.Value() == 500;
  }
  EXPECT_FALSE(sawDeleted);
  // Of the 700 records, 101 were passed before the delete and one was deleted ahead of the scan,
  // which leaves 598.
  EXPECT_EQ(seen, kCount - 101 - 1);
}

}  // namespace
