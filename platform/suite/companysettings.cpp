/*
 * Maps the settings structs to named values in the suite store, one group per application. Read
 * takes each field from the group or falls back to the struct's default, and Write sends all
 * fields in a single call. The keys are spelled out in both directions and must stay the same in
 * Read and Write, or a saved value would come back as the default.
 */
#include "suite/companysettings.h"

#include "suite/suitestore.h"

#include <optional>


namespace vysuite {
namespace {

const QString kJobCost = QStringLiteral("JobCost");
const QString kPayables = QStringLiteral("Payables");

// Declared ahead of GroupAccess because Collect calls them with bool and long: for built-in types
// a template finds only functions declared before it.
QVariant asVariant(bool value);
QVariant asVariant(long value);

// Reads and writes the fields of one settings group, the group whole: a
// read finds the fields one write left, and a write stores them all or none.
class GroupAccess {
 public:
  GroupAccess(const QString& folder, QString group) : store_(folder), group_(std::move(group)) {}

  long Number(const char* key, long fallback) const {
    const QVariant value = Read().value(QString::fromLatin1(key));
    bool ok = false;
    // A value that is absent or does not convert leaves ok false, so the fallback is returned: a
    // stored text "abc" reads as the default and not as 0.
    const long number = value.isValid() ? static_cast<long>(value.toLongLong(&ok)) : fallback;
    return ok ? number : fallback;
  }
  bool Flag(const char* key, bool fallback) const {
    const QVariant value = Read().value(QString::fromLatin1(key));
    return value.isValid() ? value.toBool() : fallback;
  }
  // Writes every value in one write; false when it cannot be written,
  // with why in `why`.
  template <class... Values>
  bool Put(QString* why, const Values&... keysAndValues) const {
    QVariantMap values;
    // Takes key and value by turns, two per step, until the empty overload ends the recursion.
    Collect(values, keysAndValues...);
    return store_.SetValues(group_, values, why);
  }

 private:
  // The group as the store holds it, read at the first look.
  const QVariantMap& Read() const {
    // One look at the store serves all later fields, so they come from the same state. Put does
    // not refresh this copy; Read and Write each make their own GroupAccess.
    if (!read_) read_ = store_.Group(group_);
    return *read_;
  }

  static void Collect(QVariantMap&) {}
  template <class Value, class... Rest>
  static void Collect(QVariantMap& values, const char* key, const Value& value, const Rest&... rest) {
    values.insert(QString::fromLatin1(key), asVariant(value));
    Collect(values, rest...);
  }

  SuiteStore store_;
  QString group_;
  mutable std::optional<QVariantMap> read_;
};

QVariant asVariant(bool value) { return QVariant(value); }
// Fields must be exactly bool or long: an int would fit both overloads equally well and not
// compile.
QVariant asVariant(long value) { return QVariant(static_cast<qlonglong>(value)); }


}  // namespace

JobCostSettings JobCostSettings::Read(const QString& folder) {
  const GroupAccess store(folder, kJobCost);
  // An untouched instance supplies the fallbacks, so the defaults are stated only in the struct.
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
  // The argument is evaluated first, while taxTracking still holds its default.
  settings.taxTracking = GroupAccess(folder, kPayables).Number("TaxTracking", settings.taxTracking);
  return settings;
}

bool PayablesSettings::Write(const QString& folder, QString* why) const {
  return GroupAccess(folder, kPayables).Put(why, "TaxTracking", taxTracking);
}

}  // namespace vysuite
