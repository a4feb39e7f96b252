// Modules: loading components by name or path, their exports, their file names.
//
// A component is a shared library.  LoadLibraryA("Phrasebank") finds
// "Phrasebank.so" in the module search path: the folders of the environment
// variable VY_MODULE_PATH (':'-separated), then the folder of the running
// program, then the folder of this platform library.  A name with a folder is
// used as it is; ".so" is added to a name without a suffix.  Windows names
// work too: "Phrasebank.dll" means "Phrasebank.so", and "QZ.exe" names the
// running program when it is called "QZ" or its version resource gives
// "QZ.EXE" as its original file name (as the host's does).  The current
// folder is never searched.
//
// Loads are counted per module.  The first load calls the library's own
// exported DllMain(module, DLL_PROCESS_ATTACH, nullptr) when it has one (an
// export of a library it depends on does not count); a DllMain that answers
// FALSE makes the load fail.  The last FreeLibrary calls
// DllMain(module, DLL_PROCESS_DETACH, nullptr) and unloads the library.
#pragma once

#include "win/windef.h"

#include <QString>

HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(const QString& name);
BOOL FreeLibrary(HMODULE module);
// The address of an export that the module itself defines, or nullptr; the
// running program's exports for a null module.
void* GetProcAddress(HMODULE module, LPCSTR name);
// A module that is loaded already (by LoadLibrary or by the dynamic linker),
// by base name ("Phrasebank"), file name ("Phrasebank.so") or full path; no
// reference is added.  nullptr when it is not loaded; the running program
// for a null or empty name.
HMODULE GetModuleHandleA(LPCSTR name);
// The loaded module that contains the given address (code or data), or nullptr.
HMODULE GetModuleHandleFromAddress(const void* address);
// Full path of the module's file; the running program's for nullptr.
QString GetModuleFileName(HMODULE module);
// Last error of the module loader on this thread (the dynamic linker's text).
QString GetLastModuleError();
// Where LoadLibrary looks, in order.
QStringList ModuleSearchPath();
// The file LoadLibrary would load for `name` (canonical path), without
// loading it; empty when there is none.
QString FindModuleFile(const QString& name);
