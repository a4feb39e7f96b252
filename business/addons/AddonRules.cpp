/*
 * Builds the checks for an add-on's contract item, extra, cost code and category, and hands them
 * out by property name. ValidatorFor looks the name up in a table kept for the whole process,
 * makes the composite on first use and has its Initialize add the rules in order. Each add-on rule
 * holds a pointer to a CAddon method; when a value is tested, the rule finds the CAddon behind the
 * given object, asks that method and turns the answer into a pass or a failure with code and
 * message. A failing HRESULT means the question could not be asked or answered, which is different
 * from a value that breaks a rule.
 */
#include "business/addons/AddonRules.h"

#include "Phrasebank_i.h"
#include "business/addons/Addon.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ObjectFromInterface.h"

#include <map>
#include <memory>

namespace {


// Failure codes of the add-on rules.
constexpr long vfcQZAddonContractItemNotFound = 119;
constexpr long vfcQZAddonContractItemJobNotValid = 120;
constexpr long vfcQZAddonExtraNotFound = 122;
constexpr long vfcQZAddonCostCodeNotFound = 131;
constexpr long vfcQZAddonCategoryNotFound = 132;
constexpr long vfcQZAddonCostCodeRequiredIfEstimatesSent = 138;
constexpr long vfcQZAddonCategoryRequiredIfEstimatesSent = 139;
constexpr long vfcQZAddonCostCodeRequiredForApprovedStatus = 153;
constexpr long vfcQZAddonContractItemRequiredForApprovedStatus = 159;

// Their messages: Phrasebank's, but for the one of Alterwise's own table.
constexpr long kContractItemNotValidMessage = 652;
// Goes to the CAddonCheckRule constructor without a message source. Passed through PhrasebankRule,
// the same number would be looked up in a different table.
constexpr long kContractItemJobNotValidModuleMessage = 116;
constexpr long kExtraNotValidMessage = 1929;
constexpr long kCostCodeNotValidMessage = 1930;
constexpr long kCategoryNotValidMessage = 1931;
constexpr long kCostCodeRequiredIfEstimatesSentMessage = 1932;
constexpr long kCategoryRequiredIfEstimatesSentMessage = 1933;
constexpr long kCostCodeRequiredForApprovedMessage = 1934;
constexpr long kContractItemRequiredForApprovedMessage = 1935;

// A contract item is an add-on reference of at most this many characters.
constexpr long kContractItemMaximumLength = 10;

// A null BSTR has length 0 and so counts as unset, while VT_NULL, numbers and a text of blanks
// count as set and go on to the add-on's check.
bool IsUnsetText(const VARIANT& value) {
  return value.vt == VT_EMPTY || (value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0);
}

// Turns a failed lookup into null, so callers have one thing to test when the object is not a
// CAddon.
CAddon* AddonOf(IUnknown* object) {
  CAddon* addon = nullptr;
  return SUCCEEDED(GetObjectFromInterface(object, &addon)) ? addon : nullptr;
}

// The rule is made with new and passed straight to AddValidator; nothing in this file deletes it.
// With skipEmpty left at false the add-on is asked about empty values too, which the rules for
// required values depend on.
AO::CAddonCheckRule* PhrasebankRule(long messageId, long code, AO::AddonCheck check, bool skipEmpty = false) {
  return new AO::CAddonCheckRule(QString::fromLatin1(kPhrasebankProgId), messageId, code, check, skipEmpty);
}

}  // namespace

namespace AO {

CAddonCheckRule::CAddonCheckRule(QString messageSource, long messageId, long code, AddonCheck check, bool skipEmpty)
    : CPropertyValidatorBase(std::move(messageSource), messageId, code), check_(check), skipEmpty_(skipEmpty) {}

CAddonCheckRule::CAddonCheckRule(long moduleMessageId, long code, AddonCheck check, bool skipEmpty)
    : CPropertyValidatorBase(moduleMessageId, code), check_(check), skipEmpty_(skipEmpty) {}

// The result has two layers: the HRESULT tells whether the check could run, *valid tells its
// outcome. *valid is set to true before anything else and stays so when the method returns an
// error, so a caller must test the HRESULT first.
HRESULT CAddonCheckRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                      IUnknown* object) {
  if (!valid || !value) return E_POINTER;
  *valid = VARIANT_TRUE;
  // Comes before the add-on is looked up, so an empty value passes a skipping rule even when the
  // object is missing or is not an add-on.
  if (skipEmpty_ && IsUnsetText(*value)) return S_OK;
  CAddon* addon = AddonOf(object);
  if (!addon) return E_INVALIDARG;
  VARIANT_BOOL answer = VARIANT_TRUE;
  // Calls whichever CAddon method the rule was built with. The answer starts as true, so a check
  // that succeeds without writing one counts as passed.
  const HRESULT hr = (addon->*check_)(*value, &answer);
  if (FAILED(hr)) return hr;
  // Only exactly VARIANT_TRUE (-1) counts as yes; any other number fails the rule.
  return Conclude(answer == VARIANT_TRUE, valid, *value, failure);
}

// Adds the rules from the cheapest to the most specific: text, length, existence, fit with the
// job, and need under an approved status. Each is added only if the one before was accepted, so
// the first failure ends the setup and is returned.
HRESULT CContractItemValidator::Initialize(const QString& propertyName) {
  const QString middleLayer = QString::fromLatin1(kMiddleLayerMessageSource);
  HRESULT hr = AddValidator(new CStringValidator(middleLayer, vyMiddleLayerMessage::kNotText, vyValidationCode::kNotText),
                            propertyName);
  if (SUCCEEDED(hr)) {
    hr = AddValidator(new CMaxStringLengthRule(maximumLength_, middleLayer, vyMiddleLayerMessage::kTextTooLong),
                      propertyName);
  }
  if (SUCCEEDED(hr)) {
    // Existence and job fit skip an empty value, since there is no item to look up.
    hr = AddValidator(PhrasebankRule(kContractItemNotValidMessage, vfcQZAddonContractItemNotFound,
                                     &CAddon::ContractItemExists, true),
                      propertyName);
  }
  if (SUCCEEDED(hr)) {
    hr = AddValidator(new CAddonCheckRule(kContractItemJobNotValidModuleMessage, vfcQZAddonContractItemJobNotValid,
                                          &CAddon::JobValidOnContractItem, true),
                      propertyName);
  }
  if (SUCCEEDED(hr)) {
    // Must not skip empty values: a missing contract item is the very case this rule has to see.
    hr = AddValidator(PhrasebankRule(kContractItemRequiredForApprovedMessage,
                                     vfcQZAddonContractItemRequiredForApprovedStatus,
                                     &CAddon::IsContractItemValidForApprovedStatus),
                      propertyName);
  }
  // The base class is initialised last, once the list of rules is complete.
  return FAILED(hr) ? hr : CCompositePropertyValidator::Initialize(propertyName);
}

// DoesExtraExist is a member of a base class. Its pointer converts to a CAddon member pointer only
// while ChangeManagementValidationHelper stays an unambiguous, non-virtual base of CAddon. The
// rule does not skip empty values, so that method also decides about an empty extra.
HRESULT CExtraValidator::Initialize(const QString& propertyName) {
  const HRESULT hr = AddValidator(
      PhrasebankRule(kExtraNotValidMessage, vfcQZAddonExtraNotFound, &ChangeManagementValidationHelper::DoesExtraExist),
      propertyName);
  return FAILED(hr) ? hr : CCompositePropertyValidator::Initialize(propertyName);
}

// None of the three rules skips empty values, so DoesAddonCostCodeExist has to give an answer for
// an empty cost code as well, not just the two rules on when a code is required.
HRESULT CCostCodeValidator::Initialize(const QString& propertyName) {
  HRESULT hr = AddValidator(
      PhrasebankRule(kCostCodeNotValidMessage, vfcQZAddonCostCodeNotFound, &CAddon::DoesAddonCostCodeExist), propertyName);
  if (SUCCEEDED(hr)) {
    hr = AddValidator(PhrasebankRule(kCostCodeRequiredIfEstimatesSentMessage, vfcQZAddonCostCodeRequiredIfEstimatesSent,
                                     &CAddon::IsCostCodeValidForEstimatesSent),
                      propertyName);
  }
  if (SUCCEEDED(hr)) {
    hr = AddValidator(PhrasebankRule(kCostCodeRequiredForApprovedMessage, vfcQZAddonCostCodeRequiredForApprovedStatus,
                                     &CAddon::IsCostCodeValidForApprovedStatus),
                      propertyName);
  }
  return FAILED(hr) ? hr : CCompositePropertyValidator::Initialize(propertyName);
}

// Unlike the cost code, a category has no rule for the approved status, only existence and the
// need once estimates are sent.
HRESULT CCategoryValidator::Initialize(const QString& propertyName) {
  HRESULT hr = AddValidator(
      PhrasebankRule(kCategoryNotValidMessage, vfcQZAddonCategoryNotFound, &CAddon::DoesAddonCategoryExist), propertyName);
  if (SUCCEEDED(hr)) {
    hr = AddValidator(PhrasebankRule(kCategoryRequiredIfEstimatesSentMessage, vfcQZAddonCategoryRequiredIfEstimatesSent,
                                     &CAddon::IsCategoryValidForEstimatesSent),
                      propertyName);
  }
  return FAILED(hr) ? hr : CCompositePropertyValidator::Initialize(propertyName);
}

}  // namespace AO

namespace addonrules {

// The returned pointer is borrowed: the static table owns the composite, so callers must not
// delete it. They must also test it for null, as S_OK alone does not mean there is a validator.
HRESULT ValidatorFor(const QString& property, CCompositePropertyValidator** validator) {
  using Make = std::unique_ptr<CCompositePropertyValidator> (*)();
  struct Entry {
    Make make = nullptr;
    std::unique_ptr<CCompositePropertyValidator> made;
  };
  // Filled on the first call with makers only; no composite exists yet. The names must match
  // kValidatedProperties letter for letter, because a name missing here yields no validator and no
  // error.
  static std::map<QString, Entry> validators = [] {
    std::map<QString, Entry> made;
    made[QStringLiteral("ContractItem")].make = []() -> std::unique_ptr<CCompositePropertyValidator> {
      return std::make_unique<AO::CContractItemValidator>(kContractItemMaximumLength);
    };
    made[QStringLiteral("Extra")].make = []() -> std::unique_ptr<CCompositePropertyValidator> {
      return std::make_unique<AO::CExtraValidator>();
    };
    made[QStringLiteral("CostCode")].make = []() -> std::unique_ptr<CCompositePropertyValidator> {
      return std::make_unique<AO::CCostCodeValidator>();
    };
    made[QStringLiteral("Category")].make = []() -> std::unique_ptr<CCompositePropertyValidator> {
      return std::make_unique<AO::CCategoryValidator>();
    };
    return made;
  }();
  *validator = nullptr;
  const auto found = validators.find(property);
  if (found == validators.end()) return S_OK;
  // Made on first use, when the message servers are there; one whose
  // messages could not be loaded is made afresh at the next use.
  if (!found->second.made) {
    std::unique_ptr<CCompositePropertyValidator> made = found->second.make();
    const HRESULT hr = made->Initialize(property);
    if (FAILED(hr)) return hr;
    // Stored only after Initialize succeeded. On the failure return above, the local pointer
    // destroys the half-built composite and the entry stays empty.
    found->second.made = std::move(made);
  }
  *validator = found->second.made.get();
  return S_OK;
}

}  // namespace addonrules
