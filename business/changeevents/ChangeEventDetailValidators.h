// The property rules of a change-event detail: which validator guards which
// property, and the rules inside each validator in their order, each with
// its failure code and message.
#pragma once

#include "business/framework/PropertyValidators.h"

#include <vector>

class CChangeEventDetail;

// The failure codes of the detail's rules.
enum QZChangeManagementValidationFailureCodes : long {
  vfcQZContactDoesNotExist = 111,
  vfcQZDetailCategoryNotFound = 133,
  vfcQZDetailExtraNotFound = 134,
  vfcQZDetailCostCodeNotFound = 135,
  vfcQZDetailCostCodeRequiredIfEstimatesSent = 136,
  vfcQZDetailCategoryRequiredIfEstimatesSent = 137,
  vfcQZDetailLaborCategoryNotFound = 140,
  vfcQZDetailLaborCategoryRequiredIfEstimatesSent = 141,
  vfcQZDetailMaterialCategoryNotFound = 142,
  vfcQZDetailMaterialCategoryRequiredIfEstimatesSent = 143,
  vfcQZDetailEquipmentCategoryNotFound = 144,
  vfcQZDetailEquipmentCategoryRequiredIfEstimatesSent = 145,
  vfcQZDetailSubCategoryNotFound = 146,
  vfcQZDetailSubCategoryRequiredIfEstimatesSent = 147,
  vfcQZDetailOverheadCategoryNotFound = 148,
  vfcQZDetailOverheadCategoryRequiredIfEstimatesSent = 149,
  vfcQZDetailOtherCategoryNotFound = 150,
  vfcQZDetailOtherCategoryRequiredIfEstimatesSent = 151,
  vfcQZDetailCostCodeRequiredForApprovedStatus = 152,
  vfcCommitmentDoesNotMatchVendor = 156,
  vfcQZDetailContractItemNotFound = 157,
  vfcQZDetailContractItemJobNotValid = 158,
  vfcQZDetailContractItemRequiredForApprovedStatus = 160,
};

namespace Detail {

// A rule whose answer is one of the detail's checks.
class CDetailRule : public CPropertyValidatorBase {
 public:
  using Check = HRESULT (*)(CChangeEventDetail& detail, VARIANT* value, VARIANT_BOOL* passes);
  CDetailRule(Check check, QString messageSource, long messageId, long code);
  // A message of Alterwise's own table.
  CDetailRule(Check check, long moduleMessageId, long code);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;

 private:
  Check check_;
};

// The composite of one property, built from a list of rule makers.
class CDetailPropertyValidator : public CCompositePropertyValidator {
 public:
  using MakeRule = CPropertyValidatorBase* (*)();
  explicit CDetailPropertyValidator(std::vector<MakeRule> rules) : rules_(std::move(rules)) {}
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 private:
  std::vector<MakeRule> rules_;
};

// The rules, by their names.
#define CED_DETAIL_RULE(Name) \
  class Name : public CDetailRule { \
   public: \
    Name(); \
  };
CED_DETAIL_RULE(CContractItemExistsRule)
CED_DETAIL_RULE(CContractItemJobIsValidRule)
CED_DETAIL_RULE(CContractItemValidForApprovedStatus)
CED_DETAIL_RULE(CExtraExistsRule)
CED_DETAIL_RULE(CCostCodeExistsRule)
CED_DETAIL_RULE(CCostCodeRequiredIfEstimatesSent)
CED_DETAIL_RULE(CCostCodeRequiredForApprovedStatus)
CED_DETAIL_RULE(CCategoryExistsRule)
CED_DETAIL_RULE(CCategoryRequiredIfEstimatesSent)
CED_DETAIL_RULE(CLabCategoryExistsRule)
CED_DETAIL_RULE(CLabCategoryRequiredIfEstimatesSent)
CED_DETAIL_RULE(CMatCategoryExistsRule)
CED_DETAIL_RULE(CMatCategoryRequiredIfEstimatesSent)
CED_DETAIL_RULE(CEQCategoryExistsRule)
CED_DETAIL_RULE(CEQCategoryRequiredIfEstimatesSent)
CED_DETAIL_RULE(CSubCategoryExistsRule)
CED_DETAIL_RULE(CSubCategoryRequiredIfEstimatesSent)
CED_DETAIL_RULE(COvhCategoryExistsRule)
CED_DETAIL_RULE(COvhCategoryRequiredIfEstimatesSent)
CED_DETAIL_RULE(COthCategoryExistsRule)
CED_DETAIL_RULE(COthCategoryRequiredIfEstimatesSent)
CED_DETAIL_RULE(CCommitmentHasVendorRule)
#undef CED_DETAIL_RULE

// Every contact of a contacts list must be known to the address book; the
// failure's text ends with the name of the first that is not.
class CQZContactsExistRule : public CPropertyValidatorBase {
 public:
  CQZContactsExistRule();
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
};

// The validators, by their names.
#define CED_DETAIL_VALIDATOR(Name) \
  class Name : public CDetailPropertyValidator { \
   public: \
    Name(); \
  };
CED_DETAIL_VALIDATOR(CContractItemValidator)
CED_DETAIL_VALIDATOR(CExtraValidator)
CED_DETAIL_VALIDATOR(CCostCodeValidator)
CED_DETAIL_VALIDATOR(CCategoryValidator)
CED_DETAIL_VALIDATOR(CLabCategoryValidator)
CED_DETAIL_VALIDATOR(CMatCategoryValidator)
CED_DETAIL_VALIDATOR(CEQCategoryValidator)
CED_DETAIL_VALIDATOR(CSubCategoryValidator)
CED_DETAIL_VALIDATOR(COvhCategoryValidator)
CED_DETAIL_VALIDATOR(COthCategoryValidator)
CED_DETAIL_VALIDATOR(CCommitmentValidator)
CED_DETAIL_VALIDATOR(CQZContactXMLValidator)
#undef CED_DETAIL_VALIDATOR

// The detail's validator of a property name; null for a property without one.
CCompositePropertyValidator* NewValidatorFor(const QString& propertyName);
// The properties that the single-value check guards, in the order of its list.
const std::vector<QString>& SingleValueProperties();
// The properties that the whole-object check reads, in its order.
const std::vector<QString>& WholeObjectProperties();

}  // namespace Detail
