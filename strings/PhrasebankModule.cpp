// The COM module of the string library: one class, its registry script, the
// type-library entries and the four server exports.

#include "strings/PhrasebankModule.h"

#include "ComponentServerExports.h"
#include "mfc/modulestate.h"
#include "strings/PhrasebankLoader.h"

CComModule theModule;

namespace {

ObjectMapEntry objectMap[] = {ObjectEntry<CPhrasebankLoader>()};

// NoRemove keeps the shared CLSID root when the script is undone, while ForceRemove clears this
// class's own key before writing it anew. The class id written here must equal
// CLSID_PhrasebankLoader, or a ProgID would lead to a class that the object map does not hold.
constexpr char kRegistryScript[] = R"(HKCR
{
  Brackwater.Phrasebank.PhrasebankLoader.1 = s 'Brackwater PhrasebankLoader Class'
  {
    CLSID = s '{7BB007AE-4E3C-48e6-B345-205DEA45E2E3}'
  }
  Brackwater.Phrasebank.PhrasebankLoader = s 'Brackwater PhrasebankLoader Class'
  {
    CLSID = s '{7BB007AE-4E3C-48e6-B345-205DEA45E2E3}'
    CurVer = s 'Brackwater.Phrasebank.PhrasebankLoader.1'
  }
  NoRemove CLSID
  {
    ForceRemove {7BB007AE-4E3C-48e6-B345-205DEA45E2E3} = s 'Brackwater PhrasebankLoader Class'
    {
      ProgID = s 'Brackwater.Phrasebank.PhrasebankLoader.1'
      VersionIndependentProgID = s 'Brackwater.Phrasebank.PhrasebankLoader'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      'TypeLib' = s '{7406A2FC-6993-4a4c-B04F-50E414DDB4F2}'
    }
  }
}
)";

}  // namespace

QString CPhrasebankLoader::GetRegistryScript() { return QString::fromUtf8(kRegistryScript); }

// The object map reaches theModule only here, so this must run before a loader is asked for. The
// type library is entered as version 1.0 with language 0x0409.
void InitPhrasebankModule(HINSTANCE instance) {
  theModule.SetTypeLibInfo({LIBID_PHRASEBANKLib, 1, 0, 0x0409, QStringLiteral("Brackwater Phrasebank 1.0 Type Library")});
  theModule.Init(objectMap, instance, &LIBID_PHRASEBANKLib);
}

void TermPhrasebankModule() { theModule.Term(); }

VY_CLASS_SERVER_EXPORTS()
