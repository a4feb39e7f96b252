// The test detail class's memory containers over the add-on data source, as
// the suite makes them, with helpers that fill, walk and read them.
#pragma once

#include "containerfixture.h"
#include "detailmemorycontainer.h"

#include <vector>

namespace detailtest {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

class DetailTest : public containertest::ContainerTest {
 protected:
  // A new, empty container with the fixture's factory manager.
  CComPtr<TestDetailMemoryContainer> NewDetailContainer();
  // A container with the add-ons of one change event of the seeded rows
  // (ids 1 to `rows`, change event 1 + (id - 1) % 3), in id order.
  CComPtr<TestDetailMemoryContainer> Loaded(long rows, long changeEvent, long lockingMode = 0);
  // A new member of the container's set with these values.
  static CComPtr<IPersistentObject> AddNew(TestDetailMemoryContainer* container, long id, double sequence);

  // The ids of the members from Begin, moving Next.
  static std::vector<long> Ids(IPersistentObjectSet* set);
  static CComPtr<IPersistentObjectIterator> Begin(IPersistentObjectSet* set);
  // An iterator on the member with this id (found by walking, whatever the
  // set's sort), and that member; null when there is none.
  static CComPtr<IPersistentObjectIterator> At(IPersistentObjectSet* set, long id);
  static CComPtr<IPersistentObject> MemberAt(IPersistentObjectSet* set, long id);
  // The id of the member an iterator stands on; -1 when it gives none.
  static long IdAt(IPersistentObjectIterator* iterator);
  static long IdOf(IUnknown* member);
  static CTestDetail* Detail(IUnknown* member);
  static CComPtr<vyComUtils::IStringCollection> SortOn(std::initializer_list<const char*> names) {
    return Sort(names);
  }
};

}  // namespace detailtest
