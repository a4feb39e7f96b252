/*
 * Keeps business objects in the order of sort values that are read from them and stored beside
 * them. Add places a new member by these stored values, while put_Sort and Reorder read them
 * afresh and sort again. Members are recognised by their COM identity, and walking with First and
 * Next is quick because the last position handed out is remembered. Changes to the members or
 * their order raise a version number; a new order and a clearing are also told to the advised
 * sinks.
 */
#include "suite/dataaccess/ObjectCollection.h"

#include <algorithm>

using vyMiddleLayerBusiness::IMemorySetEvents;

namespace {

// One object may show different pointers for different interfaces, but COM promises the same
// IUnknown each time, so identities can be compared as pointers. A null object gives a null
// identity.
CComPtr<IUnknown> IdentityOf(IUnknown* object) {
  CComPtr<IUnknown> identity;
  if (object) object->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&identity));
  return identity;
}

// No sort collection means no names, and that counts as success. After a failure the list may be
// partly filled, so callers must drop it.
HRESULT ReadNames(vyComUtils::IStringCollection* sort, objectvalues::Names* names) {
  names->clear();
  if (!sort) return S_OK;
  long count = 0;
  HRESULT hr = sort->get_Count(&count);
  for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
    CComBSTR name;
    hr = sort->Item(i, &name);
    names->push_back(std::move(name));
  }
  return hr;
}

}  // namespace

long COrderedObjectCollection::PositionOf(IDispatch* object) const {
  const CComPtr<IUnknown> identity = IdentityOf(object);
  if (!identity) return -1;
  // Adding, removing or sorting can leave the remembered position out of date. The range and
  // identity checks make that harmless: a wrong guess falls through to the full search.
  if (lastHandedOut_ < members_.size() && members_[lastHandedOut_].identity == identity) {
    return static_cast<long>(lastHandedOut_);
  }
  const auto found = std::find_if(members_.begin(), members_.end(),
                                  [&](const Member& member) { return member.identity == identity; });
  return found == members_.end() ? -1 : static_cast<long>(found - members_.begin());
}

HRESULT COrderedObjectCollection::HandOut(long position, IDispatch** member) const {
  if (!member) return E_POINTER;
  *member = nullptr;
  // A position outside the list gives S_OK with a null member. This is how a walk ends, and how
  // First and Last answer on an empty collection.
  if (position < 0 || position >= static_cast<long>(members_.size())) return S_OK;
  lastHandedOut_ = static_cast<std::size_t>(position);
  return members_[static_cast<std::size_t>(position)].object.CopyTo(member);
}

HRESULT COrderedObjectCollection::get_Sort(vyComUtils::IStringCollection** sort) {
  if (!sort) return E_POINTER;
  return sort_.CopyTo(sort);
}

HRESULT COrderedObjectCollection::put_Sort(vyComUtils::IStringCollection* sort) {
  objectvalues::Names names;
  HRESULT hr = ReadNames(sort, &names);
  bool moved = false;
  // The names are read and the members sorted before anything is stored, so a failure keeps the
  // former sort.
  if (SUCCEEDED(hr)) hr = SortBy(names, &moved);
  if (FAILED(hr)) return hr;
  sort_ = sort;
  // Later Adds and Reorders use this copy of the names. Changing the string collection afterwards
  // has no effect until it is put again.
  sortNames_ = std::move(names);
  ++version_;
  // Told even when no member changed place, unlike in Reorder.
  Tell(&IMemorySetEvents::OnOrderChanged);
  return S_OK;
}

HRESULT COrderedObjectCollection::SortBy(const objectvalues::Names& names, bool* moved) {
  // Values are gathered aside first, because reading any member can fail and the stored ones must
  // then stay untouched.
  std::vector<objectvalues::Values> values(members_.size());
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const HRESULT hr = objectvalues::ReadSortValues(members_[i].object, names, &values[i]);
    if (FAILED(hr)) return hr;
  }
  for (std::size_t i = 0; i < members_.size(); ++i) members_[i].values = std::move(values[i]);
  std::vector<IUnknown*> before;
  for (const Member& member : members_) before.push_back(member.identity);
  std::sort(members_.begin(), members_.end(), [](const Member& left, const Member& right) {
    const int order = objectvalues::CompareSortValues(left.values, right.values);
    // The order of adding settles ties, since std::sort does not keep equal elements in place.
    // Members added as 1, 2, 3 with values B, A, B end up as 2, 1, 3.
    return order != 0 ? order < 0 : left.added < right.added;
  });
  *moved = !std::equal(before.begin(), before.end(), members_.begin(),
                       [](IUnknown* identity, const Member& member) { return member.identity.p == identity; });
  return S_OK;
}

HRESULT COrderedObjectCollection::Clear() {
  // The members go after the sinks were told, outside the collection's
  // own state, in case one of them calls back.
  std::vector<Member> leaving;
  leaving.swap(members_);
  ++version_;
  // A sink that asks now finds a count of 0 and the new version. The sort and the sinks remain for
  // further use.
  Tell(&IMemorySetEvents::OnClosing);
  return S_OK;
}

HRESULT COrderedObjectCollection::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(members_.size());
  return S_OK;
}

HRESULT COrderedObjectCollection::IndexOf(IDispatch* member, long* index) {
  if (!index) return E_POINTER;
  *index = PositionOf(member);
  return S_OK;
}

HRESULT COrderedObjectCollection::Add(IDispatch* member) {
  if (!member) return E_INVALIDARG;
  if (PositionOf(member) >= 0) return S_FALSE;
  // The number is used up even if the Add fails below. Gaps do no harm, as the numbers are only
  // compared.
  Member entry{member, IdentityOf(member), {}, ++addedCount_};
  if (!entry.identity) return E_NOINTERFACE;
  const HRESULT hr = objectvalues::ReadSortValues(member, sortNames_, &entry.values);
  if (FAILED(hr)) return hr;
  // After every member with values not above the new one's: equal values
  // keep the order in which they were added.
  const auto place = std::upper_bound(members_.begin(), members_.end(), entry, [](const Member& left, const Member& right) {
    return objectvalues::CompareSortValues(left.values, right.values) < 0;
  });
  members_.insert(place, std::move(entry));
  // No sink is told of an added or removed member; the change shows in get_Version.
  ++version_;
  return S_OK;
}

HRESULT COrderedObjectCollection::Remove(IDispatch* member) {
  const long position = PositionOf(member);
  if (position < 0) return S_FALSE;
  // Holds the references until the method returns, so an object that goes away with them and calls
  // back meets a collection already in order.
  const Member leaving = std::move(members_[static_cast<std::size_t>(position)]);
  members_.erase(members_.begin() + position);
  ++version_;
  return S_OK;
}

HRESULT COrderedObjectCollection::Find(VARIANT objectId, IDispatch** member) {
  if (!member) return E_POINTER;
  *member = nullptr;
  if (objectId.vt != VT_DISPATCH && objectId.vt != VT_UNKNOWN) return E_INVALIDARG;
  objectvalues::Values key;
  // Reading punkVal serves both accepted types, as an IDispatch pointer is an IUnknown pointer
  // too.
  HRESULT hr = objectvalues::ReadPairValues(objectId.punkVal, &key);
  if (FAILED(hr)) return hr;
  for (const Member& candidate : members_) {
    objectvalues::Values id;
    // Ids are read from the members on each search and not stored. If none matches, the result is
    // S_OK with a null member.
    hr = objectvalues::ReadObjectIdValues(candidate.object, &id);
    if (hr == E_NOINTERFACE) continue;  // an object without an id matches no id
    if (FAILED(hr)) return hr;
    if (objectvalues::SameIdValues(id, key)) return candidate.object.CopyTo(member);
  }
  return S_OK;
}

HRESULT COrderedObjectCollection::First(IDispatch** member) { return HandOut(0, member); }

HRESULT COrderedObjectCollection::Last(IDispatch** member) {
  // On an empty collection this asks for position -1, which HandOut answers with null.
  return HandOut(static_cast<long>(members_.size()) - 1, member);
}

HRESULT COrderedObjectCollection::Neighbour(IDispatch* member, long step, IDispatch** neighbour) const {
  if (!neighbour) return E_POINTER;
  *neighbour = nullptr;
  const long position = PositionOf(member);
  // An object that is not a member is an error, while stepping past either end is not: from
  // position 2 of three members, Next asks for 3 and gets null.
  if (position < 0) return E_INVALIDARG;
  return HandOut(position + step, neighbour);
}

HRESULT COrderedObjectCollection::Previous(IDispatch* member, IDispatch** neighbour) {
  return Neighbour(member, -1, neighbour);
}

HRESULT COrderedObjectCollection::Next(IDispatch* member, IDispatch** neighbour) {
  return Neighbour(member, 1, neighbour);
}

HRESULT COrderedObjectCollection::get_Item(long index, IDispatch** member) {
  if (!member) return E_POINTER;
  *member = nullptr;
  // Here an index out of range is an error, where HandOut alone would answer with null.
  if (index < 0 || index >= static_cast<long>(members_.size())) return E_INVALIDARG;
  return HandOut(index, member);
}

HRESULT COrderedObjectCollection::Reorder() {
  bool moved = false;
  const HRESULT hr = SortBy(sortNames_, &moved);
  if (FAILED(hr)) return hr;
  // The freshly read values are kept, but with the order unchanged neither the version moves nor a
  // sink is told.
  if (!moved) return S_OK;
  ++version_;
  Tell(&IMemorySetEvents::OnOrderChanged);
  return S_OK;
}

HRESULT COrderedObjectCollection::get_Version(ULONGLONG* version) {
  if (!version) return E_POINTER;
  *version = version_;
  return S_OK;
}

HRESULT COrderedObjectCollection::AdviseMemorySetEvents(IMemorySetEvents* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = ++lastCookie_;
  sinks_.push_back({*cookie, sink});
  return S_OK;
}

HRESULT COrderedObjectCollection::UnAdviseMemorySetEvents(DWORD cookie) {
  const auto found =
      std::find_if(sinks_.begin(), sinks_.end(), [&](const Advised& advised) { return advised.cookie == cookie; });
  if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
  // Keeps the sink alive until its entry is erased, so its release cannot disturb sinks_ halfway
  // through the change.
  const Advised leaving = std::move(*found);
  sinks_.erase(found);
  return S_OK;
}

void COrderedObjectCollection::Tell(Notification notification) {
  // A sink may un-advise itself, or others, and let go of this collection
  // while it is told: the collection stays alive to the end, and only sinks
  // still advised are told.
  const CComPtr<IUnknown> keepAlive(GetUnknown());
  // The copy keeps the loop valid while sinks_ changes, and keeps each sink alive during its call.
  // A sink advised meanwhile is not told this time.
  const std::vector<Advised> told = sinks_;
  for (const Advised& advised : told) {
    const bool stillAdvised = std::any_of(sinks_.begin(), sinks_.end(),
                                          [&](const Advised& current) { return current.cookie == advised.cookie; });
    // The result is ignored, so one failing sink does not keep the others from being told.
    if (stillAdvised) (advised.sink->*notification)();
  }
}
