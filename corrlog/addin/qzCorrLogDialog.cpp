// qzCorrLog's showing of an entry to the user: Letterview's showing of an
// entry with the add-ins' host, and the adoption of the entry it returns.
#include "qzCorrLog.h"

#include "LetterhookEntryDetailsHost.h"
#include "ReportEventLog.h"

namespace {

// The entry's id; lid_Invalid when it cannot tell.
long IdOf(ICorrLogEntry* entry) {
  // The id starts as lid_Invalid and the call's result is tested as well, so a failed read cannot
  // pass on a half-written value.
  LONG id = lid_Invalid;
  return SUCCEEDED(entry->get_ID(&id)) ? id : lid_Invalid;
}

}  // namespace

// The pointer is kept as given, so the host must outlive later DisplayLogEntryDialog calls, or
// null must be set first.
void CqzCorrLog::UseEntryDetailsHost(EntryDetailsHost* host) { entryDetailsHost_ = host; }

// The id in *pid may come back changed, when the dialog returns another entry. A dialog closed
// without OK is no error: the result is S_OK and *pbOk stays false.
HRESULT CqzCorrLog::DisplayLogEntryDialog(long* pid, VARIANT_BOOL* pbOk, long* pUseError) {
  if (!pid) return E_POINTER;
  if (loginCount_ == 0) return E_ACCESSDENIED;
  if (!pbOk) return E_POINTER;
  if (pUseError) *pUseError = qzError_SUCCESS;
  *pbOk = VARIANT_FALSE;

  CComPtr<ICorrLogEntry> shown;
  HRESULT hr = GetLogEntry(*pid, &shown);
  if (FAILED(hr) || !shown) {
    ReportEventLog(QStringLiteral(
        "Exception in qzCorrLog::DisplayLogEntryDialog, failed to create ICorrespondenceLogEntryDetails"));
    if (pUseError) *pUseError = qzError_COM_ERROR;
    return FAILED(hr) ? hr : E_FAIL;
  }

  EntryDetailsOutcome outcome;
  {
    // The lock is held while the entry is shown. It is recursive, so this thread can enter
    // FindEntry or StoreEntry again meanwhile.
    std::lock_guard guard(lock_);
    try {
      CComQIPtr<vyCorrLog::ICorrLogPermissions> permissions(utilities_);
      LetterhookEntryDetailsHost ownHost([this](CComPtr<ICorrLogEntry>& entry) { return CreateEntry(entry); });
      EntryDetailsHost& host = entryDetailsHost_ ? *entryDetailsHost_ : ownHost;
      outcome = ShowEntryDetails(shown, permissions, nullptr, host);
    } catch (...) {
      ReportEventLog(QStringLiteral("Exception in qzCorrLog::DisplayLogEntryDialog, failed to display dialog"));
      outcome.result = E_FAIL;
    }
  }
  if (FAILED(outcome.result)) {
    if (pUseError) *pUseError = qzError_COM_ERROR;
    return outcome.result;
  }
  if (!outcome.ok) return S_OK;
  *pbOk = VARIANT_TRUE;
  try {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> returned;
    // IsEqualObject compares COM identity, not pointers. If entry 12 was shown and entry 40 came
    // back, 12 is closed while *pid still names it, then 40 is stored.
    if (outcome.entry && !outcome.entry.IsEqualObject(shown)) {
      CloseLogEntry(*pid);
      *pid = IdOf(outcome.entry);
      outcome.entry.QueryInterface(&returned);
      if (returned) StoreEntry(*pid, returned);
    } else if (!FindEntry(*pid)) {
      // GetLogEntry does not keep what it loads, so an entry that was not open is stored here;
      // otherwise a later SaveLogEntry by id would not find these edits.
      shown.QueryInterface(&returned);
      if (returned) StoreEntry(*pid, returned);
    }
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::DisplayLogEntryDialog, failed to save log entry."));
  }
  return S_OK;
}
