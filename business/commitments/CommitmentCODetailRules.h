// The rules of a commitment change-order detail: which validator guards
// which property, the rules inside each validator in their order, each
// with its failure code and message.
#pragma once

#include "business/framework/ObjectValidators.h"
#include "business/framework/PropertyValidators.h"

#include <memory>
#include <vector>

class CCommitmentCODetail;

namespace CCOD {

// The failure codes of the detail's rules.
inline constexpr long kContactDoesNotExist = 111;           // vfcQZContactDoesNotExist
inline constexpr long kCategoryNotFound = 133;              // vfcQZDetailCategoryNotFound
inline constexpr long kExtraNotFound = 134;                 // vfcQZDetailExtraNotFound
inline constexpr long kCostCodeNotFound = 135;              // vfcQZDetailCostCodeNotFound
inline constexpr long kJobIsDual = 168;                     // vfcQZCommitmentCODetailJobIsDual
inline constexpr long kCostCodeRequiredIfJobExists = 169;   // vfcQZDetailCostCodeRequiredIfJobExists
inline constexpr long kCategoryRequiredIfJobExists = 170;   // vfcQZDetailCategoryRequiredIfJobExists
inline constexpr long kChangeOrderNeedsChangeEventLink = 171;  // vfcQZCCODPutChangeOrderIDNeedsChangeEventLink
inline constexpr long kNotValidForNewCI = 173;              // vfcQZCCODetailNotValidForNewCI

// A rule whose answer is one of the detail's checks.
class CDetailRule : public CPropertyValidatorBase {
 public:
  using Check = HRESULT (*)(CCommitmentCODetail& detail, const VARIANT& value, VARIANT_BOOL* passes);
  CDetailRule(const char* name, Check check, long messageId, long code, bool moduleMessage);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;

 private:
  const char* name_;
  Check check_;
};

// Every contact of the contacts XML must be known to the address book; the
// failure's text ends with the name of the first that is not.
class CContactsExistRule : public CPropertyValidatorBase {
 public:
  CContactsExistRule();
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
};

// The composite of one property, from a list of rule makers; a numeric
// range of 0 to 9999999999 first when `ranged`.
class CDetailValidator : public CCompositePropertyValidator {
 public:
  using MakeRule = CPropertyValidatorBase* (*)();
  CDetailValidator(bool ranged, std::vector<MakeRule> rules) : ranged_(ranged), rules_(std::move(rules)) {}
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 private:
  bool ranged_;
  std::vector<MakeRule> rules_;
};

// The validator of a put of that property (QZJobID, ChangeOrderID); null
// for the others, which are valid.
CCompositePropertyValidator* ValueValidatorFor(const QString& propertyName);
// The object's validators in their order: QZJobID, Extra, CostCode,
// Category and MiscContact, then IsDetailValidForNewCI.
const std::vector<std::unique_ptr<CObjectValidator<CCommitmentCODetail>>>& ObjectValidators();

}  // namespace CCOD
