// Run-time dictionaries: record and field definitions that change while the
// program runs, and the dictionary file that holds them.
//
// A file kind may declare slots (vyioTableDecl::startsFree): tables whose
// record definition (name, free flag, access mask) and fields are made by
// the program, not by the declaration.  The definitions are kept in the file
// beside the declared ones, and every field of a table is a real, typed,
// named column of its SQL table, so that any SQLite tool sees it.
//
// A kind's dictionary is a file of that kind named "<code>.DCT" in the
// dictionaries folder (vyPath::Dictionaries); its definitions are the
// designs, which a data file of the kind takes over when it is upgraded
// (x_upgrade_file, upgradefile.h) and when it is made in the data folder
// (xio_ask_file).
//
// Fields are numbered in table order, the fields of the whole file (owner
// kind 1: item fields that hold a list's items) last; adding a field to a
// table renumbers the fields after it, so a table's fields always run from
// its first field number through first + count - 1.
#pragma once

#include "vycommon/xio.h"

#include <QString>

// ---- opening and closing

struct xio_open_dict_def {
  // The file code ("QZL": the current dictionary of that kind), or a folder
  // followed by the code (the dictionary in that folder).
  QString name;
  short mode = 0;    // 0 read and write (the caller holds the kind's lock), 1 read only
  short group = 0;   // the transaction group the open takes part in
  short handle = 0;  // out: the dictionary's file number
};

// Opens a dictionary; the current one is made, with every slot free, when
// it is missing.  0 success; 9 another user has it to himself; 17 no such
// folder; 15 no dictionary in the folder named; other statuses of the layer.
[[nodiscard]] short xio_open_dictionary(xio_open_dict_def& def);
// Whether another program writes the dictionary named as xio_open_dictionary
// names it (a design change or an upgrade has it to itself), asked without
// waiting: an open now would wait for that program.  False for a dictionary
// that is missing or that no reader would wait for.
bool xio_dictionary_held(const QString& name);

struct xio_open_def {
  QString path;     // full path of the data file
  short shared = 0;
  short exclusive = 0;
  short handle = 0;  // out
};
// Opens the data file at a path.  0 success, 9 in use elsewhere, 15 no such
// file.
[[nodiscard]] short xio_open_file(xio_open_def& def);

struct xio_ask_def {
  short taskId = 0;
  QString code;
  short shared = 0;
  short exclusive = 0;
  short handle = 0;  // out
};
// The asking open: opens the data file of a code in the data folder,
// making it when it is missing, with the declared tables of its kind and
// the designs of its current dictionary (a file made for the designs of a
// dictionary just put in place matches them).
// Statuses as xio_open_file.
[[nodiscard]] short xio_ask_file(xio_ask_def& def);

// Closes a file opened by xio_open_dictionary, xio_open_file or xio_ask_file.
short xio_cls_file(short handle);

// The folder the data files of a code are kept in (the data folder,
// ending in a separator); 0, or 15 for a code no component declared.
struct xc_file_def {
  QString code;
  QString folder;  // out
};
[[nodiscard]] short xc_get_file_control_def(xc_file_def& def, bool mode);

// A short abbreviation of a text: the initials of its words, or the start
// of a text of one word, in capitals, at most `length` characters.
QString x_abbreviate(const QString& text, int length, int flags);

// ---- changing definitions
//
// Each change is written at once (inside the group's transaction when one is
// open, and undone with it) and every open of the file sees it.  Statuses:
// 0 success; 1 a definition the layer cannot take (a name that is not a
// plain name or is taken, an unknown table or field, a record name longer
// than 25 characters); 5 the disk is full; 6 the file cannot be written; 15
// no such open file; 18 the file is open for reading only; 19 another writer
// holds the file.

// Writes a table's record definition: name, free flag, access mask, word.
[[nodiscard]] short xio_chg_rec_def(short file, short table, const xio_rec_def& def);
// Adds a field: owner kind 2 to the table def.ownerRecord (a new column of
// it), owner kind 1 to the whole file.  The field's number: xio_num.
[[nodiscard]] short xio_add_field(short file, const xio_fld_def& def);
// Changes a field's definition; its name and owner stay.
[[nodiscard]] short xio_chg_field_def(short file, short field, const xio_fld_def& def);
// Appends an item (abbreviation and text) to a field's list.
[[nodiscard]] short xio_add_item_alpha(short file, short field, const QString& abbreviation, const QString& text);
// Changes item `item` (from 1) of a field's list.
[[nodiscard]] short xio_chg_item_alpha(short file, short field, short item, const QString& abbreviation,
                                       const QString& text);

// ---- the readers under the names some callers use

inline short vyio_get_rec_def(short file, short table, xio_rec_def& def, short mode = 1) {
  return xio_get_rec_def(file, table, def, mode);
}
// 0 and the item's abbreviation and text, else a nonzero status.
inline short vyio_get_item_alpha(short file, short field, short item, QString& abbreviation, QString& text) {
  return xio_get_item_alpha(file, field, item, abbreviation, text);
}

// A header definition: the range of fields of one header record.  The
// layer's files keep their header values apart from the fields
// (header.h), so their definitions count no header definitions
// (xio_file_def::headerCount 0) and every header number answers 1.
struct vyio_head_def {
  short firstField = 0;
  short fieldCount = 0;
};
[[nodiscard]] short vyio_get_head_def(short file, short header, vyio_head_def& def);
