// One open data file: its share of its transaction group's connection (see
// groupconnection.h), dictionary, prepared statements and lock file.
// Internal to the layer: the module holds open files through vyioDataFile
// and its references.
#pragma once

#include "vycommon/attachmenthints.h"
#include "vycommon/dictionary.h"
#include "vycommon/groupconnection.h"
#include "vycommon/locks.h"
#include "vycommon/status.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class vyioGroupConnection;

// How long one act waits for other programs' holds (vyioSetBusyTimeout).
int vyioBusyTimeout();

// Puts a data file built whole under a temporary name in place at `path`,
// unless a file is there by now (another process made it first, and that
// one is used).  Moved in one step, it keeps one name; what is left at the
// temporary name (a file not moved, or a link where the file system cannot
// move without replacing) is the caller's to remove.
vyioStatus::Status vyioPutInPlace(const QString& temporary, const QString& path);

class vyioOpenFile {
 public:
  struct Options {
    short openMode = 0;   // 0 read and write, 1 read only
    short shareMode = 0;  // 0 shared with other opens, 1 exclusive
    short resource = 0;
    short group = 0;      // transaction group
    QString expectedCode;  // the kind of file asked for; empty: any data file
    bool create = false;   // create the file (with the declared tables of its kind) when it is missing
  };

  // Opens a data file.  On failure the status tells why and null comes back.
  static std::shared_ptr<vyioOpenFile> Open(const QString& path, const Options& options,
                                            vyioStatus::Status& status);
  ~vyioOpenFile();
  vyioOpenFile(const vyioOpenFile&) = delete;
  vyioOpenFile& operator=(const vyioOpenFile&) = delete;

  // Closes the file: rolls back an open transaction, drops the locks,
  // finalises the statements and gives back the file number.  The object
  // stays, closed, for whoever still holds it.
  void Close();
  bool IsOpen() const { return connection_ != nullptr; }

  // Keeps the open on the file at its name.  When the name now holds
  // another file than the one the open uses (a copy renamed over it, a
  // backup put back), the file now there is opened in its place as an open
  // of the name opens it: what stands at the name checked, its kind and
  // dictionary read (and a changed dictionary adopted by every open of it
  // in the group), the storage engine's open guarded.  Every open of the
  // file in the group follows.  The file the name no longer holds is never
  // read or written again; but a file that takes part in its group's open
  // transaction stays until the transaction ends, so that the transaction
  // writes all of its files or none.  Answers what an open of the name
  // would answer when the file there cannot be used; the calls on the file
  // answer the same until it can.  Called as reads or writes begin on the
  // file (a transaction of their own, or the file's first in an open one),
  // not for each call or row: the look at the name costs a system call, and
  // a file taking part in a transaction costs none.
  vyioStatus::Status FollowName();
  // The same for every open file of a group, as its transaction starts;
  // one that cannot follow answers at its next use.
  static void FollowNames(short group);

  // The group's connection; SQL names the file's tables through Qualified.
  sqlite3* Db() const;
  // A table of this file as SQL names it on the group's connection.
  QByteArray Qualified(const QByteArray& table) const { return schema_ + '.' + table; }
  const vyioDictionary& Dictionary() const { return *dictionary_; }
  // Reads the file's dictionary again after its definitions changed, for
  // every open of the file in the group.  The dictionaries they held stay
  // alive with them (cursors point into them); record buffers are dropped.
  // While the group's transaction is open the change is remembered, so
  // that a rollback reads the dictionary again (ReloadAfterRollback).
  vyioStatus::Status ReloadDictionary();
  // The same with a dictionary that already holds what the file's
  // definitions now are, made without reading them.
  void AdoptDictionary(std::shared_ptr<const vyioDictionary> dictionary);
  static void ReloadAfterRollback(short group);
  vyioLockFile& Locks() { return *locks_; }
  short FileNum() const { return fileNum_; }
  short Group() const { return options_.group; }
  short OpenMode() const { return options_.openMode; }
  short ShareMode() const { return options_.shareMode; }
  short Resource() const { return options_.resource; }
  bool ReadOnly() const { return options_.openMode == 1; }
  const QString& Code() const { return code_; }
  const QString& Path() const { return path_; }

  // A prepared statement, made once for this open and kept.  Throws
  // x_abort_exception when the SQL cannot be prepared (a dictionary that
  // does not fit the call).
  sqlite3_stmt* Prepare(const QByteArray& sql);
  // The same for a statement known by its shape: a table's description,
  // numbers telling the statement's kind and columns, and the text of any
  // filter it carries (conditions, ranges).  `makeSql` builds its text only
  // the first time the shape is asked for in this file's attachment, so that
  // cursors (and opens) made for one call each do not build it again.
  using Shape = vyioGroupConnection::Shape;
  template <class MakeSql>
  sqlite3_stmt* PrepareShaped(const Shape& shape, MakeSql&& makeSql) {
    auto it = shaped_.find(shape);
    if (it != shaped_.end()) return it->second;
    auto text = shapeTexts_.find(shape);
    if (text == shapeTexts_.end()) text = shapeTexts_.emplace(shape, makeSql()).first;
    sqlite3_stmt* stmt = Prepare(text->second);
    shaped_.emplace(shape, stmt);
    return stmt;
  }

  // Every write through this open counts up, so that read-ahead rows of
  // cursors know when they are stale.
  // A rollback of the group counts as a write of each of its files.
  quint64 WriteSerial() const;
  void NoteWrite() {
    ++writeSerial_;
    vyioAttachmentHints::NoteWrite();
  }

  // Makes the SQL indexes of a table's number orders where the file was
  // found without them and without rows (vyioDictionary::NoteUnwrittenTables),
  // as a row is written into it; once for each table.  One that cannot be
  // made is left to the next writer that opens the file.
  void IndexNumberOrders(short table);

  // Whether the file's group has its transaction open: every write through
  // this open is part of it.
  bool InTransaction() const;
  vyioGroupConnection& Connection() const { return *connection_; }
  const QByteArray& Schema() const { return schema_; }

  // The record that was positioned last on a table of this file, by any
  // cursor or record-level call (for notes, file links and relative
  // positions).  The stamp orders positionings.
  struct Position {
    qint64 row = 0;
    quint64 stamp = 0;
  };
  quint64 SetCurrent(short table, qint64 row);
  Position Current(short table) const;
  // A position asked for by xio_set_relative_position: the next FetchCurrent
  // of a cursor on the table that has not moved since goes there.
  void RequestPosition(short table, qint64 row);
  Position Requested(short table) const;
  static quint64 NextStamp();

  // Status of the last record-level call on the file (xio_status).
  short LastStatus() const { return lastStatus_; }
  void SetLastStatus(short status) { lastStatus_ = status; }

  // Objects that other parts of the layer keep per open file; dropped at close.
  enum ExtensionSlot { kRecordBuffers = 1, kRelativePositions = 2, kRecordSecurity = 3, kExtensionSlots };
  std::shared_ptr<void>& Extension(ExtensionSlot slot) { return extensions_[slot]; }
  // What reads of the file's records told of their notes and file links.
  vyioAttachmentHints& AttachmentHints() { return attachmentHints_; }

 private:
  vyioOpenFile() = default;
  vyioStatus::Status Configure(const QString& path, const Options& options);
  vyioStatus::Status Join(const QString& path, const Options& options);

  std::shared_ptr<vyioGroupConnection> connection_;
  QByteArray schema_;
  std::shared_ptr<const vyioDictionary> dictionary_;
  std::vector<std::shared_ptr<const vyioDictionary>> retired_;
  bool changedInTransaction_ = false;
  std::unique_ptr<vyioLockFile> locks_;
  Options options_;
  QString code_;
  QString path_;
  short fileNum_ = 0;
  quint64 writeSerial_ = 0;
  short lastStatus_ = 0;
  std::unordered_map<QByteArray, sqlite3_stmt*> statements_;
  std::map<Shape, sqlite3_stmt*> shaped_;  // into statements_
  vyioGroupConnection::ShapeTexts shapeTexts_;  // for dictionary_, kept by the connection between opens
  std::vector<Position> current_;  // by table number
  std::map<short, Position> requested_;
  std::set<short> numberOrdersIndexed_;  // tables that IndexNumberOrders dealt with
  // By slot: every fetch asks for the record-security one.
  std::array<std::shared_ptr<void>, kExtensionSlots> extensions_;
  vyioAttachmentHints attachmentHints_;
};

// The process's open data files by number (the numbers of the xio_ calls).
namespace vyioFileTable {
std::shared_ptr<vyioOpenFile> Find(short fileNum);
std::vector<std::shared_ptr<vyioOpenFile>> All();
}  // namespace vyioFileTable

// Reads made while it lives as one read transaction of a connection: the
// files locked and their change counters checked once rather than for each
// statement, and no writer's commit falling between the reads.  Nothing is
// begun inside a transaction already open, when not wanted, or when BEGIN
// fails (each read then takes its own lock as usual).  Only reads belong in
// it: a write made inside would commit only when the unit ends.
class vyioReadUnit {
 public:
  explicit vyioReadUnit(sqlite3* db, bool wanted = true);
  ~vyioReadUnit();
  vyioReadUnit(const vyioReadUnit&) = delete;
  vyioReadUnit& operator=(const vyioReadUnit&) = delete;

 private:
  sqlite3* db_;
  bool begun_ = false;
};

// Several statements written as one: inside an open transaction of the
// group a savepoint, else a transaction of its own on this file.  Rolled
// back unless Commit is called.
class vyioWriteUnit {
 public:
  explicit vyioWriteUnit(vyioOpenFile& file);
  ~vyioWriteUnit();
  vyioWriteUnit(const vyioWriteUnit&) = delete;
  vyioWriteUnit& operator=(const vyioWriteUnit&) = delete;

  vyioStatus::Status StartStatus() const { return start_; }
  vyioStatus::Status Commit();

 private:
  vyioOpenFile& file_;
  bool savepoint_ = false;
  bool open_ = false;
  vyioStatus::Status start_ = vyioStatus::Success;
};
