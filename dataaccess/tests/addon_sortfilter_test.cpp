// The add-on data source's three sorts and two filters: what rows each
// gives, what a refused sort or filter leaves, and what the sinks hear.
#include "addonfixture.h"

#include "com/atlbase.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyComUtils.h"

#include <string>

namespace addontest {
namespace {

using vyMiddleLayer::IFilterItemCollection;
using vyMiddleLayer::ISupportFiltering;
using vyMiddleLayer::ISupportSorting;
using vyMiddleLayerDataAccess::IDataSourceEvents;

// Hears every notification of the data source and its sorting and
// filtering sinks, as "source:sort", "sorting:<names>", "filtering:<count>".
class CHearingSink : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<IDataSourceEvents>,
                     public IDispatchImpl<vyMiddleLayer::ISortingEvents>,
                     public IDispatchImpl<vyMiddleLayer::IFilteringEvents> {
 public:
  // Each of the three bases brings an IDispatch of its own, so the entry names the one that
  // answers for it. Without that the conversion to IDispatch would be ambiguous.
  VY_COM_INTERFACES(CHearingSink, VY_COM_ENTRY(IDataSourceEvents), VY_COM_ENTRY2(IDispatch, IDataSourceEvents),
                    VY_COM_ENTRY(vyMiddleLayer::ISortingEvents), VY_COM_ENTRY(vyMiddleLayer::IFilteringEvents))

  HRESULT OnSortChanged() override { return Note("source:sort"); }
  HRESULT OnFilterChanged() override { return Note("source:filter"); }
  HRESULT OnClosing() override { return Note("source:closing"); }
  // The names are joined by commas in the order of the sort: ChangeEventID and Sequence are noted
  // as "sorting:ChangeEventID,Sequence". A null sort would leave nothing after the colon.
  HRESULT OnSortChanged(vyComUtils::IStringCollection* sort) override {
    std::string names;
    long count = 0;
    if (sort) sort->get_Count(&count);
    for (long i = 0; i < count; ++i) {
      CComBSTR name;
      sort->Item(i, &name);
      names += (i ? "," : "") + name.ToQString().toStdString();
    }
    return Note("sorting:" + names);
  }
  HRESULT OnFilterChanged(IFilterItemCollection* filter) override {
    // Stays -1 for a null filter, which keeps "no filter" apart from a collection with no items,
    // noted as 0.
    long count = -1;
    if (filter) filter->get_Count(&count);
    return Note("filtering:" + std::to_string(count));
  }

  // Hands over the notes and leaves the list empty, so each call covers only what was heard since
  // the one before. Tests also call it just to drop earlier notes.
  std::vector<std::string> Take() { return std::exchange(heard_, {}); }

 private:
  HRESULT Note(const std::string& what) {
    heard_.push_back(what);
    return S_OK;
  }
  std::vector<std::string> heard_;
};

// One sink object is advised on three separate lists: the data source's own, the sorting one and
// the filtering one. An accepted sort or filter is therefore heard twice, once from the data
// source and once from the list concerned.
class AddonSortFilter : public AddonTest {
 protected:
  void SetUp() override {
    AddonTest::SetUp();
    source_ = OpenSource();
    ASSERT_TRUE(source_);
    source_.QueryInterface(&sorting_);
    source_.QueryInterface(&filtering_);
    ASSERT_TRUE(sorting_ && filtering_);
    // Jobs 1 and 2; change events 7 and 8; sequences that run against the ids.
    const std::vector<Addon> addons{{1, 1, 7, 3}, {2, 2, 8, 2}, {3, 1, 8, 1}, {4, 2, 7, 5},
                                    {5, 1, 7, 4}, {6, 1, 8, 6}};
    for (const Addon& addon : addons) Add(source_, addon);
    ASSERT_EQ(S_OK, CComObject<CHearingSink>::CreateInstance(&sink_));
    // The object starts with a reference count of zero, and this is its first reference. The cast
    // picks one of the three interface bases.
    heldSink_ = static_cast<IDataSourceEvents*>(sink_);
    long cookie = 0;
    ASSERT_EQ(S_OK, source_->Advise(sink_, &cookie));
    // The cookies are not kept, as the same variable takes all three. The test that gives up the
    // sorting sink relies on this first sorting registration having cookie 1.
    ASSERT_EQ(S_OK, sorting_->AdviseSortingEvents(sink_, &cookie));
    ASSERT_EQ(S_OK, filtering_->AdviseFilteringEvents(sink_, &cookie));
  }
  void TearDown() override {
    filtering_.Release();
    sorting_.Release();
    source_.Release();
    // Released after the data source, so the sink stays alive while the data source lets go of it.
    heldSink_.Release();
    AddonTest::TearDown();
  }

  std::vector<std::string> Heard() { return sink_->Take(); }

  // The value of the held filter's first item; -1 when there is none.
  long HeldFilterValue() {
    CComPtr<IFilterItemCollection> held;
    CComPtr<vyMiddleLayer::IFilterItem> item;
    CComVariant value;
    // Each step runs only if the one before it succeeded. The null check is needed besides the
    // result, because get_Filter answers S_OK with a null pointer when no filter is held. A value
    // that is no VT_I4 also ends in -1.
    if (filtering_->get_Filter(&held) != S_OK || !held || held->Item(0, &item) != S_OK ||
        item->get_Value(&value) != S_OK || value.vt != VT_I4)
      return -1;
    return value.lVal;
  }

  CComPtr<IDataSource> source_;
  CComPtr<ISupportSorting> sorting_;
  CComPtr<ISupportFiltering> filtering_;
  // Does not own the sink; it only gives access to Take, which is on none of the interfaces. It is
  // valid as long as heldSink_ holds the object.
  CComObject<CHearingSink>* sink_ = nullptr;
  CComPtr<IDataSourceEvents> heldSink_;
};

std::vector<std::string> Names(vyComUtils::IStringCollection* sort) {
  std::vector<std::string> names;
  long count = 0;
  sort->get_Count(&count);
  for (long i = 0; i < count; ++i) {
    CComBSTR name;
    sort->Item(i, &name);
    names.push_back(name.ToQString().toStdString());
  }
  return names;
}

TEST_F(AddonSortFilter, EachSortWalksItsIndexAndIsReadBack) {
  struct Case {
    std::initializer_list<const char*> names;
    std::vector<long> ids;
  };
  // In the first case job 1 comes first: change event 7 has ids 1 and 5 (sequences 3 and 4), then
  // 8 has 3 and 6 (1 and 6). Job 2 follows with 4 and then 2. Without the job, change event 7
  // gives 1, 5, 4 by sequences 3, 4, 5, and 8 gives 3, 2, 6.
  const Case cases[] = {
      {{"QZJobID", "ChangeEventID", "Sequence"}, {1, 5, 3, 6, 4, 2}},
      {{"ChangeEventID", "Sequence"}, {1, 5, 4, 3, 2, 6}},
      {{"ID"}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(S_OK, sorting_->put_Sort(Sort(c.names)));
    EXPECT_EQ(c.ids, Walk(source_));
    CComPtr<vyComUtils::IStringCollection> now;
    ASSERT_EQ(S_OK, sorting_->get_Sort(&now));
    EXPECT_EQ(std::vector<std::string>(c.names.begin(), c.names.end()), Names(now));
    // The data source's own sinks hear of the new order first, then the
    // sorting sinks of the sort.
    const std::vector<std::string> heard = Heard();
    // Heard empties the list on every round, so the count is for this one put_Sort.
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("source:sort", heard[0]);
  }
}

TEST_F(AddonSortFilter, ARefusedSortKeepsTheCurrentOne) {
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"ChangeEventID", "Sequence"})));
  // Drops the two notes of the accepted sort, so that the check for silence below sees only the
  // refused ones.
  Heard();
  // The same two columns in the other order are a different sort, and no index serves it. An empty
  // collection is refused as well, with a code of its own; only a null one means the default.
  EXPECT_EQ(E_FAIL, sorting_->put_Sort(Sort({"Sequence", "ChangeEventID"})));
  EXPECT_EQ(E_INVALIDARG, sorting_->put_Sort(Sort({})));
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ((std::vector<long>{1, 5, 4, 3, 2, 6}), Walk(source_));
  // A null sort is the default, and the data source's own sinks hear of it.
  ASSERT_EQ(S_OK, sorting_->put_Sort(nullptr));
  EXPECT_EQ((std::vector<std::string>{"source:sort", "sorting:ID"}), Heard());
  EXPECT_EQ((std::vector<long>{1, 2, 3, 4, 5, 6}), Walk(source_));
}

TEST_F(AddonSortFilter, TheChangeEventFilterHoldsInEverySort) {
  ASSERT_EQ(S_OK, filtering_->put_Filter(Filter({{"ChangeEventID", 0, CComVariant(8L)}})));
  EXPECT_EQ((std::vector<std::string>{"source:filter", "filtering:1"}), Heard());
  EXPECT_EQ((std::vector<long>{2, 3, 6}), Walk(source_));
  // On index 38 the change event leads the key: a range.
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"ChangeEventID", "Sequence"})));
  // The same three rows, now by sequence: 3, 2 and 6 have 1, 2 and 6.
  EXPECT_EQ((std::vector<long>{3, 2, 6}), Walk(source_));
  EXPECT_EQ((std::vector<long>{6, 2, 3}), WalkBack(source_));
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"QZJobID", "ChangeEventID", "Sequence"})));
  // Here the job leads the key, so the rows of change event 8 do not lie together: the full order
  // is 1, 5, 3, 6, 4, 2, and row 4 between 6 and 2 has to be passed over.
  EXPECT_EQ((std::vector<long>{3, 6, 2}), Walk(source_));
  CComPtr<IFilterItemCollection> held;
  ASSERT_EQ(S_OK, filtering_->get_Filter(&held));
  ASSERT_TRUE(held);
  // A null filter lets every row through again.
  Heard();
  ASSERT_EQ(S_OK, filtering_->put_Filter(nullptr));
  EXPECT_EQ((std::vector<std::string>{"source:filter", "filtering:-1"}), Heard());
  EXPECT_EQ(6u, Walk(source_).size());
  // Emptied before its address is passed again, since a CComPtr that still holds a pointer must
  // not be used to receive another.
  held.Release();
  ASSERT_EQ(S_OK, filtering_->get_Filter(&held));
  EXPECT_FALSE(held);
}

TEST_F(AddonSortFilter, TheJobFilterTakesBothValues) {
  ASSERT_EQ(S_OK, filtering_->put_Filter(
                      Filter({{"QZJobID", 0, CComVariant(1L)}, {"ChangeEventID", 1, CComVariant(7L)}})));
  EXPECT_EQ((std::vector<long>{1, 5}), Walk(source_));
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"ChangeEventID", "Sequence"})));
  // In this sort change event 7 gives 1, 5, 4, and row 4 belongs to job 2. The filter must still
  // test the job, which is no part of this key.
  EXPECT_EQ((std::vector<long>{1, 5}), Walk(source_));
  // The filter holds across a close and an open.
  ASSERT_EQ(S_OK, source_->Close());
  ASSERT_EQ(S_OK, source_->Open());
  EXPECT_EQ((std::vector<long>{1, 5}), Walk(source_));
}

TEST_F(AddonSortFilter, AnUnknownFilterIsRefusedAndTheHeldOneStays) {
  ASSERT_EQ(S_OK, filtering_->put_Filter(Filter({{"ChangeEventID", 0, CComVariant(7L)}})));
  Heard();
  // Three near misses: a column no filter uses, a known column with 1 where 0 is accepted, and the
  // two columns of the job filter in the other order. A filter is matched as a whole, not item by
  // item.
  for (auto unknown : {Filter({{"Category", 0, CComVariant(7L)}}),
                       Filter({{"ChangeEventID", 1, CComVariant(7L)}}),
                       Filter({{"ChangeEventID", 0, CComVariant(7L)}, {"QZJobID", 1, CComVariant(1L)}})}) {
    EXPECT_EQ(E_INVALIDARG, filtering_->put_Filter(unknown));
    EXPECT_EQ(MiddleLayerText(321), TakeErrorDescription());
  }
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ((std::vector<long>{1, 4, 5}), Walk(source_));
  // The walk shows which rows pass, this shows what get_Filter hands back. A refusal must leave
  // both as they were.
  EXPECT_EQ(7, HeldFilterValue());
}

// A filter whose shape is known but whose value is no number cannot be
// translated: the failure is answered and the rows stay filtered as before.
TEST_F(AddonSortFilter, ATranslatorFailureLeavesTheHeldFilterOnTheRows) {
  // The first round runs in the default sort by id, the second in the one led by the change event,
  // where the filter is a range of the index. The number only picks the round.
  for (long sort : {0L, 38L}) {
    if (sort == 38) {
      ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"ChangeEventID", "Sequence"})));
    }
    ASSERT_EQ(S_OK, filtering_->put_Filter(Filter({{"ChangeEventID", 0, CComVariant(8L)}})));
    // Taken under the sort of this round: 2, 3, 6 by id, then 3, 2, 6 by change event and
    // sequence. The later comparison thus covers the order too.
    const std::vector<long> filtered = Walk(source_);
    ASSERT_EQ(3u, filtered.size());
    Heard();
    const HRESULT hr = filtering_->put_Filter(Filter({{"ChangeEventID", 0, CComVariant("not a number")}}));
    EXPECT_TRUE(FAILED(hr)) << sort;
    // Message 320, not the 321 of an unknown filter: the shape was recognized and the failure came
    // afterwards, from the value.
    EXPECT_EQ(MiddleLayerText(320), TakeErrorDescription());
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(filtered, Walk(source_)) << sort;
    EXPECT_EQ(8, HeldFilterValue());
  }
}

TEST_F(AddonSortFilter, SinkCookiesAreRefusedOnceGoneAndSinksOnceAdvised) {
  long cookie = 0;
  // SetUp has already advised this sink here, so a second time is refused and the cookie is left
  // at 0.
  EXPECT_EQ(E_INVALIDARG, sorting_->AdviseSortingEvents(sink_, &cookie));
  EXPECT_EQ(0, cookie);
  EXPECT_EQ(E_INVALIDARG, filtering_->AdviseFilteringEvents(nullptr, &cookie));
  EXPECT_EQ(E_INVALIDARG, filtering_->UnAdviseFilteringEvents(0));
  EXPECT_EQ(E_INVALIDARG, sorting_->UnAdviseSortingEvents(99));
  ASSERT_EQ(S_OK, sorting_->UnAdviseSortingEvents(1));
  ASSERT_EQ(S_OK, sorting_->put_Sort(nullptr));
  // Only the sorting list has lost the sink. The data source's own list is separate and still
  // tells it of the change.
  EXPECT_EQ((std::vector<std::string>{"source:sort"}), Heard());
}

TEST_F(AddonSortFilter, APlainNumberFindsByIdOnlyInTheIdSort) {
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, source_->FindRowEQ(CComVariant(4L), &found));
  EXPECT_EQ(VARIANT_TRUE, found);
  EXPECT_EQ(4, Id(source_));
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"QZJobID", "ChangeEventID", "Sequence"})));
  // Under a key of three columns a single number is an error, not a search that finds nothing, so
  // the result is a failure code and not S_OK with found set to false.
  EXPECT_TRUE(FAILED(source_->FindRowEQ(CComVariant(4L), &found)));
}

TEST_F(AddonSortFilter, AContractLongerThanItsColumnIsNotWritten) {
  ASSERT_TRUE(Find(source_, 1));
  ASSERT_EQ(S_OK, Set(source_, "Contract", CComVariant("C-100")));
  EXPECT_TRUE(FAILED(Set(source_, "Contract", CComVariant(QString(81, u'x')))));
  // Nothing has been saved in between, so this reads the row being edited: the refused text
  // neither replaced the earlier value nor was cut to fit.
  EXPECT_EQ(QStringLiteral("C-100"), QStringFromBSTR(Get(source_, "Contract").bstrVal));
}

}  // namespace
}  // namespace addontest
