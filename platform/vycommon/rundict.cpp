/*
 * Opens and closes data files and dictionaries by number, and changes the definitions kept in
 * them. An open builds a vyioDataFile, and only when that succeeds does Keep put it in a map
 * shared by all threads, where xio_cls_file finds it again. Each change of definitions is a lambda
 * handed to ChangeDefinitions, which runs it inside one write unit, commits, and then reloads the
 * dictionary. The lambdas report a refusal by a nonzero status, while storage errors leave them as
 * exceptions.
 */
#include "vycommon/rundict.h"

#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"
#include "vycommon/sqlitecall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

constexpr int kLongestRecordName = 25;

// Guards the map that Handles returns; hold it for every access to that map, as Keep and
// xio_cls_file do.
std::mutex& HandlesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Files opened by xio_open_dictionary and xio_open_file, until xio_cls_file.
std::map<short, std::unique_ptr<vyioDataFile>>& Handles() {
  static std::map<short, std::unique_ptr<vyioDataFile>> files;
  return files;
}

short Keep(std::unique_ptr<vyioDataFile> file) {
  // The number is read before the move below, which leaves `file` empty.
  const short number = file->FileNum();
  std::lock_guard lock(HandlesMutex());
  Handles()[number] = std::move(file);
  return number;
}

// Where the dictionary named by an xio_open_dict_def lies, and its code.
QString DictionaryPath(const QString& name, QString* code) {
  const QString text = QDir::fromNativeSeparators(name);
  // For "QZL" there is no slash, so lastIndexOf gives -1, the code is the whole text and the file
  // is QZL.DCT in the dictionaries folder. For "/d/QZL" the code is "QZL" and the path
  // "/d/QZL.DCT".
  const int slash = text.lastIndexOf(u'/');
  *code = text.mid(slash + 1);
  const QString fileName = *code + QStringLiteral(".DCT");
  return slash < 0 ? vyPath::Dictionaries(fileName) : text.left(slash + 1) + fileName;
}

// The open statuses in the words of the open calls: 9 the file is someone
// else's (opened exclusively elsewhere), 15 there is no such file.  A file
// another program holds only for a while stays 19 (busy): its box names the
// file, where one that is someone else's says who keeps it.
short OpenStatus(vyioStatus::Status status) {
  switch (status) {
    case vyioStatus::FileInUse: return vyioStatus::RecordLocked;
    case vyioStatus::FileNotFound: return vyioStatus::FileNotOpen;
    default: return status;
  }
}

}  // namespace

short xio_open_dictionary(xio_open_dict_def& def) {
  def.handle = 0;
  QString code;
  const QString path = DictionaryPath(def.name, &code);
  // A name without a separator is a bare code and means the current dictionary; only then is
  // OpenAs told that it may make the file.
  const bool current = !def.name.contains(u'/') && !def.name.contains(u'\\');
  // Checked before the open so that a missing folder answers 17, apart from the 15 of a missing
  // dictionary.
  if (!QFileInfo(path).dir().exists()) return vyioStatus::PathNotFound;
  auto file = std::make_unique<vyioDataFile>(def.mode == 1 ? 1 : 0, 0, 0, def.group);
  // The current dictionary is made on first use, with every slot free.
  const auto status = file->OpenAs(path, code, current);
  if (status != vyioStatus::Success) return OpenStatus(status);
  def.handle = Keep(std::move(file));
  return vyioStatus::Success;
}

bool xio_dictionary_held(const QString& name) {
  QString code;
  const QString path = DictionaryPath(name, &code);
  // Only a plain file is looked at (a FIFO would block the probe's open).
  struct stat info {};
  // lstat does not follow a link, so a link in the file's place answers false;
  // SQLITE_OPEN_NOFOLLOW below holds the open to the same rule.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // A reader of its own that does not wait: it is kept out only while a
  // writer has the file to itself.  Read only, it plays back no journal.
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc == SQLITE_OK) {
    // With no busy timeout, SQLite reports a lock at once instead of retrying.
    sqlite3_busy_timeout(db, 0);
    // Opening a database does not yet read it. This query does, so it needs the shared lock and
    // meets a writer that shuts readers out.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  }
  // Stands outside the test because a failed open can still leave a handle to release; closing a
  // null one does nothing.
  sqlite3_close_v2(db);
  // The low byte holds the primary code, so extended forms count too: SQLITE_BUSY_RECOVERY is 261,
  // and 261 & 0xff is 5, SQLITE_BUSY.
  return (rc & 0xff) == SQLITE_BUSY;
}

short xio_open_file(xio_open_def& def) {
  def.handle = 0;
  // With neither shared nor exclusive set, the first argument is 1, the value xio_open_dictionary
  // passes for its read-only mode. If both are set, exclusive is still passed on.
  auto file = std::make_unique<vyioDataFile>(def.shared == 0 && def.exclusive == 0 ? 1 : 0, def.exclusive ? 1 : 0, 0, 0);
  const auto status = file->Open(def.path);
  if (status != vyioStatus::Success) return OpenStatus(status);
  def.handle = Keep(std::move(file));
  return vyioStatus::Success;
}

short xio_ask_file(xio_ask_def& def) {
  def.handle = 0;
  auto file = std::make_unique<vyioDataFile>(def.shared == 0 && def.exclusive == 0 ? 1 : 0, def.exclusive ? 1 : 0, 0, 0);
  const auto status = file->OpenOrCreatePrenamed(def.code);
  // On failure the handle stays 0 and the unique_ptr destroys the file object, so nothing is left
  // to close.
  if (status != vyioStatus::Success) return OpenStatus(status);
  def.handle = Keep(std::move(file));
  return vyioStatus::Success;
}

short xc_get_file_control_def(xc_file_def& def, bool) {
  if (vyioFileKinds::FileName(def.code).isEmpty()) return vyioStatus::FileNotOpen;
  def.folder = vyPath::Join(vyPath::DataFolder(), QString());
  return vyioStatus::Success;
}

QString x_abbreviate(const QString& text, int length, int) {
  // Simplifying and skipping empty parts leaves no empty word, so word.front() below has a
  // character to take. With length 2, "Blood Pressure Log" gives "BP"; with length 3, "Weight"
  // gives "WEI". An empty text gives an empty abbreviation.
  const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
  QString abbreviation;
  if (words.size() == 1) abbreviation = words.front();
  else
    for (const QString& word : words) abbreviation += word.front();
  return abbreviation.left(length).toUpper();
}

short xio_cls_file(short handle) {
  std::unique_ptr<vyioDataFile> file;
  {
    // The entry is taken out under the lock but closed after its release, so a slow close does not
    // hold up other threads, and a second close of the number no longer finds it here.
    std::lock_guard lock(HandlesMutex());
    auto it = Handles().find(handle);
    if (it != Handles().end()) {
      file = std::move(it->second);
      Handles().erase(it);
    }
  }
  // A number that is not in the map was not kept by the opens above, so it goes to the layer's
  // general close.
  if (!file) return xio_close_file(handle);
  file->Close();
  return vyioStatus::Success;
}

// ---- changing definitions

namespace {

// A write that the storage refused for a reason of its own (a full disk, a
// file that cannot be written, another writer): the change ends with the
// status that says so.
struct WriteRefused {
  short status;
};

// One change of definitions on the connection of an open file, its SQL
// naming the file's tables through Table().
class DefinitionChange {
 public:
  explicit DefinitionChange(vyioOpenFile& file) : file_(file) {}

  sqlite3* Db() const { return file_.Db(); }
  const vyioDictionary& Dictionary() const { return file_.Dictionary(); }
  QByteArray Table(const char* name) const { return file_.Qualified(name); }
  QByteArray Qualified(const QByteArray& quotedName) const { return file_.Qualified(quotedName); }

  void Run(const QByteArray& sql) const {
    const int rc = vyiosql::Exec(Db(), sql.constData());
    if (rc != SQLITE_OK) Fail(rc);
  }
  void RunBound(const QByteArray& sql, std::initializer_list<vyioValue> values) const {
    vyiosql::Statement statement(Db(), sql);
    // A statement that cannot be prepared goes to Abort and not to Fail, so it does not become a
    // WriteRefused.
    if (!statement.Valid()) vyiosql::Abort(Db(), statement.PrepareResult(), "changing the dictionary");
    // SQLite numbers its parameters from 1, so the values must be listed in the order of the
    // question marks.
    int parameter = 1;
    for (const auto& value : values) vyiosql::Bind(statement.Get(), parameter++, value);
    const int rc = sqlite3_step(statement.Get());
    // These statements return no rows, so anything but SQLITE_DONE counts as a failure.
    if (rc != SQLITE_DONE) Fail(rc);
  }
  // Counts the rows of the latest INSERT, UPDATE or DELETE on the connection, so read it before
  // running another one.
  int Changes() const { return sqlite3_changes(Db()); }
  // Gives the first column of the first row, and 0 when the step yields no row.
  qint64 Integer(const QByteArray& sql, std::initializer_list<vyioValue> values = {}) const {
    vyiosql::Statement statement(Db(), sql);
    if (!statement.Valid()) vyiosql::Abort(Db(), statement.PrepareResult(), "reading the dictionary");
    int parameter = 1;
    for (const auto& value : values) vyiosql::Bind(statement.Get(), parameter++, value);
    return sqlite3_step(statement.Get()) == SQLITE_ROW ? sqlite3_column_int64(statement.Get(), 0) : 0;
  }
  void MakeRunTimeTables() const { vyioDictionary::MakeRunTimeTables(Db(), file_.Schema()); }

 private:
  // The three statuses listed reach the caller of the change as they are, by way of WriteRefused;
  // any other error is an abort.
  [[noreturn]] void Fail(int rc) const {
    switch (vyiosql::StatusOf(rc)) {
      case vyioStatus::DiskFull:
      case vyioStatus::WriteProtected:
      case vyioStatus::TransactionActive: throw WriteRefused{vyiosql::StatusOf(rc)};
      default: vyiosql::Abort(Db(), rc, "changing the dictionary");
    }
  }

  vyioOpenFile& file_;
};

vyioValue Int(qint64 v) { return vyioValue::FromInteger(v); }
vyioValue Txt(const QString& v) { return vyioValue::FromText(v); }

// Runs a change of definitions as one write, then has every open of the
// file read its dictionary again.
template <class Change>
short ChangeDefinitions(short fileNum, Change change) {
  auto file = vyioFileTable::Find(fileNum);
  if (!file || !file->IsOpen()) return vyioStatus::FileNotOpen;
  if (file->ReadOnly()) return vyioStatus::ReadOnly;
  try {
    // The unit lives inside the try block, so an early return or an exception destroys it without
    // a commit and undoes the change.
    vyioWriteUnit unit(*file);
    if (unit.StartStatus() != vyioStatus::Success) return unit.StartStatus();
    DefinitionChange definitions(*file);
    // Made inside the unit and before the change runs, since the change writes to these tables; if
    // it fails, they are undone with it.
    definitions.MakeRunTimeTables();
    if (const short status = change(definitions)) return status;  // the unit rolls back
    if (const auto status = unit.Commit()) return status;
  } catch (const WriteRefused& refused) {
    return refused.status;
  } catch (const x_abort_exception&) {
    return vyioStatus::Failed;
  }
  // Runs after the commit, so that the reload reads the new definitions. Its status is the answer,
  // so a nonzero one from here does not mean the change was undone.
  return file->ReloadDictionary();
}

// Replaces the field's whole row, so `def` must carry every value and not just the changed ones.
// Any owner kind but 1 is stored as 2.
void WriteFieldExtras(const DefinitionChange& change, short field, const xio_fld_def& def) {
  change.RunBound("INSERT OR REPLACE INTO " + change.Table("vyio_fielddefs") +
                      "(fnum, owner, width, deleted, access, longtext, userdef, stdkind, lookupflag, equipflag,"
                      " numwords, itemflag) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {Int(field), Int(def.ownerKind == 1 ? 1 : 2), Int(def.width), Int(def.deleted), Int(def.accessMask),
                   Int(def.longText ? 1 : 0), Int(def.userDefined ? 1 : 0), Int(def.standardKind),
                   Int(def.lookupFlag), Int(def.equipmentFlag), Int(def.numberWords), Int(def.itemField)});
}

// SSNum is the upper bound, so a type numbered above it is refused until this test is changed.
bool TypeIsKnown(short type) { return type >= 0 && type <= static_cast<short>(vyioFieldType::SSNum); }

// Makes room for a field numbered `number`: every field from it on moves up one.
void OpenFieldNumber(const DefinitionChange& change, short number) {
  // All four tables refer to fields by number and must move together, or keys, items and extras
  // would end up with another field.
  for (const char* table : {"vyio_fields", "vyio_keys", "vyio_items", "vyio_fielddefs"}) {
    const QByteArray name = change.Table(table);
    // Goes through negative numbers so that no row meets a number still in use. To open 4 among 3,
    // 4 and 5, this turns 4 into -5 and 5 into -6; the next statement makes them 5 and 6. Adding
    // one directly could turn 4 into 5 while the old 5 is still there.
    change.RunBound("UPDATE " + name + " SET fnum = -fnum - 1 WHERE fnum >= ?", {Int(number)});
    change.Run("UPDATE " + name + " SET fnum = -fnum WHERE fnum < 0");
  }
}

// The cast of the type relies on TypeIsKnown having been asked first, as xio_add_field does.
vyioColumnDecl ColumnOf(const xio_fld_def& def) {
  vyioColumnDecl column;
  column.id = def.name;
  column.type = static_cast<vyioFieldType>(def.type);
  column.length = def.length;
  column.decimals = def.decimals;
  column.real = def.real;
  return column;
}

}  // namespace

short xio_chg_rec_def(short file, short table, const xio_rec_def& def) {
  return ChangeDefinitions(file, [&](const DefinitionChange& change) -> short {
    // A name of 25 characters passes and one of 26 is refused; the table must already be in the
    // dictionary.
    if (!change.Dictionary().Table(table) || def.name.size() > kLongestRecordName) return vyioStatus::Failed;
    change.RunBound("INSERT OR REPLACE INTO " + change.Table("vyio_recdefs") +
                        "(tnum, recname, free, access, word) VALUES(?, ?, ?, ?, ?)",
                    {Int(table), Txt(def.name), Int(def.freeFlag), Int(def.accessMask), Int(def.word)});
    return vyioStatus::Success;
  });
}

short xio_add_field(short file, const xio_fld_def& def) {
  return ChangeDefinitions(file, [&](const DefinitionChange& change) -> short {
    const bool ofTable = def.ownerKind != 1;
    const vyioDictionary& dictionary = change.Dictionary();
    const vyioTableInfo* table = ofTable ? dictionary.Table(def.ownerRecord) : nullptr;
    // The name becomes part of the ALTER TABLE text below, where SQLite takes no bound parameter,
    // so it must pass IsSafeName. Names starting with an underscore are refused as well.
    if ((ofTable && !table) || !TypeIsKnown(def.type) || !vyiosql::IsSafeName(def.name) || def.name.startsWith(u'_'))
      return vyioStatus::Failed;
    if (dictionary.FieldNumber(ofTable ? 2 : 1, def.ownerRecord, def.name) != 0) return vyioStatus::Failed;
    const QByteArray fields = change.Table("vyio_fields");
    // One more than the highest number in this table and those before it, which also works for a
    // table with no fields yet. With fields 1 to 3 in table 1, 4 and 5 in table 2 and 6 for the
    // whole file, a new field of table 1 gets 4. Fields of the whole file have tnum 0, which the
    // range leaves out; a new one of those gets 7.
    const short number = static_cast<short>(
        ofTable ? change.Integer("SELECT IFNULL(MAX(fnum), 0) + 1 FROM " + fields + " WHERE tnum BETWEEN 1 AND ?",
                                 {Int(table->number)})
                : change.Integer("SELECT IFNULL(MAX(fnum), 0) + 1 FROM " + fields));
    // Must precede the inserts, which need the number free. For a field of the whole file the
    // number is past the end and nothing moves.
    OpenFieldNumber(change, number);
    // The dictionary in memory is not reloaded until the change is over, so this is the count
    // before the new field: with three fields, 0 to 2, the new one gets 2 + 1 = 3.
    const qint64 seq = ofTable ? static_cast<qint64>(table->fields.size()) : dictionary.FileFields().size();
    change.RunBound("INSERT INTO " + fields +
                        "(fnum, tnum, seq, name, type, length, decimals, isreal, description, lookup)"
                        " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {Int(number), Int(ofTable ? table->number : 0), Int(seq), Txt(def.name), Int(def.type),
                     Int(def.length), Int(def.decimals), Int(def.real ? 1 : 0), Txt(def.description),
                     Int(def.lookupId)});
    WriteFieldExtras(change, number, def);
    // A field of the whole file has no column. SQLite's ALTER TABLE belongs to the transaction, so
    // the column and the rows above are undone together.
    if (ofTable)
      change.Run("ALTER TABLE " + change.Qualified(table->sqlName) + " ADD COLUMN " +
                 vyioDictionary::ColumnDefinition(ColumnOf(def)));
    return vyioStatus::Success;
  });
}

short xio_chg_field_def(short file, short field, const xio_fld_def& def) {
  return ChangeDefinitions(file, [&](const DefinitionChange& change) -> short {
    const vyioFieldInfo* info = change.Dictionary().Field(field);
    // The name only confirms that the caller means this field. Case is ignored, and the UPDATE
    // below leaves the stored name as it is.
    if (!info || !TypeIsKnown(def.type) || info->name.compare(def.name, Qt::CaseInsensitive) != 0)
      return vyioStatus::Failed;
    change.RunBound("UPDATE " + change.Table("vyio_fields") +
                        " SET type = ?, length = ?, decimals = ?, isreal = ?, description = ?, lookup = ?"
                        " WHERE fnum = ?",
                    {Int(def.type), Int(def.length), Int(def.decimals), Int(def.real ? 1 : 0), Txt(def.description),
                     Int(def.lookupId), Int(field)});
    // WriteFieldExtras rewrites the owner too, so the field's present owner kind replaces whatever
    // the caller passed.
    xio_fld_def kept = def;
    kept.ownerKind = info->ownerKind;
    WriteFieldExtras(change, field, kept);
    return vyioStatus::Success;
  });
}

short xio_add_item_alpha(short file, short field, const QString& abbreviation, const QString& text) {
  return ChangeDefinitions(file, [&](const DefinitionChange& change) -> short {
    if (!change.Dictionary().Field(field)) return vyioStatus::Failed;
    const QByteArray items = change.Table("vyio_items");
    // Items are numbered per field from 1: after items 1 and 2 the new one is 3, and a field
    // without items starts at 1. The field number is bound twice, for the row and for the
    // subquery.
    change.RunBound("INSERT INTO " + items + "(fnum, item, code, text) VALUES(?, (SELECT IFNULL(MAX(item), 0) + 1 FROM " +
                        items + " WHERE fnum = ?), ?, ?)",
                    {Int(field), Int(field), Txt(abbreviation), Txt(text)});
    return vyioStatus::Success;
  });
}

short xio_chg_item_alpha(short file, short field, short item, const QString& abbreviation, const QString& text) {
  return ChangeDefinitions(file, [&](const DefinitionChange& change) -> short {
    change.RunBound("UPDATE " + change.Table("vyio_items") + " SET code = ?, text = ? WHERE fnum = ? AND item = ?",
                    {Txt(abbreviation), Txt(text), Int(field), Int(item)});
    // An UPDATE that matches no row is no error in SQL, so the row count is what reveals an
    // unknown field or item.
    return change.Changes() == 1 ? vyioStatus::Success : vyioStatus::Failed;
  });
}

short vyio_get_head_def(short file, short, vyio_head_def& def) {
  // Cleared first, so the caller finds zeros and not old values whichever status follows.
  def = vyio_head_def();
  auto open = vyioFileTable::Find(file);
  return open && open->IsOpen() ? vyioStatus::Failed : vyioStatus::FileNotOpen;
}
