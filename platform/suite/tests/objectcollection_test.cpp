// The ordered object collection as memory sets use it: made through the
// factory manager, members kept in the order of their sort values, found by
// position, neighbour and object id, and its events told to the iterators'
// sinks.

#include "suitetest.h"

#include "com/dispatch.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/dataaccess/vyObjectCollection.h"

#include <QMap>
#include <functional>
#include <vector>

namespace {

using namespace suitetest;
using vyMiddleLayerBusiness::IMemorySetEvents;
using vyMiddleLayerBusiness::IOrderedObjectCollection;
using vyMiddleLayerBusiness::INamedProperty;
using vyMiddleLayerBusiness::IObjectInfo;

// A business object as far as the collection asks: named properties, and an
// id made of its "ID" property.
class CMemberDouble : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<INamedProperty>,
                      public IDispatchImpl<IObjectInfo> {
 public:
  // Both bases bring their own IDispatch, so a query for IDispatch has to name one branch.
  // Member() and Double() cast through INamedProperty, the same branch.
  VY_COM_INTERFACES(CMemberDouble, VY_COM_ENTRY(INamedProperty), VY_COM_ENTRY2(IDispatch, INamedProperty),
                    VY_COM_ENTRY(IObjectInfo))

  HRESULT GetProperty(BSTR name, VARIANT_BOOL* readOnly, VARIANT* value) override {
    // A name the double does not hold fails with E_INVALIDARG and leaves both outputs untouched.
    // The tests that sort by "Missing" expect this very code back from put_Sort.
    const auto found = values.constFind(QStringFromBSTR(name));
    if (found == values.constEnd()) return E_INVALIDARG;
    *readOnly = VARIANT_FALSE;
    // VariantCopy clears its target before it copies, so the caller must pass an initialised
    // VARIANT. The caller owns the copy.
    return VariantCopy(value, &*found);
  }
  // Only GetProperty and GetObjectID do any work; the other methods of both interfaces refuse with
  // E_NOTIMPL.
  HRESULT PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
  HRESULT IsValidValueForProperty(BSTR, VARIANT, IValidationFailure**, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Advise(vyMiddleLayerBusiness::IPropertyUpdateSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT UnAdvise(DWORD) override { return E_NOTIMPL; }
  // Builds a new pair collection on each call, so a changed "ID" shows in the next id asked for.
  // QueryInterface adds the caller's reference before the local variant drops its own. Without an
  // "ID" the pair holds an empty value.
  HRESULT GetObjectID(vyComUtils::IPairCollection** objectId) override {
    CComVariant id = Pairs({{"ID", values.value(QStringLiteral("ID"))}});
    return id.pdispVal->QueryInterface(IIDOf<vyComUtils::IPairCollection>, reinterpret_cast<void**>(objectId));
  }
  HRESULT GetAllPropertyNames(vyComUtils::IStringCollection**) override { return E_NOTIMPL; }
  HRESULT get_ReadOnly(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_ReadOnly(VARIANT_BOOL) override { return E_NOTIMPL; }

  // Public so that a test can change a value while the object is a member. The double tells nobody
  // of such a change.
  QMap<QString, CComVariant> values;
};

// An object that tells nothing about itself (neither its properties nor its
// id); the interface it has is beside the point.
class CSilentDouble : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<IMemorySetEvents, &IIDOf<IMemorySetEvents>> {
 public:
  // A query for INamedProperty or IObjectInfo finds no entry here and gives E_NOINTERFACE, the
  // code that the tests expect from Add and put_Sort on a sorted collection.
  VY_COM_INTERFACES(CSilentDouble, VY_COM_ENTRY(IMemorySetEvents), VY_COM_ENTRY2(IDispatch, IMemorySetEvents))
  HRESULT OnOrderChanged() override { return S_OK; }
  HRESULT OnClosing() override { return S_OK; }
};

// Records what the collection tells; may un-advise itself and let go of the
// collection while it is told, as a memory iterator does.
class CSinkDouble : public CComObjectRootEx<CComSingleThreadModel>,
                    public IDispatchImpl<IMemorySetEvents, &IIDOf<IMemorySetEvents>> {
 public:
  VY_COM_INTERFACES(CSinkDouble, VY_COM_ENTRY(IMemorySetEvents), VY_COM_ENTRY2(IDispatch, IMemorySetEvents))

  HRESULT OnOrderChanged() override { return Heard("order"); }
  HRESULT OnClosing() override { return Heard("closing"); }

  // Not owned, and shared by the sinks of one test, so one list shows the order in which different
  // sinks were told. It must be set before the first event and outlive the sink's last one.
  std::vector<std::string>* heard = nullptr;
  std::string name;
  CComPtr<IOrderedObjectCollection> held;  // let go of when told
  // Filled in by Sink() when it advises; Heard() needs it to take this very sink off the
  // collection's list.
  DWORD cookie = 0;

 private:
  HRESULT Heard(const char* what) {
    heard->push_back(name + ":" + what);
    // The sink un-advises before it releases, because its reference may be the last one and the
    // collection could be gone afterwards. The event is recorded first, so leaving does not hide
    // that it was heard.
    if (held) {
      EXPECT_EQ(S_OK, held->UnAdviseMemorySetEvents(cookie));
      held.Release();
    }
    return S_OK;
  }
};

// Holds one collection made through the factory manager and a reference to each member made by
// Member(). Tests build members, change them through Double() and read the resulting order with
// Walk().
class OrderedObjectCollection : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    collection = CreateThroughFactory<IOrderedObjectCollection>(vyMiddleLayerBusiness::CLSID_OrderedObjectCollection);
    ASSERT_TRUE(collection);
  }
  void TearDown() override {
    // The fixture object itself is destroyed only after TearDown, so pointers left in these fields
    // would be released after COM has ended.
    collection.Release();
    members.clear();
    SuiteTest::TearDown();
  }

  // A new member with these property values; added when `add`.
  CComPtr<IDispatch> Member(std::initializer_list<std::pair<const char*, CComVariant>> values, bool add = true) {
    auto member = Make<CMemberDouble>();
    for (const auto& [name, value] : values) member->values.insert(QString::fromUtf8(name), value);
    // A plain conversion to IDispatch would be ambiguous, as the double inherits it twice.
    CComPtr<IDispatch> object = static_cast<INamedProperty*>(member.p);
    if (add) {
      EXPECT_EQ(S_OK, collection->Add(object));
    }
    // Kept even when the object is not added or is removed later, so a test can go on using it as
    // a stranger to the collection.
    members.push_back(object);
    return object;
  }
  // Undoes the cast made in Member() step by step. It checks nothing, so it may be given only
  // objects that Member() made, not a CSilentDouble.
  static CMemberDouble* Double(IDispatch* member) { return static_cast<CMemberDouble*>(static_cast<INamedProperty*>(member)); }
  // The order of the names is their weight: with {"Group", "Amount"}, Amount decides only between
  // members whose Group is equal.
  static CComPtr<vyComUtils::IStringCollection> Sort(std::initializer_list<const char*> names) {
    auto sort = Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
    for (const char* name : names) {
      long index = -1;
      EXPECT_EQ(S_OK, sort->Add(Text(name), &index));
    }
    return sort;
  }
  // The "ID" values of the members, walked from First by Next.
  std::vector<long> Walk() {
    // The walk ends when Next succeeds with a null pointer, which is how the last member's missing
    // neighbour is reported. The ids are read as lVal, so members must be given long values such
    // as 30L.
    std::vector<long> ids;
    CComPtr<IDispatch> member;
    EXPECT_EQ(S_OK, collection->First(&member));
    while (member) {
      ids.push_back(Double(member)->values.value(QStringLiteral("ID")).lVal);
      // A separate pointer receives the neighbour, since the current member is still an argument
      // of the same call.
      CComPtr<IDispatch> next;
      EXPECT_EQ(S_OK, collection->Next(member, &next));
      member = next;
    }
    return ids;
  }
  // Name and list are set before advising, so the sink is ready for an event as soon as the
  // collection knows it. The cookie is stored in the sink itself.
  CComPtr<CComObject<CSinkDouble>> Sink(const char* name, std::vector<std::string>* heard) {
    auto sink = Make<CSinkDouble>();
    sink->name = name;
    sink->heard = heard;
    EXPECT_EQ(S_OK, collection->AdviseMemorySetEvents(sink, &sink->cookie));
    return sink;
  }

  CComPtr<IOrderedObjectCollection> collection;
  std::vector<CComPtr<IDispatch>> members;
};

TEST_F(OrderedObjectCollection, WithoutASortKeepsTheOrderOfAddingAndWalksBothWays) {
  auto first = Member({{"ID", 30L}});
  auto second = Member({{"ID", 10L}});
  auto third = Member({{"ID", 20L}});
  EXPECT_EQ(Walk(), (std::vector<long>{30, 10, 20}));

  long count = 0, index = 0;
  EXPECT_EQ(S_OK, collection->get_Count(&count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(S_OK, collection->IndexOf(third, &index));
  // Positions count from 0: three members stand at 0, 1 and 2, so get_Item(3) below asks for the
  // first position past the end.
  EXPECT_EQ(index, 2);
  CComPtr<IDispatch> found;
  EXPECT_EQ(S_OK, collection->Last(&found));
  EXPECT_TRUE(found.IsEqualObject(third));
  EXPECT_EQ(S_OK, collection->Previous(third, &found));
  EXPECT_TRUE(found.IsEqualObject(second));
  EXPECT_EQ(S_OK, collection->Previous(first, &found));
  EXPECT_FALSE(found);  // no neighbour before the first
  EXPECT_EQ(S_OK, collection->get_Item(1, &found));
  EXPECT_TRUE(found.IsEqualObject(second));
  EXPECT_EQ(E_INVALIDARG, collection->get_Item(3, &found));
  EXPECT_EQ(E_INVALIDARG, collection->get_Item(-1, &found));

  // A member is held once; one that left has no place and no neighbours.
  EXPECT_EQ(S_FALSE, collection->Add(second));
  // Removing the middle member closes the gap, so the walk below goes from 30 straight to 20.
  // Removing it again is no error but S_FALSE, like adding it twice.
  EXPECT_EQ(S_OK, collection->Remove(second));
  EXPECT_EQ(S_FALSE, collection->Remove(second));
  // Asking for the place of a stranger succeeds with -1, while asking for its neighbour is an
  // error.
  EXPECT_EQ(S_OK, collection->IndexOf(second, &index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(E_INVALIDARG, collection->Next(second, &found));
  EXPECT_EQ(Walk(), (std::vector<long>{30, 20}));
  EXPECT_EQ(E_INVALIDARG, collection->Add(nullptr));
}

TEST_F(OrderedObjectCollection, AnEmptyCollectionHasNoFirstOrLastMember) {
  CComPtr<IDispatch> found;
  EXPECT_EQ(S_OK, collection->First(&found));
  EXPECT_FALSE(found);
  EXPECT_EQ(S_OK, collection->Last(&found));
  EXPECT_FALSE(found);
  // A missing member is a success with a null result; only a missing place for the result is an
  // error.
  EXPECT_EQ(E_POINTER, collection->First(nullptr));
  CComPtr<vyComUtils::IStringCollection> sort;
  EXPECT_EQ(S_OK, collection->get_Sort(&sort));
  EXPECT_FALSE(sort);
}

TEST_F(OrderedObjectCollection, ASortOrdersByTheFirstNameThenTheNextAndKeepsTheOrderOfEqualMembers) {
  Member({{"ID", 1L}, {"Group", "B"}, {"Amount", 5.0}});
  Member({{"ID", 2L}, {"Group", "A"}, {"Amount", 7.5}});
  Member({{"ID", 3L}, {"Group", "B"}, {"Amount", 2L}});  // numbers compare by value, whatever their type
  Member({{"ID", 4L}, {"Group", "A"}, {"Amount", 7.5}});
  Member({{"ID", 5L}, {"Group", CComVariant::Null()}, {"Amount", 9L}});
  auto sort = Sort({"Group", "Amount"});
  ASSERT_EQ(S_OK, collection->put_Sort(sort));
  // Null puts 5 first whatever its Amount. In group "A", 2 and 4 tie at 7.5 and stay as added; in
  // group "B", 3 with 2 comes before 1 with 5.0.
  EXPECT_EQ(Walk(), (std::vector<long>{5, 2, 4, 3, 1}));  // a null value before any other

  // A new member takes its place in the order, after the members equal to it.
  Member({{"ID", 6L}, {"Group", "A"}, {"Amount", 7.5}});
  Member({{"ID", 7L}, {"Group", "a"}, {"Amount", 0L}});  // lower case first among equal letters
  // 6 equals 2 and 4 in both names and so goes behind them, while 7 with group "a" goes ahead of
  // them and behind the null group of 5.
  EXPECT_EQ(Walk(), (std::vector<long>{5, 7, 2, 4, 6, 3, 1}));

  CComPtr<vyComUtils::IStringCollection> kept;
  ASSERT_EQ(S_OK, collection->get_Sort(&kept));
  EXPECT_TRUE(kept.IsEqualObject(sort));

  // Taking the sort away goes back to the order of adding.
  ASSERT_EQ(S_OK, collection->put_Sort(nullptr));
  // The order of adding is kept up while a sort is set: 6 and 7 joined a sorted collection and
  // still come last here.
  EXPECT_EQ(Walk(), (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(OrderedObjectCollection, ReorderMovesAMemberWhoseValueChangedAndTellsOnlyWhenOneMoved) {
  auto low = Member({{"ID", 1L}, {"Number", "100"}});
  Member({{"ID", 2L}, {"Number", "200"}});
  Member({{"ID", 3L}, {"Number", "300"}});
  ASSERT_EQ(S_OK, collection->put_Sort(Sort({"Number"})));
  std::vector<std::string> heard;
  // Advised after put_Sort, so the order event of that sort is not in the list and the checks
  // below see only what Reorder tells.
  auto sink = Sink("iterator", &heard);

  EXPECT_EQ(S_OK, collection->Reorder());
  EXPECT_TRUE(heard.empty());

  // The values are text, and "250" falls between "200" and "300", so the first member should move
  // from position 0 to 1.
  Double(low)->values[QStringLiteral("Number")] = CComVariant("250");
  EXPECT_EQ(Walk(), (std::vector<long>{1, 2, 3}));  // the old place until reordered
  EXPECT_EQ(S_OK, collection->Reorder());
  EXPECT_EQ(Walk(), (std::vector<long>{2, 1, 3}));
  EXPECT_EQ(heard, (std::vector<std::string>{"iterator:order"}));
}

// A reader that kept the members in order may trust them while the version
// stays: every change to the members or their order moves it, and nothing
// else does.
TEST_F(OrderedObjectCollection, TheVersionMovesWithEveryChangeToTheMembersOrTheirOrderAndNothingElse) {
  // The version is read through a second interface of the same collection object, which has to be
  // queried for.
  CComQIPtr<vyMiddleLayerBusiness::IOrderedObjectCollectionVersion> versioned(collection.p);
  ASSERT_TRUE(versioned);
  const auto version = [&] {
    ULONGLONG value = 0;
    EXPECT_EQ(S_OK, versioned->get_Version(&value));
    return value;
  };
  auto first = Member({{"ID", 1L}, {"Number", "100"}});
  auto second = Member({{"ID", 2L}, {"Number", "200"}});
  // Made but not added, so that the "add" step below has a new member to bring in.
  auto outsider = Member({{"ID", 3L}, {"Number", "300"}}, false);
  const struct {
    const char* step;
    std::function<HRESULT()> run;
    bool moves;
  } steps[] = {
      {"walk", [&] { return Walk().size() == 2 ? S_OK : E_FAIL; }, false},
      {"add", [&] { return collection->Add(outsider); }, true},
      {"add again", [&] { return collection->Add(outsider) == S_FALSE ? S_OK : E_FAIL; }, false},
      {"sort", [&] { return collection->put_Sort(Sort({"Number"})); }, true},
      {"reorder, none moves", [&] { return collection->Reorder(); }, false},
      {"reorder, one moves",
       [&] {
         // By now the sort is on Number with 100, 200 and 300; changing 100 to 250 moves that
         // member behind the second one, so the order really changes.
         Double(first)->values[QStringLiteral("Number")] = CComVariant("250");
         return collection->Reorder();
       },
       true},
      {"unreadable sort", [&] { return collection->put_Sort(Sort({"Missing"})) == E_INVALIDARG ? S_OK : E_FAIL; }, false},
      {"remove", [&] { return collection->Remove(second); }, true},
      {"remove a stranger", [&] { return collection->Remove(second) == S_FALSE ? S_OK : E_FAIL; }, false},
      {"clear", [&] { return collection->Clear(); }, true},
  };
  // The steps run in table order and build on each other: "walk" counts the two first members,
  // "add again" needs "add", and "remove a stranger" needs "remove". One put in between can change
  // what the later ones find.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    const ULONGLONG before = version();
    EXPECT_EQ(S_OK, step.run());
    // Only a difference is asked for, not by how much or in which direction the version moves.
    EXPECT_EQ(version() != before, step.moves);
  }
  EXPECT_EQ(E_POINTER, versioned->get_Version(nullptr));
}

TEST_F(OrderedObjectCollection, SortValuesThatCannotBeReadLeaveTheSortAndOrderAsTheyWere) {
  Member({{"ID", 2L}, {"Number", "B"}});
  Member({{"ID", 1L}, {"Number", "A"}});
  auto sort = Sort({"Number"});
  ASSERT_EQ(S_OK, collection->put_Sort(sort));

  // A property that a member does not have: its own failure.
  EXPECT_EQ(E_INVALIDARG, collection->put_Sort(Sort({"Missing"})));
  // An object without named properties cannot join a sorted collection.
  auto silent = Make<CSilentDouble>();
  EXPECT_EQ(E_NOINTERFACE, collection->Add(silent));
  long count = 0;
  collection->get_Count(&count);
  // The refused object must not stay behind as a member without a place in the order.
  EXPECT_EQ(count, 2);
  CComPtr<vyComUtils::IStringCollection> kept;
  collection->get_Sort(&kept);
  EXPECT_TRUE(kept.IsEqualObject(sort));
  EXPECT_EQ(Walk(), (std::vector<long>{1, 2}));

  // Without a sort it can, and then no sort can be given.
  ASSERT_EQ(S_OK, collection->put_Sort(nullptr));
  EXPECT_EQ(S_OK, collection->Add(silent));
  // One member that cannot be read is enough to refuse a sort, even though the two others have a
  // Number.
  EXPECT_EQ(E_NOINTERFACE, collection->put_Sort(sort));
}

TEST_F(OrderedObjectCollection, FindGivesTheMemberWhoseObjectIdHoldsTheKeysValues) {
  Member({{"ID", 7L}});
  auto wanted = Member({{"ID", 42L}});
  // Its query for IObjectInfo fails, and Find has to pass over it rather than give up.
  auto unnamed = Make<CSilentDouble>();
  ASSERT_EQ(S_OK, collection->Add(unnamed));  // has no id: matches none

  struct Case {
    const char* what;
    CComVariant key;
    bool found;
  };
  const Case cases[] = {
      {"the same value", Pairs({{"ID", 42L}}), true},
      {"the same number of another type", Pairs({{"ID", short{42}}}), true},
      {"the key's name is not compared", Pairs({{"OtherID", 42L}}), true},
      {"text is not a number", Pairs({{"ID", "42"}}), false},
      {"another value", Pairs({{"ID", 43L}}), false},
      {"more values than the id has", Pairs({{"ID", 42L}, {"Line", 1L}}), false},
  };
  // A key that matches nothing is a success with a null member, so the result pointer and not the
  // return code tells a hit from a miss.
  for (const Case& test : cases) {
    CComPtr<IDispatch> found;
    EXPECT_EQ(S_OK, collection->Find(test.key, &found)) << test.what;
    EXPECT_EQ(bool(found), test.found) << test.what;
    if (test.found) {
      EXPECT_TRUE(found.IsEqualObject(wanted)) << test.what;
    }
  }
  CComPtr<IDispatch> found;
  // The key must be a pair collection: the bare number 42 is refused although a member has that
  // id, and so is an empty variant.
  EXPECT_EQ(E_INVALIDARG, collection->Find(CComVariant(42L), &found));
  EXPECT_EQ(E_INVALIDARG, collection->Find(CComVariant(), &found));
  EXPECT_EQ(E_POINTER, collection->Find(Pairs({{"ID", 42L}}), nullptr));
}

TEST_F(OrderedObjectCollection, SinksHearNewSortsAndClearingInAdviseOrderUntilTheyUnadvise) {
  Member({{"ID", 1L}, {"Number", 2L}});
  std::vector<std::string> heard;
  auto first = Sink("first", &heard);
  auto second = Sink("second", &heard);
  EXPECT_NE(first->cookie, second->cookie);

  ASSERT_EQ(S_OK, collection->put_Sort(Sort({"Number"})));
  ASSERT_EQ(S_OK, collection->Clear());
  // Each event goes to both sinks before the next event starts: the sort gives the two "order"
  // entries, Clear the two "closing" ones.
  EXPECT_EQ(heard, (std::vector<std::string>{"first:order", "second:order", "first:closing", "second:closing"}));
  long count = -1;
  collection->get_Count(&count);
  EXPECT_EQ(count, 0);

  heard.clear();
  EXPECT_EQ(S_OK, collection->UnAdviseMemorySetEvents(first->cookie));
  // A cookie is good for one un-advise; the second try finds no connection.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, collection->UnAdviseMemorySetEvents(first->cookie));
  // The collection is already empty here, and clearing it still tells the remaining sink that it
  // closes.
  ASSERT_EQ(S_OK, collection->Clear());
  EXPECT_EQ(heard, (std::vector<std::string>{"second:closing"}));
  EXPECT_EQ(E_POINTER, collection->AdviseMemorySetEvents(nullptr, &first->cookie));
}

TEST_F(OrderedObjectCollection, ASinkMayLetGoOfTheCollectionWhileItIsTold) {
  Member({{"ID", 1L}});
  std::vector<std::string> heard;
  auto leaving = Sink("leaving", &heard);
  auto staying = Sink("staying", &heard);
  leaving->held = collection;
  // A plain pointer without a reference of its own, so that the call below does not keep the
  // collection alive by itself.
  IOrderedObjectCollection* raw = collection.p;
  collection.Release();  // the leaving sink holds the last reference
  // The first sink drops the last outside reference in the middle of this call, yet the second
  // must still be told. Clear therefore has to hold the collection until its round is done, and
  // raw may not be used afterwards.
  ASSERT_EQ(S_OK, raw->Clear());
  EXPECT_EQ(heard, (std::vector<std::string>{"leaving:closing", "staying:closing"}));
  EXPECT_FALSE(leaving->held);
}

}  // namespace
