/*
 * Turns fixture text into table rows and writes them to a data folder. The parser goes line by
 * line from section to header to values, checks each row against its table and keeps the rows in
 * memory, so a bad line is reported before anything is written. The rows are then split by whether
 * their table has a file code: those with one go through TableStore in one group transaction, and
 * the rest go into the control file once that has committed. Rows refer to their tables by
 * pointer, which decides how the tables are stored and how long the parser must live.
 */
#include "suite/jobcostdata/fixture.h"

#include "suite/folderfile.h"
#include "suite/grouptransaction.h"
#include "suite/jobcostdata/store.h"
#include "vycommon/controlfile.h"
#include "vycommon/dictionary.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace vysuite::jc {
namespace {

// The transaction group of the loader's own opens of the data files.
constexpr short kFixtureGroup = 31557;
// The greatest length of a long text given in a fixture.
constexpr short kLongestText = 4000;

// The folder's settings that a fixture gives like tables; they have no data
// file (their file code is empty).
const char kCompanySettings[] = "company";
const char kKeyFormatSettings[] = "keyformats";
const char kCustomListSettings[] = "customlists";

// Built once and kept for the whole run, because rows hold pointers to these tables. The empty
// file code is also what LoadText later sorts the rows by.
const std::vector<Table>& SettingsTables() {
  static const std::vector<Table> tables = {
      {QString(), 0, QString::fromLatin1(kCompanySettings), {{QStringLiteral("Name"), ColumnKind::Text, 60}},
       {QStringLiteral("Name")}},
      {QString(), 0, QString::fromLatin1(kKeyFormatSettings),
       {{QStringLiteral("Code"), ColumnKind::Integer, 10}, {QStringLiteral("Width"), ColumnKind::Integer, 10},
        {QStringLiteral("Punctuation"), ColumnKind::Text, 30}, {QStringLiteral("Capitals"), ColumnKind::Flag, 1},
        {QStringLiteral("RightJustify"), ColumnKind::Flag, 1}},
       {QStringLiteral("Code")}},
      {QString(), 0, QString::fromLatin1(kCustomListSettings),
       {{QStringLiteral("List"), ColumnKind::Integer, 10}, {QStringLiteral("Items"), ColumnKind::Text, kLongestText}},
       {QStringLiteral("List")}},
  };
  return tables;
}

const Table* FindSettings(const QString& name) {
  for (const Table& table : SettingsTables())
    if (table.name.compare(name, Qt::CaseInsensitive) == 0) return &table;
  return nullptr;
}

// A declared column as a fixture gives it; none for the kinds a fixture
// cannot give (dates, times, numbers kept in units of their last decimal).
std::optional<Column> FixtureColumn(const vyioColumnDecl& decl) {
  // A column that gets no answer here is left out of the table's description, so a header that
  // names it fails as an unknown column. A Number that is not real and has 2 decimals is such a
  // case; with 0 decimals it becomes an Integer.
  switch (decl.type) {
    case vyioFieldType::Alpha:
    case vyioFieldType::Phone:
    case vyioFieldType::SSNum:
    case vyioFieldType::ItemList: return Column{decl.id, ColumnKind::Text, decl.length};
    case vyioFieldType::Text: return Column{decl.id, ColumnKind::Text, kLongestText};
    case vyioFieldType::Number:
      if (decl.real) return Column{decl.id, ColumnKind::Real, decl.length};
      if (decl.decimals > 0) return std::nullopt;
      return Column{decl.id, ColumnKind::Integer, decl.length};
    case vyioFieldType::Bool: return Column{decl.id, ColumnKind::Flag, 1};
    case vyioFieldType::Choice: return Column{decl.id, ColumnKind::Integer, decl.length};
    case vyioFieldType::Date:
    case vyioFieldType::Time: break;
  }
  return std::nullopt;
}

struct FixtureRow {
  const Table* table;
  Row row;
};

// Thrown by the parser with the message of the failing line.
struct FixtureError {
  QString message;
};

[[noreturn]] void fail(int line, const QString& message) {
  throw FixtureError{QStringLiteral("line %1: %2").arg(line).arg(message)};
}

// Empty parts are kept, since cells are matched to columns by position: "J-100 | | 01-100" gives
// three cells with the middle one empty, and a "|" at the end of a line adds one more empty cell.
QStringList cells(const QString& line) {
  QStringList result = line.split(u'|');
  for (QString& cell : result) cell = cell.trimmed();
  return result;
}

// The separator keeps neighbouring values apart: the keys "A", "BC" and "AB", "C" would otherwise
// run together into the same text. The values were converted by then, so "01" and "1" in an
// Integer key column count as the same key.
QString keyText(const Table& table, const Row& row) {
  QStringList parts{table.name};
  for (const QString& column : table.key) parts << row.Text(column);
  return parts.join(QChar(0x1f));
}

// Reads the fixture's rows; throws FixtureError at the first bad line.  The
// rows point to tables the parser describes, so it outlives them.
class Parser {
 public:
  std::vector<FixtureRow> Parse(const QString& text) {
    const QStringList lines = text.split(u'\n');
    // Messages count lines from 1. Trimming also takes off a carriage return left at the end of a
    // line.
    for (int i = 0; i < lines.size(); ++i) Line(i + 1, lines[i].trimmed());
    return std::move(rows_);
  }

 private:
  void Line(int number, const QString& line) {
    if (line.isEmpty() || line.startsWith(u'#')) return;
    if (line.startsWith(u'[')) return Section(number, line);
    // The state is held in two members: table_ is null until the first section, and columns_ is
    // empty from a section until its header. The first line after a section that is neither blank
    // nor a comment is therefore taken as the header.
    if (!table_) fail(number, QStringLiteral("a row before the first [table] section"));
    if (columns_.empty()) return Header(number, line);
    Values(number, line);
  }

  void Section(int number, const QString& line) {
    if (!line.endsWith(u']')) fail(number, QStringLiteral("a section must end with \"]\""));
    const QString name = line.mid(1, line.size() - 2).trimmed();
    // Built-in tables come first, then the settings, then the declared kinds, so an earlier group
    // wins if a name occurs in two of them.
    table_ = FindTable(name);
    if (!table_) table_ = FindSettings(name);
    if (!table_) table_ = Declared(number, name);
    if (!table_) fail(number, QStringLiteral("no table is called \"%1\"").arg(name));
    columns_.clear();
  }

  // A table of another declared kind ("QZM.JOB"), described once.
  const Table* Declared(int number, const QString& name) {
    for (const Table& table : declared_)
      if (table.name.compare(name, Qt::CaseInsensitive) == 0) return &table;
    // For "QZM.JOB" the dot is at 3, so the kind is "QZM" and the table "JOB". A name with no dot,
    // or with nothing before it, finds no kind and ends as an unknown table.
    const qsizetype dot = name.indexOf(u'.');
    const auto kind = dot > 0 ? vyioFileKinds::Find(name.left(dot)) : std::nullopt;
    if (!kind) return nullptr;
    for (const vyioTableDecl& decl : kind->tables) {
      if (decl.name.compare(name.mid(dot + 1), Qt::CaseInsensitive) != 0) continue;
      Table table{kind->code, decl.number, name, {}, {}};
      for (const vyioColumnDecl& column : decl.columns)
        if (auto given = FixtureColumn(column)) table.columns.push_back(*given);
      // The key comes from the unique index numbered 0. Without one, rows could be neither checked
      // for duplicates nor found again for replacing, so the table is refused.
      for (const vyioIndexDecl& index : decl.indexes)
        if (index.number == 0 && index.unique) table.key = index.columns;
      if (table.key.isEmpty()) fail(number, QStringLiteral("the table \"%1\" has no key").arg(name));
      // A deque does not move its elements when it grows at the end. The pointers in table_,
      // columns_ and the rows read so far stay valid when a later section adds a table; a vector
      // would break them.
      return &declared_.emplace_back(std::move(table));
    }
    return nullptr;
  }

  void Header(int number, const QString& line) {
    QSet<QString> seen;
    for (const QString& name : cells(line)) {
      const Column* column = table_->Find(name);
      if (!column) fail(number, QStringLiteral("the table \"%1\" has no column \"%2\"").arg(table_->name, name));
      if (seen.contains(column->id)) fail(number, QStringLiteral("the column \"%1\" is named twice").arg(name));
      // The table's own id is noted, not the header's spelling, so that the key check below
      // compares ids with ids.
      seen.insert(column->id);
      columns_.push_back(column);
    }
    // Each key column has to be given because the store finds the row to replace by its key. A
    // table whose key includes a column FixtureColumn leaves out can therefore not be loaded.
    for (const QString& key : table_->key)
      if (!seen.contains(key)) fail(number, QStringLiteral("the key column \"%1\" is missing").arg(key));
  }

  void Values(int number, const QString& line) {
    const QStringList values = cells(line);
    if (values.size() != static_cast<int>(columns_.size()))
      fail(number, QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(columns_.size()));
    Row row;
    for (size_t i = 0; i < columns_.size(); ++i) row.Set(columns_[i]->id, Cell(number, *columns_[i], values[int(i)]));
    const QString key = keyText(*table_, row);
    if (keys_.contains(key)) fail(number, QStringLiteral("the key of this row is given twice"));
    // The key of the company table is the name itself, so two different names would pass the
    // duplicate check above. This one allows a single company row whatever it says.
    if (table_->name == QLatin1String(kCompanySettings) && HasCompany())
      fail(number, QStringLiteral("the company is named twice"));
    keys_.insert(key);
    rows_.push_back({table_, std::move(row)});
  }

  bool HasCompany() const {
    for (const FixtureRow& each : rows_)
      if (each.table->name == QLatin1String(kCompanySettings)) return true;
    return false;
  }

  // Gives the value in the form the column stores, or fails with the line's number. Flags are
  // given as numbers: "1" and "5" both become 1, while "yes" is refused.
  static vyioValue Cell(int number, const Column& column, const QString& text) {
    if (column.kind == ColumnKind::Text) {
      if (text.size() > column.length)
        fail(number, QStringLiteral("\"%1\" is longer than the %2 characters of %3")
                         .arg(text).arg(column.length).arg(column.id));
      return vyioValue::FromText(text);
    }
    // StoredValue does not take empty text as a number, so an empty cell is turned into 0 before
    // it gets there.
    if (text.isEmpty()) return vyioValue::FromInteger(0);
    auto stored = StoredValue(column, vyioValue::FromText(text));
    if (!stored) fail(number, QStringLiteral("\"%1\" is not a number for %2").arg(text, column.id));
    return *stored;
  }

  const Table* table_ = nullptr;
  std::vector<const Column*> columns_;
  std::vector<FixtureRow> rows_;
  QSet<QString> keys_;
  std::deque<Table> declared_;
};

// The rows of the data files, written in one transaction of their group.
class DataFileWriter {
 public:
  explicit DataFileWriter(QString folder) : folder_(std::move(folder)) {}

  // Empty when written; else why not.
  QString Write(const std::vector<const FixtureRow*>& rows) {
    // The files are opened before the transaction starts, so one that does not open ends the load
    // with no row written. Rows that share a file code share one open file.
    for (const FixtureRow* entry : rows)
      if (QString error = Open(entry->table->fileCode); !error.isEmpty()) return error;
    if (files_.empty()) return {};
    GroupTransaction transaction(kFixtureGroup);
    if (const auto status = transaction.Start(); status != vyioStatus::Success)
      return QStringLiteral("the data files are busy: %1").arg(vyioStatus::Describe(status));
    for (const FixtureRow* entry : rows) {
      // Replaces the row with the same key or inserts a new one. On failure the return skips
      // Commit, and the local transaction is destroyed before the files, which belong to the
      // writer.
      const HRESULT hr = TableStore(folder_, *entry->table).Write(*files_.at(entry->table->fileCode), entry->row);
      if (FAILED(hr))
        return QStringLiteral("a row of %1 cannot be written (0x%2)")
            .arg(entry->table->name).arg(static_cast<unsigned>(hr), 8, 16, QChar(u'0'));
    }
    if (const auto status = transaction.Commit(); status != vyioStatus::Success)
      return QStringLiteral("the rows cannot be committed: %1").arg(vyioStatus::Describe(status));
    return {};
  }

 private:
  QString Open(const QString& code) {
    if (files_.contains(code)) return {};
    auto file = std::make_unique<FolderDataFile>(0, 0, 0, kFixtureGroup);
    if (const auto status = file->OpenIn(folder_, code, true); status != vyioStatus::Success)
      return QStringLiteral("the data file %1 cannot be opened: %2").arg(code, vyioStatus::Describe(status));
    files_.emplace(code, std::move(file));
    return {};
  }

  QString folder_;
  std::map<QString, std::unique_ptr<FolderDataFile>> files_;
};

// The settings rows, written into the folder's control file.
QString WriteSettings(const QString& folder, const std::vector<const FixtureRow*>& rows) {
  if (rows.empty()) return {};
  xcf_handle handle = nullptr;
  (void)xcf_init_handle(&handle);
  // Ends the handle on each way out of the function, including a failed open.
  const struct Release {
    xcf_handle& handle;
    ~Release() { (void)xcf_term_handle(&handle); }
  } release{handle};
  if (xcf_open(handle, folder, 1, 1) != 0) return QStringLiteral("the control file cannot be opened");
  for (const FixtureRow* entry : rows) {
    const Row& row = entry->row;
    const QString& name = entry->table->name;
    if (name == QLatin1String(kCompanySettings)) {
      (void)xcf_info_put_company_name(handle, row.Text(QStringLiteral("Name")));
    } else if (name == QLatin1String(kKeyFormatSettings)) {
      xk_key_format format;
      // A width that is empty, 0 or not named keeps the default of the format. The other three
      // settings are set regardless, to empty or false when the fixture does not name them.
      if (const long width = row.Integer(QStringLiteral("Width")); width > 0) format.width = static_cast<short>(width);
      format.punctuation = row.Text(QStringLiteral("Punctuation"));
      format.capitals = row.Flag(QStringLiteral("Capitals"));
      format.rightJustify = row.Flag(QStringLiteral("RightJustify"));
      (void)xcf_info_put_key_format(handle, static_cast<short>(row.Integer(QStringLiteral("Code"))), format);
    } else {
      (void)xcf_info_put_custom_list(handle, static_cast<short>(row.Integer(QStringLiteral("List"))),
                                     row.Text(QStringLiteral("Items")));
    }
  }
  if (xcf_write(handle) != 0) return QStringLiteral("the control file cannot be written");
  return {};
}

}  // namespace

FixtureResult FixtureLoader::LoadText(const QString& text) const {
  FixtureResult result;
  DeclareFiles();
  Parser parser;
  std::vector<FixtureRow> rows;
  try {
    rows = parser.Parse(text);
  } catch (const FixtureError& error) {
    result.error = error.message;
    return result;
  }
  std::vector<const FixtureRow*> dataRows, settingsRows;
  // The lists point into rows, which must not grow or be moved from here on. Both keep the order
  // of the fixture.
  for (const FixtureRow& entry : rows) (entry.table->fileCode.isEmpty() ? settingsRows : dataRows).push_back(&entry);
  result.error = DataFileWriter(folder_).Write(dataRows);
  // Runs only when the data rows are in, so a failure there leaves the control file untouched.
  if (result.error.isEmpty()) result.error = WriteSettings(folder_, settingsRows);
  if (!result.error.isEmpty()) return result;
  result.loaded = true;
  result.rows = static_cast<int>(rows.size());
  return result;
}

// The whole file is read as UTF-8 and goes the way of LoadText. An error in opening it names the
// path and has no line number.
FixtureResult FixtureLoader::LoadFile(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    FixtureResult result;
    result.error = QStringLiteral("the fixture \"%1\" cannot be read").arg(path);
    return result;
  }
  return LoadText(QString::fromUtf8(file.readAll()));
}

}  // namespace vysuite::jc
