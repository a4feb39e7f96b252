// Alterwise as the framework sees it: the module whose string table holds
// the library's own messages, and the class-free reports of the code that
// has no COM class of its own.
#pragma once

#include "com/types.h"
#include "win/windef.h"

#include <QString>

inline constexpr char kBusinessModuleName[] = "Alterwise";
// The event sources of the business classes begin with this.
inline constexpr char kChangeManagementEventSourcePrefix[] = "Brackwater.ChangeManagement.";

// The loaded Alterwise library; null when it is not loaded.
HINSTANCE BusinessResourceInstance();
// A text of Alterwise's string table; null when it has none of that id.
QString BusinessModuleText(long id);

namespace vyBusinessReport {

// Error info without class and interface, and an entry of type 1 under
// "Unspecified source."; answer `hr` (nothing for a success).
// (event code 1).
[[nodiscard]] HRESULT ReportError(HRESULT hr, const QString& description, const char* method);
// The same with message `id` of Alterwise's own table (for id 0 the text of
// the HRESULT itself).
[[nodiscard]] HRESULT ReportModuleError(HRESULT hr, long id, const char* method);

}  // namespace vyBusinessReport
