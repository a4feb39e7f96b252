// The job-cost job object that checks a job of an open job-cost file and
// answers its flags (see suite/vyJobSetup.h).
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/vyJobSetup.h"

class CJCValidJob : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CJCValidJob, &Costrail::CLSID_JcValidJob>,
                    public Costrail::IJcValidJob2 {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JcValidJob, "Costrail.JcValidJob", "Job Cost Valid Job")
  VY_COM_INTERFACES(CJCValidJob, VY_COM_ENTRY(Costrail::IJcValidJob2))

  // Reads the job of that number from the job-cost file open under that
  // number: S_OK when found, S_FALSE when not (its flags are then 0).
  HRESULT CheckJob(short fileNumber, BSTR jobNumber) override;
  HRESULT put_FlagA(short flag) override;
  HRESULT put_FlagB(short flag) override;
  HRESULT put_FlagC(short flag) override;
  HRESULT get_JobFlags(unsigned char* flags) override;

 private:
  unsigned char jobFlags_ = 0;
};
