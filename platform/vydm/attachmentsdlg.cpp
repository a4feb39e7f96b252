/*
 * Shows the notes and file links of an attachments object in a modal dialog and puts the edits
 * back on OK. DoModal builds the layout in memory, OnInitDialog fills the controls, and the add
 * and remove buttons change only the list widget, so the object is untouched until OK. OnOK copies
 * the controls into it unless the mode is ViewOnly; in SaveToRecord it also writes the object, and
 * closes only when that succeeds.
 */
#include "vydm/attachmentsdlg.h"

#include "mfc/datafailure.h"
#include "mfc/dlgtemplate.h"
#include "mfc/msgbox.h"
#include "vycommon/attachments.h"
#include "vycommon/datafile.h"
#include "vydm/vywin.h"

#include <QDialog>
#include <QListWidget>

namespace {

// Covers 84 to 134 downwards, between the label that ends at 81 and the path box that starts at
// 139.
const QRect kLinksPlace(7, 84, 226, 50);  // dialog units, below "Files:"

vyDialogTemplate AttachmentsTemplate(const QString& title, bool editable) {
  vyDialogTemplate dialog;
  dialog.title = title;
  dialog.size = QSize(240, 178);
  const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
  const DWORD button = WS_VISIBLE | WS_TABSTOP;
  dialog.items = {
      {1000, vyControlKind::Text, QRect(7, 7, 60, 8), "Notes:", WS_VISIBLE, {}},
      {vyAttachmentsDlg::kNotesEdit, vyControlKind::Edit, QRect(7, 17, 226, 50), "", edit | ES_MULTILINE | (editable ? 0 : ES_READONLY), {}},
      {1002, vyControlKind::Text, QRect(7, 73, 60, 8), "Files:", WS_VISIBLE, {}},
      {vyAttachmentsDlg::kPathEdit, vyControlKind::Edit, QRect(7, 139, 120, 12), "", edit, {}},
      {vyAttachmentsDlg::kAddButton, vyControlKind::PushButton, QRect(131, 138, 50, 14), "Add", button, {}},
      {vyAttachmentsDlg::kRemoveButton, vyControlKind::PushButton, QRect(183, 138, 50, 14), "Remove", button, {}},
      {IDOK, vyControlKind::DefPushButton, QRect(129, 158, 50, 14), "OK", button, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(183, 158, 50, 14), "Cancel", button, {}},
  };
  return dialog;
}

}  // namespace

vyAttachmentsDlg::vyAttachmentsDlg(CWnd* owner, vyioAttachments* attachments, const QString& classification,
                                   const QString& query, const QString& typeName, int updateMode)
    : vyDialog(0, owner),
      attachments_(attachments),
      classification_(classification),
      query_(query),
      typeName_(typeName),
      mode_(updateMode) {}

INT_PTR vyAttachmentsDlg::DoModal() {
  InitModalIndirect(AttachmentsTemplate(typeName_ + QStringLiteral(" Attachments"), mode_ != ViewOnly), m_pParentWnd);
  return vyDialog::DoModal();
}

BOOL vyAttachmentsDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  // The list is not one of the template's items, so it is created here and its dialog units are
  // mapped by hand.
  links_ = new QListWidget(Dialog());
  links_->setGeometry(vyMapDialogRect(kLinksPlace));
  links_->show();
  for (const _vyioFileLink& link : attachments_->FileLinks().Links()) {
    auto* item = new QListWidgetItem(link.link, links_);
    // The link's extra text travels unseen with its row, so that CopyInto can hand it back
    // unchanged.
    item->setData(Qt::UserRole, link.extra);
  }
  GetDlgItem(kNotesEdit)->SetWindowText(attachments_->Notes().Text());
  const bool editable = mode_ != ViewOnly;
  // The notes box is left out because the template already made it read-only, which still lets its
  // text be selected and scrolled.
  for (UINT id : {kPathEdit, kAddButton, kRemoveButton}) GetDlgItem(id)->EnableWindow(editable);
  OnCommandId(kAddButton, [this] { AddLink(); });
  OnCommandId(kRemoveButton, [this] { RemoveLink(); });
  return TRUE;
}

void vyAttachmentsDlg::AddLink() {
  CWnd* path = GetDlgItem(kPathEdit);
  const QString text = path->GetWindowText().trimmed();
  if (text.isEmpty()) return;
  auto* item = new QListWidgetItem(text, links_);
  item->setData(Qt::UserRole, QString());
  path->SetWindowText(QString());
}

// With no current row this deletes a null pointer, which does nothing; otherwise deleting the item
// also takes it out of the list.
void vyAttachmentsDlg::RemoveLink() { delete links_->currentItem(); }

void vyAttachmentsDlg::CopyInto(vyioAttachments& attachments) const {
  attachments.Notes().SetText(GetDlgItem(kNotesEdit)->GetWindowText());
  // Clearing first lets removed links go, and keeps a second OK after a refused write from
  // appending the others twice.
  attachments.FileLinks().Clear();
  for (int row = 0; row < links_->count(); ++row) {
    const QListWidgetItem* item = links_->item(row);
    (void)attachments.FileLinks().Append(item->text(), item->data(Qt::UserRole).toString());
  }
}

void vyAttachmentsDlg::OnOK() {
  if (mode_ != ViewOnly) CopyInto(*attachments_);
  if (mode_ == SaveToRecord) {
    if (const QString refused = WhyNotWritten(); !refused.isEmpty()) {
      // Said over the dialog, which keeps what was typed to be saved again.
      (void)MessageBoxW(GetSafeHwnd(),
                        QStringLiteral("The attachments could not be saved: %1.  They stay in this window: click OK "
                                       "again once that is put right.")
                            .arg(refused),
                        QStringLiteral("Attachments Not Saved"), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  vyDialog::OnOK();
}

QString vyAttachmentsDlg::WhyNotWritten() const {
  try {
    const vyioStatus::Status written = attachments_->Write();
    return written == vyioStatus::Success ? QString() : vyioWhyNotWritten(attachments_->FilePath(), written);
  } catch (const x_abort_exception& failure) {
    // Only file failures become a message for the user; any other abort goes on to the caller.
    if (!vyIsFileFailure(failure)) throw;
    return vyWhyWriteRefused(attachments_->FilePath(), failure);
  }
}
