// Sorting a memory container: the members take the order of the new sort,
// the container's sinks hear of it, its iterators let go, and neither a
// loading sort nor a reorder touches the sort of the set or of the data
// source.

#include "detailfixture.h"

#include <string>

namespace detailtest {
namespace {

using vyComUtils::IStringCollection;

// Records the sorts a container tells of, by their first property name.
class CSortSink : public CComObjectRootEx<CComSingleThreadModel>,
                  public IDispatchImpl<vyMiddleLayer::ISortingEvents> {
 public:
  // IDispatch is answered through ISortingEvents, the one interface here that derives from it.
  VY_COM_INTERFACES(CSortSink, VY_COM_ENTRY(vyMiddleLayer::ISortingEvents),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::ISortingEvents))
  HRESULT OnSortChanged(IStringCollection* sort) override {
    CComBSTR first;
    // The result is dropped on purpose: with no sort, or one without names, the entry is just the
    // sink's name and a colon.
    if (sort) (void)sort->Item(0, &first);
    heard->push_back(name + ":" + first.ToQString().toStdString());
    return S_OK;
  }
  std::string name;
  // Not owned. It must be set before the container tells of a sort, and the vector must live as
  // long as sorts can be heard.
  std::vector<std::string>* heard = nullptr;
};

QStringList Names(IStringCollection* sort) {
  QStringList names;
  long count = 0;
  // No sort gives an empty list, so a caller can compare it like any other.
  if (sort) {
    EXPECT_EQ(S_OK, sort->get_Count(&count));
  }
  for (long i = 0; i < count; ++i) {
    CComBSTR name;
    EXPECT_EQ(S_OK, sort->Item(i, &name));
    names << name.ToQString();
  }
  return names;
}

// A new sink advised to the container, telling `heard`.
CComPtr<CComObject<CSortSink>> Advised(TestDetailMemoryContainer* container, const char* name,
                                       std::vector<std::string>* heard) {
  CComObject<CSortSink>* sink = nullptr;
  EXPECT_EQ(S_OK, CComObject<CSortSink>::CreateInstance(&sink));
  // Takes the first reference before the sink is handed to the container; returning it keeps the
  // sink alive in the test as well.
  CComPtr<CComObject<CSortSink>> held(sink);
  // Name and list are filled in before the sink is advised, because OnSortChanged uses both
  // without a check.
  sink->name = name;
  sink->heard = heard;
  long cookie = 0;
  // The cookie is not kept, as the tests never unadvise a sink.
  EXPECT_EQ(S_OK, container->AdviseSortingEvents(sink, &cookie));
  return held;
}

using MemorySort = DetailTest;

TEST_F(MemorySort, ANewSortOrdersByTheFirstNameThenTheSecondAndTellsTheSinksInAdviseOrder) {
  auto container = Loaded(18, 1);  // ids 1, 4, 7, 10, 13, 16
  // The first pair is spelled out so that its type settles that of the braced ones after it.
  for (auto [id, contract] : {std::pair{1L, "B"}, {4L, "A"}, {7L, "B"}, {10L, "A"}, {13L, "A"}, {16L, "B"}}) {
    auto member = MemberAt(container, id);
    ASSERT_EQ(S_OK, Detail(member)->put_Contract(CComBSTR(QString::fromLatin1(contract))));
    // Sequences run against the ids, 99 for id 1 down to 84 for id 16, so a sort by sequence
    // cannot look like the loaded order.
    ASSERT_EQ(S_OK, Detail(member)->put_Sequence(100.0 - id));
  }
  std::vector<std::string> heard;
  auto first = Advised(container, "first", &heard);
  auto second = Advised(container, "second", &heard);
  // Taken before the sort, to show that an iterator from the old order stops being valid.
  auto iterator = Begin(container);

  ASSERT_EQ(S_OK, container->put_Sort(SortOn({"Contract", "Sequence"})));
  // Contract A comes first with sequences 87, 90 and 96 (ids 13, 10, 4), then B with 84, 93 and 99
  // (ids 16, 7, 1).
  EXPECT_EQ(Ids(container), (std::vector<long>{13, 10, 4, 16, 7, 1}));
  // One entry for each sink, in the order they were advised, although the sort has two names.
  EXPECT_EQ(heard, (std::vector<std::string>{"first:Contract", "second:Contract"}));
  VARIANT_BOOL valid = VARIANT_TRUE;
  EXPECT_EQ(S_OK, iterator->IsValid(&valid));
  EXPECT_EQ(VARIANT_FALSE, valid);

  CComPtr<IStringCollection> sort;
  ASSERT_EQ(S_OK, container->get_Sort(&sort));
  EXPECT_EQ(Names(sort), (QStringList{QStringLiteral("Contract"), QStringLiteral("Sequence")}));
  EXPECT_EQ(E_POINTER, container->get_Sort(nullptr));
}

TEST_F(MemorySort, ASortThatCannotBeAppliedTellsNoSinkAndKeepsTheOrder) {
  auto container = Loaded(9, 1);
  std::vector<std::string> heard;
  auto sink = Advised(container, "sink", &heard);
  auto iterator = Begin(container);

  // The exact error code is left open; what matters is that a refused sort has no side effects on
  // sinks, iterators or order.
  EXPECT_TRUE(FAILED(container->put_Sort(SortOn({"NoSuchProperty"}))));
  EXPECT_TRUE(heard.empty());
  // Starts as the opposite of what is expected, so an unwritten answer is noticed.
  VARIANT_BOOL valid = VARIANT_FALSE;
  EXPECT_EQ(S_OK, iterator->IsValid(&valid));
  EXPECT_EQ(VARIANT_TRUE, valid);
  EXPECT_EQ(Ids(container), (std::vector<long>{1, 4, 7}));
}

TEST_F(MemorySort, ALoadingSortLeavesTheSortsOfTheSetAndOfTheDataSourceAsTheyWere) {
  Seed(9, 1, 3);
  auto container = NewDetailContainer();
  // The set's own sort is given before the load and differs from the loading sort, so the two can
  // be told apart afterwards.
  ASSERT_EQ(S_OK, container->put_Sort(SortOn({"Sequence"})));
  CComPtr<IStringCollection> sourceSortBefore;
  // Recorded before the load, since the load has to put its own sort on the data source for a
  // while and then give this one back.
  ASSERT_EQ(S_OK, container->DataSourceSorting()->get_Sort(&sourceSortBefore));

  long lockStatus = -1;
  auto filter = Filter({{"ChangeEventID", vyMiddleLayer::FILTER_JOIN_FIRST, CComVariant(2L)}});
  ASSERT_EQ(S_OK, container->LoadSet(0, filter, SortOn({"ChangeEventID", "Sequence"}), &lockStatus));
  // Nine rows go round three change events, so event 2 has ids 2, 5 and 8.
  EXPECT_EQ(Ids(container), (std::vector<long>{2, 5, 8}));

  CComPtr<IStringCollection> setSort;
  ASSERT_EQ(S_OK, container->get_Sort(&setSort));
  EXPECT_EQ(Names(setSort), (QStringList{QStringLiteral("Sequence")}));
  CComPtr<IStringCollection> sourceSortAfter;
  ASSERT_EQ(S_OK, container->DataSourceSorting()->get_Sort(&sourceSortAfter));
  // Names are compared and not pointers: the source may hand out another collection with the same
  // content.
  EXPECT_EQ(Names(sourceSortAfter), Names(sourceSortBefore));
}

TEST_F(MemorySort, AReorderMovesAChangedMemberWithoutTellingTheContainersSinks) {
  auto container = Loaded(9, 1);
  ASSERT_EQ(S_OK, container->put_Sort(SortOn({"Sequence"})));
  std::vector<std::string> heard;
  auto sink = Advised(container, "sink", &heard);

  // The new sequence puts member 1 behind 4 and 7, but changing a property alone moves nothing;
  // the order is brought up to date by ReorderSet.
  ASSERT_EQ(S_OK, Detail(MemberAt(container, 1))->put_Sequence(50.0));
  EXPECT_EQ(Ids(container), (std::vector<long>{1, 4, 7}));  // not yet moved
  ASSERT_EQ(S_OK, container->ReorderSet());
  EXPECT_EQ(Ids(container), (std::vector<long>{4, 7, 1}));
  // A reorder applies the sort already in force, so there is no change of sort to tell.
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace detailtest
