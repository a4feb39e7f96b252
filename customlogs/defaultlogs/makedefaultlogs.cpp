// Makes the custom-log dictionary that the host ships in its default data
// ("defaultdata/Logs/QZL.DCT"): the logs that a company which has never had
// a custom log starts with.  Run by the build:
//
//   tallykit_defaultlogs <folder>      writes <folder>/QZL.DCT
//
// The logs are designed in a scratch data folder through the log manager,
// as the set-up window designs them, so the dictionary records the data
// version of this build.  The program's settings, state and data live in a
// temporary folder: it touches nothing of the user's.

#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"
#include "vycommon/paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

constexpr unsigned short kSetupTask = LogManager::kEntryTaskBase;

struct DefaultColumn {
  LogColumnType type;
  const char* heading;
  unsigned short characters;          // a text's greatest length
  std::initializer_list<const char*> items;  // a list's items
};

struct DefaultLog {
  const char* name;
  std::initializer_list<DefaultColumn> columns;
};

// What a contractor keeps beside the documents: the permits a job needs and
// the inspections it passes.
const DefaultLog kDefaultLogs[] = {
    {"Permits",
     {{LogColumnType::Text, "Permit No.", 20, {}},
      {LogColumnType::List, "Permit Type", 0, {"Building", "Electrical", "Plumbing", "Mechanical", "Demolition", "Other"}},
      {LogColumnType::Contact, "Issued By", 0, {}},
      {LogColumnType::Date, "Applied", 0, {}},
      {LogColumnType::Date, "Issued", 0, {}},
      {LogColumnType::Date, "Expires", 0, {}},
      {LogColumnType::Number, "Fee", 0, {}},
      {LogColumnType::List, "Permit Status", 0, {"Applied", "Issued", "On Hold", "Expired", "Closed"}},
      {LogColumnType::Text, "Notes", 60, {}}}},
    {"Inspections",
     {{LogColumnType::Text, "Inspection", 30, {}},
      {LogColumnType::Date, "Inspection Date", 0, {}},
      {LogColumnType::Time, "Time", 0, {}},
      {LogColumnType::Contact, "Inspector", 0, {}},
      {LogColumnType::List, "Result", 0, {"Passed", "Partial", "Failed", "Cancelled"}},
      {LogColumnType::CheckBox, "Reinspection", 0, {}},
      {LogColumnType::Text, "Notes", 60, {}}}},
};

constexpr unsigned short kFeeDecimals = 2;

// Designs one log; empty when saved, else why not.
QString MakeLog(LogManager& setup, const DefaultLog& log) {
  LogDesign* design = nullptr;
  const QString name = QString::fromLatin1(log.name);
  if (const short result = setup.NewLog(name, design); result != kLogOk)
    return QStringLiteral("the log \"%1\" cannot be made (%2)").arg(name).arg(result);
  for (const DefaultColumn& each : log.columns) {
    LogColumn* column = design->AddColumn();
    column->SetType(each.type);
    if (column->SetHeading(QString::fromLatin1(each.heading)) != kLogOk)
      return QStringLiteral("the heading \"%1\" of \"%2\" is taken").arg(QString::fromLatin1(each.heading), name);
    if (each.characters > 0) column->Text().SetMaxCharacters(each.characters);
    if (each.type == LogColumnType::Number) column->Number().SetDecimalPlaces(kFeeDecimals);
    for (const char* item : each.items) column->List().AddItem(QString::fromLatin1(item));
    design->AppendOrdered(column);
  }
  if (const short result = setup.SaveDesign(); result != kLogOk)
    return QStringLiteral("the log \"%1\" cannot be saved (%2)").arg(name).arg(result);
  return {};
}

// Makes the logs in the scratch data folder; empty when done, else why not.
QString MakeLogs() {
  LogManager setup(LogManager::Setup, kSetupTask);
  if (const int status = setup.Open(LogManager::kOpenExisting); status != kLogFilesOpen)
    return QStringLiteral("the custom-log files cannot be opened (%1)").arg(status);
  for (const DefaultLog& log : kDefaultLogs)
    if (QString error = MakeLog(setup, log); !error.isEmpty()) return error;
  setup.Close();
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir scratch;
  if (!scratch.isValid() || argc != 2) {
    std::fputs(argc != 2 ? "usage: tallykit_defaultlogs <folder>\n" : "no temporary folder can be made\n", stderr);
    return 2;
  }
  // The user's folders, the runtime folder among them (where none is
  // named, Qt makes one in the temporary folder that stays there), all go
  // with the scratch folder.
  for (const auto& [variable, folder] :
       {std::pair{"VY_REGISTRY_ROOT", "registry"}, std::pair{"VY_STATE_DIR", "state"}, std::pair{"VY_DATA_ROOT", "data"},
        std::pair{"HOME", "home"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}})
    qputenv(variable, QDir(scratch.path()).filePath(QString::fromLatin1(folder)).toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString target = QString::fromLocal8Bit(argv[1]);
  QTextStream errors(stderr);

  const QString data = QDir(scratch.path()).filePath(QStringLiteral("data"));
  QDir().mkpath(data);
  vyPath::SetDataFolder(data);
  DeclareCustomLogFile();
  if (const QString error = MakeLogs(); !error.isEmpty()) {
    errors << "The default custom logs cannot be made: " << error << '\n';
    return 1;
  }
  const QString made = vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName));
  const QString shipped = QDir(target).filePath(QString::fromLatin1(kDictionaryFileName));
  QFile::remove(shipped);
  if (!QDir().mkpath(target) || !QFile::copy(made, shipped)) {
    errors << "The default custom logs cannot be written to " << shipped << '\n';
    return 1;
  }
  return 0;
}
