// What the suite servers' tests share: COM for the test, the suite's servers
// registered, and a fresh data folder made the process's data folder.
#pragma once

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/vyFactoryManager.h"

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <utility>

namespace suitetest {

// Fixtures that hold objects of the servers release them in their own
// TearDown, before this one ends COM (which unloads the servers).
class SuiteTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's data folder, made a data folder of the suite.
  const QString& Folder() const { return folder_; }
  // Another data folder of the suite, made on demand.
  QString MakeDataFolder(const QString& name) const;

 private:
  QString folder_;
  QString previousFolder_;
};

// Interface I of `object`; the query must succeed.
template <class I>
CComPtr<I> Query(IUnknown* object) {
  CComPtr<I> result;
  EXPECT_EQ(S_OK, object ? object->QueryInterface(IIDOf<I>, reinterpret_cast<void**>(&result)) : E_POINTER);
  return result;
}

// A new object of a registered class, asked for I.
template <class I>
CComPtr<I> Create(const CLSID& clsid) {
  CComPtr<I> result;
  EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, 0x17, IIDOf<I>, reinterpret_cast<void**>(&result)));
  return result;
}

// A new object of this program.
template <class T>
CComPtr<CComObject<T>> Make() {
  CComObject<T>* object = nullptr;
  EXPECT_EQ(S_OK, CComObject<T>::CreateInstance(&object));
  return CComPtr<CComObject<T>>(object);
}

inline CComBSTR Text(const char* text) { return CComBSTR(QString::fromUtf8(text)); }

// A new object made by a new factory manager by class, asked for I.
template <class I>
CComPtr<I> CreateThroughFactory(const CLSID& clsid) {
  CComPtr<IObjectFactory> factory = Create<IObjectFactory>(vyFactoryManager::CLSID_FactoryManager);
  CComPtr<I> result;
  EXPECT_EQ(S_OK, factory ? factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&result)) : E_POINTER);
  return result;
}

// The same by ProgID.
template <class I>
CComPtr<I> CreateThroughFactory(const char* progId) {
  CComPtr<IObjectFactory> factory = Create<IObjectFactory>(vyFactoryManager::CLSID_FactoryManager);
  CComPtr<IUnknown> made;
  EXPECT_EQ(S_OK, factory ? factory->CreateObjectByName(Text(progId), &made) : E_POINTER) << progId;
  return Query<I>(made);
}

// A pair collection of keys and values, as a VT_DISPATCH key.
CComVariant Pairs(std::initializer_list<std::pair<const char*, CComVariant>> pairs);

}  // namespace suitetest
