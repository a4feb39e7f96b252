// The log manager: open statuses by mode, the messages and repairs of
// ReportOpenStatus, the new-log codes, the broadcast, and the upgrader's
// comparison of a log's designs and its deletion of entries.

#include "core/datafiles/customlogentries.h"
#include "core/suite/qzlocks.h"
#include "customlogs/flddef.h"
#include "customlogs/logcolumntype.h"
#include "customlogs/logdesign.h"
#include "customlogs/logdictionary.h"
#include "customlogs/logmanager.h"
#include "customlogs/logupgrader.h"
#include "customlogs/tests/customlogtesting.h"
#include "suite/datafolder.h"
#include "suite/messageservice.h"
#include "suite/rightsstore.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/dictionary.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/groupconnection.h"
#include "vycommon/longstep.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"
#include "vycommon/suitelog.h"
#include "vycommon/textvalues.h"
#include "vycommon/tests/faultyvfs.h"
#include "vycommon/upgradefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const auto Text = customlogtest::Sql;
// The data version a custom-log file records (none for the first).
const QString kRecordedVersion = QStringLiteral("SELECT value FROM vyio_headers WHERE hnum = 0 AND colid = 'SCHEMA'");

class LogManagerTest : public ::testing::Test {
 protected:
  LogManagerTest() {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
  }

  customlogtest::UpgradeComponent upgrader_;

  // The designer adds a log of the given columns (and an item list).
  void Design(const QString& name, std::initializer_list<std::pair<LogColumnType, const char*>> columns,
              std::initializer_list<const char*> items = {}) {
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    LogDesign* design = nullptr;
    ASSERT_EQ(setup.NewLog(name, design), kLogOk);
    for (const auto& [type, heading] : columns) {
      LogColumn* column = design->AddColumn();
      column->SetType(type);
      (void)column->SetHeading(heading);
      if (type == LogColumnType::Text) column->Text().SetMaxCharacters(20);
      for (const char* item : items)
        if (type == LogColumnType::List) column->List().AddItem(item);
      design->AppendOrdered(column);
    }
    ASSERT_EQ(setup.SaveDesign(), kLogOk);
  }
  // Brings the data file to the dictionary as the entry task does after OK.
  void Upgrade() {
    vytest::ScriptedSink sink;
    hqmScopedMessageSink scope(sink);
    sink.answers = {hqmAnswerOK};
    LogManager entry(LogManager::Entry, 2);
    if (entry.Open(LogManager::kOpenExisting) != kLogFilesOpen) {
      ASSERT_EQ(entry.ReportOpenStatus(), kLogFilesOpen);
    }
  }
  static QString DataPath() { return FileManager::DataFilePath(); }
};

TEST_F(LogManagerTest, ChangedDesignsOpenForTheDesignerAndAskTheOtherTasks) {
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  LogManager setup(LogManager::Setup, 1);
  EXPECT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  setup.Close();
  for (auto mode : {LogManager::Entry, LogManager::Print}) {
    LogManager task(mode, 2);
    const auto status = task.Open(LogManager::kOpenExisting);
    // A print run reads the designs of the data file alone.
    EXPECT_EQ(status, mode == LogManager::Print ? kLogFilesOpen : kDesignsDiffer);
  }
  LogManager entry(LogManager::Entry, 2);
  ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kDesignsDiffer);
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  sink.answers = {hqmAnswerCancel, hqmAnswerOK};
  EXPECT_EQ(entry.ReportOpenStatus(), kDesignsDiffer);
  EXPECT_EQ(entry.ReportOpenStatus(), kLogFilesOpen);
  EXPECT_EQ(sink.Ids(), QList<UINT>({1, 1}));
  EXPECT_EQ(sink.messages[0].style, hqmStyleOKCancel);
  EXPECT_EQ(sink.messages[0].majorHelpId, 605);
  EXPECT_EQ(entry.LogCount(), 1);
  QString name;
  EXPECT_EQ(entry.LogName(1, name), kLogOk);
  EXPECT_EQ(name, "Permits");
  EXPECT_EQ(entry.LogName(2, name), kNoSuchLogNumber);
}

TEST_F(LogManagerTest, FilesInUseAreReportedAndLogged) {
  Design("Permits", {{LogColumnType::Date, "When"}});
  Upgrade();
  LogManager designer(LogManager::Setup, 1);
  ASSERT_EQ(designer.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogManager entry(LogManager::Entry, 7);
  EXPECT_EQ(entry.Open(LogManager::kOpenExisting), kDataFileInUse);
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  EXPECT_EQ(entry.ReportOpenStatus(), kDataFileInUse);
  EXPECT_EQ(sink.Ids(), QList<UINT>({100}));
  EXPECT_EQ(sink.messages[0].style, hqmStyleError);
  QFile log(x_log_path());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("task 7: Custom Log Program in Use (QZ100)"));
  designer.Close();

  qzSystemFileLock lock("QZLDCT.LCK");
  ASSERT_EQ(lock.Status(), qzSystemFileLock::Held);
  LogManager second(LogManager::Setup, 1);
  EXPECT_EQ(second.Open(LogManager::kOpenExisting), kDictionaryLocked);
}

// Another program that holds the log file past the wait is no Custom Log
// task: an entry's open says which file is busy, logs no "in use", and
// opens once the other lets go.  Only an exclusive open of Custom Log
// Setup's says the program is in use (above).
TEST_F(LogManagerTest, ALogFileAnotherProgramHoldsIsSaidBusyByNameNotAsTheProgramInUse) {
  Design("Permits", {{LogColumnType::Date, "When"}});
  Upgrade();
  const vytest::NoBusyWait noWait;
  const QString file = FileManager::DataFilePath();
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  LogManager entry(LogManager::Entry, 7);
  {
    const vytest::OtherProgramsHold other(file);
    ASSERT_TRUE(other.Holds());
    EXPECT_EQ(entry.Open(LogManager::kOpenExisting), kDataFileFailed);
    EXPECT_EQ(entry.ReportOpenStatus(), kDataFileFailed);
  }
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_EQ(sink.messages[0].title, QStringLiteral("Data File Busy"));
  EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("\"%1\"").arg(file)) &&
              sink.messages[0].body.contains(QStringLiteral("another program is writing it")))
      << sink.messages[0].body.toStdString();
  QFile log(x_log_path());
  EXPECT_FALSE(log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains("Custom Log Program in Use"));
  EXPECT_EQ(entry.Open(LogManager::kOpenExisting), kLogFilesOpen);
}

TEST_F(LogManagerTest, ADictionaryThatNeverHeldALogOffersToRestoreOrEmpty) {
  Design("Permits", {{LogColumnType::List, "Status"}}, {"Open", "Shut"});
  Upgrade();
  const QString dictionary = vyPath::Dictionaries("QZL.DCT");
  const QString kept = dictionary + ".kept";
  ASSERT_TRUE(QFile::rename(dictionary, kept));  // a company without its dictionary
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  {
    LogManager entry(LogManager::Entry, 2);
    ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kDictionaryNeverUsed);
    sink.answers = {hqmAnswerCancel};
    EXPECT_EQ(entry.ReportOpenStatus(), kDictionaryNeverUsed);
    EXPECT_TRUE(sink.messages.back().text.contains("in this data folder"));
    sink.answers = {hqmAnswerYes};
    ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kDictionaryNeverUsed);
    EXPECT_EQ(entry.ReportOpenStatus(), kLogFilesOpen);
    LogDesign* design = nullptr;
    ASSERT_EQ(entry.LoadDesign("permits", design), kLogOk);
    EXPECT_EQ(design->OrderedColumnAt(1)->List().Items(), std::vector<QString>({"Open", "Shut"}));
  }
  // Without the dictionary again, No empties the data file.
  QFile::remove(dictionary);
  LogManager entry(LogManager::Entry, 2);
  ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kDictionaryNeverUsed);
  sink.answers = {hqmAnswerNo};
  EXPECT_EQ(entry.ReportOpenStatus(), kLogFilesOpen);
  EXPECT_EQ(entry.LogCount(), 0);
  QFile::remove(kept);
}

// Only an explicit No empties the data file: a box closed without an
// answer, or any answer but Yes and No, keeps both files as they are.
TEST_F(LogManagerTest, OnlyAnExplicitNoEmptiesTheDataFile) {
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  Upgrade();
  QFile::remove(vyPath::Dictionaries("QZL.DCT"));
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  for (int answer : {0, hqmAnswerOK, 9}) {
    LogManager entry(LogManager::Entry, 2);
    ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kDictionaryNeverUsed);
    sink.answers = {answer};
    EXPECT_EQ(entry.ReportOpenStatus(), kDictionaryNeverUsed) << answer;
    FileManager files(1);
    ASSERT_EQ(files.OpenDataFile(0, 0, FileManager::kOpenExisting), 0);
    EXPECT_EQ(files.DataFileDictionary()->GetLogNumber("Permits"), 1) << answer;
  }
}

// A data file that cannot be opened is named in the message that says why.
TEST_F(LogManagerTest, AFailedOpenTellsWhyWithTheDataFilesPath) {
  const QString elsewhere =
      QDir(vytest::MakeTestFolder(QStringLiteral("elsewhere"))).filePath(QStringLiteral("log.qzl"));
  const struct {
    const char* what;
    std::function<bool(const QString& path)> arrange;
    UINT id;
    const char* text;
    const char* why = "";  // what stands in its way, below the path
  } cases[] = {
      // The lock file beside the data file is a link, never followed: the file cannot be written.
      {"write-protected",
       [](const QString& path) {
         return QFile::remove(path + ".lck") && QFile::link(path + ".elsewhere", path + ".lck");
       },
       1140, "QZ Log file access is restricted.", "the data file keeps its lock file under that name"},
      // A link at its name (to a log file elsewhere) is never followed.
      {"a link",
       [&elsewhere](const QString& path) { return QFile::rename(path, elsewhere) && QFile::link(elsewhere, path); },
       1140, "QZ Log file access is restricted.", "is a link to"},
      {"damaged",
       [](const QString& path) {
         QFile file(path);
         return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray(4096, 'x')) == 4096;
       },
       1142, "QZ Log file may be corrupt."},
      {"of another kind",
       [](const QString& path) {
         const QString other = path + ".qzm";
         vyioDataFile file;
         if (file.Create(other, "QZM") != vyioStatus::Success) return false;
         file.Close();
         return QFile::remove(path) && QFile::rename(other, path);
       },
       1141, "the data file is of another kind"},
  };
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  for (const auto& c : cases) {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    Design("Permits", {{LogColumnType::Text, "Permit"}});
    Upgrade();
    ASSERT_TRUE(c.arrange(DataPath())) << c.what;
    sink.messages.clear();
    LogManager setup(LogManager::Setup, 1);
    EXPECT_EQ(setup.Open(LogManager::kOpenExisting), kDataFileFailed) << c.what;
    EXPECT_EQ(setup.ReportOpenStatus(), kDataFileFailed) << c.what;
    ASSERT_EQ(sink.Ids(), QList<UINT>{c.id}) << c.what;
    EXPECT_EQ(sink.messages[0].module, "Tallykit") << c.what;
    EXPECT_TRUE(sink.messages[0].text.contains(QString::fromLatin1(c.text))) << c.what << ": " << sink.messages[0].text.toStdString();
    const QString path = QStringLiteral("\n\n") + DataPath();
    EXPECT_TRUE(sink.messages[0].text.endsWith(path) || sink.messages[0].text.contains(path + QStringLiteral("\n\n")))
        << c.what << ": " << sink.messages[0].text.toStdString();
    EXPECT_TRUE(sink.messages[0].text.contains(QString::fromLatin1(c.why)))
        << c.what << ": " << sink.messages[0].text.toStdString();
  }
}

// Opens a log for entry in the folder the test names, as a member of the
// group: refused at once, and the box says each part the test names.
VYTEST_ACT_F(LogManagerTest, IsToldWhatStandsInTheWayOfTheLogFiles) {
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  LogManager entry(LogManager::Entry, 2);
  EXPECT_EQ(entry.Open(LogManager::kOpenExisting), kDataFileFailed);
  EXPECT_EQ(entry.ReportOpenStatus(), kDataFileFailed);
  ASSERT_EQ(sink.Ids(), QList<UINT>{1173});
  for (const QString& part : vytest::ActValue("why").split(u'|'))
    EXPECT_TRUE(sink.messages[0].text.contains(part))
        << sink.messages[0].text.toStdString() << "\nlacks: " << part.toStdString();
  vytest::internal::ActDone();
}

// A member of the group puts a named pipe or a folder where a custom-log
// file keeps its journal (the log file, the dictionary): no other member's
// entry window waits on it, and the box says so, with the path of the file
// whose journal it is and below it what stands there and whose it is.
TEST_F(LogManagerTest, NothingAMemberPutsAtTheLogFilesJournalsKeepsAnEntryWaiting) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const struct {
    const char* what;
    std::function<bool(const QByteArray&)> plant;
  } plantings[] = {{"a named pipe", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0664) == 0; }},
                   {"a folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0775) == 0; }}};
  for (const char* name : {"log.qzl-journal", "QZL.DCT-journal"}) {
    for (const auto& planting : plantings) {
      SCOPED_TRACE(std::string(planting.what) + " at " + name);
      const QString folder =
          QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
      vyPath::SetDataFolder(folder);
      Design("Permits", {{LogColumnType::Text, "Permit"}});
      Upgrade();
      // The company as the member made it, which the group writes.
      ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::Second, folder));
      for (const QFileInfo& made : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        ASSERT_EQ(::chmod(QFile::encodeName(made.filePath()).constData(), 0664), 0) << made.filePath().toStdString();
      const QString path = QDir(folder).filePath(QLatin1String(name));
      QFile::remove(path);
      ASSERT_TRUE(planting.plant(QFile::encodeName(path)));
      ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::Second, path));
      EXPECT_TRUE(vytest::PassesAs(
          vytest::OrdinaryUser::First, "IsToldWhatStandsInTheWayOfTheLogFiles",
          {{"folder", folder},
           {"why", QStringLiteral("Cannot Open Data File\n\nThe custom-log file %4 cannot be opened.\n\n\"%1\" "
                                  "stands in its way|%2 of %3's")
                       .arg(path, QLatin1String(planting.what), vytest::AccountNameOf(vytest::OrdinaryUser::Second),
                            QDir(folder).filePath(QString::fromLatin1(name).remove(QStringLiteral("-journal"))))}}));
    }
  }
}

// A design change the dictionary cannot take (a read-only file, a full
// disk) writes nothing and answers the reason; the design stays as it was
// handed in, to be stored again.
TEST_F(LogManagerTest, ADesignChangeThatCannotBeWrittenWritesNothingAndKeepsTheDesign) {
  const struct {
    const char* what;
    bool readOnly;
    short status;
  } cases[] = {{"a read-only dictionary", true, vyioStatus::WriteProtected}, {"a full disk", false, vyioStatus::DiskFull}};
  for (const auto& c : cases) {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
    vytestfiles::FaultyDisk disk;  // before the files' connections are made
    Design("Permits", {{LogColumnType::Text, "Permit"}});
    const QString dictionary = QFileInfo(vyPath::Dictionaries("QZL.DCT")).canonicalFilePath();
    if (c.readOnly) {
      disk.MakeReadOnly(dictionary);
      vyioGroups::ForgetFile(dictionary);  // opened afresh, as by another process
    }
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen) << c.what;
    if (!c.readOnly) disk.FillDisk(QFileInfo(vyPath::DataFolder()).canonicalFilePath());

    LogDesign* design = nullptr;
    ASSERT_EQ(setup.LoadDesign("Permits", design), kLogOk);
    LogColumn* added = design->AddColumn();
    added->SetType(LogColumnType::Date);
    (void)added->SetHeading("Due");
    design->AppendOrdered(added);
    EXPECT_EQ(setup.SaveDesign(), c.status) << c.what;
    EXPECT_TRUE(added->FieldName().isEmpty()) << c.what;
    setup.DiscardDesign();

    ASSERT_EQ(setup.NewLog("Visits", design), kLogOk);
    for (auto type : {LogColumnType::Text, LogColumnType::List}) {
      LogColumn* column = design->AddColumn();
      column->SetType(type);
      (void)column->SetHeading(type == LogColumnType::Text ? "Visitor" : "Kind");
      column->List().AddItem("Site");
      design->AppendOrdered(column);
    }
    EXPECT_EQ(setup.SaveDesign(), c.status) << c.what;
    EXPECT_EQ(setup.LastDataFileStatus(), c.status) << c.what;
    EXPECT_EQ(design->LogNumber(), 0) << c.what;
    EXPECT_TRUE(design->ColumnAt(1, LogDesign::kAllColumns)->FieldName().isEmpty()) << c.what;
    EXPECT_EQ(setup.LogCount(), 1) << c.what;

    EXPECT_EQ(setup.DeleteLog("Permits"), c.status) << c.what;
    EXPECT_EQ(setup.LastDataFileStatus(), c.status) << c.what;
    EXPECT_EQ(setup.LogCount(), 1) << c.what;

    {
      FileManager reader(2);
      ASSERT_EQ(reader.OpenDictionary(1, 0), 0);
      ASSERT_EQ(reader.OpenGlobalFile(), 0);
      LogDesign permits("Permits", &reader);
      ASSERT_EQ(reader.DictionaryDefinitions()->LoadDesign(permits), 0) << c.what;
      EXPECT_EQ(permits.ColumnCount(LogDesign::kAllColumns), 1) << c.what;
      const RecDef& free = reader.DictionaryDefinitions()->Records()[1];
      EXPECT_FALSE(free.InUse()) << c.what;
      for (short f = free.Definition().firstField; f < free.Definition().firstField + free.Definition().fieldCount; ++f) {
        FldDef field;
        EXPECT_FALSE(field.Read(reader.DictionaryHandle(), f) == 0 && field.IsLive()) << c.what << ": " << field.name.toStdString();
      }
    }
    if (c.readOnly) continue;
    disk.Heal();
    EXPECT_EQ(setup.SaveDesign(), kLogOk) << c.what << ": stored again";
    EXPECT_EQ(setup.LogCount(), 2) << c.what;
    EXPECT_EQ(setup.DeleteLog("Permits"), kLogOk) << c.what;
  }
}

// A link put in the dictionary lock's place is never followed: the
// designer does not open, says why and where, and nothing is made at the
// link's target.
TEST_F(LogManagerTest, ALinkInTheDictionaryLocksPlaceKeepsTheDesignerOutWithItsOwnMessage) {
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  const QString target = QDir(vytest::MakeTestFolder("elsewhere")).filePath("taken.lck");
  const QString lock = qzMiscellaneousFolder() + "QZLDCT.LCK";
  ASSERT_TRUE(QFile::link(target, lock));
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  LogManager setup(LogManager::Setup, 1);
  EXPECT_EQ(setup.Open(LogManager::kOpenExisting), kDataFileFailed);
  EXPECT_EQ(setup.ReportOpenStatus(), kDataFileFailed);
  ASSERT_EQ(sink.Ids(), QList<UINT>{1161});
  EXPECT_EQ(sink.messages[0].text, "Custom Log Lock File Refused\n\nThe lock file of the custom-log designs, " + lock +
                                       ", is not a plain file.  A link or a folder in its place is never followed.  "
                                       "Remove it and try again.");
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(QFileInfo(lock).isSymLink());
  // The entry task takes no lock and opens as ever.
  LogManager entry(LogManager::Entry, 2);
  EXPECT_EQ(entry.Open(LogManager::kOpenExisting), kDesignsDiffer);
}

// The designs go back into a dictionary all together or not at all: on a
// full disk the restore fails, says why, and leaves the dictionary unused.
TEST_F(LogManagerTest, ARestoreThatCannotBeWrittenLeavesTheDictionaryUnused) {
  vytestfiles::FaultyDisk disk;  // before the files' connections are made
  Design("Permits", {{LogColumnType::Text, "Permit"}, {LogColumnType::List, "Status"}}, {"Open", "Shut"});
  Design("Visits", {{LogColumnType::Date, "When"}});
  Upgrade();
  QFile::remove(vyPath::Dictionaries("QZL.DCT"));
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  LogManager entry(LogManager::Entry, 2);
  ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kDictionaryNeverUsed);
  // The empty dictionary is made before the disk fills.
  { FileManager made(3); ASSERT_EQ(made.OpenDictionary(1, 0), 0); }
  disk.FillDisk(QFileInfo(vyPath::DataFolder()).canonicalFilePath());
  sink.answers = {hqmAnswerYes};
  EXPECT_EQ(entry.ReportOpenStatus(), kDataFileFailed);
  disk.Heal();
  ASSERT_EQ(sink.Ids().size(), 2);
  EXPECT_EQ(sink.Ids()[0], 105u);
  EXPECT_TRUE(sink.messages[1].text.contains("out of disk space")) << sink.messages[1].text.toStdString();
  FileManager files(1);
  ASSERT_EQ(files.OpenDictionary(1, 0), 0);
  EXPECT_TRUE(files.DictionaryDefinitions()->IsUnused());
  sink.answers = {hqmAnswerYes};
  ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kDictionaryNeverUsed);
  EXPECT_EQ(entry.ReportOpenStatus(), kLogFilesOpen) << "restored once the disk has room";
  EXPECT_EQ(entry.LogCount(), 2);
}

TEST_F(LogManagerTest, NewLogNamesAndCapacityAnswerTheirCodes) {
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  const QString longest(25, u'p');
  EXPECT_EQ(setup.NewLog("", design), kBadLogName);
  EXPECT_EQ(setup.NewLog(longest + u'p', design), kBadLogName);
  for (const QString& name : {QStringLiteral("Site\nDiary"), QStringLiteral("Diary\x01"), QString(QChar(0xD83D)) + "Diary"})
    EXPECT_EQ(setup.NewLog(name, design), kBadLogName) << name.toStdString();
  EXPECT_EQ(design, nullptr);
  ASSERT_EQ(setup.NewLog(longest, design), kLogOk);
  ASSERT_EQ(setup.SaveDesign(), kLogOk);
  EXPECT_EQ(setup.NewLog(longest.toUpper(), design), kLogNameTaken);
  for (int log = 2; log <= setup.Capacity(); ++log) {
    ASSERT_EQ(setup.NewLog(QStringLiteral("Log %1").arg(log), design), kLogOk);
    ASSERT_EQ(setup.SaveDesign(), kLogOk);
  }
  EXPECT_EQ(setup.NewLog("One more", design), kNoFreeSlot);
  EXPECT_EQ(setup.RenameLog("Log 2", "LOG 3"), kLogNameTaken);
  EXPECT_EQ(setup.RenameLog("Log 2", "Log Two"), kLogOk);
  EXPECT_EQ(setup.DeleteLog("Nope"), kBadLogName);
  EXPECT_EQ(setup.DeleteLog("Log Two"), kLogOk);
  EXPECT_EQ(setup.LogCount(), setup.Capacity() - 1);
}

TEST_F(LogManagerTest, ANewLogIsBroadcast) {
  QStringList heard;
  const int listener = vyMessageService::Listen(vyMessageService::EVENT_CHANNEL,
                                                [&](const QString& message) { heard << message; });
  Design("Permits", {});
  vyMessageService::StopListening(listener);
  EXPECT_EQ(heard, QStringList({"<MessageTypeDescriptor MessageId='TaskInfo.Changed.QZ.CustomLogs' />"}));
}

TEST_F(LogManagerTest, CompareRecordTellsWhatBecomesOfTheEntries) {
  Design("Kept", {{LogColumnType::Text, "A"}});
  Design("Gone", {{LogColumnType::Text, "A"}});
  Design("Reused", {{LogColumnType::Text, "A"}});
  Design("Shrunk", {{LogColumnType::List, "S"}}, {"One", "Two", "Three"});
  Design("Grown", {{LogColumnType::Text, "A"}});
  Upgrade();
  {
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    ASSERT_EQ(setup.DeleteLog("Gone"), kLogOk);
    ASSERT_EQ(setup.DeleteLog("Reused"), kLogOk);
    LogDesign* design = nullptr;
    ASSERT_EQ(setup.LoadDesign("Shrunk", design), kLogOk);
    design->OrderedColumnAt(1)->List().Clear();
    design->OrderedColumnAt(1)->List().AddItem("One");
    ASSERT_EQ(setup.SaveDesign(), kLogOk);
    ASSERT_EQ(setup.LoadDesign("Grown", design), kLogOk);
    LogColumn* added = design->AddColumn();
    added->SetType(LogColumnType::Date);
    (void)added->SetHeading("B");
    design->AppendOrdered(added);
    ASSERT_EQ(setup.SaveDesign(), kLogOk);
  }
  Design("Reuser", {{LogColumnType::Number, "N"}});  // takes slot 2, the first free one
  Design("Newest", {{LogColumnType::Number, "N"}});  // slot 3
  FileManager files(1);
  ASSERT_EQ(files.OpenDictionary(1, 0), 0);
  ASSERT_EQ(files.OpenDataFile(0, 0, FileManager::kOpenExisting), 0);
  const short expected[] = {LogUpgrader::kSame, LogUpgrader::kDeleteEntries, LogUpgrader::kDeleteEntries,
                            LogUpgrader::kUpdate, LogUpgrader::kSame, LogUpgrader::kSame};
  for (short record = 1; record <= 6; ++record)
    EXPECT_EQ(LogUpgrader::CompareRecord(files.DictionaryHandle(), files.DataFileHandle(), record),
              expected[record - 1])
        << record;
}

TEST_F(LogManagerTest, ADesignChangeKeepsEveryEntryAndDeletedLogsLoseTheirsInOneGo) {
  Design("Permits", {{LogColumnType::Text, "Permit"}, {LogColumnType::List, "Status"}}, {"Open", "Shut", "Held"});
  Design("Scrap", {{LogColumnType::Date, "When"}});
  Upgrade();
  {
    FileManager files(1);
    ASSERT_EQ(files.OpenDictionary(1, 0), 0);
    LogDesign design("Permits", &files);
    ASSERT_EQ(files.DictionaryDefinitions()->LoadDesign(design), 0);
    const QString text = design.OrderedColumnAt(1)->FieldName();
    const QString list = design.OrderedColumnAt(2)->FieldName();
    files.CloseDictionary();
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
        " INSERT INTO %1(L%2ID, L%2JID, %3, %4) SELECT i, i %% 7, 'permit ' || i, 'Shut' FROM n");
    ASSERT_EQ(Text(DataPath(), sql.arg("LOG1").arg(1).arg(text, list).replace("%%", "%")), "");
    ASSERT_EQ(Text(DataPath(), QStringLiteral("INSERT INTO LOG2(L2ID) VALUES('1'), ('2')")), "");
  }
  {
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    LogDesign* design = nullptr;
    ASSERT_EQ(setup.LoadDesign("Permits", design), kLogOk);
    LogColumn* due = design->AddColumn();
    due->SetType(LogColumnType::Date);
    (void)due->SetHeading("Due");
    design->AppendOrdered(due);
    ASSERT_EQ(setup.SaveDesign(), kLogOk);
    ASSERT_EQ(setup.DeleteLog("Scrap"), kLogOk);
  }
  Upgrade();
  EXPECT_EQ(Text(DataPath(), "SELECT COUNT(*) FROM LOG1"), "10000");
  EXPECT_EQ(Text(DataPath(), "SELECT COUNT(*) FROM LOG2"), "0");
  LogManager entry(LogManager::Entry, 2);
  ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  ASSERT_EQ(entry.LoadDesign("Permits", design), kLogOk);
  EXPECT_EQ(design->ColumnCount(LogDesign::kVisibleColumns), 3);
  EXPECT_EQ(entry.LogCount(), 1);
}

// The next log in the slot runs under the same entry task id.
TEST_F(LogManagerTest, DeletingALogTakesItsEntryTaskOutOfSecurityButNotItsPrintTask) {
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  Design("Visits", {{LogColumnType::Date, "When"}});
  const vysuite::RightsStore rights(vyPath::DataFolder());
  const QString user = vysuite::CurrentUserName();
  const QString other = QStringLiteral("site office");
  const QString task = QStringLiteral("XS_TASK");
  for (const char* right : {"QZ:3601", "QZ:3701", "QZ:3602"}) ASSERT_TRUE(rights.Grant(user, task, right));
  ASSERT_TRUE(rights.GrantEveryRight(other));
  ASSERT_TRUE(rights.Deny(other, task, "QZ:3601"));

  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  ASSERT_EQ(setup.DeleteLog("Permits"), kLogOk);
  EXPECT_EQ(rights.HasRight(user, task, "QZ:3601"), false);
  EXPECT_EQ(rights.HasRight(other, task, "QZ:3601"), true) << "no longer denied: holds every right";
  EXPECT_EQ(rights.HasRight(user, task, "QZ:3701"), true) << "the print task keeps its right";
  EXPECT_EQ(rights.HasRight(user, task, "QZ:3602"), true) << "another log's entry task";
  EXPECT_EQ(setup.DeleteLog("Permits"), kBadLogName);
}

// The designer deletes the log it designs when its last column goes; a
// log deleted from the list afterwards is the one named, not the design
// the manager still held.
TEST_F(LogManagerTest, DeletingALogAfterTheDesignerDeletedAnotherTakesTheNamedLogsOrderRows) {
  Design("Permits", {{LogColumnType::Text, "Permit"}, {LogColumnType::Date, "Issued"}});
  Design("Visits", {{LogColumnType::Date, "When"}, {LogColumnType::Text, "Who"}});
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  const short global = setup.Files().GlobalFile().FileNum();
  LogDesign* design = nullptr;
  // A design's first load writes the order rows a new log is stored without.
  ASSERT_EQ(setup.LoadDesign("Visits", design), kLogOk);
  setup.DiscardDesign();
  ASSERT_EQ(customlogtest::OrderRowsOf(global, 2).size(), 2) << "Visits is log 2";
  ASSERT_EQ(setup.LoadDesign("Permits", design), kLogOk);
  ASSERT_EQ(setup.DeleteLog("Permits"), kLogOk);
  ASSERT_EQ(setup.DeleteLog("Visits"), kLogOk);
  EXPECT_EQ(customlogtest::OrderRowsOf(global, 1), QStringList());
  EXPECT_EQ(customlogtest::OrderRowsOf(global, 2), QStringList()) << "a later log in the slot would take them";
}

// A data file of an older data version never reaches the comparison of
// the designs as older: the open itself (the asking open does no more)
// brings it to the version its kind declares first, so both tasks open it
// without a question and it records that version afterwards.  A later
// version of the kind is declared in a process of its own, as a newer build
// of this library would declare it, over the files this test makes.
TEST_F(LogManagerTest, ADataFileOfAnOlderVersionOpensWithoutAQuestionAtTheDeclaredVersion) {
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  Upgrade();
  ASSERT_EQ(Text(DataPath(), kRecordedVersion), "") << "the file records no version yet";
  const vytest::OwnProcessRun newer =
      vytest::RunOwnCases(QStringLiteral("NewerDataVersion.*"), QStringLiteral("VY_OLDER_FOLDER"), vyPath::DataFolder());
  ASSERT_TRUE(newer.finished);
  EXPECT_EQ(newer.exitCode, 0) << qPrintable(newer.output);
  EXPECT_TRUE(newer.output.contains(QStringLiteral("entry=0 setup=0 messages=0 version=2"))) << qPrintable(newer.output);
  EXPECT_EQ(Text(DataPath(), kRecordedVersion), "2");
}

// The newer build of the test above, in a process of its own.
TEST(NewerDataVersion, DISABLED_OpensAnOlderDataFile) {
  vyPath::SetDataFolder(qEnvironmentVariable("VY_OLDER_FOLDER"));
  DeclareCustomLogFile();
  vyioFileDecl newer;
  newer.code = QString::fromLatin1(kLogFileCode);
  newer.baseName = QStringLiteral("log");
  newer.schemaVersion = 2;
  ASSERT_TRUE(vyioFileKinds::Declare(newer));
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scope(sink);
  LogManager entry(LogManager::Entry, 2);
  const LogManagerStatus entryStatus = entry.Open(LogManager::kOpenExisting);
  const QString version =
      entry.Files().DataFileDictionary() ? entry.Files().DataFileDictionary()->FileDefinition().version : QString();
  entry.Close();
  LogManager setup(LogManager::Setup, 1);
  const LogManagerStatus setupStatus = setup.Open(LogManager::kOpenExisting);
  printf("entry=%d setup=%d messages=%d version=%s\n", entryStatus, setupStatus, int(sink.messages.size()),
         qPrintable(version));
}

// Entry ids are the key factory's record ids kept as text.
TEST_F(LogManagerTest, EntriesAreFoundByTheirRecordId) {
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  Upgrade();
  ASSERT_EQ(Text(DataPath(), "INSERT INTO LOG1(L1ID, L1JID) VALUES('7', '1'), ('70', '1'), ('1200', '1')"), "");
  const struct {
    long id;
    bool exists;
  } cases[] = {{7, true}, {70, true}, {1200, true}, {8, false}, {12, false}, {700, false}};
  for (const auto& c : cases) {
    bool exists = !c.exists;
    EXPECT_EQ(CustomLogEntriesExist(c.id, exists), vyioStatus::Success) << c.id;
    EXPECT_EQ(exists, c.exists) << c.id;
  }
}

// An entry id stays the text that the key factory's number was written as,
// and the file's key definitions stay as they were: only an SQL index of the
// file serves the order of the ids' numbers, and a design change that
// builds a log's table anew builds that index with it.
TEST_F(LogManagerTest, EntryIdsStayTextAndTheSqlIndexOfTheirOrderOutlivesARebuiltTable) {
  const QString keys = QStringLiteral(
      "SELECT group_concat(inum || ':' || name, ' ') FROM (SELECT k.inum, f.name FROM vyio_keys k"
      " JOIN vyio_fields f ON f.fnum = k.fnum WHERE k.tnum = 1 ORDER BY k.inum, k.seq)");
  const QString indexes = QStringLiteral(
      "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index'"
      " AND tbl_name = 'LOG1' ORDER BY name)");
  const QString columns = QStringLiteral("SELECT group_concat(name, ' ') FROM pragma_table_info('LOG1')");
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  Upgrade();
  ASSERT_EQ(Text(DataPath(), "INSERT INTO LOG1(L1ID, L1JID) VALUES(9, 1), (10, 1)"), "");
  EXPECT_EQ(Text(DataPath(), "SELECT group_concat(id, ', ') FROM (SELECT typeof(L1ID) || ' ' || L1ID AS id FROM LOG1"
                             " ORDER BY _vyrow)"),
            "text 9, text 10");
  EXPECT_EQ(Text(DataPath(), keys), "0:L1ID 1:L1JID 1:L1ID");
  EXPECT_EQ(Text(DataPath(), indexes), "LOG1_k0 LOG1_k0_bynumber LOG1_k1 LOG1_k1_bynumber");
  const QString before = Text(DataPath(), columns);
  {
    // Another log in the slot, of another kind of column: the upgrade
    // builds the table anew.
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    ASSERT_EQ(setup.DeleteLog("Permits"), kLogOk);
  }
  Design("Visits", {{LogColumnType::Number, "Visitors"}});
  Upgrade();
  ASSERT_NE(Text(DataPath(), columns), before) << "the table was built anew";
  EXPECT_EQ(Text(DataPath(), keys), "0:L1ID 1:L1JID 1:L1ID");
  EXPECT_EQ(Text(DataPath(), indexes), "LOG1_k0 LOG1_k0_bynumber LOG1_k1 LOG1_k1_bynumber");
}

// A file made by a version before the entry ids' number order: no SQL
// index of that order in any of its fifty tables, one log's table holding
// entries, another log's none.  Its first writer builds the index only over
// the table with entries, and says so while it does; the other log's table
// gets its own with its first entry, and the free slots none.  The entries
// read in the order of their ids' numbers all along.
TEST_F(LogManagerTest, AFileMadeBeforeTheIdOrderGetsItsIndexesOnlyWhereTheyServe) {
  const QString numberIndexes = QStringLiteral(
      "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index'"
      " AND name LIKE '%\\_bynumber' ESCAPE '\\' ORDER BY name)");
  const QString jobOne = QStringLiteral(
      "SELECT group_concat(L%1ID, ' ') FROM (SELECT L%1ID FROM LOG%1 WHERE L%1JID = '1'"
      " ORDER BY CAST(L%1ID AS INTEGER))");
  Design("Permits", {{LogColumnType::Text, "Permit"}});
  Design("Visits", {{LogColumnType::Text, "Visitor"}});
  Upgrade();
  ASSERT_EQ(Text(DataPath(), "INSERT INTO LOG1(L1ID, L1JID) VALUES('100', '1'), ('9', '1'), ('10', '1')"), "");
  for (int log = 1; log <= kLogCapacity; ++log)
    for (int index = 0; index < 2; ++index)
      ASSERT_EQ(Text(DataPath(), QStringLiteral("DROP INDEX IF EXISTS LOG%1_k%2_bynumber").arg(log).arg(index)), "");
  ASSERT_EQ(Text(DataPath(), numberIndexes), "");
  vyioGroups::ForgetFile(DataPath());

  std::vector<QString> said;
  const auto reporter = vyioLongStep::SetReporter([&said](const QString& doing) { said.push_back(doing); });
  const auto openForEntry = [] {
    LogManager entry(LogManager::Entry, 2);
    ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kLogFilesOpen);
  };
  openForEntry();
  EXPECT_EQ(Text(DataPath(), numberIndexes), "LOG1_k0_bynumber LOG1_k1_bynumber");
  EXPECT_EQ(said, (std::vector<QString>{"Building the indexes of log.qzl for this version (done once)", ""}));
  {
    vyioDataFile file;
    ASSERT_EQ(file.OpenPrenamed(QString::fromLatin1(kLogFileCode)), vyioStatus::Success);
    vyioCursor entries(file, 2, 0);
    entries.Initialize();
    for (const QString id : {"10", "9"}) {
      ASSERT_EQ(entries.SetColumnData(QStringLiteral("L2ID"), vyAlpha(id)), vyioStatus::Success);
      ASSERT_EQ(entries.SetColumnData(QStringLiteral("L2JID"), vyAlpha(QStringLiteral("1"))), vyioStatus::Success);
      ASSERT_EQ(entries.Insert(), vyioStatus::Success) << id.toStdString();
    }
    QStringList read;
    for (auto status = entries.FetchFirst(); status == vyioStatus::Success; status = entries.FetchNext()) {
      vyAlpha id;
      ASSERT_EQ(entries.GetColumnData(QStringLiteral("L2ID"), id), vyioStatus::Success);
      read << id.Format();
    }
    EXPECT_EQ(read, (QStringList{"9", "10"}));
  }
  EXPECT_EQ(Text(DataPath(), numberIndexes), "LOG1_k0_bynumber LOG1_k1_bynumber LOG2_k0_bynumber LOG2_k1_bynumber");
  said.clear();
  vyioGroups::ForgetFile(DataPath());
  openForEntry();
  EXPECT_EQ(said, std::vector<QString>{}) << "nothing left to build";
  (void)vyioLongStep::SetReporter(reporter);
  EXPECT_EQ(Text(DataPath(), numberIndexes), "LOG1_k0_bynumber LOG1_k1_bynumber LOG2_k0_bynumber LOG2_k1_bynumber");
  EXPECT_EQ(Text(DataPath(), jobOne.arg(1)), "9 10 100");
}

TEST_F(LogManagerTest, TheHookActsOnlyOnceAndKeepsDesignsADictionaryLacks) {
  UpgradeCallInfo other;
  other.stage = 2;
  other.recordType = 1;
  EXPECT_EQ(qzl_upgrade_callback(&other), 0);
  other.stage = 1;
  other.recordType = 2;
  EXPECT_EQ(qzl_upgrade_callback(&other), 0);

  Design("Permits", {{LogColumnType::Text, "Permit"}});
  Upgrade();
  QFile::remove(vyPath::Dictionaries("QZL.DCT"));  // a dictionary that never held a log
  EXPECT_EQ(x_upgrade_file(0, DataPath(), 1), LogUpgrader::kUpgradeRefused);
  FileManager files(1);
  ASSERT_EQ(files.OpenDataFile(0, 0, FileManager::kOpenExisting), 0);
  EXPECT_EQ(files.DataFileDictionary()->GetLogNumber("Permits"), 1);
}

}  // namespace
