#include "vycommon/upgradefile.h"

#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/groupconnection.h"
#include "vycommon/keyorder.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"
#include "vycommon/sqlitecall.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

// The transaction group of an upgrade: its own, so that the files other
// groups of the process hold take no part.
constexpr short kUpgradeGroup = 32100;

std::mutex& CallsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<x_upgrade_call>& Calls() {
  static std::vector<x_upgrade_call> calls;
  return calls;
}

std::vector<x_upgrade_call> RegisteredCalls() {
  std::lock_guard lock(CallsMutex());
  return Calls();
}

enum class Storage { Text, Integer, Real };

Storage StorageOf(const vyioFieldInfo& field) {
  switch (field.type) {
    case vyioFieldType::Alpha:
    case vyioFieldType::Text:
    case vyioFieldType::Phone:
    case vyioFieldType::ItemList: return Storage::Text;
    case vyioFieldType::Number: return field.real ? Storage::Real : Storage::Integer;
    default: return Storage::Integer;
  }
}

bool IsWholeNumber(const vyioFieldInfo& field) { return field.type == vyioFieldType::Number && !field.real; }

QByteArray PowerOfTen(int exponent) { return QByteArray::number(std::pow(10.0, exponent), 'f', 0) + ".0"; }

// The old value as a plain number (a whole number stored in units of its
// last decimal place gives its real value).
QByteArray AsNumber(const vyioFieldInfo& from, const QByteArray& column) {
  if (StorageOf(from) == Storage::Text) return "CAST(" + column + " AS REAL)";
  if (IsWholeNumber(from) && from.decimals > 0) return "(" + column + " / " + PowerOfTen(from.decimals) + ")";
  return column;
}

// How a value of one field becomes a value of another.
QByteArray Converted(const vyioFieldInfo& from, const vyioFieldInfo& to) {
  const QByteArray column = vyiosql::Quote(from.name);
  switch (StorageOf(to)) {
    case Storage::Text: {
      QByteArray text = column;
      if (StorageOf(from) != Storage::Text)
        text = IsWholeNumber(from) && from.decimals > 0
                   ? "printf('%." + QByteArray::number(from.decimals) + "f', " + AsNumber(from, column) + ")"
                   : "CAST(" + column + " AS TEXT)";
      if (to.type == vyioFieldType::Alpha && to.length > 0) text = "substr(" + text + ", 1, " + QByteArray::number(to.length) + ")";
      return "IFNULL(" + text + ", '')";
    }
    case Storage::Real: return "IFNULL(" + AsNumber(from, column) + ", 0)";
    case Storage::Integer:
      if (!IsWholeNumber(to)) return "IFNULL(CAST(" + AsNumber(from, column) + " AS INTEGER), 0)";
      if (IsWholeNumber(from) && from.decimals == to.decimals) return column;
      return "IFNULL(CAST(ROUND(" + AsNumber(from, column) + " * " + PowerOfTen(to.decimals) + ") AS INTEGER), 0)";
  }
  return column;
}

// Whether a value of the old field keeps as it is in the new one's column.
bool KeepsAsIs(const vyioFieldInfo& from, const vyioFieldInfo& to) {
  if (StorageOf(from) != StorageOf(to)) return false;
  if (IsWholeNumber(to) && from.decimals != to.decimals) return false;
  if (to.type == vyioFieldType::Alpha && to.length > 0 && (from.length == 0 || from.length > to.length)) return false;
  return true;
}

vyioColumnDecl ColumnOf(const vyioFieldInfo& field) {
  vyioColumnDecl column;
  column.id = field.name;
  column.type = field.type;
  column.length = field.length;
  column.decimals = field.decimals;
  column.real = field.real;
  return column;
}

// The change of one data file's tables and definitions to its dictionary's.
class Conversion {
 public:
  Conversion(vyioOpenFile& data, vyioOpenFile& dictionary) : data_(data), dictionary_(dictionary) {}

  void Run() {
    const vyioDictionary& target = dictionary_.Dictionary();
    for (const auto& [number, from] : data_.Dictionary().Tables())
      if (const vyioTableInfo* to = target.Table(number)) ConvertTable(from, *to);
    CopyDefinitions();
  }

 private:
  void Exec(const QByteArray& sql) const {
    const int rc = vyiosql::Exec(data_.Db(), sql.constData());
    if (rc != SQLITE_OK) vyiosql::Abort(data_.Db(), rc, "upgrading a data file");
  }
  QByteArray Data(const QByteArray& table) const { return data_.Qualified(table); }
  QByteArray Target(const QByteArray& table) const { return dictionary_.Qualified(table); }

  void ConvertTable(const vyioTableInfo& from, const vyioTableInfo& to) {
    bool rebuild = false;
    std::vector<const vyioFieldInfo*> added;
    for (const auto& field : to.fields) {
      const int old = from.Position(field.name);
      if (old < 0) added.push_back(&field);
      else if (!KeepsAsIs(from.fields[static_cast<size_t>(old)], field)) rebuild = true;
    }
    for (const auto& field : from.fields)
      if (to.Position(field.name) < 0) rebuild = true;
    if (rebuild) return Rebuild(from, to);
    for (const vyioFieldInfo* field : added)
      Exec("ALTER TABLE " + Data(from.sqlName) + " ADD COLUMN " + vyioDictionary::ColumnDefinition(ColumnOf(*field)));
  }

  // SQLite's table rebuild: a new table with the new columns takes every
  // row, converted, and the old one's name, sequence and indexes.
  void Rebuild(const vyioTableInfo& from, const vyioTableInfo& to) {
    const QByteArray temporary = Data("\"vyio_rebuild\"");
    QByteArray columns = "\"_vyrow\"";
    QByteArray values = "\"_vyrow\"";
    QByteArray create = "CREATE TABLE " + temporary + "(\"_vyrow\" INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& field : to.fields) {
      create += ", " + vyioDictionary::ColumnDefinition(ColumnOf(field));
      const int old = from.Position(field.name);
      if (old < 0) continue;
      columns += ", " + vyiosql::Quote(field.name);
      values += ", " + Converted(from.fields[static_cast<size_t>(old)], field);
    }
    Exec(create + ')');
    Exec("INSERT INTO " + temporary + '(' + columns + ") SELECT " + values + " FROM " + Data(from.sqlName));
    const qint64 sequence = Sequence(from.name);
    Exec("DROP TABLE " + Data(from.sqlName));
    Exec("ALTER TABLE " + temporary + " RENAME TO " + from.sqlName);
    Exec("UPDATE " + Data("sqlite_sequence") + " SET seq = MAX(seq, " + QByteArray::number(sequence) +
         ") WHERE name = " + "'" + from.name.toUtf8() + "'");
    for (const auto& index : to.indexes) {
      QByteArray keys;
      QStringList columns;
      for (int position : index.positions) {
        columns << to.fields[static_cast<size_t>(position)].name;
        keys += (keys.isEmpty() ? "" : ",") + vyiosql::Quote(columns.back());
      }
      Exec((index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
           Data(vyiosql::Quote(to.name + QStringLiteral("_k") + QString::number(index.number))) + " ON " +
           to.sqlName + '(' + keys + ')');
      const QStringList numberTexts = vyioFileKinds::NumberTexts(data_.Code(), to.number, index.number);
      if (!numberTexts.isEmpty())
        Exec(vyioKeyOrder::NumberIndexSql(data_.Schema() + '.', to.name, index.number, columns, numberTexts));
    }
  }

  qint64 Sequence(const QString& table) const {
    vyiosql::Statement statement(data_.Db(), "SELECT seq FROM " + Data("sqlite_sequence") + " WHERE name = ?");
    if (!statement.Valid()) return 0;
    vyiosql::BindText(statement.Get(), 1, table);
    return sqlite3_step(statement.Get()) == SQLITE_ROW ? sqlite3_column_int64(statement.Get(), 0) : 0;
  }

  // The data file's definitions become the dictionary's, for the tables
  // both have.
  void CopyDefinitions() {
    vyioDictionary::MakeRunTimeTables(data_.Db(), data_.Schema());
    const std::vector<short> sharedTables = SharedTableNumbers();
    const QByteArray shared = OneOf("tnum", sharedTables);
    const QByteArray fileOrShared = "(tnum = 0 OR " + shared + ")";
    const QByteArray dataFields = OneOf("fnum", FieldNumbers(data_.Dictionary()));
    Exec("DELETE FROM " + Data("vyio_items") + " WHERE " + dataFields);
    Exec("DELETE FROM " + Data("vyio_fielddefs") + " WHERE " + dataFields);
    Exec("DELETE FROM " + Data("vyio_fields") + " WHERE " + fileOrShared);
    Exec("DELETE FROM " + Data("vyio_keys") + " WHERE " + shared);
    Exec("DELETE FROM " + Data("vyio_recdefs") + " WHERE " + shared);
    const QByteArray targetFields = OneOf("fnum", FieldNumbers(dictionary_.Dictionary()));
    // A conflict undoes the whole upgrade as any failure does, so SQLite
    // keeps no journal of each statement to undo it alone.
    const QByteArray insert = "INSERT OR ROLLBACK INTO ";
    Exec(insert + Data("vyio_fields") + " SELECT * FROM " + Target("vyio_fields") + " WHERE " + fileOrShared);
    Exec(insert + Data("vyio_items") + " SELECT * FROM " + Target("vyio_items") + " WHERE " + targetFields);
    Exec(insert + Data("vyio_keys") + " SELECT * FROM " + Target("vyio_keys") + " WHERE " + shared);
    if (TargetHas("vyio_fielddefs"))
      Exec(insert + Data("vyio_fielddefs") + " SELECT * FROM " + Target("vyio_fielddefs") + " WHERE " + targetFields);
    if (TargetHas("vyio_recdefs"))
      Exec(insert + Data("vyio_recdefs") + " SELECT * FROM " + Target("vyio_recdefs") + " WHERE " + shared);
  }

  // The numbers of the tables both files have: they are known here, and a
  // subquery over both files costs a temporary table in every statement.
  std::vector<short> SharedTableNumbers() const {
    std::vector<short> numbers;
    for (const auto& [number, table] : data_.Dictionary().Tables())
      if (dictionary_.Dictionary().Table(number)) numbers.push_back(number);
    return numbers;
  }

  // The numbers of one file's fields that the copy replaces: the file's own
  // and those of the tables both files have.  The dictionary in memory lists
  // every field of the file.
  std::vector<short> FieldNumbers(const vyioDictionary& dictionary) const {
    std::vector<short> numbers;
    for (const auto& field : dictionary.FileFields()) numbers.push_back(field.number);
    for (const auto& [number, table] : dictionary.Tables())
      if (data_.Dictionary().Table(number) && dictionary_.Dictionary().Table(number))
        for (const auto& field : table.fields) numbers.push_back(field.number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
  }

  // An SQL condition that a column holds one of the numbers (sorted), each
  // run of consecutive numbers a range: the statement stays short however
  // many tables and fields a file has.
  static QByteArray OneOf(const QByteArray& column, const std::vector<short>& numbers) {
    QByteArray condition;
    for (size_t first = 0; first < numbers.size();) {
      size_t last = first;
      while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
      if (!condition.isEmpty()) condition += " OR ";
      condition += column + (first == last ? " = " + QByteArray::number(numbers[first])
                                           : " BETWEEN " + QByteArray::number(numbers[first]) + " AND " +
                                                 QByteArray::number(numbers[last]));
      first = last + 1;
    }
    return condition.isEmpty() ? QByteArray("0") : '(' + condition + ')';
  }

  bool TargetHas(const char* table) const {
    return vyioDictionary::HoldsTable(data_.Db(), vyiosql::Unquote(dictionary_.Schema()), table);
  }

  vyioOpenFile& data_;
  vyioOpenFile& dictionary_;
};

// Runs the plug-ins' calls, stage 1, once per record type; the first
// nonzero answer.
short RunUpgradeCalls(const vyioOpenFile& data) {
  UpgradeCallInfo info;
  const QByteArray code = data.Code().toLatin1().left(3);
  std::copy(code.begin(), code.end(), info.code);
  info.stage = 1;
  info.oldFile = info.newFile = data.FileNum();
  const auto& tables = data.Dictionary().Tables();
  const short records = tables.empty() ? 0 : tables.rbegin()->first;
  for (x_upgrade_call call : RegisteredCalls()) {
    for (short record = 1; record <= records; ++record) {
      info.recordType = record;
      if (const short status = call(&info)) return status;
    }
  }
  return vyioStatus::Success;
}

// The data file's opens take its new definitions, made from the two
// dictionaries in memory as the conversion copied them.
vyioStatus::Status AdoptConverted(vyioOpenFile& data, const vyioDictionary& target) {
  auto converted = data.Dictionary().WithDefinitionsOf(target);
  if (!converted) return data.ReloadDictionary();
  data.AdoptDictionary(std::make_shared<const vyioDictionary>(std::move(*converted)));
  return vyioStatus::Success;
}

// Whether the plug-ins' calls run before a conversion: not for a file made
// now, which holds nothing for them to convert.
enum class PluginCalls { Run, Skip };

short Convert(vyioDataFile& data, vyioDataFile& dictionary, PluginCalls calls) {
  if (const auto status = vyioGroups::Start(kUpgradeGroup)) return status;
  short status = vyioStatus::Success;
  try {
    if (calls == PluginCalls::Run) status = RunUpgradeCalls(*data.OpenFile());
    if (status == vyioStatus::Success) {
      Conversion(*data.OpenFile(), *dictionary.OpenFile()).Run();
      status = AdoptConverted(*data.OpenFile(), dictionary.OpenFile()->Dictionary());
    }
    if (status == vyioStatus::Success) return vyioGroups::Commit(kUpgradeGroup);
  } catch (const x_abort_exception&) {
    status = vyioStatus::Failed;
  }
  (void)vyioGroups::Rollback(kUpgradeGroup);
  return status;
}

QString DictionaryOf(const QString& code) { return vyPath::Dictionaries(code + QStringLiteral(".DCT")); }

// Where a converted file goes: it stays where it is, or it is put in place
// of another file later.
enum class Destination { InPlace, PutInPlaceLater };

// Converts the open data file to its kind's dictionary (made, with every
// slot free, when `create` and it is missing), then closes the file.
short ConvertAndClose(vyioDataFile& data, bool create, PluginCalls calls, Destination destination) {
  const QString code = data.Code();
  vyioDataFile dictionary(1, 0, 0, kUpgradeGroup);
  const auto status = dictionary.OpenAs(DictionaryOf(code), code, create);
  const short result = status == vyioStatus::Success ? Convert(data, dictionary, calls) : short(status);
  const QString dataPath = data.Path();
  dictionary.Close();
  data.Close();
  // The next open reads the file's definitions afresh, whatever became of
  // them.  A file converted in place stays attached: the upgrade's
  // connection holds the definitions it committed, and every other one sees
  // the commit and looks at the file afresh.
  if (result != vyioStatus::Success || destination != Destination::InPlace) vyioGroups::ForgetFile(dataPath);
  return result;
}

}  // namespace

void x_add_upgrade_call(x_upgrade_call call) {
  std::lock_guard lock(CallsMutex());
  if (std::find(Calls().begin(), Calls().end(), call) == Calls().end()) Calls().push_back(call);
}

void x_remove_upgrade_call(x_upgrade_call call) {
  std::lock_guard lock(CallsMutex());
  Calls().erase(std::remove(Calls().begin(), Calls().end(), call), Calls().end());
}

short x_upgrade_file(short, const QString& path, short) {
  vyioDataFile data(0, 1, 0, kUpgradeGroup);
  const auto status = data.Open(path);
  if (status != vyioStatus::Success)
    return status == vyioStatus::FileInUse ? short(vyioStatus::RecordLocked) : short(status);
  return ConvertAndClose(data, true, PluginCalls::Run, Destination::InPlace);
}

short vyio_create_from_dictionary(const QString& path, const QString& code) {
  if (!QFileInfo(vyPath::ResolveExisting(DictionaryOf(code))).isFile()) return vyioStatus::FileNotFound;
  const QString building = path + QStringLiteral(".new-%1-designs").arg(::getpid());
  const auto removeBuilding = [&building] {
    for (const char* suffix : {"", "-journal", ".lck"}) ::unlink((building + QLatin1String(suffix)).toLocal8Bit().constData());
  };
  removeBuilding();
  short status = vyioStatus::Success;
  {
    vyioDataFile data(0, 1, 0, kUpgradeGroup);
    status = data.Create(building, code);
    if (status == vyioStatus::Success)
      status = ConvertAndClose(data, false, PluginCalls::Skip, Destination::PutInPlaceLater);
  }
  if (status == vyioStatus::Success) status = vyioPutInPlace(building, path);
  removeBuilding();
  return status;
}
