// The company's job-cost and payables settings that decide which rows a
// prefill record carries, read once per record.
#pragma once

#include "com/types.h"

#include <QString>

namespace commitments {

struct CompanySettings {
  bool trackingExtras = false;
  bool usingCategories = false;
  bool apTrackingTaxes = false;

  // Reads the three company-wide settings; the first failure is answered.
  [[nodiscard]] HRESULT Read();
};

// Whether the job-cost commitment of that id uses units.
[[nodiscard]] HRESULT CommitmentUsesUnits(const QString& commitmentId, bool* units);

}  // namespace commitments
