// The contracts application's objects: contracts (with their new
// change-order method and in-use flags) and contract items (job, job link,
// billing type, unit price, extra), each loaded by its key, and their
// containers.  Job link 3 means the job is valid for the item; billing
// type 3 bills by unit price; approval status 3 means approved.  A
// contract's change-management flag says whether change orders and change
// events may name it.  The contract container filters on "JobID" through
// the jobs of the contracts' items.
#pragma once

#include "com/dispatch.h"

namespace Pactrail {

// The set-up of a contracts container before its first use.
struct IContractContainerSetup : IDispatch {
  virtual HRESULT Initialize(long mode) = 0;
};

struct IContract : IDispatch {
  virtual HRESULT get_ContractID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_NewCOMethod(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_InUse(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_ChangeManagement(VARIANT_BOOL* value) = 0;
};

struct IContractItem : IDispatch {
  virtual HRESULT get_ContractID(BSTR* value) = 0;
  virtual HRESULT get_ContractItemID(BSTR* value) = 0;
  virtual HRESULT get_JobID(BSTR* value) = 0;
  virtual HRESULT get_JobLink(long* value) = 0;
  virtual HRESULT get_BillingType(long* value) = 0;
  virtual HRESULT get_UnitPrice(double* value) = 0;
  virtual HRESULT get_cniExtra(BSTR* value) = 0;
  virtual HRESULT get_ApprovalStatus(long* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
};

// Adds a contract item to a contract for a job; `added` says whether it was.
struct IContractItemQuickAdd : IDispatch {
  virtual HRESULT QuickAdd(BSTR item, BSTR job, BSTR contract, BSTR description, VARIANT_BOOL* added) = 0;
};

}  // namespace Pactrail

template <> inline constexpr IID IIDOf<Pactrail::IContractContainerSetup> = MakeGuid("464D9C0A-FE1C-4067-B372-5C1BC653A62C");
template <> inline constexpr IID IIDOf<Pactrail::IContract> = MakeGuid("F0DF2400-9268-469E-892A-5EBC95ED997A");
template <> inline constexpr IID IIDOf<Pactrail::IContractItem> = MakeGuid("B41AF1EE-1CF5-40A5-947E-0C62E22283E1");
template <> inline constexpr IID IIDOf<Pactrail::IContractItemQuickAdd> = MakeGuid("80B743C2-2766-46B6-A6F1-1D64B4D2E5FD");

namespace Pactrail {
inline constexpr CLSID CLSID_Contract = MakeGuid("FA21491F-32CF-43BB-BD8B-DDFC2F89CED7");
inline constexpr char kContractProgId[] = "Pactrail.Contract";
inline constexpr CLSID CLSID_ContractItem = MakeGuid("5F73405A-5159-4480-A529-FC1E5633C19E");
inline constexpr char kContractItemProgId[] = "Pactrail.ContractItem";
inline constexpr CLSID CLSID_ContractContainer = MakeGuid("6F65D176-26A6-4665-8EED-548260446957");
inline constexpr char kContractContainerProgId[] = "Pactrail.ContractContainer";
inline constexpr CLSID CLSID_ContractItemContainer = MakeGuid("6C44580D-A783-4210-A87A-88D7586E152F");
inline constexpr char kContractItemContainerProgId[] = "Pactrail.ContractItemContainer";
inline constexpr CLSID CLSID_ContractItemQuickAdd = MakeGuid("3BCB9830-3A42-456C-8735-FC610CEF68EA");
inline constexpr char kContractItemQuickAddProgId[] = "Pactrail.ContractItemQuickAdd";
// The interface ids of the rows of the contract and contract-item lists.
inline constexpr IID IID_ContractRow = MakeGuid("A842592F-F97E-4315-9F9F-D3A97552EB26");
inline constexpr IID IID_ContractItemRow = MakeGuid("5F73405A-5159-4480-A529-FC1E5633C19E");
inline constexpr long kContractItemApproved = 3;
}  // namespace Pactrail

VY_DISPATCH_TABLE(Pactrail::IContractContainerSetup,
                  DispMethod<&Pactrail::IContractContainerSetup::Initialize>("Initialize", 1))

VY_DISPATCH_TABLE(Pactrail::IContract,
                  DispGet<&Pactrail::IContract::get_ContractID>("ContractID", 1),
                  DispGet<&Pactrail::IContract::get_Description>("Description", 2),
                  DispGet<&Pactrail::IContract::get_NewCOMethod>("NewCOMethod", 3).ResultAs(VT_BOOL),
                  DispGet<&Pactrail::IContract::get_InUse>("InUse", 4).ResultAs(VT_BOOL),
                  DispGet<&Pactrail::IContract::get_ChangeManagement>("ChangeManagement", 5).ResultAs(VT_BOOL),
                  DispGet<&Pactrail::IContract::get_ContractID>("CONTRACT_ID", 6),
                  DispGet<&Pactrail::IContract::get_Description>("cnDescription", 7),
                  DispGet<&Pactrail::IContract::get_ChangeManagement>("cnQzCoChk", 8).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(Pactrail::IContractItem,
                  DispGet<&Pactrail::IContractItem::get_ContractID>("ContractID", 1),
                  DispGet<&Pactrail::IContractItem::get_ContractItemID>("ContractItemID", 2),
                  DispGet<&Pactrail::IContractItem::get_JobID>("JobID", 3),
                  DispGet<&Pactrail::IContractItem::get_JobLink>("JobLink", 4),
                  DispGet<&Pactrail::IContractItem::get_BillingType>("BillingType", 5),
                  DispGet<&Pactrail::IContractItem::get_UnitPrice>("UnitPrice", 6),
                  DispGet<&Pactrail::IContractItem::get_cniExtra>("cniExtra", 7),
                  DispGet<&Pactrail::IContractItem::get_ApprovalStatus>("ApprovalStatus", 8),
                  DispGet<&Pactrail::IContractItem::get_Description>("cniDescription", 9))

VY_DISPATCH_TABLE(Pactrail::IContractItemQuickAdd,
                  DispMethod<&Pactrail::IContractItemQuickAdd::QuickAdd>("QuickAdd", 1).ResultAs(VT_BOOL))

