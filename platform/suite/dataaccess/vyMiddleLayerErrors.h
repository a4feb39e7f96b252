// The middle layer's error strings: the texts of the framework's message ids
// and of the facility-0x44 HRESULTs (by their low 16 bits), answered through
// vyComUtils::ILoadString.
#pragma once

#include "com/types.h"

namespace vyMiddleLayerErrors {
inline constexpr CLSID CLSID_MiddleLayerErrorStrings = MakeGuid("C7D2E4F1-58A3-4B96-8E1C-0F6A9B2D4E73");
inline constexpr char kMiddleLayerErrorStringsProgId[] = "vyMiddleLayerErrors.MiddleLayerErrorStrings";
}  // namespace vyMiddleLayerErrors
