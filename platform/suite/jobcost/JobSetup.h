// The job-cost application's job set-up: the quick add of a job that a job
// field does not find.  The field hands it the number and description typed
// and asks it to prepare; its window lets the user correct both and saves a
// new open job to the data folder's master file and, in the same
// transaction, to the job-cost file, so that the job is one of both (dual).
// The new job's name comes back for the field to take.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyJobSetup.h"

#include <QString>

class QWidget;

class CJCJobSetup : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CJCJobSetup, &Costrail::CLSID_JobSetup>,
                    public Costrail::IJobSetup,
                    public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JobSetup, "Costrail.JobSetup", "Job Setup")
  VY_COM_INTERFACES(CJCJobSetup, VY_COM_ENTRY(Costrail::IJobSetup),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT put_Description(BSTR description) override;
  // 0 once prepared, S_FALSE before.
  HRESULT CanSetUp() override;
  // Always -1: a job is added only when the user agrees first.
  HRESULT get_AskFirst(short* ask) override;
  // S_OK when the window was shown, whether or not a job was saved;
  // E_UNEXPECTED before Prepare.
  HRESULT SetUpJob() override;
  HRESULT put_TaskID(short task) override;
  HRESULT put_ControlID(long control) override;
  // S_OK when the master file of the data folder opens; E_FAIL otherwise.
  HRESULT Prepare() override;
  HRESULT get_NewName(BSTR* name) override;
  HRESULT put_JobNumber(BSTR number) override;

 private:
  QString folder_;
  QString number_;
  QString description_;
  QString newName_;
  bool prepared_ = false;
};

namespace vysuite {

// What the set-up window saves: an open, dual job of that number (as shown)
// and description, with the next free id of the master file and the next
// job index of the job-cost file (where a job of that number that job
// costing has already is kept as it is).  The number must fit both files.
struct NewJob {
  QString number;
  QString description;
};

// Saves the job to the master file of `folder`; an empty text on success
// (`name` then holds the job's name, "<description> (<number>)"), else the
// reason, for the user.
QString SaveNewJob(const QString& folder, const NewJob& job, QString* name);

// The set-up window; the name of the job saved, or nothing when cancelled.
QString RunJobSetupWindow(QWidget* parent, const QString& folder, const NewJob& start);

}  // namespace vysuite
