// A container's sort and filter go to its data source: a successful one
// detaches every iterator the container made (through the data source's
// events) and then tells the container's own sinks in the order they were
// advised; a refused one tells nobody and leaves the iterators attached.
#include "containerfixture.h"

#include "business/framework/MiddleLayerMessages.h"

#include <string>
#include <vector>

namespace containertest {
namespace {

using vyMiddleLayer::IFilterItemCollection;
using vyMiddleLayer::ISupportFiltering;
using vyMiddleLayer::ISupportSorting;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using Iterator = CComPtr<IPersistentObjectIterator>;

// Notes what it hears as "<name>:sort:<first property>" or
// "<name>:filter:<item count>" in one shared log.
class CNotedSink : public CComObjectRootEx<CComSingleThreadModel>,
                   public IDispatchImpl<vyMiddleLayer::ISortingEvents>,
                   public IDispatchImpl<vyMiddleLayer::IFilteringEvents> {
 public:
  // Each sink answers both event interfaces from one object, so a single log shows sort and filter
  // notifications in the order they arrive.
  VY_COM_INTERFACES(CNotedSink, VY_COM_ENTRY(vyMiddleLayer::ISortingEvents),
                    VY_COM_ENTRY(vyMiddleLayer::IFilteringEvents))

  HRESULT OnSortChanged(vyComUtils::IStringCollection* sort) override {
    CComBSTR first;
    // Only the leading property is noted: a sort on ChangeEventID and Sequence is logged by the
    // first sink as "first:sort:ChangeEventID".
    if (sort) sort->Item(0, &first);
    log->push_back(name + ":sort:" + first.ToQString().toStdString());
    return S_OK;
  }
  HRESULT OnFilterChanged(IFilterItemCollection* filter) override {
    // The -1 tells a notification that came without a filter from one whose filter holds no items,
    // which is logged as 0.
    long count = -1;
    if (filter) filter->get_Count(&count);
    log->push_back(name + ":filter:" + std::to_string(count));
    return S_OK;
  }

  // Both are set right after creation and before the sink is advised, because the handlers write
  // through `log` without a null check. The log is borrowed from the fixture and must outlive the
  // sink.
  std::string name;
  std::vector<std::string>* log = nullptr;
};

// Keeps two sinks and three kinds of iterator (begin, end and a clone) on one container, so a test
// can compare what was heard with which iterators stayed attached.
class ContainerSorting : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    // The 40 rows are spread over 4 change events as 1 + (id - 1) % 4, so event 1 holds ids 1, 5,
    // 9 and event 2 holds 2, 6, up to 38.
    Seed(40, 2, 4);
    container_ = NewContainer();
    sorting_ = container_->GetUnknown();
    filtering_ = container_->GetUnknown();
    // The order of this list is the advise order, which the expected logs below repeat.
    for (const char* name : {"first", "second"}) {
      CComObject<CNotedSink>* sink = nullptr;
      ASSERT_EQ(S_OK, CComObject<CNotedSink>::CreateInstance(&sink));
      sink->name = name;
      sink->log = &heard_;
      // The stored pointer takes the fixture's reference before the sink is handed to the
      // container, and `sinks_[0]` later serves to advise the same sink twice.
      sinks_.emplace_back(static_cast<vyMiddleLayer::ISortingEvents*>(sink));
      // The cookies are not kept; the unadvise test counts on the first sorting cookie of a new
      // container being 1.
      long cookie = 0;
      ASSERT_EQ(S_OK, sorting_->AdviseSortingEvents(sink, &cookie));
      ASSERT_EQ(S_OK, filtering_->AdviseFilteringEvents(sink, &cookie));
    }
    long status = 0;
    ASSERT_EQ(S_OK, container_->Begin(&status, &first_));
    ASSERT_EQ(S_OK, container_->End(&status, &last_));
    // A clone comes from another iterator and not straight from the container, so it shows that
    // detaching reaches those as well.
    ASSERT_EQ(S_OK, first_->Clone(&clone_));
  }
  void TearDown() override {
    // All references to the container and its iterators go before the base fixture takes down what
    // they were made from.
    first_.Release();
    last_.Release();
    clone_.Release();
    sorting_.Release();
    filtering_.Release();
    container_.Release();
    sinks_.clear();
    ContainerTest::TearDown();
  }

  // The answers come in the fixed order begin, end, clone. IsValid must succeed even on a detached
  // iterator; only its answer changes.
  std::vector<bool> Validity() {
    std::vector<bool> valid;
    for (IPersistentObjectIterator* iterator : {first_.p, last_.p, clone_.p}) {
      VARIANT_BOOL answer = VARIANT_FALSE;
      EXPECT_EQ(S_OK, iterator->IsValid(&answer));
      valid.push_back(answer == VARIANT_TRUE);
    }
    return valid;
  }
  // Takes the log and leaves it empty, so each call gives just what was heard since the one
  // before.
  std::vector<std::string> Heard() { return std::exchange(heard_, {}); }

  CComPtr<TestAddonContainer> container_;
  CComQIPtr<ISupportSorting> sorting_;
  CComQIPtr<ISupportFiltering> filtering_;
  std::vector<CComPtr<vyMiddleLayer::ISortingEvents>> sinks_;
  std::vector<std::string> heard_;
  Iterator first_;
  Iterator last_;
  Iterator clone_;
};

TEST_F(ContainerSorting, ASuccessfulSortDetachesEveryIteratorThenTellsTheSinksInAdviseOrder) {
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"ChangeEventID", "Sequence"})));
  EXPECT_EQ((std::vector<bool>{false, false, false}), Validity());
  EXPECT_EQ((std::vector<std::string>{"first:sort:ChangeEventID", "second:sort:ChangeEventID"}), Heard());
  VARIANT_BOOL moved = VARIANT_TRUE;
  // A detached iterator is still a live object: it refuses to move and leaves an error
  // description, which is taken here.
  EXPECT_EQ(E_FAIL, first_->Next(&moved));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kNoRowNavigation), addontest::TakeErrorDescription());
  // New iterators walk the new order: change event 1 holds ids 1, 5, 9, ...
  long status = 0;
  Iterator begin;
  ASSERT_EQ(S_OK, container_->Begin(&status, &begin));
  EXPECT_EQ(1, IdOf(begin));
  ASSERT_EQ(S_OK, begin->Next(&moved));
  EXPECT_EQ(5, IdOf(begin));
  CComPtr<vyComUtils::IStringCollection> now;
  ASSERT_EQ(S_OK, sorting_->get_Sort(&now));
  long count = 0;
  ASSERT_EQ(S_OK, now->get_Count(&count));
  EXPECT_EQ(2, count);
}

TEST_F(ContainerSorting, ARefusedSortTellsNobodyAndLeavesTheIteratorsAttached) {
  // The same two properties are accepted in the other order, so it is their order that is refused
  // here. An empty sort fails with a different code.
  EXPECT_EQ(E_FAIL, sorting_->put_Sort(Sort({"Sequence", "ChangeEventID"})));
  EXPECT_EQ(E_INVALIDARG, sorting_->put_Sort(Sort({})));
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ((std::vector<bool>{true, true, true}), Validity());
  VARIANT_BOOL moved = VARIANT_FALSE;
  ASSERT_EQ(S_OK, first_->Next(&moved));
  // The iterator stood on id 1 in the unsorted order, so one step leads to id 2; under the sort on
  // change events it would have been 5.
  EXPECT_EQ(2, IdOf(first_));
}

TEST_F(ContainerSorting, ASuccessfulFilterDetachesEveryIteratorAndARefusedOneDoesNot) {
  EXPECT_EQ(E_INVALIDARG, filtering_->put_Filter(Filter({{"Price", 0, CComVariant(1.0)}})));
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ((std::vector<bool>{true, true, true}), Validity());

  // The filter has one item, hence the count of 1 in each log entry.
  ASSERT_EQ(S_OK, filtering_->put_Filter(Filter({{"ChangeEventID", 0, CComVariant(2L)}})));
  EXPECT_EQ((std::vector<bool>{false, false, false}), Validity());
  EXPECT_EQ((std::vector<std::string>{"first:filter:1", "second:filter:1"}), Heard());
  long status = 0;
  Iterator begin;
  ASSERT_EQ(S_OK, container_->Begin(&status, &begin));
  EXPECT_EQ(2, IdOf(begin));
  Iterator end;
  ASSERT_EQ(S_OK, container_->End(&status, &end));
  // End stands on the last matching row and not past it: ten of the 40 rows belong to event 2, and
  // the tenth is 2 + 9 * 4 = 38.
  EXPECT_EQ(38, IdOf(end));
  CComPtr<IFilterItemCollection> held;
  ASSERT_EQ(S_OK, filtering_->get_Filter(&held));
  EXPECT_TRUE(held);
}

TEST_F(ContainerSorting, SinksAreAdvisedOnceAndUnAdvisedByTheirCookies) {
  // Starts at a value no one expects, so the 0 below proves that a refused advise writes the
  // cookie.
  long cookie = 99;
  EXPECT_EQ(E_INVALIDARG, sorting_->AdviseSortingEvents(sinks_[0], &cookie));
  EXPECT_EQ(0, cookie);
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kSinkAlreadyAdvised), addontest::TakeErrorDescription());
  EXPECT_EQ(E_INVALIDARG, sorting_->AdviseSortingEvents(nullptr, &cookie));
  EXPECT_EQ(E_INVALIDARG, sorting_->UnAdviseSortingEvents(12345));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kUnknownCookie), addontest::TakeErrorDescription());
  // Removes the first sink's sorting advice from SetUp, so only the second sink hears the next
  // sort. The refused calls above must not have disturbed either of them.
  ASSERT_EQ(S_OK, sorting_->UnAdviseSortingEvents(1));
  ASSERT_EQ(S_OK, sorting_->put_Sort(Sort({"QZJobID", "ChangeEventID", "Sequence"})));
  EXPECT_EQ((std::vector<std::string>{"second:sort:QZJobID"}), Heard());
  CComPtr<vyComUtils::IStringCollection> sort;
  EXPECT_EQ(E_POINTER, sorting_->get_Sort(nullptr));
}

}  // namespace
}  // namespace containertest
