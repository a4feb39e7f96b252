// The company settings of the job-cost and payables applications, as the
// suite's store in a data folder keeps them.
// Values not in the store read as the defaults below.
#pragma once

#include <QString>

namespace vysuite {

struct JobCostSettings {
  long categoryUsage = 2;   // 1 categories used, 2 not used
  long extrasTracking = 1;  // 1 not tracked, 2 tracked
  bool trackLaborUnits = false;
  bool trackMaterialUnits = false;
  bool trackSubcontractUnits = false;
  bool trackEquipmentUnits = false;
  bool trackOverheadUnits = false;
  bool trackOtherUnits = false;
  bool prohibitClosedJobs = false;

  static JobCostSettings Read(const QString& folder);
  // False when the store cannot be written, with why in `why`.
  bool Write(const QString& folder, QString* why = nullptr) const;
};

struct PayablesSettings {
  long taxTracking = 0;  // 0 and 1 do not track taxes, 2 and above do

  static PayablesSettings Read(const QString& folder);
  bool Write(const QString& folder, QString* why = nullptr) const;
};


}  // namespace vysuite
