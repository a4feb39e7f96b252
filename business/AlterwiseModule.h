// The business library's COM module: its object map, registration and the
// server exports.
#pragma once

#include "win/windef.h"

void InitAlterwiseModule(HINSTANCE instance);
void TermAlterwiseModule();
