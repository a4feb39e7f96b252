// The correspondence-log permissions that the suite's correspondence-log
// utilities object answers for the current user.
#pragma once

#include "com/dispatch.h"

namespace vyCorrLog {

struct ICorrLogPermissions : IDispatch {
  // Whether the user may make log entries from the calling application.
  virtual HRESULT MayLogEntries(VARIANT_BOOL* may) = 0;
  virtual HRESULT Reserved() = 0;
  // Whether the user may change entries already logged.
  virtual HRESULT MayChangeLoggedEntries(VARIANT_BOOL* may) = 0;
};

}  // namespace vyCorrLog

template <> inline constexpr IID IIDOf<vyCorrLog::ICorrLogPermissions> = MakeGuid("16631910-3D03-4DCD-AA64-7CD498935638");

VY_DISPATCH_TABLE(vyCorrLog::ICorrLogPermissions,
                  DispMethod<&vyCorrLog::ICorrLogPermissions::MayLogEntries>("MayLogEntries", 1).ResultAs(VT_BOOL),
                  DispMethod<&vyCorrLog::ICorrLogPermissions::MayChangeLoggedEntries>("MayChangeLoggedEntries", 3)
                      .ResultAs(VT_BOOL))
