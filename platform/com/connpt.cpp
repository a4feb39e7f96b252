// Connection points and their enumerators.
#include "com/connpt.h"

#include "com/atlbase.h"

namespace {

// Copies an item for a caller: a new reference.
IConnectionPoint* HandOut(IConnectionPoint* point) {
  point->AddRef();
  return point;
}
CONNECTDATA HandOut(const CONNECTDATA& data) {
  // Copying the struct copies only the raw pointer, so the copy needs this reference of its own.
  data.pUnk->AddRef();
  return data;
}
void Drop(IConnectionPoint* point) { point->Release(); }
void Drop(CONNECTDATA& data) { data.pUnk->Release(); }

// An enumerator over a snapshot of items it holds references to.
template <class Interface, class Item>
class SnapshotEnum : public CComObjectRootEx<CComSingleThreadModel>, public Interface {
 public:
  VY_COM_INTERFACES(SnapshotEnum, VY_COM_ENTRY(Interface))

  ~SnapshotEnum() {
    // Next gives callers additional references, so the ones held here are released for all items,
    // handed out or not.
    for (Item& item : items_) Drop(item);
  }

  // Ownership moves in with the vector; no AddRef is made, and the destructor releases what was
  // taken.
  void Take(std::vector<Item> items) { items_ = std::move(items); }

  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    // With no `fetched`, the caller can learn of a short result only from the return value, which
    // is enough for at most one item.
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG given = 0;
    // With 3 items and next_ at 2, a request for 2 gives one item, sets *fetched to 1 and returns
    // S_FALSE.
    for (; given < count && next_ < items_.size(); ++given) out[given] = HandOut(items_[next_++]);
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const std::size_t left = items_.size() - next_;
    // The step is clamped so that next_ never passes the end, which keeps the subtraction above
    // from wrapping. With 5 items at position 3, Skip(4) moves to 5 and returns S_FALSE.
    next_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT Clone(Interface** copy) override {
    std::vector<Item> items;
    for (const Item& item : items_) items.push_back(HandOut(item));
    const HRESULT hr = Create(std::move(items), copy);
    // The clone goes on from the same position, not from the start. The downcast holds because
    // Create made the object as a SnapshotEnum.
    if (SUCCEEDED(hr)) static_cast<SnapshotEnum*>(*copy)->next_ = next_;
    return hr;
  }

  // Takes over `items` (one reference each) whatever the outcome.
  static HRESULT Create(std::vector<Item> items, Interface** out) {
    if (!out) {
      // The references were already taken by the caller of Create, so each failing exit must drop
      // them or they leak.
      for (Item& item : items) Drop(item);
      return E_POINTER;
    }
    *out = nullptr;
    CComObjectNoLock<SnapshotEnum>* object = nullptr;
    const HRESULT hr = CComObjectNoLock<SnapshotEnum>::CreateInstance(&object);
    if (FAILED(hr)) {
      for (Item& item : items) Drop(item);
      return hr;
    }
    object->Take(std::move(items));
    object->AddRef();
    *out = object;
    return S_OK;
  }

 private:
  std::vector<Item> items_;
  // Index of the next item to hand out, from 0 to items_.size().
  std::size_t next_ = 0;
};

using ConnectionsEnum = SnapshotEnum<IEnumConnections, CONNECTDATA>;
using ConnectionPointsEnum = SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*>;

}  // namespace

ConnectionPoint::ConnectionPoint(const IID& eventIid, void* owner, IConnectionPointContainer* (*containerOf)(void*))
    : eventIid_(eventIid), owner_(owner), containerOf_(containerOf) {}

ConnectionPoint::~ConnectionPoint() {
  // Each filled slot owns one reference; null marks a slot freed by Unadvise.
  for (IUnknown* sink : slots_) {
    if (sink) sink->Release();
  }
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IIDOf<IUnknown> && iid != IIDOf<IConnectionPoint>) return E_NOINTERFACE;
  *out = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

// A point keeps no count of its own: its references are counted on the container, so holding a
// point keeps the container alive.
ULONG ConnectionPoint::AddRef() { return Container()->AddRef(); }

ULONG ConnectionPoint::Release() { return Container()->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = eventIid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = Container();
  (*container)->AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  void* events = nullptr;
  // The reference that QueryInterface returns becomes the slot's own, so `sink` needs no extra
  // AddRef.
  if (FAILED(sink->QueryInterface(eventIid_, &events)) || !events) return CONNECT_E_CANNOTCONNECT;
  auto* held = static_cast<IUnknown*>(events);
  // Freed slots are used first. With slots A, null, C the new sink goes to index 1 and gets cookie
  // 2, so a cookie can come back after its connection has ended.
  auto freeSlot = std::find(slots_.begin(), slots_.end(), nullptr);
  if (freeSlot == slots_.end()) {
    try {
      slots_.push_back(held);
    } catch (const std::bad_alloc&) {
      held->Release();
      return E_OUTOFMEMORY;
    }
    // push_back may have moved the storage, so the iterator is taken afresh.
    freeSlot = slots_.end() - 1;
  } else {
    *freeSlot = held;
  }
  *cookie = static_cast<DWORD>(freeSlot - slots_.begin()) + 1;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  // Cookies are slot index + 1, which leaves 0 to mean no connection.
  if (cookie == 0 || cookie > slots_.size() || !slots_[cookie - 1]) return CONNECT_E_NOCONNECTION;
  // The slot is emptied before Release, because Release can run the sink's code and that may call
  // back here. It is not erased, since that would shift the cookies of later slots.
  std::exchange(slots_[cookie - 1], nullptr)->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  std::vector<CONNECTDATA> items;
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    if (slots_[slot]) items.push_back(HandOut(CONNECTDATA{slots_[slot], static_cast<DWORD>(slot + 1)}));
  }
  // A null `connections` is caught in Create, which also drops the references collected above.
  return ConnectionsEnum::Create(std::move(items), connections);
}

std::vector<CComPtr<IUnknown>> ConnectionPoint::Sinks() const {
  // The result is a separate list with its own references, so a sink may disconnect while the
  // caller walks it without upsetting the loop or freeing a sink still to be called.
  std::vector<CComPtr<IUnknown>> sinks;
  for (IUnknown* sink : slots_) {
    if (sink) sinks.emplace_back(sink);
  }
  return sinks;
}

HRESULT EnumerateConnectionPoints(const std::vector<ConnectionPoint*>& points, IEnumConnectionPoints** out) {
  std::vector<IConnectionPoint*> items;
  for (ConnectionPoint* point : points) items.push_back(HandOut(point));
  return ConnectionPointsEnum::Create(std::move(items), out);
}

HRESULT FindConnectionPointIn(const std::vector<ConnectionPoint*>& points, REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ConnectionPoint* point : points) {
    // Only an exact match of the event interface counts, and the first one wins; the caller gets
    // its own reference.
    if (point->EventIid() == iid) {
      *out = HandOut(point);
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}
