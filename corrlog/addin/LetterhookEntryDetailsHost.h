// The windows and the factory that qzCorrLog lends to one showing of a log
// entry: Letterview's options dialog, new entries from the suite's object
// factory, and the entry form.
#pragma once

#include "corrlog/view/EntryDetails.h"

#include <functional>

class LetterhookEntryDetailsHost : public EntryDetailsHost {
 public:
  using EntryMaker = std::function<HRESULT(CComPtr<ICorrLogEntry>&)>;
  // The form's result when no entry form could be shown.
  static constexpr int kNoForm = -1;

  explicit LetterhookEntryDetailsHost(EntryMaker makeEntry) : makeEntry_(std::move(makeEntry)) {}

  LoggedEntryOption ChooseOption(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions,
                                 CWnd* parent) override;
  HRESULT CreateEntry(CComPtr<ICorrLogEntry>& entry) override { return makeEntry_(entry); }
  // Letterview's entry form runs here; until the form is part of the build
  // there is none to show, which the showing reports as a failure.
  int RunEntryForm(ICorrLogEntry* entry, CWnd* parent, bool viewOnly) override;
  // Whether a showing wanted the form and there was none.
  bool FormMissing() const { return formMissing_; }

 private:
  EntryMaker makeEntry_;
  bool formMissing_ = false;
};
