// Type information of the correspondence-log entry's properties by name:
// a name list, each name's place in it, and the collection the entry class
// hands out for the list, got once.  The entry grid keeps one cache for
// the process (the 20 properties it reads); each search-column driver keeps
// its own.
#pragma once

#include "com/ptr.h"
#include "com/types.h"

#include <QString>
#include <QStringList>
#include <map>

namespace vyObjectFactory {
struct IObjectFactory;
}
namespace vyComUtils {
struct IStringCollection;
}
namespace vyMiddleLayer {
struct IPropertyTypeInfo;
struct IPropertyTypeInfoCollection;
}  // namespace vyMiddleLayer

// An object of the log made by the factory, given the factory's manager
// when it asks for one (as objects made outside the suite's initializers do).
HRESULT CreateLogObject(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid, const IID& iid, void** made);
// Gives an object made outside the suite's initializers (by the factory, or
// by a container's walk) the factory's manager when it asks for one.
HRESULT AdoptFactoryManager(vyObjectFactory::IObjectFactory* factory, IUnknown* object);

class PropertyTypeInfoCache {
 public:
  // The entry grid's cache, for the process; ReleaseEntryGrid lets its
  // objects go (before the suite's libraries are unloaded).
  static PropertyTypeInfoCache& EntryGrid();
  static void ReleaseEntryGrid();
  // The properties the entry grid reads, in the cursor's order.
  static const QStringList& EntryGridProperties();

  // Starts the name list anew from names, recording each one's place.
  HRESULT Initialize(const QStringList& names);
  // The same from the names of an existing string collection (kept).
  HRESULT Initialize(vyComUtils::IStringCollection* names);
  bool HasNames() const { return !positions_.empty(); }

  // The type-information collection for the name list (started from
  // `names` when it holds none yet); on first use one entry made by the
  // factory hands it out.
  HRESULT GetTypeInfoCollection(vyObjectFactory::IObjectFactory* factory, const QStringList& names,
                                vyMiddleLayer::IPropertyTypeInfoCollection** infos);
  // The type information of a name of the list; E_INVALIDARG for another
  // name, E_FAIL before the collection was got.
  HRESULT Find(const QString& name, vyMiddleLayer::IPropertyTypeInfo** info) const;
  void Release();

 private:
  std::map<QString, long> positions_;  // case-sensitive
  CComPtr<vyComUtils::IStringCollection> names_;
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos_;
};
