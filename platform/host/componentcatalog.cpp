#include "componentcatalog.h"

#include "com/runtime.h"
#include "com/unknwn.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"

#include <QDir>
#include <QFileInfo>

namespace {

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

bool samePath(const QString& a, const QString& b) {
  return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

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

// Every class registered with this file as its in-process server.
QList<ComClassInfo> classesServedBy(const QString& path) {
  QList<ComClassInfo> classes;
  HKEY clsidRoot = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("CLSID"), &clsidRoot) != ERROR_SUCCESS) return classes;
  QString name;
  for (DWORD i = 0; RegEnumKey(clsidRoot, i, &name) == ERROR_SUCCESS; ++i) {
    const auto server =
        RegGetString(clsidRoot, name + QStringLiteral("\\InprocServer32"), {});
    if (server && samePath(*server, path)) classes.append(describeClass(name));
  }
  RegCloseKey(clsidRoot);
  return classes;
}

// One batch of registry writes per component: each hive file is written
// once, not once per key.
HRESULT registerServer(HMODULE module) {
  using RegisterFn = HRESULT (*)();
  auto registerFn = reinterpret_cast<RegisterFn>(GetProcAddress(module, "DllRegisterServer"));
  return registerFn ? InOneRegistryBatch(registerFn) : S_FALSE;
}

ComponentInfo describeComponent(const QString& name, const QString& path) {
  ComponentInfo info;
  info.name = name;
  info.path = path;
  LoadedLibrary library(path);
  if (!library.get()) {
    info.loadError = GetLastModuleError();
    return info;
  }
  info.loaded = true;
  if (const auto version = GetModuleVersionInfo(library.get())) {
    info.productName = version->productName;
    info.fileVersion = versionText(version->fileVersion);
    info.shortVersion = FormatShortVersion(version->fileVersion);
  }
  info.registerResult = registerServer(library.get());
  info.classes = classesServedBy(path);
  return info;
}

}  // namespace

const QStringList& ComponentCatalog::KnownComponents() {
  static const QStringList names{
      QStringLiteral("Fieldcore"),  QStringLiteral("Phrasebank"), QStringLiteral("Alterstore"),
      QStringLiteral("Alterwise"),  QStringLiteral("Letterview"), QStringLiteral("Letterhook"),
      QStringLiteral("Tallykit"),   QStringLiteral("Clausekit"),  QStringLiteral("Fieldbase")};
  return names;
}

QList<ComponentInfo> ComponentCatalog::Discover(const QString& folder) {
  QList<ComponentInfo> components;
  const QDir dir(folder);
  for (const QString& name : KnownComponents()) {
    const QString path = dir.filePath(name + QStringLiteral(".so"));
    if (QFileInfo::exists(path)) components.append(describeComponent(name, path));
  }
  CoFreeUnusedLibraries();
  return components;
}
