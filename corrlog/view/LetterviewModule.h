// Letterview's COM module: its object map, the registry scripts of its
// classes and its type library, and the server exports.
#pragma once

#include "win/windef.h"

#include <QString>

void InitLetterviewModule(HINSTANCE instance);
void TermLetterviewModule();

// The registry script of a class of the module that has no control keys:
// the versioned and version-independent ProgID keys `progIdBase`(".1") and
// the class key, whose "ProgID" and "VersionIndependentProgID" name
// `classProgIdBase`(".1") (the same names but for the message service).
QString LetterviewClassScript(const char* clsid, const char* description, const char* progIdBase,
                              const char* classProgIdBase);
