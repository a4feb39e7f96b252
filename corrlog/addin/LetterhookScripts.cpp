/*
 * Builds the text of the registry scripts that register or remove Letterhook.
 * LetterhookClassScript first makes the class key's body and the optional CurVer line from the
 * flags of one LetterhookClass, sets them into the HKCR frame, and adds an HKLM part with the
 * Office add-in key when the class names a host.
 */
#include "LetterhookScripts.h"

namespace {

constexpr char kAppId[] = "{7533419B-70B8-4FFA-BE9A-6ED2C760A486}";
constexpr char kTypeLibrary[] = "{0CD92997-7E6A-4E0D-B44A-DDB39083915B}";

QString Latin1(const char* text) { return QString::fromLatin1(text); }

// The Office add-in key of one host: removed whole on unregistration.
QString OfficeAddinKey(const char* host) {
  // Only the ForceRemove key belongs to the add-in; NoRemove keeps the keys above it, which other
  // software shares, when the script is run to unregister.
  return QStringLiteral(R"(HKLM
{
  NoRemove Software
  {
    NoRemove Microsoft
    {
      NoRemove Office
      {
        NoRemove %1
        {
          NoRemove Addins
          {
            ForceRemove Brackwater.Letterhook.qzAddin
            {
              val Description = s 'Brackwater Software Correspondence Log Office Addin'
              val FriendlyName = s 'QZ Correspondence Log'
              val LoadBehavior = d '3'
            }
          }
        }
      }
    }
  }
}
)")
      .arg(Latin1(host));
}

}  // namespace

QString LetterhookAppIdScript() {
  return QStringLiteral(R"(HKCR
{
  NoRemove AppID
  {
    '%1' = s 'Letterhook'
    'Letterhook.DLL'
    {
      val AppID = s '%1'
    }
  }
}
)")
      .arg(Latin1(kAppId));
}

QString LetterhookClassScript(const LetterhookClass& c) {
  QString classBody = QStringLiteral("      ProgID = s '%1'\n      VersionIndependentProgID = s '%2'\n")
                          .arg(Latin1(c.versionedProgId), Latin1(c.progId));
  if (c.programmable) classBody += QStringLiteral("      'Programmable'\n");
  // %MODULE% stays in the text, since arg replaces only numbered marks; it is left for the code
  // that runs the script.
  classBody += QStringLiteral("      InprocServer32 = s '%MODULE%'\n      {\n        val ThreadingModel = s '%1'\n      }\n")
                   .arg(Latin1(c.threadingModel));
  if (c.appId) classBody += QStringLiteral("      val AppID = s '%1'\n").arg(Latin1(kAppId));
  if (c.typeLib) classBody += QStringLiteral("      'TypeLib' = s '%1'\n").arg(Latin1(kTypeLibrary));
  const QString curVer = c.curVer ? QStringLiteral("    CurVer = s '%1'\n").arg(Latin1(c.versionedProgId)) : QString();
  QString script = QStringLiteral(R"(HKCR
{
  %1 = s '%3'
  {
    CLSID = s '%4'
  }
  %2 = s '%3'
  {
    CLSID = s '%4'
%7  }
  NoRemove CLSID
  {
    ForceRemove %4 = s '%5'
    {
%6    }
  }
}
)")
                       .arg(Latin1(c.versionedProgId), Latin1(c.progId), Latin1(c.description), Latin1(c.clsid),
                            Latin1(c.classDescription), classBody, curVer);
  if (c.officeHost) script += OfficeAddinKey(c.officeHost);
  return script;
}
