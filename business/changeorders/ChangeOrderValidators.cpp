/*
 * Holds the rules that decide whether a change order's values are acceptable, and the composites
 * that group them by property. COrderRule::IsValidValue turns the tested object into a
 * CChangeOrder, runs the rule's Test and hands the outcome to Conclude. Each Test asks the order
 * itself for facts such as uniqueness, job method or contract existence, and lowers a flag that
 * starts out true. The composites build their rule sets in Initialize, so they hold no rules of
 * their own before that call.
 */
#include "business/changeorders/ChangeOrderValidators.h"

#include "Phrasebank_i.h"
#include "business/changeorders/ChangeOrder.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "business/shared/ContactsExistRule.h"
#include "hqm/terminology.h"

namespace CO {
namespace {

using namespace changeorder;
using changeevents::StoredValue;

// The limits are in characters for Number, ContractID and ContractItem; the item shares the
// contract's limit of 10. The highest job is a double because the range validator is given its
// bounds as doubles.
constexpr long kNumberLength = 12;
constexpr long kContractLength = 10;
constexpr double kHighestJob = 9999999999.0;

// Asking for the class id rather than an interface yields the implementation object itself. The
// void pointer is cast straight to CChangeOrder, so the object must answer this id with exactly
// that pointer. A null or foreign object gives nullptr.
CChangeOrder* OrderOf(IUnknown* object) {
  void* self = nullptr;
  if (!object || FAILED(object->QueryInterface(CLSID_ChangeOrder, &self))) return nullptr;
  return static_cast<CChangeOrder*>(self);
}

// A value that is not a string reads as empty, so the rules built on this function treat a number
// or an empty variant like a blank text.
QString TextOf(const VARIANT& value) { return value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString(); }

HRESULT AddTextRule(CCompositePropertyValidator& composite, const QString& name) {
  return composite.AddValidator(new CStringValidator(QString::fromLatin1(kMiddleLayerMessageSource),
                                                     vyMiddleLayerMessage::kNotText, vyValidationCode::kNotText),
                                name);
}

HRESULT AddLengthRule(CCompositePropertyValidator& composite, const QString& name, long maximum) {
  auto* length = new CMaxStringLengthRule(maximum, QString::fromLatin1(kMiddleLayerMessageSource),
                                          vyMiddleLayerMessage::kTextTooLong);
  const HRESULT hr = composite.AddValidator(length, name);
  // The rule is used again after it was handed to the composite, so the composite must keep it
  // alive. The limit goes into the message only once the rule was added: 12 for Number, 10 for the
  // contract fields.
  if (SUCCEEDED(hr)) length->FormatMessageText(maximum, 0);
  return hr;
}

// A look-up of a text value that tests nothing for an empty text.
template <class Lookup>
HRESULT TestNonEmpty(const VARIANT& value, bool* passes, Lookup&& lookup) {
  // Returning early leaves passes as the caller set it, which is true in IsValidValue, so a blank
  // text passes. It also guards bstrVal below: a non-empty text proves that the variant holds a
  // string.
  if (TextOf(value).isEmpty()) return S_OK;
  VARIANT_BOOL answer = VARIANT_FALSE;
  if (const HRESULT hr = lookup(&answer, value.bstrVal); FAILED(hr)) return hr;
  *passes = answer == VARIANT_TRUE;
  return S_OK;
}

}  // namespace

// The answer and the result are separate. valid is set to true at the start, and a look-up that
// fails returns its error without changing it, so a caller must check the result before reading
// valid. Only a finished Test reaches Conclude.
HRESULT COrderRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown* object) {
  if (!valid || !value) return E_POINTER;
  *valid = VARIANT_TRUE;
  CChangeOrder* order = OrderOf(object);
  if (!order) return E_FAIL;
  bool passes = true;
  try {
    if (const HRESULT hr = Test(*order, *value, &passes); FAILED(hr)) return hr;
  } catch (const vyMiddleLayerException& carried) {
    // The exception is turned into its result code here, so callers see a failed HRESULT like that
    // of any other look-up.
    return carried.Result();
  }
  return Conclude(passes, valid, *value, failure);
}

// ---------------------------------------------------------------------------
// The rules.

CUniqueNumberIfNotEmptyRule::CUniqueNumberIfNotEmptyRule() : COrderRule(kDuplicateEntry, vfcQZChangeOrderNumberNotUnique) {}
// The number is tested together with the job the order holds at that moment, not one passed in, so
// the job has to be set before the number is checked.
HRESULT CUniqueNumberIfNotEmptyRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  LONG job = 0;
  if (const HRESULT hr = order.get_QZJobID(&job); FAILED(hr)) return hr;
  long jobIndex = job;
  CComBSTR number(TextOf(value));
  VARIANT_BOOL unique = VARIANT_TRUE;
  if (const HRESULT hr = order.IsNumberUnique(&unique, &number.m_str, &jobIndex); FAILED(hr)) return hr;
  *passes = unique == VARIANT_TRUE;
  return S_OK;
}

CNumberRequiredIfPostApprovedRule::CNumberRequiredIfPostApprovedRule()
    : COrderRule(kIsRequired, vfcQZChangeOrderNumberRequiredIfPostApproved) {}
// Fails in one case only, a posted order with a blank number. Posted with "7" passes, and so does
// a blank number while the order is not posted.
HRESULT CNumberRequiredIfPostApprovedRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  VARIANT_BOOL posted = VARIANT_FALSE;
  if (const HRESULT hr = order.get_PostApproved(&posted); FAILED(hr)) return hr;
  *passes = !(posted == VARIANT_TRUE && TextOf(value).isEmpty());
  return S_OK;
}

CJobIsDualRule::CJobIsDualRule() : COrderRule(kJobNotDual, vfcQZChangeOrderJobIsDual) {}
HRESULT CJobIsDualRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  // The job tested is the proposed value, not the one stored on the order, so a new job can be
  // refused before it is written. The cast drops any fraction.
  long job = static_cast<long>(NumberOf(value));
  VARIANT_BOOL dual = VARIANT_FALSE;
  if (const HRESULT hr = order.IsJobDual(&dual, &job); FAILED(hr)) return hr;
  *passes = dual == VARIANT_TRUE;
  return S_OK;
}

CJobIsNewCOMethodRule::CJobIsNewCOMethodRule() : COrderRule(kJobNotNewCOMethod, vfcQZChangeOrderJobUsingNewCOMethod) {}
HRESULT CJobIsNewCOMethodRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  long job = static_cast<long>(NumberOf(value));
  VARIANT_BOOL uses = VARIANT_FALSE;
  if (const HRESULT hr = order.IsJobUsingNewCOMethod(&uses, &job); FAILED(hr)) return hr;
  *passes = uses == VARIANT_TRUE;
  return S_OK;
}

CContractIsRequiredIfUseContractsRule::CContractIsRequiredIfUseContractsRule()
    : COrderRule(kIsRequired, vfcQZChangeOrderContractIDRequiredIfUseContracts) {}
// Refuses a blank contract only when the order reports that contracts are available; elsewhere the
// contract may stay blank.
HRESULT CContractIsRequiredIfUseContractsRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  VARIANT_BOOL available = VARIANT_FALSE;
  if (const HRESULT hr = order.IsContractAvailable(&available); FAILED(hr)) return hr;
  *passes = !(available == VARIANT_TRUE && TextOf(value).isEmpty());
  return S_OK;
}

CContractExistsRule::CContractExistsRule()
    : COrderRule(QString::fromLatin1(kPhrasebankProgId), kContractNotValid, vfcQZChangeOrderContractNotFound) {}
HRESULT CContractExistsRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  return TestNonEmpty(value, passes, [&](VARIANT_BOOL* exists, BSTR text) { return order.DoesContractExist(exists, text); });
}

CContractIsNewCOMethodRule::CContractIsNewCOMethodRule(QString termCode)
    : COrderRule(QString::fromLatin1(kPhrasebankProgId), kContractMethodDiffers,
                 vfcQZChangeOrderContractUsingNewCOMethod),
      termCode_(std::move(termCode)) {}
// Puts the site's term for the given code in place of %s in the message. This waits for the base's
// Initialize to succeed, and works on a copy because replace changes the string it is called on.
HRESULT CContractIsNewCOMethodRule::Initialize(const QString& propertyName) {
  const HRESULT hr = COrderRule::Initialize(propertyName);
  if (SUCCEEDED(hr)) SetMessage(QString(Message()).replace(QStringLiteral("%s"), hqmRepTermCode(termCode_)));
  return hr;
}
HRESULT CContractIsNewCOMethodRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  return TestNonEmpty(value, passes,
                      [&](VARIANT_BOOL* uses, BSTR text) { return order.IsContractUsingNewCOMethod(uses, text); });
}

CContractItemExistsRule::CContractItemExistsRule()
    : COrderRule(QString::fromLatin1(kPhrasebankProgId), kContractItemNotValid, vfcQZChangeOrderContractItemNotFound) {}
HRESULT CContractItemExistsRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  return TestNonEmpty(value, passes,
                      [&](VARIANT_BOOL* exists, BSTR text) { return order.DoesContractItemExist(exists, text); });
}

// Once the order was posted at its last save its item is no longer checked
// against the job.
CContractItemJobIsValidRule::CContractItemJobIsValidRule()
    : COrderRule(kItemNotForJob, vfcQZChangeOrderContractItemJobNotValid) {}
HRESULT CContractItemJobIsValidRule::Test(CChangeOrder& order, const VARIANT& value, bool* passes) {
  VARIANT_BOOL posted = VARIANT_FALSE;
  if (const HRESULT hr = order.GetWasPostApprovedAtLastSave(&posted); FAILED(hr)) return hr;
  // passes is still true at this point, so the item is accepted. The state at the last save
  // counts, not the present flag: an order being posted just now still has its item checked.
  if (posted == VARIANT_TRUE) return S_OK;
  return TestNonEmpty(value, passes,
                      [&](VARIANT_BOOL* valid, BSTR text) { return order.IsJobValidOnContractItem(valid, text); });
}

// ---------------------------------------------------------------------------
// The composites.

HRESULT CNumberValidator::Initialize(const QString& name) {
  // The text rule is added first, ahead of the rules that read the value as text.
  HRESULT hr = AddTextRule(*this, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CUniqueNumberIfNotEmptyRule, name);
  if (SUCCEEDED(hr)) hr = AddLengthRule(*this, name, kNumberLength);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

HRESULT CNumberPostApprovedValidator::Initialize(const QString& name) {
  const HRESULT hr = AddValidator(new CNumberRequiredIfPostApprovedRule, name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

// Job indexes start at 1, so 0, which stands for no job elsewhere, lies outside the range.
CQZJobIDValidator::CQZJobIDValidator() : CNonZeroNumericWithRangeValidator(1.0, kHighestJob, 0) {}
HRESULT CQZJobIDValidator::Initialize(const QString& name) {
  // Unlike the other composites, this one runs its base's Initialize first and then adds the two
  // job rules behind what the base set up.
  HRESULT hr = CNonZeroNumericWithRangeValidator::Initialize(name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CJobIsDualRule, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CJobIsNewCOMethodRule, name);
  return hr;
}

HRESULT CContractIDValidator::Initialize(const QString& name) {
  HRESULT hr = AddTextRule(*this, name);
  if (SUCCEEDED(hr)) hr = AddLengthRule(*this, name, kContractLength);
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractExistsRule, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractIsNewCOMethodRule(QStringLiteral("<652>")), name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

HRESULT CContractIDObjectValidator::Initialize(const QString& name) {
  HRESULT hr = AddTextRule(*this, name);
  // The existence and method rules let a blank contract pass, so this rule alone catches one that
  // is missing.
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractIsRequiredIfUseContractsRule, name);
  if (SUCCEEDED(hr)) hr = AddLengthRule(*this, name, kContractLength);
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractExistsRule, name);
  // The term code differs from the one in CContractIDValidator, so the same rule can word its
  // message differently for the whole order.
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractIsNewCOMethodRule(QStringLiteral("<650I>")), name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

HRESULT CContractItemValidator::Initialize(const QString& name) {
  HRESULT hr = AddTextRule(*this, name);
  if (SUCCEEDED(hr)) hr = AddLengthRule(*this, name, kContractLength);
  // Both item rules pass a blank text, so an order without a contract item is accepted.
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractItemExistsRule, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractItemJobIsValidRule, name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

// One class serves ToContact and FromContact; the name passed in tells the rule which property it
// checks.
HRESULT CQZContactXMLValidator::Initialize(const QString& name) {
  const HRESULT hr = AddValidator(new CQZContactsExistRule<CChangeOrder*>(vfcQZContactDoesNotExist), name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

}  // namespace CO
