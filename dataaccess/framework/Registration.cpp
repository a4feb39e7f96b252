/*
 * Builds registry scripts as text for the module's registrar: one kind registers a data source
 * class under its ProgIDs and CLSID, the other the component's AppID. Nothing is written to the
 * registry here.
 */
#include "dataaccess/framework/Registration.h"

#include "dataaccess/Alterstore_i.h"

QString DataSourceClassScript(const CLSID& clsid, const char* coclass, const char* description) {
  return ChangeManagementClassScript(clsid, coclass, description, APPID_Alterstore, LIBID_Alterstore);
}

QString ChangeManagementClassScript(const CLSID& clsid, const char* coclass, const char* description,
                                    const GUID& appId, const GUID& libId) {
  const QString progId = QString::fromLatin1(kChangeManagementPrefix) + QString::fromLatin1(coclass);
  // "%1.1" is the ProgID followed by ".1", the versioned name that CurVer points to. All five
  // values go in with one arg call, so a percent sign inside a description is not replaced again;
  // %MODULE% has no digit and stays for the registrar.
  return QStringLiteral(R"(HKCR
{
  '%1.1' = s '%3'
  {
    CLSID = s '%2'
  }
  '%1' = s '%3'
  {
    CLSID = s '%2'
    CurVer = s '%1.1'
  }
  NoRemove CLSID
  {
    ForceRemove %2 = s '%3'
    {
      ProgID = s '%1.1'
      VersionIndependentProgID = s '%1'
      'Programmable'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      val AppID = s '%4'
      'TypeLib' = s '%5'
    }
  }
}
)")
      .arg(progId, GuidToString(clsid), QString::fromLatin1(description), GuidToString(appId), GuidToString(libId));
}

QString ComponentAppIdScript(const char* component, const GUID& appId) {
  return QStringLiteral(R"(HKCR
{
  NoRemove AppID
  {
    '%1' = s '%2'
    '%2.DLL'
    {
      val AppID = s '%1'
    }
  }
}
)")
      .arg(GuidToString(appId), QString::fromLatin1(component));
}

QString AlterstoreModuleScript() { return ComponentAppIdScript("Alterstore", APPID_Alterstore); }
