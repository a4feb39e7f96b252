// The read-only views a detail keeps of its change event and of that
// event's change order, for the values of theirs it shows (numbers and
// links), and the number of any change event by its id.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/commitments/ObjectKeys.h"
#include "business/framework/MethodGuard.h"
#include "core/suite/qztiming.h"

namespace {

using changeevents::MemberAs;
using changeevents::StoredValue;
using vyMiddleLayerBusiness::IPersistentObject;

constexpr char kChangeEventDetailLightViewsSource[] = "changeeventdetaillightviews";

// A light object of class `clsid` made by the factory manager and, when it
// is persistent and `id` is not 0, loaded by that id.  `view` stays empty
// when the factory makes nothing or the load fails.
template <class I>
HRESULT MakeLightView(IFactoryManager* manager, const CLSID& clsid, LONG id, CComPtr<I>& view) {
  view.Release();
  CComPtr<I> made;
  HRESULT hr = changeevents::CreateChild(manager, clsid, made);
  if (FAILED(hr) || !made) return hr;
  if (CComPtr<IPersistentObject> persistent = MemberAs<IPersistentObject>(made); persistent && id != 0) {
    CComVariant key;
    if (FAILED(hr = commitments::ObjectId(id, &key)) || FAILED(hr = persistent->Load(key))) return hr;
  }
  view = made;
  return S_OK;
}

template <class I>
void HandOut(const CComPtr<I>& view, I** out) {
  *out = view;
  if (view) view->AddRef();
}

}  // namespace

// A detail moved to another change event shows that event from now on.
HRESULT CChangeEventDetail::put_ChangeEventID(LONG id) {
  const HRESULT hr = changeevents::PlainPut<changeevents::policies::Long>(*this, "ChangeEventID", id);
  if (SUCCEEDED(hr)) DropLightViews();
  return hr;
}

void CChangeEventDetail::DropLightViews() {
  lightChangeOrder_.Release();
  lightChangeEvent_.Release();
}

// A view whose load failed is not kept, so that the next call tries again.
HRESULT CChangeEventDetail::GetLightChangeEvent(ILightChangeEvent** event) {
  static constexpr char kMethod[] = "CChangeEventDetail::GetLightChangeEvent()";
  const qzTiming timing("CChangeEventDetail::GetLightChangeEvent", kChangeEventDetailLightViewsSource);
  if (!event) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *event = nullptr;
  return RunReportedAs<CChangeEventDetail, IChangeEventDetail>(E_FAIL, kMethod, [&] {
    if (!lightChangeEvent_) {
      LONG id = 0;
      ThrowIfFailed(StoredValue<changeevents::policies::Long>(*this, "ChangeEventID", &id));
      ThrowIfFailed(MakeLightView(GetFactoryManager(), CLSID_LightChangeEvent, id, lightChangeEvent_));
    }
    HandOut(lightChangeEvent_, event);
    return S_OK;
  });
}

HRESULT CChangeEventDetail::GetLightChangeOrder(ILightChangeOrder** order) {
  static constexpr char kMethod[] = "CChangeEventDetail::GetLightChangeOrder()";
  const qzTiming timing("CChangeEventDetail::GetLightChangeOrder", kChangeEventDetailLightViewsSource);
  if (!order) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *order = nullptr;
  return RunReportedAs<CChangeEventDetail, IChangeEventDetail>(E_FAIL, kMethod, [&] {
    if (!lightChangeOrder_) {
      CComPtr<ILightChangeEvent> event;
      ThrowIfFailed(GetLightChangeEvent(&event));
      LONG id = 0;
      if (event) ThrowIfFailed(event->get_ChangeOrderID(&id));
      ThrowIfFailed(MakeLightView(GetFactoryManager(), CLSID_LightChangeOrder, id, lightChangeOrder_));
    }
    HandOut(lightChangeOrder_, order);
    return S_OK;
  });
}

// A fresh view each time: the number of another change event is not kept.
HRESULT CChangeEventDetail::GetChangeEventNumberFromID(LONG id, BSTR* number) {
  static constexpr char kMethod[] = "CChangeEventDetail::GetChangeEventNumberFromID()";
  const qzTiming timing("CChangeEventDetail::GetChangeEventNumberFromID", kChangeEventDetailLightViewsSource);
  if (id == 0 || !number) return ReportError<IChangeEventDetail>(E_INVALIDARG, QString::fromLatin1(kMethod), kMethod);
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    CComPtr<ILightChangeEvent> event;
    ThrowIfFailed(MakeLightView(GetFactoryManager(), CLSID_LightChangeEvent, id, event));
    if (!event || !MemberAs<IPersistentObject>(event)) return S_OK;
    return event->get_Number(number);
  });
}
