/*
 * Checks the number, job, contract, contract item, extra and contacts of a change event. Apart
 * from the shared contacts rule, the rules that look something up derive from CEventRule: its
 * IsValidValue finds the event behind the object, runs the rule's Test and hands the answer to
 * Conclude. The composites gather these rules, with text, length and range rules, under one
 * property name in their Initialize. The rules do no lookups of their own but ask the event, so a
 * failed HRESULT means that the question could not be answered, while a false `passes` means that
 * the value is refused.
 */
#include "business/changeevents/ChangeEventValidators.h"

#include "Phrasebank_i.h"
#include "business/changeevents/ChangeEvent.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MessageFormat.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ContactsExistRule.h"
#include "core/suite/qzsuitemanager.h"
#include "core/suite/qztiming.h"
#include "hqm/terminology.h"

namespace CE {
namespace {

// Alterwise's own messages.
constexpr long kDuplicateEntry = 109;
// Message numbers and failure codes are separate series that overlap: 111 is this message and also
// the failure code kContactDoesNotExist. The rule constructors take the message first and the code
// second, so swapped arguments would still compile.
constexpr long kJobNotDual = 111;
constexpr long kJobNotNewCOMethod = 112;
constexpr long kItemNotForJob = 116;
// Phrasebank's messages.
constexpr long kContractNotValid = 651;
constexpr long kContractItemNotValid = 652;
constexpr long kContractMethodDiffers = 1917;
constexpr long kExtraNotValid = 1929;
constexpr long kContractInUse = 1939;

// The failure codes of the change event's rules.
constexpr long kContactDoesNotExist = 111;
constexpr long kNumberNotUnique = 112;
constexpr long kContractNotFound = 115;
constexpr long kContractUsingNewCOMethod = 116;
constexpr long kContractItemNotFound = 117;
constexpr long kContractItemJobNotValid = 118;
constexpr long kExtraNotFound = 126;
constexpr long kJobIsDual = 154;
constexpr long kJobUsingNewCOMethod = 155;
constexpr long kContractInUseCode = 161;

constexpr long kNumberLength = 12;
constexpr long kContractLength = 10;
constexpr double kHighestJob = 9999999999.0;

// The class id is used as the interface id, so the object answers with its own C++ pointer. The
// cast from void* holds only if that answer is exactly a CChangeEvent*. A null object, or one that
// does not know the id, gives null.
CChangeEvent* EventOf(IUnknown* object) {
  void* self = nullptr;
  if (!object || FAILED(object->QueryInterface(CLSID_ChangeEvent, &self))) return nullptr;
  return static_cast<CChangeEvent*>(self);
}

// Nothing is converted: a VT_I4 of 5 reads as empty text. A non-empty result therefore proves that
// the variant holds a BSTR, which the rules below rely on before they use `bstrVal`.
QString TextOf(const VARIANT& value) { return value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString(); }

// VARIANT_TRUE is -1, so a flag of 1 counts as false.
bool IsTrue(VARIANT_BOOL flag) { return flag == VARIANT_TRUE; }

HRESULT AddTextRule(CCompositePropertyValidator& composite, const QString& name) {
  return composite.AddValidator(new CStringValidator(QString::fromLatin1(kMiddleLayerMessageSource),
                                                     vyMiddleLayerMessage::kNotText, vyValidationCode::kNotText),
                                name);
}

HRESULT AddLengthRule(CCompositePropertyValidator& composite, const QString& name, long maximum) {
  auto* length = new CMaxStringLengthRule(maximum, QString::fromLatin1(kMiddleLayerMessageSource),
                                          vyMiddleLayerMessage::kTextTooLong);
  const HRESULT hr = composite.AddValidator(length, name);
  // The rule is touched again only once the composite has accepted it; after a failed add the
  // pointer is left alone.
  if (SUCCEEDED(hr)) length->FormatMessageText(maximum, 0);
  return hr;
}

}  // namespace

// `valid` is set to true before anything is tested, so it means nothing unless the HRESULT
// succeeded.
HRESULT CEventRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown* object) {
  if (!valid || !value) return E_POINTER;
  *valid = VARIANT_TRUE;
  CChangeEvent* event = EventOf(object);
  if (!event) return E_FAIL;
  // True from the start, so a Test that returns S_OK without touching it accepts the value. The
  // contract rules do this for empty text.
  bool passes = true;
  if (const HRESULT hr = Test(*event, *value, &passes); FAILED(hr)) return hr;
  return Conclude(passes, valid, *value, failure);
}

// ---------------------------------------------------------------------------
// The rules.

CUniqueNumberIfNotEmptyRule::CUniqueNumberIfNotEmptyRule() : CEventRule(kDuplicateEntry, kNumberNotUnique) {}
HRESULT CUniqueNumberIfNotEmptyRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  LONG job = 0;
  // The number is compared within the job stored in the event, so a new job must be stored before
  // a number is checked against it.
  if (const HRESULT hr = changeevents::StoredValue<changeevents::policies::Long>(event, "QZJobID", &job); FAILED(hr)) {
    return hr;
  }
  // Starts true where the existence flags below start false: a lookup that succeeded without
  // writing its answer would let the number pass.
  VARIANT_BOOL unique = VARIANT_TRUE;
  if (const HRESULT hr = event.IsNumberUnique(&unique, TextOf(value), job); FAILED(hr)) return hr;
  *passes = IsTrue(unique);
  return S_OK;
}

CJobIsDualRule::CJobIsDualRule() : CEventRule(kJobNotDual, kJobIsDual) {}
HRESULT CJobIsDualRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  // The job comes from the value under test, not from the event, which may still hold another one.
  long job = static_cast<long>(NumberOf(value));
  VARIANT_BOOL dual = VARIANT_FALSE;
  if (const HRESULT hr = event.IsJobDual(&dual, &job); FAILED(hr)) return hr;
  *passes = IsTrue(dual);
  return S_OK;
}

CJobIsNewCOMethodRule::CJobIsNewCOMethodRule() : CEventRule(kJobNotNewCOMethod, kJobUsingNewCOMethod) {}
HRESULT CJobIsNewCOMethodRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  long job = static_cast<long>(NumberOf(value));
  VARIANT_BOOL uses = VARIANT_FALSE;
  if (const HRESULT hr = event.IsJobUsingNewCOMethod(&uses, &job); FAILED(hr)) return hr;
  *passes = IsTrue(uses);
  return S_OK;
}

CContractExistsRule::CContractExistsRule()
    : CEventRule(QString::fromLatin1(kPhrasebankProgId), kContractNotValid, kContractNotFound) {}
HRESULT CContractExistsRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  // An empty contract is allowed. The same test keeps `bstrVal` from being read out of a variant
  // of another type.
  if (TextOf(value).isEmpty()) return S_OK;
  VARIANT_BOOL exists = VARIANT_FALSE;
  if (const HRESULT hr = event.DoesContractExist(&exists, value.bstrVal); FAILED(hr)) return hr;
  *passes = IsTrue(exists);
  return S_OK;
}

CContractIsNewCOMethodRule::CContractIsNewCOMethodRule(QString enteredOn)
    : CEventRule(QString::fromLatin1(kPhrasebankProgId), kContractMethodDiffers, kContractUsingNewCOMethod),
      enteredOn_(std::move(enteredOn)) {}
HRESULT CContractIsNewCOMethodRule::Initialize(const QString& propertyName) {
  const HRESULT hr = CEventRule::Initialize(propertyName);
  // The text is replaced in a copy, since QString::replace works in place, and only after the base
  // has initialized the rule. With "change Request" as `enteredOn_`, every %s in the message
  // becomes those words.
  if (SUCCEEDED(hr)) SetMessage(QString(Message()).replace(QStringLiteral("%s"), enteredOn_));
  return hr;
}
HRESULT CContractIsNewCOMethodRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  if (TextOf(value).isEmpty()) return S_OK;
  VARIANT_BOOL uses = VARIANT_FALSE;
  if (const HRESULT hr = event.IsContractUsingNewCOMethod(&uses, value.bstrVal); FAILED(hr)) return hr;
  *passes = IsTrue(uses);
  return S_OK;
}

CContractInUseRule::CContractInUseRule()
    : CEventRule(QString::fromLatin1(kPhrasebankProgId), kContractInUse, kContractInUseCode) {}
HRESULT CContractInUseRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  if (TextOf(value).isEmpty()) return S_OK;
  EnumCEStatusType status = CES_UNKNOWN, revenue = CES_UNKNOWN;
  if (const HRESULT hr = changeevents::StoredValue<changeevents::policies::Status>(event, "Status", &status); FAILED(hr)) {
    return hr;
  }
  if (const HRESULT hr = changeevents::StoredValue<changeevents::policies::Status>(event, "ActualRevenueStatus", &revenue);
      FAILED(hr)) {
    return hr;
  }
  // Either status is enough to require the lookup. An event whose status has left
  // CES_APPROVED_POSTED while its revenue is still recorded as posted is checked; one with neither
  // posted passes without a lookup.
  if (status != CES_APPROVED_POSTED && revenue != CES_APPROVED_POSTED) return S_OK;
  VARIANT_BOOL inUse = VARIANT_FALSE;
  // This answer is inverted below: a contract in use fails the rule.
  if (const HRESULT hr = event.IsContractInUse(&inUse, value.bstrVal); FAILED(hr)) return hr;
  *passes = !IsTrue(inUse);
  return S_OK;
}

CContractItemExistsRule::CContractItemExistsRule()
    : CEventRule(QString::fromLatin1(kPhrasebankProgId), kContractItemNotValid, kContractItemNotFound) {}
HRESULT CContractItemExistsRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  if (TextOf(value).isEmpty()) return S_OK;
  VARIANT_BOOL exists = VARIANT_FALSE;
  if (const HRESULT hr = event.DoesContractItemExist(&exists, value.bstrVal); FAILED(hr)) return hr;
  *passes = IsTrue(exists);
  return S_OK;
}

CContractItemJobIsValidRule::CContractItemJobIsValidRule() : CEventRule(kItemNotForJob, kContractItemJobNotValid) {}
HRESULT CContractItemJobIsValidRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  if (TextOf(value).isEmpty()) return S_OK;
  VARIANT_BOOL valid = VARIANT_FALSE;
  if (const HRESULT hr = event.IsJobValidOnContractItem(&valid, value.bstrVal); FAILED(hr)) return hr;
  *passes = IsTrue(valid);
  return S_OK;
}

CExtraExistsRule::CExtraExistsRule()
    : CEventRule(QString::fromLatin1(kPhrasebankProgId), kExtraNotValid, kExtraNotFound) {}
HRESULT CExtraExistsRule::Test(CChangeEvent& event, const VARIANT& value, bool* passes) {
  // Unlike the contract rules, this one does not let empty values through itself; the whole
  // variant goes to DoesExtraExist, which decides.
  VARIANT_BOOL exists = VARIANT_FALSE;
  if (const HRESULT hr = event.DoesExtraExist(value, &exists); FAILED(hr)) return hr;
  *passes = IsTrue(exists);
  return S_OK;
}

// ---------------------------------------------------------------------------
// The composites.

HRESULT CNumberValidator::Initialize(const QString& name) {
  // The first failed add skips the later ones and the base's Initialize, and its HRESULT is
  // returned.
  HRESULT hr = AddTextRule(*this, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CUniqueNumberIfNotEmptyRule, name);
  if (SUCCEEDED(hr)) hr = AddLengthRule(*this, name, kNumberLength);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

CQZJobIDValidator::CQZJobIDValidator() : CNonZeroNumericWithRangeValidator(1.0, kHighestJob, 0) {}
HRESULT CQZJobIDValidator::Initialize(const QString& name) {
  // The range base is initialized before the two job rules are added, the reverse of the other
  // composites, which add their rules first.
  HRESULT hr = CNonZeroNumericWithRangeValidator::Initialize(name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CJobIsDualRule, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CJobIsNewCOMethodRule, name);
  return hr;
}

HRESULT CContractValidator::Initialize(const QString& name) {
  HRESULT hr = AddTextRule(*this, name);
  if (SUCCEEDED(hr)) hr = AddLengthRule(*this, name, kContractLength);
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractExistsRule, name);
  // The flag separates the check of the whole event from that of a single entered value. It
  // selects the words put into the method rule's message.
  const QString enteredOn = forObject_ ? QStringLiteral("change Request") : hqmRepTermCode(QStringLiteral("<650>"));
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractIsNewCOMethodRule(enteredOn), name);
  // Only the check of the whole event refuses a contract in use; entering the contract as a single
  // property does not raise it.
  if (SUCCEEDED(hr) && forObject_) hr = AddValidator(new CContractInUseRule, name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

HRESULT CContractItemValidator::Initialize(const QString& name) {
  HRESULT hr = AddTextRule(*this, name);
  if (SUCCEEDED(hr)) hr = AddLengthRule(*this, name, kContractLength);
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractItemExistsRule, name);
  if (SUCCEEDED(hr)) hr = AddValidator(new CContractItemJobIsValidRule, name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

HRESULT CExtraValidator::Initialize(const QString& name) {
  // No text or length rule is added here, so DoesExtraExist must cope with a variant of any type.
  const HRESULT hr = AddValidator(new CExtraExistsRule, name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

HRESULT CContactsValidator::Initialize(const QString& name) {
  // One class serves all contact properties; only `name` tells the instances apart.
  const HRESULT hr = AddValidator(new CQZContactsExistRule<CChangeEvent*>(kContactDoesNotExist), name);
  return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
}

}  // namespace CE
