// The "Find Spec Section" dialog: the standard specification sections of
// the master file in a grid, one picked (single selection: its value) or
// several ("value;description" texts).  Its size and place and the grid's
// column widths are kept from one use to the next.
#pragma once

#include "mfc/afxframe.h"
#include "mfc/afxstr.h"
#include "mfc/vytask.h"
#include "vydm/bufferedfile.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"
#include "vydm/windowstate.h"

#include <memory>
#include <vector>

class ccSizer;

constexpr UINT kSpecSectFindDialog = 905;
constexpr UINT kSpecSectFindGrid = 906;
constexpr UINT kSpecSectValueColumn = 907;
constexpr UINT kSpecSectDescColumn = 908;
constexpr UINT kSpecSectMultiHelp = 909;

class SpecSectFindDlg : public vyDialog {
 public:
  SpecSectFindDlg(vyTask* task, CWnd* parent, bool multiple);
  ~SpecSectFindDlg() override;

  // The value to preselect (before DoModal).
  void SetSelectedItem(const CString& value) { selectedItem_ = value; }
  // Single selection's result after OK ("" when no row was chosen).
  CString GetSelectedItem() const { return selectedItem_; }
  // Multiple selection's result: one "value;description" per chosen row.
  void GetMultiSelectedItems(std::vector<CString>& items) const;

  // Runs the dialog from this library's own template.
  INT_PTR DoModal() override;

  vydmBufferedFileDataSource* DataSource() const { return source_.get(); }
  vydmGridWnd* Grid() const { return grid_.get(); }
  // The smallest size the window takes, in pixels.
  static QSize MinimumSize() { return {400, 250}; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* message) override;

 private:
  void CreateDataSource();
  void CreateControls();
  void CreateSizers();
  void AddColumn(unsigned int id, const CString& field, CString label, unsigned long style);
  void PrefillSelectedItems();
  void _SaveMultiSelectedItems();
  // A double click on the grid at a point: OK when it is on a row.
  int OnSelListDblClick(const QPoint& point);
  void OnDestroy();

  vyTask* task_;
  vydmObjectManager objects_;
  std::unique_ptr<vydmBufferedFileDataSource> source_;
  std::unique_ptr<vydmGridWnd> grid_;  // after its source: goes first
  std::unique_ptr<ccSizer> sizer_;
  std::unique_ptr<vyPersistWindowState> windowState_;
  CString selectedItem_;
  const CString caption_ = QStringLiteral("Find Spec Section");
  const CString keyColumn_ = QStringLiteral("SSVALUE");
  bool multiple_;
  std::vector<CString> selectedItems_;
  bool destroyed_ = false;
};
