/*
 * Makes objects through a manager's factory and loads persistent ones by key. A key is a pair
 * collection wrapped as a VT_DISPATCH VARIANT, with one "ID" pair for LoadById or a pair per list
 * entry for LoadByKeys. Both loaders null the out pointer, create the object, build the key and
 * call Load; a failed HRESULT stops the chain, so the caller gets an object only after a
 * successful load.
 */
#include "business/commitments/ObjectKeys.h"

#include "business/changeevents/ChildFactory.h"
#include "com/runtime.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace commitments {

HRESULT ObjectId(long id, CComVariant* key) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
  if (SUCCEEDED(hr)) hr = pair->put_Key(CComBSTR(QStringLiteral("ID")));
  // LONG gives a VT_I4 value, so the id must fit in 32 bits.
  if (SUCCEEDED(hr)) hr = pair->put_Value(CComVariant(static_cast<LONG>(id)));
  long index = -1;
  if (SUCCEEDED(hr)) hr = pairs->Add(pair, &index);
  if (FAILED(hr)) return hr;
  CComQIPtr<IDispatch> dispatch(pairs.p);
  *key = CComVariant(dispatch.p);
  return S_OK;
}

HRESULT CreateByClsid(IUnknown* manager, const CLSID& clsid, const IID& iid, void** made) {
  *made = nullptr;
  CComQIPtr<IObjectFactory> factory(manager);
  if (!factory) return E_FAIL;
  const HRESULT hr = factory->CreateObject(clsid, iid, made);
  if (FAILED(hr)) return hr;
  // A factory call that succeeds but makes nothing becomes E_FAIL, so S_OK from here means a
  // non-null object.
  return *made ? S_OK : E_FAIL;
}

HRESULT LoadById(IFactoryManager* manager, const CLSID& clsid, const IID& iid, long id, void** made) {
  *made = nullptr;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  HRESULT hr = changeevents::CreateChild(manager, clsid, object);
  if (FAILED(hr)) return hr;
  CComVariant key;
  hr = ObjectId(id, &key);
  if (SUCCEEDED(hr)) hr = object->Load(key);
  // The caller gets a reference of its own before object drops its one on return.
  if (SUCCEEDED(hr)) hr = object->QueryInterface(iid, made);
  return hr;
}

}  // namespace commitments

namespace commitments {

HRESULT LoadByKeys(IUnknown* manager, const CLSID& clsid,
                   std::initializer_list<std::pair<const char*, CComVariant>> keys, IUnknown** made) {
  *made = nullptr;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  HRESULT hr = CreateByClsid(manager, clsid, object);
  if (FAILED(hr)) return hr;
  CComPtr<vyComUtils::IPairCollection> pairs;
  hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs);
  for (const auto& [key, value] : keys) {
    // The first round also catches a failure to create the collection; an empty list goes on to
    // Load with no pairs.
    if (FAILED(hr)) break;
    CComPtr<vyComUtils::IPair> pair;
    hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
    if (SUCCEEDED(hr)) hr = pair->put_Key(CComBSTR(QString::fromLatin1(key)));
    if (SUCCEEDED(hr)) hr = pair->put_Value(value);
    long index = -1;
    if (SUCCEEDED(hr)) hr = pairs->Add(pair, &index);
  }
  if (FAILED(hr)) return hr;
  CComQIPtr<IDispatch> dispatch(pairs.p);
  hr = object->Load(CComVariant(dispatch.p));
  // Past this check Detach passes the reference on without releasing it.
  if (FAILED(hr)) return hr;
  *made = object.Detach();
  return S_OK;
}

}  // namespace commitments
