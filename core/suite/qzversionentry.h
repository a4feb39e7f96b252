// The library's version entry, which the suite's host calls by name.  Kept
// out of qzstartup.h: the module's other components, which include that
// header, export an entry of the same name with short sizes.
#pragma once

// Copies the product name and the file version of this library into the
// caller's buffers, each cut to its size (with the terminator); a size of 0
// or less copies nothing.  Defaults: "Corvell General Functions" and
// "XX.XX.XX".
extern "C" void x_dll_version(char* productName, int productNameSize, char* version, int versionSize);
