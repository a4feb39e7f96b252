// The job-cost application's job objects that the module's job field calls:
// the quick-add job set-up (a window in which the user sets up a job that is
// not on file yet) and the valid-job check.
#pragma once

#include "com/unknwn.h"

namespace Costrail {

// Quick add of a job: give it the number and description typed, the task
// and control that ask, prepare, then show the set-up window; the new job's
// name ("<description> (<number>)") comes back once it is saved.
struct IJobSetup : IUnknown {
  virtual HRESULT put_Description(BSTR description) = 0;
  // 0 when the job may be set up here (the user holds the job-cost rights).
  virtual HRESULT CanSetUp() = 0;
  // -1 when the user is to be asked before the window comes up.
  virtual HRESULT get_AskFirst(short* ask) = 0;
  // Shows the set-up window modally; S_OK when it was shown.
  virtual HRESULT SetUpJob() = 0;
  virtual HRESULT put_TaskID(short task) = 0;
  virtual HRESULT put_ControlID(long control) = 0;
  // S_OK when ready to set up the job.
  virtual HRESULT Prepare() = 0;
  // The new job's name; empty when no job was saved.
  virtual HRESULT get_NewName(BSTR* name) = 0;
  virtual HRESULT put_JobNumber(BSTR number) = 0;
};

// The job-cost check of a job number (its results are informational).
struct IJcValidJob2 : IUnknown {
  virtual HRESULT CheckJob(short fileNumber, BSTR jobNumber) = 0;
  virtual HRESULT put_FlagA(short flag) = 0;
  virtual HRESULT put_FlagB(short flag) = 0;
  virtual HRESULT put_FlagC(short flag) = 0;
  // The flag byte of the job checked last (0x80: a dual job).
  virtual HRESULT get_JobFlags(unsigned char* flags) = 0;
};

inline constexpr CLSID CLSID_JobSetup = MakeGuid("AF983C52-73F6-4327-A1D4-356E20646A1F");
inline constexpr CLSID CLSID_JcValidJob = MakeGuid("D3B2F481-7341-11D2-8A0D-0000A00B04AF");

}  // namespace Costrail

template <> inline constexpr IID IIDOf<Costrail::IJobSetup> = MakeGuid("E3BE63F5-E15E-4415-B4B4-8161280316F7");
template <> inline constexpr IID IIDOf<Costrail::IJcValidJob2> = MakeGuid("2A18C471-69C7-11D2-8A01-000000000000");
