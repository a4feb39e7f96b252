#include "suite/companysettings.h"

#include "suite/suitestore.h"


namespace vysuite {
namespace {

const QString kJobCost = QStringLiteral("JobCost");
const QString kPayables = QStringLiteral("Payables");

QVariant asVariant(bool value);
QVariant asVariant(long value);

// Reads and writes the fields of one settings group.
class GroupAccess {
 public:
  GroupAccess(const QString& folder, QString group) : store_(folder), group_(std::move(group)) {}

  long Number(const char* key, long fallback) const {
    const auto value = store_.Value(group_, QString::fromLatin1(key));
    bool ok = false;
    const long number = value ? static_cast<long>(value->toLongLong(&ok)) : fallback;
    return ok ? number : fallback;
  }
  bool Flag(const char* key, bool fallback) const {
    const auto value = store_.Value(group_, QString::fromLatin1(key));
    return value ? value->toBool() : fallback;
  }
  // Writes each value; false at the first that cannot be written.
  // Why not in `why`.
  template <class... Values>
  bool Put(QString* why, const Values&... keysAndValues) const {
    return PutPairs(why, keysAndValues...);
  }

 private:
  bool PutPairs(QString*) const { return true; }
  template <class Value, class... Rest>
  bool PutPairs(QString* why, const char* key, const Value& value, const Rest&... rest) const {
    return store_.SetValue(group_, QString::fromLatin1(key), asVariant(value), why) && PutPairs(why, rest...);
  }

  SuiteStore store_;
  QString group_;
};

QVariant asVariant(bool value) { return QVariant(value); }
QVariant asVariant(long value) { return QVariant(static_cast<qlonglong>(value)); }


}  // namespace

JobCostSettings JobCostSettings::Read(const QString& folder) {
  const GroupAccess store(folder, kJobCost);
  const JobCostSettings defaults;
  JobCostSettings settings;
  settings.categoryUsage = store.Number("CategoryUsage", defaults.categoryUsage);
  settings.extrasTracking = store.Number("ExtrasTracking", defaults.extrasTracking);
  settings.trackLaborUnits = store.Flag("TrackLaborUnits", defaults.trackLaborUnits);
  settings.trackMaterialUnits = store.Flag("TrackMaterialUnits", defaults.trackMaterialUnits);
  settings.trackSubcontractUnits = store.Flag("TrackSubcontractUnits", defaults.trackSubcontractUnits);
  settings.trackEquipmentUnits = store.Flag("TrackEquipmentUnits", defaults.trackEquipmentUnits);
  settings.trackOverheadUnits = store.Flag("TrackOverheadUnits", defaults.trackOverheadUnits);
  settings.trackOtherUnits = store.Flag("TrackOtherUnits", defaults.trackOtherUnits);
  settings.prohibitClosedJobs = store.Flag("ProhibitClosedJobs", defaults.prohibitClosedJobs);
  return settings;
}

bool JobCostSettings::Write(const QString& folder, QString* why) const {
  return GroupAccess(folder, kJobCost)
      .Put(why, "CategoryUsage", categoryUsage, "ExtrasTracking", extrasTracking, "TrackLaborUnits", trackLaborUnits,
           "TrackMaterialUnits", trackMaterialUnits, "TrackSubcontractUnits", trackSubcontractUnits,
           "TrackEquipmentUnits", trackEquipmentUnits, "TrackOverheadUnits", trackOverheadUnits, "TrackOtherUnits",
           trackOtherUnits, "ProhibitClosedJobs", prohibitClosedJobs);
}

PayablesSettings PayablesSettings::Read(const QString& folder) {
  PayablesSettings settings;
  settings.taxTracking = GroupAccess(folder, kPayables).Number("TaxTracking", settings.taxTracking);
  return settings;
}

bool PayablesSettings::Write(const QString& folder, QString* why) const {
  return GroupAccess(folder, kPayables).Put(why, "TaxTracking", taxTracking);
}

}  // namespace vysuite
