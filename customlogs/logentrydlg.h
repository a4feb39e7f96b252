// The entry window of one custom log: the user picks a job and reads,
// adds, changes and deletes that job's entries in a grid whose columns are
// the log's design, each edited by the control of its column's kind.
#pragma once

#include "ccledger/framedtemplates.h"
#include "mfc/vytask.h"
#include "vycommon/datafile.h"
#include "vydm/exchange.h"
#include "vydm/vywin.h"

#include <memory>
#include <utility>
#include <vector>

class DataFileManagerHelper;
class LogColumn;
class LogDesign;
class LogEntryDataSource;
class LogManager;
class ccSizer;
class qzContactComboDataSet;
class qzContactDBCombo;
class qzDBCategoryCombo;
class qzDBCommitmentCombo;
class qzDBCostCodeCombo;
class qzDBEquipmentCombo;
class qzDBExtraCombo;
class qzExtJobDBCombo;
class qzJobDBCombo;
class qzSpecSectionDBCombo;
class vydmGridWnd;
class vydmQuery;
class vydmObjectManager;
class vyButton;

constexpr UINT kLogEntryDialog = 1;
constexpr UINT kLogEntryJobLabel = 1013;
constexpr UINT kLogEntryGrid = 1014;
constexpr UINT kLogEntryJobSelector = 1015;
constexpr UINT kLogEntryNew = 1017;
constexpr UINT kLogEntryDelete = 1018;
constexpr UINT kLogEntryPrint = 1019;
constexpr UINT kLogEntryClose = 8;
constexpr UINT kLogEntryHelp = 9;
// The attachments column's control.
constexpr UINT kLogEntryAttachments = 100;

class LogEntryDlg : public ccFramedDialog<vyTask> {
 public:
  static constexpr UINT IDD = kLogEntryDialog;
  // Until a job is applied.
  static const QString kUninitialized;

  LogEntryDlg();
  ~LogEntryDlg() override;

  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override {}
  bool CanClose() override;
  bool IsSizable() const override { return false; }
  bool AskBeforeClose() const override { return true; }
  bool GetMinimumSize(bool& inPixels, QSize& size) const override;
  bool GetWindowID(QString& id) const override;
  HWND GetFirstFocus() override;
  void GetTitle(QString& title) const override;

  bool OpenLog();
  bool SetJob(const QString& jobNumber, const QString& jobId);
  void UpdateButtons();
  void GoToFirstColumn();
  void SyncCostCodeExtras();
  void OnNew();
  void OnDelete();
  void OnPrint();
  void FocusJobSelector();
  // The focus to the grid's active cell, into its editor.
  void FocusGridCell();

  // ---- what the rows' checks and the tests read
  const QString& LogName() const { return m_sLogName; }
  bool OpenFailed() const { return m_bOpenFailed; }
  const QString& JobNumber() const { return m_sJobNumber; }
  const QString& JobId() const { return m_sJobId; }
  const QString& JobIdColumn() const { return m_sJobIdColumn; }
  const QString& EntryIdColumn() const { return m_sEntryIdColumn; }
  LogDesign* Design() const { return m_pDesign; }
  LogEntryDataSource* DataSource() const { return m_pDataSource.get(); }
  vydmGridWnd* Grid() const { return m_pGrid; }
  qzJobDBCombo* JobCombo() const { return m_pJobCombo; }
  qzExtJobDBCombo* JobSelector() const { return m_pJobSelector.get(); }
  const std::vector<QString>& ContactColumnNames() const { return m_ContactColumnNames; }
  const std::vector<std::pair<qzDBExtraCombo*, qzDBCostCodeCombo*>>& ExtraCostCodePairs() const {
    return m_ExtraCostCodePairs;
  }
  const std::vector<qzDBCommitmentCombo*>& CommitmentCombos() const { return m_CommitmentCombos; }
  const std::vector<qzDBCategoryCombo*>& CategoryCombos() const { return m_CategoryCombos; }
  CButton* NewButton() const;
  CButton* DeleteButton() const;
  CButton* PrintButton() const;
  CButton* CloseButton() const;
  CButton* HelpButton() const;
  unsigned short TaskId() const;
  DataFileManagerHelper* FileManagerHelper() const { return m_pFileManagerHelper.get(); }
  const vyioDataFile& JobCostFile() const { return m_JobCostFile; }

  // ---- the grid's columns
  void AddGridColumns();
  // The control of one design column; nothing for a kind outside 1 to 15.
  void AddColumnControl(LogColumn* column, bool previousWasExtra);
  // The extra width of a Category column, from its data and heading widths.
  static int CategoryExtraWidth(int defaultWidth, int labelLength);

  // ---- call-backs (0: carry on)
  int OnJobChanged(vydmCallbackInfo* info);
  int OnJobSelectorLoseFocus(vydmCallbackInfo* info);
  int OnRowRefresh(vydmCallbackInfo* info);
  int OnRowStateChanged(vydmCallbackInfo* info);
  int OnAttachments(vydmCallbackInfo* info);
  int OnCommitmentLoseFocus(vydmCallbackInfo* info);
  int OnExtraLoseFocus(vydmCallbackInfo* info);
  int OnCostCodeLoseFocus(vydmCallbackInfo* info);
  int OnExtraChanged(vydmCallbackInfo* info);
  // A date, number, time or phone cell is left only with what its column
  // holds, or nothing, in it.
  int OnTypedCellLoseFocus(vydmCallbackInfo* info);
  // Whether the active cell's field holds what its column can store (told
  // to the user when not); a row is written only then.
  bool ActiveCellIsReadable() const;

  // The document manager's texts for an entry's attachments: where what is
  // filed for it goes, and how it is found again.
  QString AttachmentsSendToXml(const QString& entryId, const QString& dataFolderId, const QString& companyName) const;
  static QString AttachmentsQueryXml(const QString& entryId, const QString& dataFolderId);

 private:
  long InitDataFileManager();
  bool OpenJobCostFile();
  bool CreateDataSource();
  void CreateControls();
  void CreateButtons();
  void CreateSizers();
  void UpdateSize();
  void SizeFrameOnFirstOpen();
  void OnDestroy();
  void ApplyJobToLookups();
  void FailOpen();
  bool FocusArrived(CWnd& button);

  std::unique_ptr<LogManager> m_pLogManager;
  LogDesign* m_pDesign = nullptr;
  std::unique_ptr<ccSizer> m_pSizer;
  std::unique_ptr<vydmObjectManager> m_pObjectManager;
  vydmQuery* m_pQuery = nullptr;  // the object manager's
  std::unique_ptr<LogEntryDataSource> m_pDataSource;
  std::unique_ptr<vydmCallbackMgr> m_pCallbacks;
  std::unique_ptr<qzExtJobDBCombo> m_pJobSelector;
  qzJobDBCombo* m_pJobCombo = nullptr;
  vydmGridWnd* m_pGrid = nullptr;  // owned through m_pGridOwner
  std::unique_ptr<vydmGridWnd> m_pGridOwner;
  std::vector<std::unique_ptr<qzSpecSectionDBCombo>> m_SpecSectionCombos;
  std::vector<std::unique_ptr<qzDBEquipmentCombo>> m_EquipmentCombos;
  std::unique_ptr<qzContactComboDataSet> m_pContactDataSet;
  std::vector<std::unique_ptr<qzContactDBCombo>> m_ContactCombos;
  std::vector<QString> m_ContactColumnNames;
  std::vector<qzDBCommitmentCombo*> m_CommitmentCombos;
  std::vector<std::pair<qzDBExtraCombo*, qzDBCostCodeCombo*>> m_ExtraCostCodePairs;
  std::vector<qzDBCategoryCombo*> m_CategoryCombos;
  std::vector<std::unique_ptr<vydmDEXBase>> m_Exchanges;        // the lookups' proxies
  std::vector<std::unique_ptr<vyEditFormatter>> m_Formatters;  // of the edit lines
  QString m_sLogName;
  vydmDEXtoTemplType<QString> m_JobSelectorValue;
  QString m_sJobNumber;
  QString m_sJobId;
  short m_nRangeFilter = 0;
  QString m_sJobIdColumn;
  QString m_sEntryIdColumn;
  std::unique_ptr<vyBmpButton> m_pNew;
  std::unique_ptr<vyBmpButton> m_pDelete;
  std::unique_ptr<vyBmpButton> m_pPrint;
  std::unique_ptr<vyButton> m_pClose;
  std::unique_ptr<vyButton> m_pHelp;
  // A cell is checked when the focus leaves the grid, but for Delete and
  // Help (the super targets).
  vyEditValidator m_validator;
  std::unique_ptr<vyChildFocusWatch> m_pFocusWatch;
  vyioDataFile m_MasterFile;
  vyioDataFile m_JobCostFile;
  vyioDataFile m_EquipmentFile;
  std::unique_ptr<DataFileManagerHelper> m_pFileManagerHelper;
  bool m_bOpenFailed = false;
  bool m_bJobCostInstalled = false;
  bool m_bEquipmentInstalled = false;
  bool m_bExtrasTracked = false;
  bool m_bCategoriesUsed = false;
};

using LogEntryFrame = ccModelessFrame<LogEntryDlg, vyTask>;
