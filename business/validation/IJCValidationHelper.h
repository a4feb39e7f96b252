// IJCValidationHelper: the job-cost look-ups of the business objects offered
// to other components (the custom-log entries check the extra, cost code and
// category a user typed in).  An empty value counts as valid.
#pragma once

#include "com/dispatch.h"

struct IJCValidationHelper : IDispatch {
  virtual HRESULT IsCostCodeValid(LONG QZJobID, BSTR Extra, BSTR CostCode, VARIANT_BOOL* pvbValid) = 0;
  virtual HRESULT IsExtraValid(LONG QZJobID, BSTR Extra, VARIANT_BOOL* pvbValid) = 0;
  virtual HRESULT IsCategoryValid(LONG QZJobID, BSTR Extra, BSTR CostCode, BSTR Category, VARIANT_BOOL* pvbValid) = 0;
};

template <> inline constexpr IID IIDOf<IJCValidationHelper> = MakeGuid("24311E12-6E9C-4D8B-8285-64AE9D3A80C7");
inline constexpr CLSID CLSID_JCAndCNValidationHelper = MakeGuid("DD098D12-35C1-4FB0-97C4-D662B06AB1A7");

VY_DISPATCH_TABLE(IJCValidationHelper,
                  DispMethod<&IJCValidationHelper::IsCostCodeValid>("IsCostCodeValid", 1).ResultAs(VT_BOOL),
                  DispMethod<&IJCValidationHelper::IsExtraValid>("IsExtraValid", 2).ResultAs(VT_BOOL),
                  DispMethod<&IJCValidationHelper::IsCategoryValid>("IsCategoryValid", 3).ResultAs(VT_BOOL))
