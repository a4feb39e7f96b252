/*
 * Ties the string library's COM module to the life of its application object: InitInstance sets
 * the module up before the base class starts, and ExitInstance takes it down before the base class
 * ends.
 */
#include "strings/PhrasebankApp.h"

#include "strings/PhrasebankModule.h"

CPhrasebankApp::CPhrasebankApp()
    : vyComApp(QStringLiteral("PHRASEBANK"), QStringLiteral("PBS"), vyBase::Version(QStringLiteral("20.3.1")),
               vyBase::Version(QStringLiteral("18.1.0")), false) {}

BOOL CPhrasebankApp::InitInstance() {
  InitPhrasebankModule(AfxGetInstanceHandle());
  return vyComApp::InitInstance();
}

int CPhrasebankApp::ExitInstance() {
  TermPhrasebankModule();
  return vyComApp::ExitInstance();
}

// The library's one application object, built when the library is loaded.
CPhrasebankApp theApp;

VY_IMPLEMENT_DLLMAIN()
