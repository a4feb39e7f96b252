// The string collection and the filter items of the suite's middle layer.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/registration.h"
#include "suite/vyComUtils.h"

#include <QString>
#include <QStringList>
#include <vector>

// Three COM classes keep plain data in memory for callers of the middle layer: a list of texts, a
// single filter condition, and a list of such conditions. A condition puts a property name, an
// operation and a value together with a join type. The condition list stores objects of the
// concrete item class, so C++ code can read them through plain accessors beside the COM
// properties. CopyFrom takes the state over from an item known by its interface alone.
class CStringCollection
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CStringCollection, &vyComUtils::CLSID_StringCollection>,
      public IDispatchImpl<vyComUtils::IStringCollection, &IIDOf<vyComUtils::IStringCollection>,
                           &vyComUtils::LIBID_vyComUtils> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyComUtils::CLSID_StringCollection, vyComUtils::kStringCollectionProgId,
                              "Suite String Collection")
  VY_COM_INTERFACES(CStringCollection,
                    VY_COM_ENTRY(vyComUtils::IStringCollection),
                    VY_COM_ENTRY2(IDispatch, vyComUtils::IStringCollection))

  HRESULT Item(long index, BSTR* text) override;
  HRESULT get_Count(long* count) override;
  HRESULT Remove(long index) override;
  HRESULT Add(BSTR text, long* index) override;
  HRESULT Clear() override;

 private:
  // Indexes count from zero. With three texts, 0 to 2 pass while -1 and 3 do not; an empty list
  // refuses every index.
  bool InRange(long index) const { return index >= 0 && index < texts_.size(); }

  QStringList texts_;
};

// A new item has join type 0, an empty name, operation 0 and an empty variant, from the
// initializers of its fields. State added here must be carried by CopyFrom too, or copies lose it.
class CFilterItem
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CFilterItem, &vyMiddleLayer::CLSID_FilterItem>,
      public IDispatchImpl<vyMiddleLayer::IFilterItem, &IIDOf<vyMiddleLayer::IFilterItem>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyMiddleLayer::CLSID_FilterItem, vyMiddleLayer::kFilterItemProgId, "Filter Item")
  VY_COM_INTERFACES(CFilterItem, VY_COM_ENTRY(vyMiddleLayer::IFilterItem),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IFilterItem))

  HRESULT get_JoinType(long* joinType) override;
  HRESULT put_JoinType(long joinType) override;
  HRESULT get_PropertyName(BSTR* name) override;
  HRESULT put_PropertyName(BSTR name) override;
  HRESULT get_Operation(long* operation) override;
  HRESULT put_Operation(long operation) override;
  HRESULT get_Value(VARIANT* value) override;
  HRESULT put_Value(VARIANT value) override;
  HRESULT Reset() override;

  // A copy of another item's state (through its interface).
  HRESULT CopyFrom(vyMiddleLayer::IFilterItem* other);
  // Plain reads for C++ code that holds the concrete class, with no BSTR to allocate or free.
  // PropertyName returns a reference into the item, so it must not outlive the item.
  long JoinType() const { return joinType_; }
  const QString& PropertyName() const { return name_; }
  long Operation() const { return operation_; }

 private:
  long joinType_ = 0;
  QString name_;
  long operation_ = 0;
  // The variant owns its content and releases it when the item goes.
  CComVariant value_;
};

class CFilterItemCollection
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CFilterItemCollection, &vyMiddleLayer::CLSID_FilterItemCollection>,
      public IDispatchImpl<vyMiddleLayer::IFilterItemCollection, &IIDOf<vyMiddleLayer::IFilterItemCollection>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyMiddleLayer::CLSID_FilterItemCollection, vyMiddleLayer::kFilterItemCollectionProgId,
                              "Filter Item Collection")
  VY_COM_INTERFACES(CFilterItemCollection, VY_COM_ENTRY(vyMiddleLayer::IFilterItemCollection),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IFilterItemCollection))

  HRESULT Item(long index, vyMiddleLayer::IFilterItem** item) override;
  HRESULT get_Count(long* count) override;
  HRESULT Add(vyMiddleLayer::IFilterItem* item, long* index) override;
  HRESULT Remove(long index) override;
  HRESULT Clear() override;
  HRESULT Copy(vyMiddleLayer::IFilterItemCollection** copy) override;
  HRESULT IsEqualToTemplate(BSTR templateXml, VARIANT_BOOL* equal) override;
  // The template text has no place for a value, so filters that differ in their values alone share
  // one template.
  HRESULT get_TemplateXml(BSTR* templateXml) override;

  // The template text of a filter shape: "<Root>", one
  // <FilterItem Property="p" Type="t" Operation="o"/> per item, "</Root>".
  static QString MakeFilterItemXml(const QString& property, long type, long operation);

 private:
  using Item_t = CComPtr<CComObject<CFilterItem>>;
  // Each entry holds a COM reference to its item. The element type is the concrete class, so an
  // IFilterItem pointer from a caller does not convert to it by itself.
  std::vector<Item_t> items_;
};
