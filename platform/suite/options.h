// Whether another application of the suite is installed, and whether an
// option of an application is allowed, as the suite's store in the current
// data folder says.  Users and tests switch them with the setters.
#pragma once

#include <QString>
#include <QStringList>

// 1 when the application ("JC" job cost, "AP" accounts payable, "PR"
// payroll, "CN" contracts; "JC_APPL_ABBR" names job cost too) is
// installed, else 0.  A data folder without a
// word on it: not installed.
short xa_appl_installed(const char* application);
// 1 when the option (a number of the product "QZ") is allowed, else 0.
// Options are allowed unless the store forbids them.
short xs_option_allowed(long option, const char* product);

namespace vysuite {

// Whether the store of the given data folder records the application as installed.
bool IsApplicationInstalled(const QString& folder, const QString& application);

// In the given data folder; false when the store cannot be written.
bool SetApplicationInstalled(const QString& folder, const QString& application, bool installed);
bool SetOptionAllowed(const QString& folder, long option, const QString& product, bool allowed);

// The applications a new data folder records as installed.
QStringList DefaultInstalledApplications();

}  // namespace vysuite
