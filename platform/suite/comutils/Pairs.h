// The pair and the pair collection of the suite's COM utilities.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/registration.h"
#include "suite/vyComUtils.h"

#include <vector>

// A key and its value, open to change through IPair. It checks nothing itself; the rules on empty
// and duplicate keys are applied by CPairCollection::Add.
class CPair : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<CPair, &vyComUtils::CLSID_Pair>,
              public IDispatchImpl<vyComUtils::IPair, &IIDOf<vyComUtils::IPair>, &vyComUtils::LIBID_vyComUtils> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyComUtils::CLSID_Pair, vyComUtils::kPairProgId, "Suite Pair")
  VY_COM_INTERFACES(CPair, VY_COM_ENTRY(vyComUtils::IPair), VY_COM_ENTRY2(IDispatch, vyComUtils::IPair))

  HRESULT get_Key(BSTR* key) override;
  HRESULT put_Key(BSTR key) override;
  HRESULT get_Value(VARIANT* value) override;
  HRESULT put_Value(VARIANT value) override;
  HRESULT Reset() override;

  // Lets the collection compare keys without allocating a BSTR for each.
  const QString& Key() const { return key_; }

 private:
  QString key_;
  // Owns its content; by-reference values are resolved before they get here.
  CComVariant value_;
};

// Keeps pairs in the order they were added, with places counted from 0. A pair got from Item is
// the stored one, so put_Value on it changes the collection.
class CPairCollection
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CPairCollection, &vyComUtils::CLSID_PairCollection>,
      public IDispatchImpl<vyComUtils::IPairCollection, &IIDOf<vyComUtils::IPairCollection>,
                           &vyComUtils::LIBID_vyComUtils> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyComUtils::CLSID_PairCollection, vyComUtils::kPairCollectionProgId,
                              "Suite Pair Collection")
  VY_COM_INTERFACES(CPairCollection,
                    VY_COM_ENTRY(vyComUtils::IPairCollection),
                    VY_COM_ENTRY2(IDispatch, vyComUtils::IPairCollection))

  HRESULT Item(VARIANT indexOrKey, vyComUtils::IPair** pair) override;
  HRESULT get_Count(long* count) override;
  // Check the index as well as the HRESULT: -1 with S_OK means that the key was empty or taken.
  HRESULT Add(vyComUtils::IPair* pair, long* index) override;
  HRESULT Remove(VARIANT indexOrKey) override;
  // Gives the collection itself with a new reference, not a copy.
  HRESULT HandOut(IUnknown** collection) override;

 private:
  // The place of the pair named by an index or a key; -1 when none.
  long Find(const VARIANT& indexOrKey) const;
  long FindKey(const QString& key) const;

  // Holds a reference to each pair, so one handed out by Item outlives its removal.
  std::vector<CComPtr<CComObject<CPair>>> pairs_;
};
