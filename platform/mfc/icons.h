// Icon resources: a module's icons by id (a program or component registers
// its icons when it loads, as it would carry them as resources).
#pragma once

#include "win/windef.h"

class QIcon;
using HICON = const QIcon*;

// Registers icon `id` of the module that holds the object.
class vyIconRegistration {
 public:
  vyIconRegistration(UINT id, const QIcon& icon);
  ~vyIconRegistration();
  vyIconRegistration(const vyIconRegistration&) = delete;
  vyIconRegistration& operator=(const vyIconRegistration&) = delete;

 private:
  HMODULE module_;
  UINT id_;
};

void vyRegisterIcon(HMODULE module, UINT id, const QIcon& icon);
void vyUnregisterIcon(HMODULE module, UINT id);
// The module's icon of that id; null when it has none.  The icon lives as
// long as its registration.
HICON LoadIconA(HINSTANCE module, UINT id);
// The icon of that id as a frame loads it: from the current resource module
// or a module chained behind it, else from the program's own; null when
// none has it.
HICON AfxFindIcon(UINT id);
