// The job field of the module's task windows.
//
// The user picks a job from the drop-down (ordered by name), types its
// number, or types the text shown for it ("<description> (<number>)").
// When the field loses the focus, OnJobComboLoseFocus tests the entry
// against the job file and the rules of the field (job required, only jobs
// also in job costing, the module's change-order method, closed jobs) and
// may offer to add a number that is not on file (quick add).  An accepted
// job becomes the last used job, which prefills new rows.
//
// qzJobProxy shows a stored job id as the job's name ("<Deleted Job>" for
// an id no longer on file).
#pragma once

#include "core/lookups/qzdbcombobase.h"
#include "core/lookups/qzlookupdex.h"
#include "vydm/fldcodeformatter.h"

#include <functional>
#include <memory>

class qzPreferredJob;
class qzJobDBCombo;
namespace vyMiddleLayer {
struct IValidationFailure;
}

// Message ids of the job field (the module's message catalogue).
inline constexpr UINT kMessageJobRequired = 604;
inline constexpr UINT kMessageJobHelpMajor = 605;
inline constexpr UINT kMessageClosedJobAsk = 607;
inline constexpr UINT kMessageAddJobAsk = 610;
inline constexpr UINT kMessageJobNotDual = 639;
inline constexpr UINT kMessageJobNotModuleCOMethod = 650;
inline constexpr UINT kMessageClosedJobProhibited = 808;
inline constexpr UINT kMessageNoRightToAddJob = 401;
inline constexpr UINT kMessageJobHiddenBySecurity = 1222;
inline constexpr UINT kMessageJobNotOnFile = 8043;

// The lose-focus check's answers.
inline constexpr int kJobAccepted = 0;
inline constexpr int kJobRefused = 1;

class qzJobProxy : public LookupDex {
 public:
  qzJobProxy(vydmDataSource* source, unsigned short column);
  // Looks the ids up in the combo's search source, by "JID", showing "JNAME".
  void SetJobCombo(qzJobDBCombo* combo);
  qzJobDBCombo* JobCombo() const { return combo_; }

 private:
  qzJobDBCombo* combo_ = nullptr;
};

class qzJobDBCombo : public qzDBComboBase {
 public:
  using ValidationFailureCallBack =
      std::function<void(vydmCallbackInfo*, CComPtr<vyMiddleLayer::IValidationFailure>)>;

  // `listIndex` is the index the drop-down is read in (6: by name).
  qzJobDBCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs, vyTask& task,
               vydmObjectManager* objects, int listIndex, unsigned long style, vydmDEXProxy* exchange);
  ~qzJobDBCombo() override;

  vydmDBComboBox* ConstructDBCombo() override;
  // The combo of a grid cell: a combo with a find button that opens the
  // find-job dialog.
  vydmDBComboBox* ConstructDBComboForGrid(qzCommonControlProxy* proxy, unsigned int buttonId);

  void SetRequired(bool on) { required_ = on; }
  bool Required() const { return required_; }
  void SetAllowQuickAdd(bool on) { allowQuickAdd_ = on; }
  bool AllowQuickAdd() const { return allowQuickAdd_; }
  void SetShowClosedJob(bool on) { showClosedJob_ = on; }
  void SetShowOnlyDualJobs(bool on) { showOnlyDualJobs_ = on; }
  void SetRequireNewCOMethod(bool on) { requireNewCOMethod_ = on; }
  void SetDisplayColumnAsNumberOnly(bool on) { numberOnly_ = on; }
  void SetUpdatePreferredJob(bool on) { updatePreferredJob_ = on; }
  bool GetUpdatePreferredJob() const { return updatePreferredJob_; }
  bool GettingFocusFromJobList() const { return gettingFocusFromJobList_; }
  vydmBufferedFileDataSource* SearchDataSource() const { return search_.get(); }
  void SetControlValidationFailureCB(const ValidationFailureCallBack& callBack, unsigned long flag) {
    validationFailureCallBack_ = callBack;
    validationFailureFlag_ = flag;
  }

  // The check run when the field loses the focus: kJobAccepted or
  // kJobRefused.  `updatePreferred` makes an accepted job the last used;
  // `entryType` names the kind of document entered, for the messages.
  virtual int OnJobComboLoseFocus(vydmCallbackInfo* info, bool updatePreferred, CString entryType);

  // Shows the job of an id (empty: none) and positions the lists on it.
  // Where the master file cannot be read (the person is told why) the
  // field keeps what it shows, and the lists stay where they were.
  void SetComboValue(CString jobId);
  // Positions the search source on the job shown.
  void SynchSearchDataSource();
  // Opens the find-job dialog at a number.  The job chosen is shown, and
  // is the window's as a job typed into the field and left is: the window
  // checks it (a closed job asks first) and takes it at once.  A job the
  // window refuses leaves the field as it was and is not the last used job.
  void ListItems(CString number);

  CString GetJobIndex();
  // The id of the job of a stored job number (case ignored); "" when no
  // job has that number.
  CString FindJobIdByNumber(const CString& number);
  CString GetJobNumber();
  bool IsJobClosed();
  bool IsJobDual();
  bool DoesJobUseQZCOMethod(CString jobId);
  bool JobExistsInQZ(CString number);
  // Whether record-level security is on for the master file.
  virtual bool UsingRLS();

  CString GenerateDisplayName(const CString& description, const CString& number) const;
  static CString GenerateJobName(const CString& description, const CString& number);
  static CString GetDescriptionFromControl(const CString& text);
  static CString GetJobNumberFromControl(const CString& text);

  // The job-cost objects that the checks of every job field share.
  static void _ClearAllHandlers();

 protected:
  // The record-level-security status of the master file's last read (21:
  // the record is hidden from the user).
  virtual short RlsStatus();

 private:
  void InitializeCombo(vydmDBComboBox* combo);
  void SetFilter();
  void BuildSearchDataSource();
  void SetPrefillValue();
  void SetMasterFilePolicy(const vydmBufferedFileDataSource& source);
  void OnListButtonClick();
  // The search source in the order of `index`, on the first row at or after
  // `value` in `column`; whether that row's column equals it (case ignored).
  bool SearchBy(short index, const QString& column, const QString& value);
  CString SearchValue(const QString& column) const;
  CString ControlText() const;
  void ShowText(const QString& text);
  // The parts of the lose-focus check.
  bool FindEntry(const CString& text, CString& number);
  int RefuseMissingJob(const CString& text, const CString& number);
  int QuickAddJob(const CString& text, const CString& number);
  int CheckFoundJob(vydmCallbackInfo* info, const CString& text, const CString& entryType);
  int CheckClosedJob(const CString& text, const CString& entryType);
  void CheckWithJobCost();
  int Refuse();
  int Accept(bool updatePreferred);
  int ShowMessage(UINT id, UINT style, const QString& first, const QString& second = QString());

  bool required_ = true;
  bool allowQuickAdd_ = true;
  bool showClosedJob_ = false;
  bool showOnlyDualJobs_ = false;
  bool requireNewCOMethod_ = false;
  bool numberOnly_ = false;
  bool updatePreferredJob_ = true;
  bool gettingFocusFromJobList_ = false;
  qzPreferredJob* preferredJob_;
  vydmDEXProxy* proxy_;
  std::unique_ptr<vydmBufferedFileDataSource> search_;
  short conditionId_ = 0;
  ValidationFailureCallBack validationFailureCallBack_;
  unsigned long validationFailureFlag_ = 0;
  vyFldCodeEditFormatter numberFormatter_;
};
