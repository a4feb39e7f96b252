// The values a change event fills in for itself: the user's last pricing
// method, the sender and recipient contacts, the custom lists, the job-cost
// job, the job's default add-ons, and the values of a saved event that its
// children take.
#include "business/changeevents/ChangeEvent.h"
#include "business/AlterwiseConstants.h"
#include "business/changeevents/ChangeEventSteps.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/addons/IAddon.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "core/suite/qzdefaultsendingcontact.h"
#include "business/shared/SuppressTotaller.h"
#include "com/runtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "core/contacts/xmldocuments.h"
#include "suite/CostrailLookups.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "win/registry.h"

#include <array>

namespace {

using changeevents::MemberAs;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

constexpr char kChangeEventPrefillSource[] = "changeeventprefill";
constexpr char kPricingKey[] = "Software\\Brackwater\\Corvell\\Change Management";
constexpr char kPricingValue[] = "PRICINGMETHOD";
// The order matters: PrefillCustomLists adds the names in this order, reads the type infos by the
// same position and stores each default text under the name at that position. The array of list
// numbers takes its size from here, so a new list field needs only a new entry.
constexpr std::array<const char*, 4> kCustomListProperties = {"Source", "Reason", "Urgency", "MiscList"};

using changeevents::Name;

// The key of the pricing-method prefill, opened; null when it is missing.
class PricingKey {
 public:
  PricingKey() {
    // A failed open is turned into a null handle, which Get() hands on as "no key" and the
    // destructor leaves alone. Both users test for it before they touch a value.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kPricingKey), &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~PricingKey() {
    if (key_) (void)RegCloseKey(key_);
  }
  // A copy would hold the same handle, and the second destructor would close it again.
  PricingKey(const PricingKey&) = delete;
  PricingKey& operator=(const PricingKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A contacts list of the contact, named from the address book; no id
// gives an empty list rather than a blank contact.
HRESULT OneContactXml(const QString& id, CComVariant* xml) {
  CContactsXML contacts;
  // With an empty id nothing is added, and the text of a list without contacts is returned.
  // PrefillToField relies on this to clear the recipient when the new job has no contact.
  if (!id.isEmpty()) contacts.AddContact(id, qzAddressBookInterface::Instance()->GetName(id));
  const std::optional<QString> text = contacts.GetXML();
  if (!text) return E_FAIL;
  *xml = CComVariant(*text);
  return S_OK;
}


// The filter of the job's own add-ons: its job and no change event.
HRESULT JobAddonFilter(long job, CComPtr<vyMiddleLayer::IFilterItemCollection>& filter) {
  ThrowIfFailed(CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter));
  CComPtr<vyMiddleLayer::IFilterItem> item;
  ThrowIfFailed(CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item));
  // Puts one "equals" condition into the shared item and adds it to the filter. The index starts
  // at -1 so that an Add which reports success but gives no position still counts as a failure.
  const auto add = [&](const char* name, long value) {
    ThrowIfFailed(item->put_PropertyName(Name(name)));
    ThrowIfFailed(item->put_Operation(kFilterEquals));
    ThrowIfFailed(item->put_Value(CComVariant(static_cast<LONG>(value))));
    long index = -1;
    ThrowIfFailed(filter->Add(item, &index));
    return index == -1 ? E_FAIL : S_OK;
  };
  ThrowIfFailed(add("QZJobID", job));
  // The same item object serves for both conditions, so it is reset once the job condition has
  // been added. The AND join is set after the reset because it belongs to the second condition,
  // the one that asks for change event 0.
  ThrowIfFailed(item->Reset());
  ThrowIfFailed(item->put_JoinType(vyMiddleLayer::FILTER_JOIN_AND));
  return add("ChangeEventID", 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The pricing method: the user's last choice, kept per user.

HRESULT CChangeEvent::PrefillPricingMethod() {
  const qzTiming timing("CChangeEvent::PrefillPricingMethod", kChangeEventPrefillSource);
  // Lump sum stands when the key is missing, the value is missing or the value is not a DWORD.
  // None of these fails the prefill.
  long method = CE_PRICINGMETHODTYPE_LUMPSUM;
  {
    const PricingKey key;
    DWORD type = 0;
    DWORD stored = 0;
    QString text;
    if (key.Get() && RegQueryValueEx(key.Get(), QString::fromLatin1(kPricingValue), &type, &text, &stored) == ERROR_SUCCESS &&
        type == REG_DWORD) {
      // The member keeps the raw number, while the event gets one of two methods: lump sum if that
      // is what was stored, time and material for any other number. SetDefaultPricingMethodPrefill
      // later compares against the raw number, so an unexpected stored value is replaced when the
      // user picks time and material.
      defaultPricingMethod_ = static_cast<long>(stored);
      method = stored == CE_PRICINGMETHODTYPE_LUMPSUM ? CE_PRICINGMETHODTYPE_LUMPSUM : CE_PRICINGMETHODTYPE_TIMEANDMATERIAL;
    }
  }
  const CComVariant value(static_cast<LONG>(method));
  // Stored directly rather than through put_PricingMethod, which would also run
  // SetDefaultPricingMethodPrefill and could write a mere prefill back as the user's choice.
  StoreDirect("PricingMethod", value);
  (void)MemberAs<ICEDetailMemoryContainer>(Details())->PrefillProperty(Name("PricingMethod"), value, VARIANT_FALSE);
  return S_OK;
}

// Written only into a key that exists: the key belongs to the suite's
// installation, not to the change event.
void CChangeEvent::SetDefaultPricingMethodPrefill(long method) {
  const qzTiming timing("CChangeEvent::SetDefaultPricingMethodPrefill", kChangeEventPrefillSource);
  if (method == defaultPricingMethod_) return;
  const PricingKey key;
  // The result is dropped on purpose: the default is a convenience, and a missing key or a refused
  // write must not make put_PricingMethod fail.
  if (key.Get()) (void)RegSetValueEx(key.Get(), QString::fromLatin1(kPricingValue), static_cast<DWORD>(method));
}

HRESULT CChangeEvent::put_PricingMethod(EnumCEPricingMethodType method) {
  const qzTiming timing("CChangeEvent::put_PricingMethod", kChangeEventPrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::put_PricingMethod()", [&] {
    const CComVariant value(static_cast<LONG>(method));
    // This check comes first, so a refused value changes neither the event, nor the user's
    // default, nor the details. The details come last and take the method that the event already
    // holds.
    ThrowIfFailed(BeforePropertyPut(Name("PricingMethod"), value));
    StoreDirect("PricingMethod", value);
    SetDefaultPricingMethodPrefill(method);
    return MemberAs<ICEDetailMemoryContainer>(Details())->PrefillProperty(Name("PricingMethod"), value, VARIANT_FALSE);
  });
}

// ---------------------------------------------------------------------------
// Contacts.

HRESULT CChangeEvent::PrefillFromField() {
  // When StepStoodInFor returns true, its answer becomes the result and nothing of the real step
  // runs. PrefillCustomLists, _PrefillTotallerJCJobID and _PopulatePrefillMap begin the same way.
  if (HRESULT answer = S_OK; changeevents::StepStoodInFor("PrefillFromField", &answer)) return answer;
  const qzTiming timing("CChangeEvent::PrefillFromField", kChangeEventPrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PrefillFromField()", [&] {
    CComBSTR from;
    ThrowIfFailed(get_FromContact(&from));
    CContactsXML listed;
    // A sender list is kept only if it parses and names at least one contact. Text that cannot be
    // read, or a list with no contacts, is treated as not filled in.
    if (listed.LoadXML(from.ToQString()) && listed.ItemCount() > 0) return S_OK;
    CDataConnectionScope scope(DataConnection());
    const QString id = GetDefaultSendingContact();
    // Without a default sender the field stays as it was; no empty list is written over it.
    if (id.isEmpty()) return S_OK;
    CComVariant xml;
    ThrowIfFailed(OneContactXml(id, &xml));
    return UpdateValue(Name("FromContact"), xml);
  });
}

// A change of job always takes the job's contact, and empties the list
// when the job has none; setting the same job again fills an empty list
// only.
HRESULT CChangeEvent::PrefillToField(bool force) {
  const qzTiming timing("CChangeEvent::PrefillToField", kChangeEventPrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PrefillToField()", [&] {
    LONG job = 0;
    ThrowIfFailed(get_QZJobID(&job));
    CComBSTR to;
    ThrowIfFailed(get_ToContact(&to));
    CContactsXML listed;
    const bool empty = !listed.LoadXML(to.ToQString()) || listed.ItemCount() == 0;
    // Without a job there is nothing to take a contact from, so job 0 leaves the list alone even
    // when force is set. With a job, force replaces a filled list, and without force only an empty
    // one goes on.
    if (!(force || empty) || job == 0) return S_OK;
    CComPtr<IUnknown> found;
    ThrowIfFailed(GetJobObject(&found));
    CComQIPtr<Costrail::IJCJob> jobObject(found.p);
    if (!jobObject) return S_OK;
    CComBSTR id;
    ThrowIfFailed(jobObject->get_ContactID(&id));
    // Without force the list is already empty here, so a job with no contact leaves nothing to do.
    // With force the empty id goes on to OneContactXml, whose empty list removes the previous
    // job's contact.
    if (!force && id.Length() == 0) return S_OK;
    CDataConnectionScope scope(DataConnection());
    CComVariant xml;
    ThrowIfFailed(OneContactXml(id.ToQString(), &xml));
    return UpdateValue(Name("ToContact"), xml);
  });
}

// ---------------------------------------------------------------------------
// The custom lists: each field takes its list's default text.

HRESULT CChangeEvent::PrefillCustomLists() {
  if (HRESULT answer = S_OK; changeevents::StepStoodInFor("PrefillCustomLists", &answer)) return answer;
  const qzTiming timing("CChangeEvent::PrefillCustomLists", kChangeEventPrefillSource);
  CComPtr<vyComUtils::IStringCollection> names;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &names);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = names->Clear())) return hr;
  for (const char* name : kCustomListProperties) {
    long index = -1;
    if (FAILED(hr = names->Add(Name(name), &index))) return hr;
  }
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
  // The infos are read by position below, so they have to come back in the order in which the
  // names were added.
  if (FAILED(hr = GetPropertyTypeInfoCollection(names, &infos))) return hr;
  std::array<short, kCustomListProperties.size()> lists{};
  for (size_t index = 0; index < lists.size(); ++index) {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    if (FAILED(hr = infos->Item(static_cast<long>(index), &info))) return hr;
    if (FAILED(hr = info->get_LookupId(&lists[index]))) return hr;
  }
  CComPtr<vyMiddleLayer::IControlFile> file;
  if (FAILED(hr = changeevents::CreateChildByName(GetFactoryManager(), vyMiddleLayer::kControlFileProgId, file))) return hr;
  // If there is no control file object, or the file does not open, the four fields keep what they
  // have and the new event is still populated. Only a failing call is passed on as an error.
  if (!file) return S_OK;
  VARIANT_BOOL opened = VARIANT_FALSE;
  if (FAILED(hr = file->Open(0, &opened))) return hr;
  if (opened != VARIANT_TRUE) return S_OK;
  CComQIPtr<vyMiddleLayer::ILookupListService> customLists(file.p);
  // From here on the file is open, so each way out has to close it. A missing lookup service is an
  // error in itself, but a failure to close is reported in its place.
  if (!customLists) {
    hr = file->Close();
    return FAILED(hr) ? hr : E_FAIL;
  }
  for (size_t index = 0; index < lists.size(); ++index) {
    CComBSTR text;
    // One list without a default must not stop the others: its field is stored with empty text and
    // the loop goes on, which also lets the code reach the Close below.
    if (FAILED(customLists->GetDefaultText(lists[index], &text))) text.Empty();
    StoreDirect(kCustomListProperties[index], CComVariant(text));
  }
  // A list number the folder has none of leaves error info behind that is
  // no failure of this call.
  SetErrorInfo(0, nullptr);
  hr = file->Close();
  return FAILED(hr) ? hr : S_OK;
}

// ---------------------------------------------------------------------------
// The job-cost job of the project job.

HRESULT CChangeEvent::JobCostJobNumber(BSTR* number, bool* found) {
  *found = false;
  LONG job = 0;
  ThrowIfFailed(get_QZJobID(&job));
  // No project job is a normal state, not an error: the call succeeds with found still false and
  // number untouched. Callers must test found before they use the number.
  if (job < 1) return S_OK;
  CComPtr<IUnknown> jobObject;
  ThrowIfFailed(GetJobObject(&jobObject));
  CComQIPtr<Costrail::IJCJob> typed(jobObject.p);
  if (!typed) return S_OK;
  ThrowIfFailed(typed->get_JobID(number));
  *found = true;
  return S_OK;
}

HRESULT CChangeEvent::PrefillJCJobID() {
  const qzTiming timing("CChangeEvent::PrefillJCJobID", kChangeEventPrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PrefillJCJobID()", [&] {
    CComBSTR number;
    bool found = false;
    ThrowIfFailed(JobCostJobNumber(&number, &found));
    if (!found) return S_OK;
    // The number goes to two places, the event's own field and the totaller. When no job-cost job
    // was found, neither is touched, so both keep their earlier number.
    StoreDirect("JCJobID", CComVariant(number));
    return Totaller()->SetJCJobID(number);
  });
}

// Hands the number to the totaller alone and leaves the event's JCJobID field as it is, whereas
// PrefillJCJobID sets both.
HRESULT CChangeEvent::_PrefillTotallerJCJobID() {
  if (HRESULT answer = S_OK; changeevents::StepStoodInFor("_PrefillTotallerJCJobID", &answer)) return answer;
  const qzTiming timing("CChangeEvent::_PrefillTotallerJCJobID", kChangeEventPrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::_PrefillTotallerJCJobID()", [&] {
    CComBSTR number;
    bool found = false;
    ThrowIfFailed(JobCostJobNumber(&number, &found));
    return found ? Totaller()->SetJCJobID(number) : S_OK;
  });
}

// ---------------------------------------------------------------------------
// The job's default add-ons: a read-only subtotal, then a copy of each.

HRESULT CChangeEvent::PrefillAddonsFromJob() {
  static constexpr char kMethod[] = "CChangeEvent::PrefillAddonsFromJob()";
  const qzTiming timing("CChangeEvent::PrefillAddonsFromJob", kChangeEventPrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    LONG job = 0;
    LONG id = 0;
    ThrowIfFailed(get_QZJobID(&job));
    ThrowIfFailed(get_ID(&id));
    // The job selects the add-ons to copy, and the event's id is written into each new one, so
    // both must be real ids before anything is created.
    if (job < 1 || id < 1) return E_FAIL;
    CComPtr<ISupportMemorySet> target = MemberAs<ISupportMemorySet>(Addons());
    if (!target) return S_OK;
    CComPtr<ISupportMemorySet> jobAddons;
    // The job's add-ons are loaded before the subtotal is added, so a failed load leaves the
    // event's own set unchanged.
    ThrowIfFailed(LoadJobAddons(job, jobAddons));
    ThrowIfFailed(AddSubtotalAddon(target, id, job));
    CComPtr<IPersistentObjectSet> walked = MemberAs<IPersistentObjectSet>(jobAddons);
    if (!walked) return E_FAIL;
    // The subtotal holds sequence 1.0, and the number is raised before each copy is made. With
    // three job add-ons the copies get 2.0, 3.0 and 4.0, in the order of the walk.
    double sequence = 1.0;
    return WalkMembers(walked, [&](IPersistentObject* member) -> HRESULT {
      CComPtr<IAddon> addon = MemberAs<IAddon>(member);
      if (!addon) return E_FAIL;
      sequence += 1.0;
      return AddCopiedAddon(target, addon, id, sequence);
    });
  });
}

HRESULT CChangeEvent::LoadJobAddons(long job, CComPtr<ISupportMemorySet>& loaded) {
  CComPtr<IAddonMemoryContainer> second;
  // The job's add-ons are loaded into a container of their own, apart from the event's. They serve
  // only as the source for the copies, so they do not enter the event's set themselves.
  ThrowIfFailed(changeevents::CreateChild(GetFactoryManager(), CLSID_AddonMemoryContainer, second));
  loaded = MemberAs<ISupportMemorySet>(second);
  if (!loaded) {
    return ReportError<IChangeEvent>(
        E_FAIL, QStringLiteral("CChangeEvent::PrefillAddonsFromJob - Failed to QI for ISupportMemorySet for the add-ons."),
        nullptr);
  }
  ThrowIfFailed(loaded->Initialize(kLockingMode));
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  ThrowIfFailed(JobAddonFilter(job, filter));
  long lockStatus = 0;
  ThrowIfFailed(loaded->LoadSet(kLockingMode, filter, nullptr, &lockStatus));
  // A load can return success and still report a lock status; anything but 0 is treated as a
  // failure. The two methods that add to the set apply the same rule.
  return lockStatus == 0 ? S_OK : E_FAIL;
}

HRESULT CChangeEvent::AddSubtotalAddon(ISupportMemorySet* target, long id, long job) {
  CComPtr<IAddon> subtotal;
  ThrowIfFailed(changeevents::CreateChildByName(GetFactoryManager(), "Brackwater.ChangeManagement.Addon", subtotal));
  CComPtr<IPersistentObject> object = MemberAs<IPersistentObject>(subtotal);
  if (!object) return E_FAIL;
  ThrowIfFailed(object->New());
  ThrowIfFailed(subtotal->put_ChangeEventID(id));
  ThrowIfFailed(subtotal->put_Sequence(1.0));
  ThrowIfFailed(subtotal->put_AddonType(AT_SUBTOTAL));
  ThrowIfFailed(subtotal->put_Description(Name("Subtotal")));
  ThrowIfFailed(subtotal->put_QZJobID(job));
  // Made read-only only after its values are in place, and added to the set last, so the set
  // receives a finished add-on.
  ThrowIfFailed(subtotal->SetAddOnReadOnly(VARIANT_TRUE));
  long lockStatus = 0;
  ThrowIfFailed(target->AddObjectToSet(object, &lockStatus));
  return lockStatus == 0 ? S_OK : E_FAIL;
}

HRESULT CChangeEvent::AddCopiedAddon(ISupportMemorySet* target, IAddon* addon, long id, double sequence) {
  CComPtr<IAddon> copy;
  ThrowIfFailed(addon->CopyObject(&copy));
  if (!copy) return E_FAIL;
  ThrowIfFailed(copy->put_ChangeEventID(id));
  ThrowIfFailed(copy->put_Sequence(sequence));
  double price = 0.0;
  ThrowIfFailed(copy->get_Price(&price));
  // Amounts that come with the job's add-on are flagged as user amounts, each on its own. A copy
  // with price 250 and cost 0 gets UserPrice but not UserCostAmount.
  if (!changeevents::IsZeroAmount(price)) ThrowIfFailed(copy->put_UserPrice(VARIANT_TRUE));
  double cost = 0.0;
  ThrowIfFailed(copy->get_CostAmount(&cost));
  if (!changeevents::IsZeroAmount(cost)) ThrowIfFailed(copy->put_UserCostAmount(VARIANT_TRUE));
  EnumAddonType type = AT_UNKNOWN;
  ThrowIfFailed(copy->get_AddonType(&type));
  // Only a percentage add-on has the read-only state of its amounts lifted; the other types keep
  // the state the copy came with. ContractItem is locked on each copy, whatever its type.
  if (type == AT_PERCENTAGE) ThrowIfFailed(copy->SetAmountsReadonly(VARIANT_FALSE));
  ThrowIfFailed(copy->SetPropertyReadOnlyStatus(Name("ContractItem"), VARIANT_TRUE));
  CComPtr<IPersistentObject> object = MemberAs<IPersistentObject>(copy);
  if (!object) return E_FAIL;
  long lockStatus = 0;
  ThrowIfFailed(target->AddObjectToSet(object, &lockStatus));
  return lockStatus == 0 ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------------------
// A saved event hands its coding to the details and add-ons.

HRESULT CChangeEvent::_PopulatePrefillMap() {
  if (HRESULT answer = S_OK; changeevents::StepStoodInFor("_PopulatePrefillMap", &answer)) return answer;
  const qzTiming timing("CChangeEvent::_PopulatePrefillMap", kChangeEventPrefillSource);
  try {
    struct Entry {
      const char* name;
      VARIANT_BOOL doNotUpdate;
    };
    // The flag is passed on as the last argument of PrefillProperty. The three coding fields go
    // with VARIANT_TRUE, the two job ids with VARIANT_FALSE, which is also what the event passes
    // for its pricing method and status.
    static constexpr std::array<Entry, 5> kEntries = {{{"Extra", VARIANT_TRUE},
                                                       {"Contract", VARIANT_TRUE},
                                                       {"ContractItem", VARIANT_TRUE},
                                                       {"QZJobID", VARIANT_FALSE},
                                                       {"JCJobID", VARIANT_FALSE}}};
    CComPtr<ICEDetailMemoryContainer> details = MemberAs<ICEDetailMemoryContainer>(Details());
    CComPtr<IAddonMemoryContainer> addons = MemberAs<IAddonMemoryContainer>(Addons());
    for (const Entry& entry : kEntries) {
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      CComVariant value;
      ThrowIfFailed(GetProperty(Name(entry.name), &readOnly, &value));
      // Each value goes to the details and then to the add-ons, and the first failure ends the
      // loop. Entries handled before it stay handed over; the catch below turns the exception into
      // a result, which PopulateSavedEvent treats as fatal.
      ThrowIfFailed(details->PrefillProperty(Name(entry.name), value, entry.doNotUpdate));
      ThrowIfFailed(addons->PrefillProperty(Name(entry.name), value, entry.doNotUpdate));
    }
    return S_OK;
  } catch (const vyMiddleLayerException& e) {
    return e.Result();
  }
}

// ---------------------------------------------------------------------------
// The preferred job: only a dual job on the new change-order method.

HRESULT CChangeEvent::IsJobValidToPrefill(long jobIndex, VARIANT_BOOL* valid) {
  const qzTiming timing("CChangeEvent::IsJobValidToPrefill", kChangeEventPrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::IsJobValidToPrefill()", [&] {
    *valid = VARIANT_FALSE;
    // The two checks take the job by pointer, so they get a local copy of the index.
    long job = jobIndex;
    VARIANT_BOOL dual = VARIANT_FALSE;
    VARIANT_BOOL newMethod = VARIANT_FALSE;
    (void)IsJobDual(&dual, &job);
    // The results of both checks are ignored because the flags start as false: a check that fails
    // without setting its flag makes the job invalid instead of raising an error. The change-order
    // method is asked for only when the job is dual.
    if (dual == VARIANT_TRUE) (void)IsJobUsingNewCOMethod(&newMethod, &job);
    // All three must hold: the prefill is switched on, the job is dual and it uses the new method.
    // Otherwise _PopulateQZJobIDField leaves the job field empty of a prefill but still open for
    // editing.
    if (qzPreferredJob::Instance()->UsePrefill() && dual == VARIANT_TRUE && newMethod == VARIANT_TRUE) *valid = VARIANT_TRUE;
    return S_OK;
  });
}
