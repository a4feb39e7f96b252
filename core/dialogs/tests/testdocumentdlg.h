// A document dialog over the test table of the document file, as a document
// task's dialog would be built on qzDocumentDlgBase: three edits bound to the
// focus row of a buffered data source.
#pragma once

#include "core/dialogs/qzdocumentdlgbase.h"
#include "mfc/dlgtemplate.h"
#include "testdocument.h"
#include "vydm/bufferedfile.h"

namespace qzdlgtest {

constexpr UINT kDocumentTemplate = 4100;
constexpr UINT kNumberLabel = 1000;
constexpr UINT kNumberEdit = 1001;
constexpr UINT kTitleLabel = 1002;
constexpr UINT kTitleEdit = 1003;
constexpr UINT kJobLabel = 1004;
constexpr UINT kJobEdit = 1005;

class TestDocumentDlg : public qzDocumentDlgBase, public vydmDataSourceListener {
 public:
  TestDocumentDlg();
  ~TestDocumentDlg() override;

  BOOL OnInitDialog() override;
  HWND GetFocusControl() override;
  vydmBufferedFileDataSource* GetDataSource() override { return source_.get(); }
  bool SaveDocument(bool ask, bool forAttachments, bool askExisting) override;
  void DeleteDocument() override;
  bool CancelChanges() override;
  bool IsDocumentChanged() override { return source_->IsRowChanged(); }
  CString DocumentTypeName() override { return QStringLiteral("test document"); }
  CString DocumentNumber() override;
  short GetFileLinksID() override { return kDocumentTable; }
  void OnDataSourceChanged(vydmDataSource*, Change change) override;

  // What SaveDocument was asked, in order.
  struct SaveCall {
    bool ask;
    bool forAttachments;
    bool askExisting;
  };
  std::vector<SaveCall> saveCalls;
  short lastSaveStatus = 0;

 private:
  void LoadEdits();
  void BindEdit(UINT id, const char* column);

  vydmObjectManager objects_;
  std::unique_ptr<vydmBufferedFileDataSource> source_;
  bool loading_ = false;
};

}  // namespace qzdlgtest
