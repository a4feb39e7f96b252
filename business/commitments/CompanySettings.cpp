/*
 * Fetches the company's settings through the suite's control calls and passes each call's status
 * on as an HRESULT.
 */
#include "business/commitments/CompanySettings.h"

#include "core/suite/qzjcapcontrols.h"

#include <string>

namespace commitments {

HRESULT CompanySettings::Read() {
  HRESULT hr = static_cast<HRESULT>(qzJCControls::TrackingExtras(&trackingExtras));
  // Runs only if the read before it succeeded; after a failure the later fields keep their old
  // values.
  if (SUCCEEDED(hr)) hr = static_cast<HRESULT>(qzJCControls::UsingCategories(&usingCategories));
  if (SUCCEEDED(hr)) hr = static_cast<HRESULT>(qzAPControls::APTrackingTaxes(&apTrackingTaxes));
  return hr;
}

HRESULT CommitmentUsesUnits(const QString& commitmentId, bool* units) {
  // A local copy gives the call a writable buffer that lives until it returns.
  std::wstring id = commitmentId.toStdWString();
  return static_cast<HRESULT>(qzJCControls::UsingCommitmentUnits(id.data(), units));
}

}  // namespace commitments
