// One showing of a correspondence-log entry: which entry the form edits,
// whether its row is held for the edit, and what the caller gets back.
#include "corrlog/view/EntryDetails.h"

#include "com/bstr.h"
#include "core/suite/qzsuitemanager.h"
#include "mfc/afxmsg.h"
#include "suite/vyCorrLogPermissions.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vycommon/datetime.h"

#include <QDate>

#include <cmath>
#include <string>

namespace {

using vyMiddleLayerBusiness::IPersistentObject;

// The form's result that the service answers with S_FALSE.
constexpr int kFormResultFalse = 3;

template <class T>
HRESULT CopyValue(ICorrLogEntry* source, ICorrLogEntry* target, HRESULT (ICorrLogEntry::*get)(T*),
                  HRESULT (ICorrLogEntry::*put)(T)) {
  T value{};
  HRESULT hr = (source->*get)(&value);
  if (SUCCEEDED(hr)) hr = (target->*put)(value);
  return hr;
}

HRESULT CopyText(ICorrLogEntry* source, ICorrLogEntry* target, HRESULT (ICorrLogEntry::*get)(BSTR*),
                 HRESULT (ICorrLogEntry::*put)(BSTR)) {
  CComBSTR value;
  HRESULT hr = (source->*get)(&value);
  if (SUCCEEDED(hr)) hr = (target->*put)(value);
  return hr;
}

// The form's use of the suite's objects (its job field's data connection,
// its checks and look-ups), ended with the showing.  Where nothing else
// uses the suite (an Office program that logs a mail), the suite ends with
// the form, and with it what the library keeps of the suite's objects,
// while their servers are loaded.
class SuiteUse {
 public:
  SuiteUse() {
    try {
      (void)qzVYOrmoSuiteManager::CreateFactory(false);
      counted_ = true;
    } catch (const std::string&) {
      // The form says what it cannot reach, field by field.
    }
  }
  ~SuiteUse() {
    if (counted_) qzVYOrmoSuiteManager::DeleteFactory();
  }
  SuiteUse(const SuiteUse&) = delete;
  SuiteUse& operator=(const SuiteUse&) = delete;

 private:
  bool counted_ = false;
};

// What the entry's persistence says about it.
struct EntryState {
  bool isNew = false;
  bool changed = false;
};

EntryState StateOf(ICorrLogEntry* entry) {
  EntryState state;
  CComQIPtr<IPersistentObject> persistent(entry);
  // An entry that cannot tell is shown as a new one: nothing to hold.
  if (!persistent) return {true, false};
  VARIANT_BOOL persisted = VARIANT_TRUE;
  if (FAILED(persistent->IsPersisted(&persisted))) return state;
  state.isNew = persisted == VARIANT_FALSE;
  VARIANT_BOOL dirty = VARIANT_FALSE;
  state.changed = SUCCEEDED(persistent->IsDirty(&dirty)) && dirty == VARIANT_TRUE;
  return state;
}

// A fresh entry for the same item, copied from `source`.
HRESULT MakeFreshEntry(ICorrLogEntry* source, EntryDetailsHost& host, CComPtr<ICorrLogEntry>& fresh) {
  HRESULT hr = host.CreateEntry(fresh);
  if (FAILED(hr)) return hr;
  if (!fresh) return E_POINTER;
  if (CComQIPtr<IPersistentObject> persistent(fresh.p); persistent) (void)persistent->New();
  return CopyEntry(source, fresh);
}

// The working entry, the edit held on the caller's entry, and whether the
// user may only look.
struct Episode {
  CComPtr<ICorrLogEntry> working;
  bool editBegun = false;
  bool viewOnly = false;
};

// Prepares the episode; a failure or a cancelled choice ends the showing
// with `outcome` as it is.
bool Prepare(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions, CWnd* parent,
             EntryDetailsHost& host, Episode& episode, EntryDetailsOutcome& outcome) {
  episode.working = entry;
  const EntryState state = StateOf(entry);
  if (state.isNew) return true;
  if (state.changed) {
    outcome.result = entry->BeginEdit();
    episode.editBegun = SUCCEEDED(outcome.result);
    return episode.editBegun;
  }
  switch (host.ChooseOption(entry, permissions, parent)) {
    case LoggedEntryOption::kNone:
      return false;
    case LoggedEntryOption::kNewEntry: {
      CComPtr<ICorrLogEntry> fresh;
      outcome.result = MakeFreshEntry(entry, host, fresh);
      if (FAILED(outcome.result)) return false;
      episode.working = fresh;
      return true;
    }
    case LoggedEntryOption::kChangeLogged:
      // Without the right to change, the entry is shown and not held:
      // BeginEdit would make the saved entry writable for this user and hold
      // its row against those who may change it.
      if (!MayChangeLoggedEntries(permissions)) {
        episode.viewOnly = true;
        return true;
      }
      outcome.result = entry->BeginEdit();
      episode.editBegun = SUCCEEDED(outcome.result);
      return episode.editBegun;
  }
  return false;
}

}  // namespace

bool MayChangeLoggedEntries(vyCorrLog::ICorrLogPermissions* permissions) {
  VARIANT_BOOL may = VARIANT_FALSE;
  return permissions && SUCCEEDED(permissions->MayChangeLoggedEntries(&may)) && may == VARIANT_TRUE;
}

EntryDetailsOutcome ShowEntryDetails(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions,
                                     CWnd* parent, EntryDetailsHost& host) {
  EntryDetailsOutcome outcome;
  if (!entry) {
    outcome.result = E_POINTER;
    return outcome;
  }
  const SuiteUse suite;
  Episode episode;
  try {
    if (!Prepare(entry, permissions, parent, host, episode, outcome)) return outcome;
    const int formResult = host.RunEntryForm(episode.working, parent, episode.viewOnly);
    outcome.formRan = true;
    if (formResult == IDOK) {
      outcome.ok = true;
      outcome.entry = episode.working;
      return outcome;
    }
    outcome.result = formResult == kFormResultFalse ? S_FALSE : S_OK;
    if (episode.editBegun) outcome.result = entry->CancelEdit();
  } catch (...) {
    // The row is not left held for an abandoned showing.
    if (episode.editBegun && !outcome.formRan) (void)entry->CancelEdit();
    outcome = EntryDetailsOutcome{};
    outcome.result = S_FALSE;
  }
  return outcome;
}

HRESULT CopyEntry(ICorrLogEntry* source, ICorrLogEntry* target) {
  using E = ICorrLogEntry;
  HRESULT hr = CopyValue<LONG>(source, target, &E::get_JobID, &E::put_JobID);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_Comments, &E::put_Comments);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_Subject, &E::put_Subject);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_Urgency, &E::put_Urgency);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_SpecSection, &E::put_SpecSection);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_Status, &E::put_Status);
  if (SUCCEEDED(hr)) hr = CopyValue<DATE>(source, target, &E::get_DueBy, &E::put_DueBy);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_SentVia, &E::put_SentVia);
  if (SUCCEEDED(hr)) hr = CopyValue<LONG>(source, target, &E::get_EntryType, &E::put_EntryType);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_Type, &E::put_Type);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_To, &E::put_To);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_Cc, &E::put_Cc);
  if (SUCCEEDED(hr)) hr = CopyText(source, target, &E::get_From, &E::put_From);
  return hr;
}

QString LogDateText(DATE date, DATE time) {
  const double day = std::floor(date);
  if (day == 0) return {};
  const QDate calendar = QDate(1899, 12, 30).addDays(static_cast<qint64>(day));
  const vyDate logged(calendar.month(), calendar.day(), calendar.year());
  // Seconds are dropped, not rounded into the minute.
  const long secondsOfDay = std::lround((time - std::floor(time)) * 86400) % 86400;
  const long hour = secondsOfDay / 3600;
  const long minute = secondsOfDay / 60 % 60;
  return QStringLiteral("%1, %2%3%4%5")
      .arg(logged.Format())
      .arg(hour > 12 ? hour - 12 : hour)
      .arg(minute < 10 ? QStringLiteral(":0") : QStringLiteral(":"))
      .arg(minute)
      .arg(hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}
