// The commitment change-order detail's interface of Alterwise's type
// library: ICommitmentCODetail (dual), with the class's identity.  In its
// names a change request is a change event.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"

// These declarations are enough for pointers in signatures; code that calls through them needs the
// full definitions.
struct IChangeEventDetail;
struct ICCOTransactionHandler;
namespace vyComUtils {
struct IPairCollection;
}
namespace vyMiddleLayerBusiness {
struct IPersistentObject;
}

// As with the change order, slots follow declaration order, so new members can't be put between
// old ones without breaking callers built against this IID.
struct ICommitmentCODetail : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_CommitmentCOID(LONG* v) = 0;
  virtual HRESULT put_CommitmentCOID(LONG v) = 0;
  // ChangeRequestNumber and ChangeRequestID have no setters; of the change request's identifiers,
  // a caller can write only ChangeRequestDetailID.
  virtual HRESULT get_ChangeRequestNumber(BSTR* v) = 0;
  virtual HRESULT get_ChangeOrderNumber(BSTR* v) = 0;
  virtual HRESULT put_ChangeOrderNumber(BSTR v) = 0;
  virtual HRESULT get_ChangeRequestID(LONG* v) = 0;
  virtual HRESULT get_ChangeRequestDetailID(LONG* v) = 0;
  virtual HRESULT put_ChangeRequestDetailID(LONG v) = 0;
  virtual HRESULT get_ChangeOrderID(LONG* v) = 0;
  virtual HRESULT put_ChangeOrderID(LONG v) = 0;
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT put_Description(BSTR v) = 0;
  virtual HRESULT get_Units(double* v) = 0;
  virtual HRESULT put_Units(double v) = 0;
  virtual HRESULT get_UnitCost(double* v) = 0;
  virtual HRESULT put_UnitCost(double v) = 0;
  virtual HRESULT get_UnitDescription(BSTR* v) = 0;
  virtual HRESULT put_UnitDescription(BSTR v) = 0;
  virtual HRESULT get_TaxGroup(BSTR* v) = 0;
  virtual HRESULT put_TaxGroup(BSTR v) = 0;
  virtual HRESULT get_PreTaxAmount(double* v) = 0;
  virtual HRESULT put_PreTaxAmount(double v) = 0;
  virtual HRESULT get_Tax(double* v) = 0;
  virtual HRESULT put_Tax(double v) = 0;
  virtual HRESULT get_Amount(double* v) = 0;
  virtual HRESULT put_Amount(double v) = 0;
  virtual HRESULT get_QZJobID(LONG* v) = 0;
  virtual HRESULT put_QZJobID(LONG v) = 0;
  // Writable here, while the change order's own JCJobID is read-only. QZJobID is a separate
  // member, so setting one through this interface says nothing about the other.
  virtual HRESULT get_JCJobID(BSTR* v) = 0;
  virtual HRESULT put_JCJobID(BSTR v) = 0;
  virtual HRESULT get_Extra(BSTR* v) = 0;
  virtual HRESULT put_Extra(BSTR v) = 0;
  virtual HRESULT get_CostCode(BSTR* v) = 0;
  virtual HRESULT put_CostCode(BSTR v) = 0;
  virtual HRESULT get_Category(BSTR* v) = 0;
  virtual HRESULT put_Category(BSTR v) = 0;
  // The item's LONG id, distinct from CommitmentItem, the short number that together with
  // Commitment names an item.
  virtual HRESULT get_CommitmentItemID(LONG* v) = 0;
  virtual HRESULT put_CommitmentItemID(LONG v) = 0;
  virtual HRESULT get_Commitment(BSTR* v) = 0;
  virtual HRESULT put_Commitment(BSTR v) = 0;
  virtual HRESULT get_CommitmentItem(short* v) = 0;
  virtual HRESULT put_CommitmentItem(short v) = 0;
  virtual HRESULT get_ReferenceNumber(BSTR* v) = 0;
  virtual HRESULT put_ReferenceNumber(BSTR v) = 0;
  virtual HRESULT get_PriceDate(DATE* v) = 0;
  virtual HRESULT put_PriceDate(DATE v) = 0;
  virtual HRESULT get_Source(BSTR* v) = 0;
  virtual HRESULT put_Source(BSTR v) = 0;
  virtual HRESULT get_SourceNumber(BSTR* v) = 0;
  virtual HRESULT put_SourceNumber(BSTR v) = 0;
  virtual HRESULT get_Reason(BSTR* v) = 0;
  virtual HRESULT put_Reason(BSTR v) = 0;
  virtual HRESULT get_BackCharge(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_BackCharge(VARIANT_BOOL v) = 0;
  virtual HRESULT get_MiscText(BSTR* v) = 0;
  virtual HRESULT put_MiscText(BSTR v) = 0;
  virtual HRESULT get_MiscContact(BSTR* v) = 0;
  virtual HRESULT put_MiscContact(BSTR v) = 0;
  virtual HRESULT get_MiscDate(DATE* v) = 0;
  virtual HRESULT put_MiscDate(DATE v) = 0;
  virtual HRESULT get_MiscList(BSTR* v) = 0;
  virtual HRESULT put_MiscList(BSTR v) = 0;
  virtual HRESULT get_MiscAmount(double* v) = 0;
  virtual HRESULT put_MiscAmount(double v) = 0;
  virtual HRESULT get_LastUsedNonCostedTax(double* v) = 0;
  virtual HRESULT put_LastUsedNonCostedTax(double v) = 0;
  // Despite the name this is a flag, not an amount: PreTaxAmount is the double, and
  // UserPreTaxAmount a VARIANT_BOOL. UserAmount stands beside Amount in the same way.
  virtual HRESULT get_UserPreTaxAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserPreTaxAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserAmount(VARIANT_BOOL v) = 0;

  // Its dispid is 0x26, which is 38 and so follows UserAmount's 37; the table changes from decimal
  // to hexadecimal here. Don't work out later ids by counting members: 0x30 and 0x31 both lie
  // between PersistedChangeRequestDetailID and DoesTaxGroupExist, but only one method is declared
  // there.
  virtual HRESULT SetObjectIdentityProperties() = 0;
  virtual HRESULT CollectTransactionData(ICCOTransactionHandler* handler) = 0;
  // Sets one property by name, whereas PrefillProperties takes a whole collection of pairs.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value) = 0;
  // The caller receives a reference it must release, by the COM rule for out parameters.
  virtual HRESULT get_Parent(vyMiddleLayerBusiness::IPersistentObject** parent) = 0;
  virtual HRESULT put_Parent(vyMiddleLayerBusiness::IPersistentObject* parent) = 0;
  // Takes the same collection type that ICCODPrefiller::GetCCODPrefill hands out, so a mapper's
  // record can be passed straight in. The two flags have the same type, so swapping them still
  // compiles.
  virtual HRESULT PrefillProperties(vyComUtils::IPairCollection* prefill, VARIANT_BOOL onlyIfBlank,
                                    VARIANT_BOOL overwriteReadOnly) = 0;
  // The flag is ignoreBlanks, not the onlyIfBlank of PrefillProperties, and the last argument is
  // an output, so the two calls can't be exchanged one for the other.
  virtual HRESULT PrefillPropertiesOverride(vyComUtils::IPairCollection* prefill, VARIANT_BOOL ignoreBlanks,
                                            VARIANT_BOOL* overrides) = 0;
  virtual HRESULT CommitmentItemPrefill(short* itemNumber) = 0;
  virtual HRESULT get_CILinkExists(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_CILinkExists(VARIANT_BOOL v) = 0;
  virtual HRESULT get_CRLinkExists(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_CRLinkExists(VARIANT_BOOL v) = 0;
  // Read-only and separate from the writable ChangeRequestDetailID, so don't assume that the two
  // are equal.
  virtual HRESULT get_PersistedChangeRequestDetailID(LONG* v) = 0;
  virtual HRESULT RemoveChangeEventDetailLink(IChangeEventDetail* detail) = 0;
  // The tax group comes as a VARIANT, though the TaxGroup property is a BSTR, so a C++ caller has
  // to wrap the string first.
  virtual HRESULT DoesTaxGroupExist(VARIANT taxGroup, VARIANT_BOOL* exists) = 0;
  virtual HRESULT PrefillTaxGroup() = 0;
  // Names the item by commitment and number, the same pair that ICItoCCODMapper::AddCommitmentItem
  // takes.
  virtual HRESULT IsAnyCCODLinkedToCommitmentItem(BSTR commitment, short itemNumber, VARIANT_BOOL* linked) = 0;
  // The number comes first and the id second. Both are integers, so swapped arguments compile and
  // the id is narrowed: 70000 would arrive as the short 4464.
  virtual HRESULT UpdateCommitmentItemLinks(short itemNumber, LONG itemId) = 0;
  virtual HRESULT SetAfterTaxAmount(double amount) = 0;
  virtual HRESULT SetObjectAddedToSetFlag() = 0;
  // Has no row in the dispatch table, where 0x38 is left free between 0x37 and 0x39.
  virtual HRESULT AddContactsToJobContactCollection(IUnknown* job) = 0;
  virtual HRESULT DoesTaxGroupExistIfChanged(VARIANT taxGroup, VARIANT_BOOL* exists) = 0;
  virtual HRESULT ContainsValidTaxGroup(VARIANT_BOOL* valid) = 0;
  virtual HRESULT RefreshLinkedDocumentNumbers() = 0;
  // Takes the same kind of collection as PrefillProperties, so a caller can ask with the record it
  // is about to apply.
  virtual HRESULT WillPrefillOverwriteExistingData(vyComUtils::IPairCollection* prefill, VARIANT_BOOL* overwrites) = 0;
};

// Clients ask for the interface by this value, so a change to the member order calls for a new
// interface, not an edit under the same IID.
template <> inline constexpr IID IIDOf<ICommitmentCODetail> = MakeGuid("89B1E8C4-5C9E-41DA-9DF8-8741EB26017E");
inline constexpr CLSID CLSID_CommitmentCODetail = MakeGuid("8DB6AEAA-C1C2-4821-9EFF-BBD41106FBF6");

// The detail's categories: a detail loaded only to be linked.
enum QZCommitmentCODetailCategories : long {
  // Starts at 1, so zero names no category.
  qzCCODLimitedForLinking = 1,
};

// Pairs get and put rows under one name and dispid, as the change order's macro does. The result
// type comes from the accessor's own type, so it suits strings, doubles, LONGs and the short
// CommitmentItem; dates are written out to add VT_DATE.
#define CCOD_DISP_PROPERTY(Name, Id) \
  DispGet<&ICommitmentCODetail::get_##Name>(#Name, Id), DispPut<&ICommitmentCODetail::put_##Name>(#Name, Id)
// VARIANT_BOOL is a typedef of short, so by C++ type a flag looks just like CommitmentItem.
// ResultAs(VT_BOOL) on the getter makes a script see a Boolean and not the number -1. The setter
// needs no such mark, as it returns no value.
#define CCOD_DISP_FLAG(Name, Id)                                                  \
  DispGet<&ICommitmentCODetail::get_##Name>(#Name, Id).ResultAs(VT_BOOL), \
      DispPut<&ICommitmentCODetail::put_##Name>(#Name, Id)

// Members whose arguments a VARIANT cannot carry (the services' own
// interfaces) are reached through the vtable only.
VY_DISPATCH_TABLE(ICommitmentCODetail,
    CCOD_DISP_PROPERTY(ID, 1), CCOD_DISP_PROPERTY(CommitmentCOID, 2),
    DispGet<&ICommitmentCODetail::get_ChangeRequestNumber>("ChangeRequestNumber", 3),
    CCOD_DISP_PROPERTY(ChangeOrderNumber, 4),
    DispGet<&ICommitmentCODetail::get_ChangeRequestID>("ChangeRequestID", 5),
    CCOD_DISP_PROPERTY(ChangeRequestDetailID, 6), CCOD_DISP_PROPERTY(ChangeOrderID, 7),
    CCOD_DISP_PROPERTY(Description, 8), CCOD_DISP_PROPERTY(Units, 9), CCOD_DISP_PROPERTY(UnitCost, 10),
    CCOD_DISP_PROPERTY(UnitDescription, 11), CCOD_DISP_PROPERTY(TaxGroup, 12), CCOD_DISP_PROPERTY(PreTaxAmount, 13),
    CCOD_DISP_PROPERTY(Tax, 14), CCOD_DISP_PROPERTY(Amount, 15), CCOD_DISP_PROPERTY(QZJobID, 16),
    CCOD_DISP_PROPERTY(JCJobID, 17), CCOD_DISP_PROPERTY(Extra, 18), CCOD_DISP_PROPERTY(CostCode, 19),
    CCOD_DISP_PROPERTY(Category, 20), CCOD_DISP_PROPERTY(CommitmentItemID, 21), CCOD_DISP_PROPERTY(Commitment, 22),
    CCOD_DISP_PROPERTY(CommitmentItem, 23), CCOD_DISP_PROPERTY(ReferenceNumber, 24),
    DispGet<&ICommitmentCODetail::get_PriceDate>("PriceDate", 25).ResultAs(VT_DATE),
    DispPut<&ICommitmentCODetail::put_PriceDate>("PriceDate", 25), CCOD_DISP_PROPERTY(Source, 26),
    CCOD_DISP_PROPERTY(SourceNumber, 27), CCOD_DISP_PROPERTY(Reason, 28), CCOD_DISP_FLAG(BackCharge, 29),
    CCOD_DISP_PROPERTY(MiscText, 30), CCOD_DISP_PROPERTY(MiscContact, 31),
    DispGet<&ICommitmentCODetail::get_MiscDate>("MiscDate", 32).ResultAs(VT_DATE),
    DispPut<&ICommitmentCODetail::put_MiscDate>("MiscDate", 32), CCOD_DISP_PROPERTY(MiscList, 33),
    CCOD_DISP_PROPERTY(MiscAmount, 34), CCOD_DISP_PROPERTY(LastUsedNonCostedTax, 35),
    CCOD_DISP_FLAG(UserPreTaxAmount, 36), CCOD_DISP_FLAG(UserAmount, 37),
    DispMethod<&ICommitmentCODetail::SetObjectIdentityProperties>("SetObjectIdentityProperties", 0x26),
    DispMethod<&ICommitmentCODetail::PrefillProperty>("PrefillProperty", 0x28),
    DispMethod<&ICommitmentCODetail::CommitmentItemPrefill>("CommitmentItemPrefill", 0x2c),
    CCOD_DISP_FLAG(CILinkExists, 0x2d), CCOD_DISP_FLAG(CRLinkExists, 0x2e),
    DispGet<&ICommitmentCODetail::get_PersistedChangeRequestDetailID>("PersistedChangeRequestDetailID", 0x2f),
    DispMethod<&ICommitmentCODetail::DoesTaxGroupExist>("DoesTaxGroupExist", 0x32).ResultAs(VT_BOOL),
    DispMethod<&ICommitmentCODetail::PrefillTaxGroup>("PrefillTaxGroup", 0x33),
    DispMethod<&ICommitmentCODetail::IsAnyCCODLinkedToCommitmentItem>("IsAnyCCODLinkedToCommitmentItem", 0x34)
        .ResultAs(VT_BOOL),
    DispMethod<&ICommitmentCODetail::UpdateCommitmentItemLinks>("UpdateCommitmentItemLinks", 0x35),
    DispMethod<&ICommitmentCODetail::SetAfterTaxAmount>("SetAfterTaxAmount", 0x36),
    DispMethod<&ICommitmentCODetail::SetObjectAddedToSetFlag>("SetObjectAddedToSetFlag", 0x37),
    DispMethod<&ICommitmentCODetail::DoesTaxGroupExistIfChanged>("DoesTaxGroupExistIfChanged", 0x39).ResultAs(VT_BOOL),
    DispMethod<&ICommitmentCODetail::ContainsValidTaxGroup>("ContainsValidTaxGroup", 0x3a).ResultAs(VT_BOOL),
    DispMethod<&ICommitmentCODetail::RefreshLinkedDocumentNumbers>("RefreshLinkedDocumentNumbers", 0x3b))

#undef CCOD_DISP_PROPERTY
#undef CCOD_DISP_FLAG
