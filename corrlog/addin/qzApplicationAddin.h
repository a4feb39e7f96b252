// The part of every host add-in (Word, Excel, Outlook) that is the same: the
// door to the correspondence log, the "QZ Correspondence Log" bar with its
// job combo and "Add to Log" button, the job list behind the combo, login,
// the entry form, saving, and the messages for the log's error codes.
#pragma once

#include "IqzCorrLog.h"
#include "qzSinkContainer.h"

#include "office/office.h"

#include <QString>

#include <vector>

inline constexpr char kLogBarName[] = "QZ Correspondence Log";
inline constexpr char kOldLogBarName[] = "QZ Correspondence Logs";
inline constexpr char kLogButtonTag[] = "QZLogButton";
inline constexpr char kSelectJob[] = "Select Job";
inline constexpr char kClickToStart[] = "Click [Add to Log] to start Brackwater logging";
inline constexpr long kJobComboMinWidth = 175;
inline constexpr HRESULT kEntryNotValid = static_cast<HRESULT>(0x80440343);

// Bar states: the add-in hid the bar, the user closed it, it is shown.
enum BarState : int { kBarHiddenByAddin = 0, kBarClosedByUser = 1, kBarShown = 2 };

// One job of the combo: its id, its place in the combo (from 1) and its text.
struct JobEntry {
  long jobID = 0;
  long comboIndex = 0;
  QString text;
};

class qzApplicationAddin : public qzSinkContainer {
 public:
  // `captionId`: the add-in string holding the button caption; `barHiddenValue`:
  // the toolbar setting that records a bar the user closed.
  qzApplicationAddin(UINT captionId, const char* barHiddenValue);
  ~qzApplicationAddin() override;

  virtual HRESULT OnConnection(IDispatch* application);
  virtual HRESULT OnDisconnection();
  virtual HRESULT _FillJobCombo(office::CommandBarControl* combo, bool reload);
  virtual HRESULT _GetCommandBars(office::CommandBars** bars) = 0;
  virtual HRESULT _SetBarVisibility(office::CommandBars* bars, const QString& barName, bool hide);
  virtual HRESULT _SetBarVisibility(const QString& barName, bool hide);
  virtual HRESULT _UpdateJobCombo(office::CommandBarControl* combo, long logID);
  virtual double _GetHostVersion() { return 0.0; }

  bool FindBrackwaterBar(const QString& barName, office::CommandBars* bars, office::CommandBar** bar);
  HRESULT _FindJobCombo(office::CommandBars* bars, office::CommandBarControl** combo);
  HRESULT _CreateToolbar(const QString& barName, office::CommandBars* bars, office::CommandBarControl** button,
                         office::CommandBarControl** combo, bool* created, bool temporary);
  HRESULT _RemoveBrackwaterBar(office::CommandBars* bars);
  void _RemoveOldBrackwaterBars(office::CommandBars* bars);

  void _LoadBarState();
  void _SaveBarState();
  void _SyncBarState();

  HRESULT _Login(const QString& suggestedDataFolder, bool ownerWindow);
  bool _DisplayLogEntryDialog(long* logID, bool ownerWindow);
  HRESULT SaveLogEntry(long logID, QString* validationText);
  void _DisplayErrorMessage(long error, bool ownerWindow, const QString& itemWord = {});
  bool _EntryMatches(ICorrLogEntry* entry, long jobID, long entryType);

  int BarState() const { return barState_; }
  const std::vector<JobEntry>& Jobs() const { return jobs_; }

 protected:
  // The button caption, the cached job of `jobID` (or null).
  QString Caption() const;
  const JobEntry* FindJob(long jobID) const;
  void AppendJob(long jobID, long comboIndex, const QString& text);
  // Writes "Exception in <where>" to the event log.
  static void ReportException(const char* where);

  UINT captionId_;
  QString barHiddenValue_;
  CComPtr<IqzCorrLog> corrLog_;
  bool loggedIn_ = false;
  bool buttonConnected_ = false;

 private:
  HRESULT CreateCorrLog();
  HRESULT FillFromJobList();
  HRESULT ShowSaveNotice();
  void ApplyVisibilityRule(office::CommandBar* bar);

  std::vector<JobEntry> jobs_;
  QString saveNoticeTitle_;
  QString saveNoticeText_;
  HMODULE phrasebank_ = nullptr;
  bool loadedPhrasebank_ = false;
  int barState_ = kBarHiddenByAddin;
};

// Message `id` of Phrasebank (when it is loaded), at most 1023 characters.
QString PhrasebankMessage(UINT id);

// Asks Phrasebank message `messageId` with Yes and No; the button pressed
// (IDYES 6), 0 when it could not be asked.
short AskYesNo(UINT messageId);

// Shows the message of a log error code through Letterview's message service;
// error 0 shows nothing.  `itemWord` fills message 1705 ("document" when
// empty) and follows the text of error 17.
void DisplayErrorMessage(long error, const QString& itemWord);
