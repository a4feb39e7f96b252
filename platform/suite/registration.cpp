/*
 * Builds the registry script for a COM class and registers or unregisters the suite's server
 * modules as a group. The group operations first resolve every module name to a file, so a missing
 * module stops them before any server is touched. Full registration and unregistration then handle
 * the servers one by one inside a registry batch, while the start-up variant passes the whole list
 * to a routine that picks out the changed ones.
 */
#include "suite/registration.h"

#include "com/registrationrecord.h"
#include "com/runtime.h"
#include "win/module.h"


namespace vysuite {
namespace {

// A value of a registry script, quoted.
QString quoted(const QString& text) {
  QString escaped = text;
  // A quote inside quoted script text is written twice: O'Neil becomes 'O''Neil'. Left single, it
  // would end the value early.
  escaped.replace(u'\'', QStringLiteral("''"));
  return u'\'' + escaped + u'\'';
}

// The files of the suite's servers, in registration order; CO_E_DLLNOTFOUND
// when one is missing.
HRESULT serverPaths(QStringList* paths) {
  for (const QString& name : SuiteServerNames()) {
    const QString path = FindModuleFile(name);
    if (path.isEmpty()) return CO_E_DLLNOTFOUND;
    paths->append(path);
  }
  return S_OK;
}

HRESULT forEachServer(HRESULT (*action)(const QString&)) {
  QStringList paths;
  if (const HRESULT hr = serverPaths(&paths); FAILED(hr)) return hr;
  // Stops at the first failure, leaving later servers untried.
  for (const QString& path : paths) {
    const HRESULT hr = action(path);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

QString ClassRegistryScript(const ClassRegistration& registration) {
  const QString clsid = quoted(GuidToString(*registration.clsid));
  const QString progId = QString::fromUtf8(registration.progId);
  const QString description = quoted(QString::fromUtf8(registration.description));
  QString script;
  script += QStringLiteral("HKCR\n{\n");
  // Both names lead to the same CLSID; the second is optional and skipped when null.
  for (const char* name : {registration.progId, registration.otherProgId}) {
    if (!name) continue;
    // Passing all three texts in one arg call fills them in a single pass, so a "%1" inside a
    // description is not replaced by a later value.
    script += QStringLiteral("  %1 = s %2\n  {\n    CLSID = s %3\n  }\n")
                  .arg(quoted(QString::fromUtf8(name)), description, clsid);
  }
  // ForceRemove clears this class's old key before writing it anew, while NoRemove protects the
  // CLSID key that all COM classes share from being deleted on unregistration.
  script += QStringLiteral("  NoRemove CLSID\n  {\n    ForceRemove %1 = s %2\n    {\n").arg(clsid, description);
  script += QStringLiteral("      ProgID = s %1\n").arg(quoted(progId));
  // Kept free of arg calls so that %MODULE% stays in the script for the registrar to replace with
  // the server's path.
  script += QStringLiteral("      InprocServer32 = s '%MODULE%'\n      {\n        val ThreadingModel = s 'Apartment'\n      }\n");
  if (registration.libid) script += QStringLiteral("      TypeLib = s %1\n").arg(quoted(GuidToString(*registration.libid)));
  script += QStringLiteral("    }\n  }\n}\n");
  return script;
}

QStringList SuiteServerNames() {
  // The group operations follow this order, and each name must match a module that can be found,
  // or they all fail.
  return {QStringLiteral("VYOrmoSuiteManager"), QStringLiteral("vyComUtils"),   QStringLiteral("vyEventLogger"),
          QStringLiteral("Costrail"),           QStringLiteral("vyAPBusiness"), QStringLiteral("vyKeyFactory"),
          QStringLiteral("QZSettings"),         QStringLiteral("vyMiddleLayer"), QStringLiteral("vyMiddleLayerErrors"),
          QStringLiteral("vyDataFileManager"),  QStringLiteral("vyDataFileManagerInit"), QStringLiteral("vyJobContactList"),
          QStringLiteral("vyEstimating"),       QStringLiteral("vyAddressBook"),
          QStringLiteral("Pactrail"),           QStringLiteral("Costledge"), QStringLiteral("vyReports"),
          QStringLiteral("vyAuthUI"),           QStringLiteral("vyDataFolderUI"), QStringLiteral("QzJobServer"),
          QStringLiteral("vyCorrLogUtils"),     QStringLiteral("vySaveNotice")};
}

// The suite's servers register as one batch of registry writes.
HRESULT RegisterSuiteServers() {
  return InOneRegistryBatch([] { return forEachServer(&RegisterServerLibrary); });
}

HRESULT RegisterChangedSuiteServers() {
  QStringList paths;
  if (const HRESULT hr = serverPaths(&paths); FAILED(hr)) return hr;
  return RegisterChangedServerLibraries(paths);
}

HRESULT UnregisterSuiteServers() {
  // Unregistration also runs from first to last and needs every module file present, since each
  // server is asked to remove its own entries.
  return InOneRegistryBatch([] { return forEachServer(&UnregisterServerLibrary); });
}

}  // namespace vysuite
