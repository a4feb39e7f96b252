// The SQLite connection of one transaction group of the process (internal
// to the layer).
//
// Every open of a data file inside one group shares this connection: the
// file is attached to it once, under a schema name of its own, and every
// statement of the group's opens runs on it.  So the group's transaction
// is one SQLite transaction, and because the files use a rollback journal
// with synchronous=FULL, SQLite commits them together through its
// super-journal: after a kill or a power loss every file of the group has
// the transaction or none has (WAL mode would commit each file alone).
//
// The main database of the connection is an empty anchor file in the data
// folder, never written: SQLite names the super-journal after it, so the
// super-journal lies beside the files it speaks for.  A group transaction
// starts with BEGIN and then takes the write lock of each of its files, so
// the anchor is never locked and groups of other processes never wait on it.
//
// Like every connection of the layer, it is opened without a mutex of its
// own: the opens of one group are used by one thread at a time.
#pragma once

#include "vycommon/status.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>

struct sqlite3;
class vyioDictionary;

class vyioGroupConnection {
 public:
  // A data file as it is attached to the connection.
  struct Attached {
    QByteArray schema;  // quoted schema name
    QString code;
    std::shared_ptr<const vyioDictionary> dictionary;
  };

  // The group's connection, made when the group has none; a new
  // connection keeps its anchor in `folder`.
  static std::shared_ptr<vyioGroupConnection> Of(short group, const QString& folder, vyioStatus::Status& status);
  ~vyioGroupConnection();
  vyioGroupConnection(const vyioGroupConnection&) = delete;
  vyioGroupConnection& operator=(const vyioGroupConnection&) = delete;

  sqlite3* Db() const { return db_; }
  short Group() const { return group_; }

  // The attachment of a file that another open of the group made; null when
  // the file is not attached.
  const Attached* Find(const QString& path);
  // Attaches a data file (checked by the caller) for one more open; a
  // writer's file is locked for writing at once when the group's
  // transaction is open.
  [[nodiscard]] vyioStatus::Status Attach(const QString& path, const QString& code,
                                          std::shared_ptr<const vyioDictionary> dictionary, bool writer,
                                          const Attached** attached);
  // Gives back one open's share; the last share detaches the file (at the
  // end of the group's transaction when one is open).
  void Release(const QString& path, bool writer);

  // The transaction of the group: every writer's file takes part.
  bool InTransaction() const { return inTransaction_; }
  [[nodiscard]] vyioStatus::Status Begin();
  // Commits every file of the group at once.  On failure every file is
  // rolled back and the group is left without a transaction; a hard
  // failure throws x_abort_exception with the commit's own error.
  [[nodiscard]] vyioStatus::Status Commit();
  vyioStatus::Status Rollback();
  // Counts the group's rollbacks, so that rows read ahead before one are
  // known to be stale.
  quint64 Rollbacks() const { return rollbacks_; }

  // Takes the write lock of one attached file inside an open SQL
  // transaction (19 when another writer holds it after the busy wait).
  [[nodiscard]] vyioStatus::Status LockForWriting(const QByteArray& schema);

 private:
  struct Entry {
    Attached attached;
    int opens = 0;
    int writers = 0;
  };
  vyioGroupConnection(short group, sqlite3* db) : group_(group), db_(db) {}
  void DetachUnused();
  void EndTransaction();

  short group_;
  sqlite3* db_;
  std::map<QString, Entry> files_;  // by path
  int nextSchema_ = 1;
  bool inTransaction_ = false;
  quint64 rollbacks_ = 0;
};

// The transactions of the process's groups (xio_start_transaction and the
// rest).  A group may start before any of its files is open; files opened
// later join the open transaction.
namespace vyioGroups {
// Whether the group's transaction is open.
bool IsStarted(short group);
[[nodiscard]] vyioStatus::Status Start(short group);
[[nodiscard]] vyioStatus::Status Commit(short group);
vyioStatus::Status Rollback(short group);
}  // namespace vyioGroups
