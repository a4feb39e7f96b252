// The suite's application classes: every component's application object
// derives from vyComApp, which carries the component's name, short code,
// version and the oldest data version it works with.
#pragma once

#include "mfc/version.h"
#include "mfc/winapp.h"

namespace vyBase {

class WinApp : public CWinAppEx {
 public:
  explicit WinApp(const CString& appName = {}, AFX_MODULE_STATE* state = AfxGetStaticModuleState())
      : CWinAppEx(FALSE, appName, state) {}
};

}  // namespace vyBase

class vyApplication : public vyBase::WinApp {
 public:
  explicit vyApplication(const CString& appName = {}, AFX_MODULE_STATE* state = AfxGetStaticModuleState())
      : vyBase::WinApp(appName, state) {}
};

class vyComApp : public vyApplication {
 public:
  vyComApp(const CString& name, const CString& shortCode, const vyBase::Version& version,
           const vyBase::Version& minimumDataVersion, bool flag,
           AFX_MODULE_STATE* state = AfxGetStaticModuleState());

  const CString& Name() const { return name_; }
  const CString& ShortCode() const { return shortCode_; }
  const vyBase::Version& GetVersion() const { return version_; }
  const vyBase::Version& MinimumDataVersion() const { return minimumDataVersion_; }
  bool Flag() const { return flag_; }

  // Start-up in two steps, for applications that do their own work between
  // them: InitPrologue first, then InitFinish, whose answer is InitInstance's.
  void InitPrologue() {}
  BOOL InitFinish() { return TRUE; }

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override { return 0; }

 private:
  CString name_;
  CString shortCode_;
  vyBase::Version version_;
  vyBase::Version minimumDataVersion_;
  bool flag_;
};
