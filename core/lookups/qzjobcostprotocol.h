// What the job-cost and contract lookups share in their talk with the
// suite's business-object sets: filters built condition by condition, key
// lookups through a pair collection, objects made through the suite's
// object factory, and the boxes they show.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "mfc/afxstr.h"

#include <vector>

namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
struct IPersistentObject;
}  // namespace vyMiddleLayerBusiness
namespace vyComUtils {
struct IPairCollection;
}
namespace vyObjectFactory {
struct IObjectFactory;
}

// One condition of a filter: a property equal to a value.
struct qzFilterCondition {
  CString property;
  CComVariant value;
};

namespace qzJobCostProtocol {

// Filters a set on the conditions in their order, each joined to the ones
// before it with AND (the first joins nothing); an empty list lists every
// object.  E_FAIL when the set cannot be filtered.
long SetFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set, const std::vector<qzFilterCondition>& conditions);
// Takes the set's filter away.
long RemoveFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set);

// A key of an object: its name and text.
struct qzKeyText {
  CString key;
  CString text;
};

// A pair collection of keys and their texts, in order, for FindObject.
long CreatePairCollection(const std::vector<qzKeyText>& keys, vyComUtils::IPairCollection** out);
long CreatePairCollection(const CString& key, const CString& text, vyComUtils::IPairCollection** out);
// Looks an object up by its keys; `found` false (and 0) when no object has them.
long FindByKeys(vyMiddleLayerBusiness::IPersistentObjectSet* set, const std::vector<qzKeyText>& keys, bool* found,
                vyMiddleLayerBusiness::IPersistentObject** object = nullptr);
long FindByKey(vyMiddleLayerBusiness::IPersistentObjectSet* set, const CString& key, const CString& text,
               bool* found, vyMiddleLayerBusiness::IPersistentObject** object = nullptr);

// Makes an object of the suite through the factory; E_FAIL without one.
long CreateObject(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid, const IID& iid, void** object);
template <class I>
long CreateObject(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid, CComPtr<I>& object) {
  object.Release();
  return CreateObject(factory, clsid, IIDOf<I>, reinterpret_cast<void**>(&object));
}

// Makes a set through the factory unless there is one; shows the failure
// text when it cannot be made.
long CreateSet(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid,
               CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>& set, const CString& failureText);

// Whether two keys (jobs, cost codes, vendors) are the same, letter case
// ignored.
inline bool SameText(const CString& a, const CString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A plain error box with the lookups' own text.
void ShowError(const CString& text);
// A message of Phrasebank with its replacements; with help (major id 605)
// when `withHelp`.  Answers the button chosen.
int ShowMessage(unsigned int id, unsigned int style, const QStringList& replacements, bool withHelp);
// An OK box of a text of this library's own string table.
void ShowLibraryMessage(unsigned int id);

}  // namespace qzJobCostProtocol
