// What the custom-log tests share: the upgrade component, a look into a
// data file with SQL, and logs and entries made directly.
#pragma once

#include "customlogs/filemanager.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logdictionary.h"
#include "customlogs/logmanager.h"
#include "customlogs/logorderrecord.h"
#include "customlogs/logupgrader.h"
#include "vycommon/suitedll.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <sqlite3.h>

namespace customlogtest {

// The module's data-manager plug-in, loaded as the host keeps it for its
// run: while it is loaded every conversion of the custom-log file goes
// through its upgrade entry to Tallykit's hook.
class UpgradeComponent {
 public:
  UpgradeComponent() : module_(xdll_load_dll(QStringLiteral("Fieldbase"))) { EXPECT_NE(module_, nullptr); }
  ~UpgradeComponent() { (void)xdll_free_dll(module_); }
  UpgradeComponent(const UpgradeComponent&) = delete;
  UpgradeComponent& operator=(const UpgradeComponent&) = delete;

 private:
  HMODULE module_;
};

// Runs one statement on a file of its own connection; the first column of
// the first row, empty when there is none.
inline QString Sql(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* stmt = nullptr;
  QString text;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return text;
}

// An entry of the log `log` for a job (by default job 1, J-100 of the
// sample company), its first column holding `text`, its entry id `id`
// written as the window writes one, straight into the log's data file.
inline void AddEntry(const QString& log, const QString& text, long id = 1, long job = 1) {
  FileManager files(1);
  ASSERT_EQ(files.OpenDictionary(1, 0), 0);
  LogDesign design(log, &files);
  ASSERT_EQ(files.DictionaryDefinitions()->LoadDesign(design), 0);
  const QString field = design.OrderedColumnAt(1)->FieldName();
  const int n = design.LogNumber();
  const QString sql = QStringLiteral("INSERT INTO LOG%1(L%1ID, L%1JID, %2) VALUES('%3', '%4', '%5')")
                          .arg(n)
                          .arg(field)
                          .arg(id)
                          .arg(job)
                          .arg(text);
  ASSERT_EQ(Sql(FileManager::DataFilePath(), sql), QString()) << sql.toStdString();
}

// A log made directly through the log manager, its columns of at most 20
// characters; List columns get the items "Open" and "Closed".
inline void MakeLog(const QString& name, std::initializer_list<std::pair<LogColumnType, const char*>> columns,
                    unsigned short numberDecimals = 0) {
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  ASSERT_EQ(setup.NewLog(name, design), kLogOk);
  for (const auto& [type, heading] : columns) {
    LogColumn* column = design->AddColumn();
    column->SetType(type);
    (void)column->SetHeading(QString::fromLatin1(heading));
    column->Text().SetMaxCharacters(20);
    if (type == LogColumnType::Number) column->Number().SetDecimalPlaces(numberDecimals);
    if (type == LogColumnType::List) {
      column->List().AddItem(QStringLiteral("Open"));
      column->List().AddItem(QStringLiteral("Closed"));
    }
    design->AppendOrdered(column);
  }
  ASSERT_EQ(setup.SaveDesign(), kLogOk);
}

// The order rows of log `log` in the global design file open as
// `fileNumber`: "field name:place" in walk order, the field name cut to
// its first four characters.
inline QStringList OrderRowsOf(short fileNumber, short log) {
  LogOrderRecord record(fileNumber);
  auto walk = record.Cursor(LogOrderRecord::kWalkIndex);
  QStringList rows;
  walk->Clear();
  record.m_LogNumber = log;
  record.m_Sequence = 0;
  record.m_FieldName = QString();
  for (auto s = walk->FetchGE(); s == vyioStatus::Success && record.m_LogNumber.Value() == log; s = walk->FetchNext())
    rows << QStringLiteral("%1:%2").arg(record.m_FieldName.Value().left(4)).arg(record.m_Sequence.Value());
  return rows;
}

}  // namespace customlogtest
