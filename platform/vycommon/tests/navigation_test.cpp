// Bookmarks and relative positions.

#include "testfiles.h"
#include "vycommon/bookmark.h"
#include "vycommon/xio.h"

#include <gtest/gtest.h>

using namespace vytestfiles;

namespace {

// Checks that a saved position can be returned to, compared and turned into key text, and that a
// record's place in an index converts to a percentage and back. Each test starts with five people,
// ids 1 to 5, in a fresh file. One cursor walks them by id and fills the bound person buffer, so a
// test moves the cursor and then reads the id to see where it stands.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddFivePeople(file_), vyioStatus::Success);
    cursor_ = std::make_unique<vyioCursor>(file_, kPeople, 0);
    person_.Bind(*cursor_);
  }

  // The key goes in through the bound buffer: the id set here is what FetchEQ looks up in index 0,
  // and the found record replaces the buffer's contents.
  vyioStatus::Status Fetch(long id) {
    person_.id = id;
    return cursor_->FetchEQ();
  }

  // Members are destroyed in reverse order, so the cursor goes before its file and the file before
  // its folder.
  DataFolder folder_;
  vyioDataFile file_;
  std::unique_ptr<vyioCursor> cursor_;
  Person person_;
};

TEST_F(NavigationTest, BookmarksGoBackAndOrderByKey) {
  ASSERT_EQ(Fetch(2), vyioStatus::Success);
  const vyioBookmark two(*cursor_, true);
  ASSERT_EQ(Fetch(4), vyioStatus::Success);
  const vyioBookmark four(*cursor_, true);
  EXPECT_EQ(two.PrimaryKey(), "2");
  EXPECT_TRUE(two < four);
  EXPECT_FALSE(four < two);
  EXPECT_FALSE(two == four);
  // Equality depends on the position alone: a bookmark taken without its key text still equals one
  // taken with it.
  EXPECT_TRUE(four == vyioBookmark(*cursor_, false));

  ASSERT_EQ(two.GoTo(), vyioStatus::Success);
  EXPECT_EQ(person_.id.Value(), 2);
  EXPECT_EQ(cursor_->FetchNext(), vyioStatus::Success);
  EXPECT_EQ(person_.id.Value(), 3);

  // The record is gone: the cursor stands on the one after it.
  ASSERT_EQ(Fetch(2), vyioStatus::Success);
  ASSERT_EQ(cursor_->Delete(), vyioStatus::Success);
  // NotFound here still moves the cursor: with 2 deleted it lands on 3, which the next fetch
  // reads.
  EXPECT_EQ(two.GoTo(), vyioStatus::NotFound);
  EXPECT_EQ(cursor_->FetchCurrent(), vyioStatus::Success);
  EXPECT_EQ(person_.id.Value(), 3);

  // Gone, and nothing after it: the cursor stays on the gone record.
  ASSERT_EQ(Fetch(5), vyioStatus::Success);
  const vyioBookmark five(*cursor_, true);
  ASSERT_EQ(cursor_->Delete(), vyioStatus::Success);
  EXPECT_EQ(five.GoTo(), vyioStatus::EndOfFile);
  EXPECT_EQ(cursor_->FetchCurrent(), vyioStatus::NotFound);
}

// The primary key is the text of the table's index 0, column by column,
// whatever index the cursor walks; a bookmark asked without it has none.
TEST_F(NavigationTest, ABookmarksPrimaryKeyJoinsTheKeyColumnsOfIndexZero) {
  vyioCursor items(file_, kItems, 0);
  Item item;
  item.Bind(items);
  const struct {
    long owner;
    long seq;
    const char* key;
  } cases[] = {{7, 12, "7;12"}, {-3, 0, "-3;0"}, {2147483647, -2147483647, "2147483647;-2147483647"}};
  for (const auto& each : cases) {
    items.Initialize();
    item.owner = each.owner;
    item.seq = each.seq;
    item.title = "Item";
    ASSERT_EQ(items.Insert(), vyioStatus::Success);
    ASSERT_EQ(items.FetchEQ(), vyioStatus::Success);
    EXPECT_EQ(vyioBookmark(items, true).PrimaryKey(), each.key);
    EXPECT_EQ(vyioBookmark(items, false).PrimaryKey(), "");
  }
  // Index 3 puts Ann first by name, yet the key text is her id from index 0.
  vyioCursor byName(file_, kPeople, 3);
  Person named;
  named.Bind(byName);
  ASSERT_EQ(byName.FetchFirst(), vyioStatus::Success);
  EXPECT_EQ(vyioBookmark(byName, true).PrimaryKey(), "1");  // Ann
}

TEST_F(NavigationTest, ABookmarkOutlivingItsCursorAnswersInsteadOfCrashing) {
  std::unique_ptr<vyioBookmark> mark;
  {
    vyioCursor cursor(file_, kPeople, 0);
    ASSERT_EQ(cursor.FetchFirst(), vyioStatus::Success);
    mark = std::make_unique<vyioBookmark>(cursor, true);
  }
  EXPECT_EQ(mark->GoTo(), vyioStatus::FileNotOpen);
  vyioCursor fresh(file_, kPeople, 0);
  // A bookmark can be made from a cursor that has fetched nothing; only GoTo reports it.
  EXPECT_EQ(vyioBookmark(fresh, true).GoTo(), vyioStatus::NoCurrentRecord);
}

TEST_F(NavigationTest, RelativePositionsInWholePercent) {
  const short fileNum = file_.FileNum();
  // The percentage is the records before this one over the count less one: person 4 has 3 before
  // it, 3 / 4 = 75.
  const struct {
    long id;
    short percent;
  } positions[] = {{1, 0}, {2, 25}, {3, 50}, {4, 75}, {5, 100}};
  for (const auto& p : positions) {
    ASSERT_EQ(Fetch(p.id), vyioStatus::Success);
    EXPECT_EQ(xio_get_relative_position(fileNum, kPeople, 0, nullptr), p.percent) << p.id;
  }
  // In the age index: 2 (25), 4 (25), 1 (30), 5 (35), 3 (41).
  ASSERT_EQ(Fetch(1), vyioStatus::Success);
  EXPECT_EQ(xio_get_relative_position(fileNum, kPeople, 2, nullptr), 50);

  // Setting rounds down to a record and caps at the last: 99 percent of 4 steps is 3.96, so step
  // 3, person 4; 500 acts as 100.
  const struct {
    unsigned short percent;
    long id;
  } moves[] = {{0, 1}, {24, 1}, {25, 2}, {60, 3}, {99, 4}, {100, 5}, {500, 5}};
  for (const auto& m : moves) {
    ASSERT_EQ(xio_set_relative_position(fileNum, kPeople, 0, m.percent), vyioStatus::Success);
    ASSERT_EQ(cursor_->FetchCurrent(), vyioStatus::Success);
    EXPECT_EQ(person_.id.Value(), m.id) << m.percent;
  }
  ASSERT_EQ(xio_set_relative_position(fileNum, kPeople, 2, 50), vyioStatus::Success);
  ASSERT_EQ(cursor_->FetchCurrent(), vyioStatus::Success);
  EXPECT_EQ(person_.id.Value(), 1);
  // By age person 5 would follow person 1; by id it is 2.
  EXPECT_EQ(cursor_->FetchNext(), vyioStatus::Success);  // the cursor goes on in its own index
  EXPECT_EQ(person_.id.Value(), 2);
  EXPECT_EQ(xio_set_relative_position(fileNum, kPeople, 7, 50), vyioStatus::Failed);
}

}  // namespace
