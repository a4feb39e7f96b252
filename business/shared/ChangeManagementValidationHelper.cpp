/*
 * Answers whether the job-cost codes, job, contract and contract item of a change management
 * object exist and may be used. A code check passes through Reported, which handles null pointers
 * and exceptions, then AnswerOnce, which may reuse an earlier answer, and last a look-up in
 * containers made by the object factory. The job, extra, cost code and contract come from the
 * object's own getters. Found jobs, contracts and items stay cached in members, while the member
 * containers are dropped when a LookupScope ends. Several methods succeed with nothing found, so
 * callers must test the object or flag besides the HRESULT.
 */
#include "business/shared/ChangeManagementValidationHelper.h"

#include "business/framework/BusinessModule.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/shared/TransactionValues.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "core/utils/keyvalues.h"
#include "core/contacts/xmldocuments.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"
#include "suite/Pactrail.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/jobcostdata/scopedanswer.h"
#include "suite/options.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "vyComErrorImpl.h"
#include "vyDataAccess.h"

#include <QString>
#include <optional>

using vyMiddleLayer::IPersistentObjectSet;

namespace {

constexpr char kContractsApplication[] = "CN";
constexpr long kJobLinkValid = 3;       // the item's job-link code for a job that may use it
constexpr long kJobLinkPreset = 4;      // what the code reads as before the item answers
constexpr long kFoundStatus = vyMiddleLayer::POS_FOUND;
constexpr long kContractContainerMode = 1;  // the contract container's set-up before its first use
// A standard cost code that the job lacks still resolves (see DoesCostCodeExist).
constexpr HRESULT kKeyNotFound = static_cast<HRESULT>(0x8044033C);

// Ends every look-up by dropping the containers it made.
class LookupScope {
 public:
  // Scopes nest, and an inner one drops the member containers before the outer one ends. A look-up
  // that still needs a container after calling another look-up must therefore hold its own
  // reference to it.
  explicit LookupScope(ChangeManagementValidationHelper& helper) : helper_(helper) {}
  ~LookupScope() { helper_.ReleaseLookupContainers(); }
  LookupScope(const LookupScope&) = delete;
  LookupScope& operator=(const LookupScope&) = delete;

 private:
  ChangeManagementValidationHelper& helper_;
};

HRESULT Report(HRESULT hr, long id, const char* method) {
  return vyBusinessReport::ReportError(
      hr, vyErrorText::Lookup(vyErrorText::Source::MiddleLayer, hr, id, BusinessResourceInstance()), method);
}

// Runs a look-up that reports a null pointer (153) and a caught exception (151).
template <class Body>
HRESULT Reported(const char* method, const void* out, Body&& body) {
  // The pointer is only tested for null here; giving it a first value is left to the body.
  if (!out) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, method);
  try {
    // A C++ exception must not cross a COM method boundary, so whatever the body throws becomes
    // E_ABORT.
    return body();
  } catch (...) {
    return Report(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, method);
  }
}

bool IsText(const VARIANT& v) { return v.vt == VT_BSTR; }

// Everything a code check reads of the object besides the job-cost rows:
// the check, the code, the factory its containers come from, the job-cost
// job, the stored job, the extra and the cost code.  Nothing when the code
// is no text or empty (the checks answer those without a look-up) or one of
// them cannot be read.  Built in one pre-sized string: a save asks it for
// every code of every line.
std::optional<QString> CheckKey(ChangeManagementValidationHelper& object, const char* check, const VARIANT& code) {
  if (!IsText(code) || SysStringLen(code.bstrVal) == 0) return std::nullopt;
  CComBSTR jcJob, extra, costCode;
  long job = 0;
  // A getter that fails here does not fail the check: there is just no key, and the check itself
  // meets the error and returns it if it needs that value.
  if (FAILED(object.GetJCJobID(&jcJob)) || FAILED(object.GetQZJobID(&job)) || FAILED(object.GetExtra(&extra)) ||
      FAILED(object.GetCostCode(&costCode))) {
    return std::nullopt;
  }
  // The separator keeps neighbouring texts apart: without it the code "1" with job "23" would give
  // the same key as the code "12" with job "3".
  constexpr QChar kSeparator(u'\x1f');
  // Even a 64-bit job number takes at most 20 characters and the address 16 hex digits; with their
  // two separators that makes 38, which fits in 40.
  constexpr qsizetype kNumberRoom = 40;  // the job and the factory's address
  const BSTR texts[] = {code.bstrVal, jcJob, extra, costCode};
  QString key;
  qsizetype size = qsizetype(qstrlen(check)) + kNumberRoom;
  // One more for the separator before each text. For the check "extra", a code of 6 characters, a
  // job of 2 and two empty texts the size is 5 + 40 + 7 + 3 + 1 + 1 = 57.
  for (const BSTR text : texts) size += 1 + SysStringLen(text);
  key.reserve(size);
  key += QLatin1String(check);
  for (const BSTR text : texts) {
    key += kSeparator;
    key += QStringView(text, SysStringLen(text));
  }
  key += kSeparator;
  key += QString::number(job);
  key += kSeparator;
  // The factory is part of the key because the containers come from it: an answer found through
  // one factory is not given to an object that uses another.
  key += QString::number(reinterpret_cast<quintptr>(object.GetObjectFactory()), 16);
  return key;
}

// Runs a code check once per job-cost look-up scope: a successful answer is
// kept until the scope ends or a table the check read is written (a save
// asks the same codes of every line more than once).
template <class Check>
HRESULT AnswerOnce(ChangeManagementValidationHelper& object, const char* check, const VARIANT& code,
                   VARIANT_BOOL* exists, Check&& run) {
  const std::optional<QString> key = CheckKey(object, check, code);
  // Without a key the check runs in full and its answer is not kept.
  if (!key) return run();
  vysuite::jc::ScopedAnswer asked(*key);
  if (const std::optional<long> known = asked.Known()) {
    *exists = static_cast<VARIANT_BOOL>(*known);
    return S_OK;
  }
  const HRESULT hr = run();
  // Only a plain S_OK is kept. After a failure the next line with the same code runs the look-up
  // again instead of repeating an answer that was never reached.
  if (hr == S_OK) asked.Keep(*exists);
  return hr;
}

// A code that is no text does not exist and an empty one does, without a
// look-up; true when the form decided.
bool DecidedByForm(const VARIANT& code, VARIANT_BOOL* exists) {
  *exists = VARIANT_FALSE;
  // The type is tested before the length, since bstrVal may be read only when the variant holds a
  // BSTR.
  if (!IsText(code)) return true;
  if (SysStringLen(code.bstrVal) > 0) return false;
  *exists = VARIANT_TRUE;
  return true;
}
// The variant owns a copy of the text, so the caller keeps its own string. A null BSTR has length
// 0 and becomes an empty string, which is how a missing extra gets into a key.
CComVariant Text(BSTR text) {
  CComVariant value;
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(text, SysStringLen(text));
  return value;
}
// BSTRs compare exactly, an empty one equal to a missing one.
using transactionvalues::SameText;

// The names keep the order of the list, which becomes the sort order in SortedContainer. The
// output is written only once every name is in; on a failure the half-filled collection is freed
// and the caller's pointer is left alone.
HRESULT NewStringCollection(std::initializer_list<const char*> names, vyComUtils::IStringCollection** out) {
  CComPtr<vyComUtils::IStringCollection> made;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  for (const char* name : names) {
    long index = -1;
    hr = made->Add(CComBSTR(QString::fromLatin1(name)), &index);
    if (FAILED(hr)) return hr;
  }
  *out = made.Detach();
  return S_OK;
}

HRESULT NewPairCollection(vyComUtils::IPairCollection** out) {
  return CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, out);
}

HRESULT AddKey(vyComUtils::IPairCollection* pairs, const wchar_t* key, const VARIANT& value) {
  return static_cast<HRESULT>(Fieldcore::AddKeyValue(key, value, pairs));
}

// Contains and FindObject take their key as a variant, so a key of several fields travels as the
// IDispatch of its collection. The variant holds its own reference.
CComVariant AsDispatch(IUnknown* object) {
  CComQIPtr<IDispatch> dispatch(object);
  return CComVariant(dispatch.p);
}

}  // namespace

ChangeManagementValidationHelper::ChangeManagementValidationHelper() = default;
ChangeManagementValidationHelper::~ChangeManagementValidationHelper() = default;

// Only the containers go. The cached job, contract and contract item outlive the look-up, so that
// a later call for the same one needs no container.
void ChangeManagementValidationHelper::ReleaseLookupContainers() {
  contractContainer_.Release();
  contractItemContainer_.Release();
  jobContainer_.Release();
}

// These defaults succeed without writing, so the caller's string stays null and counts as empty:
// no extra, and no cost code. With no cost code, DoesCategoryExist asks the standard list alone.
HRESULT ChangeManagementValidationHelper::GetExtra(BSTR*) { return S_OK; }
HRESULT ChangeManagementValidationHelper::GetCostCode(BSTR*) { return S_OK; }

// The pointer must be null on entry, since it is read after the call: a factory that reports
// success but hands out no object is turned into E_FAIL, and callers may use the object without a
// further test.
HRESULT ChangeManagementValidationHelper::CreateByProgId(const char* progId, IUnknown** made) {
  CComQIPtr<IObjectFactory> factory(GetObjectFactory());
  if (!factory) return E_FAIL;
  const HRESULT hr = factory->CreateObjectByName(CComBSTR(QString::fromLatin1(progId)), made);
  if (FAILED(hr)) return hr;
  return *made ? S_OK : E_FAIL;
}

// The IID must be that of the interface the caller's pointer is typed for, because the void
// pointer hides a mismatch from the compiler.
HRESULT ChangeManagementValidationHelper::CreateByClsid(const CLSID& clsid, const IID& iid, void** made) {
  CComQIPtr<IObjectFactory> factory(GetObjectFactory());
  if (!factory) return E_FAIL;
  const HRESULT hr = factory->CreateObject(clsid, iid, made);
  if (FAILED(hr)) return hr;
  return *made ? S_OK : E_FAIL;
}

// A job-cost list by ProgID, sorted by the key names.
HRESULT ChangeManagementValidationHelper::SortedContainer(const char* progId, std::initializer_list<const char*> sort,
                                                          IUnknown** container) {
  CComPtr<IUnknown> made;
  HRESULT hr = CreateByProgId(progId, &made);
  if (FAILED(hr)) return hr;
  // A container that cannot sort is an error rather than being used unsorted.
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(made.p);
  if (!sorting) return E_FAIL;
  CComPtr<vyComUtils::IStringCollection> names;
  // The sort names are the same fields, in the same order, that the callers put into their keys.
  // Change both together when a key gains or loses a field.
  if (FAILED(hr = NewStringCollection(sort, &names)) || FAILED(hr = sorting->put_Sort(names))) return hr;
  *container = made.Detach();
  return S_OK;
}

// The key must name the fields the container was sorted by. The answer is written by the
// container, so after a failure it should not be read.
HRESULT ChangeManagementValidationHelper::ContainerContains(IUnknown* container, vyComUtils::IPairCollection* key,
                                                            VARIANT_BOOL* exists) {
  CComQIPtr<IPersistentObjectSet> set(container);
  if (!set) return E_FAIL;
  return set->Contains(AsDispatch(key), exists);
}

// The job-cost job id of the object's job; `found` false without a job.
HRESULT ChangeManagementValidationHelper::JobCostJobOfJob(BSTR* jcJobId, bool* found) {
  *found = false;
  CComPtr<IUnknown> job;
  HRESULT hr = GetJobObject(&job);
  // Having no job is a success with `found` false, and each caller decides what that means:
  // DoesExtraExist answers that the extra does not exist, while the job cost code and job category
  // lists fail with E_FAIL.
  if (FAILED(hr) || !job) return hr;
  CComQIPtr<Costrail::IJCJob> typed(job.p);
  if (!typed) return E_FAIL;
  *found = true;
  // `found` is already true if this read fails, so callers test the HRESULT before the flag.
  return typed->get_JobID(jcJobId);
}

// ---------------------------------------------------------------------------
// Job-cost codes.

HRESULT ChangeManagementValidationHelper::DoesExtraExist(VARIANT extra, VARIANT_BOOL* exists) {
  static constexpr char kMethod[] = "ChangeManagementValidationHelper::DoesExtraExist()";
  return Reported(kMethod, exists, [&] {
    return AnswerOnce(*this, "extra", extra, exists, [&] {
      LookupScope scope(*this);
      CComVariant text;
      // The form rule differs from that of the other codes: a value that cannot become text counts
      // as existing here, where DecidedByForm says it does not. A number such as 12 converts to
      // "12" and goes on to the look-up. The converted text serves this test alone; the key below
      // gets the value as it was passed.
      if (FAILED(VariantChangeType(&text, &extra, 0, VT_BSTR)) || SysStringLen(text.bstrVal) == 0) {
        *exists = VARIANT_TRUE;
        return S_OK;
      }
      CComPtr<IUnknown> container;
      HRESULT hr = SortedContainer(Costrail::kJCExtraContainerProgId, {"JobID", "ExtraID"}, &container);
      if (FAILED(hr)) return hr;
      CComBSTR jcJob;
      bool found = false;
      if (FAILED(hr = JobCostJobOfJob(&jcJob, &found))) return hr;
      // Without a job no extra can belong to it, so the answer is false and not an error.
      if (!found) {
        *exists = VARIANT_FALSE;
        return S_OK;
      }
      CComPtr<vyComUtils::IPairCollection> key;
      if (FAILED(hr = NewPairCollection(&key)) || FAILED(hr = AddKey(key, L"JobID", Text(jcJob))) ||
          FAILED(hr = AddKey(key, L"ExtraID", extra))) {
        return hr;
      }
      return ContainerContains(container, key, exists);
    });
  });
}

HRESULT ChangeManagementValidationHelper::DoesCostCodeExist(VARIANT costCode, VARIANT_BOOL* exists) {
  static constexpr char kMethod[] = "ChangeManagementValidationHelper::DoesCostCodeExist()";
  return Reported(kMethod, exists, [&] {
    return AnswerOnce(*this, "cost code", costCode, exists, [&] {
      LookupScope scope(*this);
      // The empty code is settled before the job is read, so it is accepted even on an object that
      // has no job; a filled code would fail there.
      if (DecidedByForm(costCode, exists)) return S_OK;
      const HRESULT hr = _CheckJobCostCodeList(costCode, exists);
      // The standard list is asked only when the job's own list was read and lacks the code. For
      // example, a code missing from the job but present in the standard list ends as existing
      // when GetJobCostCode answers kKeyNotFound. A failed read of the job's list ends the check,
      // so it is never taken for a missing code.
      if (FAILED(hr) || *exists == VARIANT_TRUE) return hr;
      return _CheckSTDCostCodeList(costCode, exists, VARIANT_TRUE);
    });
  });
}

HRESULT ChangeManagementValidationHelper::DoesCategoryExist(VARIANT category, VARIANT_BOOL* exists) {
  static constexpr char kMethod[] = "ChangeManagementValidationHelper::DoesCategoryExist()";
  return Reported(kMethod, exists, [&] {
    return AnswerOnce(*this, "category", category, exists, [&] {
      LookupScope scope(*this);
      if (DecidedByForm(category, exists)) return S_OK;
      CComBSTR costCode;
      HRESULT hr = GetCostCode(&costCode);
      if (FAILED(hr)) return hr;
      // A job category hangs below a cost code. With none to look under, membership in the
      // standard list is enough and the job rule is not applied.
      if (costCode.Length() == 0) return _CheckSTDCategoryList(category, exists, VARIANT_FALSE);
      hr = _CheckJobCategoryList(category, exists);
      if (FAILED(hr) || *exists == VARIANT_TRUE) return hr;
      // The answer is false when this call starts. It stays false if the category check object
      // cannot be made.
      return _CheckSTDCategoryList(category, exists, VARIANT_TRUE);
    });
  });
}

HRESULT ChangeManagementValidationHelper::DoesSTDCostCodeExist(VARIANT costCode, VARIANT_BOOL* exists) {
  static constexpr char kMethod[] = "ChangeManagementValidationHelper::DoesSTDCostCodeExist()";
  return Reported(kMethod, exists, [&] {
    return AnswerOnce(*this, "standard cost code", costCode, exists, [&] {
      LookupScope scope(*this);
      if (DecidedByForm(costCode, exists)) return S_OK;
      // Plain membership: neither the job nor the extra affects the answer. The check has its own
      // name in AnswerOnce, because the same code can fail here and still exist on the job.
      return _CheckSTDCostCodeList(costCode, exists, VARIANT_FALSE);
    });
  });
}

HRESULT ChangeManagementValidationHelper::DoesSTDCategoryExist(VARIANT category, VARIANT_BOOL* exists) {
  static constexpr char kMethod[] = "ChangeManagementValidationHelper::DoesSTDCategoryExist()";
  return Reported(kMethod, exists, [&] {
    return AnswerOnce(*this, "standard category", category, exists, [&] {
      LookupScope scope(*this);
      if (DecidedByForm(category, exists)) return S_OK;
      return _CheckSTDCategoryList(category, exists, VARIANT_FALSE);
    });
  });
}

// Looks for the code under the object's job and extra. An empty extra is still part of the key, so
// that the code is sought on the job itself and not under some extra.
HRESULT ChangeManagementValidationHelper::_CheckJobCostCodeList(VARIANT costCode, VARIANT_BOOL* exists) {
  LookupScope scope(*this);
  CComPtr<IUnknown> container;
  HRESULT hr = SortedContainer(Costrail::kJCCostCodeContainerProgId, {"JobID", "ExtraID", "CostCodeID"}, &container);
  if (FAILED(hr)) return hr;
  CComBSTR jcJob, extra;
  bool found = false;
  if (FAILED(hr = JobCostJobOfJob(&jcJob, &found))) return hr;
  // Unlike the extra check, a missing job is an error here, which also keeps DoesCostCodeExist
  // from going on to the standard list.
  if (!found) return E_FAIL;
  if (FAILED(hr = GetExtra(&extra))) return hr;
  CComPtr<vyComUtils::IPairCollection> key;
  if (FAILED(hr = NewPairCollection(&key)) || FAILED(hr = AddKey(key, L"JobID", Text(jcJob))) ||
      FAILED(hr = AddKey(key, L"ExtraID", Text(extra))) || FAILED(hr = AddKey(key, L"CostCodeID", costCode))) {
    return hr;
  }
  return ContainerContains(container, key, exists);
}

// Looks one level deeper than the cost code list: the category is sought under the object's job,
// extra and cost code. The cost code comes from the object, and DoesCategoryExist has already made
// sure that it is not empty.
HRESULT ChangeManagementValidationHelper::_CheckJobCategoryList(VARIANT category, VARIANT_BOOL* exists) {
  LookupScope scope(*this);
  CComPtr<IUnknown> container;
  HRESULT hr = SortedContainer(Costrail::kJCCategoryContainerProgId, {"JobID", "ExtraID", "CostCodeID", "CategoryID"},
                               &container);
  if (FAILED(hr)) return hr;
  CComBSTR jcJob, extra, costCode;
  bool found = false;
  if (FAILED(hr = JobCostJobOfJob(&jcJob, &found))) return hr;
  if (!found) return E_FAIL;
  if (FAILED(hr = GetExtra(&extra)) || FAILED(hr = GetCostCode(&costCode))) return hr;
  CComPtr<vyComUtils::IPairCollection> key;
  if (FAILED(hr = NewPairCollection(&key)) || FAILED(hr = AddKey(key, L"JobID", Text(jcJob))) ||
      FAILED(hr = AddKey(key, L"ExtraID", Text(extra))) || FAILED(hr = AddKey(key, L"CostCodeID", Text(costCode))) ||
      FAILED(hr = AddKey(key, L"CategoryID", category))) {
    return hr;
  }
  return ContainerContains(container, key, exists);
}

// With `jobRule` false the category only has to be in the standard list. With it true the category
// check object decides for the job. The container is made in both cases, so a failure to make it
// fails the job rule as well.
HRESULT ChangeManagementValidationHelper::_CheckSTDCategoryList(VARIANT category, VARIANT_BOOL* exists,
                                                                VARIANT_BOOL jobRule) {
  LookupScope scope(*this);
  CComPtr<IUnknown> container;
  HRESULT hr = SortedContainer(Costrail::kJCSTDCategoryContainerProgId, {"STDCategoryID"}, &container);
  if (FAILED(hr)) return hr;
  CComPtr<vyComUtils::IPairCollection> key;
  if (FAILED(hr = NewPairCollection(&key)) || FAILED(hr = AddKey(key, L"STDCategoryID", category))) return hr;
  if (jobRule != VARIANT_TRUE) return ContainerContains(container, key, exists);
  // CategoryAllowedOnJob reads bstrVal directly, so a value of another type must not reach it.
  if (!IsText(category)) {
    *exists = VARIANT_FALSE;
    return S_OK;
  }
  return CategoryAllowedOnJob(category, exists);
}

// The job rule of a standard category: the category check object decides
// whether it may be used on the job's cost code.
HRESULT ChangeManagementValidationHelper::CategoryAllowedOnJob(const VARIANT& category, VARIANT_BOOL* exists) {
  CComPtr<Costrail::IJCCategoryCheck> check;
  if (FAILED(CreateByClsid(Costrail::CLSID_JCCategoryCheck, IIDOf<Costrail::IJCCategoryCheck>,
                           reinterpret_cast<void**>(&check))) ||
      !check) {
    return S_OK;  // no check object: the answer stays as it was
  }
  CComBSTR jcJob, extra, costCode;
  HRESULT hr = GetJCJobID(&jcJob);
  if (FAILED(hr) || FAILED(hr = GetExtra(&extra)) || FAILED(hr = GetCostCode(&costCode))) return hr;
  long flags = 0;
  // The call's success says only that the check ran; the verdict is in the flags. Just the
  // CategoryNotValid bit rejects the category, and other bits leave it usable.
  hr = check->Check(jcJob, extra, costCode, category.bstrVal, VARIANT_TRUE, &flags);
  if (FAILED(hr)) return hr;
  *exists = (flags & Costrail::CategoryNotValid) != 0 ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

// Works in two modes like the category list: membership alone, or, with `jobRule` true, the
// standard cost code must be found and then resolve for the job.
HRESULT ChangeManagementValidationHelper::_CheckSTDCostCodeList(VARIANT costCode, VARIANT_BOOL* exists,
                                                                VARIANT_BOOL jobRule) {
  LookupScope scope(*this);
  CComPtr<IUnknown> container;
  HRESULT hr = SortedContainer(Costrail::kJCSTDCostCodeContainerProgId, {"STDCostCodeID"}, &container);
  if (FAILED(hr)) return hr;
  if (jobRule != VARIANT_TRUE) {
    CComPtr<vyComUtils::IPairCollection> key;
    if (FAILED(hr = NewPairCollection(&key)) || FAILED(hr = AddKey(key, L"STDCostCodeID", costCode))) return hr;
    return ContainerContains(container, key, exists);
  }
  // StandardCostCodeResolvesForJob borrows bstrVal, so only a text may go on.
  if (!IsText(costCode)) {
    *exists = VARIANT_FALSE;
    return S_OK;
  }
  CComQIPtr<IPersistentObjectSet> set(container.p);
  if (!set) return E_FAIL;
  return StandardCostCodeResolvesForJob(set, costCode, exists);
}

// The job rule of a standard cost code: it counts when it resolves to a
// cost code of the job and extra.  A job without such a cost code answers
// 0x8044033C, which still counts: a standard cost code may be used on a job
// that does not carry it yet.
HRESULT ChangeManagementValidationHelper::StandardCostCodeResolvesForJob(IPersistentObjectSet* container,
                                                                         const VARIANT& costCode, VARIANT_BOOL* exists) {
  BSTR code = costCode.bstrVal;  // borrowed: the pair takes a copy
  CComPtr<IUnknown> key;
  HRESULT hr = _CreatePairCollectionForSTDCostCode(&key, &code);
  if (FAILED(hr)) return hr;
  long status = vyMiddleLayer::POS_NOT_FOUND;
  CComPtr<vyMiddleLayer::IPersistentObject> found;
  hr = container->FindObject(AsDispatch(key), &status, &found);
  if (FAILED(hr)) return hr;
  CComQIPtr<Costrail::IJCSTDCostCode> standard(found.p);
  // Both tests are needed: the find can succeed without a match, and a match may not offer the
  // standard cost code interface. Either way the code does not exist, without an error.
  if (status != kFoundStatus || !standard) {
    *exists = VARIANT_FALSE;
    return S_OK;
  }
  CComBSTR jcJob, extra;
  if (FAILED(hr = GetJCJobID(&jcJob)) || FAILED(hr = GetExtra(&extra))) return hr;
  CComPtr<IDispatch> jobCostCode;
  hr = standard->GetJobCostCode(jcJob, extra, &jobCostCode);
  // kKeyNotFound has the failure bit set, so it must be tested before the general failure below,
  // or a code the job does not carry yet would be refused with an error. An S_OK without an object
  // is a plain no, and other failures go back to the caller with the answer false.
  if (hr == kKeyNotFound || (hr == S_OK && jobCostCode)) {
    *exists = VARIANT_TRUE;
    return S_OK;
  }
  *exists = VARIANT_FALSE;
  return FAILED(hr) ? hr : S_OK;
}

// Builds the one-field key as explicit pair and collection objects. Whatever step fails, the
// caller gets the reported E_ABORT path and not the HRESULT of that step.
HRESULT ChangeManagementValidationHelper::_CreatePairCollectionForSTDCostCode(IUnknown** collection, BSTR* costCode) {
  static constexpr char kMethod[] = "ChangeManagementValidationHelper::_CreatePairCollectionForSTDCostCode()";
  try {
    CComPtr<vyComUtils::IPairCollection> pairs;
    CComPtr<vyComUtils::IPair> pair;
    long index = -1;
    if (FAILED(NewPairCollection(&pairs)) ||
        FAILED(CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair)) ||
        FAILED(pair->put_Key(CComBSTR(u"STDCostCodeID"))) || FAILED(pair->put_Value(Text(*costCode))) ||
        FAILED(pairs->Add(pair, &index)) || index < 0 || FAILED(pairs->HandOut(collection))) {
      return Report(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
    }
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
  }
}

// ---------------------------------------------------------------------------
// The job.

HRESULT ChangeManagementValidationHelper::GetJobObject(IUnknown** job) {
  // The 0 matters: if the getter succeeds without writing an index, the overload below takes it as
  // having no job.
  long jobIndex = 0;
  const HRESULT hr = GetQZJobID(&jobIndex);
  if (FAILED(hr)) return hr;
  return GetJobObject(job, &jobIndex);
}

// Finds a job by index, trying once more when the first find misses.
HRESULT ChangeManagementValidationHelper::FindJob(long jobIndex, IUnknown** job) {
  // The caller must have filled jobContainer_; this method does not create it.
  CComQIPtr<IPersistentObjectSet> set(jobContainer_.p);
  if (!set) return E_FAIL;
  long status = vyMiddleLayer::POS_NOT_FOUND;
  CComPtr<vyMiddleLayer::IPersistentObject> found;
  // Only a find that succeeds with another status is tried again. A failing HRESULT ends the
  // search on the first attempt.
  for (int attempt = 0; attempt < 2 && status != kFoundStatus; ++attempt) {
    // The pointer is emptied first, because an object left by the first attempt would leak or trip
    // the smart pointer when its address is passed again.
    found.Release();
    const HRESULT hr = set->FindObject(CComVariant(static_cast<LONG>(jobIndex)), &status, &found);
    if (FAILED(hr)) return hr;
  }
  if (status != kFoundStatus || !found) return E_FAIL;
  return found->QueryInterface(IIDOf<Costrail::IJCJob>, reinterpret_cast<void**>(job));
}

// Gives the cached job if it has the wanted index and otherwise finds the job and caches it in
// place of the old one. The output holds its own reference, so it stays valid when a later call
// replaces the cached job.
HRESULT ChangeManagementValidationHelper::GetJobObject(IUnknown** job, long* jobIndex) {
  LookupScope scope(*this);
  *job = nullptr;
  // Indexes start at 1. A lower one means no job and succeeds with a null object, so callers test
  // the pointer too.
  if (*jobIndex < 1) return S_OK;
  HRESULT hr = S_OK;
  if (cachedJob_) {
    CComQIPtr<Costrail::IJCJob> cached(cachedJob_.p);
    long cachedIndex = 0;
    if (!cached) return E_FAIL;
    if (FAILED(hr = cached->get_JobIndex(&cachedIndex))) return hr;
    // The index decides whether the cached job fits: with job 7 cached, a call for 7 ends here and
    // a call for 8 goes on to the container.
    if (cachedIndex == *jobIndex) return cachedJob_.CopyTo(job);
  }
  if (!jobContainer_ && FAILED(hr = CreateByClsid(Costrail::CLSID_JCJobContainer, IIDOf<IPersistentObjectSet>,
                                                  reinterpret_cast<void**>(&jobContainer_)))) {
    return hr;
  }
  CComPtr<IUnknown> found;
  if (FAILED(hr = FindJob(*jobIndex, &found))) return hr;  // the cached job stays
  cachedJob_ = found;
  return cachedJob_.CopyTo(job);
}

// Lets the caller hand in a job that is already loaded, which saves a look-up. The first job
// stays: a later call succeeds but does not replace it. A shared job with another index does no
// harm to a look-up, since GetJobObject compares the index before using it.
HRESULT ChangeManagementValidationHelper::_ShareJobObject(IUnknown* job) {
  if (!job) return E_INVALIDARG;
  if (!cachedJob_) cachedJob_ = job;
  return S_OK;
}

HRESULT ChangeManagementValidationHelper::GetJobBillingMethod(long* method) {
  LookupScope scope(*this);
  CComPtr<IUnknown> job;
  HRESULT hr = GetJobObject(&job);
  // Without a job the call succeeds and leaves `method` unwritten, so the caller must give it a
  // value beforehand.
  if (FAILED(hr) || !job) return hr;
  CComQIPtr<Costrail::IJCJob> typed(job.p);
  return typed ? typed->get_BillingMethod(method) : E_FAIL;
}

// The job's own answer stands: a job that is not dual answers false.
HRESULT ChangeManagementValidationHelper::IsJobDual(VARIANT_BOOL* dual, long* jobIndex) {
  return Reported("ChangeManagementValidationHelper::IsJobDual()", dual, [&] {
    LookupScope scope(*this);
    *dual = VARIANT_FALSE;
    CComPtr<IUnknown> job;
    // A job that cannot be found answers false with S_OK, whereas IsJobUsingNewCOMethod passes the
    // failure on.
    if (FAILED(GetJobObject(&job, jobIndex)) || !job) return S_OK;
    CComQIPtr<Costrail::IJCJob> typed(job.p);
    VARIANT_BOOL answer = VARIANT_FALSE;
    // The answer is brought down to the two defined values. VARIANT_TRUE is -1, so a 1 from the
    // job would count as false.
    if (typed && SUCCEEDED(typed->IsDualJob(&answer))) *dual = answer == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT ChangeManagementValidationHelper::IsJobUsingNewCOMethod(VARIANT_BOOL* uses, long* jobIndex) {
  return Reported("ChangeManagementValidationHelper::IsJobUsingNewCOMethod()", uses, [&] {
    LookupScope scope(*this);
    *uses = VARIANT_FALSE;
    CComPtr<IUnknown> job;
    HRESULT hr = GetJobObject(&job, jobIndex);
    // Having no job is a success with the answer false; a failed look-up keeps its HRESULT.
    if (FAILED(hr) || !job) return hr;
    CComQIPtr<Costrail::IJCJob> typed(job.p);
    return typed ? typed->IsUsingNewCOMethod(uses) : E_FAIL;
  });
}

// ---------------------------------------------------------------------------
// Contracts.

bool ChangeManagementValidationHelper::IsContractsInstalled() { return xa_appl_installed(kContractsApplication) == 1; }

HRESULT ChangeManagementValidationHelper::GetContractContainer(IUnknown** container) {
  if (!contractContainer_) {
    CComPtr<Pactrail::IContractContainerSetup> made;
    HRESULT hr = CreateByClsid(Pactrail::CLSID_ContractContainer, IIDOf<Pactrail::IContractContainerSetup>,
                               reinterpret_cast<void**>(&made));
    if (FAILED(hr)) return hr;
    // The container is set up before it goes into the member. If the set-up fails, the member
    // stays empty and the next call starts afresh instead of finding a container that is not
    // ready.
    if (FAILED(hr = made->Initialize(kContractContainerMode))) return hr;
    contractContainer_ = made;
  }
  return contractContainer_.CopyTo(container);
}

// Made on first use and shared until the scope ends, like the contract container, but needs no
// set-up call.
HRESULT ChangeManagementValidationHelper::GetContractItemContainer(IUnknown** container) {
  if (!contractItemContainer_) {
    CComPtr<IUnknown> made;
    const HRESULT hr = CreateByClsid(Pactrail::CLSID_ContractItemContainer, IIDOf<IUnknown>,
                                     reinterpret_cast<void**>(&made));
    if (FAILED(hr)) return hr;
    contractItemContainer_ = made;
  }
  return contractItemContainer_.CopyTo(container);
}

// Finds a contract by its ID, from the cache unless `reload` asks for a fresh read. A contract
// that is not there is a success with `exists` false and `contract` unwritten, so callers pass in
// an empty pointer.
HRESULT ChangeManagementValidationHelper::GetContractObject(IUnknown** contract, VARIANT_BOOL* exists,
                                                            BSTR contractId, bool reload) {
  LookupScope scope(*this);
  *exists = VARIANT_FALSE;
  // An empty ID leaves the cached contract in place; no look-up is made for it.
  if (SysStringLen(contractId) == 0) return S_OK;
  HRESULT hr = S_OK;
  if (!reload && cachedContract_) {
    CComQIPtr<Pactrail::IContract> cached(cachedContract_.p);
    CComBSTR cachedId;
    if (!cached) return E_FAIL;
    if (FAILED(hr = cached->get_ContractID(&cachedId))) return hr;
    if (SameText(cachedId, contractId)) {
      *exists = VARIANT_TRUE;
      return cachedContract_.CopyTo(contract);
    }
  }
  CComPtr<IUnknown> container;
  if (FAILED(hr = GetContractContainer(&container))) return hr;
  CComQIPtr<IPersistentObjectSet> set(container.p);
  if (!set) return E_FAIL;
  // The old contract goes before the find, so after a miss or a failure nothing is cached. With C1
  // cached, a call for a missing C2 empties the cache, and the next call for C1 reads it again.
  // The job cache differs: it keeps its old job.
  cachedContract_.Release();
  long status = vyMiddleLayer::POS_NOT_FOUND;
  CComPtr<vyMiddleLayer::IPersistentObject> found;
  if (FAILED(hr = set->FindObject(Text(contractId), &status, &found))) return hr;
  if (!found || status != kFoundStatus) return S_OK;
  *exists = VARIANT_TRUE;
  CComQIPtr<Pactrail::IContract> typed(found.p);
  // `exists` is already true here, so it may be read only after the HRESULT has been tested.
  if (!typed) return E_FAIL;
  cachedContract_ = typed;
  return cachedContract_.CopyTo(contract);
}

// Works like GetContractObject, but an item is known only together with its contract, which is
// taken from the object. Changing the object's contract therefore changes which item the same ID
// finds.
HRESULT ChangeManagementValidationHelper::GetContractItemObject(IUnknown** item, VARIANT_BOOL* exists, BSTR itemId,
                                                                bool reload) {
  LookupScope scope(*this);
  *exists = VARIANT_FALSE;
  CComBSTR contract;
  HRESULT hr = GetContract(&contract);
  if (FAILED(hr)) return hr;
  // Both parts of the key are needed: an item ID without a contract does not exist, and no
  // container is made for it.
  if (SysStringLen(itemId) == 0 || contract.Length() == 0) return S_OK;
  if (!reload && cachedContractItem_) {
    CComQIPtr<Pactrail::IContractItem> cached(cachedContractItem_.p);
    CComBSTR cachedContract, cachedItem;
    if (!cached) return E_FAIL;
    if (FAILED(hr = cached->get_ContractID(&cachedContract)) || FAILED(hr = cached->get_ContractItemID(&cachedItem))) {
      return hr;
    }
    // Comparing the item ID alone would not do: item 1 of contract A is not item 1 of contract B,
    // and the cache must miss when the object's contract has changed.
    if (SameText(contract, cachedContract) && SameText(itemId, cachedItem)) {
      *exists = VARIANT_TRUE;
      return cachedContractItem_.CopyTo(item);
    }
  }
  CComPtr<IUnknown> container;
  if (FAILED(hr = GetContractItemContainer(&container)) || !container) return FAILED(hr) ? hr : E_FAIL;
  CComQIPtr<IPersistentObjectSet> set(container.p);
  if (!set) return E_FAIL;
  // As with contracts, a miss or failure from here on leaves no item cached.
  cachedContractItem_.Release();
  CComPtr<vyComUtils::IPairCollection> key;
  if (FAILED(hr = NewPairCollection(&key)) || FAILED(hr = AddKey(key, L"contractId", Text(contract))) ||
      FAILED(hr = AddKey(key, L"contractItemId", Text(itemId)))) {
    return hr;
  }
  long status = vyMiddleLayer::POS_NOT_FOUND;
  CComPtr<vyMiddleLayer::IPersistentObject> found;
  if (FAILED(hr = set->FindObject(AsDispatch(key), &status, &found))) return hr;
  if (!found || status != kFoundStatus) return S_OK;
  *exists = VARIANT_TRUE;
  CComQIPtr<Pactrail::IContractItem> typed(found.p);
  if (!typed) return E_FAIL;
  cachedContractItem_ = typed;
  return cachedContractItem_.CopyTo(item);
}

HRESULT ChangeManagementValidationHelper::DoesContractExist(VARIANT_BOOL* exists, BSTR contractId) {
  CComPtr<IUnknown> contract;
  // A reload, so that existence is answered by the container and not by a contract read earlier.
  // The object found is cached, and the later questions about it are answered from there.
  const HRESULT hr = GetContractObject(&contract, exists, contractId, true);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ChangeManagementValidationHelper::DoesContractItemExist(VARIANT_BOOL* exists, BSTR itemId) {
  CComPtr<IUnknown> item;
  // Reloads for the same reason as the contract check. An object without a contract answers false
  // here, whatever the item ID.
  const HRESULT hr = GetContractItemObject(&item, exists, itemId, true);
  return FAILED(hr) ? hr : S_OK;
}

// Writes `inUse` only when the contract is found and can be asked. In other cases, failures
// included, the result is S_OK with the caller's value unchanged, so the caller must preset it.
HRESULT ChangeManagementValidationHelper::IsContractInUse(VARIANT_BOOL* inUse, BSTR contractId) {
  CComPtr<IUnknown> contract;
  VARIANT_BOOL exists = VARIANT_FALSE;
  if (GetContractObject(&contract, &exists, contractId, false) != S_OK || exists != VARIANT_TRUE || !contract) {
    return S_OK;
  }
  CComQIPtr<Pactrail::IContract> typed(contract.p);
  if (typed) (void)typed->get_InUse(inUse);
  return S_OK;
}

HRESULT ChangeManagementValidationHelper::IsContractUsingNewCOMethod(VARIANT_BOOL* uses, BSTR contractId) {
  return Reported("ChangeManagementValidationHelper::IsContractUsingNewCOMethod()", uses, [&] {
    *uses = VARIANT_FALSE;
    CComPtr<IUnknown> contract;
    VARIANT_BOOL exists = VARIANT_FALSE;
    const HRESULT hr = GetContractObject(&contract, &exists, contractId, false);
    // A contract that does not exist leaves the answer false and returns S_OK; only a failed
    // look-up returns an error.
    if (FAILED(hr) || exists != VARIANT_TRUE || !contract) return hr;
    CComQIPtr<Pactrail::IContract> typed(contract.p);
    return typed ? typed->get_NewCOMethod(uses) : E_FAIL;
  });
}

HRESULT ChangeManagementValidationHelper::GetContractItemBillingType(BSTR itemId, long* billingType) {
  // Without the contracts application the call succeeds at once and `billingType` keeps the
  // caller's value. The same holds when the item is not found, so it must be preset.
  if (!IsContractsInstalled()) return S_OK;
  return Reported("CChangeEventDetail::GetContractItemBillingType()", billingType, [&] {
    CComPtr<IUnknown> item;
    VARIANT_BOOL exists = VARIANT_FALSE;
    const HRESULT hr = GetContractItemObject(&item, &exists, itemId, false);
    if (FAILED(hr) || !item) return hr;
    CComQIPtr<Pactrail::IContractItem> typed(item.p);
    return typed ? typed->get_BillingType(billingType) : E_FAIL;
  });
}

HRESULT ChangeManagementValidationHelper::GetContractItemUnitPrice(BSTR itemId, double* unitPrice) {
  return Reported("CChangeEventDetail::GetContractItemUnitPrice()", unitPrice, [&] {
    *unitPrice = 0;
    CComPtr<IUnknown> item;
    VARIANT_BOOL exists = VARIANT_FALSE;
    const HRESULT hr = GetContractItemObject(&item, &exists, itemId, false);
    // An item that is not found has the price 0 and S_OK, which the caller cannot tell from an
    // item whose price is 0.
    if (FAILED(hr) || !item) return hr;
    CComQIPtr<Pactrail::IContractItem> typed(item.p);
    return typed ? typed->get_UnitPrice(unitPrice) : E_FAIL;
  });
}

// The item accepts the job when two things hold: the item belongs to the object's job-cost job,
// and its job-link code is kJobLinkValid. A missing item is a success with the answer false.
HRESULT ChangeManagementValidationHelper::IsJobValidOnContractItem(VARIANT_BOOL* valid, BSTR itemId) {
  *valid = VARIANT_FALSE;
  CComPtr<IUnknown> item;
  VARIANT_BOOL exists = VARIANT_FALSE;
  HRESULT hr = GetContractItemObject(&item, &exists, itemId, false);
  if (FAILED(hr) || exists != VARIANT_TRUE || !item) return hr;
  CComQIPtr<Pactrail::IContractItem> typed(item.p);
  if (!typed) return E_FAIL;
  CComBSTR jcJob, itemJob;
  if (FAILED(hr = GetJCJobID(&jcJob)) || FAILED(hr = typed->get_JobID(&itemJob))) return hr;
  // An item of another job is refused before its link code is read, since that code alone does not
  // say which job it is about.
  if (!SameText(jcJob, itemJob)) return S_OK;
  // The result of the read below is ignored on purpose of this preset: if the call fails without
  // writing, the code stays 4, which is not 3, and the job counts as not valid. A code of 3 is the
  // one value that gives true.
  long link = kJobLinkPreset;
  (void)typed->get_JobLink(&link);
  *valid = link == kJobLinkValid ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---------------------------------------------------------------------------

HRESULT ChangeManagementValidationHelper::_AddContactIDToJCLCollection(CContactsXML& contacts,
                                                                       vyComUtils::IStringCollection* ids) {
  // The loop has no count to go by and ends at the first index for which GetContact answers false;
  // with no contacts that is index 0 and nothing is added.
  for (long index = 0;; ++index) {
    QString id, name;
    if (!contacts.GetContact(static_cast<int>(index), &id, &name)) return S_OK;
    // A contact without an ID is passed over and does not end the list, so those after it are
    // still added.
    if (id.isEmpty()) continue;
    long added = -1;
    const HRESULT hr = ids->Add(CComBSTR(id), &added);
    // The IDs added before the failure stay in the caller's collection.
    if (FAILED(hr)) return hr;
  }
}
