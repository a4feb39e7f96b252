/*
 * Holds what the Word, Excel and Outlook add-ins share: the link to qzCorrLog, the log bar with
 * its button and job combo, login, saving and the message boxes. OnConnection makes the qzCorrLog
 * object, then takes the login state from it and the bar state from the registry; the bar and
 * combo methods go by these. jobs_ caches the job list, and each entry's comboIndex is that job's
 * line in the combo, so the two must change in step. Check throws on a failed call, so code using
 * it runs under a try block or GuardedResult, or leaves the catching to its caller.
 */
#include "qzApplicationAddin.h"

#include "AddinCall.h"
#include "AddinSettings.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "corrlog/view/Letterview_i.h"
#include "suite/vySaveNotice.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"

#include <algorithm>
#include <array>

using office::CommandBar;
using office::CommandBarControl;
using office::CommandBars;

namespace {

constexpr UINT kButtonTooltip = 101;
constexpr UINT kComboCaption = 103;
constexpr UINT kComboTooltip = 104;
constexpr UINT kSaveNoticeTitle = 8007;
constexpr UINT kSaveNoticeText = 1717;
constexpr int kNoticeMaxLength = 260;
constexpr int kMessageMaxLength = 1024;
constexpr long kSaveNoticeKind = 2;
constexpr double kBarAlwaysShownVersion = 12.0;

QString Latin(const char* text) { return QString::fromLatin1(text); }

QString TextOf(HMODULE module, UINT id, int max) {
  // LoadStringW takes a null module to mean the running program and would read that program's
  // strings instead.
  if (!module) return {};
  std::vector<WCHAR> buffer(static_cast<std::size_t>(max), 0);
  const int length = LoadStringW(module, id, buffer.data(), max);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

// The add-in runs inside an Office program, so its own module is found from the address of a
// function in it; the process's main module would be the host.
QString AddinString(UINT id) {
  return TextOf(GetModuleHandleFromAddress(reinterpret_cast<const void*>(&AddinString)), id, kNoticeMaxLength);
}

long WidthFor(qsizetype length) { return std::max<long>(6 * static_cast<long>(length), kJobComboMinWidth); }

bool IsVisible(CommandBar* bar) {
  VARIANT_BOOL visible = VARIANT_FALSE;
  Check(bar->get_Visible(&visible));
  return visible != VARIANT_FALSE;
}

QString BarName(CommandBar* bar) {
  CComBSTR name;
  Check(bar->get_Name(&name));
  return name.ToQString();
}

long ItemCount(CommandBarControl* combo) {
  long count = 0;
  Check(combo->get_ListCount(&count));
  return count;
}

// One row of the message table: the text's id, its style and its help id.
struct ErrorMessage {
  UINT textId;
  unsigned short style;
  unsigned short helpId;
};

ErrorMessage MessageFor(long error) {
  constexpr unsigned short kError = 16;
  constexpr unsigned short kWarning = 48;
  switch (error) {
    case qzError_CREATE_SECURITY:
    case qzError_TOOLBAR_SECURITY: return {1701, kError, 1701};
    case qzError_FILE_SECURITY: return {1702, kError, 1702};
    case qzError_FILE_COMPATIBLE: return {1703, kError, 1703};
    case qzError_DELETED: return {1705, kError, 1705};
    case qzError_NO_JOBS: return {1706, kError, 1706};
    case qzError_READ_ONLY: return {1720, kError, 0};
    case qzError_WORDMAIL: return {1716, kError, 1716};
    case qzError_FILE_NOT_FOUND: return {1722, kError, 0};
    case qzError_EMAIL_DRAFT: return {1723, kWarning, 0};
    case qzError_DOC_INPLACE: return {1726, kError, 0};
    case qzError_EMAIL_FORMAT: return {1724, kWarning, 0};
    // The one text id here that is read from this module and not from Phrasebank;
    // DisplayErrorMessage adds the item word to it.
    case qzError_VALIDATION_ERROR: return {233, kError, 0};
    case qzError_PATH_TOO_LONG: return {1727, kError, 0};
    default: return {1704, kError, 1704};  // 5, 6, 7 and every code beyond the table
  }
}

constexpr unsigned short kMessageHelpMajor = 605;
constexpr unsigned short kYesNoQuestion = 36;  // Yes and No, with the question mark

}  // namespace

// Returns 0, which is neither Yes nor No, when the message object cannot be made, so a caller has
// to test for the answer it needs.
short AskYesNo(UINT messageId) {
  CComPtr<IDisplayAFXMessage> messages;
  if (FAILED(CoCreateInstance(CLSID_DisplayAFXMessage, nullptr, CLSCTX_ALL, &messages)) || !messages) return 0;
  short answer = 0;
  (void)messages->ShowMessage(CComBSTR(PhrasebankMessage(messageId)), kYesNoQuestion, 0, 0, &answer);
  return answer;
}

// Looks Phrasebank up but does not load it: the text is empty unless the library is already in the
// process, which the qzApplicationAddin constructor tries to bring about.
QString PhrasebankMessage(UINT id) { return TextOf(GetModuleHandleA("Phrasebank"), id, kMessageMaxLength); }

void DisplayErrorMessage(long error, const QString& itemWord) {
  if (error == qzError_SUCCESS) return;
  try {
    const ErrorMessage message = MessageFor(error);
    QString text;
    if (error == qzError_VALIDATION_ERROR) {
      text = (AddinString(message.textId) + itemWord).left(kMessageMaxLength - 1);
    } else {
      text = PhrasebankMessage(message.textId);
      // Message 1705 names the item; its stored text has no place for it.
      if (error == qzError_DELETED) text.replace(QStringLiteral("%s"), itemWord.isEmpty() ? QStringLiteral("document") : itemWord);
    }
    CComPtr<IDisplayAFXMessage> messages;
    if (FAILED(CoCreateInstance(CLSID_DisplayAFXMessage, nullptr, CLSCTX_ALL, &messages)) || !messages) return;
    short answer = 0;
    (void)messages->ShowMessage(CComBSTR(text), message.style, kMessageHelpMajor, message.helpId, &answer);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in Letterhook.dll DisplayErrorMessage()"));
  }
}

// ---------------------------------------------------------------------------

qzApplicationAddin::qzApplicationAddin(UINT captionId, const char* barHiddenValue)
    : captionId_(captionId), barHiddenValue_(Latin(barHiddenValue)) {
  // GetModuleHandleA adds no reference to a library that is already loaded, while LoadLibraryA
  // does. loadedPhrasebank_ keeps the two apart so that the destructor frees only a reference
  // taken here.
  phrasebank_ = GetModuleHandleA("Phrasebank");
  if (!phrasebank_) {
    phrasebank_ = LoadLibraryA("Phrasebank");
    loadedPhrasebank_ = phrasebank_ != nullptr;
  }
  saveNoticeTitle_ = TextOf(phrasebank_, kSaveNoticeTitle, kNoticeMaxLength);
  saveNoticeText_ = TextOf(phrasebank_, kSaveNoticeText, kNoticeMaxLength);
}

qzApplicationAddin::~qzApplicationAddin() {
  corrLog_.Release();
  if (loadedPhrasebank_) FreeLibrary(phrasebank_);
}

void qzApplicationAddin::ReportException(const char* where) {
  ReportEventLog(QStringLiteral("Exception in ") + QLatin1String(where));
}

QString qzApplicationAddin::Caption() const { return AddinString(captionId_); }

// The pointer goes into jobs_, so it holds only until the list is next cleared or extended.
const JobEntry* qzApplicationAddin::FindJob(long jobID) const {
  const auto found = std::find_if(jobs_.begin(), jobs_.end(), [jobID](const JobEntry& job) { return job.jobID == jobID; });
  return found == jobs_.end() ? nullptr : &*found;
}

void qzApplicationAddin::AppendJob(long jobID, long comboIndex, const QString& text) {
  jobs_.push_back({jobID, comboIndex, text});
}

HRESULT qzApplicationAddin::CreateCorrLog() {
  // Released first, so that a failure below leaves corrLog_ null, which _Login, SaveLogEntry and
  // FillFromJobList test for.
  corrLog_.Release();
  CLSID clsid{};
  const HRESULT hr = CLSIDFromProgID(Latin(kCorrLogProgId), &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &corrLog_);
}

HRESULT qzApplicationAddin::OnConnection(IDispatch*) {
  return GuardedResult("qzApplicationAddin::OnConnection", [&](HRESULT& last) {
    last = CreateCorrLog();
    if (FAILED(last)) return;
    long count = 0;
    Check(corrLog_->get_LoginCount(&count));
    loggedIn_ = count > 0;
    _LoadBarState();
  });
}

HRESULT qzApplicationAddin::OnDisconnection() {
  corrLog_.Release();
  UnadviseAll();
  return S_OK;
}

// ---------------------------------------------------------------------------
// The bar.

bool qzApplicationAddin::FindBrackwaterBar(const QString& barName, CommandBars* bars, CommandBar** bar) {
  *bar = nullptr;
  try {
    long count = 0;
    Check(bars->get_Count(&count));
    // Bars are numbered from 1. The walk starts at the last one, so of several bars with the same
    // name the one with the highest number is returned.
    for (long index = count; index >= 1; --index) {
      CComPtr<CommandBar> candidate;
      Check(bars->get_Item(index, &candidate));
      if (BarName(candidate) == barName) {
        *bar = candidate.Detach();
        return true;
      }
    }
  } catch (...) {
    ReportException("qzApplicationAddin::FindBrackwaterBar");
  }
  return false;
}

// E_FAIL means that no log bar was found. A bar without a dropdown still gives S_OK with a null
// combo, so callers must test the pointer as well.
HRESULT qzApplicationAddin::_FindJobCombo(CommandBars* bars, CommandBarControl** combo) {
  *combo = nullptr;
  CComPtr<CommandBar> bar;
  if (!FindBrackwaterBar(Latin(kLogBarName), bars, &bar)) return E_FAIL;
  (void)bar->FindControl(office::msoControlDropdown, nullptr, combo);
  return S_OK;
}

HRESULT qzApplicationAddin::_RemoveBrackwaterBar(CommandBars* bars) {
  GuardedResult("qzApplicationAddin::_RemoveBrackwaterBar", [&](HRESULT&) {
    long count = 0;
    Check(bars->get_Count(&count));
    for (long index = 1; index <= count; ++index) {
      CComPtr<CommandBar> bar;
      Check(bars->get_Item(index, &bar));
      if (BarName(bar) == Latin(kLogBarName)) {
        Check(bar->Delete());
        // Deleting renumbers the bars after this one, so count and index no longer hold and the
        // walk stops here.
        return;
      }
    }
  });
  return S_OK;
}

void qzApplicationAddin::_RemoveOldBrackwaterBars(CommandBars* bars) {
  CComPtr<CommandBar> bar;
  while (FindBrackwaterBar(Latin(kOldLogBarName), bars, &bar)) {
    // A bar that cannot be deleted would be found again on every pass, so the loop has to end
    // here.
    if (FAILED(bar->Delete())) return;
    // FindBrackwaterBar starts by writing null through the pointer; without this release the
    // deleted bar's reference would be lost.
    bar.Release();
  }
}

// Hides a bar the user closed when the host is older than version 12, and shows it otherwise: with
// kBarClosedByUser, 11.0 hides it and 12.0 shows it.
void qzApplicationAddin::ApplyVisibilityRule(CommandBar* bar) {
  if (barState_ == kBarClosedByUser && _GetHostVersion() < kBarAlwaysShownVersion) {
    Check(bar->put_Visible(VARIANT_FALSE));
  } else if (!IsVisible(bar)) {
    Check(bar->put_Visible(VARIANT_TRUE));
  }
}

// Reuses the named bar when both its button and its combo are found, and builds a new one
// otherwise. The new controls stay in local pointers until they are set up, so a failure while
// building leaves both outputs null.
HRESULT qzApplicationAddin::_CreateToolbar(const QString& barName, CommandBars* bars, CommandBarControl** button,
                                           CommandBarControl** combo, bool* created, bool temporary) {
  return GuardedResult("qzApplicationAddin::_CreateToolbar", [&](HRESULT& last) {
    *button = nullptr;
    *combo = nullptr;
    const VARIANT_BOOL temp = temporary ? VARIANT_TRUE : VARIANT_FALSE;
    CComPtr<CommandBar> bar;
    if (FindBrackwaterBar(barName, bars, &bar)) {
      if (!IsVisible(bar)) Check(bar->put_Visible(VARIANT_TRUE));
      CComPtr<CommandBarControl> foundButton, foundCombo;
      (void)bar->FindControl(office::msoControlButton, CComBSTR(Latin(kLogButtonTag)), &foundButton);
      (void)bar->FindControl(office::msoControlDropdown, nullptr, &foundCombo);
      if (foundButton && foundCombo) {
        *button = foundButton.Detach();
        *combo = foundCombo.Detach();
        last = _FillJobCombo(*combo, true);
        *created = false;
        ApplyVisibilityRule(bar);
        return;
      }
      _RemoveBrackwaterBar(bars);
      bar.Release();
    }
    Check(bars->Add(CComBSTR(barName), 1, temp, &bar));
    CComPtr<CommandBarControl> newButton, newCombo;
    Check(bar->AddControl(office::msoControlButton, temp, &newButton));
    // The tag is what FindControl looks for when the bar is met again; the combo needs none, being
    // found by its dropdown type.
    Check(newButton->put_Tag(CComBSTR(Latin(kLogButtonTag))));
    Check(newButton->put_Style(office::msoButtonIconAndCaption));
    VARIANT_BOOL visible = VARIANT_FALSE;
    Check(newButton->get_Visible(&visible));
    if (visible == VARIANT_FALSE) Check(newButton->put_Visible(VARIANT_TRUE));
    Check(newButton->put_Caption(CComBSTR(Caption())));
    Check(newButton->put_Enabled(VARIANT_TRUE));
    Check(newButton->put_TooltipText(CComBSTR(AddinString(kButtonTooltip))));
    Check(bar->AddControl(office::msoControlDropdown, temp, &newCombo));
    Check(newCombo->put_BeginGroup(VARIANT_TRUE));
    Check(newCombo->put_Enabled(VARIANT_TRUE));
    Check(newCombo->put_Caption(CComBSTR(AddinString(kComboCaption))));
    Check(newCombo->put_TooltipText(CComBSTR(AddinString(kComboTooltip))));
    Check(newCombo->put_Width(kJobComboMinWidth));
    *button = newButton.Detach();
    *combo = newCombo.Detach();
    last = _FillJobCombo(*combo, true);
    ApplyVisibilityRule(bar);
    *created = true;
    // The bar itself is complete, so a job list that could not be loaded does not make the
    // creation fail; the combo is then empty until a later fill.
    last = S_OK;
  });
}

// ---------------------------------------------------------------------------
// Bar state.

namespace {

// The toolbar settings key, opened for reading and writing; null when it
// cannot be.
class ToolbarSettings {
 public:
  ToolbarSettings() {
    if (RegCreateKeyEx(HKEY_CURRENT_USER, Latin(kToolbarSettingsKey), &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~ToolbarSettings() {
    if (key_) RegCloseKey(key_);
  }
  ToolbarSettings(const ToolbarSettings&) = delete;
  ToolbarSettings& operator=(const ToolbarSettings&) = delete;
  HKEY Key() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

void qzApplicationAddin::_LoadBarState() {
  ToolbarSettings settings;
  if (!settings.Key()) return;
  DWORD type = 0;
  DWORD hidden = 0;
  QString text;
  if (RegQueryValueEx(settings.Key(), barHiddenValue_, &type, &text, &hidden) != ERROR_SUCCESS) hidden = 0;
  barState_ = hidden != 0 ? kBarClosedByUser : kBarShown;
}

void qzApplicationAddin::_SaveBarState() {
  ToolbarSettings settings;
  if (!settings.Key()) return;
  // Only the user's closing is kept. kBarHiddenByAddin is stored as 0, so the next _LoadBarState
  // takes the bar as shown.
  RegSetValueEx(settings.Key(), barHiddenValue_, static_cast<DWORD>(barState_ == kBarClosedByUser ? 1 : 0));
}

// Brings barState_ in line with what the user did to the bar. The add-in marks its own hiding in
// barState_, so an invisible bar still marked kBarShown is taken as closed by the user, and a
// visible one marked closed or hidden as opened again.
void qzApplicationAddin::_SyncBarState() {
  try {
    CComPtr<CommandBars> bars;
    Check(_GetCommandBars(&bars));
    CComPtr<CommandBar> bar;
    if (!FindBrackwaterBar(Latin(kLogBarName), bars, &bar)) return;
    const bool visible = IsVisible(bar);
    if (!visible && barState_ == kBarShown) barState_ = kBarClosedByUser;
    else if (visible && (barState_ == kBarClosedByUser || barState_ == kBarHiddenByAddin)) barState_ = kBarShown;
  } catch (...) {
    ReportException("qzApplicationAddin::_SyncBarState");
  }
}

HRESULT qzApplicationAddin::_SetBarVisibility(CommandBars* bars, const QString& barName, bool hide) {
  CComPtr<CommandBar> bar;
  if (!FindBrackwaterBar(barName, bars, &bar)) return S_OK;
  if (hide) {
    // A bar already invisible keeps its state, so a user's closing is not turned into
    // kBarHiddenByAddin and undone by the next show.
    if (IsVisible(bar)) {
      // Marks the hiding as the add-in's own; otherwise _SyncBarState would take it for the user's
      // closing, and a later show before version 12 would do nothing.
      barState_ = kBarHiddenByAddin;
      Check(bar->put_Visible(VARIANT_FALSE));
    }
    return S_OK;
  }
  if (barState_ == kBarClosedByUser && _GetHostVersion() < kBarAlwaysShownVersion) return S_OK;
  barState_ = kBarShown;
  if (!IsVisible(bar)) Check(bar->put_Visible(VARIANT_TRUE));
  return S_OK;
}

HRESULT qzApplicationAddin::_SetBarVisibility(const QString& barName, bool hide) {
  CComPtr<CommandBars> bars;
  const HRESULT hr = _GetCommandBars(&bars);
  if (FAILED(hr)) return hr;
  return _SetBarVisibility(bars, barName, hide);
}

// ---------------------------------------------------------------------------
// The job combo.

HRESULT qzApplicationAddin::FillFromJobList() {
  if (!corrLog_) {
    ReportEventLog(QStringLiteral("qzApplicationAddin::_FillJobCombo failed to get corrlog obj!"));
    return E_FAIL;
  }
  // Cleared before the list is fetched, so after a failed GetJobs jobs_ is empty and the next
  // _FillJobCombo loads it again even without reload.
  jobs_.clear();
  CComPtr<vyComUtils::IPairCollection> list;
  HRESULT hr = corrLog_->GetJobs(&list);
  if (FAILED(hr) || !list) {
    ReportEventLog(QStringLiteral("qzApplicationAddin::_FillJobCombo failed to get job list from QZ."));
    return FAILED(hr) ? hr : E_FAIL;
  }
  long count = 0;
  Check(list->get_Count(&count));
  for (long i = 0; i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    Check(list->Item(CComVariant(i), &pair));
    CComBSTR key;
    CComVariant value, valueText;
    Check(pair->get_Key(&key));
    Check(pair->get_Value(&value));
    Check(VariantChangeType(&valueText, &value, 0, VT_BSTR));
    jobs_.push_back({key.ToQString().toLong(), i + 2, QStringFromBSTR(valueText.bstrVal)});
  }
  return hr;
}

HRESULT qzApplicationAddin::_FillJobCombo(CommandBarControl* combo, bool reload) {
  return GuardedResult("qzApplicationAddin::_FillJobCombo", [&](HRESULT& last) {
    Check(combo->put_Enabled(VARIANT_TRUE));
    Check(combo->Clear());
    if (!loggedIn_) {
      const QString prompt = Latin(kClickToStart);
      Check(combo->AddItem(CComBSTR(prompt)));
      Check(combo->put_Width(WidthFor(prompt.size())));
      Check(combo->put_ListIndex(1));
      Check(combo->put_Enabled(VARIANT_FALSE));
      return;
    }
    qsizetype longest = Latin(kSelectJob).size();
    const bool reloading = reload || jobs_.empty();
    if (reloading) {
      last = FillFromJobList();
      // The combo stays empty here; _UpdateJobCombo takes an empty combo as the sign of an earlier
      // error and fills it again.
      if (FAILED(last)) return;
    }
    Check(combo->AddItem(CComBSTR(Latin(kSelectJob))));
    for (const JobEntry& job : jobs_) {
      Check(combo->AddItem(CComBSTR(job.text)));
      longest = std::max(longest, job.text.size());
    }
    Check(combo->put_Width(reloading ? WidthFor(longest) : kJobComboMinWidth));
    Check(combo->put_ListIndex(1));
  });
}

// Selects the job of the given log entry, or the first line for lid_Invalid or when logged out.
// The job is looked for in jobs_, then in a fresh list, then by its name alone. Failures are only
// logged, so S_OK does not tell that the job was found.
HRESULT qzApplicationAddin::_UpdateJobCombo(CommandBarControl* combo, long logID) {
  bool wasEnabled = false;
  try {
    VARIANT_BOOL enabled = VARIANT_FALSE;
    Check(combo->get_Enabled(&enabled));
    wasEnabled = enabled != VARIANT_FALSE;
    Check(combo->put_Enabled(VARIANT_TRUE));
    if (ItemCount(combo) == 0) {
      ReportEventLog(QStringLiteral("qzApplicationAddin::_UpdateJobCombo recovering from error, filling combo."));
      _FillJobCombo(combo, false);
    }
    Check(combo->put_ListIndex(1));
    if (logID == lid_Invalid || !loggedIn_) {
      Check(combo->put_Enabled(wasEnabled ? VARIANT_TRUE : VARIANT_FALSE));
      return S_OK;
    }
    CComPtr<ICorrLogEntry> entry;
    if (FAILED(corrLog_->GetLogEntry(logID, &entry)) || !entry) return S_OK;
    LONG jobID = 0;
    Check(entry->get_JobID(&jobID));
    if (const JobEntry* job = FindJob(jobID)) {
      // jobs_ can reach further than this combo, for instance when a job was appended while
      // another combo was being updated; the combo is then refilled from jobs_.
      if (job->comboIndex > ItemCount(combo)) {
        // Without reload on purpose: reloading would clear jobs_ and leave `job` dangling. The job
        // was found in jobs_, so the list is not empty and no reload is forced.
        _FillJobCombo(combo, false);
        wasEnabled = true;
      }
      if (job->comboIndex > ItemCount(combo)) {
        ReportEventLog(QStringLiteral("qzApplicationAddin::_UpdateJobCombo failed to fill job combo."));
        throw AddinCallFailed(E_FAIL);
      }
      Check(combo->put_ListIndex(job->comboIndex));
    } else {
      _FillJobCombo(combo, true);
      if (loggedIn_) wasEnabled = true;
      if (const JobEntry* listed = FindJob(jobID)) {
        if (listed->comboIndex > ItemCount(combo)) {
          ReportEventLog(QStringLiteral("qzApplicationAddin::_UpdateJobCombo failed to fill combo from job list."));
          throw AddinCallFailed(E_FAIL);
        }
        Check(combo->put_ListIndex(listed->comboIndex));
      } else {
        CComBSTR name;
        (void)corrLog_->GetJobName(jobID, &name);
        if (name.ToQString().isEmpty()) {
          ReportEventLog(QStringLiteral("qzApplicationAddin::_UpdateJobCombo failed to find closed job"));
          throw AddinCallFailed(E_FAIL);
        }
        const long index = ItemCount(combo) + 1;
        AppendJob(jobID, index, name.ToQString());
        Check(combo->AddItem(name));
        Check(combo->put_ListIndex(index));
      }
    }
  } catch (...) {
    ReportEventLog(QStringLiteral("exception in qzApplicationAddin::_UpdateJobCombo"));
  }
  (void)combo->put_Enabled(wasEnabled ? VARIANT_TRUE : VARIANT_FALSE);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Login, the entry form, saving and messages.

HRESULT qzApplicationAddin::_Login(const QString& suggestedDataFolder, bool) {
  return GuardedResult("qzApplicationAddin::_Login", [&](HRESULT& last) {
    if (!corrLog_) {
      last = CreateCorrLog();
      if (FAILED(last)) return;
    }
    if (loggedIn_) return;
    long error = qzError_SUCCESS;
    try {
      last = corrLog_->Login(CComBSTR(suggestedDataFolder), &error);
    } catch (...) {
      last = E_FAIL;
    }
    // Success needs both a good result and no error code. A cancelled login shows no message and
    // keeps the result Login gave; any other failure is logged out and returned as E_FAIL. Its
    // message step shows nothing if the error code is still qzError_SUCCESS.
    if (SUCCEEDED(last) && error == qzError_SUCCESS) {
      loggedIn_ = true;
    } else if (error != qzError_CANCEL) {
      _DisplayErrorMessage(error, false);
      (void)corrLog_->Logout();
      last = E_FAIL;
    }
  });
}

bool qzApplicationAddin::_DisplayLogEntryDialog(long* logID, bool) {
  if (!corrLog_) return false;
  VARIANT_BOOL ok = VARIANT_FALSE;
  long useError = qzError_SUCCESS;
  if (FAILED(corrLog_->DisplayLogEntryDialog(logID, &ok, &useError))) ok = VARIANT_FALSE;
  if (useError != qzError_SUCCESS) _DisplayErrorMessage(useError, false);
  return ok == VARIANT_TRUE;
}

HRESULT qzApplicationAddin::ShowSaveNotice() {
  CComPtr<ISaveNotice> notice;
  const HRESULT hr = CoCreateInstance(CLSID_SaveNotice, nullptr, CLSCTX_ALL, &notice);
  if (FAILED(hr)) return hr;
  // SaveLogEntry calls this after the entry is stored, so a notice that cannot be shown is only
  // logged; the result tells just whether the notice object was made.
  if (FAILED(notice->Show(CComBSTR(saveNoticeTitle_), CComBSTR(saveNoticeText_), kSaveNoticeKind)))
    ReportException("qzApplicationAddin::SaveLogEntry");
  return hr;
}

HRESULT qzApplicationAddin::SaveLogEntry(long logID, QString* validationText) {
  return GuardedResult("qzApplicationAddin::SaveLogEntry", [&](HRESULT& last) {
    CComPtr<ICorrLogEntry> entry;
    last = corrLog_ ? corrLog_->GetLogEntry(logID, &entry) : E_FAIL;
    if (FAILED(last) || !entry) {
      ReportException("qzApplicationAddin::SaveLogEntry");
      return;
    }
    long error = qzError_SUCCESS;
    CComBSTR validation;
    last = corrLog_->SaveLogEntry(logID, &error, &validation);
    // Handed over before the result is tested, so the caller gets the validation text of a failed
    // save too.
    if (validationText) *validationText = validation.ToQString();
    if (FAILED(last)) return;
    last = ShowSaveNotice();
  });
}

void qzApplicationAddin::_DisplayErrorMessage(long error, bool, const QString& itemWord) {
  try {
    DisplayErrorMessage(error, itemWord);
  } catch (...) {
    ReportException("qzApplicationAddin::_DisplayErrorMessage");
  }
}

// An entry that cannot be read counts as no match.
bool qzApplicationAddin::_EntryMatches(ICorrLogEntry* entry, long jobID, long entryType) {
  try {
    LONG type = 0;
    LONG job = 0;
    Check(entry->get_EntryType(&type));
    Check(entry->get_JobID(&job));
    return type == entryType && job == jobID;
  } catch (...) {
    ReportException("qzApplicationAddin::_EntryMatches");
    return false;
  }
}
