/*
 * Runs the drop-down of job-cost extras, narrowed to one job. BuildControl makes the set unless
 * one was handed over, shows it in the list and attaches the code formatter. SetJobFilter later
 * filters that same set by JobID and keeps the job, which the button's list window is given too.
 * Validate checks the typed text against the job its caller passes, not the kept one.
 */
#include "core/lookups/qzextracombo.h"

#include "com/bstr.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "suite/CostrailLookups.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vydm/fldcodeformatter.h"
#include "vydm/podatasource.h"

namespace {

constexpr short kExtraKey = 15;
constexpr long kExtraRefused = 0x2;
// "Extra Not Valid": the extra is not valid for the job.
constexpr unsigned int kStringExtraNotValid = 13030;

const qzJobCostListSpec& ExtraList() {
  static const qzJobCostListSpec spec{{"ExtraID", "ExtraDescription", "JobID"},
                                      MakeGuid("7F5F9742-95C7-4F89-8E37-CFF42846A3F4"),
                                      {{"ExtraID", "Extra"}, {"ExtraDescription", "Description"}}};
  return spec;
}

}  // namespace

qzDBExtraCombo::qzDBExtraCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                               vydmDEXBase* exchange, unsigned long style, unsigned int buttonId,
                               CComPtr<vyObjectFactory::IObjectFactory>& factory)
    : qzJobCostComboBase(parent, id, attribs, exchange, style, buttonId, factory) {}

// The base class outlives formatter_, so it must let go of the raw pointer before the member is
// freed.
qzDBExtraCombo::~qzDBExtraCombo() { SetFormatter(nullptr); }

long qzDBExtraCombo::CreateExtraPersistentObject() {
  if (!Factory()) return S_OK;
  return qzJobCostProtocol::CreateSet(Factory(), Costrail::CLSID_JCExtraSet, set_,
                                      QStringLiteral("Failed To Create Extra Container."));
}

void qzDBExtraCombo::BuildControl() {
  (void)CreateExtraPersistentObject();
  List().Show(*this, set_, ExtraList());
  formatter_ = std::make_unique<vyFldCodeEditFormatter>(kExtraKey, 0);
  SetFormatter(formatter_.get());
}

long qzDBExtraCombo::SetJobFilter(const CString& job) {
  HRESULT hr = S_OK;
  // Letter case is ignored: going from "a10" to "A10" leaves the filter and list alone, and only
  // job_ takes the new spelling.
  if (job.compare(job_, Qt::CaseInsensitive) != 0) {
    std::vector<qzFilterCondition> conditions;
    if (!job.isEmpty()) conditions.push_back({QStringLiteral("JobID"), CComVariant(job)});
    hr = qzJobCostProtocol::SetFilter(set_, conditions);
    List().SetFindValue(QStringLiteral("JobID"), job);
    // The list is read again only after the set has its new filter, or it would still show the
    // former job's rows.
    List().Refresh();
  }
  job_ = job;
  return hr;
}

long qzDBExtraCombo::Validate(CString& job) {
  const QString text = qzTrimRight(CtrlValue());
  HRESULT hr = CreateCodeCheck(QStringLiteral("Failed To Create Extra Validator."));
  if (FAILED(hr)) return hr;
  long flags = 0;
  hr = CodeCheck()->CheckExtra(CComBSTR(job), CComBSTR(text), &flags);
  // The refusal bit is tested before the result, so a refused extra gets its own message even when
  // the call also failed. Flags of 3 refuse (3 & 2 is 2), flags of 1 do not.
  if (flags & kExtraRefused) return Refuse([] { qzJobCostProtocol::ShowLibraryMessage(kStringExtraNotValid); });
  if (FAILED(hr)) qzJobCostProtocol::ShowError(QStringLiteral("Failed To Quick Add Extra."));
  return hr;
}

void qzDBExtraCombo::OnButtonClick(int) {
  PickFromList([this](Costrail::IJCListWindow* lists,
                      BSTR* selection) { return lists->ExtraList(CComBSTR(job_), selection); },
               QStringLiteral("Failed to create Extra List object."), QStringLiteral("Failed to display Extra List."));
}
