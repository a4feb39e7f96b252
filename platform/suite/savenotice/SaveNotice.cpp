// The save notice: tells the user, in a box of its own, that an entry
// reached the log.
#include "suite/registration.h"
#include "suite/vySaveNotice.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "hqm/messagebox.h"

namespace {

class CSaveNotice : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CSaveNotice, &CLSID_SaveNotice>,
                    public ISaveNotice {
 public:
  VY_SUITE_CLASS_REGISTRATION(CLSID_SaveNotice, kSaveNoticeProgId, "Save Notice")
  VY_COM_INTERFACES(CSaveNotice, VY_COM_ENTRY(ISaveNotice))

  // Every kind shows the same box; only kind 2, the saved log entry, is used.
  HRESULT Show(BSTR title, BSTR text, long) override {
    (void)hqmMessageBox(QStringFromBSTR(text), QStringFromBSTR(title), hqmStyleOK);
    return S_OK;
  }
};

ObjectMapEntry objectMap[] = {ObjectEntry<CSaveNotice>()};

}  // namespace

VY_SUITE_SERVER(objectMap)
