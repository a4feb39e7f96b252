// Inside the framework library only.
#pragma once

#include "win/windef.h"

class QWidget;
struct AFX_MODULE_STATE;

namespace vymfc_detail {
// Makes `state` the default state of every thread: the program's own.
void SetProgramModuleState(AFX_MODULE_STATE* state);
// A control made without the tab-stop style is reached by a click only:
// Tab passes it by, as it passes a label.
void ApplyTabStop(QWidget* control, DWORD style);
}  // namespace vymfc_detail
