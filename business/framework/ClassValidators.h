// The validators a business class keeps for the process: its property
// validators by property name and its ordered object validators, built on
// first use.  A build that fails (a message server not there yet) is not
// kept, so the next use tries again rather than leaving the properties
// unchecked for good.
#pragma once

#include "business/framework/ObjectValidators.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace classvalidators {

using PropertyValidatorMap = std::map<QString, CCountedPtr<CCompositePropertyValidator>>;
template <class T>
using ObjectValidatorList = std::vector<std::unique_ptr<CObjectValidator<T>>>;

// One `Built` per Owner class, made by `build`.
template <class Owner, class Built>
const Built* BuiltOnce(HRESULT (*build)(Built&), HRESULT* result) {
  static std::mutex mutex;
  static std::unique_ptr<Built> built;
  std::lock_guard<std::mutex> lock(mutex);
  *result = S_OK;
  if (built) return built.get();
  auto made = std::make_unique<Built>();
  *result = build(*made);
  if (FAILED(*result)) return nullptr;
  built = std::move(made);
  return built.get();
}

inline HRESULT AddComposite(PropertyValidatorMap& map, const char* name, CCompositePropertyValidator* validator) {
  CCountedPtr<CCompositePropertyValidator> held(validator);
  const HRESULT hr = validator->Initialize(QString::fromLatin1(name));
  if (SUCCEEDED(hr)) map.emplace(QString::fromLatin1(name), held);
  return hr;
}

template <class T>
HRESULT AddObjectValidator(ObjectValidatorList<T>& list, const char* name, CCompositePropertyValidator* validator) {
  list.push_back(std::make_unique<CObjectPropertyValidator<T>>(validator, QString::fromLatin1(name)));
  return list.back()->Initialize();
}

}  // namespace classvalidators
