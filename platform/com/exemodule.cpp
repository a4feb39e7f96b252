// The command line and the run of a local-server program.
#include "com/exemodule.h"

#include "com/localserver.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <array>

namespace {

// Switches in the order they are compared.
constexpr std::array<std::pair<const char*, CAtlExeModule::Command>, 4> kSwitches{{
    {"UnregServer", CAtlExeModule::Command::UnregServer},
    {"RegServer", CAtlExeModule::Command::RegServer},
    {"UnregServerPerUser", CAtlExeModule::Command::UnregServerPerUser},
    {"RegServerPerUser", CAtlExeModule::Command::RegServerPerUser},
}};

// The word of a switch: after its "-" or "/", up to a blank or tab.
QStringView SwitchWord(QStringView argument) {
  // The result is a view into the argument's text, so the argument must outlive it. "-RegServer
  // now" gives "RegServer".
  QStringView word = argument.mid(1);
  const qsizetype end = [&] {
    for (qsizetype i = 0; i < word.size(); ++i) {
      if (word[i] == ' ' || word[i] == '\t') return i;
    }
    return word.size();
  }();
  return word.left(end);
}

// The event loop of the server's main thread ends: from any thread.
void EndServing() {
  // Queued, so the quit runs on the application object's thread, and after the caller has
  // returned. One posted before exec starts waits for the loop instead of being lost.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void RevokeAll(const std::vector<DWORD>& cookies) {
  for (DWORD cookie : cookies) CoRevokeClassObject(cookie);
}

}  // namespace

CAtlExeModule::CAtlExeModule(CComModule& module, QString appIdScript)
    : module_(module), appIdScript_(std::move(appIdScript)) {}

CAtlExeModule::Command CAtlExeModule::ParseCommandLine(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (!argument.startsWith('-') && !argument.startsWith('/')) continue;
    const QStringView word = SwitchWord(argument);
    for (const auto& [name, command] : kSwitches) {
      // The whole word must match, so "RegServerPerUser" is not taken for "RegServer", although
      // that is compared first.
      if (word.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return command;
    }
  }
  return Command::Serve;
}

HRESULT CAtlExeModule::RegisterServer(bool perUser) {
  module_.SetPerUserRegistration(perUser);
  HRESULT hr = module_.UpdateRegistryFromScript(appIdScript_, true);
  if (SUCCEEDED(hr)) hr = module_.RegisterServer(module_.HasTypeLibInfo());
  // Reset on failure too, so that the per-user choice does not leak into later use of the module.
  module_.SetPerUserRegistration(false);
  return hr;
}

HRESULT CAtlExeModule::UnregisterServer(bool perUser) {
  module_.SetPerUserRegistration(perUser);
  HRESULT hr = module_.UnregisterServer(module_.HasTypeLibInfo());
  // Reverse of registration; the AppID script stays registered if removing the classes fails.
  if (SUCCEEDED(hr)) hr = module_.UpdateRegistryFromScript(appIdScript_, false);
  module_.SetPerUserRegistration(false);
  return hr;
}

HRESULT CAtlExeModule::RegisterClassObjects(std::vector<DWORD>* cookies) {
  for (const ObjectMapEntry& entry : module_.ObjectMap()) {
    // Entries without a creator cannot be instantiated by clients, so they get no class object.
    if (!entry.createInstance) continue;
    CComPtr<IUnknown> factory;
    HRESULT hr = module_.GetClassObject(*entry.clsid, IIDOf<IUnknown>, reinterpret_cast<void**>(&factory));
    DWORD cookie = 0;
    // Suspended, so that no client gets in until the whole map is registered and RunServer resumes
    // the classes together.
    if (SUCCEEDED(hr))
      hr = CoRegisterClassObject(*entry.clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED,
                                 &cookie);
    // Cookies collected so far stay in the vector, and RunServer revokes them.
    if (FAILED(hr)) return hr;
    cookies->push_back(cookie);
  }
  return S_OK;
}

HRESULT CAtlExeModule::RunServer() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  std::vector<DWORD> cookies;
  hr = RegisterClassObjects(&cookies);
  // The server ends as soon as the last client lets go.
  module_.SetLastUnlockAction(&EndServing);
  if (SUCCEEDED(hr)) hr = CoResumeClassObjects();
  if (SUCCEEDED(hr)) {
    // The unlock action fires only after a client has held a lock. This timer covers the server
    // nobody claimed: after 60000 ms with a lock count of 0 it ends the loop; otherwise the last
    // unlock does.
    QTimer::singleShot(kUnclaimedMs, QCoreApplication::instance(), [this] {
      if (module_.GetLockCount() == 0) EndServing();
    });
    QCoreApplication::exec();
  }
  // Reached on failure as well, to undo a partial registration. Revoking comes first so that no
  // new client arrives during the pause, and CoUninitialize comes last, once COM is no longer
  // needed.
  RevokeAll(cookies);
  module_.SetLastUnlockAction(nullptr);
  if (SUCCEEDED(hr)) QThread::msleep(kPauseMs);
  CoUninitialize();
  return hr;
}

HRESULT CAtlExeModule::Run(const QStringList& arguments) {
  switch (ParseCommandLine(arguments)) {
    case Command::RegServer: return RegisterServer(false);
    case Command::UnregServer: return UnregisterServer(false);
    case Command::RegServerPerUser: return RegisterServer(true);
    case Command::UnregServerPerUser: return UnregisterServer(true);
    case Command::Serve: break;
  }
  return RunServer();
}

int CAtlExeModule::ExitCode(HRESULT hr) {
  if (SUCCEEDED(hr)) return 0;
  // 0x80070005 gives 5. 0x80040200 has a low byte of 0, which would read as success, so it becomes
  // 1.
  const int low = static_cast<int>(static_cast<quint32>(hr) & 0xFF);
  return low ? low : 1;
}
