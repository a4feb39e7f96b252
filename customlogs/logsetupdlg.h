// The custom-log set-up window: lists the logs of the custom-log dictionary
// and creates, renames, deletes and redesigns them.  While it lives its log
// manager holds the custom-log files; when it closes after a design change
// it offers to upgrade the entries at once.
#pragma once

#include "ccledger/framedtemplates.h"
#include "mfc/afxcmn.h"
#include "mfc/vytask.h"

#include <memory>
#include <optional>

class CPressgateBase;
class LogDesign;
class LogManager;

constexpr UINT kLogSetupDialog = 200;
constexpr UINT kLogList = 1006;
// Posted to itself after start-up: load the logs.
constexpr UINT kMsgDeferredLoad = WM_USER + 10;

class LogSetupDlg : public ccFramedDialog<vyTask> {
 public:
  enum Button : UINT {
    kNewButton = 1000,
    kChangeColumnsButton = 1001,
    kRenameButton = 1002,
    kDeleteButton = 1003,
    kCloseButton = 1004,
    kHelpButton = 1005,
  };
  enum MenuCommand : UINT { kMenuChange = 1, kMenuDelete = 2, kMenuRename = 3, kMenuNew = 4, kMenuWhatsThis = 5 };

  LogSetupDlg();
  ~LogSetupDlg() override;

  static constexpr UINT IDD = kLogSetupDialog;

  void GetTitle(QString& title) const override;
  bool GetMinimumSize(bool& inPixels, QSize& size) const override;
  bool GetWindowID(QString& id) const override;
  HWND GetFirstFocus() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* message) override;
  void OnCancel() override;

  // The deferred load: false when the window had to close.
  bool Load();
  void OnNew();
  void OnChangeColumns();
  void OnRename();
  void OnDelete();
  // The list's context menu for a click at a point of the list.
  void OnListContextMenu(const QPoint& listPoint);
  void SelectItem(int index);

  CListCtrl& List() { return m_List; }
  LogManager* Manager() const { return m_pManager.get(); }
  CPressgateBase* Bar() const { return m_pBar.get(); }
  CWnd* BarButton(UINT id) const;
  int SelectedIndex() const { return m_nSelected; }
  bool DesignsChanged() const { return m_bDesignsChanged; }
  bool IsLoaded() const { return m_bLoaded; }

 private:
  void OnDestroy();
  void OnCommandButton(UINT id);
  void EnableLogButtons();
  void FitColumnWidth();
  // Runs the column designer on a design; the saved and changed flags.
  // `unsaved`: the design holds changes a failed save did not store.
  std::pair<bool, bool> RunDesigner(LogDesign* design, bool unsaved = false);
  // Saves the manager's current design, of the log `name`; false, with the
  // reason shown, when it could not be stored (the manager keeps it).
  bool StoreDesign(const QString& name);
  // Deletes a log and takes it from the list; false, with the reason shown
  // and the log still listed, when it could not be deleted.
  bool RemoveLog(const QString& name);
  // What a refused write of the designs was.
  enum class Refused { Design, Order, Deletion, Rename, Upgrade };
  // Runs `write`, a write of the designs for `act` of the log `name`: its
  // answer (a refusal it answers is the caller's to say); nothing when a
  // file it needs could not be read or written (another program's hold
  // kept out even a read of it), which refuses the act and is said here.
  template <class Write>
  auto Unrefused(Refused act, const QString& name, Write write) const -> std::optional<decltype(write())>;
  // Says that `act` of the log `name` was refused with `status`, and why:
  // a busy file named with whose program holds it, else the data-file
  // library's words for the status.
  void ReportRefused(Refused act, const QString& name, short status) const;
  // The box of a refused `act` of the log `name`, saying first what was
  // refused and then `why` (without a closing stop).
  static void SayRefused(Refused act, const QString& name, const QString& why);
  bool OnEndLabelEdit(int item, const QString& text);
  void Layout();
  void CloseTask();

  CListCtrl m_List;
  std::unique_ptr<LogManager> m_pManager;
  std::unique_ptr<CPressgateBase> m_pBar;
  int m_nSelected = -1;
  bool m_bDesignsChanged = false;
  bool m_bLoaded = false;
};
