// The contracts application's objects and containers (see suite/Pactrail.h).
#pragma once

#include "com/atlbase.h"
#include "suite/Pactrail.h"
#include "suite/lookup/rowcontainer.h"
#include "suite/registration.h"

class CContract : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CContract, &Pactrail::CLSID_Contract>,
                  public IDispatchImpl<Pactrail::IContract>,
                  public vysuite::lookup::PersistentRowImpl<CContract>,
                  public vysuite::RequireDataConnectionImpl {
 public:
  // The object is a read-only view of one contract row: its getters take their values from
  // binding_ by column name, and Rows() tells the binding which table and ProgID it serves and
  // which error stands for a missing row.
  VY_SUITE_CLASS_REGISTRATION(Pactrail::CLSID_Contract, Pactrail::kContractProgId, "Contract")
  VY_COM_INTERFACES(CContract, VY_COM_ENTRY(Pactrail::IContract), VY_COM_ENTRY2(IDispatch, Pactrail::IContract),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  // A contract is of a job when one of its items is.
  static const vysuite::lookup::RowClass& Rows() {
    // The link goes through the contract items: an item row with JobID 7 and ContractID C1 makes
    // C1 a contract of job 7. It is static because the row class below keeps its address.
    static const vysuite::lookup::RowLink ofJob{"JobID", vysuite::jc::kContractItems, "ContractID"};
    static const vysuite::lookup::RowClass rows{vysuite::jc::kContracts, Pactrail::kContractProgId, VYIO_E_NO_SUCH_ROW,
                                                nullptr, &ofJob};
    return rows;
  }
  // Gives out the same binding that the getters read, so a row loaded through it is what they
  // return afterwards.
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  HRESULT get_ContractID(BSTR* value) override { return binding_.GetText(value, "ContractID"); }
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }
  HRESULT get_NewCOMethod(VARIANT_BOOL* value) override { return binding_.GetFlag(value, "NewCOMethod"); }
  HRESULT get_InUse(VARIANT_BOOL* value) override { return binding_.GetFlag(value, "InUse"); }
  HRESULT get_ChangeManagement(VARIANT_BOOL* value) override { return binding_.GetFlag(value, "ChangeManagement"); }

 private:
  // Starts from the shared description in Rows(), while the binding itself belongs to this one
  // object.
  vysuite::lookup::RowBinding binding_{Rows()};
};

class CContractItem : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CContractItem, &Pactrail::CLSID_ContractItem>,
                      public IDispatchImpl<Pactrail::IContractItem>,
                      public vysuite::lookup::PersistentRowImpl<CContractItem>,
                      public vysuite::RequireDataConnectionImpl {
 public:
  // Built like CContract, over the contract items table. An item is found by ContractID and
  // ContractItemID together, as QuickAdd does, since the item id alone need not be unique.
  VY_SUITE_CLASS_REGISTRATION(Pactrail::CLSID_ContractItem, Pactrail::kContractItemProgId, "Contract Item")
  VY_COM_INTERFACES(CContractItem, VY_COM_ENTRY(Pactrail::IContractItem),
                    VY_COM_ENTRY2(IDispatch, Pactrail::IContractItem),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // No job link is given, unlike for contracts, because an item row carries its own JobID
    // column.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kContractItems, Pactrail::kContractItemProgId,
                                                VYIO_E_NO_SUCH_ROW};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  HRESULT get_ContractID(BSTR* value) override { return binding_.GetText(value, "ContractID"); }
  HRESULT get_ContractItemID(BSTR* value) override { return binding_.GetText(value, "ContractItemID"); }
  HRESULT get_JobID(BSTR* value) override { return binding_.GetText(value, "JobID"); }
  HRESULT get_JobLink(long* value) override { return binding_.GetLong(value, "JobLink"); }
  HRESULT get_BillingType(long* value) override { return binding_.GetLong(value, "BillingType"); }
  HRESULT get_UnitPrice(double* value) override { return binding_.GetReal(value, "UnitPrice"); }
  // The property and its column have different names: the value comes from ExtraID. Renaming one
  // does not rename the other.
  HRESULT get_cniExtra(BSTR* value) override { return binding_.GetText(value, "ExtraID"); }
  // Items added through CContractItemQuickAdd carry Pactrail::kContractItemApproved here.
  HRESULT get_ApprovalStatus(long* value) override { return binding_.GetLong(value, "ApprovalStatus"); }
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }

 private:
  // One binding for each object, so two items can hold different rows at the same time.
  vysuite::lookup::RowBinding binding_{Rows()};
};

// A contracts container: a look-up container that callers set up first.
template <class Object, const CLSID* Clsid, const char* ProgId>
class CContractsContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CContractsContainer<Object, Clsid, ProgId>, Clsid>,
      public IDispatchImpl<Pactrail::IContractContainerSetup>,
      public vysuite::lookup::RowContainerImpl<CContractsContainer<Object, Clsid, ProgId>, Object>,
      public vysuite::RequireDataConnectionImpl {
 public:
  // The ProgID also serves as the class description, since the template takes no separate text for
  // it. A request for IDispatch is answered with the container's IPersistentObjectSet and not with
  // the set-up interface, although both are dispatch interfaces, so late-bound callers reach the
  // container's members.
  VY_SUITE_CLASS_REGISTRATION(*Clsid, ProgId, ProgId)
  VY_COM_INTERFACES(CContractsContainer, VY_ROW_CONTAINER_ENTRIES, VY_COM_ENTRY(Pactrail::IContractContainerSetup),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IPersistentObjectSet))

  // The set-up mode is kept for the callers; the container needs none.
  HRESULT Initialize(long mode) override {
    // Any mode is accepted, and a later call replaces the earlier value.
    mode_ = mode;
    return S_OK;
  }

 private:
  // Stays 0 until Initialize is called.
  long mode_ = 0;
};

using CContractContainer =
    CContractsContainer<CContract, &Pactrail::CLSID_ContractContainer, Pactrail::kContractContainerProgId>;
using CContractItemContainer =
    CContractsContainer<CContractItem, &Pactrail::CLSID_ContractItemContainer, Pactrail::kContractItemContainerProgId>;

// Adds an item, approved, to a contract on file for a job on file; an item
// the contract has already is not added again.
class CContractItemQuickAdd : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CContractItemQuickAdd, &Pactrail::CLSID_ContractItemQuickAdd>,
                              public IDispatchImpl<Pactrail::IContractItemQuickAdd>,
                              public vysuite::RequireDataConnectionImpl {
 public:
  // This class has no row binding of its own, because QuickAdd reads and writes the tables
  // directly in the data folder of its connection. Each call therefore stands alone and leaves
  // nothing in the object for the next one.
  VY_SUITE_CLASS_REGISTRATION(Pactrail::CLSID_ContractItemQuickAdd, Pactrail::kContractItemQuickAddProgId,
                              "Contract Item Quick Add")
  VY_COM_INTERFACES(CContractItemQuickAdd, VY_COM_ENTRY(Pactrail::IContractItemQuickAdd),
                    VY_COM_ENTRY2(IDispatch, Pactrail::IContractItemQuickAdd),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT QuickAdd(BSTR item, BSTR job, BSTR contract, BSTR description, VARIANT_BOOL* added) override;
};
