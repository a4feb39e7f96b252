// Property type information, its collection, the lookup-list service and the
// transaction-group initializer of the suite's middle layer.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/dataaccess/dispatchby.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/registration.h"
#include "suite/vyFactoryManager.h"
#include "suite/requireconnection.h"

#include <QString>
#include <vector>

// Holds what its setters are given; the getters answer it.
class CPropertyTypeInfo
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CPropertyTypeInfo, &vyMiddleLayer::CLSID_PropertyTypeInfo>,
      public IDispatchImpl<vyMiddleLayer::IPropertyTypeInfo, &IIDOf<vyMiddleLayer::IPropertyTypeInfo>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer>,
      public IDispatchImpl<vyMiddleLayer::IPropertyTypeInfoEx, &IIDOf<vyMiddleLayer::IPropertyTypeInfoEx>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer> {
 public:
  // The class has two dual interfaces and so two IDispatch bases; the second entry of the
  // interface map names IPropertyTypeInfo as the one that answers a query for IDispatch, which a
  // plain cast could not decide.
  VY_SUITE_CLASS_REGISTRATION(vyMiddleLayer::CLSID_PropertyTypeInfo, vyMiddleLayer::kPropertyTypeInfoProgId,
                              "Property Type Information")
  VY_COM_INTERFACES(CPropertyTypeInfo, VY_COM_ENTRY(vyMiddleLayer::IPropertyTypeInfo),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayer::IPropertyTypeInfoEx))

#define VY_TYPE_INFO_VALUE(Name, Type, member)                     \
  HRESULT get_##Name(Type* value) override {                       \
    if (!value) return E_POINTER;                                  \
    *value = member;                                               \
    return S_OK;                                                   \
  }                                                                \
  HRESULT put_##Name(Type value) override {                        \
    member = value;                                                \
    return S_OK;                                                   \
  }
  VY_TYPE_INFO_VALUE(TypeCode, long, typeCode_)
  VY_TYPE_INFO_VALUE(FieldType, short, fieldType_)
  VY_TYPE_INFO_VALUE(Length, short, length_)
  VY_TYPE_INFO_VALUE(Decimals, short, decimals_)
  VY_TYPE_INFO_VALUE(Digits, short, digits_)
  VY_TYPE_INFO_VALUE(Real, VARIANT_BOOL, real_)
  VY_TYPE_INFO_VALUE(LookupId, short, lookupId_)
  VY_TYPE_INFO_VALUE(ItemCount, short, itemCount_)
  VY_TYPE_INFO_VALUE(Width, short, width_)
  VY_TYPE_INFO_VALUE(AccessMask, short, accessMask_)
  VY_TYPE_INFO_VALUE(LongText, VARIANT_BOOL, longText_)
  VY_TYPE_INFO_VALUE(UserDefined, VARIANT_BOOL, userDefined_)
  VY_TYPE_INFO_VALUE(OwnerKind, short, ownerKind_)
  VY_TYPE_INFO_VALUE(OwnerRecord, short, ownerRecord_)
  VY_TYPE_INFO_VALUE(Deleted, short, deleted_)
#undef VY_TYPE_INFO_VALUE

  HRESULT get_PropertyName(BSTR* name) override { return name_.CopyTo(name); }
  HRESULT put_PropertyName(BSTR name) override { return SetText(name_, name); }
  HRESULT get_Description(BSTR* description) override { return description_.CopyTo(description); }
  HRESULT put_Description(BSTR description) override { return SetText(description_, description); }
  // The caller gets a reference to the very collection that was put, not a copy, so texts it adds
  // show up for other holders too.
  HRESULT get_List(vyComUtils::IStringCollection** list) override {
    if (!list) return E_POINTER;
    return list_.CopyTo(list);
  }
  // Assigning the smart pointer takes a reference to the new list and drops the one to the old;
  // null simply clears it.
  HRESULT putref_List(vyComUtils::IStringCollection* list) override {
    list_ = list;
    return S_OK;
  }

  VY_DISPATCH_BY(vyMiddleLayer::IPropertyTypeInfo)

 private:
  // Copies the text and spots a failed allocation: the assignment itself returns no HRESULT, so a
  // non-null text that leaves the target null is read as out of memory. A null text is valid and
  // stays null.
  static HRESULT SetText(CComBSTR& target, BSTR text) {
    target = text;
    return text && !target ? E_OUTOFMEMORY : S_OK;
  }

  CComBSTR name_;
  // The numbers are stored as given, with no range check and no comparison with each other: a
  // Decimals of 5 beside a Length of 2 is answered back unchanged.
  long typeCode_ = 0;
  short fieldType_ = 0;
  short length_ = 0;
  short decimals_ = 0;
  short digits_ = 0;
  // Kept as the raw VARIANT_BOOL, so a caller that puts 1 reads back 1 and not VARIANT_TRUE, which
  // is -1.
  VARIANT_BOOL real_ = VARIANT_FALSE;
  short lookupId_ = 0;
  short itemCount_ = 0;
  short width_ = 0;
  short accessMask_ = 0;
  VARIANT_BOOL longText_ = VARIANT_FALSE;
  VARIANT_BOOL userDefined_ = VARIANT_FALSE;
  CComPtr<vyComUtils::IStringCollection> list_;
  CComBSTR description_;
  short ownerKind_ = 0;
  short ownerRecord_ = 0;
  short deleted_ = 0;
};

// Keeps type records in the order they were added and finds them by position or by name. Nothing
// is removed or moved, so an index that Add returned stays valid as long as the collection lives.
// CComSingleThreadModel counts references without interlocking, so an object belongs to one
// thread.
class CPropertyTypeInfoCollection
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CPropertyTypeInfoCollection, &vyMiddleLayer::CLSID_PropertyTypeInfoCollection>,
      public IDispatchImpl<vyMiddleLayer::IPropertyTypeInfoCollection,
                           &IIDOf<vyMiddleLayer::IPropertyTypeInfoCollection>, &vyMiddleLayer::LIBID_vyMiddleLayer> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyMiddleLayer::CLSID_PropertyTypeInfoCollection,
                              vyMiddleLayer::kPropertyTypeInfoCollectionProgId, "Property Type Information Collection")
  VY_COM_INTERFACES(CPropertyTypeInfoCollection, VY_COM_ENTRY(vyMiddleLayer::IPropertyTypeInfoCollection),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IPropertyTypeInfoCollection))

  HRESULT Item(long index, vyMiddleLayer::IPropertyTypeInfo** info) override;
  HRESULT get_Count(long* count) override;
  HRESULT Add(vyMiddleLayer::IPropertyTypeInfo* info, long* index) override;
  // The name is compared with its case: after adding Amount, a search for amount gives S_FALSE and
  // null.
  HRESULT Find(BSTR propertyName, vyMiddleLayer::IPropertyTypeInfo** info) override;

 private:
  // Holds no null entry, since Add refuses one; Find relies on that when it calls into the entries
  // unchecked.
  std::vector<CComPtr<vyMiddleLayer::IPropertyTypeInfo>> infos_;
};

// Lists of lookup fields, read from the lookup-list file of the data folder
// of the connection it is given.  The suite's control file is this class too
// (its second ProgID): opened, it answers a custom list's default text from
// the same file, so the lists have one store.
class CLookupListService
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CLookupListService, &vyMiddleLayer::CLSID_LookupListService>,
      public IDispatchImpl<vyMiddleLayer::ILookupListService, &IIDOf<vyMiddleLayer::ILookupListService>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer>,
      public IDispatchImpl<vyMiddleLayer::IControlFile, &IIDOf<vyMiddleLayer::IControlFile>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer>,
      public vysuite::RequireDataConnectionImpl {
 public:
  // Passes two ProgIDs, so an object created under either name is this class;
  // VY_SUITE_CLASS_REGISTRATION, as used above, is given one.
  static QString GetRegistryScript() {
    return vysuite::ClassRegistryScript({&vyMiddleLayer::CLSID_LookupListService,
                                         vyMiddleLayer::kLookupListServiceProgId, "Lookup List Service", nullptr,
                                         vyMiddleLayer::kControlFileProgId});
  }
  VY_COM_INTERFACES(CLookupListService, VY_COM_ENTRY(vyMiddleLayer::ILookupListService),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::ILookupListService),
                    VY_COM_ENTRY(vyMiddleLayer::IControlFile),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT get_IsReady(VARIANT_BOOL* ready) override;
  // Needs a connection that reports itself connected, otherwise E_FAIL. A successful call gives a
  // new collection, so changing it does not touch the stored list.
  HRESULT GetList(long lookupId, vyComUtils::IStringCollection** list) override;
  // Works from the folder that Open remembered and does not ask whether the connection is still
  // up. List numbers start at 1; with the file open, 0 and below give E_INVALIDARG.
  HRESULT GetDefaultText(long listNumber, BSTR* text) override;
  HRESULT Open(short mode, VARIANT_BOOL* opened) override;
  // S_FALSE when nothing was open, so a second Close is allowed and changes nothing.
  HRESULT Close() override;

  VY_DISPATCH_BY(vyMiddleLayer::ILookupListService)

 private:
  // True only when a connection has been set and answers VARIANT_TRUE itself; a failing
  // get_IsConnected counts as not ready.
  bool IsReady() const;

  // Fixed at Open, so a connection given later does not change which folder GetDefaultText reads
  // until the file is opened again.
  QString openFolder_;  // the data folder while the control file is open; empty when closed
};

// Carries one transaction-group number to objects that ask for it. InitObject hands over this
// object and not the number, so a receiver that keeps it reads the current group, including one
// set by a later put_TransactionGroup.
class CTransactionGroupInitializer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTransactionGroupInitializer, &vyTransactionGroup::CLSID_TransactionGroupInitializer>,
      public IDispatchImpl<vyTransactionGroup::ITransactionGroupInitializer,
                           &IIDOf<vyTransactionGroup::ITransactionGroupInitializer>>,
      public vyFactoryManager::IObjectInitializer {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyTransactionGroup::CLSID_TransactionGroupInitializer,
                              vyTransactionGroup::kTransactionGroupInitializerProgId, "Transaction Group Initializer")
  VY_COM_INTERFACES(CTransactionGroupInitializer, VY_COM_ENTRY(vyTransactionGroup::ITransactionGroupInitializer),
                    VY_COM_ENTRY2(IDispatch, vyTransactionGroup::ITransactionGroupInitializer),
                    VY_COM_ENTRY(vyFactoryManager::IObjectInitializer))

  HRESULT get_TransactionGroup(short* group) override;
  // Negative numbers give E_INVALIDARG and leave the former group in force.
  HRESULT put_TransactionGroup(short group) override;
  // Hands itself to an object that takes a transaction-group initializer;
  // S_OK also for an object that takes none.
  HRESULT InitObject(IUnknown* object) override;

 private:
  // Starts at 0 and cannot become negative, as put_TransactionGroup is the sole writer.
  short group_ = 0;
};
