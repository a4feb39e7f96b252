// The validator tables of a business class T: the composites that check a
// value put on a property, by the property's name, and the ordered list of
// validators of the whole object.  The class gives a function that builds
// each table; the table is built on first use and kept for the process.  A
// build that fails (a message server not there yet) is not kept, so the
// next use tries again rather than leaving the values unchecked for good.
#pragma once

#include "business/framework/MethodGuard.h"
#include "business/framework/ObjectValidators.h"
#include "com/bstr.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

template <class T>
class CValidatorTables {
 public:
  using PropertyValidatorMap = std::map<QString, CCountedPtr<CCompositePropertyValidator>>;
  using ObjectValidatorList = std::vector<std::unique_ptr<CObjectValidator<T>>>;
  using PropertyTableBuild = HRESULT (*)(PropertyValidatorMap&);
  using ObjectTableBuild = HRESULT (*)(ObjectValidatorList&);

  // Each Add takes ownership of `validator`.
  [[nodiscard]] static HRESULT AddComposite(PropertyValidatorMap& map, const char* name,
                                            CCompositePropertyValidator* validator) {
    CCountedPtr<CCompositePropertyValidator> held(validator);
    const HRESULT hr = validator->Initialize(QString::fromLatin1(name));
    if (SUCCEEDED(hr)) map.emplace(QString::fromLatin1(name), held);
    return hr;
  }
  [[nodiscard]] static HRESULT AddObjectValidator(ObjectValidatorList& list, const char* name,
                                                  CCompositePropertyValidator* validator) {
    list.push_back(std::make_unique<CObjectPropertyValidator<T>>(validator, QString::fromLatin1(name)));
    return list.back()->Initialize();
  }

  // A value for the property `name`: checked by the composite of that name;
  // a name without one is valid.
  template <PropertyTableBuild Build>
  [[nodiscard]] static HRESULT CheckPropertyValue(T& object, VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                  IValidationFailure** failure) {
    *valid = VARIANT_TRUE;
    HRESULT built = S_OK;
    const PropertyValidatorMap* map = BuiltOnce<PropertyValidatorMap, Build>(&built);
    if (!map) return built;
    const auto found = map->find(QStringFromBSTR(name));
    if (found == map->end()) return S_OK;
    return found->second->IsValidValue(valid, &value, failure, object.GetUnknown());
  }

  // The whole object: the first validator that finds it not valid ends the
  // test; a validator that fails throws its HRESULT.
  template <ObjectTableBuild Build>
  [[nodiscard]] static HRESULT CheckObject(T& object, VARIANT_BOOL* valid, IValidationFailure** failure) {
    *valid = VARIANT_TRUE;
    HRESULT built = S_OK;
    const ObjectValidatorList* list = BuiltOnce<ObjectValidatorList, Build>(&built);
    if (!list) return built;
    for (const auto& validator : *list) {
      ThrowIfFailed(validator->IsValid(valid, &object, failure));
      if (*valid != VARIANT_TRUE) return S_OK;
    }
    return S_OK;
  }

 private:
  // One table per build function.
  template <class Built, HRESULT (*Build)(Built&)>
  static const Built* BuiltOnce(HRESULT* result) {
    static std::mutex mutex;
    static std::unique_ptr<Built> built;
    std::lock_guard<std::mutex> lock(mutex);
    *result = S_OK;
    if (built) return built.get();
    auto made = std::make_unique<Built>();
    *result = Build(*made);
    if (FAILED(*result)) return nullptr;
    built = std::move(made);
    return built.get();
  }
};
