// The "Find Job" dialog: the jobs of the master file in a grid by number,
// narrowed as the user types the beginning of a job number (letters and
// digits only, any case), returning the chosen job's id, number, description
// and status.  With "only dual jobs" it lists only the jobs also kept in job
// costing, closed ones included.
#pragma once

#include "mfc/afxframe.h"
#include "mfc/afxstr.h"
#include "mfc/vytask.h"
#include "vydm/bufferedfile.h"
#include "vydm/exchange.h"
#include "vydm/fldcodeformatter.h"
#include "vydm/grid.h"
#include "vydm/windowstate.h"

#include <memory>

class ccSizer;

constexpr UINT qzFindJobDialogId = 13020;
constexpr UINT qzFindJobNumberEditId = 1054;
constexpr UINT qzFindJobGridId = 1055;
constexpr UINT qzFindJobNumberColumnId = 1056;
constexpr UINT qzFindJobDescriptionColumnId = 1057;

class FindJobDlg : public vyDialog {
 public:
  FindJobDlg(vyTask* task, CWnd* parent, bool onlyDualJobs);
  ~FindJobDlg() override;

  static const CString DlgID;
  static const CString ItemKeyField;
  static const CString ItemNumField;
  static const CString ItemDescField;
  static const CString ItemStatusField;
  // The smallest size the window takes, in pixels.
  static QSize MinimumSize() { return {400, 250}; }

  // The number to preselect (before DoModal).
  void SetSelectedItemNum(const CString& number) { selectedNumber_ = number; }
  const CString& GetSelectedItem() const { return selectedItem_; }
  const CString& GetSelectedItemNum() const { return selectedNumber_; }
  const CString& GetSelectedItemDesc() const { return selectedDescription_; }
  const CString& GetSelectedItemStatus() const { return selectedStatus_; }

  // Runs the dialog from the general library's own template.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* message) override;

  vydmBufferedFileDataSource* DataSource() const { return source_.get(); }
  vydmGridWnd* Grid() const { return grid_.get(); }

 private:
  void BuildDataSource();
  void SetFilter();
  void CreateGrid();
  void LayOut();
  void PrefillSelectedItems();
  void OnNumberChange();
  void RefreshSelectionList();
  // 1: the fetched row is left out (its number does not start with the key).
  int OnRowFetch(vydmCallbackInfo* info);
  void SaveState();
  CString FocusValue(const CString& column) const;

  vyTask* task_;
  bool onlyDualJobs_;
  vydmObjectManager objects_;
  vydmCallbackMgr callbacks_;
  vyFldCodeEditFormatter numberFormatter_;
  // The grid goes before its source.
  std::unique_ptr<vydmBufferedFileDataSource> source_;
  std::unique_ptr<vydmGridWnd> grid_;
  std::unique_ptr<ccSizer> sizer_;
  std::unique_ptr<vyPersistWindowState> windowState_;
  CString selectedItem_;
  CString selectedNumber_;
  CString selectedDescription_;
  CString selectedStatus_;
  CString lastFilter_;
  short conditionId_ = 0;
  bool stateSaved_ = false;
};
