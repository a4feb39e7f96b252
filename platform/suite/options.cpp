/*
 * Answers questions about installed applications and allowed options from two sections of the
 * suite's store. The short-returning functions always use the current data folder, while those in
 * the namespace take a folder. Readers and setters build their keys with the same helpers, so an
 * entry written by one is found by the other.
 */
#include "suite/options.h"

#include "suite/datafolder.h"
#include "suite/suitestore.h"

#include <QStringList>

namespace {

const QString kApplications = QStringLiteral("Applications");
const QString kOptions = QStringLiteral("Options");

QString applicationKey(const QString& application) { return application.trimmed().toUpper(); }

// Trims and upper-cases the product, so " qz " with option 12 gives "QZ:12".
QString optionKey(long option, const QString& product) {
  return QStringLiteral("%1:%2").arg(product.trimmed().toUpper()).arg(option);
}

}  // namespace

short xa_appl_installed(const char* application) {
  if (!application) return 0;
  // The job-cost application is also asked about by the name of its
  // abbreviation's constant.
  QString name = QString::fromUtf8(application);
  // Matched exactly, before any trimming or change of case.
  if (name == QLatin1String("JC_APPL_ABBR")) name = QStringLiteral("JC");
  return vysuite::IsApplicationInstalled(vysuite::CurrentDataFolder(), name) ? 1 : 0;
}

short xs_option_allowed(long option, const char* product) {
  if (!product) return 0;
  const auto value =
      vysuite::SuiteStore(vysuite::CurrentDataFolder()).Value(kOptions, optionKey(option, QString::fromUtf8(product)));
  // A missing entry means allowed, the reverse of an application, where a missing entry means not
  // installed. Only a stored false forbids the option.
  return !value || value->toBool() ? 1 : 0;
}

namespace vysuite {

bool IsApplicationInstalled(const QString& folder, const QString& application) {
  const auto value = SuiteStore(folder).Value(kApplications, applicationKey(application));
  // Needs both an entry and a true value in it.
  return value && value->toBool();
}

bool SetApplicationInstalled(const QString& folder, const QString& application, bool installed) {
  return SuiteStore(folder).SetValue(kApplications, applicationKey(application), installed);
}

bool SetOptionAllowed(const QString& folder, long option, const QString& product, bool allowed) {
  return SuiteStore(folder).SetValue(kOptions, optionKey(option, product), allowed);
}

QStringList DefaultInstalledApplications() {
  return {QStringLiteral("JC"), QStringLiteral("AP"), QStringLiteral("PR"), QStringLiteral("CN")};
}

}  // namespace vysuite
