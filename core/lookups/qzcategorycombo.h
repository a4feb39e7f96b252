// The job-cost category lookup.  A category exists twice in job costing: as
// a job's own category of one of its cost codes, and as a standard category
// any job may use.  The combo shows the job's list while it knows a job and
// a cost code, else the standard list; typed text is checked through the
// job-cost code check (with a cost code) or against the standard categories.
#pragma once

#include "core/lookups/qzjobcostlist.h"

#include <memory>

namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

class qzDBCategoryCombo : public qzJobCostComboBase {
 public:
  using ObjectSet = CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>;

  qzDBCategoryCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, vydmDEXBase* exchange,
                    unsigned long style, unsigned int buttonId, CComPtr<vyObjectFactory::IObjectFactory>& factory);
  ~qzDBCategoryCombo() override;

  void BuildControl();
  long CreateCategoryPersistentObject();
  // A caller that holds the sets already hands them in before BuildControl.
  void GetJobCategoryPersistentObject(ObjectSet& set) const;
  void SetJobCategoryPersistentObject(const ObjectSet& set);
  void GetStdCategoryPersistentObject(ObjectSet& set) const;
  void SetStdCategoryPersistentObject(const ObjectSet& set);

  // The form's job, extra and cost code: each filters the lists and picks
  // the list shown.
  void SetJob(const CString& job);
  void SetExtra(const CString& extra);
  void SetCostCode(const CString& costCode);
  void SetJobIndex(const CString& jobIndex) { jobIndex_ = jobIndex; }

  long SetJobFilter(const CString& job, bool force);
  long SetJobExtraFilter(const CString& job, const CString& extra);
  long SetCostCodeFilter(const CString& job, const CString& costCode, bool force);

  void UseStandardCategoryList(bool standard);
  bool JobListShown() const { return jobListShown_; }
  // Moves the list to the typed text.
  void ResyncDropdown();

  // 0 when the text may stand; E_FAIL (after a message) when it may not.
  long Validate(CString& job, CString& extra, CString& costCode, CString& jobIndex);
  long Validate(CString& job);
  void OnButtonClick(int id) override;

 protected:
  void _SwitchToJobCategoryList();
  void _SwitchToStdCategoryList();

 private:
  void ChangeContext(const CString& job, const CString& extra, const CString& costCode);
  void SetJobFindValues(const CString& job, const CString& extra, const CString& costCode);
  void SwitchList(bool jobList);

  ObjectSet jobSet_;
  ObjectSet stdSet_;
  CString job_;
  CString costCode_;
  CString extra_;
  CString jobIndex_;
  bool jobListShown_ = false;
  // The key formatter of the list shown, built by its cursor.
  std::unique_ptr<vyEditFormatter> formatter_;
};
