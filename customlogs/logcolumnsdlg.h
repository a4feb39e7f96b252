// The column designer: where users add, name, format, reorder and delete
// the columns of one log.  It edits the design in memory and reports through
// its frame data whether the design (saved) or only the order (changed
// alone) must be stored; it never writes a file itself.
#pragma once

#include "ccledger/framedtemplates.h"
#include "customlogs/logcolumnformatwnd.h"
#include "customlogs/logpreviewgrid.h"
#include "customlogs/propertiesdlg.h"  // kColumnsDialog
#include "mfc/afxcmn.h"

#include <memory>
#include <vector>

class LogColumn;
class LogDesign;

class LogColumnsData {
 public:
  virtual ~LogColumnsData() = default;
  LogDesign* m_pDesign = nullptr;  // not owned
  bool m_bSaved = false;           // the columns changed: store the design
  bool m_bChanged = false;         // something changed; alone: only the order
  bool m_bUnsaved = false;         // in: the design holds changes a failed save did not store
  unsigned short m_nTaskId = 0;
};

// Control ids of the designer (dialog 202).
constexpr UINT kHeadingEdit = 1042;
constexpr UINT kFormatCombo = 1045;
constexpr UINT kHelpText = 1027;
constexpr UINT kSelectLeftButton = 1030;
constexpr UINT kSelectRightButton = 1031;
constexpr UINT kNewColumnButton = 1032;
constexpr UINT kDeleteColumnButton = 1033;
constexpr UINT kMoveLeftButton = 1048;
constexpr UINT kMoveRightButton = 1049;
constexpr UINT kColumnsOK = 1065;
constexpr UINT kPreviewGrid = 101;
constexpr UINT kFormatWindow = 102;
constexpr UINT kPreviewLabel = 1038;
// Posted to itself: close at once (the job-cost file could not be opened).
constexpr UINT kMsgCloseAtOnce = WM_USER + 15;
constexpr int kMaxLogColumns = 63;
constexpr int kWideLogCharacters = 350;

class LogColumnsDlg : public ccFramedDialog<LogColumnsData> {
 public:
  // Right-click menu commands.
  enum MenuCommand : UINT { kMenuNew = 1, kMenuDelete = 2, kMenuWhatsThis = 15 };

  LogColumnsDlg();
  ~LogColumnsDlg() override;

  bool CanClose() override;
  bool IsSizable() const override { return false; }
  bool AskBeforeClose() const override { return true; }
  bool GetMinimumSize(bool& inPixels, QSize& size) const override;
  bool GetWindowID(QString& id) const override;
  HWND GetFirstFocus() override { return m_HeadingEdit.GetSafeHwnd(); }
  void OnFrameActivate() override { m_bActive = true; }
  void OnFrameDeactivate() override { m_bActive = false; }
  void GetTitle(QString& title) const override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* message) override;

  // The commands of the buttons and the menu.
  void OnNew();
  void OnDelete();
  void OnMoveLeft();
  void OnMoveRight();
  void OnSelectLeft() { m_Preview.SelectPrevious(); }
  void OnSelectRight() { m_Preview.SelectNext(); }
  void OnFormatSelected();
  void OnGridContextMenu(const QPoint& screen);

  // The sum over the visible columns of the larger of heading length and
  // column width, in characters.
  int LogWidth() const;
  LogPreviewGrid& Preview() { return m_Preview; }
  LogColumnFormatWnd& FormatWindow() { return m_FormatWnd; }
  vyEdit& HeadingEdit() { return m_HeadingEdit; }
  CComboBox& FormatCombo() { return m_FormatCombo; }
  CRichEditCtrl& HelpText() { return m_HelpText; }
  const std::vector<int>& FormatCodes() const { return m_FormatCodes; }
  LogColumn* CurrentColumn() const { return m_pColumn; }
  unsigned short CurrentPosition() const { return m_nPosition; }
  bool IsModifiedFlag() const { return m_bModified; }
  bool IsMovedFlag() const { return m_bMoved; }
  bool IsNewLog() const { return m_bNewLog; }
  CWnd* Button(UINT id) const;

 private:
  void DetermineLookups();
  void CreateControls();
  void SetUpPreview();
  void SetUpFormatCombo();
  void Layout();
  void SetTabOrder();
  void UpdateButtons();
  void LoadPosition(int position);
  void ShowColumn();
  bool CommitCurrent();
  bool TakeColumnToMove();
  bool ValidateHeading();
  void ValidateControl(UINT id);
  void StorePage();
  void RefreshPreview();
  void CommitListPage();
  bool BeforeSelect(int position);
  // Saved answer of OK and of Yes in CanClose: commit, or the no-columns question.
  bool SaveAnswer();
  // SaveAnswer, left in the frame data as saved and changed.
  bool SaveAndReport();
  void ReturnFocus();
  void CloseFrame();
  int RealColumnCount() const { return m_Preview.ColumnCount() - 1; }
  bool IsBlankPosition() const { return m_nPosition == m_Preview.ColumnCount(); }
  bool PageModified() { return m_FormatWnd.IsModified(); }
  LogColumnType SelectedKind() const;
  void ShowKind(LogColumnType kind);

  vyEdit m_HeadingEdit;
  CComboBox m_FormatCombo;
  CRichEditCtrl m_HelpText;
  QString m_sHeading;
  std::unique_ptr<vyBmpButton> m_pSelectLeft;
  std::unique_ptr<vyBmpButton> m_pSelectRight;
  std::unique_ptr<vyBmpButton> m_pMoveLeft;
  std::unique_ptr<vyBmpButton> m_pMoveRight;
  std::unique_ptr<vyBmpButton> m_pDelete;
  std::unique_ptr<vyBmpButton> m_pNew;
  LogPreviewGrid m_Preview;
  LogColumnFormatWnd m_FormatWnd;

  LogDesign* m_pDesign = nullptr;
  unsigned short m_nPosition = 0;  // from 1; 0 = none
  LogColumn* m_pColumn = nullptr;
  bool m_bNewLog = false;
  bool m_bModified = false;
  bool m_bMoved = false;
  bool m_bActive = false;
  bool m_bLoading = false;
  UINT m_nValidatingControl = 0;
  bool m_bWideWarningArmed = false;
  bool m_bJobCost = false;
  bool m_bEquipment = false;
  bool m_bExtras = false;
  bool m_bCategories = false;
  bool m_bJobCostFileOpened = false;
  std::vector<int> m_FormatCodes;
};

using LogColumnsFrame = ccModalFrame<LogColumnsDlg, LogColumnsData>;
