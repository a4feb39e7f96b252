// A component that links vywin_testmodule and defines neither DllMain nor
// resources of its own.
extern "C" int vyTestModuleAnswer();

extern "C" int vyTestDependentAnswer() { return vyTestModuleAnswer() + 1; }
