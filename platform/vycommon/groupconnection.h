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
// A file whose last open closes stays attached, idle, so that opening it
// again costs neither a look at its dictionary nor a new parse of its
// schema; the connection stays with its group while it holds idle files.
// An idle file is used again only when it is still the same file (device
// and inode of its path), no other connection has committed to it since it
// was attached (SQLite's data_version), a writer finds it checked for
// writing and its dictionary holds what its kind declares; else it is
// detached and attached anew, except that the same file another connection
// committed to stays attached and is looked at afresh, as at an attach.
// The first two are not looked at again while the file's stamp (times, size, device and inode, taken only once it was
// left alone for a while) stands as it was when they were last looked at:
// a write since then would show in it.  Its cached pages are dropped, so that it is
// read from the file again, unless the file was last changed well before it
// went idle and its times and size stand as they were then (a write that
// passed SQLite by changes them).  An idle connection serves only opens in the
// folder of its anchor (while the anchor is the same file) and only the
// process that made it.  Idle files give way to new attachments, and only
// the few groups idle most recently keep an idle connection.  Rows are
// never kept: every read asks SQLite, which sees what others committed.
//
// Like every connection of the layer, it is opened without a mutex of its
// own: the opens of one group are used by one thread at a time.
#pragma once

#include "vycommon/filestamp.h"
#include "vycommon/status.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <sys/types.h>
#include <tuple>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class vyioDictionary;

class vyioGroupConnection : public std::enable_shared_from_this<vyioGroupConnection> {
 public:
  // The anchor's name in the data folder.  SQLite names the super-journal
  // of a group's commit after it ("groups.vyio-mj...").
  static constexpr char kAnchorName[] = "groups.vyio";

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

  // A file attached but not yet taken into use by an open: the caller
  // looks at it through the connection (SQLite reads its schema once, when
  // it is attached), then takes it with Attach or gives it up with
  // DetachUnclaimed.
  struct Unclaimed {
    QString path;
    QByteArray schema;  // quoted schema name
    qint64 dataVersion = -1;
  };
  // The attachment of a file that another open of the group made, or an
  // idle one that is still sound for the open (see above); null when the
  // file is not attached.  An idle file that another connection has
  // committed to since stays attached, outside a transaction, while it is
  // the same file in the journal mode the group's commit needs: null, and
  // `changed` names it, to be looked at afresh and taken as an unclaimed one
  // (its statements are gone).
  const Attached* Find(const QString& path, bool writer, Unclaimed* changed = nullptr);
  // Attaches a file that is not attached yet, as Attach would (a writer's
  // only in the rollback-journal mode a group's commit needs).
  [[nodiscard]] vyioStatus::Status AttachUnclaimed(const QString& path, bool writer, Unclaimed* unclaimed);
  void DetachUnclaimed(const Unclaimed& unclaimed);
  // Attaches a data file (checked by the caller) for one more open, or
  // takes the unclaimed attachment of it (a changed one with the definitions
  // found now); a writer's file is locked for
  // writing at once when the group's transaction is open.
  [[nodiscard]] vyioStatus::Status Attach(const QString& path, const QString& code,
                                          std::shared_ptr<const vyioDictionary> dictionary, bool writer,
                                          const Attached** attached, const Unclaimed* unclaimed = nullptr);
  // Gives back one open's share; the last share leaves the file idle (at
  // the end of the group's transaction when one is open).  The open's
  // prepared statements (reset) are kept for the next open of the file.
  // With them go the texts of the statements known by their shape (a
  // table's description, numbers telling the kind and columns, the text of
  // a filter; see vyioOpenFile::PrepareShaped); a shape names tables of a
  // dictionary, so its text holds only while the file keeps that dictionary.
  using Statements = std::unordered_map<QByteArray, sqlite3_stmt*>;
  using Shape = std::tuple<const void*, std::vector<int>, QByteArray>;
  using ShapeTexts = std::map<Shape, QByteArray>;
  void Release(const QString& path, bool writer, Statements statements,
               const std::shared_ptr<const vyioDictionary>& dictionary = nullptr, ShapeTexts texts = {});
  // The statements an earlier open of the file left (see Release).
  Statements TakeStatements(const QString& path);
  // The shaped statements' texts that opens of the file left, while it keeps
  // the dictionary they were made for.
  ShapeTexts ShapeTextsOf(const QString& path) const;

  // Puts a file's dictionary, read again after its definitions changed,
  // in place of the one it was attached with.
  void ReplaceDictionary(const QString& path, std::shared_ptr<const vyioDictionary> dictionary);
  // Makes the next open of a file look at it afresh (its definitions were
  // changed through another way, or a change of them was undone).
  void Forget(const QString& path);
  // Whether no open uses the connection and no transaction is open.
  bool Idle() const;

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

  // Whether the file attached for `path` is no longer the file at its name:
  // the name was removed, or now holds another file (a copy renamed over
  // it, a backup put back), which the storage engine's open descriptor does
  // not reach.  The engine refuses every write into a file moved from its
  // name (its journal would lie under no name), and reads of it never see
  // what is written at the name.  Also true of a file whose replacement
  // could not be attached yet (see Reattach).  A file that takes part in
  // the open SQL transaction (TakesPart) stays as it is: false, without a
  // look at the name.
  bool Replaced(const QString& path) const;
  // Whether the file takes part in the connection's open SQL transaction:
  // then it stays as it is until the transaction ends, so that all that the
  // transaction read and wrote lies in the same files.
  bool TakesPart(const QString& path) const;
  // Attaches the file now at `path`, checked by the caller as an open checks
  // it and holding `dictionary`'s definitions, in place of the one attached
  // (for writing, when an open of it writes), under the same schema name:
  // every statement of the file's opens, made again by the engine, reaches
  // the file at the name.  Only outside the file's part in a transaction.
  // When the file at the name cannot be attached (something took its place
  // meanwhile) the file stays Replaced and no statement of it reaches any
  // file until a later Reattach.
  [[nodiscard]] vyioStatus::Status Reattach(const QString& path, std::shared_ptr<const vyioDictionary> dictionary);

 private:
  struct Entry {
    Attached attached;
    int opens = 0;
    int writers = 0;
    bool writable = false;  // checked for writing when attached
    dev_t device = 0;
    ino_t inode = 0;
    qint64 dataVersion = -1;
    mutable sqlite3_stmt* dataVersionQuery = nullptr;  // prepared once, finalized when detached
    // The schema's name as the engine's calls take it, and the quoted name it
    // was made of (see SchemaName).
    mutable QByteArray engineName;
    mutable QByteArray engineNameOf;
    // The count of declared kinds (vyioFileKinds::Declarations) when the
    // dictionary was last found to hold all its kind declares.
    mutable quint64 completeAt = 0;
    // The file was detached from a name that held another file by then, and
    // the one at the name is not attached yet (see Reattach).
    bool awaitingName = false;
    // The file's times and size when it went idle, when it had been left
    // alone for a while by then (so that a later write surely shows in them).
    vyioFileStamp idleStamp;
    // The file's stamp when its identity and data version were last found
    // standing (taken just before they were looked at).
    vyioFileStamp checkedStamp;
    quint64 lastUse = 0;
    Statements statements;  // left by the last open
    ShapeTexts shapeTexts;  // for attached.dictionary
  };
  vyioGroupConnection(short group, sqlite3* db, const QString& anchor);
  // Whether the anchor is still the file this process made the connection on.
  bool AnchorSound() const;
  // Whether an idle connection may serve an open in the folder.
  bool Serves(const QString& folder) const;
  // How an idle file stands for an open: it serves as it is, it is the same
  // file but another connection has committed to it, or it must go.  An
  // untouched one (its stamp standing since it was last checked) is not
  // looked at again.
  enum class Standing { Sound, Changed, Unsound };
  Standing Look(const QString& path, const Entry& entry, bool writer, bool untouched) const;
  // Keeps a changed idle file attached to be looked at afresh (see Find).
  bool KeepChanged(const QString& path, Entry& entry, Unclaimed* changed);
  // The file's data version (-1 when it cannot be read); the query is
  // prepared into `query` when it is not yet.
  qint64 DataVersion(const QByteArray& schema, sqlite3_stmt*& query) const;
  // Whether the file takes part in the connection's open SQL transaction
  // (then it stays attached until the transaction ends).
  bool InTransaction(const Entry& entry) const;
  // The entry's schema name as SQLite's calls take it (unquoted), made once
  // for every call that asks the engine about the file.
  static const QByteArray& SchemaName(const Entry& entry);
  // Attaches the file at `path` under `schema` with the journal settings of
  // the group's commit; false, with nothing attached, when it cannot be
  // attached or (for a writer) kept out of the journal mode the commit
  // needs, with `status` saying why.
  bool AttachAs(const QString& path, const QByteArray& schema, bool writer, vyioStatus::Status& status,
                bool* truncating = nullptr);
  // Makes SQLite read an idle file's pages from the file again.
  void DropCachedPages(Entry& entry);
  void Detach(std::map<QString, Entry>::iterator entry);
  // Detaches idle files, the least recently used first, until at most
  // `keep` remain.
  void DetachIdle(size_t keep);
  void EndTransaction();
  // Keeps the connection with its group while it holds idle files.
  void KeepWhileIdle();

  short group_;
  sqlite3* db_;
  QString anchor_;  // the anchor's path; empty for a private main database
  dev_t anchorDevice_ = 0;
  ino_t anchorInode_ = 0;
  pid_t pid_;
  quint64 uses_ = 0;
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
// Every group's connection forgets a file (vyioGroupConnection::Forget):
// it was removed, replaced or changed through another connection.
void ForgetFile(const QString& path);
[[nodiscard]] vyioStatus::Status Commit(short group);
vyioStatus::Status Rollback(short group);
}  // namespace vyioGroups
