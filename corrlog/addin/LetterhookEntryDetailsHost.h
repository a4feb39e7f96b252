// The windows and the factory that qzCorrLog lends to one showing of a log
// entry: Letterview's options dialog and entry form, with new entries made
// by qzCorrLog's own factory.
#pragma once

#include "corrlog/view/EntryDetailsWindows.h"
#include "corrlog/view/LetterviewApp.h"
#include "mfc/vytask.h"

#include <functional>

namespace letterhook {
// The entry-details task the form runs under, made before the windows that
// hold it.
struct EntryDetailsTask {
  vyTask task{kEntryDetailsTask, QStringLiteral("Correspondence Log Entry Details")};
};
}  // namespace letterhook

class LetterhookEntryDetailsHost : private letterhook::EntryDetailsTask, public EntryDetailsWindows {
 public:
  using EntryMaker = std::function<HRESULT(CComPtr<ICorrLogEntry>&)>;

  explicit LetterhookEntryDetailsHost(EntryMaker makeEntry)
      : EntryDetailsWindows(task), makeEntry_(std::move(makeEntry)) {}

  HRESULT CreateEntry(CComPtr<ICorrLogEntry>& entry) override { return makeEntry_(entry); }

 private:
  EntryMaker makeEntry_;
};
