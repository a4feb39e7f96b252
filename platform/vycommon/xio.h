// The layer's calls by file number: files, transactions of a group, the
// dictionary, the record-level calls and relative positions.
//
// Record-level calls work on one record buffer per table of an open file:
// xio_init_record empties it, xio_put_field / xio_get_field fill and read
// it by field number (xio_num), xio_rd_record reads the record whose key (in
// the given index) the buffer holds.  Their statuses: 0 success; 11 no such
// record; 7 the record is locked by another session; 8 the key exists
// already; 15 no such open file.  xio_status answers the status of the
// file's last record-level call.
#pragma once

#include "vycommon/status.h"
#include "vycommon/values.h"

#include <QString>
#include <vector>

// ---- files

// Whether the data file of a code exists in the data folder.
bool xio_file_exists(const QString& code, short resource = 0);
// Opens the data file of a code by number (closed with xio_close_file); the
// numbers are kept for callers.  create makes a missing file.
short xio_open_prenamed_file(const QString& code, short first, short second, short openMode, short shareMode,
                             bool create, short* fileNum);
short xio_close_file(short fileNum);

// The same open in two steps, as the data manager's plug-ins make it: a
// definition names the code (and two numbers kept for the suite), then the
// file of that code is opened and its number kept in the definition.  The
// file is closed with xio_cls_file (rundict.h) or xio_close_file.
struct xio_prenamed_def {
  QString code;
  short first = 0;
  short second = 0;
  short handle = 0;  // out
};
void xio_open_prenamed_def(xio_prenamed_def& def, const QString& code, short first, short second);
short xio_open_prenamed_file(xio_prenamed_def& def, bool create);

struct xa_vy_nam_info {
  QString code;
  QString fileName;  // base name without extension ("master")
  QString path;      // full path in the data folder
};
// The name-file entry of a code; 1 when the code is known, 0 otherwise.
short xa_get_vy_nam(short mode, xa_vy_nam_info& info, const QString& code);

// ---- transactions

// Starts one transaction on every open file of a group; 19 when the group
// has one open already or another writer holds a file (try again).
short xio_start_transaction(short group);
// Makes the group's changes lasting; 20 when no transaction is open.  A
// commit that fails undoes them, as a rollback does (a hard failure of the
// storage throws x_abort_exception after that).
short xio_commit_transaction(short group);
// Undoes the group's changes; 20 when no transaction is open.
short xio_rollback_transaction(short group);
// Whether a transaction of the group is open (so that a writer joins it
// rather than starting its own).
bool xio_in_transaction(short group);

// ---- dictionary

struct xio_file_def {
  QString code;
  QString baseName;
  short recordCount = 0;  // tables (record types) of the file
  short headerCount = 0;  // header definitions (vyio_get_head_def)
  short firstNumber = 0;
  short secondNumber = 0;
  QString version;
};

struct xio_rec_def {
  QString name;
  short table = 0;
  short firstField = 0;          // number of the table's first field
  short fieldCount = 0;          // all fields
  short standardFieldCount = 0;  // fields before the custom fields
  short firstCustomField = 0;    // 0 when there is none
  short keyField = 0;            // first key field of the primary key
  short marker = 0;
  short freeFlag = 0;
  short accessMask = 3;
  short word = 0;  // kept for the caller by a run-time dictionary
};

struct xio_fld_def {
  QString name;
  QString description;
  short type = 0;  // vyioFieldType
  short length = 0;
  short decimals = 0;
  short digits = 0;
  bool real = false;
  short ownerKind = 2;  // 2: a field of a record
  short ownerRecord = 0;
  short lookupId = 0;
  short itemCount = 0;
  short width = 0;
  short deleted = 0;
  short accessMask = 3;
  bool longText = false;
  bool userDefined = false;
  short standardKind = 0;  // the suite's standard field that a lookup field stands for
  short lookupFlag = 0;
  short equipmentFlag = 0;
  short numberWords = 0;
  short itemField = 0;     // 1 for a field that holds a list's items
};

struct xio_key_def {
  short index = 0;
  short table = 0;
  bool unique = false;
  std::vector<short> fields;  // field numbers in key order
};

short xio_get_def(short file, xio_file_def& def, short mode = 1);
short xio_get_rec_def(short file, short table, xio_rec_def& def, short mode = 1);
short xio_get_fld_def(short file, short field, xio_fld_def& def, short mode = 0, bool flag = true);
// An index of any table of the file (index numbers other than 0 name one
// index in the file), or of one table.
short xio_get_key_def(short file, short index, xio_key_def& def);
short xio_get_key_def(short file, short table, short index, xio_key_def& def);
// The number of a named field: kind 2 looks in the given table, any other
// kind in every table; 0 when there is none.
short xio_num(short file, short kind, short table, const QString& name);
// An item of a choice field, from 1: its code and its text.
short xio_get_item_alpha(short file, short field, short item, QString& code, QString& text);

// ---- record-level calls

short xio_init_record(short file, short table);
short xio_put_field(short file, short field, const x_value_def& value);
short xio_get_field(short file, short field, x_value_def& value);
short xio_rd_record(short file, short table, short index, short lock);
short xio_wr_record(short file, short table);
short xio_rep_record(short file, short table);
short xio_del_record(short file, short table);
// Walks the records of a table in primary-key order: xio_rd_first reads the
// first into the buffer (11 when there is none), xio_rd_next the next one
// (kXioNoMoreRecords after the last).
constexpr short kXioNoMoreRecords = 10;
short xio_rd_first(short file, short table);
short xio_rd_next(short file, short table);
short xio_lock_record(short file, short table);
// Takes the lock of the record read last when it is free (0) and answers 7
// when another session holds it.
short xio_test_lock(short file, short table);
short xio_unlock_record(short file, short table, short mode);
short xio_status(short file);

// ---- record-level security (see recordsecurity.h)

// Whether record-level security is enabled for any code of file.
bool xio_rls_get_globally_enabled();
// Whether it is enabled for the code of an open file: 1 or 0.
short xio_rls_get_enabled_state(short file, short mode);
// Sets the policy of an open file (RLS_AUTH_FILE: hide the records that
// the user may not read, where the file's code has security enabled).
short xio_rls_set_file_policy(short file, short policy);
// The status of the file's last fetch under record-level security: 21 when
// it met only records hidden from the user, else 0; in *status as well.
short xio_rls_status(short file, short mode, short* status);

// Whether record-level security is enabled for the files of a code, as the
// data folder's control file records it (never enabled until set).  The
// data manager's set-up call-backs read one file's state and set another's:
//
//   xio_rls_enabled_def source("JCM", 1, 0);
//   xio_rls_get_enabled_state(source, true);
//   xio_rls_enabled_def target("QZM", 1, source.state);
//   xio_rls_set_enabled_def(target);
struct xio_rls_enabled_def {
  xio_rls_enabled_def(const QString& fileCode, short definitionMode, short enabledState)
      : code(fileCode), mode(definitionMode), state(enabledState) {}
  QString code;
  short mode = 1;
  short state = 0;  // 1 enabled, 0 not
};
// Reads the state into def.state; 0, or 17 with no data folder.
short xio_rls_get_enabled_state(xio_rls_enabled_def& def, bool current);
// Records def.state for def.code; 0, 17 with no data folder, 6 when the
// control file cannot be written.
short xio_rls_set_enabled_def(const xio_rls_enabled_def& def);

// ---- relative positions

// Where the table's current record stands in an index, in whole percent
// (0 the first record, 100 the last).
short xio_get_relative_position(short file, short table, short index, const void* key = nullptr);
// Makes the record at a whole percentage of an index the table's current
// record: the next FetchCurrent of a cursor on the table reads it.
short xio_set_relative_position(short file, short table, short index, unsigned short percent);
