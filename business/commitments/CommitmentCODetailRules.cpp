/*
 * Validates commitment change-order details at two moments: when a single property is put, and
 * when the object as a whole is tested. Small check functions ask the detail for its answer,
 * CDetailRule turns that answer into a validation failure, and CDetailValidator strings the rules
 * of one property together. Both sets of validators are built on first use and then shared by all
 * details, so they hold no state of a particular detail and get it as an argument. The
 * whole-object test stops at the first failure, which makes the order of the validators decide
 * what the user is told.
 */
#include "business/commitments/CommitmentCODetailRules.h"

#include "Phrasebank_i.h"
#include "business/AlterwiseConstants.h"
#include "business/changeevents/DetailAmounts.h"
#include "business/commitments/CommitmentCODetail.h"
#include "business/framework/ObjectFromInterface.h"
#include "business/framework/ServiceImpl.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qztiming.h"
#include "core/contacts/xmldocuments.h"

#include <map>
#include <memory>

namespace CCOD {

namespace {


constexpr double kLargestIndex = 9999999999.0;
// Messages of the rules: the string loader's, and Alterwise's own.
constexpr long kChangeOrderNeedsLink = 8047;
constexpr long kExtraNotValid = 1929;
constexpr long kCostCodeNotValid = 1930;
constexpr long kCategoryNotValid = 1931;
constexpr long kCostCodeRequired = 2006;
constexpr long kCategoryRequired = 2007;
constexpr long kJobNotDual = 111;               // "is not dual"
constexpr long kContactNotInAddressBook = 117;  // "Invalid Contact - ..."
constexpr char kCommitmentCODetailRulesSource[] = "commitmentcodetailrules";

// Only a text variant of length zero qualifies. VT_EMPTY does not, so the two "required" checks
// let it pass.
bool IsEmptyText(const VARIANT& value) { return value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0; }

// A value that does not convert to a number, or is 0 for no job, leaves the answer at the caller's
// preset true. Otherwise the detail's own test of the job writes it.
HRESULT JobIsDual(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes) {
  CComVariant job(value);
  if (FAILED(job.ChangeType(VT_I4)) || job.lVal == 0) return S_OK;
  long jobIndex = job.lVal;
  return detail.IsJobDual(passes, &jobIndex);
}
// A change order may be put only on a detail with a ChangeRequestDetailID. Clearing it with 0
// passes regardless of the link.
HRESULT ChangeEventDetailLinked(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes) {
  CComVariant order(value);
  if (FAILED(order.ChangeType(VT_I4)) || order.lVal == 0) return S_OK;
  *passes = detail.LongValue("ChangeRequestDetailID") != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT ExtraExists(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes) {
  return detail.DoesExtraExist(value, passes);
}
HRESULT CostCodeExists(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes) {
  return detail.DoesCostCodeExist(value, passes);
}
HRESULT CategoryExists(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes) {
  return detail.DoesCategoryExist(value, passes);
}
// Only ever lowers the answer, relying on the caller having preset it to true. An empty cost code
// is allowed as long as the detail has no job.
HRESULT CostCodeRequired(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes) {
  if (detail.LongValue("QZJobID") != 0 && IsEmptyText(value)) *passes = VARIANT_FALSE;
  return S_OK;
}
// Differs from the cost code's check in that a category is demanded only where job cost uses
// categories. A setting that cannot be read is returned as a failure, not taken as "not used".
HRESULT CategoryRequired(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes) {
  bool used = false;
  const HRESULT hr = static_cast<HRESULT>(qzJCControls::UsingCategories(&used));
  if (FAILED(hr)) return hr;
  if (used && detail.LongValue("QZJobID") != 0 && IsEmptyText(value)) *passes = VARIANT_FALSE;
  return S_OK;
}

// Each instance is a plain function without arguments, which is what the validator's list of
// makers holds; name, check, message and code are fixed as template arguments.
template <const char* Name, CDetailRule::Check Check, long Message, long Code, bool Module>
CPropertyValidatorBase* Make() {
  return new CDetailRule(Name, Check, Message, Code, Module);
}
// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kJobIsDualRule[] = "CCOD::CJobIsDualRule::IsValidValue";
constexpr char kLinkedRule[] = "CCOD::CChangeEventDetailLinkedRule::IsValidValue";
constexpr char kExtraRule[] = "CCOD::CExtraExistsRule::IsValidValue";
constexpr char kCostCodeRule[] = "CCOD::CCostCodeExistsRule::IsValidValue";
constexpr char kCostCodeRequiredRule[] = "CCOD::CCostCodeRequiredIfJobExists::IsValidValue";
constexpr char kCategoryRule[] = "CCOD::CCategoryExistsRule::IsValidValue";
constexpr char kCategoryRequiredRule[] = "CCOD::CCategoryRequiredIfJobExists::IsValidValue";

CPropertyValidatorBase* MakeContactsRule() { return new CContactsExistRule; }

// The validators, by property.
CCompositePropertyValidator* NewValidator(const QString& property) {
  if (property == QLatin1String("QZJobID")) {
    return new CDetailValidator(true, {Make<kJobIsDualRule, JobIsDual, kJobNotDual, kJobIsDual, true>});
  }
  if (property == QLatin1String("ChangeOrderID")) {
    return new CDetailValidator(
        true, {Make<kLinkedRule, ChangeEventDetailLinked, kChangeOrderNeedsLink, kChangeOrderNeedsChangeEventLink, false>});
  }
  if (property == QLatin1String("Extra")) {
    return new CDetailValidator(false, {Make<kExtraRule, ExtraExists, kExtraNotValid, kExtraNotFound, false>});
  }
  if (property == QLatin1String("CostCode")) {
    // The rules run in the order listed, existence before presence, so with both broken the
    // existence rule is met first.
    return new CDetailValidator(
        false, {Make<kCostCodeRule, CostCodeExists, kCostCodeNotValid, kCostCodeNotFound, false>,
                Make<kCostCodeRequiredRule, CostCodeRequired, kCostCodeRequired, kCostCodeRequiredIfJobExists, false>});
  }
  if (property == QLatin1String("Category")) {
    return new CDetailValidator(
        false, {Make<kCategoryRule, CategoryExists, kCategoryNotValid, kCategoryNotFound, false>,
                Make<kCategoryRequiredRule, CategoryRequired, kCategoryRequired, kCategoryRequiredIfJobExists, false>});
  }
  if (property == QLatin1String("MiscContact")) return new CDetailValidator(false, {MakeContactsRule});
  return nullptr;
}

}  // namespace

// The flag selects the message source handed to the base: an empty name for a module message, else
// the Phrasebank's ProgID. Of the rules made here only the job's uses a module message.
CDetailRule::CDetailRule(const char* name, Check check, long messageId, long code, bool moduleMessage)
    : CPropertyValidatorBase(moduleMessage ? QString() : QString::fromLatin1(kPhrasebankProgId), messageId, code),
      name_(name),
      check_(check) {}

HRESULT CDetailRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown* object) {
  const qzTiming timing(name_, kCommitmentCODetailRulesSource);
  if (!valid || !value) return E_POINTER;
  *valid = VARIANT_TRUE;
  CCommitmentCODetail* detail = nullptr;
  // The rules work on a detail only; an object that is something else is an error, not an invalid
  // value.
  if (FAILED(GetObjectFromInterface(object, &detail))) return E_FAIL;
  VARIANT_BOOL passes = VARIANT_TRUE;
  const HRESULT hr = check_(*detail, *value, &passes);
  // Here *valid is still true, so a caller has to look at the HRESULT before it trusts the answer.
  if (FAILED(hr)) return hr;
  return Conclude(passes == VARIANT_TRUE, valid, *value, failure);
}

CContactsExistRule::CContactsExistRule() : CPropertyValidatorBase(kContactNotInAddressBook, kContactDoesNotExist) {}

// Checks the contacts in the order of the XML and stops at the first with an ID the address book
// does not know. Text without any contacts is valid, as is an empty or non-text value.
HRESULT CContactsExistRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                         IUnknown* object) {
  const qzTiming timing("CQZContactsExistRule::IsValidValue", kCommitmentCODetailRulesSource);
  if (!valid || !value) return E_POINTER;
  *valid = VARIANT_TRUE;
  CCommitmentCODetail* detail = nullptr;
  if (FAILED(GetObjectFromInterface(object, &detail))) return E_FAIL;
  LocalFactoryManager factory(detail->GetFactoryManager());
  if (value->vt != VT_BSTR || SysStringLen(value->bstrVal) == 0) return S_OK;
  CContactsXML contacts;
  (void)contacts.LoadXML(CComBSTR(value->bstrVal).ToQString());
  QString id, name;
  for (int index = 0; contacts.GetContact(index, &id, &name); ++index) {
    // A contact without an ID has nothing to look up and is passed over, even if it has a name.
    if (id.isEmpty()) continue;
    bool known = false;
    const HRESULT hr = static_cast<HRESULT>(qzAddressBookInterface::Instance()->IsValidContact(CString(id), known));
    // Released after each look-up and before its result is tested, so that a failed look-up
    // releases the set too.
    qzAddressBookInterface::Instance()->ReleaseContactSet();
    // A failed look-up is no answer: an unknown contact must not pass.
    if (FAILED(hr)) return hr;
    if (known) continue;
    // Held by the smart pointer until it is complete, then detached to the caller, who owns the
    // reference from there on.
    CComPtr<IValidationFailure> made;
    const HRESULT created = CreateValidationFailure(*value, &made);
    if (FAILED(created)) return created;
    (void)made->put_Description(CComBSTR(Message() + name));
    *failure = made.Detach();
    *valid = VARIANT_FALSE;
    return S_OK;
  }
  return S_OK;
}

// Adds the range first and then the rules in list order, so a number is tested for its range
// before a rule uses it as an index. The base is initialized last, when all validators are in
// place.
HRESULT CDetailValidator::Initialize(const QString& propertyName) {
  if (ranged_) {
    const HRESULT hr = AddValidator(new CNumericWithRangeValidator(0, kLargestIndex, 0), propertyName);
    if (FAILED(hr)) return hr;
  }
  for (MakeRule make : rules_) {
    const HRESULT hr = AddValidator(make(), propertyName);
    if (FAILED(hr)) return hr;
  }
  return CCompositePropertyValidator::Initialize(propertyName);
}

CCompositePropertyValidator* ValueValidatorFor(const QString& propertyName) {
  // Built once, on the first call. The map keeps its reference for the life of the program, so
  // callers get a borrowed pointer. A property that is not in the map gives null, which
  // DoValidValueForPropertyTest reads as valid.
  static const auto validators = [] {
    std::map<QString, CCountedPtr<CCompositePropertyValidator>> made;
    for (const char* name : {"QZJobID", "ChangeOrderID"}) {
      const QString property = QString::fromLatin1(name);
      CCountedPtr<CCompositePropertyValidator> validator(NewValidator(property));
      if (SUCCEEDED(validator->Initialize(property))) made.emplace(property, validator);
    }
    return made;
  }();
  const auto found = validators.find(propertyName);
  return found == validators.end() ? nullptr : found->second.Get();
}

const std::vector<std::unique_ptr<CObjectValidator<CCommitmentCODetail>>>& ObjectValidators() {
  static const auto validators = [] {
    std::vector<std::unique_ptr<CObjectValidator<CCommitmentCODetail>>> made;
    // These are separate instances from those used for puts. ChangeOrderID is not in the list, so
    // its link to a change event detail is tested only when it is put.
    for (const char* name : {"QZJobID", "Extra", "CostCode", "Category", "MiscContact"}) {
      const QString property = QString::fromLatin1(name);
      auto validator = std::make_unique<CObjectPropertyValidator<CCommitmentCODetail>>(NewValidator(property), property);
      (void)validator->Initialize();
      made.push_back(std::move(validator));
    }
    // Placed last, so the test for a new item is reached only by a detail whose single properties
    // have all passed.
    made.push_back(std::make_unique<CObjectCallbackValidator<CCommitmentCODetail>>(&CCommitmentCODetail::IsDetailValidForNewCI));
    return made;
  }();
  return validators;
}

}  // namespace CCOD

// ---------------------------------------------------------------------------
// The detail's tests.

HRESULT CCommitmentCODetail::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                         IValidationFailure** failure) {
  if (!valid) return E_POINTER;
  *valid = VARIANT_TRUE;
  // Extra, CostCode, Category and MiscContact have no validator here and are accepted as put; a
  // wrong value shows up in DoObjectIsValidTest.
  CCompositePropertyValidator* validator = CCOD::ValueValidatorFor(CComBSTR(name).ToQString());
  return validator ? validator->IsValidValue(valid, &value, failure, GetUnknown()) : S_OK;
}

HRESULT CCommitmentCODetail::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  if (!valid || !failure) return E_POINTER;
  *valid = VARIANT_TRUE;
  for (const auto& validator : CCOD::ObjectValidators()) {
    const HRESULT hr = validator->IsValid(valid, this, failure);
    if (FAILED(hr)) return hr;
    // An invalid detail is a successful test: the result is S_OK, with *valid false and the
    // failure filled by the validator that objected.
    if (*valid != VARIANT_TRUE) return S_OK;
  }
  return S_OK;
}

namespace {

// A blank value: zero, a zero amount, an empty text, the zero date, or
// contacts whose first contact lacks an id or a name.
bool IsBlankDetailValue(const QString& name, const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return true;
    case VT_I2: return value.iVal == 0;
    case VT_I4: return value.lVal == 0;
    case VT_BOOL: return value.boolVal == VARIANT_FALSE;
    case VT_R8: return changeevents::IsZeroAmount(value.dblVal);
    case VT_DATE: return value.date == 0.0;
    case VT_BSTR: {
      if (SysStringLen(value.bstrVal) == 0) return true;
      // Other texts are filled as soon as they have a character, but the contacts XML can be
      // non-empty text and still hold no usable contact, so it has to be read.
      if (name != QLatin1String("MiscContact")) return false;
      CContactsXML contacts;
      (void)contacts.LoadXML(CComBSTR(value.bstrVal).ToQString());
      QString id, contactName;
      return !contacts.GetContact(0, &id, &contactName) || id.isEmpty() || contactName.isEmpty();
    }
    default: return false;
  }
}

}  // namespace

// Rejects a detail that has something filled in but neither a commitment item, a job nor an
// amount. With only a Description of "Paint" it is invalid; add an Amount of 50 or a job and it
// passes. An entirely blank detail is valid.
HRESULT CCommitmentCODetail::IsDetailValidForNewCI(VARIANT_BOOL* valid, IValidationFailure** failure) {
  static constexpr char kMethod[] = "CCommitmentCODetail::IsDetailValidForNewCI()";
  if (!valid || !failure) return ReportModuleError<ICommitmentCODetail>(E_POINTER, kNullOutPointer, kMethod);
  *valid = VARIANT_TRUE;
  *failure = nullptr;
  bool blank = true;
  for (auto& [name, property] : DomainProperties()) {
    const QString text = name.ToQString();
    // These identify the detail and its place in the commitment, so a value in them does not make
    // an otherwise untouched detail count as filled.
    if (text == QLatin1String("ID") || text == QLatin1String("CommitmentCOID") || text == QLatin1String("Commitment")) {
      continue;
    }
    CComVariant value;
    (void)property->GetValue(&value);
    if (!IsBlankDetailValue(text, value)) {
      // One filled property settles the question, so the rest are not read.
      blank = false;
      break;
    }
  }
  if (blank || LongValue("CommitmentItem") != 0) return S_OK;
  if (LongValue("QZJobID") != 0 || !changeevents::IsZeroAmount(AmountValue("Amount"))) return S_OK;
  *valid = VARIANT_FALSE;
  // Built by hand, because this check is a method of the detail and not a property validator. Name
  // and value stay empty since the failure concerns the detail as a whole.
  CComPtr<IValidationFailure> made;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  (void)made->put_Code(CCOD::kNotValidForNewCI);
  (void)made->put_Description(CComBSTR(QStringLiteral("Invalid CCOD for creating new CIs.")));
  (void)made->put_PropertyName(CComBSTR(QString()));
  (void)made->put_PropertyValue(CComVariant(CComBSTR(QString())));
  *failure = made.Detach();
  return S_OK;
}
