/*
 * Implements a small document dialog whose three edits show and change the focus row of a buffered
 * source with a window of one row. Text typed into an edit goes through its command handler into
 * the row, and changes of the row come back through OnDataSourceChanged, which fills the edits
 * again. A flag keeps the two directions apart while the edits are filled. The source is listened
 * to from the constructor on, before there is a window, so loading has to cope with having none.
 */
#include "testdocumentdlg.h"

#include "hqm/messagebox.h"

namespace qzdlgtest {

namespace {

vyDialogTemplate DocumentTemplate() {
  vyDialogTemplate dialog;
  dialog.style = WS_CHILD | WS_VISIBLE;
  dialog.size = QSize(220, 80);
  const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
  dialog.items = {
      {kNumberLabel, vyControlKind::Text, QRect(7, 9, 40, 8), "Number:", WS_VISIBLE, {}},
      {kNumberEdit, vyControlKind::Edit, QRect(50, 7, 80, 12), "", edit, {}},
      {kTitleLabel, vyControlKind::Text, QRect(7, 25, 40, 8), "Title:", WS_VISIBLE, {}},
      {kTitleEdit, vyControlKind::Edit, QRect(50, 23, 160, 12), "", edit, {}},
      {kJobLabel, vyControlKind::Text, QRect(7, 41, 40, 8), "Job:", WS_VISIBLE, {}},
      {kJobEdit, vyControlKind::Edit, QRect(50, 39, 80, 12), "", edit, {}},
  };
  return dialog;
}

// Registered during static initialization, so no test has to do it before creating the dialog.
const vyDialogTemplates::Registration registration(kDocumentTemplate, DocumentTemplate());

constexpr const char* kColumns[] = {"DOCNUM", "TITLE", "JOB"};
// Runs parallel to kColumns: entry 1 pairs TITLE with kTitleEdit. An entry added to one list needs
// its partner at the same place in the other.
constexpr UINT kEdits[] = {kNumberEdit, kTitleEdit, kJobEdit};

}  // namespace

TestDocumentDlg::TestDocumentDlg() : qzDocumentDlgBase(kDocumentTemplate, nullptr) {
  // The table has to be declared before the query below refers to it.
  DeclareTestDocuments();
  vydmQuery* query = objects_.NewQuery("TestDocuments");
  query->SetRoot(objects_.Table("QZD", kDocumentTable), vyioFileSpec("QZD", 1, 1301), 0);
  for (const char* id : kColumns) query->Root()->AddColumn(new vydmTableColumnQueryColumn(id, 1));
  query->Root()->AddColumn(new vydmTableColumnQueryColumn("#ATTACH", 1));
  source_ = std::make_unique<vydmBufferedFileDataSource>(query, nullptr);
  source_->SetWindowSize(1);
  source_->AddListener(this);
}

// The source is a member and outlives this body, so it can still be told to drop a listener that
// is about to go.
TestDocumentDlg::~TestDocumentDlg() { source_->RemoveListener(this); }

void TestDocumentDlg::BindEdit(UINT id, const char* column) {
  const int index = source_->IndexForColumn(column);
  OnCommandId(id, [this, id, index] {
    // Setting an edit's text while loading can raise the same command as typing; without the flag
    // the loaded text would be written back as a user's change.
    if (!loading_) source_->SetNewValue(index, GetDlgItem(id)->GetWindowText());
  });
}

BOOL TestDocumentDlg::OnInitDialog() {
  qzDocumentDlgBase::OnInitDialog();
  for (size_t at = 0; at < std::size(kColumns); ++at) BindEdit(kEdits[at], kColumns[at]);
  // With no record to move to, the dialog goes to the bottom, where the source offers its new row.
  if (!source_->MoveToTop()) source_->MoveToBottom();
  LoadEdits();
  return TRUE;
}

HWND TestDocumentDlg::GetFocusControl() { return GetDlgItem(kNumberEdit)->GetSafeHwnd(); }

void TestDocumentDlg::LoadEdits() {
  if (!GetSafeHwnd()) return;
  loading_ = true;
  for (size_t at = 0; at < std::size(kColumns); ++at) {
    GetDlgItem(kEdits[at])->SetWindowText(source_->NewValueAsString(source_->IndexForColumn(kColumns[at])));
  }
  loading_ = false;
}

void TestDocumentDlg::OnDataSourceChanged(vydmDataSource*, Change change) {
  // A change of values alone does not refill the edits, so text is not replaced while it is being
  // typed. The buttons are updated for every kind of change, once the bar exists.
  if (change != Change::Values) LoadEdits();
  if (ButtonBar()) UpdateButtonEnabledState();
}

CString TestDocumentDlg::DocumentNumber() { return source_->NewValueAsString(source_->IndexForColumn("DOCNUM")); }

// True means that the caller may go on: nothing was changed, the row was saved, or the user
// answered No and the changes were dropped. Cancel gives false. The call is recorded first, so
// even one with nothing to save is counted; forAttachments and askExisting are only recorded.
bool TestDocumentDlg::SaveDocument(bool ask, bool forAttachments, bool askExisting) {
  saveCalls.push_back({ask, forAttachments, askExisting});
  if (!source_->IsRowChanged()) return true;
  if (ask) {
    const int answer = hqmMessageBox(QStringLiteral("Save the changes to this test document?"), QStringLiteral("Save"),
                                     hqmStyleYesNoCancel);
    if (answer == hqmAnswerCancel) return false;
    if (answer == hqmAnswerNo) return CancelChanges();
  }
  // Stopping here leaves lastSaveStatus as the previous save set it.
  if (!NumberExists()) return false;
  lastSaveStatus = source_->SaveRow();
  return lastSaveStatus == 0;
}

void TestDocumentDlg::DeleteDocument() {
  (void)source_->DeleteRow();
  // Moves only if the deletion left no focus row: first to the top, and to the bottom if there is
  // no record left.
  if (!source_->HasFocusRow() && !source_->MoveToTop()) source_->MoveToBottom();
}

bool TestDocumentDlg::CancelChanges() {
  source_->CancelChanges();
  if (!source_->HasFocusRow() && !source_->MoveToTop()) source_->MoveToBottom();
  // Needed even though the source notifies its listeners, since a notification of changed values
  // does not refill the edits.
  LoadEdits();
  return true;
}

}  // namespace qzdlgtest
