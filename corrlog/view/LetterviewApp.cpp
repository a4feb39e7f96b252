#include "corrlog/view/LetterviewApp.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "corrlog/view/CorrespondenceLogEntry.h"
#include "corrlog/view/LetterviewModule.h"
#include "win/module.h"

namespace {

// The version the module is and the oldest data it works with.
constexpr char kVersion[] = "20.3.1";
constexpr char kMinimumDataVersion[] = "18.1.0";
constexpr char kPhrasebank[] = "Phrasebank";

}  // namespace

CLetterviewApp::CLetterviewApp()
    : vyComApp(QStringLiteral("Corvell"), QStringLiteral("QZ"), vyBase::Version(QString::fromLatin1(kVersion)),
               vyBase::Version(QString::fromLatin1(kMinimumDataVersion)), true) {}

BOOL CLetterviewApp::InitInstance() {
  InitLetterviewModule(AfxGetInstanceHandle());
  try {
    InitPrologue();
    handlerBeforeExceptions_ = x_enable_abort_exceptions();
    handlerBeforeOurs_ = x_set_abort_handler(&CLetterviewApp::AbortHandler);
    tasks_ = {vyTask(kCorrespondenceLogTask, QStringLiteral("Correspondence Log")),
              vyTask(kEntryDetailsTask, QStringLiteral("Correspondence Log Entry Details"))};
    if (!GetModuleHandleA(kPhrasebank)) {
      // A missing library is ignored; ExitInstance then finds none to free.
      phrasebank_ = LoadLibraryA(kPhrasebank);
      loadedPhrasebank_ = true;
    }
    return InitFinish();
  } catch (...) {
    return FALSE;
  }
}

int CLetterviewApp::ExitInstance() {
  if (loadedPhrasebank_ && phrasebank_ && GetModuleHandleA(kPhrasebank)) FreeLibrary(phrasebank_);
  phrasebank_ = nullptr;
  // Our handler goes with the module: the abort handling is left as the
  // module found it.
  if (handlerBeforeExceptions_) (void)x_set_abort_handler(handlerBeforeExceptions_);
  TermLetterviewModule();
  return vyComApp::ExitInstance();
}

const vyTask* CLetterviewApp::FindTask(long number) const {
  for (const vyTask& task : tasks_) {
    if (task.ID() == number) return &task;
  }
  return nullptr;
}

void CLetterviewApp::AbortHandler(short code, const QString& text, const QString& detail, short flag) {
  const std::vector<CCorrespondenceLogEntry*>& controls = LiveLogWindowControls();
  if (controls.empty()) {
    const x_abort_handler suite = LetterviewApp().handlerBeforeExceptions_;
    (suite ? suite : &x_throwing_abort_handler)(code, text, detail, flag);
    return;
  }
  // With a log window open the abort is that window's error event.
  QString description = QStringLiteral("Fatal error encountered.");
  CComPtr<IErrorInfo> current;
  if (GetErrorInfo(0, &current) == S_OK && current) {
    CComBSTR text;
    if (SUCCEEDED(current->GetDescription(&text)) && text.Length() > 0) description = text.ToQString();
  }
  CComPtr<ICreateErrorInfo> created;
  if (FAILED(CreateErrorInfo(&created)) || !created) return;
  (void)created->SetSource(CComBSTR(QStringLiteral("ABPresentationLayer Abort Handler")));
  (void)created->SetDescription(CComBSTR(description));
  CComQIPtr<IErrorInfo> error(created.p);
  controls.front()->FireError(error);
}

// The library's one application object, built when the library is loaded.
CLetterviewApp theApp;

CLetterviewApp& LetterviewApp() { return theApp; }

VY_IMPLEMENT_DLLMAIN()
