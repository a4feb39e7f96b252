// The string library's COM module: its object map and registration.
#pragma once

#include "win/windef.h"

void InitPhrasebankModule(HINSTANCE instance);
void TermPhrasebankModule();
