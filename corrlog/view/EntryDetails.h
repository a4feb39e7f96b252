// One showing of a correspondence-log entry to the user, as the office
// add-ins ask for it: a new entry goes straight to the entry form, a saved
// entry with changes is held for editing first, and for a saved, unchanged
// entry (one already logged for the document or mail item) the user first
// chooses between logging the item again and changing (or viewing) the
// logged entry.  The entry is never saved here; that is the caller's work.
#pragma once

#include "business/corrlog/ICorrLogEntry.h"
#include "com/ptr.h"
#include "win/windef.h"

#include <QString>

class CWnd;

namespace vyCorrLog {
struct ICorrLogPermissions;
}

// What the user chose for an entry already logged.
enum class LoggedEntryOption { kNone = 0, kNewEntry = 1, kChangeLogged = 2 };

// The windows and the factory that one showing uses.
class EntryDetailsHost {
 public:
  virtual ~EntryDetailsHost() = default;
  // The options dialog for a logged entry; kNone when it was cancelled.
  virtual LoggedEntryOption ChooseOption(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions,
                                         CWnd* parent) = 0;
  // A new entry object from the suite's object factory.
  virtual HRESULT CreateEntry(CComPtr<ICorrLogEntry>& entry) = 0;
  // Runs the entry form on the entry; answers the form's result (1 OK).
  // `viewOnly`: the user may only look at the entry.
  virtual int RunEntryForm(ICorrLogEntry* entry, CWnd* parent, bool viewOnly) = 0;
};

// The outcome of a showing as the caller sees it.
struct EntryDetailsOutcome {
  HRESULT result = S_OK;
  // Whether the form ran, and whether it ended with OK.
  bool formRan = false;
  bool ok = false;
  // On OK, the entry the form edited.
  CComPtr<ICorrLogEntry> entry;
};

// Shows `entry` to the user through `host` (the steps after the factory
// manager, the connection scope and the parent window are in place).
EntryDetailsOutcome ShowEntryDetails(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions,
                                     CWnd* parent, EntryDetailsHost& host);

// Copies into `target` what a fresh log entry for the same item takes over:
// job, comments, subject, urgency, section, status, due date, how it was
// sent, entry type, type and the three contact lists.  Stops at the first
// failed read or write and answers its HRESULT.
HRESULT CopyEntry(ICorrLogEntry* source, ICorrLogEntry* target);

// Whether the user may change entries already logged; false without
// permissions or an answer.
bool MayChangeLoggedEntries(vyCorrLog::ICorrLogPermissions* permissions);

// The logged date and time of an entry as the options dialog shows it
// ("12/14/2026, 1:07 PM"); empty when there is no date.
QString LogDateText(DATE date, DATE time);
