// CCorrespondenceLogEntryDlgBase: the correspondence-log window.  The user
// picks a job; the entry grid lists its entries; the search panel, shown
// and hidden with the Search button, narrows them.  The window decides when
// the grid is loaded again and with which filter, keeps New, Delete and
// Search in step with the job and the user's entry right, and answers
// whether it may close while a grid row holds changes.  The control that
// hosts the window supplies the suite's services (the three getters).
#pragma once

#include "com/ptr.h"
#include "com/variant.h"
#include "mfc/afxframe.h"
#include "vydm/exchange.h"
#include "vydm/strformatter.h"
#include "vydm/vywin.h"

#include <QString>
#include <memory>
#include <optional>

class CCLEntryGrid;
class CCLSearchCtrl;
class ccSizer;
class ccSizerFactory;
class qzExtJobDBCombo;
class qzJobDBCombo;
class vyTask;
class vydmObjectManager;
namespace vyAuthInterfaces {
struct ISecurity;
}
namespace vyDataConnection {
struct IDataConnection;
}
namespace vyFactoryManager {
struct IFactoryManager;
}

// A bitmap button that stays pressed until it is clicked again.
class vyToggleBmpButton : public vyBmpButton {
 public:
  explicit vyToggleBmpButton(int textPosition = 0) : vyBmpButton(textPosition) {}
  BOOL Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id);
  bool IsToggled() const;
  void SetToggled(bool toggled);
};

class CCorrespondenceLogEntryDlgBase : public vyDialog {
 public:
  static constexpr UINT kTemplate = 1700;
  static constexpr UINT kJobLabel = 211;
  static constexpr UINT kSearchGroup = 202;
  static constexpr UINT kLine = 203;
  static constexpr UINT kJobSelector = 212;
  static constexpr UINT kSearch = 213;
  static constexpr UINT kSearchPanel = 214;
  static constexpr UINT kDelete = 215;
  static constexpr UINT kNew = 216;
  static constexpr UINT kGrid = 217;
  static constexpr UINT kClose = 8;
  static constexpr UINT kHelp = 9;
  // The job id before a job was taken.
  static constexpr char kUninitialized[] = "<uninitialized>";

  // `task` is the log window's task, which the job, contact and section
  // lists work for.
  CCorrespondenceLogEntryDlgBase(CWnd* parent, vyTask& task);
  ~CCorrespondenceLogEntryDlgBase() override;

  BOOL OnInitDialog() override;
  // Escape does not close the log window.
  void OnCancel() override {}
  // Return moves on as Tab does (in the grid, to the row's next cell), and
  // presses a button that holds the focus.
  BOOL PreTranslateMessage(MSG* message) override;

  // Focus on the job field; with `clearText` the field is emptied and the
  // window loses its job.
  virtual void ClearJob(bool clearText);
  virtual vyFactoryManager::IFactoryManager* GetFactoryManager() = 0;
  virtual vyDataConnection::IDataConnection* GetDataConnection() = 0;
  virtual vyAuthInterfaces::ISecurity* GetSecurity() = 0;
  virtual UINT GetMajorHelpId() const { return kTemplate; }

  // Whether the window may close now (a changed row asks first).
  virtual bool CanClose();
  // The control that gets the focus when the window is activated.
  CWnd* GetFocusControl();
  // The Close button: the hosting control closes when the window may.
  virtual void OnClose() {}
  virtual void UpdateButtons();
  virtual bool HasEntryRight();
  // Applies the job, the searched value and the conditions to the grid
  // (nothing when they are those applied last).
  virtual HRESULT RefreshEntries(long job, bool userSearch);
  // The job shown in the job field, as text; empty when none.
  virtual QString GetCurrentJobId();
  // The job field's job became another; false when the grid kept its row
  // and the old job was put back.
  virtual bool OnJobChanged();
  virtual void Relayout();

  // What the window holds, for those who drive it.
  CCLEntryGrid* Grid() const { return grid_.get(); }
  CCLSearchCtrl* SearchPanel() const { return panel_.get(); }
  qzJobDBCombo* JobCombo() const;
  const QString& CurrentJobId() const { return currentJobId_; }
  bool IsSearchShown() const { return searchShown_; }
  bool IsClosing() const { return closing_; }
  vyToggleBmpButton& SearchButton() { return search_; }
  void ToggleSearch();
  void NewEntry();
  void DeleteEntry();

 protected:
  virtual void CreateLayout();
  virtual void CreateControls();
  virtual void CreateJobSelector();
  virtual void CreateSearchPanel();
  virtual void CreateBitmapButton(vyBmpButton& button, UINT id, UINT bitmap, const QString& caption);
  virtual void CreateEntryGrid();
  virtual void HideSearchPanel();
  virtual void ShowSearchPanel();
  virtual void OnSearchPanelClosed();
  virtual void OnSearch(bool userSearch);
  virtual int OnJobValidate();
  void LayoutMargins(ccSizerFactory& factory);
  void LayoutJobRow(ccSizerFactory& factory);
  void LayoutLine(ccSizerFactory& factory);
  void LayoutSearchGroup(ccSizerFactory& factory);
  void LayoutButtonRow(ccSizerFactory& factory);
  void LayoutGrid(ccSizerFactory& factory);

 private:
  void StartUp();
  bool IsSameFilter(long job, const QString& column, const CComVariant& value, const QString& conditions) const;

  vyTask& task_;
  std::unique_ptr<ccSizer> mainSizer_;
  ccSizer* buttonRow_ = nullptr;
  ccSizer* line_ = nullptr;
  ccSizer* searchGroup_ = nullptr;
  bool searchShown_ = false;
  std::unique_ptr<vydmObjectManager> objects_;
  vydmDEXtoTemplType<QString> selectorValue_;
  std::unique_ptr<qzExtJobDBCombo> jobSelector_;
  std::unique_ptr<CCLSearchCtrl> panel_;
  std::unique_ptr<CCLEntryGrid> grid_;
  vyBmpButton new_{1};
  vyBmpButton delete_{1};
  vyToggleBmpButton search_{1};
  vyButton close_;
  vyButton help_;
  QString currentJobId_ = QString::fromLatin1(kUninitialized);
  long lastJob_ = -1;
  QString lastColumn_ = QString::fromLatin1(kUninitialized);
  CComVariant lastValue_;
  QString lastConditions_ = QString::fromLatin1(kUninitialized);
  bool closing_ = false;
  bool gridFocus_ = false;
  std::optional<bool> entryRight_;
};
