/*
 * Runs one showing of a log entry as a COM call. It lends the caller's factory manager and data
 * connection to the module, finds the entry-details task, and lets ShowEntryDetails drive the
 * dialogs through an EntryDetailsWindows. That object reports the open form back, and form_ keeps
 * it for OpenForm. The caller's outputs are written only when the form ran.
 */
#include "corrlog/view/CorrespondenceLogEntryDetails.h"

#include "corrlog/view/EntryDetailsWindows.h"
#include "corrlog/view/LetterviewApp.h"
#include "corrlog/view/LetterviewModule.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "mfc/afxframe.h"
#include "mfc/afxwin.h"
#include "mfc/modulestate.h"

QString CCorrespondenceLogEntryDetails::GetRegistryScript() {
  return LetterviewClassScript("{1BED8DBC-A588-49DE-BD74-B4B4BEB9374B}", "CorrespondenceLogEntryDetails Class",
                               "Brackwater.Corvell.CorrespondenceLogEntryDetails",
                               "Brackwater.Corvell.CorrespondenceLogEntryDetails");
}

HRESULT CCorrespondenceLogEntryDetails::DisplayEntryDetailsDlg(ICorrLogEntry* inEntry, ICorrLogEntry** outEntry,
                                                               VARIANT_BOOL* isOk,
                                                               vyCorrLog::ICorrLogPermissions* security) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    const LocalFactoryManager lent(GetFactoryManager());
    const CDataConnectionScope scope(DataConnection());
    // The dialogs belong to the window the person works in; without one
    // they have no owner.
    CWnd* parent = TaskWindowLookup::GetTopmostAppWindow();
    const vyTask* task = LetterviewApp().FindTask(kEntryDetailsTask);
    if (!task) return ReportMiddleLayerError<ICorrespondenceLogEntryDetails>(E_FAIL, 151, "DisplayEntryDetailsDlg");
    // The windows object keeps a reference to a non-const task, so this copy must outlive it.
    vyTask formTask = *task;
    EntryDetailsWindows windows(formTask, [this](CCorrLogEntryDetailsDlg* form) { form_ = form; });
    const EntryDetailsOutcome outcome = ShowEntryDetails(inEntry, security, parent, windows);
    // ShowEntryDetails turns exceptions into an outcome, and a throw out of the form skips the
    // closing callback, so the pointer is cleared here too.
    form_ = nullptr;
    if (outcome.formRan) {
      if (isOk) *isOk = outcome.ok ? VARIANT_TRUE : VARIANT_FALSE;
      // On Cancel the caller's entry pointer is left untouched; only isOk reports it.
      if (outcome.ok && outEntry && outcome.entry) outcome.entry.CopyTo(outEntry);
    }
    return outcome.result;
  } catch (...) {
    form_ = nullptr;
    return S_FALSE;
  }
}
