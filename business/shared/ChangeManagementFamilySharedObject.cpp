/*
 * Keeps, for one family, a table of held change event numbers ordered by sort key, a set of
 * released numbers and a baseline. The length comes first, since it shapes each sort key:
 * reserving a number and setting a baseline fail until InitializeCENumberMaxLength has run.
 * Reserving takes a number out of the released set and releasing puts it there, so a status query
 * can tell the two apart. The last entry of the table is the highest number, from which the next
 * one is counted.
 */
#include "business/shared/ChangeManagementFamilySharedObject.h"

#include "business/Alterwise_i.h"
#include "com/bstr.h"
#include "core/numbers/qzsectionednumber.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"

namespace {

// The baseline's value until a change event of the family gives one.
const QString& Uninitialized() {
  // The header presets baselineNumber_ with the same literal; the two must stay equal, or a new
  // object would count as having a baseline.
  static const QString text = QStringLiteral("Uninitialized");
  return text;
}

QString TextOf(BSTR number) { return QStringFromBSTR(number); }

}  // namespace

QString CChangeManagementFamilySharedObject::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeManagementFamilySharedObject, "ChangeManagementFamilySharedObject",
                                     "ChangeManagementFamilySharedObject Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

bool CChangeManagementFamilySharedObject::BaselineSet() const {
  return !baselineNumber_.isNull() && baselineNumber_ != Uninitialized();
}

// Number and holder must both match; the number is compared as text, not by sort key.
bool CChangeManagementFamilySharedObject::IsBaseline(const QString& number, long id) const {
  return BaselineSet() && number == baselineNumber_ && id == baselineId_;
}

QString CChangeManagementFamilySharedObject::SortKeyOf(const QString& number) const {
  return qzSectionedNumber(number, static_cast<int>(maxLength_)).SortKey();
}

HRESULT CChangeManagementFamilySharedObject::IsCENumberPrefillInitialized(VARIANT_BOOL* initialized) {
  qzTiming timing("CChangeManagementFamilySharedObject::IsCENumberPrefillInitialized", __FILE__);
  if (!initialized) return E_POINTER;
  *initialized = PrefillInitialized() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::InitializeCENumberMaxLength(LONG maxLength) {
  qzTiming timing("CChangeManagementFamilySharedObject::InitializeCENumberMaxLength", __FILE__);
  if (maxLength <= 0) return E_INVALIDARG;
  // The length can be set just once, even to the same value: keys already in the table were built
  // with it, and keys built with another length might not sort or match against them.
  if (MaxLengthSet()) return E_FAIL;
  maxLength_ = maxLength;
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::GetNextCENumberPrefill(BSTR* next) {
  qzTiming timing("CChangeManagementFamilySharedObject::GetNextCENumberPrefill", __FILE__);
  if (!next) return E_INVALIDARG;
  *next = SysAllocString(u"");
  // The caller has an empty string to free even on this failure. A filled table implies that the
  // length is set, as both methods that insert check it first.
  if (reservations_.empty()) return E_FAIL;
  // The number is only offered, not reserved: a second call with no change to the table in between
  // gives the same one.
  qzSectionedNumber highest(reservations_.rbegin()->second.Number(), static_cast<int>(maxLength_));
  SysFreeString(*next);
  *next = CComBSTR(highest.IncrementLast()).Detach();
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::ReserveCENumber(BSTR number, LONG id) {
  qzTiming timing("CChangeManagementFamilySharedObject::ReserveCENumber", __FILE__);
  const QString text = TextOf(number);
  if (text.isEmpty()) return E_INVALIDARG;
  if (!MaxLengthSet()) return E_FAIL;
  // A second reservation fails even for the same change event, as the key is already taken.
  if (!reservations_.try_emplace(SortKeyOf(text), text, id).second) return E_FAIL;
  released_.erase(text);
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::ReleaseCENumber(BSTR number, LONG id) {
  qzTiming timing("CChangeManagementFamilySharedObject::ReleaseCENumber", __FILE__);
  const QString text = TextOf(number);
  if (text.isEmpty()) return E_INVALIDARG;
  if (!PrefillInitialized()) return E_FAIL;
  // The baseline stands for the numbers outside the family: never released.
  if (IsBaseline(text, id)) return E_FAIL;
  const auto held = reservations_.find(SortKeyOf(text));
  if (held != reservations_.end()) {
    if (held->second.ChangeEventID() != id) return E_FAIL;
    reservations_.erase(held);
  }
  // A number that nobody held is marked as released too.
  released_.insert(text);
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::IsCENumberReserved(BSTR number, LONG id, QZCEReservedStatus* status) {
  qzTiming timing("CChangeManagementFamilySharedObject::IsCENumberReserved", __FILE__);
  const QString text = TextOf(number);
  if (text.isEmpty()) return E_INVALIDARG;
  if (!status) return E_INVALIDARG;
  *status = qzcersUNKNOWN;
  if (!MaxLengthSet()) return S_OK;
  // The released mark is asked first and wins over a held entry.
  if (released_.count(text) != 0) {
    *status = qzcersRELEASED;
    return S_OK;
  }
  const auto held = reservations_.find(SortKeyOf(text));
  if (held != reservations_.end()) {
    *status = held->second.ChangeEventID() == id ? qzcersRESERVED_FOR_THIS_CE : qzcersRESERVED_FOR_ANOTHER_CE;
  }
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::RemoveCENumber(BSTR number, LONG id) {
  qzTiming timing("CChangeManagementFamilySharedObject::RemoveCENumber", __FILE__);
  const QString text = TextOf(number);
  if (text.isEmpty()) return E_INVALIDARG;
  if (!MaxLengthSet()) return S_OK;
  if (!BaselineSet()) return E_FAIL;
  released_.erase(text);
  const auto held = reservations_.find(SortKeyOf(text));
  if (held != reservations_.end()) {
    if (held->second.ChangeEventID() != id) return E_FAIL;
    reservations_.erase(held);
  }
  // Without its baseline the object is no longer ready for prefill, so releases fail until
  // SetBaselineCENumber runs again.
  if (IsBaseline(text, id)) {
    baselineNumber_ = Uninitialized();
    baselineId_ = 0;
  }
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::SetBaselineCENumber(BSTR number, LONG changeEventId) {
  qzTiming timing("CChangeManagementFamilySharedObject::SetBaselineCENumber", __FILE__);
  const QString text = TextOf(number);
  if (text.isEmpty()) return E_INVALIDARG;
  if (!MaxLengthSet()) return E_FAIL;
  baselineNumber_ = text;
  baselineId_ = changeEventId;
  // The baseline joins the table so that the next number counts on from it; an entry already under
  // that key stays as it is.
  reservations_.try_emplace(SortKeyOf(text), text, changeEventId);
  return S_OK;
}

HRESULT CChangeManagementFamilySharedObject::IsThisCENumberTheBaseline(BSTR number, LONG changeEventId,
                                                                       VARIANT_BOOL* baseline) {
  qzTiming timing("CChangeManagementFamilySharedObject::IsThisCENumberTheBaseline", __FILE__);
  const QString text = TextOf(number);
  if (text.isEmpty() || !baseline) return E_INVALIDARG;
  *baseline = VARIANT_FALSE;
  if (!PrefillInitialized()) return E_FAIL;
  if (IsBaseline(text, changeEventId)) *baseline = VARIANT_TRUE;
  return S_OK;
}
