// The object kit: reference counts, interface tables, aggregation, class
// factories and the module's lock count.
#include "com/atlbase.h"
#include "com/dispatch.h"
#include "com/ptr.h"
#include "comtest.h"

#include <gtest/gtest.h>

// The test program's own module: the objects made here lock it.
CComModule theModule;

namespace {

// IAlpha and IBeta each bring their own IUnknown base, so a class with both has two, at different
// addresses. A cast to IUnknown has to go through one of them, and identity checks depend on which
// one the interface table picks.
struct IAlpha : IUnknown {
  virtual HRESULT Value(long* value) = 0;
};
struct IBeta : IUnknown {
  virtual HRESULT Twice(long value, long* twice) = 0;
};
// IGamma and IOuterThing add no methods; the interface id alone tells them apart in
// QueryInterface.
struct IGamma : IUnknown {};
struct IOuterThing : IUnknown {};

}  // namespace

// The ids stand outside the unnamed namespace because a specialisation must be declared in a scope
// that encloses its template. They must also come before the interface tables that use them.
template <> inline constexpr IID IIDOf<IAlpha> = MakeGuid("F5DF4834-4917-487C-8F84-0D85A5F90AA2");
template <> inline constexpr IID IIDOf<IBeta> = MakeGuid("6A4753F2-BE3D-4564-AD20-9F0656861405");
template <> inline constexpr IID IIDOf<IGamma> = MakeGuid("16103EF7-8F01-454A-8561-DF6F922C0CED");
template <> inline constexpr IID IIDOf<IOuterThing> = MakeGuid("AEACB61F-027F-42EF-8FD9-84BBAF10E292");

namespace {

constexpr CLSID CLSID_Pair = MakeGuid("8EAF4212-D8AD-4895-B00E-4A7D6624B2A4");
constexpr CLSID CLSID_Solo = MakeGuid("AA42B8F1-9EF1-4D6B-BB4F-ECB3AB186312");

// Counts the objects that live, to see that every one goes away.
struct Census {
  // One count shared by the whole program, so a test that leaks an object also upsets the counts
  // of the tests after it.
  static inline int alive = 0;
  Census() { ++alive; }
  ~Census() { --alive; }
};

// The plain two-interface object that most tests here build on. It can be aggregated, since
// nothing in it forbids that, and Census sees it come and go.
class CPair : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<CPair, &CLSID_Pair>,
              public IAlpha,
              public IBeta,
              public Census {
 public:
  // The order matters: IAlpha comes first, so its IUnknown is the identity of the object. The self
  // entry answers the class id with the CPair pointer itself and takes no reference.
  VY_COM_INTERFACES(CPair, VY_COM_ENTRY(IAlpha), VY_COM_ENTRY(IBeta), VY_COM_ENTRY_SELF(CLSID_Pair))

  HRESULT Value(long* value) override {
    *value = value_;
    return S_OK;
  }
  HRESULT Twice(long value, long* twice) override {
    *twice = 2 * value;
    return S_OK;
  }

  // Public so that a test can read it through the pointer the self entry gives; 7 is also what
  // Value reports through an aggregate.
  long value_ = 7;
};

// IGamma stands before the chained table, so the identity of this object is IGamma's IUnknown and
// not the IAlpha one that a bare CPair has.
class CPairPlus : public CPair, public IGamma {
 public:
  VY_COM_INTERFACES(CPairPlus, VY_COM_ENTRY(IGamma), VY_COM_CHAIN(CPair))
};

class CSolo : public CComObjectRootEx<CComMultiThreadModel>,
              public CComCoClass<CSolo, &CLSID_Solo>,
              public IAlpha,
              public Census {
 public:
  // Makes the creator refuse an outer object with CLASS_E_NOAGGREGATION, even when IUnknown is
  // asked for.
  VY_DECLARE_NOT_AGGREGATABLE
  VY_COM_INTERFACES(CSolo, VY_COM_ENTRY(IAlpha))

  HRESULT Value(long* value) override {
    *value = 1;
    return S_OK;
  }
};

// Holds a CPair aggregated: IAlpha by name, everything else blind.
class COuter : public CComObjectRootEx<CComSingleThreadModel>, public IOuterThing, public Census {
 public:
  // Entries are tried in order. IOuterThing is the outer's own; the blind entry comes last because
  // it passes whatever id is still unanswered to the inner object, which is how IBeta is reached
  // without being named.
  VY_COM_INTERFACES(COuter,
                    VY_COM_ENTRY(IOuterThing),
                    VY_COM_ENTRY_AGGREGATE(IIDOf<IAlpha>, inner_),
                    VY_COM_ENTRY_AGGREGATE_BLIND(inner_))

  HRESULT FinalConstruct() {
    // An aggregated object may be asked only for IUnknown at creation. What comes back is the
    // inner object's own IUnknown, the one interface that does not forward to the outer, and so
    // the handle the outer must keep.
    return CreateComObject<CPair>(GetControllingUnknown(), IIDOf<IUnknown>, reinterpret_cast<void**>(&inner_));
  }
  // Drops the reference taken in FinalConstruct. It goes through the inner object's own IUnknown,
  // so it lowers the inner count and not the outer's.
  void FinalRelease() { inner_.Release(); }

  CComPtr<IUnknown> inner_;
};

// Refuses in FinalConstruct, after its constructor has already run, so Census and finalReleases
// show whether the half-made object is cleaned up.
class CFailing : public CComObjectRootEx<CComSingleThreadModel>, public IAlpha, public Census {
 public:
  VY_COM_INTERFACES(CFailing, VY_COM_ENTRY(IAlpha))
  static inline int finalReleases = 0;

  HRESULT FinalConstruct() { return E_ACCESSDENIED; }
  void FinalRelease() { ++finalReleases; }
  HRESULT Value(long*) override { return E_NOTIMPL; }
};

// Runs out of memory in its constructor, before there is an object to ask for anything. It borrows
// the class id of CSolo, so the two must not share an object map.
class CHungry : public CComObjectRootEx<CComSingleThreadModel>,
                public CComCoClass<CHungry, &CLSID_Solo>,
                public IAlpha {
 public:
  VY_COM_INTERFACES(CHungry, VY_COM_ENTRY(IAlpha))
  CHungry() { throw std::bad_alloc(); }
  HRESULT Value(long*) override { return E_NOTIMPL; }
};

using comtest::IdentityOf;
using comtest::Query;

TEST(ComObjects, ReferenceCountsGoBackToZeroAndTheObjectGoes) {
  CComObject<CPair>* pair = nullptr;
  // CreateInstance hands the object over with a count of zero and no reference for the caller, so
  // the AddRef below returns 1 and not 2.
  ASSERT_EQ(S_OK, CComObject<CPair>::CreateInstance(&pair));
  EXPECT_EQ(1, Census::alive);
  EXPECT_EQ(1, theModule.GetLockCount());

  EXPECT_EQ(1u, pair->AddRef());
  IBeta* beta = nullptr;
  // Both interfaces share one count: QueryInterface makes it 2, the next AddRef 3, and three
  // releases bring it through 2 and 1 to 0, where the object deletes itself and unlocks the
  // module.
  ASSERT_EQ(S_OK, pair->QueryInterface(IIDOf<IBeta>, reinterpret_cast<void**>(&beta)));
  EXPECT_EQ(3u, beta->AddRef());
  EXPECT_EQ(2u, beta->Release());
  EXPECT_EQ(1u, beta->Release());
  // The last reference goes through IAlpha although others were taken through IBeta, so it does
  // not matter which interface a release uses.
  EXPECT_EQ(0u, static_cast<IAlpha*>(pair)->Release());

  EXPECT_EQ(0, Census::alive);
  EXPECT_EQ(0, theModule.GetLockCount());
}

TEST(ComObjects, QueryInterfaceFollowsTheTable) {
  CComPtr<IAlpha> alpha;
  ASSERT_EQ(S_OK, CPair::CreateInstance(&alpha));
  const CComPtr<IBeta> beta = Query<IBeta>(alpha);
  ASSERT_TRUE(beta);

  // IUnknown is the first entry, whichever interface is asked.
  EXPECT_EQ(static_cast<IUnknown*>(alpha.p), IdentityOf(alpha).p);
  // The IUnknown inside IBeta lies at another address, yet a query through it must still give the
  // one from IAlpha. COM compares objects by this pointer.
  EXPECT_EQ(static_cast<IUnknown*>(alpha.p), IdentityOf(beta).p);

  // A value that is not null, so that the checks show a failed query clears the out pointer rather
  // than leaving it alone.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(E_NOINTERFACE, alpha->QueryInterface(IIDOf<IDispatch>, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(E_NOINTERFACE, alpha->QueryInterface(IIDOf<IGamma>, &out));
  EXPECT_EQ(E_POINTER, alpha->QueryInterface(IIDOf<IBeta>, nullptr));

  long twice = 0;
  EXPECT_EQ(S_OK, beta->Twice(21, &twice));
  EXPECT_EQ(42, twice);
}

TEST(ComObjects, ClassIdAsInterfaceIdGivesTheObjectWithoutAReference) {
  CComPtr<IBeta> beta;
  ASSERT_EQ(S_OK, CPair::CreateInstance(&beta));
  // The count can be read only from what AddRef returns: with one holder it gives 2, so the count
  // before was 1. The Release puts it back.
  const ULONG before = beta->AddRef() - 1;
  beta->Release();

  void* self = nullptr;
  ASSERT_EQ(S_OK, beta->QueryInterface(CLSID_Pair, &self));
  // The void pointer was made from a CPair pointer and may be cast back to that only, not straight
  // to an interface. It carries no reference, so it is good only while beta holds the object, and
  // must not be released.
  auto* pair = static_cast<CPair*>(self);
  EXPECT_EQ(7, pair->value_);
  EXPECT_EQ(static_cast<IBeta*>(pair), beta.p);
  EXPECT_EQ(before + 1, beta->AddRef());  // no reference was taken
  beta->Release();

  // The table belongs to the class, so it can be searched without making an object.
  EXPECT_TRUE(ComTableListsInterface(CPair::GetInterfaceMap(), IIDOf<IBeta>));
  EXPECT_FALSE(ComTableListsInterface(CPair::GetInterfaceMap(), IIDOf<IDispatch>));
}

TEST(ComObjects, ChainedTableAnswersAfterTheClassesOwnEntries) {
  CComObject<CPairPlus>* object = nullptr;
  ASSERT_EQ(S_OK, CComObject<CPairPlus>::CreateInstance(&object));
  // Takes the first reference to an object created at count zero; from here the smart pointer owns
  // it.
  CComPtr<IGamma> gamma(object);

  const CComPtr<IAlpha> alpha = Query<IAlpha>(gamma);
  ASSERT_TRUE(alpha);
  // The chained table begins with IAlpha, but that does not change the identity: the outermost
  // table's first entry, IGamma, decides.
  EXPECT_EQ(static_cast<IUnknown*>(gamma.p), IdentityOf(alpha).p);
  void* self = nullptr;
  EXPECT_EQ(S_OK, gamma->QueryInterface(CLSID_Pair, &self));
  // The self entry is found through the chain and must be adjusted to the CPair part, which is
  // what its class id promises.
  EXPECT_EQ(static_cast<CPair*>(object), self);
  EXPECT_TRUE(ComTableListsInterface(CPairPlus::GetInterfaceMap(), IIDOf<IBeta>));
}

TEST(ComObjects, AggregatedObjectAnswersWithTheOuterIdentity) {
  {
    // The inner block makes these pointers let go before the counts are checked below it.
    CComPtr<IOuterThing> outer;
    CComObject<COuter>* made = nullptr;
    ASSERT_EQ(S_OK, CComObject<COuter>::CreateInstance(&made));
    outer = made;
    // The outer object and the CPair that its FinalConstruct made.
    EXPECT_EQ(2, Census::alive);

    // Named and blind entries both reach the inner object.
    const CComPtr<IAlpha> alpha = Query<IAlpha>(outer);
    const CComPtr<IBeta> beta = Query<IBeta>(outer);
    ASSERT_TRUE(alpha && beta);
    long value = 0;
    EXPECT_EQ(S_OK, alpha->Value(&value));
    EXPECT_EQ(7, value);

    // The inner object's interfaces answer IUnknown and count with the outer.
    const CComPtr<IUnknown> identity = IdentityOf(outer);
    EXPECT_EQ(identity.p, IdentityOf(alpha).p);
    EXPECT_EQ(identity.p, IdentityOf(beta).p);
    // The inner object knows nothing of IOuterThing. The query succeeds because its IBeta passes
    // QueryInterface on to the outer object.
    EXPECT_TRUE(Query<IOuterThing>(beta));
    // Both AddRef calls start from the same count, the first being undone at once, so equal
    // results mean that alpha counts on the outer object.
    const ULONG outerCount = outer->AddRef();
    outer->Release();
    EXPECT_EQ(outerCount, alpha->AddRef());
    alpha->Release();
  }
  EXPECT_EQ(0, Census::alive);
  EXPECT_EQ(0, theModule.GetLockCount());
}

TEST(ComObjects, AggregationRulesOfTheCreator) {
  CComPtr<IOuterThing> outer;
  CComObject<COuter>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<COuter>::CreateInstance(&made));
  outer = made;

  void* out = nullptr;
  // With an outer object only IUnknown may be asked for. An IAlpha would already forward to the
  // outer, and nobody would hold the inner object's own count.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, CreateComObject<CPair>(outer, IIDOf<IAlpha>, &out));
  EXPECT_EQ(CLASS_E_NOAGGREGATION, CreateComObject<CSolo>(outer, IIDOf<IUnknown>, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(S_OK, CreateComObject<CSolo>(nullptr, IIDOf<IAlpha>, &out));
  // Nothing owns the raw pointer, so it is released by hand, through the interface it was asked
  // as.
  static_cast<IAlpha*>(out)->Release();
  EXPECT_EQ(E_POINTER, CreateComObject<CSolo>(nullptr, IIDOf<IAlpha>, nullptr));
}

TEST(ComObjects, PolyObjectIsItsOwnControllerOrAggregated) {
  CComPtr<IUnknown> own;
  // Without an outer the object is its own controller, and its interfaces lead back to the pointer
  // it was created with.
  ASSERT_EQ(S_OK, vycom::CreateAndQuery<CComPolyObject<CPair>>(IIDOf<IUnknown>, reinterpret_cast<void**>(&own),
                                                                static_cast<IUnknown*>(nullptr)));
  const CComPtr<IAlpha> alpha = Query<IAlpha>(own);
  EXPECT_EQ(own.p, IdentityOf(alpha).p);

  CComObject<COuter>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<COuter>::CreateInstance(&made));
  CComPtr<IOuterThing> outer(made);
  // Declared after outer, so it is released first, while the outer object that the inner one
  // forwards to still lives.
  CComPtr<IUnknown> inner;
  ASSERT_EQ(S_OK, vycom::CreateAndQuery<CComPolyObject<CPair>>(IIDOf<IUnknown>, reinterpret_cast<void**>(&inner),
                                                                static_cast<IUnknown*>(outer.p)));
  // The pointer in inner is the object's own IUnknown, but the IBeta got from it belongs to the
  // outer, and so its identity is the outer's.
  EXPECT_EQ(IdentityOf(outer).p, IdentityOf(Query<IBeta>(inner)).p);
}

TEST(ComObjects, FailedFinalConstructDestroysTheObject) {
  void* out = nullptr;
  EXPECT_EQ(E_ACCESSDENIED, (vycom::CreateAndQuery<CComObject<CFailing>>(IIDOf<IAlpha>, &out)));
  EXPECT_EQ(nullptr, out);
  CComObject<CFailing>* object = nullptr;
  EXPECT_EQ(E_ACCESSDENIED, CComObject<CFailing>::CreateInstance(&object));
  EXPECT_EQ(nullptr, object);
  // One for each failed creation above: FinalRelease runs even when FinalConstruct refused, so it
  // must cope with an object only partly set up.
  EXPECT_EQ(2, CFailing::finalReleases);
  EXPECT_EQ(0, Census::alive);
  EXPECT_EQ(0, theModule.GetLockCount());
}

// The module of this program, with an object map of two classes.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { theModule.Init(map_, nullptr); }
  // Runs after the test body, whose smart pointers have gone by then, so no factory or object is
  // still held when the module ends.
  void TearDown() override { theModule.Term(); }

  CComPtr<IClassFactory> Factory(REFCLSID clsid) {
    CComPtr<IClassFactory> factory;
    // A failure is noted but does not stop the test, and the caller then gets an empty pointer.
    EXPECT_EQ(S_OK, theModule.GetClassObject(clsid, IIDOf<IClassFactory>, reinterpret_cast<void**>(&factory)));
    return factory;
  }

  // The module is given this array in SetUp and not a list of its own, so it is a member that
  // outlives TearDown.
  ObjectMapEntry map_[2] = {ObjectEntry<CPair>(), ObjectEntry<CSolo>()};
};

TEST_F(ModuleTest, ClassFactoryIsMadeOnceAndKept) {
  const CComPtr<IClassFactory> first = Factory(CLSID_Pair);
  const CComPtr<IClassFactory> second = Factory(CLSID_Pair);
  EXPECT_EQ(first.p, second.p);
  EXPECT_NE(first.p, Factory(CLSID_Solo).p);

  void* out = reinterpret_cast<void*>(0x1);
  // An interface id serves here as a class id that is not in the map.
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, theModule.GetClassObject(IIDOf<IAlpha>, IIDOf<IClassFactory>, &out));
  EXPECT_EQ(nullptr, out);
  // The factory does not hold the module.
  EXPECT_EQ(S_OK, theModule.CanUnloadNow());
}

TEST_F(ModuleTest, FactoryCreatesPlainAndAggregatedObjects) {
  const CComPtr<IClassFactory> factory = Factory(CLSID_Pair);
  CComPtr<IBeta> beta;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IIDOf<IBeta>, reinterpret_cast<void**>(&beta)));
  // The living object holds the module, and its release frees it again, though the factory is
  // still held throughout.
  EXPECT_EQ(S_FALSE, theModule.CanUnloadNow());
  beta.Release();
  EXPECT_EQ(S_OK, theModule.CanUnloadNow());

  CComPtr<IOuterThing> outer;
  CComObject<COuter>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<COuter>::CreateInstance(&made));
  outer = made;
  void* out = reinterpret_cast<void*>(0x1);
  // The factory applies the same rule as the creator: refused for IAlpha, granted for IUnknown
  // below.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IIDOf<IAlpha>, &out));
  EXPECT_EQ(nullptr, out);
  CComPtr<IUnknown> inner;
  EXPECT_EQ(S_OK, factory->CreateInstance(outer, IIDOf<IUnknown>, reinterpret_cast<void**>(&inner)));
  EXPECT_EQ(CLASS_E_NOAGGREGATION,
            Factory(CLSID_Solo)->CreateInstance(outer, IIDOf<IUnknown>, reinterpret_cast<void**>(&inner)));
}

TEST_F(ModuleTest, LockServerHoldsTheModule) {
  const CComPtr<IClassFactory> factory = Factory(CLSID_Solo);
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  // Locks are counted, not switched: after two of them one unlock still leaves the module held,
  // and only the second lets it go.
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  EXPECT_EQ(S_FALSE, theModule.CanUnloadNow());
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(S_FALSE, theModule.CanUnloadNow());
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(S_OK, theModule.CanUnloadNow());
}

TEST(ComObjects, OutOfMemoryInConstructionIsReported) {
  // A map of its own, since the fixture's holds CSolo under the same class id. It is local, so
  // Term must run before the test returns.
  ObjectMapEntry map[] = {ObjectEntry<CHungry>()};
  theModule.Init(map, nullptr);
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, theModule.GetClassObject(CLSID_Solo, IIDOf<IClassFactory>, reinterpret_cast<void**>(&factory)));
  void* out = reinterpret_cast<void*>(0x1);
  // The exception must not leave the factory: a COM caller sees failures only as an HRESULT, with
  // the out pointer cleared.
  EXPECT_EQ(E_OUTOFMEMORY, factory->CreateInstance(nullptr, IIDOf<IAlpha>, &out));
  EXPECT_EQ(nullptr, out);
  // The factory is let go before the module that made it is ended.
  factory.Release();
  theModule.Term();
}

}  // namespace
