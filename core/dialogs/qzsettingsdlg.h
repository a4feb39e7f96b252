// The "QZ Settings" dialog: the module's company-wide options (the settings
// header of the master file) on a tab notebook of pages.  It opens the
// document and master files itself, creating them on first use; saving
// checks changed document forms against the report engine and detects a
// save by another user in between.
//
//   qzSettingsDlg dialog(&task);
//   if (dialog.OpenFiles() && dialog.ReadSettings()) dialog.DoModal();
//   if (dialog.UsePreferredJobChanged()) ...refresh the preferred job...
#pragma once

#include "core/dialogs/qzsettingsheader.h"
#include "mfc/afxframe.h"
#include "vycommon/controlfile.h"
#include "vycommon/datafile.h"

#include <memory>
#include <utility>
#include <vector>

class ccProgressDialog;
class ccSizer;
class hqmRCString;
class vyTabNotebook;
class vyTask;
class qzGeneralPage;
class qzSettingsDocFormsPage;
class qzSettingsChangeMgtPage;
class qzFieldReportPage;
struct qzSettingsSubscription;

constexpr UINT qzSettingsDialogId = 13013;
constexpr UINT qzSettingsNotebookId = 100;
// What the window's close box ends the dialog with.
constexpr int qzSettingsClosed = 8;

class qzSettingsDlg : public vyDialog {
 public:
  explicit qzSettingsDlg(vyTask* task);
  ~qzSettingsDlg() override;

  // Opens (or creates) the document file "QZD" and the master file "QZM";
  // false (after a message where one is due) when the dialog must not be
  // shown.  A new document file gets the first-use set-up.
  bool OpenFiles();
  // Reads the settings header; false after message 606.
  bool ReadSettings();
  // Whether the host should refresh the preferred job: "Use last <16>" was
  // clicked, or the master file was made by this dialog.
  bool UsePreferredJobChanged() const;

  // The values as read when the dialog opened (or reloaded).
  const qzSettingsValues& Values() const { return *m_values; }
  bool MasterFileCreated() const { return m_bMasterFileCreated; }
  // The pages (null before the window exists; the last two without job
  // cost) and the notebook.
  qzGeneralPage* GeneralPage() const { return m_pGeneralPage.get(); }
  qzSettingsDocFormsPage* DocFormsPage() const { return m_pDocFormsPage.get(); }
  qzSettingsChangeMgtPage* ChangeMgtPage() const { return m_pChangeMgtPage.get(); }
  qzFieldReportPage* FieldReportPage() const { return m_pFieldReportPage.get(); }
  vyTabNotebook* Notebook() const { return m_pNotebook.get(); }
  DWORD HelpContext() const { return m_nHelpContext; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnClose();
  void OnHelp();
  bool Save();
  // Checks the form of one control of a page (1 document forms, 2 change
  // management): true when the report engine accepts it.  `filled` is false
  // when `message` was prepared (an empty form, or a name the report engine
  // does not know) and true when the refusal was shown already.
  bool CheckDocumentField(int page, unsigned controlId, bool& filled, hqmRCString& message);
  void CreateSizers();
  void _UpdateProgress(short& done, short total, ccProgressDialog* progress);

  // First use of the module's data files.
  bool SubscribeCanDeleteToABTable();
  bool SubscribeCompatibilityToABTable();
  void UpdateCustomDescriptions();
  short _UpdateCustomDescriptionField(xcf_handle handle, short field, const CString& oldText, const CString& newText,
                                      bool* changed);

 private:
  bool Subscribe(const qzSettingsSubscription& subscription);
  long RegisterSubscription(const qzSettingsSubscription& subscription);
  // Closes a data file that this dialog has just created and deletes it, so
  // that the next opening finds it missing and sets it up again.
  void DiscardCreatedFile(const vyioFileSpec& spec);
  bool AnyPageModified() const;
  void LoadPages();
  void StorePages(qzSettingsValues& values) const;
  // The changed forms in order: page index and control id.
  std::vector<std::pair<int, unsigned>> ChangedForms() const;
  bool CheckChangedForms();
  // The refusal of a form field: the message and the help context of F1.
  void PrepareFormMessage(hqmRCString& message, UINT id, DWORD helpContext);
  bool ConflictsWithAnotherSave(const qzSettingsValues& stored) const;
  bool AskToSaveAnyway() const;
  void FocusField(int page, unsigned controlId);
  CWnd* PageWindow(int page) const;
  void ClearPageChanges();
  int OpenStandAlone(vyioDataFile& file, const QString& baseName, const QString& code) const;

  vyioFileManager m_fileManager;
  vyTask* m_pTask;
  std::unique_ptr<vyTabNotebook> m_pNotebook;
  std::unique_ptr<qzGeneralPage> m_pGeneralPage;
  std::unique_ptr<qzSettingsDocFormsPage> m_pDocFormsPage;
  std::unique_ptr<qzSettingsChangeMgtPage> m_pChangeMgtPage;
  std::unique_ptr<qzFieldReportPage> m_pFieldReportPage;
  bool m_bMasterFileCreated = false;
  bool m_bFilesOpen = false;
  bool m_bSettingsRead = false;
  std::unique_ptr<qzSettingsValues> m_values;
  std::unique_ptr<ccSizer> m_pSizer;
  bool m_bBusy = false;
  bool m_bJobCostInstalled = false;
  DWORD m_nHelpContext = 0;
};
