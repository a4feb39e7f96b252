// What the sections' find dialog and set-up window share: how they query
// the master file's sections, and the style of their grids' columns.
#pragma once

#include "win/windef.h"

// The sections in order of value (index 0), with the query's flags.
inline constexpr short kSectionsByValue = 0;
inline constexpr int kSectionQueryFlags = 47;
inline constexpr DWORD kGridColumnStyle = 513;
