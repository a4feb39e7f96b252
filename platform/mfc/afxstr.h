// The framework's string type.  QString is our CString: every component that
// passes text through the framework's classes uses it.
#pragma once

#include <QString>

using CString = QString;
