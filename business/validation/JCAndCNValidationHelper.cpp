/*
 * Answers whether an extra, cost code or category exists for a job by storing the question in
 * members and passing the value under test to an inherited look-up. Each public question runs
 * inside Ask, which insists on a factory manager and turns exceptions into a failure code. The
 * getters at the end expose the stored job, extra and cost code, so these must be set before the
 * look-up starts. That state is shared, so one object can handle only one question at a time.
 */
#include "business/validation/JCAndCNValidationHelper.h"

#include "business/Alterwise_i.h"
#include "business/framework/MiddleLayerMessages.h"
#include "com/bstr.h"
#include "com/variant.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "suite/CostrailLookups.h"

#include "win/module.h"

namespace {

// Alterwise's own message "The object factory is not set."
constexpr long kObjectFactoryNotSet = 118;

// A null BSTR has length 0 and so becomes an empty string; the variant owns the copy and frees it.
CComVariant AsText(BSTR text) {
  CComVariant value;
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(text, SysStringLen(text));
  return value;
}

// The caller gets its own copy and must free it, so a later question can overwrite the member
// without affecting it.
HRESULT CopyText(const CComBSTR& stored, BSTR* out) {
  if (!out) return E_POINTER;
  return stored.CopyTo(out);
}

}  // namespace

QString CJCAndCNValidationHelper::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_JCAndCNValidationHelper, "JCAndCNValidationHelper",
                                     "Brackwater Change Management JCAndCNValidationHelper Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

// The look-ups make their job-cost lists through the factory manager, so a
// question before the caller gave one is refused with a message rather than
// answered as if nothing existed.
template <class Body>
HRESULT CJCAndCNValidationHelper::Ask(const char* method, Body&& body) {
  qzTiming timing(method, __FILE__);
  try {
    if (!GetFactoryManager()) return ReportModuleError<IJCValidationHelper>(E_FAIL, kObjectFactoryNotSet, method);
    return body();
  } catch (...) {
    // An exception must not cross a COM call, so anything thrown while answering ends here.
    return ReportMiddleLayerError<IJCValidationHelper>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, method);
  }
}

HRESULT CJCAndCNValidationHelper::IsCostCodeValid(LONG QZJobID, BSTR Extra, BSTR CostCode, VARIANT_BOOL* pvbValid) {
  return Ask("CJCAndCNValidationHelper::IsCostCodeValid", [&] {
    jobIndex_ = QZJobID;
    // The extra is stored as the context of the search, while the cost code under test travels as
    // the argument.
    extra_ = Extra;
    return DoesCostCodeExist(AsText(CostCode), pvbValid);
  });
}

HRESULT CJCAndCNValidationHelper::IsExtraValid(LONG QZJobID, BSTR Extra, VARIANT_BOOL* pvbValid) {
  return Ask("CJCAndCNValidationHelper::IsExtraValid", [&] {
    jobIndex_ = QZJobID;
    return DoesExtraExist(AsText(Extra), pvbValid);
  });
}

HRESULT CJCAndCNValidationHelper::IsCategoryValid(LONG QZJobID, BSTR Extra, BSTR CostCode, BSTR Category,
                                                  VARIANT_BOOL* pvbValid) {
  return Ask("CJCAndCNValidationHelper::IsCategoryValid", [&] {
    jobIndex_ = QZJobID;
    extra_ = Extra;
    costCode_ = CostCode;
    return DoesCategoryExist(AsText(Category), pvbValid);
  });
}

// ---------------------------------------------------------------------------
// The values of the current question, for the look-ups.

HRESULT CJCAndCNValidationHelper::GetContract(BSTR*) { return S_OK; }

// Turns the numeric job into its text ID by way of the job object: with the tests' data, job 1
// gives J-100. An object that does not offer IJCJob yields E_FAIL.
HRESULT CJCAndCNValidationHelper::GetJCJobID(BSTR* jcJobId) {
  if (!jcJobId) return E_POINTER;
  long jobIndex = 0;
  HRESULT hr = GetQZJobID(&jobIndex);
  if (FAILED(hr)) return hr;
  CComPtr<IUnknown> job;
  if (FAILED(hr = GetJobObject(&job, &jobIndex)) || !job) return hr;
  CComQIPtr<Costrail::IJCJob> typed(job.p);
  if (!typed) return E_FAIL;
  return typed->get_JobID(jcJobId);
}

HRESULT CJCAndCNValidationHelper::GetQZJobID(long* jobIndex) {
  if (!jobIndex) return E_POINTER;
  *jobIndex = jobIndex_;
  return S_OK;
}

IUnknown* CJCAndCNValidationHelper::GetObjectFactory() { return GetFactoryManager(); }

HRESULT CJCAndCNValidationHelper::GetExtra(BSTR* extra) { return CopyText(extra_, extra); }
HRESULT CJCAndCNValidationHelper::GetCostCode(BSTR* costCode) { return CopyText(costCode_, costCode); }
