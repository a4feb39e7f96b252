// Row navigation of the document windows: the next and previous records are
// found again by the focus row's key, so records another user added or
// deleted since the window was read are seen; a new row steps back to the
// row above it.

#include "core/suite/qzrownavigation.h"
#include "otheruser.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vydm/bufferedfile.h"

#include <gtest/gtest.h>

using namespace qzdlgtest;

namespace {

class RowNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    DeclareTestDocuments();
    other = std::make_unique<OtherDocumentUser>();
    for (const char* number : {"S-001", "S-002", "S-003", "S-004"}) other->Add(number);
    vydmQuery* query = objects.NewQuery("Documents");
    query->SetRoot(objects.Table("QZD", kDocumentTable), vyioFileSpec("QZD", 1, 1301), 0);
    for (const char* id : {"TITLE", "DOCNUM"}) query->Root()->AddColumn(new vydmTableColumnQueryColumn(id, 1));
    source = std::make_unique<vydmBufferedFileDataSource>(query, nullptr);
    source->SetWindowSize(2);
    ASSERT_TRUE(source->MoveToTop());
  }
  QString Number() const { return source->ColValue(1); }

  std::unique_ptr<OtherDocumentUser> other;  // opened in the test's own data folder
  vydmObjectManager objects;
  std::unique_ptr<vydmBufferedFileDataSource> source;
};

// Counts what a grid would be told.
struct Listener : vydmDataSourceListener {
  void OnDataSourceChanged(vydmDataSource*, Change) override { ++calls; }
  int calls = 0;
};

TEST_F(RowNavigation, StepsThroughTheIndexBothWaysAndStopsAtItsEnds) {
  EXPECT_EQ(source->IndexColumns(), std::vector<int>{1});
  QStringList seen{Number()};
  for (int step = 0; step < 3; ++step) {
    FetchNext(source.get());
    seen << Number();
  }
  EXPECT_EQ(seen, (QStringList{"S-001", "S-002", "S-003", "S-004"}));
  FetchNext(source.get());  // past the last: the new row
  EXPECT_TRUE(source->IsNewRow());
  seen = {};
  for (int step = 0; step < 5; ++step) {
    FetchPrev(source.get());
    seen << Number();
  }
  EXPECT_EQ(seen, (QStringList{"S-004", "S-003", "S-002", "S-001", "S-001"}));
}

TEST_F(RowNavigation, WithoutNewRowsNextStaysOnTheLastRecord) {
  source->SetAutoNewRow(false);
  for (int step = 0; step < 5; ++step) FetchNext(source.get());
  EXPECT_FALSE(source->IsNewRow());
  EXPECT_EQ(Number(), "S-004");
  // The last record deleted by another user: Previous gives the one before it.
  other->Remove("S-004");
  FetchPrev(source.get());
  EXPECT_EQ(Number(), "S-003");
}

TEST_F(RowNavigation, RecordsOtherUsersAddedOrDeletedAreSeen) {
  FetchNext(source.get());
  ASSERT_EQ(Number(), "S-002");
  other->Add("S-002A");
  other->Remove("S-003");
  FetchNext(source.get());
  EXPECT_EQ(Number(), "S-002A");
  FetchNext(source.get());
  EXPECT_EQ(Number(), "S-004");
  // The focus record itself deleted: Previous still finds the one before.
  other->Remove("S-004");
  FetchPrev(source.get());
  EXPECT_EQ(Number(), "S-002A");
}

TEST_F(RowNavigation, ANewRowStaysForNextAndStepsUpForPrevious) {
  source->MoveToBottom();
  ASSERT_TRUE(source->IsNewRow());
  FetchNext(source.get());
  EXPECT_TRUE(source->IsNewRow());
  FetchPrev(source.get());
  EXPECT_FALSE(source->IsNewRow());
  EXPECT_EQ(Number(), "S-004");
}

TEST_F(RowNavigation, PreviousTellsTheListenersOnceAtTheEnd) {
  FetchNext(source.get());
  FetchNext(source.get());
  Listener listener;
  source->AddListener(&listener);
  FetchPrev(source.get());
  EXPECT_EQ(Number(), "S-002");
  EXPECT_EQ(listener.calls, 1);
  EXPECT_FALSE(source->IsNotificationSupressed());
  source->RemoveListener(&listener);
}

TEST_F(RowNavigation, ASourceWithoutAFileOrWithoutASourceIsLeftAlone) {
  FetchNext(nullptr);
  FetchPrev(nullptr);
  vydmQuery* query = objects.NewQuery("Missing");
  query->SetRoot(objects.Table("QZD", 77), vyioFileSpec("QZD", 1, 1301), 0);
  query->Root()->AddColumn(new vydmTableColumnQueryColumn("DOCNUM", 1));
  vydmBufferedFileDataSource missing(query, nullptr);
  ASSERT_FALSE(missing.HasFileCursor());
  FetchNext(&missing);
  FetchPrev(&missing);
  EXPECT_FALSE(missing.HasFocusRow());
}

}  // namespace
