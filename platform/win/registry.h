// The registry: hives HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE with keys, a default value and named values (strings and
// 32-bit numbers).  Key and value names compare without regard to case, as
// Windows does, and keep the case they were created with.
//
// The hives persist in the per-user settings store: one file per hive under
// the folder named by the environment variable VY_REGISTRY_ROOT, or else
// under the suite's configuration folder ("$XDG_CONFIG_HOME/Brackwater/registry",
// see win/userfolders.h).
// Every change is written at once and is seen by other processes (inside a
// RegWriteBatch: once, when the batch ends); writers of one hive are
// serialised by a lock file.  A hive is never written in a form that cannot
// be read back, and a damaged hive keeps every key that can still be read.
#pragma once

#include "win/windef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct VyRegKey;
using HKEY = VyRegKey*;

extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

// The folder of the hive files (not created).
QString RegistryRootFolder();

// Status codes of the registry calls.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INVALID_DATA = 13;       // a name or text the hive cannot store
constexpr LONG ERROR_BADKEY = 1010;           // a key below the deepest level a hive holds

// How many levels of keys a hive holds below its root (the hive file's
// reader takes a little more, so every hive written can be read back).
constexpr int kRegMaxKeyDepth = 500;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// Keys: subKey is a "\"-separated path below key; an empty path names key
// itself.  Handles are released with RegCloseKey.
LONG RegOpenKeyEx(HKEY key, const QString& subKey, HKEY* result);
LONG RegCreateKeyEx(HKEY key, const QString& subKey, HKEY* result, bool* created = nullptr);
LONG RegCloseKey(HKEY key);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKey(HKEY key, const QString& subKey);
// Deletes a key with everything below it.
LONG RegDeleteTree(HKEY key, const QString& subKey);
// Subkey names, in the order they were created; ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKey(HKEY key, DWORD index, QString* name);
LONG RegEnumValue(HKEY key, DWORD index, QString* name);

// Values: an empty name is the key's default value.
LONG RegSetValueEx(HKEY key, const QString& name, const QString& text);
LONG RegSetValueEx(HKEY key, const QString& name, DWORD number);
LONG RegQueryValueEx(HKEY key, const QString& name, DWORD* type, QString* text, DWORD* number);
LONG RegDeleteValue(HKEY key, const QString& name);

// Conveniences over the calls above.
std::optional<QString> RegGetString(HKEY key, const QString& subKey, const QString& name);
std::optional<DWORD> RegGetNumber(HKEY key, const QString& subKey, const QString& name);
bool RegKeyExists(HKEY key, const QString& subKey);
// A number that changes whenever the key's hive may hold other keys or
// values than when it was last asked (read anew from its file, or written
// here); unique in the process, 0 for an invalid key.  Lets a caller keep
// what it read for as long as the number stands.
quint64 RegGeneration(HKEY key);
// A digest of everything the key's hive holds now, the same in every process
// while the hive's file holds the same text (a missing hive has one too);
// empty for an invalid key.  Lets a caller tell, across runs, whether a hive was changed
// since it last looked.
QByteArray RegHiveDigest(HKEY key);
// The whole tree below a key as text lines ("path", "path\@name = value"),
// sorted: compares registry states in tests and diagnostics.
QStringList RegDumpTree(HKEY key, const QString& subKey = {});

// Writes made while a batch is open (in any thread of the process) change
// the hives in memory and reach their files once, when the outermost batch
// ends: registering a component rewrites each hive it touches once instead
// of once per key.  From its first write to a hive until its end the batch
// holds that hive's lock file, so other processes see the batch whole.
class RegWriteBatch {
 public:
  RegWriteBatch();
  ~RegWriteBatch();  // ends the batch if End was not called
  RegWriteBatch(const RegWriteBatch&) = delete;
  RegWriteBatch& operator=(const RegWriteBatch&) = delete;

  // Ends the batch; for the outermost batch, writes the changed hives.
  // ERROR_ACCESS_DENIED when a hive could not be written (its changes are
  // forgotten).
  [[nodiscard]] LONG End();

 private:
  bool open_ = true;
};
