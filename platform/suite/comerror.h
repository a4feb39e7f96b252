// Error info for the suite's servers.
#pragma once

#include "com/types.h"

#include <QString>

namespace vysuite {

// Makes `description` (with `source`, the reporting class's ProgID) the
// thread's error info and answers `hr`.
HRESULT ReportError(HRESULT hr, const QString& source, const QString& description);
// The description of the thread's error info, which is cleared; empty when
// there is none.
QString TakeErrorDescription();

}  // namespace vysuite
