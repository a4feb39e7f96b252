/*
 * Runs a job field on two sources over the master file: the drop-down list, which SetFilter may
 * narrow, and search_, which gets no condition and serves the look-ups by id, number or name.
 * InitializeCombo makes both ready while the control is built, so the look-ups need a built
 * control. An id comes in through SetComboValue, which turns it into text; text goes back through
 * SynchSearchDataSource, which puts search_ on the job shown before the getters read its columns.
 * Look-ups move search_, so a value read from it holds only until the next search.
 */
#include "core/lookups/qzjobdbcombo.h"

#include "core/fieldcoreconstants.h"
#include "core/lookups/findjobdlg.h"
#include "core/lookups/qzjobtext.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "vycommon/conditions.h"
#include "vycommon/xio.h"

#include <QLineEdit>

using namespace qzjobtext;

namespace {

// Notification codes for the high word of WM_COMMAND's wParam, with the control id in the low
// word: control 120 and code 9 give 0x00090078.
constexpr WORD kSelectionChanged = 1;
constexpr WORD kSelectionAccepted = 9;

}  // namespace

// ---- qzJobProxy

qzJobProxy::qzJobProxy(vydmDataSource* source, unsigned short column) : LookupDex(source, column) {
  SetNotFoundValue(QStringLiteral("<Deleted Job>"));
}

// Call this after the combo's control is built: search_ does not exist before, and the look-up
// source would be null. The source is set first because the column setters resolve their names
// against it. The combo owns that source, so it must outlive the look-ups made here.
void qzJobProxy::SetJobCombo(qzJobDBCombo* combo) {
  combo_ = combo;
  SetLookupDatasource(combo ? combo->SearchDataSource() : nullptr);
  SetLookupColumn(kJID);
  SetDisplayColumn(kJNAME);
}

// ---- qzJobDBCombo

qzJobDBCombo::qzJobDBCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs, vyTask& task,
                           vydmObjectManager* objects, int listIndex, unsigned long style, vydmDEXProxy* exchange)
    : qzDBComboBase(parent, id, attribs, task, MasterSpec(), kJobTable,
                    QStringLiteral("JNAME,JDESC,JNUM,JID,JCOMETH:JNAME"), objects, QStringLiteral("JobQuery"),
                    listIndex, style, exchange ? *exchange : vydmDEXProxy(nullptr, -1)),
      preferredJob_(qzPreferredJob::Instance()),
      proxy_(exchange),
      numberFormatter_(qzjobtext::kJobNumberKind, 0) {}

// The condition is taken off the list before it is ended, so the list is not left holding an ended
// handle. Id 0 means SetFilter made none.
qzJobDBCombo::~qzJobDBCombo() {
  if (conditionId_ != 0) {
    if (GetDataBuffer()) (void)GetDataBuffer()->DetachCondition(conditionId_);
    (void)xc_term_conditions(conditionId_, true);
  }
}

vydmDBComboBox* qzJobDBCombo::ConstructDBCombo() {
  vydmDBComboBox* combo = qzDBComboBase::ConstructDBCombo();
  combo->ImplControl()->SetDisplayColumn(kJNAME);
  InitializeCombo(combo);
  return combo;
}

// Set the options before this call: numberOnly_ picks the column and formatter here, and SetFilter
// reads the closed and dual options while the combo is initialized.
vydmDBComboBox* qzJobDBCombo::ConstructDBComboForGrid(qzCommonControlProxy* proxy, unsigned int buttonId) {
  BuildDataSource();
  vydmGridWnd* grid = BuildDropDownGrid(nullptr);
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  auto combo = std::make_unique<qzDBSingleButtonComboBase>(factory, Parent(), ControlId(), Attributes(), proxy, grid,
                                                           ComboStyle(), buttonId);
  // The callback holds this object's pointer, and the formatter below is a member of it, so the
  // object must live as long as the control uses them.
  combo->SetOnButtonClickCallBack([this](int) { OnListButtonClick(); });
  combo->ImplControl()->SetDisplayColumn(numberOnly_ ? kJNUM : kJNAME);
  combo->SetFormatter(numberOnly_ ? &numberFormatter_ : nullptr);
  // Ownership moves here and leaves the local pointer null, hence GetQZDBCombo() from this point
  // on.
  AdoptControl(nullptr, std::move(combo));
  InitializeCombo(GetQZDBCombo());
  return GetQZDBCombo();
}

// Applied to the list and to the search source alike, so that both read the master file under the
// same policy. Nothing is set when record-level security is off for the file.
void qzJobDBCombo::SetMasterFilePolicy(const vydmBufferedFileDataSource& source) {
  const short fileNum = source.File().FileNum();
  if (xio_rls_get_enabled_state(fileNum, kRlsFileMode) != 0) (void)xio_rls_set_file_policy(fileNum, RLS_AUTH_FILE);
}

// Only the list is filtered. The search source stays without a condition, so that a closed job's
// id or number is still found and can be told from an unknown one.
void qzJobDBCombo::InitializeCombo(vydmDBComboBox*) {
  SetMasterFilePolicy(*GetDataBuffer());
  GetDataBuffer()->SetAutoNewRow(false);
  SetFilter();
  BuildSearchDataSource();
  SetPrefillValue();
}

// Joins the restrictions with AND: with closed jobs hidden and only dual jobs wanted, a row needs
// a status other than closed and JDUAL equal to 1. With closed jobs shown and no dual restriction
// there is nothing to filter, and no condition is made.
void qzJobDBCombo::SetFilter() {
  if (showClosedJob_ && !showOnlyDualJobs_) return;
  xc_init_def setup;
  setup.commandId = static_cast<short>(Task() ? Task()->ID() : 0);
  setup.fileNum = GetDataBuffer()->File().FileNum();
  setup.table = kJobTable;
  conditionId_ = xc_init_conditions(setup, true);
  if (conditionId_ != 0) {
    vyioConditionList conditions;
    if (!showClosedJob_) {
      conditions.Add(vyioConditionList(kJobTable, kJSTATUS, XC_NE, vyioValue::FromInteger(JobData::JobStatusClosed)),
                     XC_AND);
    }
    if (showOnlyDualJobs_) {
      conditions.Add(vyioConditionList(kJobTable, kJDUAL, XC_EQ, vyioValue::FromInteger(1)), XC_AND);
    }
    (void)xc_put_conditions(conditionId_, conditions);
    (void)GetDataBuffer()->AttachCondition(conditionId_);
  }
  // The row in focus may not meet the new condition, so the list starts without one.
  GetDataBuffer()->SetFocus(kNoRow, 0, true);
}

void qzJobDBCombo::BuildSearchDataSource() {
  // The query is looked for under two names before one is built, so an existing definition in the
  // object manager is used again.
  vydmQuery* query = Objects()->FindQuery(QStringLiteral("JobComboQuery"));
  if (!query) query = Objects()->FindQuery(QStringLiteral("JobSearchDataSource"));
  if (!query) {
    query = Objects()->NewQuery(QStringLiteral("JobSearchDataSource"));
    query->SetRoot(Objects()->Table(MasterSpec().Code(), kJobTable), MasterSpec(), kById, 0);
    query->Root()->SetStyle(1);
    // SearchValue reads its columns from this query, so a check on a further job column needs that
    // column added here.
    for (const QString& column : {kJID, kJNUM, kJDESC, kJNAME, kJSTATUS, kJCOMETH, kJDUAL}) {
      query->Root()->AddColumn(new vydmTableColumnQueryColumn(column, 1));
    }
  }
  // A source of its own gives look-ups their own position: they do not move the drop-down list.
  search_ = std::make_unique<vydmBufferedFileDataSource>(query, Task(), Files());
  search_->SetAutoNewRow(false);
  SetMasterFilePolicy(*search_);
}

// Gives new rows the preferred job's id as the default of the bound column, for example "57" for
// job 57. Without a proxy, or with a source that is not a buffered file source, new rows get no
// default from here.
void qzJobDBCombo::SetPrefillValue() {
  if (!preferredJob_ || !preferredJob_->UsePrefill() || !proxy_) return;
  vydmDataSource* source = proxy_->Source();
  if (!dynamic_cast<vydmBufferedFileDataSource*>(source)) return;
  source->SetDefault(proxy_->Column(), QString::number(preferredJob_->JobIndex()));
  source->SetNeedNewRowPrefills(true);
}

bool qzJobDBCombo::SearchBy(short index, const QString& column, const QString& value) {
  // The master file could not be opened when the field was made: it is
  // tried again at each look-up, so that the field finds its jobs once the
  // file can be read.
  if (search_ && !search_->HasFileCursor()) (void)search_->OpenAgain();
  if (!search_ || !search_->SetCurrentIndex(index)) return false;
  // FindGE stops at the first row at or after the value, so the final comparison decides. With
  // numbers 1001 and 1010 on file, a search for 1005 lands on 1010 and returns false, with the
  // source left on 1010; callers must go by the result, not by the row.
  const int place = search_->IndexForColumn(column);
  search_->ClearFindValues();
  search_->SetFindValue(place, value);
  const bool found = search_->FindGE();
  // Cleared again so that this value does not stay behind as a key for a later find.
  search_->ClearFindValues();
  return found && search_->ColValue(place).compare(value, Qt::CaseInsensitive) == 0;
}

// Gives an empty text when no row is in focus, which the callers take as "no job".
CString qzJobDBCombo::SearchValue(const QString& column) const {
  return search_ && search_->HasFocusRow() ? search_->ColValue(search_->IndexForColumn(column)) : QString();
}

CString qzJobDBCombo::ControlText() const { return GetQZDBCombo() ? GetQZDBCombo()->CtrlValue() : QString(); }

void qzJobDBCombo::ShowText(const QString& text) {
  if (GetQZDBCombo()) GetQZDBCombo()->SetText(text);
}

void qzJobDBCombo::SetComboValue(CString jobId) {
  const bool found = SearchBy(kById, kJID, jobId);
  if (!found && !jobId.isEmpty() && search_->Unread()) return;  // no answer: "no such job" would clear the field
  search_->SetRowChanged(true);
  const CString display = !jobId.isEmpty() && found ? GenerateDisplayName(SearchValue(kJDESC), SearchValue(kJNUM))
                                                    : QString();
  const CString name = !jobId.isEmpty() && found ? GenerateJobName(SearchValue(kJDESC), SearchValue(kJNUM)) : QString();
  const CString shown = ControlText();
  vydmBufferedFileDataSource* list = GetDataBuffer();
  // A closed job is normally filtered out of the list, so the list cannot show it: its text is set
  // directly and the list loses its row.
  if (found && qzjobtext::IsClosedStatus(SearchValue(kJSTATUS))) {
    list->SetFocus(kNoRow, 0, true);
    // The parent is told only when the text really changes (case ignored), so showing the same
    // closed job again sends nothing.
    if (shown.compare(display, Qt::CaseInsensitive) != 0) {
      ShowText(display);
      if (CWnd* parent = Parent()) {
        // SendMessage returns after the parent has handled the message, so the change is dealt
        // with before the acceptance is sent.
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(ControlId(), kSelectionChanged), 0);
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(ControlId(), kSelectionAccepted), 0);
      }
    }
  } else {
    // An empty or unknown id comes here too, with an empty text, which clears the field.
    ShowText(display);
    const int column = list->IndexForColumn(kJNAME);
    list->ClearFindValues();
    list->SetFindValue(column, name);
    const bool listed = list->FindGE();
    list->ClearFindValues();
    if (!listed || list->ColValue(column).compare(display, Qt::CaseInsensitive) != 0) list->SetFocus(kNoRow, 0, true);
  }
  list->SetRowChanged(true);
}

// Number-only fields are searched by stored number, the others by the full text as a job name.
void qzJobDBCombo::SynchSearchDataSource() {
  const CString text = ControlText();
  const bool matched = numberOnly_ ? SearchBy(kByNumber, kJNUM, qzjobtext::UnformatNumber(text))
                                   : SearchBy(kByName, kJNAME, text);
  if (!matched) {
    // A failed search may leave the source on the next job. Dropping the focus keeps SearchValue
    // from giving that job's columns.
    search_->SetFocus(kNoRow, 0, true);
    return;
  }
  const CString id = SearchValue(kJID);
  // Puts the source back in id order on the same job: qzJobProxy finds by JID in this source and
  // LookupThrough selects no index itself.
  if (!id.isEmpty()) (void)SearchBy(kById, kJID, id);
}

// Starts the dialog at the list's row if there is one. A closed job may be shown without a row, so
// its number is then taken from the text: "Main St (1001)" starts at 1001.
void qzJobDBCombo::OnListButtonClick() {
  vydmBufferedFileDataSource* list = GetDataBuffer();
  CString number;
  if (list->HasFocusRow()) {
    number = list->ColValue(list->IndexForColumn(kJNUM));
  } else {
    number = numberOnly_ ? qzjobtext::UnformatNumber(ControlText()) : qzjobtext::NumberAfterLastParenthesis(ControlText());
  }
  ListItems(number);
}

void qzJobDBCombo::ListItems(CString number) {
  FindJobDlg dialog(Task(), Parent(), showOnlyDualJobs_);
  dialog.SetSelectedItemNum(number);
  TaskWindowLookup::PreModalDialogCall(nullptr, TaskWindowLookup::GetTopmostAppWindow());
  const INT_PTR answer = dialog.DoModal();
  TaskWindowLookup::PostModalDialogCall();
  vydmDBComboBox* field = GetQZDBCombo();
  // Taken before SetComboValue changes the text, so that TakeChosenValue can compare the choice
  // with what the field held.
  const vydmDBComboBox::FieldState before = field ? field->State() : vydmDBComboBox::FieldState{};
  if (answer == IDOK) {
    // The order matters: SetComboValue puts the search source on the job, and a LookupDex write
    // stores the id of its look-up source's focus row, not the text passed in.
    SetComboValue(dialog.GetSelectedItem());
    if (proxy_) (void)proxy_->SetValue(dialog.GetSelectedItem(), 0, true);
  }
  // Set only around SetFocus, so that focus handlers can tell a return from the dialog from a
  // focus the user gave.
  gettingFocusFromJobList_ = true;
  if (field) field->SetFocus();
  gettingFocusFromJobList_ = false;
  // A cancelled dialog still gives the focus back, but neither it nor a refused job reaches the
  // preferred job.
  if (answer != IDOK || (field && !field->TakeChosenValue(before))) return;
  if (updatePreferredJob_ && preferredJob_) {
    preferredJob_->UpdatePreferredJob(dialog.GetSelectedItem().toLong(), dialog.GetSelectedItemDesc(),
                                      dialog.GetSelectedItemNum());
  }
}

// Works from the text shown, so a typed entry counts even when the list was not used; a text that
// matches no job gives an empty id.
CString qzJobDBCombo::GetJobIndex() {
  SynchSearchDataSource();
  return SearchValue(kJID);
}

// Expects the stored form, as UnformatNumber gives it, and moves the search source.
CString qzJobDBCombo::FindJobIdByNumber(const CString& number) {
  if (number.isEmpty() || !SearchBy(kByNumber, kJNUM, number)) return {};
  return SearchValue(kJID);
}

CString qzJobDBCombo::GetJobNumber() {
  SynchSearchDataSource();
  return SearchValue(kJNUM);
}

// A text that matches no job answers false, so false alone does not prove an open job.
bool qzJobDBCombo::IsJobClosed() {
  SynchSearchDataSource();
  return search_->HasFocusRow() && qzjobtext::IsClosedStatus(SearchValue(kJSTATUS));
}

bool qzJobDBCombo::IsJobDual() {
  SynchSearchDataSource();
  return search_->HasFocusRow() && qzjobtext::IsYes(SearchValue(kJDUAL));
}

// Goes by the id passed in, not by the text shown, and leaves the search source on that job.
bool qzJobDBCombo::DoesJobUseQZCOMethod(CString jobId) {
  if (jobId.isEmpty() || !SearchBy(kById, kJID, jobId)) return false;
  return qzjobtext::IsYes(SearchValue(kJCOMETH));
}

bool qzJobDBCombo::JobExistsInQZ(CString number) {
  if (number.isEmpty() || number.size() > qzjobtext::kMaxJobNumberLength) return false;
  const CString stored = qzjobtext::UnformatNumber(number);
  if (stored.isEmpty()) return false;
  // Reads through a job record keyed by number instead of search_. A status other than Success
  // counts as not existing.
  Job job(GetDataBuffer()->File(), kByNumber);
  (void)job.Clear();
  job.Data().JNUM = stored;
  return job.FetchEQ(false) == vyioStatus::Success;
}

// Both the global switch and the file's own state must be on.
bool qzJobDBCombo::UsingRLS() {
  return xio_rls_get_globally_enabled() &&
         xio_rls_get_enabled_state(GetDataBuffer()->File().FileNum(), kRlsFileMode) != 0;
}

// Job 1001 "Main St" gives "1001" in a number-only field and "Main St (1001)" elsewhere, with the
// number in its shown format.
CString qzJobDBCombo::GenerateDisplayName(const CString& description, const CString& number) const {
  return numberOnly_ ? qzjobtext::FormatNumber(number) : qzjobtext::JobName(description, number);
}

CString qzJobDBCombo::GenerateJobName(const CString& description, const CString& number) {
  return qzjobtext::JobName(description, number);
}

CString qzJobDBCombo::GetDescriptionFromControl(const CString& text) { return qzjobtext::DescriptionFromText(text); }

CString qzJobDBCombo::GetJobNumberFromControl(const CString& text) { return qzjobtext::NumberFromText(text); }
