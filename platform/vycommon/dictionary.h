// The dictionary of a data file: its tables by number with their names,
// columns and indexes.
//
// A component declares once, in code, the kinds of data files it owns
// (vyioFileDecl: code, file name, tables); a new data file is created with
// those tables, and opening an existing file adds the tables and columns
// declared since it was made.  The file keeps its own copy of the
// dictionary, which the layer reads when it opens the file (vyioDictionary).
#pragma once

#include "vycommon/values.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct sqlite3;

// ---- declarations

struct vyioColumnDecl {
  QString id;
  vyioFieldType type = vyioFieldType::Alpha;
  short length = 0;    // greatest length of a text, digits of a number
  short decimals = 0;  // decimal places of a number (stored in units of the last one)
  bool real = false;   // a number stored as floating point
  QString description;
  short lookupId = 0;
  std::vector<std::pair<QString, QString>> items;  // a choice's items: code and text

  static vyioColumnDecl Long(const QString& id) { return Number(id, 10, 0, false); }
  static vyioColumnDecl Short(const QString& id) { return Number(id, 5, 0, false); }
  static vyioColumnDecl Double(const QString& id, short decimals = 0) { return Number(id, 15, decimals, true); }
  static vyioColumnDecl Currency(const QString& id) { return Number(id, 15, 2, true); }
  static vyioColumnDecl Alpha(const QString& id, short length = 30) { return Of(id, vyioFieldType::Alpha, length); }
  static vyioColumnDecl Text(const QString& id) { return Of(id, vyioFieldType::Text, 0); }
  static vyioColumnDecl Phone(const QString& id) { return Of(id, vyioFieldType::Phone, 20); }
  static vyioColumnDecl Date(const QString& id) { return Of(id, vyioFieldType::Date, 10); }
  static vyioColumnDecl Time(const QString& id) { return Of(id, vyioFieldType::Time, 8); }
  static vyioColumnDecl Bool(const QString& id) { return Of(id, vyioFieldType::Bool, 1); }
  static vyioColumnDecl SSNum(const QString& id) { return Of(id, vyioFieldType::SSNum, 11); }
  static vyioColumnDecl Choice(const QString& id, std::vector<std::pair<QString, QString>> items = {}) {
    vyioColumnDecl decl = Of(id, vyioFieldType::Choice, 5);
    decl.items = std::move(items);
    return decl;
  }
  vyioColumnDecl& Describe(const QString& text) {
    description = text;
    return *this;
  }

 private:
  static vyioColumnDecl Of(const QString& id, vyioFieldType type, short length) {
    vyioColumnDecl decl;
    decl.id = id;
    decl.type = type;
    decl.length = length;
    return decl;
  }
  static vyioColumnDecl Number(const QString& id, short digits, short decimals, bool real) {
    vyioColumnDecl decl = Of(id, vyioFieldType::Number, digits);
    decl.decimals = decimals;
    decl.real = real;
    return decl;
  }
};

struct vyioIndexDecl {
  short number = 0;     // 0 is the table's primary key
  QStringList columns;  // key columns in key order
  bool unique = false;
  // Key columns that hold whole numbers written as text: the index orders
  // them by their numbers ("9" before "10"), see keyorder.h.  The file keeps
  // their texts; a second SQL index serves the order.
  QStringList numberTexts = {};
};

struct vyioTableDecl {
  short number = 0;
  QString name;  // the SQL table's name: letters, digits and "_"
  std::vector<vyioColumnDecl> columns;
  std::vector<vyioIndexDecl> indexes;
  short marker = 0;  // the record definition's marker (0: none)
  // A slot of a file whose record definitions change while the program
  // runs (see rundict.h): it starts free, nameless and without fields of
  // its own beyond those declared.
  bool startsFree = false;
  // The column that holds each record's security id, when record-level
  // security may hide the table's records (see recordsecurity.h).
  QString securityColumn;
};

struct vyioFileDecl {
  QString code;      // "QZM"
  QString baseName;  // "master": the file is "master.qzm" in the data folder
  short firstNumber = 1;
  short secondNumber = 0;
  std::vector<vyioTableDecl> tables;
  // The schema version of these tables (0: none).  A file made from the
  // declaration, or brought up to it when opened, records the version in its
  // header (kSchemaHeader, column kSchemaColumn), so that a later upgrade
  // can tell which step a file has reached.
  short schemaVersion = 0;

  QString FileName() const;  // base name, ".", code in lower case
};

class vyioDictionary;

// The kinds of data files that components have declared, by code (the
// suite's name file).  Codes compare without regard to case.
class vyioFileKinds {
 public:
  // Declares a kind, or adds tables to a kind declared before (a table number
  // declared twice keeps its first declaration).  False, and nothing
  // declared, when a name is not a safe SQL name or numbers clash.
  static bool Declare(const vyioFileDecl& decl);
  static std::optional<vyioFileDecl> Find(const QString& code);
  // The file name of a code ("master.qzm"); empty for an unknown code.
  static QString FileName(const QString& code);
  // The code whose file name (or extension) a path has; empty when none.
  static QString CodeOfPath(const QString& path);
  // The security column declared for a table of a code; empty when none.
  static QString SecurityColumn(const QString& code, short table);
  // The key columns that an index of a table of a code orders by number
  // (vyioIndexDecl::numberTexts); empty when none.
  static QStringList NumberTexts(const QString& code, short table, short index);
  // Whether a dictionary lacks part of what its code's kind declares (false
  // for an unknown code), read without copying the declaration.
  static bool Lacking(const QString& code, const vyioDictionary& dictionary);
  // Counts the declarations made so far: what was checked against the kinds
  // at one count holds while the count stands.
  static quint64 Declarations();
};

// ---- the dictionary inside a data file

struct vyioFieldInfo {
  short number = 0;    // field number, unique in the file
  short table = 0;
  int position = 0;    // the column's place in its table, from 0
  QString name;
  vyioFieldType type = vyioFieldType::Alpha;
  short length = 0;
  short decimals = 0;
  bool real = false;
  QString description;
  short lookupId = 0;
  short itemCount = 0;
  // What a run-time definition adds (rundict.h); declared fields keep the
  // defaults.
  short ownerKind = 2;    // 2 a field of a table, 1 a field of the whole file
  short width = -1;       // display width; -1: the length
  short deleted = 0;
  short accessMask = 3;
  short longText = -1;    // -1: a long text is a Text field
  bool userDefined = false;
  short standardKind = 0;
  short lookupFlag = 0;
  short equipmentFlag = 0;
  short numberWords = 0;
  short itemField = 0;
};

struct vyioIndexInfo {
  short number = 0;
  std::vector<int> positions;  // key columns as places in the table
  bool unique = false;
};

struct vyioTableInfo {
  short number = 0;
  QString name;
  QByteArray sqlName;  // quoted
  short marker = 0;
  // The record definition a run-time dictionary keeps for the table: the
  // record's name (not the SQL name), whether the slot is free, its access
  // mask and one word kept for the caller.
  bool runtime = false;
  QString recordName;
  short freeFlag = 0;
  short accessMask = 3;
  short word = 0;
  std::vector<vyioFieldInfo> fields;
  std::vector<vyioIndexInfo> indexes;
  QHash<QString, int> positionOf;  // column id in upper case -> place

  const vyioIndexInfo* Index(short number) const;
  // The place of a column id (any case) in the table; -1 when it has none.
  int Position(const QString& columnId) const {
    auto it = positionOf.constFind(columnId);
    if (it == positionOf.cend()) it = positionOf.constFind(columnId.toUpper());
    return it == positionOf.cend() ? -1 : *it;
  }
};

class vyioDictionary {
 public:
  // Where a file records the schema version of its tables: header record 0,
  // which belongs to the data-file layer.
  static constexpr short kSchemaHeader = 0;
  static constexpr const char* kSchemaColumn = "SCHEMA";

  // Writes the dictionary tables and every declared table into an empty
  // database.  Throws x_abort_exception when the database refuses.
  static void Create(sqlite3* db, const vyioFileDecl& decl);
  // Adds to an existing file the tables, columns and indexes declared since
  // it was made; true when something was added.
  static bool Extend(sqlite3* db, const vyioFileDecl& decl);
  // The SQL definition of a column ("name" TYPE ... DEFAULT ...).
  static QByteArray ColumnDefinition(const vyioColumnDecl& column);
  // Makes, where they are missing, the tables of run-time definitions
  // (rundict.h) in the attached database of a schema (quoted).
  static void MakeRunTimeTables(sqlite3* db, const QByteArray& schema);
  // Whether the attached database of a schema (its name unquoted) holds a
  // table of the name; a view does not count.
  static bool HoldsTable(sqlite3* db, const QString& schemaName, const char* table);
  // Reads the dictionary of a data file; false when the file has none, or
  // one that does not hold together (a key column of another table, a field
  // of no table, a column the table lacks): Damage() says what is wrong.
  // The schema names the attached database that holds the file.
  bool Load(sqlite3* db, const QString& schema = QStringLiteral("main"));
  // Whether the tables and columns a declaration shares with the file have
  // the names and types declared; false, with Damage() set, when not.
  bool Fits(const vyioFileDecl& decl);
  const QString& Damage() const { return damage_; }
  // Whether a declaration holds tables, columns or indexes this dictionary
  // lacks (an index's SQL index of the number order too, but for a table
  // noted as unwritten), or a later schema version than the file records.
  bool Lacks(const vyioFileDecl& decl) const;
  // Notes, among the declared tables that lack the SQL index of a declared
  // number order (a file made before such orders), those that hold no
  // rows: the index would serve nothing there yet, so Lacks and Extend pass
  // over them, and the table's first row written brings it
  // (vyioOpenFile::IndexNumberOrders).  Readers read the same order without
  // it.
  void NoteUnwrittenTables(sqlite3* db, const vyioFileDecl& decl);
  bool Unwritten(short table) const { return unwritten_.count(table) > 0; }
  // Whether bringing the file up to a declaration builds SQL indexes over
  // a table that holds rows (or may: one not noted unwritten), which takes
  // a while on a large table.
  bool IndexesRows(const vyioFileDecl& decl) const;
  // The schema version the file records; 0 when it records none.
  short SchemaVersion() const { return schemaVersion_; }

  const vyioTableInfo* Table(short number) const;
  const vyioFieldInfo* Field(short number) const;
  const std::map<short, vyioTableInfo>& Tables() const { return tables_; }
  // Fields that belong to the whole file rather than to a table (the item
  // fields of a run-time dictionary); they have no column.
  const std::vector<vyioFieldInfo>& FileFields() const { return fileFields_; }
  // The number of a field by name: kind 2 searches the given table, any
  // other kind every table of the file; 0 when there is none.
  short FieldNumber(short kind, short table, const QString& name) const;
  // The items of a choice field, in item order (code and text).
  const std::vector<std::pair<QString, QString>>* Items(short field) const;

  // This file's dictionary once the definitions of the tables it shares
  // with `source`, and its fields of the whole file, are source's (what an
  // upgrade copies, upgradefile.h); its tables keep their names.  None when
  // the file holds item rows of no field that the copy would mix with
  // source's: only reading the file again tells the result then.
  std::optional<vyioDictionary> WithDefinitionsOf(const vyioDictionary& source) const;

 private:
  bool Damaged(const QString& text);
  bool LoadTables(sqlite3* db);
  bool LoadRecordDefs(sqlite3* db);
  bool LoadFields(sqlite3* db);
  void LoadFieldExtras(sqlite3* db);
  bool LoadKeys(sqlite3* db);
  bool LoadItems(sqlite3* db);
  void LoadNumberIndexes(sqlite3* db);
  bool MatchesStoredTables(sqlite3* db);
  // Whether the file holds the SQL index of a declared index's number order.
  bool HasNumberIndex(const vyioTableDecl& table, const vyioIndexDecl& index) const;
  QByteArray Sql(const char* text) const;

  std::map<short, vyioTableInfo> tables_;
  std::map<short, std::pair<short, int>> fields_;  // field number -> table (0: the file), place
  std::vector<vyioFieldInfo> fileFields_;
  QByteArray schema_ = "\"main\"";
  QString schemaName_ = QStringLiteral("main");
  std::map<short, std::vector<std::pair<QString, QString>>> items_;
  QSet<QString> numberIndexes_;  // the file's SQL indexes of number orders, by name in upper case
  std::set<short> unwritten_;    // tables without rows or their number orders' SQL indexes
  short schemaVersion_ = 0;
  QString damage_;
};
