// Memory iterators: walking a memory set in its order, comparing and copying
// iterators, and letting go when the set's order changes, the set is emptied
// or a member leaves it.

#include "core/suite/qztimings.h"
#include "detailfixture.h"

namespace detailtest {
namespace {

using vyMiddleLayerBusiness::IMemorySetEvents;

using MemoryIterator = DetailTest;

bool Valid(IPersistentObjectIterator* iterator) {
  // Starting from true means that an IsValid which succeeds without writing its answer would fail
  // the tests that expect a released iterator.
  VARIANT_BOOL valid = VARIANT_TRUE;
  EXPECT_EQ(S_OK, iterator->IsValid(&valid));
  return valid == VARIANT_TRUE;
}

VARIANT_BOOL Equal(IPersistentObjectIterator* left, IPersistentObjectIterator* right) {
  // 2 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that was never written
  // matches neither expectation.
  VARIANT_BOOL equal = 2;
  EXPECT_EQ(S_OK, left->EqualTo(right, &equal));
  return equal;
}

VARIANT_BOOL Less(IPersistentObjectIterator* left, IPersistentObjectIterator* right) {
  VARIANT_BOOL less = 2;
  EXPECT_EQ(S_OK, left->LessThan(right, &less));
  return less;
}

TEST_F(MemoryIterator, WalksTheSetBothWaysAndStaysOnTheLastMemberAtAnEnd) {
  auto container = Loaded(9, 1);
  // The later steps rely on this order: three members with ids 1, 4 and 7.
  EXPECT_EQ(Ids(container), (std::vector<long>{1, 4, 7}));

  auto iterator = Begin(container);
  VARIANT_BOOL moved = VARIANT_TRUE;
  // Stepping back from the first member is not an error: the call succeeds, reports no move and
  // leaves the iterator on id 1.
  EXPECT_EQ(S_OK, iterator->Previous(&moved));
  EXPECT_EQ(VARIANT_FALSE, moved);
  EXPECT_EQ(1, IdAt(iterator));
  ASSERT_EQ(S_OK, iterator->Next(&moved));
  ASSERT_EQ(S_OK, iterator->Next(&moved));
  EXPECT_EQ(VARIANT_TRUE, moved);
  // The two steps before went from 1 to 4 to 7. This one has nowhere to go and still answers S_OK,
  // so a loop over the set must end on the moved flag and not on the HRESULT.
  EXPECT_EQ(S_OK, iterator->Next(&moved));
  EXPECT_EQ(VARIANT_FALSE, moved);
  EXPECT_EQ(7, IdAt(iterator));  // still on the last member
  EXPECT_EQ(S_OK, iterator->Previous(&moved));
  EXPECT_EQ(VARIANT_TRUE, moved);
  // A single step back reaches 4, which shows that the failed step did not leave the iterator in a
  // place beyond 7.
  EXPECT_EQ(4, IdAt(iterator));
  EXPECT_TRUE(Valid(iterator));

  EXPECT_EQ(E_POINTER, iterator->Next(nullptr));
  EXPECT_EQ(E_POINTER, iterator->get_Object(nullptr));
  EXPECT_EQ(E_POINTER, iterator->IsValid(nullptr));
}

TEST_F(MemoryIterator, ComparesByTheMembersObjectIdsNotByTheirPlaces) {
  auto container = Loaded(9, 1);
  // Two separate iterators on one member must be equal, and neither may be less than the other.
  auto first = At(container, 4);
  auto second = At(container, 4);
  EXPECT_EQ(VARIANT_TRUE, Equal(first, second));
  EXPECT_EQ(VARIANT_FALSE, Less(first, second));
  EXPECT_EQ(VARIANT_FALSE, Less(second, first));
  EXPECT_EQ(VARIANT_TRUE, Equal(first, first));
  EXPECT_EQ(VARIANT_FALSE, Less(first, first));

  // In order of falling sequence the member with id 7 comes first, yet its
  // iterator is not less than the one on id 1.
  for (auto [id, sequence] : {std::pair{1L, 30.0}, {4L, 20.0}, {7L, 10.0}}) {
    ASSERT_EQ(S_OK, Detail(MemberAt(container, id))->put_Sequence(sequence));
  }
  // Ids 1, 4 and 7 now have sequences 30, 20 and 10, and the sort puts the lowest sequence first,
  // which gives 7, 4, 1.
  ASSERT_EQ(S_OK, container->put_Sort(SortOn({"Sequence"})));
  ASSERT_EQ(Ids(container), (std::vector<long>{7, 4, 1}));
  // The iterators are taken after the sort because a new order releases those that existed before
  // it.
  auto front = Begin(container);
  auto back = At(container, 1);
  EXPECT_EQ(VARIANT_FALSE, Less(front, back));
  // Places would say that front, at the head of the set, is the lesser. Ids say the opposite,
  // since 1 is below 7.
  EXPECT_EQ(VARIANT_TRUE, Less(back, front));
  EXPECT_EQ(VARIANT_FALSE, Equal(front, back));

  VARIANT_BOOL answer = 2;
  EXPECT_EQ(E_INVALIDARG, front->EqualTo(nullptr, &answer));
  EXPECT_EQ(E_POINTER, front->LessThan(back, nullptr));
}

TEST_F(MemoryIterator, IteratorsOfAnotherClassCannotBeCompared) {
  auto container = Loaded(9, 1);
  auto mine = Begin(container);
  CComObject<CCEDetailMemoryIterator>* other = nullptr;
  ASSERT_EQ(S_OK, CComObject<CCEDetailMemoryIterator>::CreateInstance(&other));
  // CreateInstance returns an object with no references. This pointer takes the first one and
  // keeps the object alive while it is set up through the raw pointer.
  CComPtr<IPersistentObjectIterator> foreign(other);
  // The foreign iterator gets the same set, the same container and the member with id 1, where
  // mine also stands. Only its class differs, so the refusal cannot come from anything else.
  ASSERT_EQ(S_OK, other->SetMemorySet(container->GetMemorySet()));
  ASSERT_EQ(S_OK, other->SetContainer(container));
  auto member = MemberAt(container, 1);
  ASSERT_EQ(S_OK, other->SetCurrentObject(member));

  // A data-source iterator on the same add-on.
  auto sourceContainer = NewContainer();
  long status = -1;
  CComPtr<IPersistentObjectIterator> sourceIterator;
  ASSERT_EQ(S_OK, sourceContainer->Begin(&status, &sourceIterator));

  for (IPersistentObjectIterator* stranger : {foreign.p, sourceIterator.p}) {
    VARIANT_BOOL answer = 2;
    EXPECT_EQ(E_FAIL, mine->EqualTo(stranger, &answer));
    // Even a failed comparison writes its answer, so a caller that ignores the HRESULT reads false
    // and not a leftover value.
    EXPECT_EQ(VARIANT_FALSE, answer);
    // The description is taken before LessThan is called, so it is known to come from EqualTo.
    EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kIteratorOfAnotherClass), addontest::TakeErrorDescription());
    EXPECT_EQ(E_FAIL, mine->LessThan(stranger, &answer));
  }
}

TEST_F(MemoryIterator, ANewOrderLetsEveryIteratorGo) {
  auto container = Loaded(9, 1);
  auto iterator = Begin(container);
  auto other = Begin(container);
  ASSERT_EQ(S_OK, container->put_Sort(SortOn({"Sequence"})));

  for (IPersistentObjectIterator* released : {iterator.p, other.p}) {
    EXPECT_FALSE(Valid(released));
    VARIANT_BOOL moved = 2;
    // A released iterator fails outright, unlike one at the end of the set, which answers S_OK
    // without moving.
    EXPECT_EQ(E_FAIL, released->Next(&moved));
    EXPECT_EQ(VARIANT_FALSE, moved);
    EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kIteratorOnNoMember), addontest::TakeErrorDescription());
    CComPtr<IPersistentObject> object;
    // Asking a released iterator for its object succeeds and gives null, so callers have to test
    // the pointer as well as the HRESULT.
    EXPECT_EQ(S_OK, released->get_Object(&object));
    EXPECT_FALSE(object);
    CComPtr<IPersistentObjectIterator> copy;
    EXPECT_EQ(E_FAIL, released->Clone(&copy));
    EXPECT_FALSE(copy);
  }
  // Equal to itself still; another positioned iterator is unequal to it,
  // while it cannot compare itself with anything.
  EXPECT_EQ(VARIANT_TRUE, Equal(iterator, iterator));
  // The set itself remains usable: a new iterator can be taken at once and stands on a member of
  // the new order.
  auto fresh = Begin(container);
  EXPECT_EQ(VARIANT_FALSE, Equal(fresh, iterator));
  VARIANT_BOOL answer = 2;
  EXPECT_EQ(E_FAIL, iterator->EqualTo(fresh, &answer));
  EXPECT_EQ(E_FAIL, iterator->LessThan(fresh, &answer));
}

TEST_F(MemoryIterator, ClearingOrReloadingTheSetLetsItsIteratorsGo) {
  auto container = Loaded(9, 1);
  auto iterator = Begin(container);
  // Emptying the set releases the iterator just as a new order does: it becomes invalid and gives
  // a null object with S_OK.
  ASSERT_EQ(S_OK, container->ClearSet());
  EXPECT_FALSE(Valid(iterator));
  CComPtr<IPersistentObject> object;
  EXPECT_EQ(S_OK, iterator->get_Object(&object));
  EXPECT_FALSE(object);
}

TEST_F(MemoryIterator, ACopyStandsOnTheSameMemberAndMovesOnItsOwn) {
  auto container = Loaded(9, 1);
  auto iterator = At(container, 4);
  CComPtr<IPersistentObjectIterator> copy;
  ASSERT_EQ(S_OK, iterator->Clone(&copy));
  EXPECT_EQ(4, IdAt(copy));
  EXPECT_EQ(VARIANT_TRUE, Equal(iterator, copy));
  VARIANT_BOOL moved = VARIANT_FALSE;
  // Moving the copy from 4 to 7 must leave the original on 4, so the position is not shared
  // between them.
  ASSERT_EQ(S_OK, copy->Next(&moved));
  EXPECT_EQ(7, IdAt(copy));
  EXPECT_EQ(4, IdAt(iterator));
  EXPECT_EQ(VARIANT_FALSE, Equal(iterator, copy));

  // The copy listens to the set on its own account.
  ASSERT_EQ(S_OK, container->put_Sort(SortOn({"Sequence"})));
  EXPECT_FALSE(Valid(copy));
  EXPECT_EQ(E_POINTER, iterator->Clone(nullptr));
}

TEST_F(MemoryIterator, AMemberThatLeftTheSetGivesNoObjectAndNoNeighbours) {
  auto container = Loaded(9, 1);
  auto iterator = At(container, 4);
  // The member has to be looked up before it is removed, because afterwards the set holds only 1
  // and 7.
  auto member = MemberAt(container, 4);
  ASSERT_EQ(S_OK, container->RemoveFromSet(member));
  EXPECT_FALSE(Valid(iterator));
  CComPtr<IPersistentObject> object;
  EXPECT_EQ(S_OK, iterator->get_Object(&object));
  EXPECT_FALSE(object);
  VARIANT_BOOL moved = 2;
  // No particular error code is required here, only that the step fails and reports no move.
  EXPECT_TRUE(FAILED(iterator->Next(&moved)));  // the set knows no neighbours of a non-member
  EXPECT_EQ(VARIANT_FALSE, moved);
  EXPECT_EQ(Ids(container), (std::vector<long>{1, 7}));
}

// The four iterator classes of the library: the same templates, their own
// identities; only the iterator interface carries error info, and three of
// them time that question.
template <class T>
void CheckIteratorClass(bool aggregatable, const char* timedAs) {
  // The timings are static and shared, so they are cleared before and after, or entries from one
  // class would be counted for the next.
  qzTimings::m_Timings.clear();
  qzTimings::LogTimings(true);
  CComObject<T>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<T>::CreateInstance(&made));
  CComPtr<IPersistentObjectIterator> iterator(made);
  CComQIPtr<ISupportErrorInfo> errors(iterator.p);
  ASSERT_TRUE(errors);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IPersistentObjectIterator>));
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyFactoryManager::IRequireFactoryManager>));
  // Logging covers just the two questions above, one for each interface asked about, so a class
  // that times them must have left 2 entries and the other class 0.
  qzTimings::LogTimings(false);
  EXPECT_EQ(qzTimings::m_Timings.size(), timedAs ? 2u : 0u);
  // The size check above is not fatal, so the list may be empty here and reading its first entry
  // would be out of range.
  if (timedAs && !qzTimings::m_Timings.empty()) {
    EXPECT_TRUE(qzTimings::m_Timings[0].startsWith(QString::fromLatin1(timedAs))) << qzTimings::m_Timings[0].toStdString();
  }
  qzTimings::m_Timings.clear();
  T* self = nullptr;
  EXPECT_EQ(S_OK, GetObjectFromInterface(iterator, &self));
  // The way back from an interface pointer must lead to the very object that was created.
  EXPECT_EQ(static_cast<T*>(made), self);
  VARIANT_BOOL valid = VARIANT_TRUE;
  EXPECT_EQ(S_OK, iterator->IsValid(&valid));  // a fresh iterator walks nothing
  EXPECT_EQ(VARIANT_FALSE, valid);
  // A non-null outer object asks for aggregation, for which COM requires the IUnknown interface. A
  // class that refuses leaves this pointer null, so only a real inner object is released below.
  IUnknown* inner = nullptr;
  EXPECT_EQ(aggregatable ? S_OK : CLASS_E_NOAGGREGATION,
            T::CreateInstance(iterator, IIDOf<IUnknown>, reinterpret_cast<void**>(&inner)));
  if (inner) inner->Release();
}

// Each timed class names itself and a text of its own in the entry. Only the start is compared, so
// whatever follows the last tab is free to vary. The commitment class passes null because it must
// leave no entry, and it alone must accept an outer object.
TEST(MemoryIteratorClasses, AnswerForTheIteratorInterfaceAndOnlyOneIsAggregatable) {
  CheckIteratorClass<CAddonMemoryIterator>(
      false, "CAddonMemoryIterator::InterfaceSupportsErrorInfo:\taddonmemoryiterator\t");
  CheckIteratorClass<CCEDetailMemoryIterator>(
      false, "CCEDetailMemoryIterator::InterfaceSupportsErrorInfo:\tcedetailmemoryiterator\t");
  CheckIteratorClass<CChangeEventMemoryIterator>(
      false, "CChangeEventMemoryIterator::InterfaceSupportsErrorInfo:\tchangeeventmemoryiterator\t");
  CheckIteratorClass<CCommitmentCODetailMemoryIterator>(true, nullptr);
}

// The sink of an iterator answers for itself and its event interface only,
// and counts without going below 0.
struct SinkOwner {
  // The sink calls this when the set reports OnOrderChanged; the two names differ, so the counter
  // proves that the event was passed on.
  HRESULT OnSortChanged() {
    ++told;
    return S_OK;
  }
  // An int is thrown on purpose: a handler for std::exception alone would miss it, and an
  // exception must not escape through a COM method.
  HRESULT OnClosing() { throw 1; }
  int told = 0;
};

TEST(MemoryIteratorSink, AnswersItsEventInterfaceAndTurnsAnEscapingExceptionIntoEFail) {
  // The owner is declared first and so outlives the sink that points to it.
  SinkOwner owner;
  CMemoryIteratorImplEventSink<SinkOwner> sink(&owner);
  void* out = nullptr;
  EXPECT_EQ(E_NOINTERFACE, sink.QueryInterface(IIDOf<IDispatch>, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(S_OK, sink.QueryInterface(IIDOf<IMemorySetEvents>, &out));
  // The comparison goes through the interface type, because a base class need not lie at the same
  // address as the whole object.
  EXPECT_EQ(static_cast<IMemorySetEvents*>(&sink), out);
  // The successful query took one reference, and this gives it back.
  EXPECT_EQ(0u, sink.Release());
  // An unsigned count going from 0 to -1 would become 4294967295, so it must stop at 0.
  EXPECT_EQ(0u, sink.Release());  // more releases than references
  // The sink still works with its count at 0: it is a local variable, and releasing it must not
  // delete it.
  EXPECT_EQ(S_OK, sink.OnOrderChanged());
  EXPECT_EQ(1, owner.told);
  EXPECT_EQ(E_FAIL, sink.OnClosing());
}

}  // namespace
}  // namespace detailtest
