// The job field's check when it loses the focus.

#include "core/lookups/qzjobdbcombo.h"
#include "core/lookups/qzjobtext.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitekept.h"
#include "core/suite/qzsuitemanager.h"
#include "hqm/customdescriptions.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "suite/dataaccess/vyValidationFailure.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyJobSetup.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"

#include <QApplication>

using namespace qzjobtext;

namespace {

constexpr short kRlsHidden = 21;
constexpr long kAddJobRight = 4010;
constexpr short kAskFirst = -1;
constexpr HRESULT kGoAhead = 0;
constexpr long kValidationFailureNumber = 1;
constexpr short kFlagOn = 1;
constexpr short kFlagOff = 0;

// The entry type with the company's descriptions and initial capitals.
QString EntryTypeText(const QString& entryType) { return vyString::InitCaps(vyString::ReplaceCustomDescriptions(entryType)); }

// The plural of an entry type, by its last word: "Entry" gives "Entries",
// "Change Order" "Change Orders", "Punch List Box" "Punch List Boxes".
QString PluralOf(const QString& text) {
  const auto endsWith = [&text](const char* end) { return text.endsWith(QLatin1String(end), Qt::CaseInsensitive); };
  // A vowel before the "y" keeps it: "Entry" gives "Entries", but "Survey" falls through to the
  // last rule and gives "Surveys". The size test keeps the look at the letter before the last
  // inside the text.
  if (text.size() > 1 && endsWith("y") && !QStringLiteral("aeiou").contains(text.at(text.size() - 2).toLower()))
    return text.chopped(1) + (text.back().isUpper() ? QStringLiteral("IES") : QStringLiteral("ies"));
  // The ending follows the case of the last letter, so "BOX" gives "BOXES" and "Box" gives
  // "Boxes".
  for (const char* end : {"s", "x", "z", "ch", "sh"})
    if (endsWith(end)) return text + (text.back().isUpper() ? QStringLiteral("ES") : QStringLiteral("es"));
  return text.isEmpty() ? text : text + (text.back().isUpper() ? u'S' : u's');
}

// The job-cost file and valid-job object that the checks of every job field
// share, released by _ClearAllHandlers (or the next check that needs them),
// and where the suite ends.
struct JobCostHandlers {
  std::unique_ptr<vyioDataFile> file;
  CComPtr<Costrail::IJcValidJob2> validJob;
  void Clear() {
    // The object was given the number of the open file, so it is released before the file goes.
    validJob.Release();
    file.reset();
  }
};

JobCostHandlers& SharedHandlers() {
  static qzSuiteKept<JobCostHandlers> handlers;
  return handlers.Get();
}

}  // namespace

void qzJobDBCombo::_ClearAllHandlers() { SharedHandlers().Clear(); }

// The message's own id also serves as its help number. An empty second text adds no replacement,
// so messages with one placeholder can leave it out.
int qzJobDBCombo::ShowMessage(UINT id, UINT style, const QString& first, const QString& second) {
  hqmRCString message("Phrasebank");
  message.AddString(id);
  message.AddReplacement(first);
  if (!second.isEmpty()) message.AddReplacement(second);
  return message.DisplayWithHelp(style, kMessageJobHelpMajor, static_cast<int>(id));
}

// Decides in three steps: an empty field is settled by required_ alone, a text that matches no job
// is refused or quick added, and a job found goes through CheckFoundJob. With a text in the field,
// Accept or Refuse comes last, because both move the search that the checks before them read from.
int qzJobDBCombo::OnJobComboLoseFocus(vydmCallbackInfo* info, bool updatePreferred, CString entryType) {
  const CString text = ControlText().trimmed();
  if (text.isEmpty()) {
    if (!required_) return kJobAccepted;
    hqmRCString message("Phrasebank");
    message.AddString(kMessageJobRequired);
    (void)message.Display(hqmStyleOK);
    QApplication::beep();
    return kJobRefused;
  }
  CString number;
  // When nothing is found, number has still been filled in by the search by number, and both
  // branches below rely on it. It stays empty when the name matched, where nobody reads it.
  if (!FindEntry(text, number)) {
    if (!allowQuickAdd_) return RefuseMissingJob(text, number);
    return QuickAddJob(text, number) == kJobAccepted ? Accept(updatePreferred) : Refuse();
  }
  return CheckFoundJob(info, text, entryType) == kJobAccepted ? Accept(updatePreferred) : Refuse();
}

// By name (unless only numbers are shown), else by number: the number in
// parentheses, or the whole text when it is one.  A number may have all of
// its 12 characters, counted without the punctuation of its format.
bool qzJobDBCombo::FindEntry(const CString& text, CString& number) {
  if (!numberOnly_ && SearchBy(kByName, kJNAME, text)) return true;
  number = GetJobNumberFromControl(text);
  if (number.isEmpty()) number = text;
  const CString stored = qzjobtext::UnformatNumber(number);
  // A text with nothing left once the punctuation is gone is not searched for, so an empty key
  // never reaches the number index.
  return !stored.isEmpty() && SearchBy(kByNumber, kJNUM, stored);
}

short qzJobDBCombo::RlsStatus() {
  // Starts at 0 so that a call which leaves it alone is not taken for a hidden job.
  short status = 0;
  (void)xio_rls_status(GetDataBuffer()->File().FileNum(), kRlsFileMode, &status);
  return status;
}

int qzJobDBCombo::RefuseMissingJob(const CString& text, const CString& number) {
  // The tests run from left to right and stop at the first that fails: without RLS neither the
  // job's existence nor the status is asked for. All three must hold before the user is told that
  // security hides the job; otherwise it is reported as not on file.
  if (UsingRLS() && !JobExistsInQZ(number) && RlsStatus() == kRlsHidden) {
    (void)ShowMessage(kMessageJobHiddenBySecurity, hqmStyleOK, text);
  } else {
    (void)ShowMessage(kMessageJobNotOnFile, hqmStyleOK, text);
  }
  return Refuse();
}

// Adds the typed job through the job setup object and succeeds only when the new job can then be
// found in the search. A missing right, a failed call, a "no" from the user or an empty new name
// all end in kJobRefused; only the missing right shows a message from here.
int qzJobDBCombo::QuickAddJob(const CString& text, const CString& number) {
  CComPtr<ISecurity> security;
  VARIANT_BOOL allowed = VARIANT_FALSE;
  // Every link must succeed and the answer must be VARIANT_TRUE, so a missing security manager or
  // a failed call counts as no right.
  const bool rightHeld =
      qzVYOrmoSuiteManager::GetSecurityManager(security) == S_OK && security &&
      security->HasAccess(CComBSTR(QStringLiteral("QZ:%1").arg(kAddJobRight)), CComBSTR(QStringLiteral("XS_TASK")),
                          &allowed) == S_OK &&
      allowed == VARIANT_TRUE;
  if (!rightHeld) {
    (void)ShowMessage(kMessageNoRightToAddJob, hqmStyleOK, text);
    return kJobRefused;
  }
  CComPtr<Costrail::IJobSetup> setup;
  if (CoCreateInstance(Costrail::CLSID_JobSetup, nullptr, CLSCTX_ALL, IIDOf<Costrail::IJobSetup>,
                       reinterpret_cast<void**>(&setup)) != S_OK ||
      !setup) {
    return kJobRefused;
  }
  short ask = 0;
  // The order matters: number, description, task and control are put in before Prepare, and only
  // then is the object asked whether it can go ahead and whether to ask first. The first call that
  // fails stops the rest. Without a task, 0 is passed as its id.
  const bool prepared =
      setup->put_JobNumber(CComBSTR(qzjobtext::UnformatNumber(number))) == S_OK &&
      setup->put_Description(CComBSTR(GetDescriptionFromControl(text))) == S_OK &&
      setup->put_TaskID(static_cast<short>(Task() ? Task()->ID() : 0)) == S_OK &&
      setup->put_ControlID(ControlId()) == S_OK && setup->Prepare() == S_OK && setup->CanSetUp() == kGoAhead &&
      SUCCEEDED(setup->get_AskFirst(&ask));
  if (!prepared) return kJobRefused;
  if (ask == kAskFirst) {
    hqmRCString message("Phrasebank");
    message.AddString(kMessageAddJobAsk);
    message.AddReplacement(text);
    if (message.DisplayWithHelp(hqmStyleYesNo, kMessageJobHelpMajor, kMessageAddJobAsk) != hqmAnswerYes) {
      return kJobRefused;
    }
  }
  // The two calls bracket the modal window. The closing one comes before the result is looked at,
  // so that no early return can skip it.
  TaskWindowLookup::PreModalDialogCall(nullptr, TaskWindowLookup::GetTopmostAppWindow());
  const HRESULT shown = setup->SetUpJob();
  TaskWindowLookup::PostModalDialogCall();
  CComBSTR name;
  if (shown != S_OK || setup->get_NewName(&name) != S_OK || name.ToQString().isEmpty()) return kJobRefused;
  // The search was filled before the job existed, so it is queried again before the new job is
  // looked up. The lookup uses the name the setup reports, which need not be the text typed.
  search_->Requery();
  return SearchBy(kByName, kJNAME, name.ToQString()) ? kJobAccepted : kJobRefused;
}

// Reads the row FindEntry left the search on, so nothing may move the search in between. The tests
// run from dual to change order method to closed, and the first that refuses is the only one the
// user hears about.
int qzJobDBCombo::CheckFoundJob(vydmCallbackInfo* info, const CString& text, const CString& entryType) {
  const bool usesModuleMethod = qzjobtext::IsYes(SearchValue(kJCOMETH));
  const bool dual = qzjobtext::IsYes(SearchValue(kJDUAL));
  if (showOnlyDualJobs_ && !dual) {
    (void)ShowMessage(kMessageJobNotDual, hqmStyleOK, EntryTypeText(entryType));
    return kJobRefused;
  }
  if (requireNewCOMethod_ && !usesModuleMethod) {
    CComPtr<IValidationFailure> failure;
    (void)CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, IIDOf<IValidationFailure>,
                           reinterpret_cast<void**>(&failure));
    if (failure) (void)failure->put_Code(kValidationFailureNumber);
    // The caller's callback takes the place of the message box only when it is set, its flag is 1
    // and the failure object could be made. The job is refused either way.
    if (validationFailureCallBack_ && validationFailureFlag_ == 1 && failure) {
      validationFailureCallBack_(info, failure);
    } else {
      (void)ShowMessage(kMessageJobNotModuleCOMethod, hqmStyleOK, text);
    }
    return kJobRefused;
  }
  if (qzjobtext::IsClosedStatus(SearchValue(kJSTATUS))) return CheckClosedJob(text, entryType);
  return kJobAccepted;
}

// Job costing checks the job first when it is there; whether it is or not, a
// closed job is never taken without the user being told: refused when the
// company prohibits closed jobs, else taken only when the user says so.
int qzJobDBCombo::CheckClosedJob(const CString& text, const CString& entryType) {
  // Gives no result back: the outcome below rests on the company's setting and the user's answer
  // alone.
  CheckWithJobCost();
  bool prohibited = false;
  // A setting that cannot be read counts as not prohibited, so the user is asked instead of being
  // refused outright.
  if (qzJCControls::ProhibitClosedJobs(&prohibited) != S_OK) prohibited = false;
  // The type is worded before it is made plural, so the ending fits the company's own word:
  // "change order" becomes "Change Order", then "Change Orders".
  const QString entries = PluralOf(EntryTypeText(entryType));
  int result = kJobAccepted;
  if (prohibited) {
    (void)ShowMessage(kMessageClosedJobProhibited, hqmStyleOK, text, entries);
    result = kJobRefused;
  } else if (ShowMessage(kMessageClosedJobAsk, hqmStyleYesNo, text, entries) == hqmAnswerNo) {
    result = kJobRefused;
  }
  // Repaints the window above the parent, or the parent itself when it has none; without a parent
  // nothing is repainted.
  CWnd* holder = Parent() && Parent()->GetParent() ? Parent()->GetParent() : Parent();
  if (holder) holder->Invalidate();
  return result;
}

void qzJobDBCombo::CheckWithJobCost() {
  JobCostHandlers& handlers = SharedHandlers();
  // Whatever an earlier check left is dropped first, so a file that cannot be opened leaves both
  // handlers empty, not a stale pair.
  handlers.Clear();
  auto file = std::make_unique<vyioDataFile>();
  if (file->OpenPrenamed(QStringLiteral("JCM")) != vyioStatus::Success) return;
  // The shared handlers take the file over, so it stays open after this method returns, as long as
  // the object that is given its number.
  handlers.file = std::move(file);
  if (CoCreateInstance(Costrail::CLSID_JcValidJob, nullptr, CLSCTX_INPROC_SERVER, IIDOf<Costrail::IJcValidJob2>,
                       reinterpret_cast<void**>(&handlers.validJob)) != S_OK ||
      !handlers.validJob) {
    return;
  }
  (void)handlers.validJob->put_FlagA(kFlagOn);
  (void)handlers.validJob->put_FlagC(kFlagOff);
  (void)handlers.validJob->put_FlagB(kFlagOff);
  (void)handlers.validJob->CheckJob(handlers.file->FileNum(), CComBSTR(SearchValue(kJNUM)));
}

int qzJobDBCombo::Refuse() {
  // Puts the search back on the id index, since the lookups by name and number change it.
  if (search_) (void)search_->SetCurrentIndex(kById);
  return kJobRefused;
}

int qzJobDBCombo::Accept(bool updatePreferred) {
  // All three values are copied before the preferred job, the text or the search is touched, as
  // they come from the search's current row.
  const CString id = SearchValue(kJID);
  const CString number = SearchValue(kJNUM);
  const CString description = SearchValue(kJDESC);
  // Without an id there is no job to show or to prefer, so the text stays as typed.
  if (id.isEmpty()) return kJobAccepted;
  if (updatePreferred && preferredJob_) {
    preferredJob_->UpdatePreferredJob(id.toLong(), description, number);
    SetPrefillValue();
  }
  // The typed text gives way to the full display name. The search by id that follows leaves the
  // search on this job and on the id index, whichever index found it.
  ShowText(GenerateDisplayName(description, number));
  (void)SearchBy(kById, kJID, id);
  return kJobAccepted;
}
