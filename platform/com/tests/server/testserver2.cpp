// A library that registers like a server but has no class objects to give:
// it lacks DllGetClassObject.
#include "com/types.h"

extern "C" HRESULT DllCanUnloadNow() { return S_OK; }
