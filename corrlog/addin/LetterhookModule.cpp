// Letterhook as a component: its module object with the object map of its
// eight classes, and the four server exports.  Registration also makes
// Word, Outlook and Excel load the add-in and sets up the mail-client
// extension; a per-user switch turns it off.
#include "AddinSettings.h"
#include "ExchangeExtension.h"
#include "Letterhook_i.h"
#include "LetterhookScripts.h"
#include "qzAddin.h"
#include "qzCorrLog.h"
#include "qzExcelAddin.h"
#include "qzOutlookAddin.h"
#include "qzWordAddin.h"

#include "com/atlbase.h"
#include "com/dispatch.h"
#include "com/ptr.h"
#include "win/registry.h"

#include <array>

CComModule theModule;

namespace {

// Every class of the add-in, in the order of the object map.
constexpr std::array<LetterhookClass, 8> kClasses{{
    {"{815EBB88-2A65-4541-A143-CCB41BC5B96C}", "Brackwater qzAddin Class", "Brackwater qzAddin Class",
     "Brackwater.Letterhook.qzAddin", "Brackwater.Letterhook.qzAddin.1", true, "Apartment", true, false, true, nullptr},
    {"{64D7FA56-EDC1-4A79-AC37-753F5147A86C}", "Brackwater qzWordAddin Class", "Brackwater qzWordAddin Class",
     "Brackwater.Letterhook.qzWordAddin", "Brackwater.Letterhook.qzWordAddin.1", false, "both", false, false, false,
     "Word"},
    {"{D8B39AE8-2B45-4B86-9693-528FF9CD702C}", "Brackwater qzOutlookAddin Class", "Brackwater qzOutlookAddin Class",
     "Brackwater.Letterhook.qzOutlookAddin", "Brackwater.Letterhook.qzOutlookAddin.1", false, "both", false, false,
     false, "Outlook"},
    {"{4A5B4736-50BA-437D-9991-25700A13F8B7}", "Brackwater qzExcelAddin Class", "Brackwater qzExcelAddin Class",
     "Brackwater.Letterhook.qzExcelAddin", "Brackwater.Letterhook.qzExcelAddin.1", false, "both", false, false, false,
     "Excel"},
    {"{6203773D-CD07-4976-972E-27FB7AD3E783}", "Brackwater qzCorrLog Class", "Brackwater qzCorrLog Class",
     "Brackwater.Letterhook.qzCorrLog", "Brackwater.Letterhook.qzCorrLog.1", false, "both", false, false, false, nullptr},
    {"{55E351A8-1BE1-41B1-B76A-1C29C5EFC37D}", "qzOutlookExplorer Class", "qzOutlookExplorer Class",
     "Brackwater.qzOutlookExplorer", "Brackwater.qzOutlookExplorer.1", true, "Apartment", true, true, true, nullptr},
    {"{41D8C4F2-EA33-42CB-A8A8-B4A0A6C314CD}", "Brackwater qzOutlookItemSink Class", "Brackwater qzOutlookItemSink Class",
     "Brackwater.Letterhook.qzOutlookItemSink", "Brackwater.Letterhook.qzOutlookIt.1", true, "Apartment", true, true,
     true, nullptr},
    {"{77FC8DB6-3CA5-4ADB-8B47-4CD40207DA7C}", "Brackwater qzOutlookInspectorSink Class",
     "qzOutlookInspectorSink Class", "Brackwater.Letterhook.qzOutlookInspectorSink",
     "Brackwater.Letterhook.qzOutlookInspectorSink.1", true, "Apartment", true, true, true, nullptr},
}};

template <std::size_t Index>
QString ScriptOf() {
  return LetterhookClassScript(kClasses[Index]);
}

// The add-in's classes.  The sinks are made only by the Outlook add-in
// that holds them (CLASS_E_CLASSNOTAVAILABLE by their class id).
ObjectMapEntry objectMap[] = {
    ObjectEntry<CqzAddin>(),
    ObjectEntry<qzWordAddin>(),
    ObjectEntry<qzOutlookAddin>(),
    ObjectEntry<CqzExcelAddin>(),
    ObjectEntry<CqzCorrLog>(),
    NonCreatableObjectEntry(&CLSID_qzOutlookExplorer, &ScriptOf<5>),
    NonCreatableObjectEntry(&CLSID_qzOutlookItemSink, &ScriptOf<6>),
    NonCreatableObjectEntry(&CLSID_qzOutlookInspectorSink, &ScriptOf<7>),
};

}  // namespace

QString qzWordAddin::GetRegistryScript() { return ScriptOf<1>(); }
QString qzOutlookAddin::GetRegistryScript() { return ScriptOf<2>(); }
QString CqzExcelAddin::GetRegistryScript() { return ScriptOf<3>(); }
QString CqzCorrLog::GetRegistryScript() { return ScriptOf<4>(); }
QString CqzAddin::GetRegistryScript() { return ScriptOf<0>(); }

namespace {

// The module is made when the library loads and ended when it unloads.
struct ModuleLifetime {
  ModuleLifetime() {
    theModule.SetTypeLibInfo({LIBID_LetterhookLib, 1, 0, 0, QStringLiteral("LetterhookLib")});
    theModule.Init(objectMap, nullptr, &LIBID_LetterhookLib);
  }
  ~ModuleLifetime() { theModule.Term(); }
} moduleLifetime;

// "DisableAddin" above 0 in the user's settings (the key is made when
// missing, as the add-ins keep their settings there).
bool RegistrationDisabled() {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey), &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, value = 0;
  const bool read = RegQueryValueEx(key, QString::fromLatin1(kDisableAddinValue), &type, nullptr, &value) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD;
  RegCloseKey(key);
  return read && value > 0;
}

// Takes a host add-in's command bar out of its host.  The add-ins are
// made directly: Office never makes them through COM.
template <class Addin>
void UninstallFrom() {
  CComObject<Addin>* addin = nullptr;
  if (FAILED(CComObject<Addin>::CreateInstance(&addin))) return;
  CComPtr<IUnknown> held(addin->GetUnknown());
  addin->Uninstall();
}

}  // namespace

extern "C" HRESULT DllCanUnloadNow() { return theModule.CanUnloadNow(); }

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theModule.GetClassObject(clsid, iid, out);
}

// A failed class registration does not stop the extension's set-up, and
// it is what the installer is told first.
extern "C" HRESULT DllRegisterServer() {
  try {
    if (RegistrationDisabled()) return S_OK;
    HRESULT registered = theModule.UpdateRegistryFromScript(LetterhookAppIdScript(), true);
    if (SUCCEEDED(registered)) registered = theModule.RegisterServer(true);
    const HRESULT extension = SetupExchangeExtension(theModule.ModuleFileName());
    return FAILED(registered) ? registered : extension;
  } catch (...) {
    return E_FAIL;
  }
}

extern "C" HRESULT DllUnregisterServer() {
  try {
    HRESULT unregistered = theModule.UnregisterServer(true);
    if (SUCCEEDED(unregistered)) unregistered = theModule.UpdateRegistryFromScript(LetterhookAppIdScript(), false);
    RemoveExchangeExtensionValues();
    UninstallFrom<qzWordAddin>();
    UninstallFrom<CqzExcelAddin>();
    UninstallFrom<qzOutlookAddin>();
    const HRESULT config = RemoveExchangeExtensionConfig();
    return FAILED(unregistered) ? unregistered : config;
  } catch (...) {
    return E_FAIL;
  }
}
