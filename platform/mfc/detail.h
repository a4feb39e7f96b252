// Inside the framework library only.
#pragma once

struct AFX_MODULE_STATE;

namespace vymfc_detail {
// Makes `state` the default state of every thread: the program's own.
void SetProgramModuleState(AFX_MODULE_STATE* state);
}  // namespace vymfc_detail
