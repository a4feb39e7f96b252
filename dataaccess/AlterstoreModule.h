// The change-management data access's COM module: its object map,
// registration and the server exports.
#pragma once

#include "win/windef.h"

void InitAlterstoreModule(HINSTANCE instance);
void TermAlterstoreModule();
