// The job-cost cost-code lookup: a job's own cost codes (of its extra when
// job costing tracks extras) or the standard cost codes.  Typed text goes
// to the job-cost code check; a standard cost code is first taken on to the
// job.  A cost code is shown as the data folder's cost-code format writes
// it ("03-300") and kept without its punctuation ("03300").
#pragma once

#include "core/lookups/qzjobcostlist.h"

#include <memory>

class vyFldCodeEditFormatter;

namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

class qzDBCostCodeCombo : public qzJobCostComboBase {
 public:
  using ObjectSet = CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>;

  qzDBCostCodeCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, vydmDEXBase* exchange,
                    unsigned long style, unsigned int buttonId, CComPtr<vyObjectFactory::IObjectFactory>& factory);
  ~qzDBCostCodeCombo() override;

  void BuildControl();
  long CreateCostCodePersistentObject();
  // Lists only the standard cost codes that are not group codes.
  long SetStandardCostCodeFilter();
  void GetJobCostCodePersistentObject(ObjectSet& set) const { set = jobSet_; }
  void SetJobCostCodePersistentObject(const ObjectSet& set) { jobSet_ = set; }
  void GetStdCostCodePersistentObject(ObjectSet& set) const { set = stdSet_; }
  void SetStdCostCodePersistentObject(const ObjectSet& set) { stdSet_ = set; }

  void SetJob(const CString& job);
  void SetExtra(const CString& extra);
  void SetCostCode(const CString& costCode) { costCode_ = costCode; }

  long SetJobFilter(const CString& job, bool force);
  long SetJobExtraFilter(const CString& job, const CString& extra);

  void UseStandardCostCodeList(bool standard);
  bool JobListShown() const { return jobListShown_; }

  // E_FAIL for a cost code the code check refuses, once a box said it is
  // not valid for the job and extra (message 1930, as a row's save says).
  long Validate(CString& job, CString& extra);
  long Validate(CString& job);
  void OnButtonClick(int id) override;

 private:
  void ChangeContext(const CString& job, const CString& extra);

  ObjectSet jobSet_;
  ObjectSet stdSet_;
  std::unique_ptr<vyFldCodeEditFormatter> formatter_;
  CString job_;
  CString costCode_;
  CString extra_;
  bool jobListShown_ = false;
};
