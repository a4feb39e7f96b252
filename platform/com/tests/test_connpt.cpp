// Connection points: advising, cookies, firing, enumeration, and the
// references the points hold.
#include "com/atlbase.h"
#include "com/connpt.h"
#include "comtest.h"

#include <gtest/gtest.h>

namespace {

// The event interface that the clock fires at its sinks, passing the number of ticks so far.
struct ITickEvents : IUnknown {
  virtual HRESULT OnTick(long count) = 0;
};
// A second event interface that is never fired here; it gives the clock another point for the
// enumerator to find.
struct IAlarmEvents : IUnknown {
  virtual HRESULT OnAlarm() = 0;
};
// Has no methods. It serves as the clock's own interface and as an example of one that is not a
// connection point.
struct IClock : IUnknown {};

}  // namespace

// These specializations belong in the global namespace and must come before the point types below,
// which take the addresses of the IIDs as template arguments. Hence the unnamed namespace is
// closed and reopened around them.
template <> inline constexpr IID IIDOf<ITickEvents> = MakeGuid("C0D1E2F3-0415-4263-8748-596A7B8C9DAE");
template <> inline constexpr IID IIDOf<IAlarmEvents> = MakeGuid("D1E2F304-1526-4374-9859-6A7B8C9DAEBF");
template <> inline constexpr IID IIDOf<IClock> = MakeGuid("E2F30415-2637-4485-A96A-7B8C9DAEBFC0");

namespace {

// Declared ahead because the point types name the class as a template argument and are in turn its
// base classes.
class CClock;
using TickPoint = IConnectionPointImpl<CClock, &IIDOf<ITickEvents>>;
using AlarmPoint = IConnectionPointImpl<CClock, &IIDOf<IAlarmEvents>>;

// A source with two connection points, each a base class of the object itself. The container base
// lists them in the order in which they are enumerated: ticks, then alarms.
class CClock : public CComObjectRootEx<CComSingleThreadModel>,
               public IClock,
               public IConnectionPointContainerImpl<CClock, TickPoint, AlarmPoint>,
               public TickPoint,
               public AlarmPoint {
 public:
  // The points are not listed as interfaces; callers reach them through the container.
  VY_COM_INTERFACES(CClock, VY_COM_ENTRY(IClock), VY_COM_ENTRY(IConnectionPointContainer))

  void Tick() {
    ++count_;
    // The sink's result is ignored, so a failing sink does not keep the others from being called.
    for (const CComPtr<ITickEvents>& sink : TickPoint::SinksAs<ITickEvents>()) sink->OnTick(count_);
  }

 private:
  long count_ = 0;
};

// Keeps the last count it received, so a test can tell whether a given tick reached it; 0 means
// none has.
class CTickSink : public CComObjectRootEx<CComSingleThreadModel>, public ITickEvents {
 public:
  VY_COM_INTERFACES(CTickSink, VY_COM_ENTRY(ITickEvents))
  HRESULT OnTick(long count) override {
    last = count;
    return S_OK;
  }
  long last = 0;
};

using comtest::CountOf;
using comtest::Make;

// Gives each test a new clock and its tick point, found through the container as a client would do
// it.
class ConnectionPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = Make<CClock>();
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(S_OK, clock_->QueryInterface(IIDOf<IConnectionPointContainer>, reinterpret_cast<void**>(&container)));
    ASSERT_EQ(S_OK, container->FindConnectionPoint(IIDOf<ITickEvents>, &ticks_));
  }

  CComPtr<CComObject<CClock>> clock_;
  CComPtr<IConnectionPoint> ticks_;
};

TEST_F(ConnectionPointTest, CookiesCountFromOneAndFreedOnesAreUsedAgain) {
  CComPtr<CComObject<CTickSink>> first = Make<CTickSink>();
  CComPtr<CComObject<CTickSink>> second = Make<CTickSink>();
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, ticks_->Advise(static_cast<ITickEvents*>(first), &cookie));
  EXPECT_EQ(1u, cookie);
  ASSERT_EQ(S_OK, ticks_->Advise(static_cast<ITickEvents*>(second), &cookie));
  EXPECT_EQ(2u, cookie);

  clock_->Tick();
  EXPECT_EQ(1, first->last);
  EXPECT_EQ(1, second->last);

  // Besides the cookie just freed, 0 and a number not handed out are refused in the same way.
  EXPECT_EQ(S_OK, ticks_->Unadvise(1));
  EXPECT_EQ(CONNECT_E_NOCONNECTION, ticks_->Unadvise(1));
  EXPECT_EQ(CONNECT_E_NOCONNECTION, ticks_->Unadvise(0));
  EXPECT_EQ(CONNECT_E_NOCONNECTION, ticks_->Unadvise(99));
  clock_->Tick();
  // The first sink still shows 1 because the second tick no longer reaches it.
  EXPECT_EQ(1, first->last);
  EXPECT_EQ(2, second->last);

  // Cookie 1 is free while 2 is still in use, so the new connection gets 1 and not 3.
  ASSERT_EQ(S_OK, ticks_->Advise(static_cast<ITickEvents*>(first), &cookie));
  EXPECT_EQ(1u, cookie);
}

TEST_F(ConnectionPointTest, SinkWithoutTheEventInterfaceCannotConnect) {
  CComPtr<CComObject<CClock>> other = Make<CClock>();
  // Starts at a nonzero value so that the reset to 0 on failure can be seen.
  DWORD cookie = 5;
  EXPECT_EQ(CONNECT_E_CANNOTCONNECT, ticks_->Advise(static_cast<IClock*>(other), &cookie));
  EXPECT_EQ(0u, cookie);
  EXPECT_EQ(E_POINTER, ticks_->Advise(nullptr, &cookie));

  CComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK, clock_->QueryInterface(IIDOf<IConnectionPointContainer>, reinterpret_cast<void**>(&container)));
  CComPtr<IConnectionPoint> none;
  // The clock does implement IClock, but no point fires it, so the search fails and leaves the
  // pointer null.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IIDOf<IClock>, &none));
  EXPECT_FALSE(none);
}

TEST_F(ConnectionPointTest, PointsCountOnTheirObjectAndHoldTheirSinks) {
  CComPtr<CComObject<CTickSink>> sink = Make<CTickSink>();
  // Taken before advising, as the baseline for the one reference the point adds and later gives
  // back.
  const ULONG sinkCount = CountOf(static_cast<ITickEvents*>(sink));
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, ticks_->Advise(static_cast<ITickEvents*>(sink), &cookie));
  EXPECT_EQ(sinkCount + 1, CountOf(static_cast<ITickEvents*>(sink)));

  // The point's references are the clock's; the point has its own identity.
  const ULONG clockCount = CountOf(static_cast<IClock*>(clock_));
  EXPECT_EQ(clockCount + 1, ticks_->AddRef());
  ticks_->Release();
  CComPtr<IUnknown> pointIdentity;
  ASSERT_EQ(S_OK, ticks_->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&pointIdentity)));
  // Asking the point for IUnknown must return the point itself and not the clock, even though they
  // share a reference count.
  EXPECT_EQ(static_cast<IUnknown*>(ticks_.p), pointIdentity.p);
  CComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK, ticks_->GetConnectionPointContainer(&container));
  EXPECT_EQ(static_cast<IConnectionPointContainer*>(clock_.p), container.p);
  IID iid{};
  ASSERT_EQ(S_OK, ticks_->GetConnectionInterface(&iid));
  EXPECT_EQ(IIDOf<ITickEvents>, iid);

  // The clock releases its sinks when it goes.
  pointIdentity.Release();
  container.Release();
  ticks_.Release();
  // The container and point pointers all count on the clock, so they have to go first; one left
  // over would keep the clock, and its reference to the sink, alive.
  clock_.Release();
  EXPECT_EQ(sinkCount, CountOf(static_cast<ITickEvents*>(sink)));
}

TEST_F(ConnectionPointTest, EnumeratorsListPointsAndConnections) {
  CComPtr<CComObject<CTickSink>> sink = Make<CTickSink>();
  DWORD cookie = 0;
  // Advising the same sink twice makes two connections with cookies 1 and 2. Removing the first
  // leaves a gap that the enumerator must pass over.
  ASSERT_EQ(S_OK, ticks_->Advise(static_cast<ITickEvents*>(sink), &cookie));
  ASSERT_EQ(S_OK, ticks_->Advise(static_cast<ITickEvents*>(sink), &cookie));
  ASSERT_EQ(S_OK, ticks_->Unadvise(1));

  CComPtr<IEnumConnections> connections;
  ASSERT_EQ(S_OK, ticks_->EnumConnections(&connections));
  CONNECTDATA data[2] = {};
  ULONG fetched = 0;
  // Two are asked for and one exists, so the call returns S_FALSE but still delivers that one.
  EXPECT_EQ(S_FALSE, connections->Next(2, data, &fetched));
  ASSERT_EQ(1u, fetched);
  EXPECT_EQ(2u, data[0].dwCookie);
  EXPECT_EQ(static_cast<IUnknown*>(static_cast<ITickEvents*>(sink)), data[0].pUnk);
  // Next hands out a reference with each entry, which the caller has to release.
  data[0].pUnk->Release();

  CComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK, ticks_->GetConnectionPointContainer(&container));
  CComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(S_OK, container->EnumConnectionPoints(&points));
  CComPtr<IEnumConnectionPoints> copy;
  // Skips the tick point before cloning. The clone keeps the position, so its next and last item
  // is the alarm point.
  ASSERT_EQ(S_OK, points->Skip(1));
  ASSERT_EQ(S_OK, points->Clone(&copy));
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(S_OK, copy->Next(1, &point, nullptr));
  IID iid{};
  point->GetConnectionInterface(&iid);
  EXPECT_EQ(IIDOf<IAlarmEvents>, iid);
  point->Release();
  EXPECT_EQ(S_FALSE, copy->Next(1, &point, nullptr));
  EXPECT_EQ(S_OK, points->Reset());
  // After the reset both points lie ahead again; skipping three runs past the end and gives
  // S_FALSE.
  EXPECT_EQ(S_FALSE, points->Skip(3));
}

}  // namespace
