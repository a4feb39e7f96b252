// Connection points: an object offers outgoing (event) interfaces; clients
// advise sinks that implement them and get a cookie back.
//
//   class CClock;
//   using TickPoint = IConnectionPointImpl<CClock, &IIDOf<ITickEvents>>;
//   class CClock : public CComObjectRootEx<CComSingleThreadModel>,
//                  public IClock,
//                  public IConnectionPointContainerImpl<CClock, TickPoint>,
//                  public TickPoint {
//    public:
//     VY_COM_INTERFACES(CClock, VY_COM_ENTRY(IClock), VY_COM_ENTRY(IConnectionPointContainer))
//     void Tick() {
//       for (const CComPtr<ITickEvents>& sink : TickPoint::SinksAs<ITickEvents>()) sink->OnTick();
//     }
//   };
#pragma once

#include "com/ptr.h"

#include <vector>

struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  // The sink must answer the point's interface (else CONNECT_E_CANNOTCONNECT);
  // cookies count from 1.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  // CONNECT_E_NOCONNECTION for a cookie the point did not give out.
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};
template <> inline constexpr IID IIDOf<IConnectionPoint> = MakeGuid("B196B286-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  // CONNECT_E_NOCONNECTION when the object has no point for `iid`.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};
template <> inline constexpr IID IIDOf<IConnectionPointContainer> =
    MakeGuid("B196B284-BAB4-101A-B69C-00AA00341D07");

struct IEnumConnections : IUnknown {
  virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** copy) = 0;
};
template <> inline constexpr IID IIDOf<IEnumConnections> = MakeGuid("B196B287-BAB4-101A-B69C-00AA00341D07");

struct IEnumConnectionPoints : IUnknown {
  virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;
};
template <> inline constexpr IID IIDOf<IEnumConnectionPoints> =
    MakeGuid("B196B285-BAB4-101A-B69C-00AA00341D07");

// One connection point of an object: a separate COM identity (it answers
// IUnknown and IConnectionPoint itself) whose references count on the object
// that holds it.  Sinks sit in numbered slots; a cookie is its slot number
// from 1, and a slot freed by Unadvise is used again by a later Advise.
class ConnectionPoint final : public IConnectionPoint {
 public:
  // `containerOf(owner)` gives the object that holds the point.
  ConnectionPoint(const IID& eventIid, void* owner, IConnectionPointContainer* (*containerOf)(void* owner));
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  // The advised sinks, as the event interface, in slot order; a copy, so an
  // event may advise or unadvise while it is fired.
  std::vector<CComPtr<IUnknown>> Sinks() const;
  const IID& EventIid() const { return eventIid_; }

 private:
  IConnectionPointContainer* Container() { return containerOf_(owner_); }

  const IID& eventIid_;
  void* owner_;
  IConnectionPointContainer* (*containerOf_)(void*);
  std::vector<IUnknown*> slots_;  // the event interface of each sink; null: a free slot
};

// The connection point for event interface *EventIid of class T (which also
// derives from IConnectionPointContainerImpl).
template <class T, const IID* EventIid>
class IConnectionPointImpl {
 public:
  IConnectionPointImpl() : point_(*EventIid, this, &ContainerOf) {}

  ConnectionPoint* Point() { return &point_; }

  // The advised sinks as interface Sink (the event interface).
  template <class Sink>
  std::vector<CComPtr<Sink>> SinksAs() const {
    std::vector<CComPtr<Sink>> sinks;
    for (const CComPtr<IUnknown>& sink : point_.Sinks()) sinks.emplace_back(reinterpret_cast<Sink*>(sink.p));
    return sinks;
  }

 private:
  static IConnectionPointContainer* ContainerOf(void* owner) {
    return static_cast<T*>(static_cast<IConnectionPointImpl*>(owner));
  }

  ConnectionPoint point_;
};

// IConnectionPointContainer over T's points (its IConnectionPointImpl bases),
// in the order given.
template <class T, class... Points>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    return EnumerateConnectionPoints(AllPoints(), points);
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return FindConnectionPointIn(AllPoints(), iid, point);
  }

 private:
  std::vector<ConnectionPoint*> AllPoints() {
    T* self = static_cast<T*>(this);
    return {static_cast<Points*>(self)->Point()...};
  }
};

HRESULT EnumerateConnectionPoints(const std::vector<ConnectionPoint*>& points, IEnumConnectionPoints** out);
HRESULT FindConnectionPointIn(const std::vector<ConnectionPoint*>& points, REFIID iid, IConnectionPoint** out);
