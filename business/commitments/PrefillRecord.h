// A prefill record as the mappers build it: a pair collection to which one
// pair object, reset between rows, adds each (property name, value) in turn.
#pragma once

#include "com/ptr.h"
#include "com/variant.h"
#include "suite/vyComUtils.h"

namespace commitments {

class PrefillRecord {
 public:
  // Makes the collection and the pair; a failure is kept and answered by
  // every later step.
  PrefillRecord();
  [[nodiscard]] HRESULT Add(const char* name, const CComVariant& value);
  [[nodiscard]] HRESULT Status() const { return status_; }
  // Hands the record out (once).
  [[nodiscard]] HRESULT Detach(vyComUtils::IPairCollection** record);

 private:
  HRESULT status_ = S_OK;
  CComPtr<vyComUtils::IPairCollection> record_;
  CComPtr<vyComUtils::IPair> pair_;
};

}  // namespace commitments
