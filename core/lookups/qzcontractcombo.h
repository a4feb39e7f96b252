// The contract and contract-item lookups of change orders and change
// events: the contracts of the form's job, and the items of the form's
// contract.  A contract must be set up for change management; an item must
// belong to the form's job and be approved, and one that is missing may be
// added on the spot by a user allowed to.
#pragma once

#include "core/lookups/qzjobcostlist.h"

#include <memory>

class vyFldCodeEditFormatter;
namespace Pactrail {
struct IContractItem;
}
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

// The kind of document a contract lookup serves.
enum class qzContractDocType { ChangeOrder = 0, ChangeEvent = 1 };

class qzDBContractCombo : public qzJobCostComboBase {
 public:
  using ObjectSet = CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>;
  using DocType = qzContractDocType;

  qzDBContractCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, vydmDEXBase* exchange,
                    unsigned long style, unsigned int buttonId, CComPtr<vyObjectFactory::IObjectFactory>& factory);
  ~qzDBContractCombo() override;

  void BuildControl();
  long CreateContractPersistentObject();
  void GetContractSet(ObjectSet& set) const { set = set_; }
  void SetContractPersistentObject(const ObjectSet& set);

  // Lists the contracts of the job (every contract for no job).
  long SetJobFilter(const CString& job);
  // The id of the job's contract when it has exactly one; `contractId` is
  // untouched otherwise (a BSTR the caller frees).
  long PrefillIfSingleContract(BSTR* contractId);
  bool Validate(DocType docType);

 private:
  ObjectSet set_;
  CString job_;
  std::unique_ptr<vyFldCodeEditFormatter> formatter_;
};

class qzDBContractItemCombo : public qzJobCostComboBase {
 public:
  using ObjectSet = CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>;
  using DocType = qzContractDocType;

  qzDBContractItemCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, vydmDEXBase* exchange,
                        unsigned long style, unsigned int buttonId, CComPtr<vyObjectFactory::IObjectFactory>& factory,
                        DocType docType);
  ~qzDBContractItemCombo() override;

  void BuildControl();
  long CreateContractPersistentObject();
  void SetContractItemPersistentObject(const ObjectSet& set) { set_ = set; }

  // Lists the items of the contract (every item for no contract).
  long SetContractFilter(const CString& contract);
  // Whether the user may add an item from here.
  bool HasSecurityToQuickAdd() const;
  long GetContractItemBillingType(long* billingType);
  // `documentText` names the document in a quick-added item's description.
  bool Validate(const CString& job, const CString& documentText);

 protected:
  long _LoadItem(CComPtr<Pactrail::IContractItem>& item);
  bool _QuickAddContractItem(const CString& job, CString& item, const CString& documentText);

 private:
  bool Check(const CString& job, const CString& documentText);

  ObjectSet set_;
  CString contract_;
  DocType docType_;
  std::unique_ptr<vyFldCodeEditFormatter> formatter_;
};
