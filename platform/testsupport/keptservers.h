// Registration of the build's component servers for tests that start the
// whole stack (suite servers, data access, business objects) around each
// test case.
#pragma once

#include "com/types.h"

namespace vytest {

// Registers the component named `name` ("Alterwise" is Alterwise.so in the
// build's component folder), as a fixture does before each test, and keeps
// the library loaded from its first registration to the end of the program,
// as a host keeps its servers loaded while it runs.  Without the hold, every
// test loaded, relocated and dropped the same instrumented libraries twice
// (once to register them, once to use them), which was most of its time.
HRESULT RegisterKeptServer(const char *name);

// Registers that component without holding its library: it is loaded while
// it is used, as any server is.
HRESULT RegisterComponent(const char *name);

// Takes that component's registration away again (the library stays
// loaded), for a fixture whose servers must not outlive its tests.
HRESULT UnregisterKeptServer(const char *name);

} // namespace vytest
