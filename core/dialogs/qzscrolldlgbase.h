// The scrolling content dialog that the document windows derive from, and
// the buttons of the task windows: the "open" button beside an extended
// lookup, the menu button of next actions, and the change-management bar.
#pragma once

#include "ccledger/scrolldialog.h"
#include "hqm/menubutton.h"
#include "vyprsgate/pressgate.h"

class qzScrollDlgBase : public ccScrollDialog {
 public:
  qzScrollDlgBase(UINT templateId, CWnd* parent);
  ~qzScrollDlgBase() override;

  BOOL OnInitDialog() override;

  // The clicks of the frame's button bar; empty here.
  virtual void OnNewButton() {}
  virtual void OnFindButton() {}
  virtual void OnSaveButton() {}
  virtual void OnCancelButton() {}
  virtual void OnDeleteButton() {}
  virtual void OnCloseButton() {}
  virtual void OnNextButton() {}
  virtual void OnPrevButton() {}
  // The frame's questions and hand-overs to its content.
  virtual bool CanCloseNow() = 0;
  virtual bool SpecializeButtons(CCommonPressgate* bar) = 0;
  virtual BOOL CreateContentDialog(UINT templateId, CWnd* parent) { return Create(templateId, parent); }
  virtual bool IsSizable() { return true; }

 protected:
  CString m_sText1;
  CString m_sText2;
  CWnd* m_pParent;
};

// The button beside an extended lookup that opens the looked-up record.
class qzOpenButton : public vyBmpButton {
 public:
  qzOpenButton();
  static constexpr UINT kButtonId = 128;
  static UINT GetButtonResourceID() { return kButtonId; }
  // Creates the button at the position on the parent, with its bitmap and
  // the tool tip "Open <name>".
  BOOL Initialize(const QPoint& position, CWnd* parent, const CString& name);
  const CString& ToolTip() const { return m_sToolTip; }

 private:
  CString m_sToolTip;
};

// A menu button whose menu items call OnSelectMenuItem.
class CNextActionButton : public hqmMenuButton {
 public:
  CNextActionButton();
  BOOL Create(const CString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id);
  void OnClicked() override;
  virtual void InitializeMenu();
  virtual void OnSelectMenuItem(UINT) {}
  bool MenuInitialized() const { return m_bMenuInitialized; }

 private:
  bool m_bMenuInitialized = false;
};

// The id of the change-management bar's own button.
constexpr UINT qzCustomPressgateButtonId = 10012;
// The security task that shows that button.
constexpr long qzCustomButtonOption = 3050;

class CChangeManagementPressgate : public CEmptyPressgate {
 public:
  CChangeManagementPressgate(CWnd* parent, const CString& text, unsigned short value);
  void CreateButtons() override;
  UINT MapButtonTypeToID(PGButtonType type) const override;
  void AddCustomButton(pgButtonRowBase* row, int position) { InsertButtonRow(row, position); }
  void SetUsedAccessKeys(const CString& keys) { UsedAccessKeys() += keys; }
};
