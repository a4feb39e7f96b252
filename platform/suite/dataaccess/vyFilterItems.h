// The suite's filters: a filter-item collection of filter items, each a
// property compared with a value and joined to the items before it.
//
// The shape of a collection (its items' property names, join types and
// operations, not their values) can be compared with a filter-template text:
// "<Root>", one empty element <FilterItem Property="name" Type="join"
// Operation="operation"/> per item, "</Root>".
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyMiddleLayerLib.h"

namespace vyMiddleLayer {

// Join types: how an item joins the items before it.
enum FilterItemJoinTypeEnum : long { FILTER_JOIN_FIRST = 0, FILTER_JOIN_AND = 1, FILTER_JOIN_OR = 2 };

struct IFilterItem : IDispatch {
  virtual HRESULT get_JoinType(long* joinType) = 0;
  virtual HRESULT put_JoinType(long joinType) = 0;
  virtual HRESULT get_PropertyName(BSTR* name) = 0;
  virtual HRESULT put_PropertyName(BSTR name) = 0;
  virtual HRESULT get_Operation(long* operation) = 0;
  virtual HRESULT put_Operation(long operation) = 0;
  virtual HRESULT get_Value(VARIANT* value) = 0;
  virtual HRESULT put_Value(VARIANT value) = 0;
  // Back to join type 0, no name, operation 0 and an empty value.
  virtual HRESULT Reset() = 0;
};

struct IFilterItemCollection : IDispatch {
  // The item at a zero-based index (the collection's own: changing it
  // changes the collection).  E_INVALIDARG for an index out of range.
  virtual HRESULT Item(long index, IFilterItem** item) = 0;
  virtual HRESULT get_Count(long* count) = 0;
  // Appends a copy of the item as it is now; `index` gets its index, or -1
  // (E_INVALIDARG) for a null item or one without a property name.
  virtual HRESULT Add(IFilterItem* item, long* index) = 0;
  virtual HRESULT Remove(long index) = 0;
  virtual HRESULT Clear() = 0;
  // A new collection holding copies of the items.
  virtual HRESULT Copy(IFilterItemCollection** copy) = 0;
  // Whether the collection has the shape that a filter-template text
  // describes.  E_INVALIDARG (with error info) for a text that is not such
  // a template; `equal` is then VARIANT_FALSE.
  virtual HRESULT IsEqualToTemplate(BSTR templateXml, VARIANT_BOOL* equal) = 0;
  // The collection's own template text.
  virtual HRESULT get_TemplateXml(BSTR* templateXml) = 0;
};

}  // namespace vyMiddleLayer

template <> inline constexpr IID IIDOf<vyMiddleLayer::IFilterItem> = MakeGuid("9B8224F3-C4BA-4144-A564-E30B894EE174");
template <> inline constexpr IID IIDOf<vyMiddleLayer::IFilterItemCollection> = MakeGuid("AEDA939C-22A7-4A19-B879-86CF0E1DCA07");

namespace vyMiddleLayer {
inline constexpr CLSID CLSID_FilterItem = MakeGuid("36B50649-4E30-4C83-B394-765203243A59");
inline constexpr CLSID CLSID_FilterItemCollection = MakeGuid("3683067D-A15B-4DE3-BA00-B939AC8D239A");
inline constexpr char kFilterItemProgId[] = "Brackwater.MiddleLayer.FilterItem";
inline constexpr char kFilterItemCollectionProgId[] = "Brackwater.MiddleLayer.FilterItemCollection";
}  // namespace vyMiddleLayer

VY_DISPATCH_TABLE(vyMiddleLayer::IFilterItem,
                  DispGet<&vyMiddleLayer::IFilterItem::get_JoinType>("JoinType", 1),
                  DispPut<&vyMiddleLayer::IFilterItem::put_JoinType>("JoinType", 1),
                  DispGet<&vyMiddleLayer::IFilterItem::get_PropertyName>("PropertyName", 2),
                  DispPut<&vyMiddleLayer::IFilterItem::put_PropertyName>("PropertyName", 2),
                  DispGet<&vyMiddleLayer::IFilterItem::get_Operation>("Operation", 3),
                  DispPut<&vyMiddleLayer::IFilterItem::put_Operation>("Operation", 3),
                  DispGet<&vyMiddleLayer::IFilterItem::get_Value>("Value", 4),
                  DispPut<&vyMiddleLayer::IFilterItem::put_Value>("Value", 4),
                  DispMethod<&vyMiddleLayer::IFilterItem::Reset>("Reset", 5))

VY_DISPATCH_TABLE(vyMiddleLayer::IFilterItemCollection,
                  DispGet<&vyMiddleLayer::IFilterItemCollection::get_Count>("Count", 2),
                  DispMethod<&vyMiddleLayer::IFilterItemCollection::Remove>("Remove", 4),
                  DispMethod<&vyMiddleLayer::IFilterItemCollection::Clear>("Clear", 5),
                  DispMethod<&vyMiddleLayer::IFilterItemCollection::IsEqualToTemplate>("IsEqualToTemplate", 7)
                      .ResultAs(VT_BOOL),
                  DispGet<&vyMiddleLayer::IFilterItemCollection::get_TemplateXml>("TemplateXml", 8))
