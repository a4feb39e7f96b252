// The detail's vendor as job costing knows it: the address-book entry that
// stands for the vendor contact, its payables vendor, and whether the job
// has purchase orders or subcontracts with that vendor, which routes a
// lump-sum quote to material or subcontract.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "com/bstr.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/XmlDocuments.h"
#include "suite/CostrailLookups.h"
#include "suite/vyAPVendor.h"
#include "suite/vyAddressBook.h"

namespace {

using T = CChangeEventDetail;

constexpr char kSource[] = "changeeventdetailvendor";
// The kind of address-book entry that stands for another (a person of a
// company): its related entry is the vendor.
constexpr long kRelatedEntryKind = 2;

QString FirstContactId(const QString& xml, QString* name = nullptr) {
  CContactsXML contacts;
  QString id;
  QString ignored;
  if (!contacts.LoadXML(xml) || !contacts.GetContact(0, &id, name ? name : &ignored)) return QString();
  return id;
}

}  // namespace

HRESULT CChangeEventDetail::_VerifyVendorContact(BSTR contacts, BSTR* verified) {
  const qzTiming timing("CChangeEventDetail::_VerifyVendorContact", kSource);
  *verified = SysAllocString(contacts);
  const QString id = FirstContactId(QStringFromBSTR(contacts));
  CComPtr<vyAddressBook::IContact> entry;
  if (FAILED(qzAddressBookInterface::Instance()->GetContact(id, entry, true))) return E_FAIL;
  if (!entry) return S_OK;
  long kind = 0;
  CComBSTR relatedId;
  CComBSTR relatedName;
  if (FAILED(entry->get_Type(&kind)) || kind != kRelatedEntryKind) return S_OK;
  if (FAILED(entry->get_RelatedID(&relatedId)) || relatedId.Length() == 0) return S_OK;
  (void)entry->get_RelatedName(&relatedName);
  CContactsXML related;
  related.AddContact(relatedId.ToQString(), relatedName.ToQString());
  const std::optional<QString> xml = related.GetXML();
  if (!xml) return S_OK;
  SysFreeString(*verified);
  *verified = SysAllocStringFromQString(*xml);
  return S_OK;
}

HRESULT CChangeEventDetail::_GetAPVendorID(BSTR contacts, BSTR* vendor) {
  const qzTiming timing("CChangeEventDetail::_GetAPVendorID", kSource);
  *vendor = SysAllocString(u"");
  if (FirstContactId(QStringFromBSTR(contacts)).isEmpty()) return S_OK;
  CComPtr<vyAPBusiness::IAPVendor> vendors;
  if (FAILED(CoCreateInstance(vyAPBusiness::CLSID_APVendor, nullptr, CLSCTX_ALL, &vendors)) || !vendors) return S_OK;
  CComBSTR verified;
  ThrowIfFailed(_VerifyVendorContact(contacts, &verified));
  const CComBSTR contact(FirstContactId(verified.ToQString()));
  CComBSTR found;
  VARIANT_BOOL exists = VARIANT_FALSE;
  ThrowIfFailed(vendors->FindByContact(contact, &found, &exists));
  if (exists != VARIANT_TRUE) return S_OK;
  SysFreeString(*vendor);
  *vendor = found.Detach();
  return S_OK;
}

// Both answers start false: a detail without a vendor, or a vendor job
// costing does not know, has neither.
HRESULT CChangeEventDetail::DoesJobHavePOorSubcontract(VARIANT_BOOL* purchaseOrder, VARIANT_BOOL* subcontract) {
  const qzTiming timing("CChangeEventDetail::DoesJobHavePOorSubcontract", kSource);
  if (!purchaseOrder || !subcontract) return E_POINTER;
  *purchaseOrder = VARIANT_FALSE;
  *subcontract = VARIANT_FALSE;
  return RunReported<T, IChangeEventDetail>("CChangeEventDetail::DoesJobHavePOorSubcontract()", [&] {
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
