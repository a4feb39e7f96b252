// The data-file manager's initializer: an object initializer of the factory
// manager that hands its data-file manager to every new object that asks for
// one (IRequireDataFileManager), so that a business object and the data
// sources it creates share their data files.
//
// Also the data-file manager's transaction-group interface, through which a
// task sets the group that the manager opens its files in.
#pragma once

#include "com/dispatch.h"

namespace vyDataFileManager {

struct IDataFileManagerInitializer : IDispatch {
  // The manager to hand out (null: none).
  virtual HRESULT putref_DataFileManager(IUnknown* manager) = 0;
  virtual HRESULT get_DataFileManager(IUnknown** manager) = 0;
};

// Of the data-file manager: the transaction group its files are opened in.
struct IDataFileTransactionGroup : IDispatch {
  virtual HRESULT put_TransactionGroup(short group) = 0;
  virtual HRESULT get_TransactionGroup(short* group) = 0;
  // Opens every registered file in the group; the first failure is answered.
  virtual HRESULT OpenFiles(short group) = 0;
};

// The interface of objects that take a data-file manager, and its one member.
inline constexpr IID IID_IRequireDataFileManager = MakeGuid("FCD12750-528C-4E9A-B800-B1DB7203AE1D");
inline constexpr char kSetDataFileManager[] = "SetDataFileManager";

}  // namespace vyDataFileManager

template <> inline constexpr IID IIDOf<vyDataFileManager::IDataFileManagerInitializer> = MakeGuid("6B0E2D4A-91C7-4F3E-A5D8-2C7F1E9B3A54");
template <> inline constexpr IID IIDOf<vyDataFileManager::IDataFileTransactionGroup> = MakeGuid("C8165367-EC87-4B32-A489-B4C1CA8D2BA4");

namespace vyDataFileManager {
inline constexpr GUID LIBID_vyDataFileManagerInitializer = MakeGuid("0D7A6E31-C2B4-4F58-9E17-5A3B8C6D2F90");
inline constexpr CLSID CLSID_DataFileManagerInitializer = MakeGuid("8E4C1A27-3B5D-4E96-A0F2-6D9B7C1E5A38");
inline constexpr char kDataFileManagerInitializerProgId[] = "Brackwater.vyDataFileManager.DataFileManagerInitializer";
}  // namespace vyDataFileManager

VY_DISPATCH_TABLE(vyDataFileManager::IDataFileManagerInitializer,
                  DispGet<&vyDataFileManager::IDataFileManagerInitializer::get_DataFileManager>("DataFileManager", 1))

VY_DISPATCH_TABLE(vyDataFileManager::IDataFileTransactionGroup,
                  DispPut<&vyDataFileManager::IDataFileTransactionGroup::put_TransactionGroup>("TransactionGroup", 1),
                  DispGet<&vyDataFileManager::IDataFileTransactionGroup::get_TransactionGroup>("TransactionGroup", 1),
                  DispMethod<&vyDataFileManager::IDataFileTransactionGroup::OpenFiles>("OpenFiles", 2))
