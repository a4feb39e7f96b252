/*
 * Shows the options dialog modally, with anything but OK giving kNone, and answers a request for
 * the entry form by noting it missing and returning kNoForm.
 */
#include "LetterhookEntryDetailsHost.h"

#include "corrlog/view/DetailOptionDlg.h"

LoggedEntryOption LetterhookEntryDetailsHost::ChooseOption(ICorrLogEntry* entry,
                                                           vyCorrLog::ICorrLogPermissions* permissions, CWnd* parent) {
  CDetailOptionDlg dialog(entry, permissions, parent);
  return dialog.DoModal() == IDOK ? dialog.Option() : LoggedEntryOption::kNone;
}

int LetterhookEntryDetailsHost::RunEntryForm(ICorrLogEntry*, CWnd*, bool) {
  formMissing_ = true;
  return kNoForm;
}
