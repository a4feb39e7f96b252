// The transaction-group initializer: tells the objects that open data files
// which transaction group to open them in, so that one data-file transaction
// takes in every file of the group.  As an object initializer of the factory
// manager it hands itself to every new object that takes one
// (IRequireTransactionGroupInitialization).
#pragma once

#include "com/dispatch.h"

namespace vyTransactionGroup {

struct ITransactionGroupInitializer : IDispatch {
  virtual HRESULT get_TransactionGroup(short* group) = 0;
  // E_INVALIDARG for a negative group.
  virtual HRESULT put_TransactionGroup(short group) = 0;
};

}  // namespace vyTransactionGroup

namespace vyMiddleLayerDataAccess {

// Objects that open data files take the initializer through this.
struct IRequireTransactionGroupInitialization : IDispatch {
  virtual HRESULT get_TransactionGroupInitializer(IUnknown** initializer) = 0;
  virtual HRESULT put_TransactionGroupInitializer(IUnknown* initializer) = 0;
};

}  // namespace vyMiddleLayerDataAccess

template <> inline constexpr IID IIDOf<vyTransactionGroup::ITransactionGroupInitializer> = MakeGuid("41394774-BA5A-46FE-8613-1D55B67168C8");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> = MakeGuid("C1D82869-A83D-4237-B63E-0B4552F11529");

namespace vyTransactionGroup {
inline constexpr CLSID CLSID_TransactionGroupInitializer = MakeGuid("5A266ED5-645B-4958-B9CB-53ED73182192");
inline constexpr char kTransactionGroupInitializerProgId[] = "Brackwater.MiddleLayer.TransactionGroupInitializer";
}  // namespace vyTransactionGroup

VY_DISPATCH_TABLE(vyTransactionGroup::ITransactionGroupInitializer,
                  DispGet<&vyTransactionGroup::ITransactionGroupInitializer::get_TransactionGroup>("TransactionGroup", 1),
                  DispPut<&vyTransactionGroup::ITransactionGroupInitializer::put_TransactionGroup>("TransactionGroup", 1))

VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization,
                  DispGet<&vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization::get_TransactionGroupInitializer>(
                      "TransactionGroupInitializer", 1),
                  DispPut<&vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization::put_TransactionGroupInitializer>(
                      "TransactionGroupInitializer", 1))
