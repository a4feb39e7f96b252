// The COM module of Letterview: the object map of its classes, their
// registry scripts and type library, and the four server exports.
#include "corrlog/view/LetterviewModule.h"

#include "com/atlbase.h"
#include "corrlog/view/CorrespondenceLogEntry.h"
#include "corrlog/view/CorrespondenceLogEntryDetails.h"
#include "corrlog/view/DisplayAFXMessage.h"
#include "corrlog/view/Letterview_i.h"
#include "ComponentServerExports.h"
#include "mfc/modulestate.h"

// ErrorDisplay's string lookups take their module instance from this object, so
// InitLetterviewModule has to run before they do.
CComModule theModule;

namespace {

ObjectMapEntry objectMap[] = {ObjectEntry<CCorrespondenceLogEntry>(), ObjectEntry<CCorrespondenceLogEntryDetails>(),
                              ObjectEntry<CDisplayAFXMessage>()};

// The GUID of LIBID_Letterview again, in the braces a registry script needs; the two have to stay
// equal.
constexpr char kTypeLibrary[] = "{1B81E430-035B-40C1-8250-54969C7F7C26}";

}  // namespace

QString LetterviewClassScript(const char* clsid, const char* description, const char* progIdBase,
                              const char* classProgIdBase) {
  // In %3.1 the marker is %3 and the .1 stays as text. %MODULE% has no digit after its percent
  // sign, so arg leaves it in the script.
  static constexpr char kScript[] = R"(HKCR
{
  %3.1 = s '%2'
  {
    CLSID = s '%1'
  }
  %3 = s '%2'
  {
    CLSID = s '%1'
    CurVer = s '%4.1'
  }
  NoRemove CLSID
  {
    ForceRemove %1 = s '%2'
    {
      ProgID = s '%4.1'
      VersionIndependentProgID = s '%4'
      'Programmable'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      'TypeLib' = s '%5'
    }
  }
}
)";
  // One call with all five values replaces the markers in a single pass, so a percent sign in a
  // description is not taken for a marker.
  return QString::fromLatin1(kScript)
      .arg(QString::fromLatin1(clsid), QString::fromLatin1(description), QString::fromLatin1(progIdBase),
           QString::fromLatin1(classProgIdBase), QString::fromLatin1(kTypeLibrary));
}

void InitLetterviewModule(HINSTANCE instance) {
  theModule.SetTypeLibInfo({LIBID_Letterview, 1, 0, 0x0409, QStringLiteral("Brackwater Corvell Letterview 1.0 Type Library")});
  theModule.Init(objectMap, instance, &LIBID_Letterview);
}

void TermLetterviewModule() { theModule.Term(); }

VY_CLASS_SERVER_EXPORTS()
