// A component for the module loader tests: its DllMain writes one event-log
// entry per call (the reason as event id) and refuses to attach when
// VYWIN_TESTMODULE_REFUSE is set.
#include "win/eventlog.h"
#include "win/module.h"

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
  HANDLE log = RegisterEventSource(QStringLiteral("vywin_testmodule"));
  ReportEvent(log, EVENTLOG_INFORMATION_TYPE, 0, reason, {GetModuleFileName(module)});
  DeregisterEventSource(log);
  return qEnvironmentVariableIsSet("VYWIN_TESTMODULE_REFUSE") ? FALSE : TRUE;
}

extern "C" int vyTestModuleAnswer() { return 42; }
