// CDetailOptionDlg: dialog 1712, "Correspondence Log - Options", asked when
// a document or mail item already has a logged entry: log the item again as
// a new entry, or change (view, without the right to change) the logged one.
// It shows when the entry was logged and the file it was logged from.
#pragma once

#include "business/corrlog/ICorrLogEntry.h"
#include "corrlog/view/EntryDetails.h"
#include "mfc/afxframe.h"

constexpr UINT kDetailOptionDialogId = 1712;
constexpr UINT kNewEntryRadioId = 257;
constexpr UINT kLoggedEntryRadioId = 258;
constexpr UINT kLogDateEditId = 260;
constexpr UINT kFileNameEditId = 261;

class CDetailOptionDlg : public vyDialog {
 public:
  // Reads the entry's type, asks the permissions, then reads the entry's
  // date, time and file name.
  CDetailOptionDlg(ICorrLogEntry* entry, vyCorrLog::ICorrLogPermissions* permissions, CWnd* parent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* message) override;

  LoggedEntryOption Option() const { return option_; }
  // "Create a new log entry for this document." and its partner.
  QString NewEntryText() const;
  QString LoggedEntryText() const;
  const QString& LogDate() const { return logDate_; }
  const QString& FileName() const { return fileName_; }

 private:
  void Choose(LoggedEntryOption option);

  QString itemWord_;
  QString verb_;
  QString logDate_;
  QString fileName_;
  LoggedEntryOption option_ = LoggedEntryOption::kNone;
};
