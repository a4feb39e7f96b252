// Whether custom-log entries refer to a record id.

#include "core/datafiles/customlogentries.h"
#include "testsupport/testenv.h"
#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

namespace {

// Two custom logs keyed by the record id; the second carries a marker.
void DeclareLogTables() {
  // Table 1 becomes testlog1 with marker 0 and table 2 becomes testlog2 with marker 1; the marker
  // is the one difference that the lookup test depends on.
  vyioFileDecl log;
  log.code = QStringLiteral("QZL");
  log.baseName = QStringLiteral("log");
  log.firstNumber = 1;
  for (short number : {1, 2}) {
    vyioTableDecl table;
    table.number = number;
    table.name = QStringLiteral("testlog%1").arg(number);
    table.columns = {vyioColumnDecl::Long(QStringLiteral("CLRID")), vyioColumnDecl::Long(QStringLiteral("CLSEQ"))};
    // The record id leads the index, so the entries of one id lie together and a search can start
    // from the id alone.
    table.indexes = {{0, {QStringLiteral("CLRID"), QStringLiteral("CLSEQ")}, true}};
    table.marker = number == 2 ? 1 : 0;
    log.tables.push_back(table);
  }
  vyioFileKinds::Declare(log);
}

class CustomLogEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so that a log file written by one test is not found by
    // the other.
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("customlog-") +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void AddEntry(short table, long recordId) {
    vyioDataFile log;
    ASSERT_EQ(log.OpenOrCreatePrenamed(QStringLiteral("QZL")), vyioStatus::Success);
    vyioCursor entries(log, table, 0);
    vyNum<long> id(recordId), sequence(1);
    entries.AttachColumn(QStringLiteral("CLRID"), id);
    // The sequence is the same for all entries, so a second entry for one id in one table would
    // repeat the whole key.
    entries.AttachColumn(QStringLiteral("CLSEQ"), sequence);
    ASSERT_EQ(entries.Insert(), vyioStatus::Success);
  }
};

TEST_F(CustomLogEntriesTest, WithoutACustomLogFileThereAreNone) {
  // Starts as true, so that the check proves the call itself writes false when there is no file.
  bool exists = true;
  EXPECT_EQ(CustomLogEntriesExist(7, exists), vyioStatus::Success);
  EXPECT_FALSE(exists);
}

TEST_F(CustomLogEntriesTest, FindsEntriesOfUnmarkedLogsByTheirId) {
  DeclareLogTables();
  AddEntry(1, 7);
  AddEntry(2, 9);
  bool exists = false;
  EXPECT_EQ(CustomLogEntriesExist(7, exists), vyioStatus::Success);
  EXPECT_TRUE(exists);
  // Id 6 has no entry, but 7 follows it in the index; a search that lands on the next key must
  // still compare the id.
  EXPECT_EQ(CustomLogEntriesExist(6, exists), vyioStatus::Success);
  EXPECT_FALSE(exists) << "the next entry has another id";
  // Id 9 was added to table 2 alone, whose marker is 1, so its entry must not count.
  EXPECT_EQ(CustomLogEntriesExist(9, exists), vyioStatus::Success);
  EXPECT_FALSE(exists) << "a marked log is not looked in";
}

}  // namespace
