#include "componentcatalog.h"

#include "com/registrationrecord.h"
#include "com/runtime.h"
#include "com/unknwn.h"
#include "win/module.h"
#include "win/processend.h"
#include "win/registry.h"
#include "win/resources.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// How long the host waits for a local server's registration run, which
// itself waits at most half a minute for another program's lock on a hive.
constexpr std::chrono::seconds kRegistrationWait{60};
// The longest the host waits for the run before it looks whether it was
// asked to end.
constexpr int kLookMs = 20;
// How long a run that was ended is given to go (a SIGTERM ends it at once).
constexpr int kEndingMs = 1000;

QString versionText(const WORD version[4]) {
  return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

// A loaded library, freed when it goes out of scope.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const QString& path) : module_(LoadLibraryW(path)) {}
  ~LoadedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

ComClassInfo describeClass(const QString& clsidText) {
  ComClassInfo info;
  info.clsid = ParseGuid(clsidText).value_or(GUID_NULL);
  const QString key = QStringLiteral("CLSID\\") + clsidText;
  info.description = RegGetString(HKEY_CLASSES_ROOT, key, {}).value_or(QString());
  info.progId = RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\ProgID"), {}).value_or(QString());
  info.versionIndependentProgId =
      RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\VersionIndependentProgID"), {}).value_or(QString());
  IUnknown* object = nullptr;
  info.createResult = CoCreateInstance(info.clsid, nullptr, CLSCTX_INPROC_SERVER, IIDOf<IUnknown>,
                                       reinterpret_cast<void**>(&object));
  if (object) object->Release();
  return info;
}

// The registered classes by the canonical path of their in-process server,
// read in one walk of the classes: each server path written in the registry
// is resolved once, not once per component and class.
class ClassesByServer {
 public:
  ClassesByServer() {
    HKEY clsidRoot = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("CLSID"), &clsidRoot) != ERROR_SUCCESS) return;
    QHash<QString, QString> canonical;  // server path as written -> canonical path
    QString name;
    for (DWORD i = 0; RegEnumKey(clsidRoot, i, &name) == ERROR_SUCCESS; ++i) {
      const auto server = RegGetString(clsidRoot, name + QStringLiteral("\\InprocServer32"), {});
      if (!server || server->isEmpty()) continue;
      auto resolved = canonical.find(*server);
      if (resolved == canonical.end()) resolved = canonical.insert(*server, QFileInfo(*server).canonicalFilePath());
      if (!resolved->isEmpty()) classes_[*resolved].append(name);
    }
    RegCloseKey(clsidRoot);
  }

  // Every class registered with the file at `path` as its server.
  QStringList Of(const QString& path) const { return classes_.value(QFileInfo(path).canonicalFilePath()); }

 private:
  QHash<QString, QStringList> classes_;
};

// One batch of registry writes per component: each hive file is written
// once, not once per key.  A component whose registration stands (see
// ServerRegistrationRecord) is not registered again.
HRESULT registerServer(HMODULE module, const QString& path, ServerRegistrationRecord& record) {
  using RegisterFn = HRESULT (*)();
  auto registerFn = reinterpret_cast<RegisterFn>(GetProcAddress(module, "DllRegisterServer"));
  if (!registerFn) return S_FALSE;
  if (record.Stands(path)) return S_OK;
  const HRESULT hr = InOneRegistryBatch(registerFn);
  if (hr == S_OK) record.Note(path);
  return hr;
}

// Loads the component, reads its version and registers it; the library
// stays loaded while `library` lives.
ComponentInfo loadAndRegister(const QString& name, const QString& path, std::unique_ptr<LoadedLibrary>& library,
                              ServerRegistrationRecord& record) {
  ComponentInfo info;
  info.name = name;
  info.path = path;
  library = std::make_unique<LoadedLibrary>(path);
  if (!library->get()) {
    info.loadError = GetLastModuleError();
    return info;
  }
  info.loaded = true;
  if (const auto version = GetModuleVersionInfo(library->get())) {
    info.productName = version->productName;
    info.fileVersion = versionText(version->fileVersion);
    info.shortVersion = FormatShortVersion(version->fileVersion);
  }
  info.registerResult = registerServer(library->get(), path, record);
  return info;
}

// Runs the server program at `path` with "/RegServer": whether it
// registered.  A run that has not ended in time, or when the host is asked
// to end, is ended (its registration is made again at the next start).
bool RunRegistration(const QString& path) {
  QProcess run;
  run.setProcessChannelMode(QProcess::ForwardedChannels);  // what it says, the host says
  run.start(path, {QStringLiteral("/RegServer")});
  const QDeadlineTimer deadline(kRegistrationWait);
  while (!run.waitForFinished(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, kLookMs)))) {
    if (run.state() == QProcess::NotRunning) return false;  // it could not be started
    if (deadline.hasExpired() || vyProcessEnd::Asked()) {
      run.terminate();
      (void)run.waitForFinished(kEndingMs);
      return false;
    }
  }
  return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

// Registers a local server of the module built in `folder` by running it
// with "/RegServer", unless its registration stands.
void registerLocalServer(const QString& folder, const QString& name, ServerRegistrationRecord& record) {
  const QString path = QDir(folder).filePath(name);
  if (!QFileInfo(path).isExecutable() || record.Stands(path)) return;
  if (RunRegistration(path)) record.Note(path);
}

}  // namespace

const QStringList& ComponentCatalog::KnownLocalServers() {
  static const QStringList names{QStringLiteral("Letterkeep")};
  return names;
}

const QStringList& ComponentCatalog::KnownComponents() {
  static const QStringList names{
      QStringLiteral("Fieldcore"),  QStringLiteral("Phrasebank"), QStringLiteral("Alterstore"),
      QStringLiteral("Alterwise"),  QStringLiteral("Letterview"), QStringLiteral("Letterhook"),
      QStringLiteral("Tallykit"),   QStringLiteral("Clausekit"),  QStringLiteral("Fieldbase")};
  return names;
}

QList<ComponentInfo> ComponentCatalog::Discover(const QString& folder) {
  QList<ComponentInfo> components;
  std::vector<std::unique_ptr<LoadedLibrary>> libraries;
  ServerRegistrationRecord record;
  const QDir dir(folder);
  for (const QString& name : KnownComponents()) {
    const QString path = dir.filePath(name + QStringLiteral(".so"));
    if (!QFileInfo::exists(path)) continue;
    components.append(loadAndRegister(name, path, libraries.emplace_back(), record));
  }
  for (const QString& name : KnownLocalServers()) registerLocalServer(folder, name, record);
  (void)record.Save();
  const ClassesByServer registered;
  for (ComponentInfo& component : components) {
    if (!component.loaded) continue;
    for (const QString& clsid : registered.Of(component.path)) component.classes.append(describeClass(clsid));
  }
  libraries.clear();
  CoFreeUnusedLibraries();
  return components;
}
