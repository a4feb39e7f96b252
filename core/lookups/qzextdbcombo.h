// A lookup combo in a small child window with an optional "List" button and
// an optional "Open" button on its right.  The list button's click goes to
// ListItems, the open button's to OpenItem; when the focus leaves the group
// the field is validated (not when it moves to the list button); Tab, Esc,
// Ctrl+F4 and Ctrl+F6 belong to the surrounding window.
//
// qzExtJobDBCombo is the job form: its inner combo is a qzJobDBCombo and
// its list opens the find-job dialog.
#pragma once

#include "com/ptr.h"
#include "core/dialogs/qzscrolldlgbase.h"
#include "core/lookups/qzjobdbcombo.h"
#include "mfc/afxframe.h"
#include "vydm/vywin.h"

#include <functional>
#include <memory>

class ccSizer;
namespace vyDataConnection {
struct IDataConnection;
}

constexpr UINT qzExtComboDialogId = 13019;

// The small bitmap button of the list.
class qzListButton : public vyBmpButton {
 public:
  static constexpr UINT kButtonId = 127;
  qzListButton() = default;
  static UINT GetButtonResourceID() { return kButtonId; }
  BOOL Initialize(const QPoint& position, CWnd* parent, const CString& name);
  int OnClickListButton();
  void SetCallback(const std::function<void()>& callBack) { callBack_ = callBack; }

 private:
  std::function<void()> callBack_;
};

class qzExtDBComboBase : public vyDialog {
 public:
  qzExtDBComboBase(CWnd* parent, bool listButton, bool openButton, const CString& name, unsigned short id,
                   const vydmControlAttribs& attribs, vyTask& task, const vyioFileSpec& fileSpec, int table,
                   const CString& columnSpec, vydmObjectManager* objects, const CString& queryName, int index,
                   unsigned long style, const vydmDEXProxy& exchange);
  ~qzExtDBComboBase() override;

  // Makes the group's window, its combo and buttons, and lays them out.
  virtual void CreateControls();
  qzDBComboBase* GetDBCombo() const { return combo_.get(); }
  qzListButton* GetListButton() const { return listButton_.get(); }
  qzOpenButton* GetOpenButton() const { return openButton_.get(); }
  BOOL PreTranslateMessage(MSG* message) override;
  // Tab (without Shift) out of the group's field checks what was typed
  // there at once, before the focus moves on, so that Tab reaches what the
  // value enables (the rows of a job).  False when the value is refused:
  // the field keeps the focus and the key must go no further.  For the
  // surrounding window's PreTranslateMessage, which owns Tab.
  [[nodiscard]] bool TakeTypedValueOnTab(const MSG& message);

 protected:
  virtual std::unique_ptr<qzDBComboBase> CreateDBCombo() = 0;
  virtual void SizeControls();
  virtual void ListItems(CString number) = 0;
  virtual void OpenItem(CString text) = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CWnd* ParentWindow() const { return parent_; }
  unsigned short ControlId() const { return controlId_; }
  const vydmControlAttribs& Attributes() const { return attributes_; }
  vyTask& Task() const { return *task_; }
  vydmObjectManager* Objects() const { return objects_; }
  int Index() const { return index_; }
  unsigned long StyleWord() const { return style_; }
  const vydmDEXProxy& Exchange() const { return exchange_; }
  // The group's own copy, which its inner combo may keep.
  vydmDEXProxy* ExchangeOfGroup() { return &exchange_; }

 private:
  LRESULT OnChildKillFocus(WPARAM wParam, LPARAM lParam);
  CString ComboText() const;

  CWnd* parent_;
  bool hasListButton_;
  bool hasOpenButton_;
  std::unique_ptr<qzListButton> listButton_;
  std::unique_ptr<qzOpenButton> openButton_;
  std::unique_ptr<qzDBComboBase> combo_;
  std::unique_ptr<ccSizer> sizer_;
  CString name_;
  unsigned short controlId_;
  vydmControlAttribs attributes_;
  vyTask* task_;
  vyioFileSpec fileSpec_;
  int table_;
  CString columnSpec_;
  vydmObjectManager* objects_;
  CString queryName_;
  int index_;
  unsigned long style_;
  vydmDEXProxy exchange_;
  std::unique_ptr<vyEditValidator> validator_;
};

class qzExtJobDBCombo : public qzExtDBComboBase {
 public:
  qzExtJobDBCombo(CWnd* parent, bool listButton, bool openButton, unsigned short id, const vydmControlAttribs& attribs,
                  vyTask& task, vydmObjectManager* objects, unsigned long style, const vydmDEXProxy& exchange,
                  bool requireNewCOMethod, bool onlyDualJobs);
  qzExtJobDBCombo(CWnd* parent, bool listButton, bool openButton, unsigned short id, const vydmControlAttribs& attribs,
                  vyTask& task, vydmObjectManager* objects, unsigned long style, qzJobProxy* proxy,
                  bool requireNewCOMethod, bool onlyDualJobs);
  ~qzExtJobDBCombo() override;

  qzJobDBCombo* GetDBCombo() const { return dynamic_cast<qzJobDBCombo*>(qzExtDBComboBase::GetDBCombo()); }
  void SetDataConnection(const CComPtr<vyDataConnection::IDataConnection>& connection);
  void OnReadOnlyChanged(bool readOnly);

 protected:
  std::unique_ptr<qzDBComboBase> CreateDBCombo() override;
  void ListItems(CString number) override;
  void OpenItem(CString text) override;

 private:
  CComPtr<vyDataConnection::IDataConnection> connection_;
  bool requireNewCOMethod_;
  bool onlyDualJobs_;
  qzJobProxy* proxy_ = nullptr;
};
