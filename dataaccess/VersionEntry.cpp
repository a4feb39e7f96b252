// x_dll_version: the product name and file version from the library's own
// version resource, for the suite's host.
#include "DllVersionEntry.h"

namespace {

// An address inside this library (an exported name could stand for another
// library's export of the same name).
const char anchor = 0;

}  // namespace

extern "C" void x_dll_version(char* productName, short productNameSize, char* version, short versionSize) {
  vyDllVersion::Fill(&anchor, "Alterstore", productName, productNameSize, version, versionSize);
}
