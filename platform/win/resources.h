// Resources compiled into a module: string tables and the version resource.
//
// A component lists its strings in a text file ("id: \"text\"" per line, with
// \n, \r, \t, \" and \\ escapes); the build turns it into string-table blocks in
// the standard layout -- block number id / 16 + 1, entry id % 16 within the
// block, each entry a 16-bit length followed by that many UTF-16 units -- and
// compiles them into the module with its version resource (see
// resource_table.h and the vyrc tool).
#pragma once

#include "win/windef.h"

#include <QString>
#include <optional>
#include <string_view>

// The raw data of string block `blockId` (16 entries) of the module, or
// nothing when the module has no such block.
std::optional<std::u16string_view> FindStringBlock(HMODULE module, unsigned blockId);
// One string of the module's string table; nothing for a missing block, a
// missing entry or an empty string.
std::optional<std::u16string_view> FindString(HMODULE module, UINT id);
// LoadString as Win32 has it: copies at most max-1 units and a terminator and
// returns the units copied; with max == 0 stores a pointer to the read-only
// text in *buffer (as const WCHAR*) and returns its length.  0 when not found.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int max);
// LoadString into a narrow buffer, as UTF-8: copies at most max-1 bytes (never
// part of a character) and a terminator; returns the bytes copied.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int max);

struct ModuleVersionInfo {
  WORD fileVersion[4] = {};
  WORD productVersion[4] = {};
  WORD language = 0x0409;
  QString productName;
  QString fileDescription;
  QString internalName;
  QString originalFilename;
  QString companyName;
  QString legalCopyright;
};
// The module's version resource, or nothing when it has none.
std::optional<ModuleVersionInfo> GetModuleVersionInfo(HMODULE module);
// A null module means the running program.
// The running program's name as a person knows it: the product name of its
// version resource ("Corvell (QZ)" for the host), else its file's name.
QString ProgramName();
// "XX.XX.XX": the first three parts of a version, two digits each.
QString FormatShortVersion(const WORD version[4]);
