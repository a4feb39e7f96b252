// The COM module of the change-management data access: the object map of its
// data sources and bookmarks, the module's registry script, and the server
// exports.
#include "dataaccess/AlterstoreModule.h"

#include "com/atlbase.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/addon/AddonDataSource.h"
#include "dataaccess/framework/Registration.h"
#include "mfc/modulestate.h"

#include <span>

CComModule theModule;

namespace {

// The creatable classes; each data-source class adds its entry here.
std::span<ObjectMapEntry> ObjectMap() {
  static ObjectMapEntry objectMap[] = {ObjectEntry<CAddonDataSource>(), ObjectEntry<CAddonBookmark>()};
  return objectMap;
}

}  // namespace

void InitAlterstoreModule(HINSTANCE instance) {
  theModule.SetTypeLibInfo({LIBID_Alterstore, 1, 0, 0x0409, QStringLiteral("Alterstore 1.0 Type Library")});
  theModule.Init(ObjectMap(), instance, &LIBID_Alterstore);
}

void TermAlterstoreModule() { theModule.Term(); }

extern "C" HRESULT DllCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxDllCanUnloadNow() == S_OK && theModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theModule.GetClassObject(clsid, iid, out);
}

extern "C" HRESULT DllRegisterServer() {
  const HRESULT hr = theModule.UpdateRegistryFromScript(AlterstoreModuleScript(), true);
  return FAILED(hr) ? hr : theModule.RegisterServer(true);
}

extern "C" HRESULT DllUnregisterServer() {
  const HRESULT hr = theModule.UnregisterServer(true);
  const HRESULT module = theModule.UpdateRegistryFromScript(AlterstoreModuleScript(), false);
  return FAILED(hr) ? hr : module;
}
