/*
 * Keeps two sets behind one drop-down, the cost codes of a job and the standard cost codes, and
 * shows one of them at a time. BuildControl creates both and starts with the job's list. SetJob
 * and SetExtra go through ChangeContext, which refilters the job set and records the job and extra
 * that the list button uses later. Validate converts the typed code, has a standard code fetched
 * for the job, and then leaves the verdict to the code check.
 */
#include "core/lookups/qzcostcodecombo.h"

#include "com/bstr.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "core/suite/qzjcapcontrols.h"
#include "hqm/messagebox.h"
#include "suite/CostrailLookups.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "vycommon/keyalpha.h"
#include "vydm/fldcodeformatter.h"
#include "vydm/podatasource.h"

namespace {

// The code check's flags that refuse a cost code.
constexpr long kCostCodeRefused = 0x202;
// "Cost Code Not Valid": the code is not valid for the job and extra.
constexpr unsigned int kMessageCostCodeNotValid = 1930;

// The spec is built on the first call and shared afterwards. JobID and ExtraID have no visible
// column but must be carried, since the filter methods set find values on them.
const qzJobCostListSpec& JobCostCodeList() {
  static const qzJobCostListSpec spec{{"CostCodeID", "CostCodeDescription", "JobID", "ExtraID"},
                                      MakeGuid("379AA9B4-B52E-4DFC-9185-CDA75765DC1D"),
                                      {{"CostCodeID", "Cost Code"}, {"CostCodeDescription", "Description"}}};
  return spec;
}

const qzJobCostListSpec& StandardCostCodeList() {
  static const qzJobCostListSpec spec{{"STDCostCodeID", "STDCostCodeDescription"},
                                      MakeGuid("5FD689F8-7089-4A27-AD11-56D8C1F0202E"),
                                      {{"STDCostCodeID", "Cost Code"}, {"STDCostCodeDescription", "Description"}}};
  return spec;
}

using qzJobCostProtocol::SameText;

// Zero typed as a 16-bit integer, where a plain int would give a VT_I4 variant. It is the
// GroupCostCode condition that keeps group codes out.
CComVariant NotGroupCode() {
  CComVariant value;
  value.vt = VT_I2;
  value.iVal = 0;
  return value;
}

}  // namespace

qzDBCostCodeCombo::qzDBCostCodeCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                     vydmDEXBase* exchange, unsigned long style, unsigned int buttonId,
                                     CComPtr<vyObjectFactory::IObjectFactory>& factory)
    : qzJobCostComboBase(parent, id, attribs, exchange, style, buttonId, factory) {}

// Detaches the formatter before formatter_ is destroyed, because the base class still holds its
// pointer.
qzDBCostCodeCombo::~qzDBCostCodeCombo() { SetFormatter(nullptr); }

void qzDBCostCodeCombo::BuildControl() {
  (void)CreateCostCodePersistentObject();
  // Comes after the sets are created, because the list is bound to the set pointer as it is at
  // this moment.
  UseStandardCostCodeList(false);
  formatter_ = std::make_unique<vyFldCodeEditFormatter>(kCostCodeKey, 0);
  SetFormatter(formatter_.get());
}

long qzDBCostCodeCombo::CreateCostCodePersistentObject() {
  // Without a factory the sets stay as they are, which is no error. Otherwise the standard set is
  // filtered last, once it exists.
  if (!Factory()) return S_OK;
  HRESULT hr = qzJobCostProtocol::CreateSet(Factory(), Costrail::CLSID_JCCostCodeContainer, jobSet_,
                                            QStringLiteral("Failed To Create CostCode Container."));
  if (FAILED(hr)) return hr;
  hr = qzJobCostProtocol::CreateSet(Factory(), Costrail::CLSID_JCSTDCostCodeSet, stdSet_,
                                    QStringLiteral("Failed To Create Standard Cost Code Container."));
  return FAILED(hr) ? hr : SetStandardCostCodeFilter();
}

long qzDBCostCodeCombo::SetStandardCostCodeFilter() {
  return qzJobCostProtocol::SetFilter(stdSet_, {{QStringLiteral("GroupCostCode"), NotGroupCode()}});
}

void qzDBCostCodeCombo::UseStandardCostCodeList(bool standard) {
  List().Show(*this, standard ? stdSet_.p : jobSet_.p, standard ? StandardCostCodeList() : JobCostCodeList());
  jobListShown_ = !standard;
}

void qzDBCostCodeCombo::SetJob(const CString& job) { ChangeContext(job, extra_); }
void qzDBCostCodeCombo::SetExtra(const CString& extra) { ChangeContext(job_, extra); }

// The filter runs before job_ and extra_ are updated: SetJobExtraFilter compares the new job with
// the old job_ to notice that the job was cleared. The forced call reapplies the filter even when
// the job is the same.
void qzDBCostCodeCombo::ChangeContext(const CString& job, const CString& extra) {
  bool tracked = false;
  (void)qzJCControls::TrackingExtras(&tracked);
  (void)(tracked ? SetJobExtraFilter(job, extra) : SetJobFilter(job, true));
  job_ = job;
  extra_ = extra;
}

// With a job, the filter and the find values are set together so they agree. Going from "J1" to no
// job removes both; going from no job to no job with `force` just refreshes the list.
long qzDBCostCodeCombo::SetJobFilter(const CString& job, bool force) {
  if (SameText(job, job_) && !force) return S_OK;
  HRESULT hr = S_OK;
  if (!job.isEmpty()) {
    hr = qzJobCostProtocol::SetFilter(jobSet_, {{QStringLiteral("JobID"), CComVariant(job)},
                                                {QStringLiteral("GroupCostCode"), NotGroupCode()}});
    List().SetFindValue(QStringLiteral("JobID"), job);
    List().SetFindValue(QStringLiteral("ExtraID"), QString());
  } else if (!SameText(job, job_)) {
    hr = qzJobCostProtocol::RemoveFilter(jobSet_);
    List().ClearFindValues();
  }
  job_ = job;
  List().Refresh();
  return hr;
}

// Unlike SetJobFilter, this does not record the job; ChangeContext does so afterwards.
long qzDBCostCodeCombo::SetJobExtraFilter(const CString& job, const CString& extra) {
  HRESULT hr = S_OK;
  if (!job.isEmpty()) {
    hr = qzJobCostProtocol::SetFilter(jobSet_, {{QStringLiteral("JobID"), CComVariant(job)},
                                                {QStringLiteral("ExtraID"), CComVariant(extra)},
                                                {QStringLiteral("GroupCostCode"), NotGroupCode()}});
    List().SetFindValue(QStringLiteral("JobID"), job);
    List().SetFindValue(QStringLiteral("ExtraID"), extra);
  } else if (!SameText(job, job_)) {
    hr = qzJobCostProtocol::RemoveFilter(jobSet_);
    List().ClearFindValues();
  }
  List().Refresh();
  return hr;
}

long qzDBCostCodeCombo::Validate(CString& job) {
  // The other overload takes a changeable reference, so it gets a copy and extra_ stays untouched.
  CString extra = extra_;
  return Validate(job, extra);
}

// Returns S_OK without checking when the job or code is blank or there is no standard set. The
// code is searched in its stored form: "03-300" is looked up as "03300".
long qzDBCostCodeCombo::Validate(CString& job, CString& extra) {
  if (job.isEmpty()) return S_OK;
  const QString code = xk_unformat_alpha(kCostCodeKey, 0, CtrlValue());
  if (code.isEmpty() || !stdSet_) return S_OK;
  HRESULT hr = CreateCodeCheck(QStringLiteral("Failed To Create Cost Code Validator."));
  if (FAILED(hr)) return hr;
  bool found = false;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  if (FAILED(hr = qzJobCostProtocol::FindByKey(stdSet_, QStringLiteral("STDCostCodeID"), code, &found, &object)))
    return hr;
  // A standard code must yield a job cost code for this job and extra before the check runs; a
  // null object counts as failure even if the call succeeded. A code that is not a standard one
  // goes straight to the check.
  if (found) {
    CComPtr<Costrail::IJCSTDCostCode> standard;
    CComPtr<IDispatch> onJob;
    hr = object->QueryInterface(IIDOf<Costrail::IJCSTDCostCode>, reinterpret_cast<void**>(&standard));
    if (SUCCEEDED(hr)) hr = standard->GetJobCostCode(CComBSTR(job), CComBSTR(extra), &onJob);
    if (FAILED(hr) || !onJob) {
      qzJobCostProtocol::ShowError(QStringLiteral("Failed To validate Cost Code."));
      return FAILED(hr) ? hr : E_FAIL;
    }
  }
  long flags = 0;
  hr = CodeCheck()->CheckCostCode(CComBSTR(job), CComBSTR(extra), CComBSTR(code), &flags);
  if (FAILED(hr)) {
    qzJobCostProtocol::ShowError(QStringLiteral("Failed To Quick Add Cost Code."));
    return hr;
  }
  // Either bit of the mask is enough to refuse: flags of 0x200 or 0x002 do, while 0x001 passes.
  if (flags & kCostCodeRefused)
    return Refuse([] { (void)qzJobCostProtocol::ShowMessage(kMessageCostCodeNotValid, hqmStyleOK, {}, false); });
  return hr;
}

// The list window opens for the job and extra last recorded by ChangeContext, not for values read
// from the form at the click.
void qzDBCostCodeCombo::OnButtonClick(int) {
  PickFromList(
      [this](Costrail::IJCListWindow* lists, BSTR* selection) {
        return lists->CostCodeList(CComBSTR(job_), CComBSTR(extra_), 0, selection);
      },
      QStringLiteral("Failed to create Cost Code List object."), QStringLiteral("Failed to display Cost Code List."));
}
