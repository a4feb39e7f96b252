/*
 * Wraps the suite's set interfaces so that lookups can filter, search and create with plain texts.
 * SetFilter turns conditions into filter items and hands the finished collection to the set, while
 * FindByKeys turns keys into a pair collection and passes it to FindObject. Objects come from the
 * caller's factory, but filter and pair objects from CoCreateInstance. Results travel as HRESULTs,
 * and only some of the functions also show a box when they fail.
 */
#include "core/lookups/qzjobcostprotocol.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "vyDataAccess.h"

namespace {

constexpr long kOperationEquals = 0;
constexpr int kHelpMajor = 605;

// Every way of not getting the interface, a null set or a null pointer after a successful query
// included, comes back as plain E_FAIL.
long Filtering(vyMiddleLayerBusiness::IPersistentObjectSet* set, CComPtr<vyMiddleLayer::ISupportFiltering>& filtering) {
  if (!set) return E_FAIL;
  const HRESULT hr = set->QueryInterface(IIDOf<vyMiddleLayer::ISupportFiltering>, reinterpret_cast<void**>(&filtering));
  return FAILED(hr) || !filtering ? E_FAIL : S_OK;
}

// Fills the shared item, adds it to the collection and resets it for the next condition. The join
// type is set only from the second condition on: for JobID and then a cost code, only the cost
// code carries the AND.
long AddCondition(vyMiddleLayer::IFilterItemCollection* collection, vyMiddleLayer::IFilterItem* item,
                  const qzFilterCondition& condition, bool first) {
  HRESULT hr = item->put_PropertyName(CComBSTR(condition.property));
  if (SUCCEEDED(hr)) hr = item->put_Operation(kOperationEquals);
  if (SUCCEEDED(hr)) hr = item->put_Value(condition.value);
  if (SUCCEEDED(hr) && !first) hr = item->put_JoinType(vyMiddleLayer::FILTER_JOIN_AND);
  // Starts at -1, the value that means not added, so an Add that succeeds without giving an index
  // still counts as a failure.
  long index = -1;
  if (SUCCEEDED(hr)) hr = collection->Add(item, &index);
  if (SUCCEEDED(hr) && index == -1) hr = E_FAIL;
  // The reset runs even after a failure, but the earlier error is the one reported.
  const HRESULT reset = item->Reset();
  return FAILED(hr) ? hr : reset;
}

}  // namespace

namespace qzJobCostProtocol {

long SetFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set, const std::vector<qzFilterCondition>& conditions) {
  CComPtr<vyMiddleLayer::ISupportFiltering> filtering;
  HRESULT hr = Filtering(set, filtering);
  if (FAILED(hr)) return hr;
  CComPtr<vyMiddleLayer::IFilterItemCollection> collection;
  if (FAILED(hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &collection)))
    return hr;
  CComPtr<vyMiddleLayer::IFilterItem> item;
  if (FAILED(hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item))) return hr;
  if (!collection || !item) return E_FAIL;
  bool first = true;
  for (const qzFilterCondition& condition : conditions) {
    if (FAILED(hr = AddCondition(collection, item, condition, first))) return hr;
    first = false;
  }
  // The set is touched only here, once every condition is in, so a failure on the way leaves its
  // former filter in place.
  return filtering->put_Filter(collection);
}

long RemoveFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set) {
  CComPtr<vyMiddleLayer::ISupportFiltering> filtering;
  const HRESULT hr = Filtering(set, filtering);
  // Hands over no collection at all, unlike SetFilter with an empty list, which hands over an
  // empty one.
  return FAILED(hr) ? hr : filtering->put_Filter(nullptr);
}

long CreatePairCollection(const CString& key, const CString& text, vyComUtils::IPairCollection** out) {
  return CreatePairCollection({{key, text}}, out);
}

// One pair serves every key: each is added with the pair's key and value set anew.
long CreatePairCollection(const std::vector<qzKeyText>& keys, vyComUtils::IPairCollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Exceptions stop here and become E_ABORT, so callers have only the result to check.
  try {
    CComPtr<vyComUtils::IPairCollection> collection;
    HRESULT hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &collection);
    if (FAILED(hr) || !collection) {
      ShowError(QStringLiteral("The call to CoCreateInstance() for the PairCollection in CreatePairCollectionForJob() "
                               "failed: Terminating..."));
      return FAILED(hr) ? hr : E_FAIL;
    }
    CComPtr<vyComUtils::IPair> pair;
    hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
    if (FAILED(hr) || !pair) {
      ShowError(QStringLiteral(
          "The call to CoCreateInstance() for the Pair in CreatePairCollectionForJob() failed: Terminating..."));
      return FAILED(hr) ? hr : E_FAIL;
    }
    // Starts at 0, not -1, so that an empty key list passes the checks below and gives an empty
    // collection.
    long index = 0;
    // Stops at the first key that fails or gets the index -1. If the second of two keys gets -1
    // while its call succeeds, the check after the loop turns that into E_FAIL.
    for (auto key = keys.begin(); key != keys.end() && SUCCEEDED(hr) && index != -1; ++key)
      if (SUCCEEDED(hr = pair->put_Key(CComBSTR(key->key))) && SUCCEEDED(hr = pair->put_Value(CComVariant(key->text))))
        hr = collection->Add(pair, &index);
    CComPtr<IUnknown> handed;
    if (SUCCEEDED(hr) && index != -1) hr = collection->HandOut(&handed);
    if (FAILED(hr) || index == -1 || !handed) {
      ShowError(QStringLiteral(
          "Failed adding the Job Pair to the PairCollection in CreatePairCollectionForJob(): Terminating..."));
      return FAILED(hr) ? hr : E_FAIL;
    }
    // The query adds a reference for the caller, who must release it; the local pointers drop
    // their own on return.
    return handed->QueryInterface(IIDOf<vyComUtils::IPairCollection>, reinterpret_cast<void**>(out));
  } catch (...) {
    return E_ABORT;
  }
}

long FindByKey(vyMiddleLayerBusiness::IPersistentObjectSet* set, const CString& key, const CString& text,
               bool* found, vyMiddleLayerBusiness::IPersistentObject** object) {
  return FindByKeys(set, {{key, text}}, found, object);
}

// Keeps two outcomes apart: S_OK with found false means the search ran and no object has the keys,
// while a failure code means the search itself did not work. Found is cleared first, so it is
// false on every failure.
long FindByKeys(vyMiddleLayerBusiness::IPersistentObjectSet* set, const std::vector<qzKeyText>& keys, bool* found,
                vyMiddleLayerBusiness::IPersistentObject** object) {
  if (!found) return E_POINTER;
  *found = false;
  if (!set) return E_FAIL;
  CComPtr<vyComUtils::IPairCollection> pairs;
  HRESULT hr = CreatePairCollection(keys, &pairs);
  if (FAILED(hr)) return hr;
  // The cast picks the variant's object form, so the whole collection travels as a single key
  // value.
  CComVariant keyValue(static_cast<IDispatch*>(pairs.p));
  long notFound = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> result;
  if (FAILED(hr = set->FindObject(keyValue, &notFound, &result))) return hr;
  *found = notFound == 0 && result;
  // Detach passes the reference on to the caller. A caller that only wants to know whether the
  // object exists passes no pointer, and the reference is dropped here.
  if (*found && object) *object = result.Detach();
  return S_OK;
}

long CreateObject(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!factory) return E_FAIL;
  const HRESULT hr = factory->CreateObject(clsid, iid, object);
  if (FAILED(hr)) return hr;
  // A factory that reports success but gives no object counts as a failure, so S_OK guarantees a
  // usable pointer.
  return *object ? S_OK : E_FAIL;
}

long CreateSet(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid,
               CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>& set, const CString& failureText) {
  // A set that is already there, such as one handed over by the form, is kept and not replaced.
  if (set) return S_OK;
  const HRESULT hr = CreateObject(factory, clsid, set);
  if (FAILED(hr)) ShowError(failureText);
  return hr;
}

void ShowError(const CString& text) { (void)hqmMessageBox(text, QString(), hqmStyleOK); }

int ShowMessage(unsigned int id, unsigned int style, const QStringList& replacements, bool withHelp) {
  hqmRCString message("Phrasebank");
  message.AddString(id);
  // Replacements are added in list order, so the caller must give them in the order of the text's
  // placeholders.
  for (const QString& replacement : replacements) message.AddReplacement(replacement);
  return withHelp ? message.DisplayWithHelp(style, kHelpMajor, static_cast<int>(id)) : message.Display(style);
}

void ShowLibraryMessage(unsigned int id) {
  // These ids belong to the Fieldcore table, not to Phrasebank as in ShowMessage, so the two kinds
  // of id cannot be swapped.
  hqmRCString message("Fieldcore");
  message.AddString(id);
  (void)message.Display(hqmStyleOK);
}

}  // namespace qzJobCostProtocol
