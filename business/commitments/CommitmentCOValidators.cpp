/*
 * Tests the values of a commitment change order and turns a broken rule into a validation failure.
 * The composites at the end add their rules in a fixed order; when a rule runs,
 * COrderRule::IsValidValue finds the order behind the object it was given, calls the rule's Test
 * and passes the outcome to Conclude. Rules keep no state about the order: what they need beyond
 * the value they read from its stored properties or ask of its look-up methods. A look-up that
 * fails ends the test with its HRESULT instead of counting as a broken rule.
 */
#include "business/commitments/CommitmentCOValidators.h"

#include "business/commitments/CommitmentCO.h"
#include "business/commitments/CommitmentCOPolicies.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ContactsExistRule.h"
#include "core/suite/qztiming.h"

namespace CCO {
namespace {

// Alterwise's own messages.
constexpr long kDuplicateEntry = 109;
// These numbers pick the message; the vfc codes given beside them in the constructors identify the
// failure. The two series are separate: 111 here is the dual job message, while failure code 111
// is the missing contact.
constexpr long kIsRequired = 110;
constexpr long kJobNotDual = 111;
constexpr long kJobNotNewCOMethod = 112;
constexpr long kCommitmentDoesNotExist = 115;
constexpr long kCommitmentRequired = 121;

// Asks for the class's own CLSID in place of an interface id, which gives the C++ object itself,
// so that rules can call methods such as DoesCommitmentExist. Null comes back for a null object
// and for one that doesn't answer to that CLSID.
CCommitmentCO* OrderOf(IUnknown* object) {
  void* self = nullptr;
  if (!object || FAILED(object->QueryInterface(CLSID_CommitmentCO, &self))) return nullptr;
  return static_cast<CCommitmentCO*>(self);
}

// A variant that isn't a BSTR reads as empty text, so VT_EMPTY, VT_NULL and even a number count as
// "nothing entered" in the rules below.
QString TextOf(const VARIANT& value) { return value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString(); }

// For a rule that needs another property than the one under test. A failed read leaves by
// ThrowIfFailed, not by a return value, so call it from within Test, where IsValidValue has its
// try block.
QString StoredText(CCommitmentCO& order, const char* name) {
  CComBSTR text;
  ThrowIfFailed(changeevents::StoredValue<commitmentco::Text>(order, name, &text));
  return text.ToQString();
}

}  // namespace

HRESULT COrderRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown* object) {
  if (!valid || !value) return E_POINTER;
  *valid = VARIANT_TRUE;
  CCommitmentCO* order = OrderOf(object);
  if (!order) return E_FAIL;
  // Starts as true, so a Test that returns S_OK without touching it lets the value pass. The rules
  // use this to stand aside, for example for job 0 or an empty commitment.
  bool passes = true;
  try {
    // Returns ahead of Conclude, with *valid still VARIANT_TRUE; a caller has to look at the
    // HRESULT before it reads *valid.
    if (const HRESULT hr = Test(*order, *value, &passes); FAILED(hr)) return hr;
  } catch (const vyMiddleLayerException& carried) {
    // Turns the exception back into its HRESULT, so that it doesn't cross the interface method's
    // boundary.
    return carried.Result();
  }
  return Conclude(passes, valid, *value, failure);
}

// ---------------------------------------------------------------------------
// The rules.

CUniqueNumberIfNotEmptyRule::CUniqueNumberIfNotEmptyRule()
    : COrderRule(kDuplicateEntry, vfcQZCommitmentCONumberNotUnique) {}
HRESULT CUniqueNumberIfNotEmptyRule::Test(CCommitmentCO& order, const VARIANT& value, bool* passes) {
  VARIANT_BOOL unique = VARIANT_TRUE;
  // The value holds just the number; the commitment it is looked up with comes from the order as
  // it stands now.
  const HRESULT hr =
      order.IsNumberUnique(&unique, CComBSTR(TextOf(value)), CComBSTR(StoredText(order, "Commitment")));
  if (FAILED(hr)) return hr;
  *passes = unique == VARIANT_TRUE;
  return S_OK;
}

CRequiredIfReviseCommitmentRule::CRequiredIfReviseCommitmentRule(bool active)
    : COrderRule(kIsRequired, vfcQZCommitmentCONumberRequiredIfReviseCommitment), active_(active) {}
HRESULT CRequiredIfReviseCommitmentRule::Test(CCommitmentCO& order, const VARIANT& value, bool* passes) {
  if (!active_) return S_OK;
  VARIANT_BOOL revise = VARIANT_FALSE;
  // While the order revises its commitment, "" fails and "7" passes; when it doesn't, "" passes
  // too.
  ThrowIfFailed(changeevents::StoredValue<commitmentco::CustomFlag>(order, "ReviseCommitment", &revise));
  *passes = !(revise == VARIANT_TRUE && TextOf(value).isEmpty());
  return S_OK;
}

CJobIsDualRule::CJobIsDualRule() : COrderRule(kJobNotDual, vfcQZCommitmentCOJobIsDual) {}
HRESULT CJobIsDualRule::Test(CCommitmentCO& order, const VARIANT& value, bool* passes) {
  long job = static_cast<long>(NumberOf(value));
  // Job 0 stands for no job and passes without a look-up, so this rule doesn't make a job
  // required.
  if (job == 0) return S_OK;
  VARIANT_BOOL dual = VARIANT_FALSE;
  if (const HRESULT hr = order.IsJobDual(&dual, &job); FAILED(hr)) return hr;
  *passes = dual == VARIANT_TRUE;
  return S_OK;
}

CJobIsNewCOMethodRule::CJobIsNewCOMethodRule() : COrderRule(kJobNotNewCOMethod, vfcQZCommitmentCOJobUsingNewCOMethod) {}
HRESULT CJobIsNewCOMethodRule::Test(CCommitmentCO& order, const VARIANT& value, bool* passes) {
  long job = static_cast<long>(NumberOf(value));
  // Same exemption as in CJobIsDualRule: both rules have to let 0 through for an order without a
  // job to pass.
  if (job == 0) return S_OK;
  VARIANT_BOOL uses = VARIANT_FALSE;
  if (const HRESULT hr = order.IsJobUsingNewCOMethod(&uses, &job); FAILED(hr)) return hr;
  *passes = uses == VARIANT_TRUE;
  return S_OK;
}

CCommitmentRequiredRule::CCommitmentRequiredRule() : COrderRule(kCommitmentRequired, vfcQZCommitmentRequired) {}
HRESULT CCommitmentRequiredRule::Test(CCommitmentCO&, const VARIANT& value, bool* passes) {
  *passes = !TextOf(value).isEmpty();
  return S_OK;
}

// The commitment must be one of job costing's.
CCommitmentExistsRule::CCommitmentExistsRule() : COrderRule(kCommitmentDoesNotExist, vfcQZCommitmentExists) {}
HRESULT CCommitmentExistsRule::Test(CCommitmentCO& order, const VARIANT& value, bool* passes) {
  // An empty commitment is left to CCommitmentRequiredRule, which CCommitmentValidator adds ahead
  // of this rule.
  if (TextOf(value).isEmpty()) return S_OK;
  VARIANT_BOOL exists = VARIANT_FALSE;
  if (const HRESULT hr = order.DoesCommitmentExist(CComBSTR(TextOf(value)), &exists); FAILED(hr)) return hr;
  *passes = exists == VARIANT_TRUE;
  return S_OK;
}

// ---------------------------------------------------------------------------
// The composites.

HRESULT CNumberValidator::Initialize(const QString& name) {
  // The check for text comes first, since the rules after it read the value through TextOf, where
  // anything but text looks empty.
  HRESULT hr = AddValidator(new CStringValidator(QString::fromLatin1(kMiddleLayerMessageSource),
                                                 vyMiddleLayerMessage::kNotText, vyValidationCode::kNotText),
                            name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CUniqueNumberIfNotEmptyRule, name);
  if (SUCCEEDED(hr)) {
    auto* length = new CMaxStringLengthRule(maximumLength_, QString::fromLatin1(kMiddleLayerMessageSource),
                                            vyMiddleLayerMessage::kTextTooLong);
    hr = AddValidator(length, name);
    // The rule was handed over to AddValidator, so the pointer is used again only when that call
    // succeeded. The limit is passed once more here, for the message text.
    if (SUCCEEDED(hr)) length->FormatMessageText(maximumLength_, 0);
  }
  // Added whatever the flag says; an inactive rule passes each value in its Test.
  if (SUCCEEDED(hr)) hr = AddValidator(new CRequiredIfReviseCommitmentRule(reviseRule_), name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

CQZJobIDValidator::CQZJobIDValidator(double maximumJob) : CNumericWithRangeValidator(0.0, maximumJob, 0) {}
HRESULT CQZJobIDValidator::Initialize(const QString& name) {
  // The base is initialized first here, while the other validators call theirs last, and the two
  // job look-ups are added after it.
  HRESULT hr = CNumericWithRangeValidator::Initialize(name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CJobIsDualRule, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CJobIsNewCOMethodRule, name);
  return hr;
}

HRESULT CCommitmentValidator::Initialize(const QString& name) {
  HRESULT hr = AddValidator(new CCommitmentRequiredRule, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CCommitmentExistsRule, name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

HRESULT CContactXMLValidator::Initialize(const QString& name) {
  // Serves both ToContact and FromContact; the name passed in tells the two apart.
  const HRESULT hr = AddValidator(new CQZContactsExistRule<CCommitmentCO*>(vfcQZContactDoesNotExist), name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

}  // namespace CCO
