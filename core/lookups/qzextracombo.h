// The job-cost extra lookup: the extras of the form's job, checked through
// the job-cost code check.
#pragma once

#include "core/lookups/qzjobcostlist.h"

#include <memory>

class vyFldCodeEditFormatter;
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

class qzDBExtraCombo : public qzJobCostComboBase {
 public:
  using ObjectSet = CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>;

  qzDBExtraCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, vydmDEXBase* exchange,
                 unsigned long style, unsigned int buttonId, CComPtr<vyObjectFactory::IObjectFactory>& factory);
  ~qzDBExtraCombo() override;

  void BuildControl();
  long CreateExtraPersistentObject();
  void SetExtraPersistentObject(const ObjectSet& set) { set_ = set; }
  void GetExtraPersistentObject(ObjectSet& set) const { set = set_; }

  // Lists the job's extras (every extra for no job).
  long SetJobFilter(const CString& job);
  const CString& GetJobFilter() const { return job_; }

  // E_FAIL for an extra the code check refuses, once a box said it is not
  // valid for the job.
  long Validate(CString& job);
  void OnButtonClick(int id) override;

 private:
  ObjectSet set_;
  std::unique_ptr<vyFldCodeEditFormatter> formatter_;
  CString job_;
};
