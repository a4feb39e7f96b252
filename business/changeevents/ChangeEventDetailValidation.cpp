// A detail's property rules and the checks they ask: which validator guards
// which property, the single-value check used when one value is put or
// tested, the whole-object check used when the detail is validated, and
// whether a cost code, category or contract item is required once estimates
// or revenue have gone to job cost.
#include "business/changeevents/ChangeEventDetail.h"

#include "Phrasebank_i.h"
#include "business/AlterwiseConstants.h"
#include "business/changeevents/ChangeEventDetailValidators.h"
#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "business/framework/ObjectFromInterface.h"
#include "business/framework/ServiceImpl.h"
#include "com/runtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/contacts/xmldocuments.h"
#include "suite/CostrailLookups.h"

#include <cmath>
#include <memory>
#include <optional>

namespace {

using namespace changeevents::policies;
using changeevents::StoredValue;

// The rules below ask this one test whether a line has an amount, so they agree with IsZeroAmount
// on what counts as zero.
bool NonZero(double x) { return !changeevents::IsZeroAmount(x); }

// The cost types as the category rules name them (EnumCECostType).
constexpr long kCostTypeAll = 1;
constexpr long kCostTypeLabor = 2;
constexpr long kCostTypeMaterial = 3;
constexpr long kCostTypeEquipment = 4;
constexpr long kCostTypeSubcontract = 5;
constexpr long kCostTypeOther = 6;
constexpr long kCostTypeOverhead = 7;

// Messages of the rules.
constexpr long kContractItemNotValid = 652;
constexpr long kCommitmentNotOfVendor = 1925;
constexpr long kExtraNotValid = 1929;
constexpr long kCostCodeNotValid = 1930;
constexpr long kCategoryNotValid = 1931;
constexpr long kCostCodeRequiredEstimatesSent = 1932;
constexpr long kCategoryRequiredEstimatesSent = 1933;
constexpr long kCostCodeRequiredQuickBill = 1934;
constexpr long kContractItemRequiredRevise = 1936;
constexpr long kContractItemNotForJob = 116;   // Alterwise's own table
constexpr long kContactNotInAddressBook = 117;  // Alterwise's own table
// Serves both as the limit and as the number put into the message, so the two cannot drift apart.
constexpr long kContractItemMaxLength = 10;

QString Phrasebank() { return QString::fromLatin1(kPhrasebankProgId); }

// The outcome of the read is dropped and the value starts at 0.0, so a read that stores nothing
// counts as no amount and the rules go on.
double AmountOrZero(CChangeEventDetail& detail, const char* name) {
  double value = 0.0;
  (void)StoredValue<Amount>(detail, name, &value);
  return value;
}

// Only a string can be empty here. A null BSTR counts, because SysStringLen gives 0 for it, but
// VT_EMPTY and VT_NULL do not, so the checks that ask this let such values through.
bool IsEmptyText(const VARIANT& value) { return value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0; }

// Turns anything but a string into a null text of length 0. The category check therefore sees
// VT_EMPTY as no category, where IsEmptyText would not call it empty.
CComBSTR TextOf(const VARIANT& value) { return value.vt == VT_BSTR ? CComBSTR(value.bstrVal) : CComBSTR(); }

// Gives nullptr both for kCostTypeAll, which has no single cost property, and for a number that is
// no cost type. A caller has to test for kCostTypeAll itself to tell the two apart.
const char* CostAmountOf(long costType) {
  switch (costType) {
    case kCostTypeLabor: return "LaborCostAmount";
    case kCostTypeMaterial: return "MaterialCostAmount";
    case kCostTypeEquipment: return "EquipmentCostAmount";
    case kCostTypeSubcontract: return "SubcontractCostAmount";
    case kCostTypeOther: return "OtherCostAmount";
    case kCostTypeOverhead: return "OverheadCostAmount";
    default: return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The rule machinery.

namespace Detail {

// For messages looked up in a named source; the id is a number within that source.
CDetailRule::CDetailRule(Check check, QString messageSource, long messageId, long code)
    : CPropertyValidatorBase(std::move(messageSource), messageId, code), check_(check) {}
// For messages from the module's own table, where the id alone is enough.
CDetailRule::CDetailRule(Check check, long moduleMessageId, long code)
    : CPropertyValidatorBase(moduleMessageId, code), check_(check) {}

// Adapts a plain check function to the validator interface: it finds the detail behind the
// interface pointer, asks the check, and hands the answer to Conclude with the value and the
// failure slot.
HRESULT CDetailRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown* object) {
  if (!valid) return E_POINTER;
  *valid = VARIANT_TRUE;
  if (!value) return E_POINTER;
  CChangeEventDetail* detail = nullptr;
  HRESULT hr = GetObjectFromInterface(object, &detail);
  if (FAILED(hr)) return E_FAIL;
  // Starts as a pass, so a check may return S_OK without writing an answer. ContractItemExists
  // relies on this for an empty item.
  VARIANT_BOOL passes = VARIANT_TRUE;
  hr = check_(*detail, value, &passes);
  // A check that could not be made is an error, not a refusal. The valid flag is still
  // VARIANT_TRUE here, so callers must look at the HRESULT before they read it.
  if (FAILED(hr)) return hr;
  return Conclude(passes == VARIANT_TRUE, valid, *value, failure);
}

// Makes the rules in the order of the validator's list and adds each one under the property's
// name. The base is initialized last, when the whole list is in place; the first rule that cannot
// be added ends the work with its error.
HRESULT CDetailPropertyValidator::Initialize(const QString& propertyName) {
  for (MakeRule make : rules_) {
    const HRESULT hr = AddValidator(make(), propertyName);
    if (FAILED(hr)) return hr;
  }
  return CCompositePropertyValidator::Initialize(propertyName);
}

namespace {

// The existence checks of the validation helper.
HRESULT CategoryExists(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) { return d.DoesCategoryExist(*v, ok); }
HRESULT CostCodeExists(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) { return d.DoesCostCodeExist(*v, ok); }
HRESULT ExtraExists(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) { return d.DoesExtraExist(*v, ok); }
HRESULT ContractItemExists(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) {
  // An empty item passes, since there is nothing to look up. Whether one is needed is the question
  // of ContractItemForApproved, and answering it here would give a "not found" for a missing
  // entry.
  if (v->vt != VT_BSTR || SysStringLen(v->bstrVal) == 0) return S_OK;
  return d.DoesContractItemExist(ok, v->bstrVal);
}
HRESULT ContractItemOnJob(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) {
  // As above, an empty item belongs to no job and is left to the approved status rule.
  if (v->vt != VT_BSTR || SysStringLen(v->bstrVal) == 0) return S_OK;
  return d.IsJobValidOnContractItem(ok, v->bstrVal);
}
HRESULT ContractItemForApproved(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) { return d.IsContractItemValidForApprovedStatus(*v, ok); }
HRESULT CostCodeForEstimates(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) { return d.IsCostCodeValidForEstimatesSent(*v, ok); }
HRESULT CostCodeForApproved(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) { return d.IsCostCodeValidForApprovedStatus(*v, ok); }
// A check has room for the detail, the value and the answer only, so the cost type is fixed as a
// template argument. Each cost type thus gets a function of its own that fits the common
// signature.
template <long CostType>
HRESULT CategoryForEstimates(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) {
  return d.IsCategoryValidForEstimatesSent(*v, CostType, ok);
}

// The vendor is fetched before the value is looked at, so a failing get_VendorContact is reported
// even when the commitment is empty.
HRESULT CommitmentOfVendor(CChangeEventDetail& d, VARIANT* v, VARIANT_BOOL* ok) {
  CComBSTR vendor;
  const HRESULT hr = d.get_VendorContact(&vendor);
  if (FAILED(hr)) return hr;
  // A mismatch needs two sides: with no commitment or no vendor the pair passes.
  if (v->vt != VT_BSTR || SysStringLen(v->bstrVal) == 0 || vendor.Length() == 0) return S_OK;
  return d.DoesCommitmentMatchVendor(v->bstrVal, vendor, ok);
}

}  // namespace

CContractItemExistsRule::CContractItemExistsRule()
    : CDetailRule(&ContractItemExists, Phrasebank(), kContractItemNotValid, vfcQZDetailContractItemNotFound) {}
CContractItemJobIsValidRule::CContractItemJobIsValidRule()
    : CDetailRule(&ContractItemOnJob, kContractItemNotForJob, vfcQZDetailContractItemJobNotValid) {}
CContractItemValidForApprovedStatus::CContractItemValidForApprovedStatus()
    : CDetailRule(&ContractItemForApproved, Phrasebank(), kContractItemRequiredRevise,
                  vfcQZDetailContractItemRequiredForApprovedStatus) {}
CExtraExistsRule::CExtraExistsRule() : CDetailRule(&ExtraExists, Phrasebank(), kExtraNotValid, vfcQZDetailExtraNotFound) {}
CCostCodeExistsRule::CCostCodeExistsRule()
    : CDetailRule(&CostCodeExists, Phrasebank(), kCostCodeNotValid, vfcQZDetailCostCodeNotFound) {}
CCostCodeRequiredIfEstimatesSent::CCostCodeRequiredIfEstimatesSent()
    : CDetailRule(&CostCodeForEstimates, Phrasebank(), kCostCodeRequiredEstimatesSent,
                  vfcQZDetailCostCodeRequiredIfEstimatesSent) {}
CCostCodeRequiredForApprovedStatus::CCostCodeRequiredForApprovedStatus()
    : CDetailRule(&CostCodeForApproved, Phrasebank(), kCostCodeRequiredQuickBill,
                  vfcQZDetailCostCodeRequiredForApprovedStatus) {}
CCommitmentHasVendorRule::CCommitmentHasVendorRule()
    : CDetailRule(&CommitmentOfVendor, Phrasebank(), kCommitmentNotOfVendor, vfcCommitmentDoesNotMatchVendor) {}

// Defines three constructors for one category property: the existence rule, the rule that requires
// a category once estimates are sent, and the validator that lists both in that order. CLab with
// kCostTypeLabor gives CLabCategoryExistsRule, CLabCategoryRequiredIfEstimatesSent and
// CLabCategoryValidator. The message ids are the same for every prefix, so the failure code is
// what tells the cost types apart.
#define CED_CATEGORY_RULES(Prefix, CostType, NotFound, Required)                                               \
  Prefix##CategoryExistsRule::Prefix##CategoryExistsRule()                                                    \
      : CDetailRule(&CategoryExists, Phrasebank(), kCategoryNotValid, NotFound) {}                            \
  Prefix##CategoryRequiredIfEstimatesSent::Prefix##CategoryRequiredIfEstimatesSent()                          \
      : CDetailRule(&CategoryForEstimates<CostType>, Phrasebank(), kCategoryRequiredEstimatesSent, Required) {} \
  Prefix##CategoryValidator::Prefix##CategoryValidator()                                                      \
      : CDetailPropertyValidator({[]() -> CPropertyValidatorBase* { return new Prefix##CategoryExistsRule; },  \
                                  []() -> CPropertyValidatorBase* { return new Prefix##CategoryRequiredIfEstimatesSent; }}) {}
// The bare prefix C stands for the line's own Category, which is checked with kCostTypeAll rather
// than against one type's cost.
CED_CATEGORY_RULES(C, kCostTypeAll, vfcQZDetailCategoryNotFound, vfcQZDetailCategoryRequiredIfEstimatesSent)
CED_CATEGORY_RULES(CLab, kCostTypeLabor, vfcQZDetailLaborCategoryNotFound, vfcQZDetailLaborCategoryRequiredIfEstimatesSent)
CED_CATEGORY_RULES(CMat, kCostTypeMaterial, vfcQZDetailMaterialCategoryNotFound,
                   vfcQZDetailMaterialCategoryRequiredIfEstimatesSent)
CED_CATEGORY_RULES(CEQ, kCostTypeEquipment, vfcQZDetailEquipmentCategoryNotFound,
                   vfcQZDetailEquipmentCategoryRequiredIfEstimatesSent)
CED_CATEGORY_RULES(CSub, kCostTypeSubcontract, vfcQZDetailSubCategoryNotFound, vfcQZDetailSubCategoryRequiredIfEstimatesSent)
CED_CATEGORY_RULES(COvh, kCostTypeOverhead, vfcQZDetailOverheadCategoryNotFound,
                   vfcQZDetailOverheadCategoryRequiredIfEstimatesSent)
CED_CATEGORY_RULES(COth, kCostTypeOther, vfcQZDetailOtherCategoryNotFound, vfcQZDetailOtherCategoryRequiredIfEstimatesSent)
#undef CED_CATEGORY_RULES

namespace {

// An ordinary function, so that its address can stand in a rule list beside the captureless
// lambdas, which convert to the same kind of pointer.
CPropertyValidatorBase* TextRule() {
  return new CStringValidator(QString::fromLatin1(kMiddleLayerMessageSource), vyMiddleLayerMessage::kNotText,
                              vyValidationCode::kNotText);
}

// The maximum length, its message formatted with the maximum once loaded.
class ContractItemLengthRule : public CMaxStringLengthRule {
 public:
  ContractItemLengthRule()
      : CMaxStringLengthRule(kContractItemMaxLength, QString::fromLatin1(kMiddleLayerMessageSource),
                             vyMiddleLayerMessage::kTextTooLong) {}
  HRESULT Initialize(const QString& propertyName) override {
    const HRESULT hr = CMaxStringLengthRule::Initialize(propertyName);
    if (SUCCEEDED(hr)) FormatMessageText(kContractItemMaxLength, 0);
    return hr;
  }
};

}  // namespace

// Form comes first, then the two look-ups, then the requirement. The look-ups let an empty item
// through, so CContractItemValidForApprovedStatus decides whether an item may be left out.
CContractItemValidator::CContractItemValidator()
    : CDetailPropertyValidator({&TextRule, []() -> CPropertyValidatorBase* { return new ContractItemLengthRule; },
                                []() -> CPropertyValidatorBase* { return new CContractItemExistsRule; },
                                []() -> CPropertyValidatorBase* { return new CContractItemJobIsValidRule; },
                                []() -> CPropertyValidatorBase* { return new CContractItemValidForApprovedStatus; }}) {}
CExtraValidator::CExtraValidator()
    : CDetailPropertyValidator({[]() -> CPropertyValidatorBase* { return new CExtraExistsRule; }}) {}
// Two separate requirements follow the existence rule: one for the cost side, once estimates are
// sent, and one for the revenue side, once the detail is approved or its revenue is sent. Each has
// its own message and failure code.
CCostCodeValidator::CCostCodeValidator()
    : CDetailPropertyValidator({[]() -> CPropertyValidatorBase* { return new CCostCodeExistsRule; },
                                []() -> CPropertyValidatorBase* { return new CCostCodeRequiredIfEstimatesSent; },
                                []() -> CPropertyValidatorBase* { return new CCostCodeRequiredForApprovedStatus; }}) {}
CCommitmentValidator::CCommitmentValidator()
    : CDetailPropertyValidator({[]() -> CPropertyValidatorBase* { return new CCommitmentHasVendorRule; }}) {}

CQZContactsExistRule::CQZContactsExistRule() : CPropertyValidatorBase(kContactNotInAddressBook, vfcQZContactDoesNotExist) {}

// Checks every contact of an XML list until one is unknown, and builds the failure itself instead
// of going through Conclude, because the description has to carry that contact's name.
HRESULT CQZContactsExistRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                           IUnknown* object) {
  if (!valid) return E_POINTER;
  *valid = VARIANT_TRUE;
  CChangeEventDetail* detail = nullptr;
  if (!value || FAILED(GetObjectFromInterface(object, &detail))) return E_FAIL;
  LocalFactoryManager factory(detail->GetFactoryManager());
  // Must come before TextOf, which would turn VT_EMPTY into an empty text and let it pass on the
  // next test. An empty string is a valid "no contacts"; a variant that was never filled is an
  // error.
  if (value->vt == VT_EMPTY) return E_INVALIDARG;
  const CComBSTR text = TextOf(*value);
  if (text.Length() == 0) return S_OK;
  CContactsXML contacts;
  (void)contacts.LoadXML(text.ToQString());
  QString id, name;
  // The list is walked by index from 0 until GetContact finds no further entry.
  for (int index = 0; contacts.GetContact(index, &id, &name); ++index) {
    // An entry without an id has nothing to look up in the address book and is passed over.
    if (id.isEmpty()) continue;
    bool known = false;
    const HRESULT hr = static_cast<HRESULT>(qzAddressBookInterface::Instance()->IsValidContact(CString(id), known));
    // Released after each look-up and before its result is tested, so that the returns below do
    // not leave the contact set held.
    qzAddressBookInterface::Instance()->ReleaseContactSet();
    // A failed look-up is no answer: an unknown contact must not pass.
    if (FAILED(hr)) return hr;
    // The first unknown contact ends the walk. Of three contacts with the second unknown, the
    // third is not looked up and the description names the second.
    if (known) continue;
    CComPtr<IValidationFailure> made;
    // The valid flag is cleared only after the failure object exists, so an error in making it is
    // returned as an error and not as a refusal without an explanation.
    const HRESULT created = CreateValidationFailure(*value, &made);
    if (FAILED(created)) return created;
    (void)made->put_Description(CComBSTR(Message() + name));
    *failure = made.Detach();
    *valid = VARIANT_FALSE;
    // A refused value is still a successful check: S_OK goes with VARIANT_FALSE and the failure
    // object.
    return S_OK;
  }
  return S_OK;
}

CQZContactXMLValidator::CQZContactXMLValidator()
    : CDetailPropertyValidator({[]() -> CPropertyValidatorBase* { return new CQZContactsExistRule; }}) {}

// The caller takes over the new object. A name without a branch gives nullptr, which makes
// BuildValidators give up the whole list, so a name added to either property list below needs a
// branch here too. The spelling must match exactly, including the doubled t in CommittmentNumber.
CCompositePropertyValidator* NewValidatorFor(const QString& name) {
  if (name == QLatin1String("ContractItem")) return new CContractItemValidator;
  if (name == QLatin1String("Extra")) return new CExtraValidator;
  if (name == QLatin1String("CostCode")) return new CCostCodeValidator;
  if (name == QLatin1String("Category")) return new CCategoryValidator;
  if (name == QLatin1String("LaborCategory")) return new CLabCategoryValidator;
  if (name == QLatin1String("MaterialCategory")) return new CMatCategoryValidator;
  if (name == QLatin1String("EquipmentCategory")) return new CEQCategoryValidator;
  if (name == QLatin1String("SubcontractCategory")) return new CSubCategoryValidator;
  if (name == QLatin1String("OverheadCategory")) return new COvhCategoryValidator;
  if (name == QLatin1String("OtherCategory")) return new COthCategoryValidator;
  if (name == QLatin1String("CommittmentNumber")) return new CCommitmentValidator;
  if (name == QLatin1String("VendorContact") || name == QLatin1String("MiscContact")) return new CQZContactXMLValidator;
  return nullptr;
}

// The properties tested when one value is put or tried. The two contact properties are absent, so
// DoValidValueForPropertyTest passes them unchecked; they are checked with the whole object
// instead.
const std::vector<QString>& SingleValueProperties() {
  static const std::vector<QString> names = {
      QStringLiteral("ContractItem"),      QStringLiteral("Extra"),           QStringLiteral("CostCode"),
      QStringLiteral("Category"),          QStringLiteral("LaborCategory"),   QStringLiteral("MaterialCategory"),
      QStringLiteral("EquipmentCategory"), QStringLiteral("SubcontractCategory"), QStringLiteral("OverheadCategory"),
      QStringLiteral("OtherCategory"),     QStringLiteral("CommittmentNumber")};
  return names;
}

// The order decides what is reported, because DoObjectIsValidTest stops at the first refusal: a
// bad vendor contact is named before a bad cost code. CommittmentNumber is absent and is checked
// only as a single value.
const std::vector<QString>& WholeObjectProperties() {
  static const std::vector<QString> names = {
      QStringLiteral("VendorContact"),     QStringLiteral("MiscContact"),     QStringLiteral("ContractItem"),
      QStringLiteral("Extra"),             QStringLiteral("CostCode"),        QStringLiteral("Category"),
      QStringLiteral("LaborCategory"),     QStringLiteral("MaterialCategory"), QStringLiteral("EquipmentCategory"),
      QStringLiteral("SubcontractCategory"), QStringLiteral("OverheadCategory"), QStringLiteral("OtherCategory")};
  return names;
}

}  // namespace Detail

// ---------------------------------------------------------------------------
// The detail's two checks.

namespace {

using ValidatorList = std::vector<std::pair<QString, CCountedPtr<CCompositePropertyValidator>>>;

// Builds one validator per name.  A list is kept only when every validator
// of it could be made, so that a passing failure (such as a string server
// that cannot be reached) leaves no property unguarded for the rest of the
// process: the next check tries again.
std::optional<ValidatorList> BuildValidators(const std::vector<QString>& names) {
  ValidatorList list;
  for (const QString& name : names) {
    CCountedPtr<CCompositePropertyValidator> validator(Detail::NewValidatorFor(name));
    // A missing validator and one that cannot be initialized are treated alike: the partly built
    // list is given up.
    if (!validator || FAILED(validator->Initialize(name))) return std::nullopt;
    list.emplace_back(name, validator);
  }
  return list;
}

// Builds the list on first use and again on later calls for as long as building fails. Once
// filled, the list is not replaced, so the returned pointer stays good for later calls. A null
// result means no list could be built, which both tests turn into E_FAIL.
const ValidatorList* Validators(std::optional<ValidatorList>& kept, const std::vector<QString>& names) {
  if (!kept) kept = BuildValidators(names);
  return kept ? &*kept : nullptr;
}

// One list serves all details. That works because the detail is handed to the validators with each
// call through GetUnknown, so nothing of a single detail may be kept in a rule.
const ValidatorList* SingleValueValidators() {
  static std::optional<ValidatorList> kept;
  return Validators(kept, Detail::SingleValueProperties());
}

// Kept apart from the single-value list, with validator objects of its own even for the names in
// both, so either list can be built when the other could not.
const ValidatorList* WholeObjectValidators() {
  static std::optional<ValidatorList> kept;
  return Validators(kept, Detail::WholeObjectProperties());
}

}  // namespace

HRESULT CChangeEventDetail::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                        IValidationFailure** failure) {
  *valid = VARIANT_TRUE;
  const QString property = CComBSTR(name).ToQString();
  const ValidatorList* validators = SingleValueValidators();
  // Without the list it is unknown whether the property has a rule, so even an unguarded property
  // gets an error here rather than a pass.
  if (!validators) return E_FAIL;
  for (const auto& [guarded, validator] : *validators) {
    // The comparison is case-sensitive. A name that matches no entry leaves the loop and passes.
    if (guarded != property) continue;
    // The validator takes a pointer it may write through, so it is given a copy and the caller's
    // value stays as it was.
    CComVariant proposed(value);
    return validator->IsValidValue(valid, &proposed, failure, GetUnknown());
  }
  return S_OK;
}

HRESULT CChangeEventDetail::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  if (!valid || !failure) return E_POINTER;
  *valid = VARIANT_TRUE;
  const ValidatorList* validators = WholeObjectValidators();
  if (!validators) return E_FAIL;
  for (const auto& [name, validator] : *validators) {
    CComVariant current;
    HRESULT hr = GetDomainPropertyValue(name, &current);
    if (FAILED(hr)) return hr;
    hr = validator->IsValidValue(valid, &current, failure, GetUnknown());
    // Stops at the first error or refusal. Going on would let the next validator overwrite both
    // the answer and the failure that explains it.
    if (FAILED(hr) || *valid != VARIANT_TRUE) return hr;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// The checks that the rules ask.

HRESULT CChangeEventDetail::IsCategoryValidForEstimatesSent(VARIANT category, long costType, VARIANT_BOOL* valid) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsCategoryValidForEstimatesSent()";
  if (!valid) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *valid = VARIANT_TRUE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    // RecordTransaction sends nothing for a row that is not a transaction row, so its category
    // cannot be missing from what was sent.
    if (!_IsTransactionRow()) return S_OK;
    HRESULT hr = BeforePropertyGet(CComBSTR(QStringLiteral("HaveEstimatesBeenSent")));
    if (FAILED(hr)) return hr;
    VARIANT_BOOL sent = VARIANT_FALSE;
    (void)StoredValue<Flag>(*this, "HaveEstimatesBeenSent", &sent);
    if (sent != VARIANT_TRUE) return S_OK;
    Costrail::CategoryUsage usage = Costrail::CategoriesNotUsed;
    // When the setting cannot be read, categories count as not used, and the check that follows
    // then asks for none. The value is set again because the failed call may have written to it.
    if (FAILED(qzJCControls::GetCategoryUsage(&usage))) usage = Costrail::CategoriesNotUsed;
    return IsCategoryOKForSendingAnEstimate(usage, TextOf(category), costType, valid);
  });
}

// Tells whether a category may be left out for one cost type, or for the line as a whole with
// kCostTypeAll. The answer is a refusal only when categories are in use, the line has cost data
// and the category that goes with the cost is empty.
HRESULT CChangeEventDetail::IsCategoryOKForSendingAnEstimate(long categoryUsage, BSTR category, long costType,
                                                            VARIANT_BOOL* ok) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsCategoryOKForSendingAnEstimate()";
  if (!ok) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *ok = VARIANT_TRUE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    if (categoryUsage != Costrail::CategoriesUsed) return S_OK;
    // A category given, or a cost type of its own without cost, is never
    // missing: the line's cost data need not be read for the answer.
    const char* typedCost = CostAmountOf(costType);
    const bool knownType = costType == kCostTypeAll || typedCost != nullptr;
    // A number that is no cost type does not take this way out even with a category given, so that
    // it can still reach the error below when the line has cost data.
    if (knownType && SysStringLen(category) != 0) return S_OK;
    if (typedCost && !NonZero(AmountOrZero(*this, typedCost))) return S_OK;
    VARIANT_BOOL lumpSumCost = VARIANT_FALSE, timeAndMaterialCost = VARIANT_FALSE;
    ThrowIfFailed(DoesLSCostDataExist(&lumpSumCost));
    ThrowIfFailed(DoesTMCostDataExist(&timeAndMaterialCost));
    // A line with neither lump sum nor time and material cost has no estimate that would need a
    // category.
    if (lumpSumCost != VARIANT_TRUE && timeAndMaterialCost != VARIANT_TRUE) return S_OK;
    const bool empty = SysStringLen(category) == 0;
    bool missing = false;
    if (costType == kCostTypeAll) {
      // The line's own category goes with its time and material cost. A line with lump sum cost
      // alone passes with the category empty.
      missing = timeAndMaterialCost == VARIANT_TRUE && empty;
    } else if (const char* cost = CostAmountOf(costType)) {
      // For example, cost type 2 with a LaborCostAmount of 500 and an empty category is missing
      // one; with an amount of 0 it has already passed above.
      missing = NonZero(AmountOrZero(*this, cost)) && empty;
    } else {
      // A cost type no rule passes: a fault of the caller, not an answer.
      return ReportError<IChangeEventDetail>(
          E_FAIL, QStringLiteral("CChangeEventDetail::IsCategoryOKForSendingAnEstimate - unexpected cost type."), nullptr);
    }
    if (missing) *ok = VARIANT_FALSE;
    return S_OK;
  });
}

// Judges all categories at once from the stored values, in two steps: first each cost type that is
// used, then the line's own category. The first one missing settles the answer.
HRESULT CChangeEventDetail::AreCategoriesOKForSendingAnEstimate(long categoryUsage, VARIANT_BOOL* ok) {
  static constexpr char kMethod[] = "CChangeEventDetail::AreCategoriesOKForSendingAnEstimate()";
  if (!ok) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *ok = VARIANT_TRUE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    static const char* const kOrder[] = {"Labor", "Equipment", "Material", "Overhead", "Subcontract", "Other"};
    bool anyAmount = NonZero(AmountOrZero(*this, "CostAmount")) || NonZero(AmountOrZero(*this, "TotalCost"));
    for (const char* type : kOrder) {
      // The joined name is a temporary that lives until the end of the full expression, so the
      // pointer from constData is good for the call but must not be kept.
      anyAmount = anyAmount || NonZero(AmountOrZero(*this, (QByteArray(type) + "Quantity").constData()));
    }
    // The cost types are looked at only if CostAmount, TotalCost or one of the six typed
    // quantities is not zero.
    if (anyAmount && categoryUsage == Costrail::CategoriesUsed) {
      for (const char* type : kOrder) {
        // Quantity alone is enough to use a cost type: 8 labor units at no cost still need a
        // LaborCategory.
        const bool used = NonZero(AmountOrZero(*this, (QByteArray(type) + "Quantity").constData())) ||
                          NonZero(AmountOrZero(*this, (QByteArray(type) + "CostAmount").constData()));
        CComBSTR category;
        (void)StoredValue<Text>(*this, (QByteArray(type) + "Category").constData(), &category);
        if (used && category.Length() == 0) {
          *ok = VARIANT_FALSE;
          return S_OK;
        }
      }
    }
    // Cost is either entered as an amount or follows from a quantity with a unit price or unit
    // cost. A Quantity of 10 with both unit figures at 0 is no cost, so the line's category may
    // stay empty; with a UnitCost of 5 it may not.
    const bool noCost = !NonZero(AmountOrZero(*this, "CostAmount")) &&
                        (!NonZero(AmountOrZero(*this, "Quantity")) ||
                         (!NonZero(AmountOrZero(*this, "UnitPrice")) && !NonZero(AmountOrZero(*this, "UnitCost"))));
    if (noCost) return S_OK;
    CComBSTR category;
    (void)StoredValue<Text>(*this, "Category", &category);
    if (categoryUsage == Costrail::CategoriesUsed && category.Length() == 0) *ok = VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CChangeEventDetail::IsCostCodeRequired(VARIANT_BOOL* required) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsCostCodeRequired()";
  if (!required) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *required = VARIANT_FALSE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    // Quantity counts only together with a unit cost. A Quantity of 10 at a UnitCost of 0, with
    // the other amounts at 0, does not settle it here and leaves the answer to
    // IsTrackedWithQuantity.
    if (NonZero(AmountOrZero(*this, "ProductionUnits")) || NonZero(AmountOrZero(*this, "TotalCost")) ||
        NonZero(AmountOrZero(*this, "CostAmount")) ||
        (NonZero(AmountOrZero(*this, "Quantity")) && NonZero(AmountOrZero(*this, "UnitCost")))) {
      *required = VARIANT_TRUE;
      return S_OK;
    }
    return IsTrackedWithQuantity(required);
  });
}

HRESULT CChangeEventDetail::IsCostCodeValidForEstimatesSent(VARIANT costCode, VARIANT_BOOL* valid) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsCostCodeValidForEstimatesSent()";
  if (!valid) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *valid = VARIANT_TRUE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    if (!_IsTransactionRow()) return S_OK;
    VARIANT_BOOL sent = VARIANT_FALSE;
    (void)StoredValue<Flag>(*this, "HaveEstimatesBeenSent", &sent);
    // Until estimates have been sent the cost code may still be left out, and whether the line
    // would need one is not even asked.
    if (sent != VARIANT_TRUE) return S_OK;
    VARIANT_BOOL required = VARIANT_FALSE;
    ThrowIfFailed(IsCostCodeRequired(&required));
    if (required == VARIANT_TRUE && IsEmptyText(costCode)) *valid = VARIANT_FALSE;
    return S_OK;
  });
}

namespace {

// The billing method and level of the detail's job-cost job; S_FALSE when
// the detail has no job or the job none.
HRESULT JobBilling(CChangeEventDetail& detail, long* method, long* level) {
  // Callers must tell S_FALSE from S_OK: both pass a FAILED test, but after S_FALSE the method and
  // level have not been filled in.
  LONG job = 0;
  (void)StoredValue<Long>(detail, "QZJobID", &job);
  // Job ids start at 1, so 0, the value left when nothing is stored, means no job.
  if (job < 1) return S_FALSE;
  CComPtr<IUnknown> found;
  HRESULT hr = detail.GetJobObject(&found);
  if (FAILED(hr)) return hr;
  // The query gives null both when no job object was found and when the object is not a job-cost
  // job; either way there is no billing to report.
  CComQIPtr<Costrail::IJCJob> jcJob(found.p);
  if (!jcJob) return S_FALSE;
  hr = jcJob->get_BillingMethod(method);
  // The level is optional: the contract item check passes nullptr because the method alone decides
  // there.
  if (FAILED(hr) || !level) return hr;
  return jcJob->get_BillingLevel(level);
}

}  // namespace

HRESULT CChangeEventDetail::IsCostCodeValidForApprovedStatus(VARIANT costCode, VARIANT_BOOL* valid) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsCostCodeValidForApprovedStatus()";
  if (!valid) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *valid = VARIANT_TRUE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    if (!_IsTransactionRow()) return S_OK;
    VARIANT_BOOL revenueSent = VARIANT_FALSE;
    (void)StoredValue<Flag>(*this, "HasRevenueBeenSent", &revenueSent);
    if (revenueSent != VARIANT_TRUE) {
      VARIANT_BOOL persisted = VARIANT_FALSE;
      (void)IsPersisted(&persisted);
      EnumCEStatusType status = CES_UNKNOWN;
      (void)StoredValue<Status>(*this, "CEStatus", &status);
      // Revenue already sent is enough by itself. Without it the detail must be both saved and
      // CES_APPROVED_POSTED, so a new detail that is approved but not yet saved passes with no
      // cost code.
      if (!(status == CES_APPROVED_POSTED && persisted == VARIANT_TRUE)) return S_OK;
    }
    // With neither a total nor a price there is nothing to bill, and the job need not be loaded.
    if (!NonZero(AmountOrZero(*this, "TotalAmount")) && !NonZero(AmountOrZero(*this, "Price"))) return S_OK;
    long method = 0, level = 0;
    const HRESULT hr = JobBilling(*this, &method, &level);
    if (FAILED(hr)) return hr;
    // A job with known billing needs the cost code only under the quick bill method at a level
    // that has cost codes. S_FALSE skips this way out, so a detail whose billing is not known is
    // held to the requirement.
    if (hr == S_OK && !(method == kQuickBillMethod && level != kBillingLevelWithoutCostCodes)) return S_OK;
    if (IsEmptyText(costCode)) *valid = VARIANT_FALSE;
    return S_OK;
  });
}

// Unlike the cost code check, this one asks neither for a transaction row nor for sent revenue or
// a saved detail: the status CES_APPROVED_POSTED alone opens it.
HRESULT CChangeEventDetail::IsContractItemValidForApprovedStatus(VARIANT contractItem, VARIANT_BOOL* valid) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsContractItemValidForApprovedStatus()";
  if (!valid) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *valid = VARIANT_TRUE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    HRESULT hr = BeforePropertyGet(CComBSTR(QStringLiteral("CEStatus")));
    if (FAILED(hr)) return hr;
    EnumCEStatusType status = CES_UNKNOWN;
    (void)StoredValue<Status>(*this, "CEStatus", &status);
    if (status != CES_APPROVED_POSTED) return S_OK;
    if (!NonZero(AmountOrZero(*this, "TotalAmount")) && !NonZero(AmountOrZero(*this, "Price"))) return S_OK;
    long method = 0;
    hr = JobBilling(*this, &method, nullptr);
    if (FAILED(hr)) return hr;
    // Any known method other than contracts lets the item be left out. When the billing is not
    // known, hr is S_FALSE and the item is required.
    if (hr == S_OK && method != kContractsBillingMethod) return S_OK;
    if (IsEmptyText(contractItem)) *valid = VARIANT_FALSE;
    return S_OK;
  });
}

// The caller's pointer is written only after all four fields are set, and the caller then owns the
// reference. On an earlier error it stays untouched and the CComPtr releases the half-filled
// object.
HRESULT CChangeEventDetail::CreateValidationFailure(long code, BSTR propertyName, VARIANT value,
                                                    IValidationFailure** failure) {
  if (!failure) return E_POINTER;
  CComPtr<IValidationFailure> made;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = made->put_Code(code))) return hr;
  if (FAILED(hr = made->put_Description(CComBSTR(QStringLiteral(""))))) return hr;
  if (FAILED(hr = made->put_PropertyName(propertyName))) return hr;
  if (FAILED(hr = made->put_PropertyValue(value))) return hr;
  *failure = made.Detach();
  return S_OK;
}
