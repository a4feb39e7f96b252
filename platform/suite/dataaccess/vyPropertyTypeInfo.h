// Property type information: what the data dictionary says about the column
// behind a business property (its kind, size, decimals, choice items or
// lookup list), collections of it, and the lookup-list service that gives a
// lookup field its list of texts and, as the suite's control file, a custom
// list's default text.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyMiddleLayerLib.h"
#include "suite/dataaccess/vyStringCollection.h"

namespace vyMiddleLayer {

struct IPropertyTypeInfo : IDispatch {
  virtual HRESULT get_PropertyName(BSTR* name) = 0;
  virtual HRESULT put_PropertyName(BSTR name) = 0;
  // The converter type code of the property's column policy.
  virtual HRESULT get_TypeCode(long* code) = 0;
  virtual HRESULT put_TypeCode(long code) = 0;
  // The field definition, in the order the dictionary declares it.
  virtual HRESULT get_FieldType(short* type) = 0;
  virtual HRESULT put_FieldType(short type) = 0;
  virtual HRESULT get_Length(short* length) = 0;
  virtual HRESULT put_Length(short length) = 0;
  virtual HRESULT get_Decimals(short* decimals) = 0;
  virtual HRESULT put_Decimals(short decimals) = 0;
  virtual HRESULT get_Digits(short* digits) = 0;
  virtual HRESULT put_Digits(short digits) = 0;
  virtual HRESULT get_Real(VARIANT_BOOL* real) = 0;
  virtual HRESULT put_Real(VARIANT_BOOL real) = 0;
  virtual HRESULT get_LookupId(short* lookupId) = 0;
  virtual HRESULT put_LookupId(short lookupId) = 0;
  virtual HRESULT get_ItemCount(short* count) = 0;
  virtual HRESULT put_ItemCount(short count) = 0;
  virtual HRESULT get_Width(short* width) = 0;
  virtual HRESULT put_Width(short width) = 0;
  virtual HRESULT get_AccessMask(short* mask) = 0;
  virtual HRESULT put_AccessMask(short mask) = 0;
  virtual HRESULT get_LongText(VARIANT_BOOL* longText) = 0;
  virtual HRESULT put_LongText(VARIANT_BOOL longText) = 0;
  virtual HRESULT get_UserDefined(VARIANT_BOOL* userDefined) = 0;
  virtual HRESULT put_UserDefined(VARIANT_BOOL userDefined) = 0;
  // The texts a choice or lookup field offers (null when it offers none).
  virtual HRESULT get_List(vyComUtils::IStringCollection** list) = 0;
  virtual HRESULT putref_List(vyComUtils::IStringCollection* list) = 0;
};

// The extended attributes of the field definition.
struct IPropertyTypeInfoEx : IDispatch {
  virtual HRESULT get_Description(BSTR* description) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  virtual HRESULT get_OwnerKind(short* kind) = 0;
  virtual HRESULT put_OwnerKind(short kind) = 0;
  virtual HRESULT get_OwnerRecord(short* table) = 0;
  virtual HRESULT put_OwnerRecord(short table) = 0;
  virtual HRESULT get_Deleted(short* deleted) = 0;
  virtual HRESULT put_Deleted(short deleted) = 0;
};

struct IPropertyTypeInfoCollection : IDispatch {
  // E_INVALIDARG for an index out of range.
  virtual HRESULT Item(long index, IPropertyTypeInfo** info) = 0;
  virtual HRESULT get_Count(long* count) = 0;
  // Appends the object itself (not a copy); E_INVALIDARG for null.
  virtual HRESULT Add(IPropertyTypeInfo* info, long* index) = 0;
  // The first object of a property; S_FALSE and null when there is none.
  virtual HRESULT Find(BSTR propertyName, IPropertyTypeInfo** info) = 0;
};

// The lists of lookup fields, which the suite also calls its custom lists.
// It works on the data folder of the data connection it is given
// (IRequireDataConnection), or the process's one without a connection.
struct ILookupListService : IDispatch {
  // VARIANT_TRUE once it has a connected data connection.
  virtual HRESULT get_IsReady(VARIANT_BOOL* ready) = 0;
  // A new string collection with the list's texts in order (empty for a
  // list that holds none).  E_FAIL when the service is not ready.
  virtual HRESULT GetList(long lookupId, vyComUtils::IStringCollection** list) = 0;
  // The text a new record gets for a field of the custom list: the list's
  // first text (empty for a list that holds none).  Needs the control file
  // open (IControlFile): E_FAIL before; E_INVALIDARG for a number the data
  // folder has no list of; both with error info.
  virtual HRESULT GetDefaultText(long listNumber, BSTR* text) = 0;
};

// The same object as the suite's control file: opened, its custom lists are
// read through ILookupListService, and it is closed when the work ends.
struct IControlFile : IDispatch {
  // Mode 0 opens it for reading (the only mode it has; E_INVALIDARG for
  // another).  `opened` is VARIANT_FALSE when the data folder does not exist.
  virtual HRESULT Open(short mode, VARIANT_BOOL* opened) = 0;
  // S_OK; S_FALSE when it was not open.
  virtual HRESULT Close() = 0;
};

}  // namespace vyMiddleLayer

template <> inline constexpr IID IIDOf<vyMiddleLayer::IPropertyTypeInfo> = MakeGuid("B9CC72EB-245A-4F8E-A151-FCCB74226CE3");
template <> inline constexpr IID IIDOf<vyMiddleLayer::IPropertyTypeInfoEx> = MakeGuid("75692B37-E915-4A30-BDED-D0BFC4CD1709");
template <> inline constexpr IID IIDOf<vyMiddleLayer::IPropertyTypeInfoCollection> = MakeGuid("D99A627B-184F-4EB7-B998-9335AD0B7327");
template <> inline constexpr IID IIDOf<vyMiddleLayer::ILookupListService> = MakeGuid("48104656-CF91-4F68-B404-AD3A6C0D6DCE");
template <> inline constexpr IID IIDOf<vyMiddleLayer::IControlFile> = MakeGuid("0837675A-5130-4963-BD4F-E2B655E2CD05");

namespace vyMiddleLayer {
inline constexpr CLSID CLSID_PropertyTypeInfo = MakeGuid("7821840A-B2AD-466C-9EBB-0D3A2954C5D6");
inline constexpr CLSID CLSID_PropertyTypeInfoCollection = MakeGuid("CD7452DA-01FF-44D9-BCE3-D6965DDEBCE5");
inline constexpr CLSID CLSID_LookupListService = MakeGuid("D9B18ACF-5B8C-496B-9130-6FC69CC7E42D");
inline constexpr char kPropertyTypeInfoProgId[] = "Brackwater.MiddleLayer.PropertyTypeInfo";
inline constexpr char kPropertyTypeInfoCollectionProgId[] = "Brackwater.MiddleLayer.PropertyTypeInfoCollection";
inline constexpr char kLookupListServiceProgId[] = "Brackwater.MiddleLayer.LookupListService";
// The name callers use for the same class as the suite's control file.
inline constexpr char kControlFileProgId[] = "vyOrmoControlFile.ControlFile";
// Lookup lists live in this file of the data folder: one group per lookup id
// ([12]), its texts as the keys 1, 2, ... in order.
inline constexpr char kLookupListFile[] = "lookuplists.ini";
}  // namespace vyMiddleLayer

VY_DISPATCH_TABLE(vyMiddleLayer::IPropertyTypeInfo,
                  DispGet<&vyMiddleLayer::IPropertyTypeInfo::get_PropertyName>("PropertyName", 1),
                  DispGet<&vyMiddleLayer::IPropertyTypeInfo::get_TypeCode>("TypeCode", 2),
                  DispGet<&vyMiddleLayer::IPropertyTypeInfo::get_FieldType>("FieldType", 3),
                  DispGet<&vyMiddleLayer::IPropertyTypeInfo::get_Length>("Length", 4),
                  DispGet<&vyMiddleLayer::IPropertyTypeInfo::get_Decimals>("Decimals", 5),
                  DispGet<&vyMiddleLayer::IPropertyTypeInfo::get_LookupId>("LookupId", 8),
                  DispGet<&vyMiddleLayer::IPropertyTypeInfo::get_ItemCount>("ItemCount", 9))

VY_DISPATCH_TABLE(vyMiddleLayer::IPropertyTypeInfoEx,
                  DispGet<&vyMiddleLayer::IPropertyTypeInfoEx::get_Description>("Description", 1))

VY_DISPATCH_TABLE(vyMiddleLayer::IPropertyTypeInfoCollection,
                  DispGet<&vyMiddleLayer::IPropertyTypeInfoCollection::get_Count>("Count", 2))

VY_DISPATCH_TABLE(vyMiddleLayer::ILookupListService,
                  DispGet<&vyMiddleLayer::ILookupListService::get_IsReady>("IsReady", 1).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayer::ILookupListService::GetDefaultText>("GetDefaultText", 3))

VY_DISPATCH_TABLE(vyMiddleLayer::IControlFile,
                  DispMethod<&vyMiddleLayer::IControlFile::Open>("Open", 1).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayer::IControlFile::Close>("Close", 2))
