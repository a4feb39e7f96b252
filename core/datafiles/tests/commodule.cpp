// The test program's module object, which counts the test doubles it makes.
// Weak, so that the tests of another part of the library may define it too.

#include "com/atlbase.h"

__attribute__((weak)) CComModule theModule;
