// The content dialog of every document task window: it turns the clicks of
// the frame's document button bar into the record flow that all document
// windows share (new, save, cancel changes, delete, previous and next, the
// question whether the window may close) and handles their keys (Enter moves
// like Tab, Esc cancels the changes, Alt+Left and Alt+Right move between
// records).  Everything that touches the document's data goes through the
// pure operations that each concrete document dialog supplies.
#pragma once

#include "core/dialogs/qzscrolldlgbase.h"
#include "vydm/vywin.h"

#include <vector>

class vydmBufferedFileDataSource;

class qzDocumentDlgBase : public qzScrollDlgBase {
 public:
  qzDocumentDlgBase(unsigned int templateId, CWnd* parent);
  ~qzDocumentDlgBase() override;

  void OnNewButton() override;
  void OnSaveButton() override;
  void OnCancelButton() override;
  void OnDeleteButton() override;
  void OnNextButton() override;
  void OnPrevButton() override;
  bool CanCloseNow() override;
  bool SpecializeButtons(CCommonPressgate* bar) override;

  // ---- what each document dialog supplies
  virtual HWND GetFocusControl() = 0;
  virtual vydmBufferedFileDataSource* GetDataSource() = 0;
  // Saves the current row (ask first, for attachments, ask only when not
  // new); true: the caller may go on.
  virtual bool SaveDocument(bool ask, bool forAttachments, bool askExisting) = 0;
  virtual void DeleteDocument() = 0;
  virtual bool CancelChanges() = 0;
  virtual bool IsDocumentChanged() = 0;
  virtual CString DocumentTypeName() = 0;
  virtual CString DocumentNumber() = 0;
  virtual CString DocumentTitle() { return DocumentNumber(); }
  virtual CString GetDMClassificationInfo() { return {}; }
  virtual CString GetDMQueryInfo() { return {}; }
  virtual short GetFileLinksID() = 0;
  virtual std::vector<CString> GetAttachments();
  virtual void _RegisterSuperTargets();
  virtual void UpdateButtonEnabledState();
  virtual int HandleCancelKey(MSG* message);

  BOOL PreTranslateMessage(MSG* message) override;

  // ---- checks for the derived dialogs
  // The column's new value is not empty; else message 604 and false.
  bool JobExists(short column);
  // A number was entered; else message 611 and false.
  bool NumberExists();
  // The sort key of a number in the length of the query column of that id.
  CString GetSortKey(const CString& number, const CString& columnId);
  // The company name and the identity of the data folder, read afresh from
  // its control definition on each call (both are kept).
  CString GetDataFolderCompanyName();
  CString GetDataFolderGUID();
  // Saves (asking as the row needs) and refreshes the attachment mark.
  void OnAttachmentsButton();

  CDocPressgate* ButtonBar() const { return m_pButtonBar; }

 protected:
  CWnd* BarButton(PGButtonType type) const;
  void UpdateAttachmentMark();
  void ReadControlDefinition();

 private:
  CDocPressgate* m_pButtonBar = nullptr;
  CString m_sDataFolderGUID;
  CString m_sDataFolderCompanyName;
};
