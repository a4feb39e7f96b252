/*
 * Looks up commitments in one object set whose filter follows the form's job or vendor. The last
 * filter put replaces the one before; jobFilter_ and vendorFilter_ remember which one that was,
 * while job_ and vendor_ hold the form's values. Validate runs the typed text through the code
 * check, then the closed test and, if there is a manager, the lock. The closed test borrows the
 * same set that feeds the list, so it saves the set's sort and filter and puts them back.
 */
#include "core/lookups/qzcommitmentcombo.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "hqm/messagebox.h"
#include "suite/Costledge.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"
#include "vydm/podatasource.h"

namespace {

constexpr UINT kMessageClosed = 2010;
constexpr UINT kMessageRestricted = 2012;
constexpr UINT kMessageInUse = 8048;
// Separate bits of one flags value, so several may be set at once: 0x8002 is both restricted and
// refused. Validate therefore tests them in a fixed order.
constexpr long kRefused = 0x2;
constexpr long kNotFound = 0x10;
constexpr long kRestricted = 0x8000;

const qzJobCostListSpec& CommitmentList() {
  static const qzJobCostListSpec spec{{"Job", "Closed", "CommittedToJC", "CommitmentID", "Description", "Vendor"},
                                      MakeGuid("479AE20F-9DD5-45E9-82DF-DC8E89D968D4"),
                                      {{"CommitmentID", "Commitment"}, {"Description", "Description"}},
                                      300};
  return spec;
}

using qzJobCostProtocol::SameText;

// Builds a COM boolean, in which true is VARIANT_TRUE, that is -1 and not 1.
CComVariant Flag(bool on) {
  CComVariant value;
  value.vt = VT_BOOL;
  value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  return value;
}

// Gives an empty pointer when there is no set or the set lacks the interface, so callers test the
// result instead of an HRESULT. QueryInterface has already added the reference that the returned
// pointer owns.
template <class I>
CComPtr<I> InterfaceOf(vyMiddleLayerBusiness::IPersistentObjectSet* set) {
  CComPtr<I> result;
  if (set) (void)set->QueryInterface(IIDOf<I>, reinterpret_cast<void**>(&result));
  return result;
}

}  // namespace

qzDBCommitmentCombo::qzDBCommitmentCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                         vydmDEXBase* exchange, unsigned long style, unsigned int buttonId,
                                         CComPtr<vyObjectFactory::IObjectFactory>& factory)
    : qzJobCostComboBase(parent, id, attribs, exchange, style, buttonId, factory) {
  SetSuppressValidationErrors(true);
}

qzDBCommitmentCombo::~qzDBCommitmentCombo() = default;

void qzDBCommitmentCombo::SetCostledgeManager(const CostledgeManager& manager) { manager_ = manager; }

// Sorts the set by the properties in the order given, the first being the leading key. A set that
// cannot be sorted counts as success and stays as it is.
long qzDBCommitmentCombo::SortBy(const QStringList& properties) {
  auto sorting = InterfaceOf<vyMiddleLayer::ISupportSorting>(set_);
  if (!sorting) return S_OK;
  CComPtr<vyComUtils::IStringCollection> sort;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort);
  if (FAILED(hr) || !sort) return FAILED(hr) ? hr : E_FAIL;
  for (const QString& property : properties) {
    long index = -1;
    // An index still at -1 means that nothing was added, even if the call reported success, so it
    // is turned into E_FAIL.
    if (FAILED(hr = sort->Add(CComBSTR(property), &index)) || index == -1) return FAILED(hr) ? hr : E_FAIL;
  }
  return sorting->put_Sort(sort);
}

long qzDBCommitmentCombo::CreateCommitmentPersistentObject() {
  // A set that is already there is kept, so calling this again does not replace it.
  if (!Factory() || set_) return S_OK;
  HRESULT hr = qzJobCostProtocol::CreateSet(Factory(), Costrail::CLSID_JCCommitmentContainer, set_,
                                            QStringLiteral("Failed To Create Commitment Container."));
  if (FAILED(hr)) return hr;
  // With the job and the two flags ahead of the id, the open, committed entries of one job stand
  // together in order of their ids.
  if (FAILED(hr = SortBy({"Job", "Closed", "CommittedToJC", "CommitmentID"})))
    qzJobCostProtocol::ShowError(QStringLiteral("Failed To Sort Commitment Container."));
  return hr;
}

void qzDBCommitmentCombo::BuildControl() {
  (void)CreateCommitmentPersistentObject();
  List().Show(*this, set_, CommitmentList());
  if (vydmPOBufferedDataSource* list = CurrentList()) {
    list->SetAllowNullsInFastFind(true);
    // These two search values stay fixed from here on; the job filters change only the one for
    // Job.
    List().SetFindValue(QStringLiteral("Closed"), QStringLiteral("false"));
    List().SetFindValue(QStringLiteral("CommittedToJC"), QStringLiteral("true"));
  }
}

long qzDBCommitmentCombo::SetJobFilter(const CString& job, bool force) {
  HRESULT hr = S_OK;
  // Compared with jobFilter_, not job_: after a vendor filter jobFilter_ is empty, so the same job
  // "J1" counts as changed and its filter is put again.
  if (!SameText(job, jobFilter_)) {
    // An empty job normally removes the filter; force makes it a filter of its own, for
    // commitments whose job is empty.
    if (!job.isEmpty() || force) {
      hr = qzJobCostProtocol::SetFilter(set_, {{QStringLiteral("Job"), CComVariant(job)},
                                               {QStringLiteral("Closed"), Flag(false)},
                                               {QStringLiteral("CommittedToJC"), Flag(true)}});
    } else {
      hr = qzJobCostProtocol::RemoveFilter(set_);
    }
  }
  job_ = job;
  jobFilter_ = job;
  // Forgotten so that the next SetVendorFilter puts its filter even when the vendor is the same as
  // before.
  vendorFilter_.clear();
  List().SetFindValue(QStringLiteral("Job"), job);
  List().Refresh();
  return hr;
}

long qzDBCommitmentCombo::SetVendorFilter(const CString& vendor) {
  if (vendor.isEmpty()) {
    const HRESULT hr = SetJobFilter(job_, false);
    vendor_ = vendor;
    return hr;
  }
  HRESULT hr = S_OK;
  if (!SameText(vendor, vendorFilter_)) {
    // Unlike the job filter this has no condition on Closed or CommittedToJC, so the vendor's
    // closed commitments are in the set too.
    hr = qzJobCostProtocol::SetFilter(set_, {{QStringLiteral("Job"), CComVariant(job_)},
                                             {QStringLiteral("Vendor"), CComVariant(vendor)}});
    // vendorFilter_ is still the old one here, so a repeated call with this vendor tries again.
    if (FAILED(hr)) return hr;
    vendorFilter_ = vendor;
  }
  jobFilter_.clear();
  vendor_ = vendor;
  List().Refresh();
  return hr;
}

long qzDBCommitmentCombo::ClearJobFilter() {
  if (!jobFilter_.isEmpty()) {
    if (const HRESULT hr = qzJobCostProtocol::RemoveFilter(set_); FAILED(hr)) return hr;
  }
  // Reached only when the filter is gone; a failed removal keeps jobFilter_, so a later call tries
  // again. job_ is left as it was, and SetVendorFilter goes on using it.
  jobFilter_.clear();
  List().SetFindValue(QStringLiteral("Job"), QString());
  List().Refresh();
  return S_OK;
}

// Finds the commitment in the whole set. The job filter admits open commitments only and would
// hide the very ones asked about, so the filter is taken off and the set is sorted by id alone for
// the search. The saved pointers hold the old sort and filter until they are put back.
long qzDBCommitmentCombo::_IsClosedCommitment(CString& commitment, bool* closed) {
  if (!closed) return E_POINTER;
  *closed = false;
  auto sorting = InterfaceOf<vyMiddleLayer::ISupportSorting>(set_);
  auto filtering = InterfaceOf<vyMiddleLayer::ISupportFiltering>(set_);
  if (!sorting || !filtering) return S_OK;
  CComPtr<vyComUtils::IStringCollection> savedSort;
  CComPtr<vyMiddleLayer::IFilterItemCollection> savedFilter;
  (void)sorting->get_Sort(&savedSort);
  (void)filtering->get_Filter(&savedFilter);
  (void)filtering->put_Filter(nullptr);
  HRESULT hr = SortBy({"CommitmentID"});
  if (FAILED(hr)) {
    qzJobCostProtocol::ShowError(QStringLiteral("Failed To Sort Commitment Container."));
    (void)filtering->put_Filter(savedFilter);
    return hr;
  }
  bool found = false;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  hr = qzJobCostProtocol::FindByKey(set_, QStringLiteral("CommitmentID"), commitment, &found, &object);
  if (FAILED(hr)) {
    qzJobCostProtocol::ShowError(QStringLiteral("Failed to create pair collection for commitment."));
  } else if (found) {
    CComPtr<Costrail::IJCCommitment> typed;
    VARIANT_BOOL flag = VARIANT_FALSE;
    hr = object->QueryInterface(IIDOf<Costrail::IJCCommitment>, reinterpret_cast<void**>(&typed));
    if (SUCCEEDED(hr)) hr = typed->get_Closed(&flag);
    if (FAILED(hr)) qzJobCostProtocol::ShowError(QStringLiteral("Failed to get closed flag off commitment."));
    *closed = flag == VARIANT_TRUE;
  }
  // Reached after a failed search as well, so the list gets its order and filter back in either
  // case. The result returned is that of the search, not of this step.
  if (FAILED(sorting->put_Sort(savedSort))) qzJobCostProtocol::ShowError(QStringLiteral("Failed to set sort."));
  (void)filtering->put_Filter(savedFilter);
  return hr;
}

long qzDBCommitmentCombo::Validate(CString& vendor) {
  CString commitment = qzTrimRight(CtrlValue());
  if (commitment.isEmpty()) return S_OK;
  HRESULT hr = CreateCodeCheck(QStringLiteral("Failed To Create Commitment Validator."));
  if (FAILED(hr)) return hr;
  long flags = 0;
  // The result is kept until the end, because the flags say more: they are tested first, and a
  // failure without any of them is returned only after the steps below.
  const HRESULT checked = CodeCheck()->CheckCommitment(CComBSTR(commitment), CComBSTR(vendor), 0, &flags);
  if (flags & kRestricted) {
    (void)qzJobCostProtocol::ShowMessage(kMessageRestricted, hqmStyleOK, {}, false);
    return E_FAIL;
  }
  // Decided before the closed test and the lock, since a commitment that does not exist can have
  // neither.
  if (flags & kNotFound) return allowNotFound_ ? S_OK : E_FAIL;
  // Suppressing validation errors keeps their boxes away; a commitment the
  // check refuses stays refused.
  if (flags & kRefused) return E_FAIL;
  bool closed = false;
  if (FAILED(hr = _IsClosedCommitment(commitment, &closed))) return hr;
  // A closed commitment is not refused outright: the user is asked, and only a No turns it down.
  if (closed && qzJobCostProtocol::ShowMessage(kMessageClosed, hqmStyleYesNo, {commitment}, true) == hqmAnswerNo)
    return E_FAIL;
  // Locking comes last, so a commitment that was refused or declined is never locked. The call can
  // succeed and still report through inUse that someone else has it, so both answers are tested.
  if (manager_) {
    long inUse = 0;
    if (FAILED(hr = manager_->LockCommitment(CComBSTR(commitment), &inUse))) return hr;
    if (inUse == Costledge::CommitmentInUse) {
      (void)qzJobCostProtocol::ShowMessage(kMessageInUse, hqmStyleOK, {commitment}, false);
      return E_FAIL;
    }
  }
  return checked;
}

void qzDBCommitmentCombo::OnButtonClick(int) {
  PickFromList(
      [this](Costrail::IJCListWindow* lists, BSTR* selection) {
        // The picker is narrowed by the stored vendor; the job is not passed on.
        return lists->CommitmentList(0, CComBSTR(vendor_), -1, 0, -1, selection);
      },
      QStringLiteral("Failed to create Commitment List object."), QStringLiteral("Failed to display Commitment List."));
}
