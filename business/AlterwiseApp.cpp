#include "business/AlterwiseApp.h"

#include "business/AlterwiseModule.h"
#include "core/suite/qztiming.h"
#include "vycommon/abort.h"

CAlterwiseApp::CAlterwiseApp()
    : vyComApp(QStringLiteral("Alterwise"), QStringLiteral("QZ"), vyBase::Version(QStringLiteral("20.3.1")),
               vyBase::Version(QStringLiteral("18.1.0")), false) {}

BOOL CAlterwiseApp::InitInstance() {
  qzTiming timing("CAlterwiseApp::InitInstance", __FILE__);
  InitAlterwiseModule(AfxGetInstanceHandle());
  try {
    InitPrologue();
    // The suite's aborts raise exceptions from here on, which every method
    // of the library catches and answers as a failure.
    (void)x_enable_abort_exceptions();
    return InitFinish();
  } catch (...) {
    return FALSE;
  }
}

int CAlterwiseApp::ExitInstance() {
  qzTiming timing("CAlterwiseApp::ExitInstance", __FILE__);
  TermAlterwiseModule();
  return vyComApp::ExitInstance();
}

// The library's one application object, built when the library is loaded.
CAlterwiseApp theApp;

VY_IMPLEMENT_DLLMAIN()
