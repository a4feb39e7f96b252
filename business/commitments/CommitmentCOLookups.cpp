// What a commitment change order looks up in job costing: its commitment
// (the commitment's id and vendor), the job of a job-cost job code, and the
// job whose contact list takes the order's contacts after a save.
#include "business/commitments/CommitmentCO.h"

#include "business/commitments/CommitmentCOPolicies.h"
#include "com/runtime.h"
#include "core/suite/qzsuitemanager.h"
#include "core/contacts/xmldocuments.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"

namespace {

using namespace commitmentco;
using changeevents::StoredValue;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr long kCommitmentNotFound = 115;  // the middle layer's message

// A key of one pair, as FindObject takes it.
CComVariant KeyOf(const char16_t* name, const VARIANT& value) {
  // FindObject takes its key as a collection of name and value pairs, here with a single pair. A
  // failure is thrown, not returned, so FindInSet can throw too and its callers must run inside
  // RunReported.
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
  ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
  long index = 0;
  ThrowIfFailed(pair->put_Key(CComBSTR(name)));
  ThrowIfFailed(pair->put_Value(value));
  ThrowIfFailed(pairs->Add(pair, &index));
  // The variant takes its own reference to the collection, which therefore outlives the local
  // pointers.
  CComQIPtr<IDispatch> dispatch(pairs.p);
  return CComVariant(dispatch.p);
}

}  // namespace

HRESULT CCommitmentCO::FindInSet(IPersistentObjectSet* set, const char16_t* key, const VARIANT& value,
                                 IUnknown** found) {
  *found = nullptr;
  // There are three outcomes: a failure code, S_FALSE with a null pointer when nothing matches,
  // and S_OK with an object that the caller must release. Since S_FALSE passes a SUCCEEDED test,
  // callers have to compare with S_OK or test the pointer.
  long status = 0;
  CComPtr<IPersistentObject> object;
  const HRESULT hr = set->FindObject(KeyOf(key, value), &status, &object);
  if (FAILED(hr)) return hr;
  if (status != 0 || !object) return S_FALSE;
  *found = object.Detach();
  return S_OK;
}

// CommitmentID and APVendorID follow the commitment.
HRESULT CCommitmentCO::_PrefillCommitmentFields() {
  CComBSTR commitment;
  ThrowIfFailed(StoredValue<Text>(*this, "Commitment", &commitment));
  // An order without a commitment must not keep the vendor and id of an earlier one, so they are
  // set to empty text and 0 and no lookup is made.
  if (commitment.Length() == 0) {
    ThrowIfFailed(UpdateNamed("APVendorID", CComVariant(CComBSTR(u""))));
    return UpdateNamed("CommitmentID", CComVariant(0L));
  }
  CComPtr<IPersistentObjectSet> set;
  ThrowIfFailed(_GetCommitmentSet(&set));
  CComPtr<IUnknown> found;
  // The name CommitmentID means two things here. In the job-cost set it is the commitment's text
  // code, which this order keeps as Commitment; the order's own CommitmentID is the number read
  // from get_Number below.
  const HRESULT hr = FindInSet(set, u"CommitmentID", CComVariant(commitment), &found);
  CComQIPtr<Costrail::IJCCommitment> loaded(found.p);
  // A failed search, no match and an object of the wrong kind all end as the same message. Nothing
  // has been written by then, so the order's vendor and id stay as they were.
  if (hr != S_OK || !loaded)
    return ReportMiddleLayerError<ICommitmentCO>(E_FAIL, kCommitmentNotFound,
                                                 "CCommitmentCO::_PrefillCommitmentFields() - didn't find commitment");
  CComBSTR vendor;
  long number = 0;
  // Both values are read before either is written, so a failed read can't leave the new vendor
  // beside the old id.
  ThrowIfFailed(loaded->get_VendorID(&vendor));
  ThrowIfFailed(loaded->get_Number(&number));
  ThrowIfFailed(UpdateNamed("APVendorID", CComVariant(vendor)));
  return UpdateNamed("CommitmentID", CComVariant(static_cast<LONG>(number)));
}

HRESULT CCommitmentCO::_GetCommitmentSet(IPersistentObjectSet** set) {
  static constexpr char kMethod[] = "CCommitmentCO::_GetCommitmentSet()";
  // The set is created once and kept for later lookups. A missing object factory counts as E_FAIL
  // and takes the same report as a failed creation.
  if (!commitmentSet_) {
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    const HRESULT hr = factory ? factory->CreateObject(Costrail::CLSID_JCCommitmentContainer, IIDOf<IPersistentObjectSet>,
                                                       reinterpret_cast<void**>(&commitmentSet_))
                               : E_FAIL;
    if (FAILED(hr))
      return ReportError<ICommitmentCO>(
          hr, QStringLiteral("CCommitmentCO::_GetCommitmentSet - Cannont create the commitment set."), kMethod);
  }
  // The caller gets a reference of its own and must release it.
  return commitmentSet_.CopyTo(set);
}

HRESULT CCommitmentCO::GetCommitmentPO(IUnknown** commitment) {
  static constexpr char kMethod[] = "CCommitmentCO::GetCommitmentPO()";
  if (!commitment)
    return ReportError<ICommitmentCO>(E_INVALIDARG, QStringLiteral("CCommitmentCO::GetCommitmentPO - Invalid arg."),
                                      kMethod);
  *commitment = nullptr;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    // An object found once is kept, and later calls return it without another search.
    if (!commitmentObject_) {
      CComBSTR code;
      ThrowIfFailed(StoredValue<Text>(*this, "Commitment", &code));
      // No commitment is not an error: the result is S_OK with a null pointer. The same happens
      // below when the search answers S_FALSE, so a caller must test the pointer and not only the
      // code.
      if (code.Length() == 0) return S_OK;
      CComPtr<IPersistentObjectSet> set;
      ThrowIfFailed(_GetCommitmentSet(&set));
      if (FAILED(FindInSet(set, u"CommitmentID", CComVariant(code), &commitmentObject_)))
        return ReportError<ICommitmentCO>(
            E_FAIL, QStringLiteral("CCommitmentCO::GetCommitmentObject - Cannot load commtment."), kMethod);
    }
    return commitmentObject_.CopyTo(commitment);
  });
}

HRESULT CCommitmentCO::_GetJobSet(IPersistentObjectSet** set) {
  if (!jobSet_) {
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    if (!factory) return E_FAIL;
    ThrowIfFailed(factory->CreateObject(Costrail::CLSID_JCJobContainer, IIDOf<IPersistentObjectSet>,
                                        reinterpret_cast<void**>(&jobSet_)));
    // Sorting is optional: a set without ISupportSorting is used as it is. The order is set by
    // Number, the property that GetQZJobFromJCJob searches by, and only when the set is first
    // made.
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(jobSet_.p);
    CComPtr<vyComUtils::IStringCollection> sort;
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort));
    long index = 0;
    ThrowIfFailed(sort->Add(CComBSTR(u"Number"), &index));
    if (sorting) ThrowIfFailed(sorting->put_Sort(sort));
  }
  return jobSet_.CopyTo(set);
}

HRESULT CCommitmentCO::GetQZJobFromJCJob(BSTR* jobCode, LONG* job) {
  static constexpr char kMethod[] = "CCommitmentCO::GetQZJobFromJCJob()";
  if (!jobCode || !job)
    return ReportError<ICommitmentCO>(E_INVALIDARG, QStringLiteral("CCommitmentCO::GetQZJobFromJCJob - Need a BSTR."),
                                      kMethod);
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    CComPtr<IPersistentObjectSet> set;
    CComPtr<IUnknown> found;
    HRESULT hr = _GetJobSet(&set);
    if (SUCCEEDED(hr)) hr = FindInSet(set, u"Number", CComVariant(*jobCode), &found);
    if (FAILED(hr))
      return ReportError<ICommitmentCO>(
          hr, QStringLiteral("CCommitmentCO::GetQZJobFromJCJob - Failed to get QZJob from JCJob."), kMethod);
    // An unknown job code is no failure. The caller's job is left untouched, so it should hold 0
    // beforehand, as it does in _CreateAndLoadJobObjectForJCL.
    if (hr != S_OK) return S_OK;
    CComQIPtr<Costrail::IJCJob> jobCostJob(found.p);
    if (!jobCostJob)
      return ReportError<ICommitmentCO>(
          E_FAIL, QStringLiteral("CCommitmentCO::GetQZJobFromJCJob - Cannont create the job interface."), kMethod);
    // The index goes through a local, so the caller's value changes only after a successful read.
    long index = 0;
    ThrowIfFailed(jobCostJob->get_JobIndex(&index));
    *job = index;
    return S_OK;
  });
}

HRESULT CCommitmentCO::_CreateAndLoadJobObjectForJCL(IUnknown** jobObject) {
  static constexpr char kMethod[] = "CCommitmentCO::_CreateAndLoadJobObjectForJCL()";
  *jobObject = nullptr;
  LONG job = 0;
  ThrowIfFailed(StoredValue<Long>(*this, "QZJobID", &job));
  // The order's own job comes first. If it is 0, the job is reached through the commitment: its
  // job code is looked up in the job set. For example, with QZJobID 0 and a commitment whose job
  // code belongs to index 12, the list is loaded for job 12.
  if (job == 0) {
    CComPtr<IUnknown> commitment;
    ThrowIfFailed(GetCommitmentPO(&commitment));
    CComQIPtr<Costrail::IJCCommitment> loaded(commitment.p);
    if (loaded) {
      CComBSTR code;
      ThrowIfFailed(loaded->get_JobID(&code));
      ThrowIfFailed(GetQZJobFromJCJob(&code, &job));
    }
  }
  // With no job either way the result is S_OK and a null object, which _UpdateJobContactList takes
  // as nothing to do.
  if (job == 0) return S_OK;
  CComPtr<vyJobContactList::IJobContactList> list;
  if (const HRESULT hr =
          CoCreateInstance(vyJobContactList::CLSID_JobContactList, nullptr, CLSCTX_ALL, &list);
      FAILED(hr))
    return ReportError<ICommitmentCO>(
        hr, QStringLiteral("CCommitmentCO::_CreateAndLoadJobObjectForJCL - Failed to create qzJob."), kMethod);
  (void)list->Initialize(0);
  // This is another interface of the same object, so putting the job id here sets the job of the
  // list that is returned. The list is handed out only after that has worked.
  CComQIPtr<vyJobContactList::IJobContactListJob> access(list.p);
  if (!access)
    return ReportError<ICommitmentCO>(
        E_FAIL, QStringLiteral("CCommitmentCO::_CreateAndLoadJobObjectForJCL - Failed to QI for IAccessJob."), kMethod);
  if (const HRESULT hr = access->put_JobID(job); FAILED(hr))
    return ReportError<ICommitmentCO>(
        hr, QStringLiteral("CCommitmentCO::_CreateAndLoadJobObjectForJCL - Failed to create load job."), kMethod);
  *jobObject = list.Detach();
  return S_OK;
}

// After a committed save the job's contact list takes the order's contacts.
HRESULT CCommitmentCO::_UpdateJobContactList() {
  static constexpr char kMethod[] = "CCommitmentCO::_UpdateJobContactList()";
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    // The details update the list for themselves first, even if the order names no contacts. Their
    // result is dropped, so a failure there doesn't keep the order's contacts from being added.
    if (details_) (void)details_->UpdateJobContactList();
    CComBSTR to, from;
    ThrowIfFailed(StoredValue<Text>(*this, "ToContact", &to));
    ThrowIfFailed(StoredValue<Text>(*this, "FromContact", &from));
    if (to.Length() == 0 && from.Length() == 0) return S_OK;
    CComPtr<IUnknown> job;
    ThrowIfFailed(_CreateAndLoadJobObjectForJCL(&job));
    CComQIPtr<vyJobContactList::IJobContactList> list(job.p);
    // A null list covers the case that no job was found, and the update then ends quietly.
    if (!list) return S_OK;
    CComPtr<vyComUtils::IStringCollection> ids;
    if (FAILED(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &ids)))
      return ReportError<ICommitmentCO>(
          E_FAIL, QStringLiteral("CCommitmentCO::_UpdateJobContactList() - Failed to create StringCollection."), kMethod);
    for (const QString& contacts : {to.ToQString(), from.ToQString()}) {
      CContactsXML xml;
      // Empty text and text that doesn't load as contact XML are passed over, so one unreadable
      // side doesn't block the other.
      if (!contacts.isEmpty() && xml.LoadXML(contacts)) ThrowIfFailed(_AddContactIDToJCLCollection(xml, ids));
    }
    long count = 0;
    ThrowIfFailed(ids->get_Count(&count));
    // Contacts may yield no ids at all, and the list is then not called.
    if (count == 0) return S_OK;
    if (const HRESULT hr = list->AddNewContacts(ids); FAILED(hr))
      return ReportError<ICommitmentCO>(
          hr, QStringLiteral("CCommitmentCO::_UpdateJobContactList() - Cannot add to JCL - Can happen if the contact is in the AB Group list."),
          kMethod);
    return S_OK;
  });
}
