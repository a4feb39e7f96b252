/*
 * Ties the COM module's life to the application object's: the module is set up before the base
 * class starts and ended before the base class exits.
 */
#include "dataaccess/AlterstoreApp.h"

#include "dataaccess/AlterstoreModule.h"

CAlterstoreApp::CAlterstoreApp()
    : vyComApp(QStringLiteral("ALTERSTORE"), QStringLiteral("CMD"), vyBase::Version(QStringLiteral("20.3.1")),
               vyBase::Version(QStringLiteral("18.1.0")), false) {}

BOOL CAlterstoreApp::InitInstance() {
  InitAlterstoreModule(AfxGetInstanceHandle());
  return vyComApp::InitInstance();
}

int CAlterstoreApp::ExitInstance() {
  TermAlterstoreModule();
  return vyComApp::ExitInstance();
}

// The library's one application object, built when the library is loaded.
CAlterstoreApp theApp;

VY_IMPLEMENT_DLLMAIN()
