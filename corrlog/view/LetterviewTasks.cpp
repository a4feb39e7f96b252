// The tasks the host's desktop offers from Letterview: the correspondence
// log's window (the log-window control, which the desktop hosts), and a new
// correspondence-log entry entered in the entry form and saved to the log.
#include "com/ptr.h"
#include "core/datafiles/qzdatafilenotopened.h"
#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/EntryDetailsWindows.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/LetterviewApp.h"
#include "host/vytaskentry.h"
#include "mfc/afxframe.h"
#include "mfc/afxwin.h"
#include "mfc/modulestate.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <string>

namespace {

// The entry could not be saved: said with the reason the refusing layer
// gave (such as whose file could not be written, and what to change).
void TellUnableToSave(HRESULT hr) { letterview::DisplayRefusedSave(hr, letterview::TakeErrorDescription()); }

// A new entry of the log itself (not of a document or mail item).
CComPtr<ICorrLogEntry> NewLogEntry(EntryDetailsHost& host) {
  CComPtr<ICorrLogEntry> entry;
  HRESULT hr = host.CreateEntry(entry);
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(entry.p);
  if (SUCCEEDED(hr)) hr = persistent ? persistent->New() : E_NOINTERFACE;
  if (SUCCEEDED(hr)) hr = entry->put_EntryType(kEntryFromLogWindow);
  if (FAILED(hr)) {
    TellUnableToSave(hr);
    return {};
  }
  return entry;
}

// The form until the entry is saved or the user leaves it: a refused save
// is shown and the form comes back with everything the user entered.
void EnterAndSave(EntryDetailsHost& host) {
  const CComPtr<ICorrLogEntry> entry = NewLogEntry(host);
  if (!entry) return;
  CWnd* parent = TaskWindowLookup::GetTopmostAppWindow();
  for (;;) {
    const EntryDetailsOutcome outcome = ShowEntryDetails(entry, nullptr, parent, host);
    if (!outcome.ok || !outcome.entry) return;
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(outcome.entry.p);
    const HRESULT hr = persistent ? persistent->Save() : E_NOINTERFACE;
    if (SUCCEEDED(hr)) return;
    TellUnableToSave(hr);
  }
}

void RunEntryDetailsTask() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    qzVYOrmoSuiteManager::CreateFactory(true);
  } catch (const std::string&) {
    return;  // the suite said why already
  }
  // An entry is saved to the document file, for a job of the master file:
  // a file that cannot be opened is said before anything is entered.
  const vyTask* found = LetterviewApp().FindTask(kEntryDetailsTask);
  if (found && qzDataFilesOpen({QStringLiteral("QZM"), QStringLiteral("QZD")})) {
    vyTask task = *found;
    EntryDetailsWindows windows(task);
    EnterAndSave(windows);
  }
  qzVYOrmoSuiteManager::DeleteFactory();
}

// The log window's control, as the desktop makes it.
constexpr char kLogWindowControl[] = "Brackwater.Corvell.CorrespondenceLogEntry";

const vyTaskEntry kTasks[] = {
    {kCorrespondenceLogTask, u"Correspondence Log", nullptr, kLogWindowControl},
    {kEntryDetailsTask, u"Correspondence Log Entry Details", &RunEntryDetailsTask},
};

}  // namespace

extern "C" [[gnu::visibility("default")]] const vyTaskEntry* vyGetTasks(int* count) {
  if (count) *count = static_cast<int>(std::size(kTasks));
  return kTasks;
}
