// The type library of the suite's middle-layer objects.
#pragma once

#include "com/types.h"

namespace vyMiddleLayer {
inline constexpr GUID LIBID_vyMiddleLayer = MakeGuid("6A1A6A3C-2B8E-4C57-9E0E-5F3E2D5B7C10");
}  // namespace vyMiddleLayer
