// The detail's vendor and commitment as job costing knows them: the
// address-book entry that stands for the vendor contact, its payables
// vendor, the commitment (purchase order or subcontract) that covers the
// line, and whether the job has purchase orders or subcontracts with that
// vendor, which routes a lump-sum quote to material or subcontract.  The
// vendor and the commitment are kept in step: a commitment brings its vendor
// to a line without one, and a vendor picks its only commitment on the job.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/JobCostKeys.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/framework/MethodGuard.h"
#include "com/bstr.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qztiming.h"
#include "core/contacts/xmldocuments.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyAPVendor.h"
#include "suite/vyAddressBook.h"
#include "vyDataAccess.h"

namespace {

using namespace changeevents::policies;
using changeevents::LoadByKey;
using changeevents::MakeKey;

constexpr char kChangeEventDetailVendorSource[] = "changeeventdetailvendor";
// The kind of address-book entry that stands for another (a person of a
// company): its related entry is the vendor.
constexpr long kRelatedEntryKind = 2;

using changeevents::Name;

QString FirstContactId(const QString& xml, QString* name = nullptr) {
  CContactsXML contacts;
  QString id;
  QString ignored;
  if (!contacts.LoadXML(xml) || !contacts.GetContact(0, &id, name ? name : &ignored)) return QString();
  return id;
}

QString FirstContactId(BSTR xml) { return FirstContactId(QStringFromBSTR(xml)); }

// A contacts list of one contact.
HRESULT OneContactXml(const QString& id, const QString& name, BSTR* xml) {
  CContactsXML contacts;
  contacts.AddContact(id, name);
  const std::optional<QString> text = contacts.GetXML();
  if (!text) return E_FAIL;
  *xml = SysAllocStringFromQString(*text);
  return S_OK;
}

// The filter of the commitments of one job, extra and payables vendor.
HRESULT CommitmentFilter(std::initializer_list<std::pair<const char*, BSTR>> values,
                         CComPtr<vyMiddleLayer::IFilterItemCollection>& filter) {
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter);
  if (FAILED(hr)) return hr;
  long join = vyMiddleLayer::FILTER_JOIN_FIRST;
  for (const auto& [name, value] : values) {
    CComPtr<vyMiddleLayer::IFilterItem> item;
    hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item);
    if (SUCCEEDED(hr)) hr = item->put_JoinType(join);
    if (SUCCEEDED(hr)) hr = item->put_PropertyName(Name(name));
    if (SUCCEEDED(hr)) hr = item->put_Operation(kFilterEquals);
    if (SUCCEEDED(hr)) hr = item->put_Value(CComVariant(value ? value : CComBSTR(QString()).m_str));
    long index = -1;
    if (SUCCEEDED(hr)) hr = filter->Add(item, &index);
    if (FAILED(hr)) return hr;
    if (index == -1) return E_FAIL;
    join = vyMiddleLayer::FILTER_JOIN_AND;
  }
  return S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// The address-book entry and payables vendor of a contact.

HRESULT CChangeEventDetail::_VerifyVendorContact(BSTR contacts, BSTR* verified) {
  const qzTiming timing("CChangeEventDetail::_VerifyVendorContact", kChangeEventDetailVendorSource);
  *verified = SysAllocString(contacts);
  const QString id = FirstContactId(contacts);
  CComPtr<vyAddressBook::IContact> entry;
  if (FAILED(qzAddressBookInterface::Instance()->GetContact(id, entry, true))) return E_FAIL;
  if (!entry) return S_OK;
  long kind = 0;
  CComBSTR relatedId;
  CComBSTR relatedName;
  if (FAILED(entry->get_Type(&kind)) || kind != kRelatedEntryKind) return S_OK;
  if (FAILED(entry->get_RelatedID(&relatedId)) || relatedId.Length() == 0) return S_OK;
  (void)entry->get_RelatedName(&relatedName);
  CComBSTR related;
  if (FAILED(OneContactXml(relatedId.ToQString(), relatedName.ToQString(), &related))) return S_OK;
  SysFreeString(*verified);
  *verified = related.Detach();
  return S_OK;
}

// The payables vendor object, made on first use and kept; S_OK without one
// when payables cannot make it.
HRESULT CChangeEventDetail::PayablesVendor(CComPtr<IUnknown>& vendor) {
  if (!payablesVendor_) {
    CComPtr<vyAPBusiness::IAPVendor> made;
    if (FAILED(changeevents::CreateChild(GetFactoryManager(), vyAPBusiness::CLSID_APVendor, made))) return S_OK;
    payablesVendor_ = made;
  }
  vendor = payablesVendor_;
  return S_OK;
}

HRESULT CChangeEventDetail::_GetAPVendorID(BSTR contacts, BSTR* vendor) {
  const qzTiming timing("CChangeEventDetail::_GetAPVendorID", kChangeEventDetailVendorSource);
  *vendor = SysAllocString(u"");
  if (FirstContactId(contacts).isEmpty()) return S_OK;
  CComPtr<IUnknown> object;
  ThrowIfFailed(PayablesVendor(object));
  CComQIPtr<vyAPBusiness::IAPVendor> vendors(object.p);
  if (!vendors) return S_OK;
  CComBSTR verified;
  ThrowIfFailed(_VerifyVendorContact(contacts, &verified));
  const CComBSTR contact(FirstContactId(verified));
  CComBSTR found;
  VARIANT_BOOL exists = VARIANT_FALSE;
  ThrowIfFailed(vendors->FindByContact(contact, &found, &exists));
  if (exists != VARIANT_TRUE) return S_OK;
  SysFreeString(*vendor);
  *vendor = found.Detach();
  return S_OK;
}

// The contacts list of a payables vendor's address-book entry; empty for a
// vendor payables does not know.
HRESULT CChangeEventDetail::_GetABIDFromAPVendor(BSTR vendor, BSTR* contacts) {
  const qzTiming timing("CChangeEventDetail::_GetABIDFromAPVendor", kChangeEventDetailVendorSource);
  *contacts = SysAllocString(u"");
  CComPtr<IUnknown> object;
  ThrowIfFailed(PayablesVendor(object));
  CComQIPtr<vyAPBusiness::IAPVendor> typed(object.p);
  if (!typed) return S_OK;
  CComVariant key;
  HRESULT hr = MakeKey({{L"ID", vendor}}, &key);
  if (FAILED(hr)) return hr;
  if (LoadByKey(object, key) != S_OK) return S_OK;
  CComBSTR id;
  if (FAILED(hr = typed->get_ContactID(&id))) return hr;
  if (id.Length() == 0) return S_OK;
  const QString contact = id.ToQString();
  CComBSTR xml;
  if (FAILED(hr = OneContactXml(contact, qzAddressBookInterface::Instance()->GetName(contact), &xml))) return hr;
  SysFreeString(*contacts);
  *contacts = xml.Detach();
  return S_OK;
}

// ---------------------------------------------------------------------------
// The commitment.

HRESULT CChangeEventDetail::LoadCommitmentVendor(BSTR commitment, BSTR* vendor) {
  *vendor = nullptr;
  HRESULT hr = S_OK;
  if (!commitment_ && FAILED(hr = CreateObjectByProgId(Costrail::kJCCommitmentProgId, &commitment_.p))) return hr;
  CComVariant key;
  if (FAILED(hr = MakeKey({{L"CommitmentID", commitment}}, &key))) return hr;
  if (FAILED(hr = LoadByKey(commitment_, key)) || hr == S_FALSE) return hr;
  CComQIPtr<Costrail::IJCCommitment> typed(commitment_.p);
  if (!typed) return E_NOINTERFACE;
  return typed->get_VendorID(vendor);
}

// The contacts list of the commitment's vendor; empty for a commitment job
// cost does not know.
HRESULT CChangeEventDetail::CommitmentVendorContact(BSTR commitment, BSTR* contacts) {
  *contacts = SysAllocString(u"");
  CComBSTR vendor;
  const HRESULT hr = LoadCommitmentVendor(commitment, &vendor);
  if (hr != S_OK) return hr;
  SysFreeString(*contacts);
  *contacts = nullptr;
  return _GetABIDFromAPVendor(vendor, contacts);
}

// The vendor's one commitment on the line's job and extra; empty when it
// has none or several.
HRESULT CChangeEventDetail::OnlyCommitmentOfVendor(BSTR vendor, BSTR* commitment) {
  CComPtr<vyMiddleLayer::IPersistentObjectSet> commitments;
  HRESULT hr = changeevents::CreateChild(GetFactoryManager(), Costrail::CLSID_JCCommitmentContainer, commitments);
  if (FAILED(hr)) return hr;
  CComBSTR job, extra;
  ThrowIfFailed(changeevents::StoredValue<Text>(*this, "JCJobID", &job));
  ThrowIfFailed(changeevents::StoredValue<Text>(*this, "Extra", &extra));
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  if (FAILED(hr = CommitmentFilter({{"Job", job}, {"Extra", extra}, {"Vendor", vendor}}, filter))) return hr;
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(commitments.p);
  if (!filtering) return E_NOINTERFACE;
  if (FAILED(hr = filtering->put_Filter(filter))) return hr;
  int found = 0;
  CComBSTR only;
  hr = changeevents::WalkMembers(commitments, [&](vyMiddleLayer::IPersistentObject* member) -> HRESULT {
    if (++found > 1) return S_FALSE;
    CComQIPtr<Costrail::IJCCommitment> typed(member);
    return typed ? typed->get_CommitmentID(&only) : E_NOINTERFACE;
  });
  if (FAILED(hr)) return hr;
  if (found == 1) *commitment = only.Detach();
  return S_OK;
}

HRESULT CChangeEventDetail::_GetOnlyCommitmentIDForVendorAndJob(BSTR contacts, BSTR* commitment) {
  const qzTiming timing("CChangeEventDetail::_GetOnlyCommitmentIDForVendorAndJob", kChangeEventDetailVendorSource);
  *commitment = SysAllocString(u"");
  if (SysStringLen(contacts) == 0) return S_OK;
  CComBSTR vendor;
  ThrowIfFailed(_GetAPVendorID(contacts, &vendor));
  (void)UpdateValue(Name("APVendorID"), CComVariant(vendor));
  if (vendor.Length() == 0) return S_OK;
  CComBSTR only;
  const HRESULT hr = OnlyCommitmentOfVendor(vendor, &only);
  if (FAILED(hr) || only.Length() == 0) return hr;
  SysFreeString(*commitment);
  *commitment = only.Detach();
  return S_OK;
}

// The commitment's rule refuses one of another vendor; on a line without a
// vendor the commitment's vendor becomes the line's.
HRESULT CChangeEventDetail::put_CommittmentNumber(BSTR number) {
  const qzTiming timing("CChangeEventDetail::put_CommittmentNumber", kChangeEventDetailVendorSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::put_CommittmentNumber()", [&] {
    const CComBSTR key = Name("CommittmentNumber");
    const CComBSTR value(number);
    HRESULT hr = BeforePropertyPut(key, CComVariant(value));
    if (FAILED(hr)) return hr;
    auto* typed = dynamic_cast<CDomainProperty<Text>*>(GetDomainProperty(key));
    if (!typed) return E_UNEXPECTED;
    ThrowIfFailed(typed->PutTypedValue(value, true));
    CComBSTR contact, verified;
    ThrowIfFailed(get_VendorContact(&contact));
    ThrowIfFailed(_VerifyVendorContact(contact, &verified));
    if (!FirstContactId(verified).isEmpty()) return S_OK;
    CComBSTR vendor;
    if ((hr = LoadCommitmentVendor(value, &vendor)) != S_OK) return FAILED(hr) ? hr : S_OK;
    CComBSTR xml;
    ThrowIfFailed(_GetABIDFromAPVendor(vendor, &xml));
    if (xml.Length() == 0) return S_OK;
    (void)UpdateValue(Name("APVendorID"), CComVariant(vendor));
    ThrowIfFailed(put_VendorContact(xml));
    (void)UpdateValue(Name("VendorContact"), CComVariant(xml));
    return S_OK;
  });
}

// Whether the commitment and the vendor agree is the commitment's rule.
HRESULT CChangeEventDetail::put_VendorContact(BSTR contacts) {
  const qzTiming timing("CChangeEventDetail::put_VendorContact", kChangeEventDetailVendorSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::put_VendorContact()", [&] {
    return changeevents::PlainPut<Text>(*this, "VendorContact", contacts);
  });
}

// A line whose vendor names no contact has no vendor for a commitment to
// disagree with: the answer is then a match, which is what the commitment's
// rule takes from it, rather than whatever the caller's variable held.
HRESULT CChangeEventDetail::DoesCommitmentMatchVendor(BSTR commitment, BSTR vendorContact, VARIANT_BOOL* matches) {
  const qzTiming timing("CChangeEventDetail::DoesCommitmentMatchVendor", kChangeEventDetailVendorSource);
  if (!matches) return E_FAIL;
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::DoesCommitmentMatchVendor()", [&] {
    if (FirstContactId(vendorContact).isEmpty()) {
      *matches = VARIANT_TRUE;
      return S_OK;
    }
    CComBSTR ofCommitment, verified;
    ThrowIfFailed(CommitmentVendorContact(commitment, &ofCommitment));
    ThrowIfFailed(_VerifyVendorContact(vendorContact, &verified));
    const bool same = ofCommitment.Length() != 0 && verified.Length() != 0
                          ? FirstContactId(ofCommitment) == FirstContactId(verified)
                          : ofCommitment.ToQString() == verified.ToQString();
    *matches = same ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CChangeEventDetail::PrefillCommitmentNumber() {
  const qzTiming timing("CChangeEventDetail::PrefillCommitmentNumber", kChangeEventDetailVendorSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::PrefillCommitmentNumber()", [&] {
    CComBSTR contact, commitment;
    ThrowIfFailed(get_VendorContact(&contact));
    ThrowIfFailed(get_CommittmentNumber(&commitment));
    if (contact.Length() == 0) return S_OK;
    CComBSTR verified;
    ThrowIfFailed(_VerifyVendorContact(contact, &verified));
    if (commitment.Length() != 0 && verified.Length() != 0) {
      VARIANT_BOOL matches = VARIANT_FALSE;
      ThrowIfFailed(DoesCommitmentMatchVendor(commitment, verified, &matches));
      if (matches == VARIANT_TRUE) return S_OK;
    }
    CComBSTR only;
    ThrowIfFailed(_GetOnlyCommitmentIDForVendorAndJob(verified, &only));
    ThrowIfFailed(UpdatePropertyValue(Name("CommittmentNumber"), CComVariant(only)));
    return S_OK;
  });
}

// Both answers start false: a detail without a vendor, or a vendor job
// costing does not know, has neither.
HRESULT CChangeEventDetail::DoesJobHavePOorSubcontract(VARIANT_BOOL* purchaseOrder, VARIANT_BOOL* subcontract) {
  const qzTiming timing("CChangeEventDetail::DoesJobHavePOorSubcontract", kChangeEventDetailVendorSource);
  if (!purchaseOrder || !subcontract) return E_POINTER;
  *purchaseOrder = VARIANT_FALSE;
  *subcontract = VARIANT_FALSE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::DoesJobHavePOorSubcontract()", [&] {
    CComBSTR contact;
    ThrowIfFailed(get_VendorContact(&contact));
    if (contact.Length() == 0) return S_OK;
    CComBSTR vendor;
    ThrowIfFailed(_GetAPVendorID(contact, &vendor));
    if (vendor.Length() == 0) return S_OK;
    CComPtr<IUnknown> job;
    ThrowIfFailed(GetJobObject(&job));
    CComQIPtr<Costrail::IJCJob> typed(job.p);
    if (!typed) return S_OK;
    ThrowIfFailed(typed->HasPurchaseOrder(vendor, purchaseOrder));
    return typed->HasSubcontract(vendor, subcontract);
  });
}
