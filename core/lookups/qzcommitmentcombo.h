// The job-cost commitment lookup: the open commitments of the form's job
// that go to job costing (or the commitments of the form's vendor), sorted
// by job and number.  Typed text goes to the job-cost code check; a closed
// commitment is taken only when the user agrees, and one that another user
// holds in the job-cost transactions is refused.
#pragma once

#include "core/lookups/qzjobcostlist.h"

namespace Costledge {
struct IJCTransactionManager;
}
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

class qzDBCommitmentCombo : public qzJobCostComboBase {
 public:
  using ObjectSet = CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>;
  using CostledgeManager = CComPtr<Costledge::IJCTransactionManager>;

  qzDBCommitmentCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, vydmDEXBase* exchange,
                      unsigned long style, unsigned int buttonId, CComPtr<vyObjectFactory::IObjectFactory>& factory);
  ~qzDBCommitmentCombo() override;

  void BuildControl();
  long CreateCommitmentPersistentObject();
  void SetCommitmentPersistentObject(const ObjectSet& set) { set_ = set; }
  void GetCommitmentPersistentObject(ObjectSet& set) const { set = set_; }

  void SetJob(const CString& job) { job_ = job; }
  void SetJobIndex(const CString& jobIndex) { jobIndex_ = jobIndex; }
  void SetExtra(const CString& extra) { extra_ = extra; }
  void SetVendor(const CString& vendor) { vendor_ = vendor; }
  void SetAllowNotFoundCommitment(bool allow) { allowNotFound_ = allow; }
  void SetCostledgeManager(const CostledgeManager& manager);

  long SetJobFilter(const CString& job, bool force);
  long ClearJobFilter();
  long SetVendorFilter(const CString& vendor);
  const CString& JobFilter() const { return jobFilter_; }

  long Validate(CString& vendor);
  long Validate() { return Validate(vendor_); }
  void OnButtonClick(int id) override;
  void OnReadOnlyChanged(bool readOnly) override { DisableFindButton(readOnly); }

 protected:
  long _IsClosedCommitment(CString& commitment, bool* closed);

 private:
  long SortBy(const QStringList& properties);

  ObjectSet set_;
  CString job_;
  CString jobIndex_;
  CString extra_;
  CString vendor_;
  CString jobFilter_ = QStringLiteral("Uninitialized");
  CString vendorFilter_;
  CostledgeManager manager_;
  bool allowNotFound_ = false;
};
