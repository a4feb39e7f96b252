/*
 * Builds a pair collection through one reused pair: the constructor makes both and keeps the first
 * failure in status_, Add fills the pair and adds it, and Detach passes the collection to the
 * caller.
 */
#include "business/commitments/PrefillRecord.h"

#include "com/runtime.h"

namespace commitments {

PrefillRecord::PrefillRecord() {
  status_ = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &record_);
  if (SUCCEEDED(status_)) status_ = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair_);
}

HRESULT PrefillRecord::Add(const char* name, const CComVariant& value) {
  if (FAILED(status_)) return status_;
  HRESULT hr = pair_->Reset();
  if (SUCCEEDED(hr)) hr = pair_->put_Key(CComBSTR(QString::fromLatin1(name)));
  if (SUCCEEDED(hr)) hr = pair_->put_Value(value);
  long index = -1;
  if (SUCCEEDED(hr)) hr = record_->Add(pair_, &index);
  return hr;
}

HRESULT PrefillRecord::Detach(vyComUtils::IPairCollection** record) {
  if (!record) return E_POINTER;
  if (FAILED(status_)) return status_;
  *record = record_.Detach();
  // A second call finds record_ empty and answers E_FAIL; Add needs record_, so every row must go
  // in before Detach.
  return *record ? S_OK : E_FAIL;
}

}  // namespace commitments
