// x_dll_version: the product name and file version for the suite's host.
#include "DllVersionEntry.h"

namespace {

const char anchor = 0;

}  // namespace

extern "C" void x_dll_version(char* name, short nameSize, char* version, short versionSize) {
  vyDllVersion::Fill(&anchor, "Corvell Spec Section Functions", name, nameSize, version, versionSize);
}
