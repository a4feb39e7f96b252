#include "suite/jobcostdata/fixture.h"

#include "suite/folderfile.h"
#include "suite/grouptransaction.h"
#include "suite/jobcostdata/store.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <memory>

namespace vysuite::jc {
namespace {

// The transaction group of the loader's own opens of the two files.
constexpr short kFixtureGroup = 31557;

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

QStringList cells(const QString& line) {
  QStringList result = line.split(u'|');
  for (QString& cell : result) cell = cell.trimmed();
  return result;
}

QString keyText(const Table& table, const Row& row) {
  QStringList parts{table.name};
  for (const QString& column : table.key) parts << row.Text(column);
  return parts.join(QChar(0x1f));
}

// Reads the fixture's rows; throws FixtureError at the first bad line.
class Parser {
 public:
  std::vector<FixtureRow> Parse(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) Line(i + 1, lines[i].trimmed());
    return std::move(rows_);
  }

 private:
  void Line(int number, const QString& line) {
    if (line.isEmpty() || line.startsWith(u'#')) return;
    if (line.startsWith(u'[')) return Section(number, line);
    if (!table_) fail(number, QStringLiteral("a row before the first [table] section"));
    if (columns_.empty()) return Header(number, line);
    Values(number, line);
  }

  void Section(int number, const QString& line) {
    if (!line.endsWith(u']')) fail(number, QStringLiteral("a section must end with \"]\""));
    const QString name = line.mid(1, line.size() - 2).trimmed();
    table_ = FindTable(name);
    if (!table_) fail(number, QStringLiteral("no table is called \"%1\"").arg(name));
    columns_.clear();
  }

  void Header(int number, const QString& line) {
    QSet<QString> seen;
    for (const QString& name : cells(line)) {
      const Column* column = table_->Find(name);
      if (!column) fail(number, QStringLiteral("the table \"%1\" has no column \"%2\"").arg(table_->name, name));
      if (seen.contains(column->id)) fail(number, QStringLiteral("the column \"%1\" is named twice").arg(name));
      seen.insert(column->id);
      columns_.push_back(column);
    }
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
    keys_.insert(key);
    rows_.push_back({table_, std::move(row)});
  }

  static vyioValue Cell(int number, const Column& column, const QString& text) {
    if (column.kind == ColumnKind::Text) {
      if (text.size() > column.length)
        fail(number, QStringLiteral("\"%1\" is longer than the %2 characters of %3")
                         .arg(text).arg(column.length).arg(column.id));
      return vyioValue::FromText(text);
    }
    if (text.isEmpty()) return vyioValue::FromInteger(0);
    auto stored = StoredValue(column, vyioValue::FromText(text));
    if (!stored) fail(number, QStringLiteral("\"%1\" is not a number for %2").arg(text, column.id));
    return *stored;
  }

  const Table* table_ = nullptr;
  std::vector<const Column*> columns_;
  std::vector<FixtureRow> rows_;
  QSet<QString> keys_;
};

}  // namespace

FixtureResult FixtureLoader::LoadText(const QString& text) const {
  FixtureResult result;
  std::vector<FixtureRow> rows;
  try {
    rows = Parser().Parse(text);
  } catch (const FixtureError& error) {
    result.error = error.message;
    return result;
  }
  DeclareFiles();
  std::vector<std::unique_ptr<FolderDataFile>> files;
  for (const char* code : {kJobCostFile, kAddressBookFile}) {
    auto file = std::make_unique<FolderDataFile>(0, 0, 0, kFixtureGroup);
    const auto status = file->OpenIn(folder_, QString::fromLatin1(code), true);
    if (status != vyioStatus::Success) {
      result.error = QStringLiteral("the data file %1 cannot be opened: %2")
                         .arg(QString::fromLatin1(code), vyioStatus::Describe(status));
      return result;
    }
    files.push_back(std::move(file));
  }
  GroupTransaction transaction(kFixtureGroup);
  if (const auto status = transaction.Start(); status != vyioStatus::Success) {
    result.error = QStringLiteral("the data files are busy: %1").arg(vyioStatus::Describe(status));
    return result;
  }
  for (const FixtureRow& entry : rows) {
    const auto& file = entry.table->fileCode == QLatin1String(kJobCostFile) ? files[0] : files[1];
    const HRESULT hr = TableStore(folder_, *entry.table).Write(*file, entry.row);
    if (FAILED(hr)) {
      result.error = QStringLiteral("a row of %1 cannot be written (0x%2)")
                         .arg(entry.table->name).arg(static_cast<unsigned>(hr), 8, 16, QChar(u'0'));
      return result;
    }
  }
  if (const auto status = transaction.Commit(); status != vyioStatus::Success) {
    result.error = QStringLiteral("the rows cannot be committed: %1").arg(vyioStatus::Describe(status));
    return result;
  }
  result.loaded = true;
  result.rows = static_cast<int>(rows.size());
  return result;
}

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
