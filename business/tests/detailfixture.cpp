/*
 * Makes detail containers, fills them from seeded rows or with new members, and reads them back by
 * walking iterators. A walk starts with Begin, reads the id where the iterator stands and moves on
 * until Next answers false; finding a member by id is the same walk stopped early. Failed calls
 * are recorded without ending the test, so a caller may get null, -1 or a short list and has to
 * check for it.
 */
#include "detailfixture.h"

namespace detailtest {

CComPtr<TestDetailMemoryContainer> DetailTest::NewDetailContainer() {
  TestDetailMemoryContainer* made = nullptr;
  EXPECT_EQ(S_OK, TestDetailMemoryContainer::CreateInstance(&made));
  CComPtr<TestDetailMemoryContainer> held(made);
  EXPECT_EQ(S_OK, held->SetFactoryManager(FactoryManager()));
  return held;
}

CComPtr<TestDetailMemoryContainer> DetailTest::Loaded(long rows, long changeEvent, long lockingMode) {
  // Change events run 1 to 3 over the ids: with 10 rows, event 2 gives ids 2, 5 and 8.
  Seed(rows, 1, 3);
  auto container = NewDetailContainer();
  // Starts at -1 so that the 0 expected below must have been written by LoadSet.
  long lockStatus = -1;
  auto filter = Filter({{"ChangeEventID", vyMiddleLayer::FILTER_JOIN_FIRST, CComVariant(changeEvent)}});
  EXPECT_EQ(S_OK, container->LoadSet(lockingMode, filter, nullptr, &lockStatus));
  EXPECT_EQ(0, lockStatus);
  return container;
}

CComPtr<IPersistentObject> DetailTest::AddNew(TestDetailMemoryContainer* container, long id, double sequence) {
  long lockStatus = 0;
  CComPtr<IPersistentObject> member;
  EXPECT_EQ(S_OK, container->AddToSet(CComVariant(), &lockStatus, &member));
  // When no member came, the setters are skipped and the caller gets null.
  if (CTestDetail* detail = member ? Detail(member) : nullptr) {
    EXPECT_EQ(S_OK, detail->put_ID(id));
    EXPECT_EQ(S_OK, detail->put_Sequence(sequence));
    EXPECT_EQ(S_OK, detail->put_Description(CComBSTR(QStringLiteral("Detail %1").arg(id))));
  }
  return member;
}

std::vector<long> DetailTest::Ids(IPersistentObjectSet* set) {
  std::vector<long> ids;
  CComPtr<IPersistentObjectIterator> iterator = Begin(set);
  // Begin already stands on the first member, so its id is read before the first Next; moving
  // first would lose it.
  for (VARIANT_BOOL more = iterator ? VARIANT_TRUE : VARIANT_FALSE; more == VARIANT_TRUE;) {
    ids.push_back(IdAt(iterator));
    EXPECT_EQ(S_OK, iterator->Next(&more));
  }
  return ids;
}

CComPtr<IPersistentObjectIterator> DetailTest::Begin(IPersistentObjectSet* set) {
  long status = -1;
  CComPtr<IPersistentObjectIterator> iterator;
  EXPECT_EQ(S_OK, set->Begin(&status, &iterator));
  return iterator;
}

CComPtr<IPersistentObjectIterator> DetailTest::At(IPersistentObjectSet* set, long id) {
  CComPtr<IPersistentObjectIterator> iterator = Begin(set);
  for (VARIANT_BOOL more = iterator ? VARIANT_TRUE : VARIANT_FALSE; more == VARIANT_TRUE;) {
    if (IdAt(iterator) == id) return iterator;
    EXPECT_EQ(S_OK, iterator->Next(&more));
  }
  // Marks the test failed but lets it go on, so the caller must be ready for null.
  ADD_FAILURE() << "no member " << id;
  return nullptr;
}

CComPtr<IPersistentObject> DetailTest::MemberAt(IPersistentObjectSet* set, long id) {
  CComPtr<IPersistentObject> member;
  if (auto iterator = At(set, id)) {
    EXPECT_EQ(S_OK, iterator->get_Object(&member));
  }
  return member;
}

long DetailTest::IdAt(IPersistentObjectIterator* iterator) {
  CComPtr<IPersistentObject> object;
  // A null iterator, a failed call and a missing object all give -1, which no seeded row uses as
  // its id.
  if (!iterator || FAILED(iterator->get_Object(&object)) || !object) return -1;
  return IdOf(object);
}

long DetailTest::IdOf(IUnknown* member) {
  CComQIPtr<ITestDetail> detail(member);
  LONG id = -1;
  if (!detail || FAILED(detail->get_ID(&id))) return -1;
  return id;
}

CTestDetail* DetailTest::Detail(IUnknown* member) {
  CTestDetail* detail = nullptr;
  // Gives the C++ object behind the interface, for members no interface exposes. Callers here keep
  // their own reference to the member while they use it.
  EXPECT_EQ(S_OK, GetObjectFromInterface(member, &detail));
  return detail;
}

}  // namespace detailtest
