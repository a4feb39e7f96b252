// The "Standard <602I> Setup" task window: the master file's standard
// specification sections in a grid edited in place, beside a button bar
// (New, Find, Save, Revert, Delete, Close).  A new section is added on the
// new row at the bottom; a value already on file is refused.
#pragma once

#include "core/dialogs/qzcommonframeddata.h"
#include "core/dialogs/qzframeddlg.h"
#include "mfc/vytask.h"
#include "vycommon/datafile.h"
#include "vydm/bufferedfile.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"
#include "vydm/vywin.h"

#include <memory>

constexpr UINT kSpecSectSetupDialog = 901;
constexpr UINT kSpecSectSetupGrid = 902;
constexpr UINT kSpecSectValueEdit = 903;
constexpr UINT kSpecSectDescEdit = 904;
constexpr unsigned short kMasterFileProgramLock = 7010;

// The files, query and data source of the set-up grid.
class SpecSectData {
 public:
  explicit SpecSectData(qzCommonFramedData* frameData) : frameData_(frameData) {}
  virtual ~SpecSectData();
  SpecSectData(const SpecSectData&) = delete;
  SpecSectData& operator=(const SpecSectData&) = delete;

  // Opens the master file (once): false when it is missing (told to the
  // user), held by the program lock, or cannot be opened.
  bool Open();
  qzCommonFramedData* GetFramedData() const { return frameData_; }
  vyTask* GetTask() const { return task_; }
  vyioFileManager* GetFileManager() const { return files_.get(); }
  vydmQuery* GetQuery() const { return query_; }
  vydmBufferedFileDataSource* GetDataSource() const { return source_.get(); }

 private:
  bool OpenFiles();
  void CreateDataSource();

  qzCommonFramedData* frameData_;
  vyTask* task_ = nullptr;
  std::unique_ptr<vyioFileManager> files_;
  vydmObjectManager objects_;  // owns the query
  vydmQuery* query_ = nullptr;
  std::unique_ptr<vydmBufferedFileDataSource> source_;
  bool opened_ = false;
};

class qzSpecSectDlg : public vyDialog {
 public:
  static constexpr UINT IDD = kSpecSectSetupDialog;

  explicit qzSpecSectDlg(ccFramedDialog<qzCommonFramedData>* owner);
  ~qzSpecSectDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* message) override;
  // Enter does not end the content; Escape (IDCANCEL) takes back the cell's
  // edit, else reverts a changed row.
  void OnOK() override {}
  void OnCancel() override { RevertIfDirty(); }

  // ---- what the framed dialog asks
  bool CanClose();
  bool IsSizable() const { return true; }
  bool GetMinimumSize(bool& inPixels, QSize& size) const;
  bool GetWindowID(QString& id) const;
  HWND GetFirstFocus();
  void GetTitle(QString& title) const;
  bool SetButtonBar(CPressgateBase* bar);
  bool SetButtonCallbacks(CCommonPressgate* bar);
  // Whether the window could not open its data (it then is not shown).
  bool InitFailed() const { return initFailed_; }

  // ---- the bar's buttons
  void OnNew();
  void OnFind();
  void OnSave();
  void OnRevert();
  void OnDelete();
  // Escape in the content: drops the focus row's changes (asking first).
  void RevertIfDirty();

  vydmGridWnd* Grid() const { return grid_.get(); }
  SpecSectData* Data() const { return data_.get(); }
  CCommonPressgate* Bar() const { return bar_; }

 private:
  void CreateGrid();
  void SetRowCallbacks();
  void CreateSizers();
  void FillGrownWindow();
  QString Heading(int column) const;
  void ResetButtons();
  void EnableEditButtons(bool enable);
  bool SaveIfChanged();
  void FocusGrid();
  QString RowValue() const;
  // "<602> value", terminology replaced, for the save and revert questions.
  QString RowName() const;
  int OnRowStateChanged();
  int OnBeforeWriteRow();
  int OnRowRefresh();
  int OnBeforeDeleteRow();
  int OnBeforeRevertRow();
  void OnDestroy();

  ccFramedDialog<qzCommonFramedData>* owner_;
  std::unique_ptr<SpecSectData> data_;
  vydmCallbackMgr callbacks_;
  std::unique_ptr<vyEditFormatter> valueFormatter_;  // of the value's edit line
  std::unique_ptr<vydmGridWnd> grid_;
  CCommonPressgate* bar_ = nullptr;
  bool refocus_ = true;
  bool initFailed_ = false;
  bool destroyed_ = false;
};

using qzSpecSectFramedDlg = qzFramedDlg<qzSpecSectDlg, qzCommonFramedData>;
using qzSpecSectFrame = ccModelessFrame<qzSpecSectFramedDlg, qzCommonFramedData>;
