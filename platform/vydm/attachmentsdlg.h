// The attachments dialog: the notes and file links of a record, or of a new
// row's attachments held in memory.  Update mode 0 only shows them; mode 1
// edits the given attachments in memory (OK copies what the user made of
// them back); mode 2 edits the record's and OK writes them (a write that
// fails says why in a box, naming the file and whose program holds it
// where one does, and the dialog stays with what was typed).  A link is added
// by typing its path and pressing "Add", taken away with "Remove".
#pragma once

#include "mfc/afxframe.h"

#include <vector>

class QListWidget;
class vyioAttachments;
struct _vyioFileLink;

class vyAttachmentsDlg : public vyDialog {
 public:
  enum UpdateMode { ViewOnly = 0, InMemory = 1, SaveToRecord = 2 };
  static constexpr UINT kNotesEdit = 1001;
  static constexpr UINT kPathEdit = 1003;
  static constexpr UINT kAddButton = 1004;
  static constexpr UINT kRemoveButton = 1005;

  // The attachments are not owned.  The classification and query texts of
  // the document manager are kept for it; the type name heads the dialog.
  vyAttachmentsDlg(CWnd* owner, vyioAttachments* attachments, const QString& classification, const QString& query,
                   const QString& typeName, int updateMode);

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  const QString& Classification() const { return classification_; }
  const QString& QueryInfo() const { return query_; }
  int UpdateMode() const { return mode_; }
  QListWidget* LinkList() const { return links_; }

 private:
  void AddLink();
  void RemoveLink();
  void CopyInto(vyioAttachments& attachments) const;
  // Writes the attachments to their record: empty when they were written,
  // else why not, for the person, without a closing stop (a file another
  // program holds, named with whose program it is, whether its hold kept
  // out the write or a read the write needed).
  QString WhyNotWritten() const;

  vyioAttachments* attachments_;
  QString classification_;
  QString query_;
  QString typeName_;
  int mode_;
  QListWidget* links_ = nullptr;
};
