/*
 * Keeps a category field in step with the form's job, extra and cost code. Each setter goes
 * through ChangeContext, which puts the filter on the job's set and then shows either that set or
 * the standard one. SwitchList is the one place that changes the list, and with it jobListShown_
 * and the field's formatter; the search methods choose their column names by that flag. Validate
 * follows the cost code it is given rather than the list shown: with one it asks the code check,
 * without one it searches the standard set.
 */
#include "core/lookups/qzcategorycombo.h"

#include "com/bstr.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzjobcostlist.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "core/suite/qzjcapcontrols.h"
#include "hqm/messagebox.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "vycommon/keyalpha.h"
#include "vydm/podatasource.h"
#include "vydm/vywin.h"

namespace {

constexpr UINT kMessageStandardCategoryRequired = 1937;
// A bit in the flags that the code check hands back, not a result code; Validate tests it apart
// from the HRESULT.
constexpr long kCodeRefused = 0x2;
const CLSID kStdCategorySet = Costrail::CLSID_JCSTDCategorySet;

// The job, extra and cost code are read as properties but not shown as columns; SetJobFindValues
// needs them to place the search. The static is built on first use and shared by all combos.
const qzJobCostListSpec& JobCategoryList() {
  static const qzJobCostListSpec spec{
      {"JobID", "ExtraID", "CostCodeID", "CategoryID", "CategoryDescription"},
      MakeGuid("53238931-FB0E-456C-8920-6A5059EB8C40"),
      {{"CategoryID", "Category"}, {"CategoryDescription", "Description"}}};
  return spec;
}

const qzJobCostListSpec& StandardCategoryList() {
  static const qzJobCostListSpec spec{{"STDCategoryID", "STDCategoryDescription"},
                                      MakeGuid("3125EB95-333C-4D41-91F5-FEB39A2B6C6E"),
                                      {{"STDCategoryID", "Category"}, {"STDCategoryDescription", "Description"}}};
  return spec;
}

using qzJobCostProtocol::SameText;

}  // namespace

qzDBCategoryCombo::qzDBCategoryCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                     vydmDEXBase* exchange, unsigned long style, unsigned int buttonId,
                                     CComPtr<vyObjectFactory::IObjectFactory>& factory)
    : qzJobCostComboBase(parent, id, attribs, exchange, style, buttonId, factory) {}

// formatter_ is freed before the base class is destroyed, so the base must let go of its pointer
// first.
qzDBCategoryCombo::~qzDBCategoryCombo() { SetFormatter(nullptr); }

// The sets must exist before a list can be shown on them. The standard list comes first because
// jobListShown_ starts as false and no job and cost code have been handled yet.
void qzDBCategoryCombo::BuildControl() {
  (void)CreateCategoryPersistentObject();
  _SwitchToStdCategoryList();
}

long qzDBCategoryCombo::CreateCategoryPersistentObject() {
  // Without a factory this counts as success, and sets that a caller handed in stay in place.
  if (!Factory()) return S_OK;
  const HRESULT hr = qzJobCostProtocol::CreateSet(Factory(), Costrail::CLSID_JCCategoryContainer, jobSet_,
                                                  QStringLiteral("Failed To Create Category Container."));
  if (FAILED(hr)) return hr;
  return qzJobCostProtocol::CreateSet(Factory(), kStdCategorySet, stdSet_,
                                      QStringLiteral("Failed To Create Standard Category Container."));
}

void qzDBCategoryCombo::GetJobCategoryPersistentObject(ObjectSet& set) const { set = jobSet_; }
void qzDBCategoryCombo::SetJobCategoryPersistentObject(const ObjectSet& set) { jobSet_ = set; }
void qzDBCategoryCombo::GetStdCategoryPersistentObject(ObjectSet& set) const { set = stdSet_; }
void qzDBCategoryCombo::SetStdCategoryPersistentObject(const ObjectSet& set) { stdSet_ = set; }

void qzDBCategoryCombo::SetJob(const CString& job) { ChangeContext(job, extra_, costCode_); }
void qzDBCategoryCombo::SetExtra(const CString& extra) { ChangeContext(job_, extra, costCode_); }
void qzDBCategoryCombo::SetCostCode(const CString& costCode) { ChangeContext(job_, extra_, costCode); }

void qzDBCategoryCombo::ChangeContext(const CString& job, const CString& extra, const CString& costCode) {
  bool tracked = false;
  (void)qzJCControls::TrackingExtras(&tracked);
  // The filters read the stored extra; the job and cost code are compared
  // with the stored ones first.
  extra_ = extra;
  // Both a job and a cost code are needed for the job's list. The set is filtered before the
  // switch, so the list opens on the narrowed set. With a job alone, the job's set is still
  // filtered, but the standard list is shown.
  if (!job.isEmpty() && !costCode.isEmpty()) {
    (void)SetCostCodeFilter(job, costCode, true);
    if (!jobListShown_) _SwitchToJobCategoryList();
  } else {
    (void)(tracked ? SetJobExtraFilter(job, extra) : SetJobFilter(job, true));
    if (jobListShown_) _SwitchToStdCategoryList();
  }
  // Stored last, because SetJobExtraFilter compares the new job with the old job_. Neither it nor
  // SetCostCodeFilter stores the job, and the branch without a cost code does not store that one.
  job_ = job;
  costCode_ = costCode;
  List().Refresh();
}

void qzDBCategoryCombo::SetJobFindValues(const CString& job, const CString& extra, const CString& costCode) {
  // The standard list has none of these three columns.
  if (!jobListShown_) return;
  List().SetFindValue(QStringLiteral("JobID"), job);
  List().SetFindValue(QStringLiteral("ExtraID"), extra);
  List().SetFindValue(QStringLiteral("CostCodeID"), costCode);
}

// Without force, an unchanged job is left alone. An empty job removes the filter only if there was
// a job before: from "J1" to "" removes it, from "" to "" only refreshes the list.
long qzDBCategoryCombo::SetJobFilter(const CString& job, bool force) {
  if (SameText(job, job_) && !force) return S_OK;
  const CString previous = job_;
  job_ = job;
  HRESULT hr = S_OK;
  if (!job.isEmpty()) {
    SetJobFindValues(job_, extra_, costCode_);
    hr = qzJobCostProtocol::SetFilter(jobSet_, {{QStringLiteral("JobID"), CComVariant(job)}});
  } else if (!SameText(job, previous)) {
    hr = qzJobCostProtocol::RemoveFilter(jobSet_);
  }
  List().Refresh();
  return hr;
}

// Filters by job and extra together but stores neither. An empty job is compared with job_, so the
// caller must not update job_ before this call.
long qzDBCategoryCombo::SetJobExtraFilter(const CString& job, const CString& extra) {
  HRESULT hr = S_OK;
  if (!job.isEmpty()) {
    SetJobFindValues(job_, extra_, costCode_);
    hr = qzJobCostProtocol::SetFilter(jobSet_, {{QStringLiteral("JobID"), CComVariant(job)},
                                                {QStringLiteral("ExtraID"), CComVariant(extra)}});
  } else if (!SameText(job, job_)) {
    hr = qzJobCostProtocol::RemoveFilter(jobSet_);
  }
  List().Refresh();
  return hr;
}

// Without force, an empty or unchanged cost code is only stored and the filter stays as it is.
// With force, an empty one puts a filter without any conditions.
long qzDBCategoryCombo::SetCostCodeFilter(const CString& job, const CString& costCode, bool force) {
  if (!force && (costCode.isEmpty() || SameText(costCode, costCode_))) {
    costCode_ = costCode;
    return S_OK;
  }
  HRESULT hr = S_OK;
  if (costCode.isEmpty()) {
    hr = qzJobCostProtocol::SetFilter(jobSet_, {});
  } else {
    // The set is searched by the code's key form, while costCode_ keeps the text as it was given,
    // so that the next SameText compares like with like.
    const QString code = xk_unformat_alpha(kCostCodeKey, 0, costCode);
    SetJobFindValues(job, extra_, code);
    hr = qzJobCostProtocol::SetFilter(jobSet_, {{QStringLiteral("JobID"), CComVariant(job)},
                                                {QStringLiteral("ExtraID"), CComVariant(extra_)},
                                                {QStringLiteral("CostCodeID"), CComVariant(code)}});
  }
  costCode_ = costCode;
  List().Refresh();
  return hr;
}

void qzDBCategoryCombo::UseStandardCategoryList(bool standard) {
  if (standard) {
    _SwitchToStdCategoryList();
  } else {
    _SwitchToJobCategoryList();
  }
}

void qzDBCategoryCombo::_SwitchToJobCategoryList() { SwitchList(true); }
void qzDBCategoryCombo::_SwitchToStdCategoryList() { SwitchList(false); }

void qzDBCategoryCombo::SwitchList(bool jobList) {
  List().Show(*this, jobList ? jobSet_.p : stdSet_.p, jobList ? JobCategoryList() : StandardCategoryList());
  // Must change together with the list: SetJobFindValues and ResyncDropdown take their column
  // names from it.
  jobListShown_ = jobList;
  // The code column as the job-cost file describes it: its width and capitals.
  std::unique_ptr<vyEditFormatter> formatter;
  if (vydmPOBufferedDataSource* list = List().List()) {
    list->DescribeColumnsFrom(QString::fromLatin1(Costrail::kJobCostFileCode));
    formatter = list->ColumnFormatter(jobList ? QStringLiteral("CategoryID") : QStringLiteral("STDCategoryID"));
  }
  // The field gets the new formatter before the move below frees the old one; the other way round
  // it would point at a deleted object for a moment. Without a list cursor the new one is null and
  // the field has no formatter.
  SetFormatter(formatter.get());
  formatter_ = std::move(formatter);
}

void qzDBCategoryCombo::ResyncDropdown() {
  vydmPOBufferedDataSource* list = List().List();
  if (!list) return;
  // Focus changes are ignored only while the list is moved from here. The return for a missing
  // list stands before this line, so the flag is always put back.
  SetIgnoreFocusChange(true);
  const CString text = CtrlValue();
  if (text.isEmpty()) {
    list->SetFocus(-1, 0, true);
  } else {
    // FindGE takes the first entry at or after the text, so the beginning of a category is enough
    // to bring the list near it.
    List().SetFindValue(jobListShown_ ? QStringLiteral("CategoryID") : QStringLiteral("STDCategoryID"), text);
    (void)list->FindGE();
  }
  SetIgnoreFocusChange(false);
}

long qzDBCategoryCombo::Validate(CString& job) {
  // The longer overload takes its arguments by reference, so it gets copies and the stored context
  // cannot be changed through them.
  CString extra = extra_, costCode = costCode_, jobIndex = jobIndex_;
  return Validate(job, extra, costCode, jobIndex);
}

long qzDBCategoryCombo::Validate(CString& job, CString& extra, CString& costCode, CString&) {
  const CString text = qzTrimRight(CtrlValue());
  // Without a job there is nothing to check against, and an empty field may stand.
  if (job.isEmpty() || text.isEmpty()) return S_OK;
  if (!costCode.isEmpty()) {
    if (const HRESULT hr = CreateCodeCheck(QStringLiteral("Failed To Create Cateogry Validator.")); FAILED(hr))
      return hr;
    long flags = 0;
    const HRESULT hr = CodeCheck()->Check(CComBSTR(job), CComBSTR(extra), CComBSTR(costCode), CComBSTR(text),
                                         VARIANT_FALSE, &flags);
    // Tested before the HRESULT, so that a refused category returns without the box below, which
    // is meant for a call that failed.
    if (flags & kCodeRefused) return E_FAIL;
    if (FAILED(hr)) qzJobCostProtocol::ShowError(QStringLiteral("Failed To Quick Add Category."));
    return hr;
  }
  // With no standard set there is nothing to compare with, and the text is accepted.
  if (!stdSet_) return S_OK;
  bool found = false;
  const HRESULT hr = qzJobCostProtocol::FindByKey(stdSet_, QStringLiteral("STDCategoryID"), text, &found);
  if (FAILED(hr)) return hr;
  if (found) return S_OK;
  (void)qzJobCostProtocol::ShowMessage(kMessageStandardCategoryRequired, hqmStyleOK, {}, false);
  return E_FAIL;
}

void qzDBCategoryCombo::OnButtonClick(int) {
  PickFromList(
      [this](Costrail::IJCListWindow* lists, BSTR* selection) {
        // The stored job, extra and cost code narrow the picker. The temporary strings live until
        // the call has returned.
        return lists->CategoryList(CComBSTR(job_), CComBSTR(extra_), CComBSTR(costCode_), selection);
      },
      QStringLiteral("Failed to create Category List object."), QStringLiteral("Failed to display Category List."));
}
