// The real windows and factory of a showing of an entry: the options dialog,
// the suite's object factory for a fresh entry, and the entry form.
#pragma once

#include "corrlog/view/EntryDetails.h"

#include <QString>

#include <functional>

class CCorrLogEntryDetailsDlg;
class vyTask;

class EntryDetailsWindows : public EntryDetailsHost {
 public:
  // `task` is the module's entry-details task; `formOpen` is told of the
  // form while it runs (null again after).
  explicit EntryDetailsWindows(vyTask& task, std::function<void(CCorrLogEntryDetailsDlg*)> formOpen = {});

  LoggedEntryOption ChooseOption(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions,
                                 CWnd* parent) override;
  // Through the process's object factory.
  HRESULT CreateEntry(CComPtr<ICorrLogEntry>& entry) override;
  // A form that comes back after a save it could not make shows the job as
  // the last one showed it, where the job cannot be looked up.
  int RunEntryForm(ICorrLogEntry* entry, CWnd* parent, bool viewOnly) override;

 private:
  vyTask& task_;
  std::function<void(CCorrLogEntryDetailsDlg*)> formOpen_;
  // The job the last form left with OK, and its text there.
  long jobShown_ = 0;
  QString jobText_;
};
