// The transaction-group initializer: tells the objects that open data files
// which transaction group to open them in, so that one data-file transaction
// takes in every file of the group.
#pragma once

#include "com/dispatch.h"

namespace vyTransactionGroup {

struct ITransactionGroupInitializer : IDispatch {
  virtual HRESULT get_TransactionGroup(short* group) = 0;
  // E_INVALIDARG for a negative group.
  virtual HRESULT put_TransactionGroup(short group) = 0;
};

}  // namespace vyTransactionGroup

template <> inline constexpr IID IIDOf<vyTransactionGroup::ITransactionGroupInitializer> = MakeGuid("5C3E9B17-2A64-4F0D-B8E1-7D92A40C6B35");

namespace vyTransactionGroup {
inline constexpr CLSID CLSID_TransactionGroupInitializer = MakeGuid("E8A41C6D-93B2-4E57-A0F4-1B6D3C8E9A27");
inline constexpr char kTransactionGroupInitializerProgId[] = "Brackwater.MiddleLayer.TransactionGroupInitializer";
}  // namespace vyTransactionGroup

VY_DISPATCH_TABLE(vyTransactionGroup::ITransactionGroupInitializer,
                  DispGet<&vyTransactionGroup::ITransactionGroupInitializer::get_TransactionGroup>("TransactionGroup", 1),
                  DispPut<&vyTransactionGroup::ITransactionGroupInitializer::put_TransactionGroup>("TransactionGroup", 1))
