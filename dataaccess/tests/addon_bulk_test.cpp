// The add-on data source over a data folder that holds 10,000 add-ons:
// opened, sorted, filtered, moved through, and written, with every change
// read back from the file.
#include "addonfixture.h"

#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyComUtils.h"

#include <algorithm>

namespace addontest {
namespace {

constexpr long kAddons = 10000;
constexpr long kJobs = 10;
constexpr long kEvents = 100;

class AddonBulk : public AddonTest {
 protected:
  void SetUp() override {
    AddonTest::SetUp();
    Seed(kAddons, kJobs, kEvents);
    source_ = OpenSource();
    ASSERT_TRUE(source_);
    source_.QueryInterface(&sorting_);
    source_.QueryInterface(&filtering_);
  }
  void TearDown() override {
    filtering_.Release();
    sorting_.Release();
    source_.Release();
    AddonTest::TearDown();
  }

  // The ids the seed gave change event `event`, in id order.
  static std::vector<long> IdsOfEvent(long event) {
    std::vector<long> ids;
    for (long id = event; id <= kAddons; id += kEvents) ids.push_back(id);
    return ids;
  }
  static Addon Seeded(long id) { return {id, 1 + (id - 1) % kJobs, 1 + (id - 1) % kEvents, static_cast<double>(id)}; }

  CComPtr<IDataSource> source_;
  CComPtr<vyMiddleLayer::ISupportSorting> sorting_;
  CComPtr<vyMiddleLayer::ISupportFiltering> filtering_;
};

TEST_F(AddonBulk, OpensSortsFiltersMovesAndWritesTenThousandAddons) {
  // Open and walk: every add-on once, in id order.
  std::vector<long> all = Walk(source_);
  ASSERT_EQ(static_cast<size_t>(kAddons), all.size());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));

  // Sorted by change event and sequence: event 1's add-ons come first.
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"ChangeEventID", "Sequence"})));
  all = Walk(source_);
  ASSERT_EQ(static_cast<size_t>(kAddons), all.size());
  EXPECT_EQ(IdsOfEvent(1), std::vector<long>(all.begin(), all.begin() + kAddons / kEvents));

  // Filtered by one change event: a range on this sort, a condition on the id sort.
  ASSERT_EQ(S_OK, filtering_->put_Filter(Filter({{"ChangeEventID", 0, CComVariant(5L)}})));
  EXPECT_EQ(IdsOfEvent(5), Walk(source_));
  ASSERT_EQ(S_OK, sorting_->put_Sort(nullptr));
  EXPECT_EQ(IdsOfEvent(5), Walk(source_));
  // By job and change event.
  ASSERT_EQ(S_OK, filtering_->put_Filter(
                      Filter({{"QZJobID", 0, CComVariant(3L)}, {"ChangeEventID", 1, CComVariant(13L)}})));
  EXPECT_EQ(IdsOfEvent(13), Walk(source_));
  ASSERT_EQ(S_OK, filtering_->put_Filter(
                      Filter({{"QZJobID", 0, CComVariant(4L)}, {"ChangeEventID", 1, CComVariant(13L)}})));
  EXPECT_TRUE(Walk(source_).empty());
  ASSERT_EQ(S_OK, filtering_->put_Filter(nullptr));

  // Moves: to an id, on to the next, and by relative position.
  CComQIPtr<vyMiddleLayerDataAccess::IRowNavigation> navigation(source_.p);
  ASSERT_TRUE(Find(source_, 5000));
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, navigation->MoveToNextRow(&found));
  EXPECT_EQ(5001, Id(source_));
  CComQIPtr<vyMiddleLayerDataAccess::IRelativeRowPosition> position(source_.p);
  double moved = 0;
  ASSERT_EQ(S_OK, position->SetRelativeRowPosition(0.25, &moved));
  EXPECT_NEAR(2500, Id(source_), 150);
  EXPECT_NEAR(0.25, moved, 0.02);

  // Insert, update and delete, each read back from the file.
  Add(source_, {kAddons + 1, 2, 5, 0.5});
  ASSERT_TRUE(Find(source_, 7));
  ASSERT_EQ(S_OK, Set(source_, "Sequence", CComVariant(70.25)));
  ASSERT_EQ(S_OK, source_->SaveRow());
  ASSERT_TRUE(Find(source_, 105));
  ASSERT_EQ(S_OK, source_->DeleteRow());

  std::vector<Addon> expected;
  for (long id = 1; id <= kAddons; ++id) {
    if (id == 105) continue;
    expected.push_back(Seeded(id));
    if (id == 7) expected.back().sequence = 70.25;
  }
  expected.push_back({kAddons + 1, 2, 5, 0.5});
  EXPECT_EQ(expected, Stored());

  // The new add-on joins its change event's filtered rows, ahead of the
  // others by its sequence.
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"ChangeEventID", "Sequence"})));
  ASSERT_EQ(S_OK, filtering_->put_Filter(Filter({{"ChangeEventID", 0, CComVariant(5L)}})));
  std::vector<long> event5 = IdsOfEvent(5);
  event5.erase(std::find(event5.begin(), event5.end(), 105));
  event5.insert(event5.begin(), kAddons + 1);
  EXPECT_EQ(event5, Walk(source_));
}

}  // namespace
}  // namespace addontest
