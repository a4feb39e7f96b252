// Letterkeep: the login holder, a local server that keeps one
// correspondence-log login for all the user's Office add-ins.
//   Letterkeep [/RegServer | /UnregServer | /RegServerPerUser | /UnregServerPerUser]
// Without a switch it serves until the last client lets go.
#include "qzCorrLogPassport.h"

#include "suite/eventlog.h"
#include "win/eventlog.h"

#include <QCoreApplication>

#include <sys/prctl.h>

CComModule theModule;

namespace {

constexpr char kAppIdScript[] = R"(HKCR
{
  NoRemove AppID
  {
    '{D31C2D35-E980-46E0-837A-718BC9E9E5D4}' = s 'Letterkeep'
    'Letterkeep.EXE'
    {
      val AppID = s '{D31C2D35-E980-46E0-837A-718BC9E9E5D4}'
    }
  }
}
)";

constexpr char kProgramName[] = "Letterkeep.exe";
constexpr WORD kEventCategory = 4;
constexpr DWORD kEventId = 100;

ObjectMapEntry objectMap[] = {ObjectEntry<qzCorrLogPassport>()};

}  // namespace

int main(int argc, char** argv) {
  // The holder keeps a password: no core file may take it to disk, and no
  // other process may read its memory.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  QCoreApplication app(argc, argv);
  theModule.SetTypeLibInfo({LIBID_LetterkeepLib, 1, 0, 0, QStringLiteral("LetterkeepLib")});
  theModule.Init(objectMap, nullptr, &LIBID_LetterkeepLib);
  CAtlExeModule server(theModule, QString::fromLatin1(kAppIdScript));
  const QStringList arguments = app.arguments().mid(1);
  const HRESULT hr = server.Run(arguments);
  theModule.Term();
  // A failed registration is told by the exit code alone; a failed run is
  // also written to the event log.
  if (FAILED(hr) && CAtlExeModule::ParseCommandLine(arguments) == CAtlExeModule::Command::Serve) {
    vysuite::WriteSuiteEvent(EVENTLOG_ERROR_TYPE, kEventCategory, kEventId, QString::fromLatin1(kProgramName),
                             QStringLiteral("_AtlModule.WinMain failed."));
  }
  return CAtlExeModule::ExitCode(hr);
}
