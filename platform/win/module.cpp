// The module loader: counted loads of shared libraries over the dynamic
// linker, each module's own exports, and the modules other loaders brought in.
#include "win/module.h"

#include "win/resources.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

#include <map>
#include <memory>
#include <mutex>

// One loaded file.  Records live as long as the process, so a handle stays a
// valid key even after its library is unloaded (it then finds nothing).
struct VyModule {
  QString path;                 // canonical file path
  void* handle = nullptr;       // dynamic-linker handle while loaded
  const link_map* map = nullptr;
  int loads = 0;                // LoadLibrary references
  bool foreign = false;         // handle taken from a library another loader holds: kept
  bool program = false;
};

namespace {

using DllMainFn = BOOL (*)(HINSTANCE, DWORD, void*);

thread_local QString lastError;

void setError(const QString& text) { lastError = text; }

QString dynamicLinkerError() {
  const char* text = dlerror();
  return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown dynamic linker error");
}

QString programPath() {
  static const QString path = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).canonicalFilePath();
  return path;
}

// Resolved once: the library stays where it was loaded from.
QString platformLibraryFolder() {
  static const QString folder = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&platformLibraryFolder), &info) || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
  }();
  return folder;
}

const link_map* linkMapOf(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// The object that defines the given address.
const link_map* definingObject(const void* address, Dl_info* info) {
  link_map* map = nullptr;
  if (!dladdr1(address, info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
  return map;
}

// How a module name maps to a file: "Name" and "Name.dll" mean "Name.so";
// "Name.exe" means the program "Name".
struct ModuleName {
  QString folder;    // empty for a bare name
  QString fileName;  // file name searched for
  bool program = false;

  explicit ModuleName(const QString& name) {
    const QFileInfo info(name);
    if (name.contains('/')) folder = info.path();
    fileName = info.fileName();
    if (fileName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
      fileName.chop(4);
      fileName += QLatin1String(".so");
    } else if (fileName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
      fileName.chop(4);
      program = true;
    } else if (info.suffix().isEmpty()) {
      fileName += QLatin1String(".so");
    }
  }

  // Called without the table's lock held: the program's own name may have
  // to be read from its version resource, which looks up its export.
  bool namesProgram() const {
    return program && (QFileInfo(programPath()).fileName().compare(fileName, Qt::CaseInsensitive) == 0 ||
                       programOriginalName().compare(fileName, Qt::CaseInsensitive) == 0);
  }

  // The name the program's version resource gives it ("QZ" for "QZ.EXE"),
  // read once; empty when it has none.
  static QString programOriginalName() {
    static const QString name = [] {
      const auto version = GetModuleVersionInfo(nullptr);
      QString original = version ? version->originalFilename : QString();
      if (original.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) original.chop(4);
      return original;
    }();
    return name;
  }

  // The first existing file along the search path, canonical; empty if none.
  QString locate() const {
    const QStringList folders = folder.isEmpty() ? ModuleSearchPath() : QStringList{folder};
    for (const QString& dir : folders) {
      const QFileInfo candidate(dir + '/' + fileName);
      if (candidate.isFile()) return candidate.canonicalFilePath();
    }
    return {};
  }
};

class ModuleTable {
 public:
  static ModuleTable& instance() {
    // Never destroyed: libraries may free modules from their own static
    // destructors, after this table would otherwise be gone.
    static ModuleTable* table = new ModuleTable;
    return *table;
  }

  HMODULE load(const QString& name) {
    const ModuleName moduleName(name);
    const bool namesProgram = moduleName.namesProgram();
    std::lock_guard lock(mutex_);
    if (moduleName.program) return namesProgram ? addLoad(program()) : notFound(name);
    const QString path = moduleName.locate();
    if (path.isEmpty()) return notFound(name);
    VyModule* module = record(path);
    if (module->loads == 0 && !attach(module)) return nullptr;
    return addLoad(module);
  }

  BOOL release(HMODULE module) {
    std::lock_guard lock(mutex_);
    if (!isKnown(module) || module->loads == 0) {
      setError(QStringLiteral("FreeLibrary: the module is not loaded"));
      return FALSE;
    }
    if (--module->loads == 0) detach(module);
    return TRUE;
  }

  HMODULE find(const QString& name) {
    const ModuleName moduleName(name);
    const bool namesProgram = moduleName.namesProgram();
    std::lock_guard lock(mutex_);
    if (moduleName.program) return namesProgram ? program() : nullptr;
    const QString path = moduleName.locate();
    if (!path.isEmpty()) {
      if (HMODULE module = adoptLoaded(path)) return module;
    }
    return findAmongLoadedObjects(moduleName);
  }

  HMODULE containing(const void* address) {
    std::lock_guard lock(mutex_);
    Dl_info info{};
    const link_map* map = definingObject(address, &info);
    if (!map) return nullptr;
    if (map == program()->map) return program();
    if (!info.dli_fname) return nullptr;
    return adoptLoaded(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath());
  }

  void* exportOf(HMODULE module, const char* name) {
    std::lock_guard lock(mutex_);
    if (!module) module = program();
    if (!name || !isKnown(module) || !module->handle) return nullptr;
    return ownSymbol(module, name);
  }

  HMODULE programModule() {
    std::lock_guard lock(mutex_);
    return program();
  }

  QString fileName(HMODULE module) {
    std::lock_guard lock(mutex_);
    if (!module) return programPath();
    return isKnown(module) ? module->path : QString();
  }

 private:
  ModuleTable() = default;

  VyModule* program() {
    if (!program_) {
      program_ = record(programPath());
      program_->program = true;
      program_->foreign = true;
      program_->handle = dlopen(nullptr, RTLD_LAZY);
      program_->map = linkMapOf(program_->handle);
    }
    return program_;
  }

  VyModule* record(const QString& path) {
    std::unique_ptr<VyModule>& slot = modules_[path];
    if (!slot) {
      slot = std::make_unique<VyModule>();
      slot->path = path;
    }
    return slot.get();
  }

  bool isKnown(HMODULE module) const {
    return module && std::any_of(modules_.begin(), modules_.end(),
                                 [module](const auto& entry) { return entry.second.get() == module; });
  }

  static HMODULE notFound(const QString& name) {
    setError(QStringLiteral("module \"%1\" not found in %2").arg(name, ModuleSearchPath().join(':')));
    return nullptr;
  }

  static HMODULE addLoad(VyModule* module) {
    ++module->loads;
    return module;
  }

  // A symbol the module's own file defines (not one of its dependencies).
  static void* ownSymbol(VyModule* module, const char* name) {
    void* symbol = dlsym(module->handle, name);
    if (!symbol) return nullptr;
    Dl_info info{};
    return definingObject(symbol, &info) == module->map ? symbol : nullptr;
  }

  bool attach(VyModule* module) {
    if (!module->handle) {
      module->handle = dlopen(QFile::encodeName(module->path).constData(), RTLD_NOW | RTLD_LOCAL);
      if (!module->handle) {
        setError(dynamicLinkerError());
        return false;
      }
      module->map = linkMapOf(module->handle);
      module->foreign = false;
    }
    if (module->program) return true;
    auto dllMain = reinterpret_cast<DllMainFn>(ownSymbol(module, "DllMain"));
    if (!dllMain) return true;
    module->loads = 1;  // a DllMain that loads its own module must not attach again
    const bool accepted = dllMain(module, DLL_PROCESS_ATTACH, nullptr) != FALSE;
    module->loads = 0;
    if (!accepted) {
      setError(QStringLiteral("%1: DllMain refused to attach").arg(module->path));
      unload(module);
    }
    return accepted;
  }

  void detach(VyModule* module) {
    if (!module->program) {
      if (auto dllMain = reinterpret_cast<DllMainFn>(ownSymbol(module, "DllMain")))
        dllMain(module, DLL_PROCESS_DETACH, nullptr);
    }
    unload(module);
  }

  static void unload(VyModule* module) {
    if (module->foreign || !module->handle) return;
    dlclose(module->handle);
    module->handle = nullptr;
    module->map = nullptr;
  }

  // The record of a file if the dynamic linker has it loaded; nullptr otherwise.
  HMODULE adoptLoaded(const QString& path) {
    if (path.isEmpty()) return nullptr;
    if (path == programPath()) return program();
    VyModule* module = record(path);
    if (module->handle) return module;
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    module->handle = handle;
    module->map = linkMapOf(handle);
    module->foreign = true;
    return module;
  }

  HMODULE findAmongLoadedObjects(const ModuleName& name) {
    struct Search {
      const ModuleName* name;
      QString path;
    } search{&name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          auto* search = static_cast<Search*>(data);
          if (!info->dlpi_name || !*info->dlpi_name) return 0;
          const QFileInfo file(QString::fromLocal8Bit(info->dlpi_name));
          if (file.fileName().compare(search->name->fileName, Qt::CaseInsensitive) != 0) return 0;
          search->path = file.canonicalFilePath();
          return 1;
        },
        &search);
    return adoptLoaded(search.path);
  }

  std::recursive_mutex mutex_;  // DllMain may load or free modules
  std::map<QString, std::unique_ptr<VyModule>> modules_;
  VyModule* program_ = nullptr;
};

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) { return name ? LoadLibraryW(QString::fromUtf8(name)) : nullptr; }

HMODULE LoadLibraryW(const QString& name) {
  if (name.isEmpty()) {
    setError(QStringLiteral("LoadLibrary: empty module name"));
    return nullptr;
  }
  return ModuleTable::instance().load(name);
}

BOOL FreeLibrary(HMODULE module) { return ModuleTable::instance().release(module); }

void* GetProcAddress(HMODULE module, LPCSTR name) { return ModuleTable::instance().exportOf(module, name); }

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name || !*name) return ModuleTable::instance().programModule();
  return ModuleTable::instance().find(QString::fromUtf8(name));
}

HMODULE GetModuleHandleFromAddress(const void* address) {
  return address ? ModuleTable::instance().containing(address) : nullptr;
}

QString GetModuleFileName(HMODULE module) { return ModuleTable::instance().fileName(module); }

QString GetLastModuleError() { return lastError; }

QString FindModuleFile(const QString& name) { return ModuleName(name).locate(); }

QStringList ModuleSearchPath() {
  QStringList folders;
  const auto add = [&folders](const QString& folder) {
    if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
  };
  for (const QString& folder : qEnvironmentVariable("VY_MODULE_PATH").split(':', Qt::SkipEmptyParts))
    add(folder);
  add(QFileInfo(programPath()).path());
  add(platformLibraryFolder());
  return folders;
}
