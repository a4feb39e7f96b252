// Upgrading a data file to its kind's dictionary (rundict.h): the file's
// tables take the dictionary's fields, every row kept, in one transaction.
//
// Before the change the upgrade calls of the data manager's plug-ins run,
// once per record type (stage 1), inside the same transaction, so that
// whatever they do to the file is kept or undone with the change.  A table
// whose columns are only added to gets them added; one where a column goes
// or changes its kind of storage is built anew (SQLite's table rebuild),
// each value converted to its new field's type.
#pragma once

#include <QString>

#pragma pack(push, 1)
// The record of one upgrade call.
struct UpgradeCallInfo {
  unsigned char filePass = 0;  // 0 a record pass, nonzero a file pass
  short stage = 0;             // 1 before records are converted, 2 while they are
  short recordType = 0;
  char code[4] = {};           // the file code, zero-terminated
  char oldVersion[8] = {};     // the data version the file comes from
  char reserved1[8] = {};
  short oldFile = 0;           // the file being converted (read)
  short newFile = 0;           // the file being written
  char reserved2[6] = {};
  unsigned int context[2] = {};
  // Shows a message of the upgrade: called with the address of context and
  // the text; used only when a context word is nonzero.
  void (*messageCallback)(unsigned int* context, const char* text) = nullptr;
};
#pragma pack(pop)

// An upgrade call of a plug-in: 0 lets the upgrade go on; any other status
// stops it and undoes it.
using x_upgrade_call = short (*)(UpgradeCallInfo*);
// Adds a plug-in's call to those every upgrade makes (once per call).
void x_add_upgrade_call(x_upgrade_call call);
void x_remove_upgrade_call(x_upgrade_call call);

// Upgrades the data file at a path to the current dictionary of its kind.
// The file must not be open elsewhere.  0 success; 3 no such file; 9 the
// file is in use; a plug-in's nonzero status; 1 the conversion failed
// (nothing changed).  The group and mode are kept for the suite's callers.
[[nodiscard]] short x_upgrade_file(short group, const QString& path, short mode);

// Makes the missing data file of a kind at a path with the designs of the
// kind's current dictionary, as an upgrade to it would leave a new file (the
// plug-ins' calls are not made: the file holds nothing for them).  The file
// is built whole under another name and then put in place, so that it is
// never seen without its designs; when another process made it meanwhile,
// that one is kept.  0 when the file is there; 3 no dictionary; else the
// status of the layer that stopped it (nothing is left behind).
[[nodiscard]] short vyio_create_from_dictionary(const QString& path, const QString& code);
