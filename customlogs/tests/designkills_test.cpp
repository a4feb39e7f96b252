// A designer killed at a disk sync of its design changes: for each round of
// designrounds.h the designer runs in a process of its own (tallykit_killpeer)
// under strace, which kills it at its N-th fdatasync; then the next writer
// opens the files and checks what the dead one left: every file whole, the
// dictionary holding the designs from before the round or from after it,
// whole, no live field in a free slot, the data file agreeing with the
// dictionary after the next writer's upgrade, and no entry lost.
//
// The test command kills the designer at a few syncs of each round
// (VY_DESIGN_KILLS), the long run ("ctest -L long") at every one.

#include "customlogs/filemanager.h"
#include "customlogs/flddef.h"
#include "customlogs/logdesign.h"
#include "customlogs/logdictionary.h"
#include "customlogs/logmanager.h"
#include "customlogs/tests/customlogtesting.h"
#include "customlogs/tests/peer/designrounds.h"
#include "testsupport/killcount.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using designrounds::Layout;

using customlogtest::Sql;

// Copies a folder with everything in it.
bool CopyFolder(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) return false;
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
    const bool copied = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
    if (!copied) return false;
  }
  return true;
}

QString Describe(const Layout& layout) {
  QStringList logs;
  for (const auto& [name, columns] : layout) logs << name + QStringLiteral(" [") + columns + u']';
  return logs.join(QStringLiteral("; "));
}

// The designer of one round, run under strace.
class KilledDesigner {
 public:
  explicit KilledDesigner(QString strace) : strace_(std::move(strace)) {}

  // Runs the round to its end, tracing its syncs: their count, -1 when the
  // round did not run to its end.
  int CountSyncs(const QString& folder, int round) const {
    const QString trace = QDir(folder).filePath(QStringLiteral("../syncs-%1.txt").arg(round));
    QProcess designer;
    if (!Run(designer, {QStringLiteral("-o"), trace, QStringLiteral("-e"), QStringLiteral("trace=fdatasync")}, folder,
             round) ||
        designer.exitStatus() != QProcess::NormalExit || designer.exitCode() != 0)
      return -1;
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(QString::fromUtf8(file.readAll()).count(QStringLiteral("fdatasync(")));
  }

  // Runs the round and kills it at its sync `n`; whether it was killed.
  bool KillAt(const QString& folder, int round, int n) const {
    QProcess designer;
    const QString inject = QStringLiteral("inject=fdatasync:signal=SIGKILL:when=%1").arg(n);
    return Run(designer,
               {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=fdatasync"),
                QStringLiteral("-e"), inject},
               folder, round) &&
           designer.exitStatus() == QProcess::CrashExit;
  }

 private:
  bool Run(QProcess& designer, QStringList arguments, const QString& folder, int round) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The leak check cannot run under a tracer.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    designer.setProcessEnvironment(environment);
    designer.setProgram(strace_);
    arguments << QDir(vytest::ComponentFolder()).filePath(QStringLiteral("tallykit_killpeer")) << folder
              << QString::number(round);
    designer.setArguments(arguments);
    designer.start();
    return designer.waitForFinished(120000);
  }

  QString strace_;
};

class KilledWhileDesigning : public ::testing::Test {
 protected:
  // The starting data folder: the two logs, upgraded into the data file,
  // with their entries.
  void SetUp() override {
    strace_ = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace_.isEmpty()) GTEST_SKIP() << "strace is not installed: the designer cannot be killed at its syncs";
    if (QProcess::execute(strace_, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")}) != 0)
      GTEST_SKIP() << "strace cannot trace here (no ptrace): the designer cannot be killed at its syncs";
    root_ = vytest::MakeTestFolder(QStringLiteral("designkills"));
    start_ = QDir(root_).filePath(QStringLiteral("start"));
    ASSERT_TRUE(QDir().mkpath(start_));
    vyPath::SetDataFolder(start_);
    ASSERT_TRUE(designrounds::MakeStartingLogs());
    ASSERT_EQ(Upgrade(), QStringList());
    const QString data = FileManager::DataFilePath();
    for (const auto& [log, entries] : {std::pair{1, designrounds::kPermitEntries}, {2, designrounds::kVisitEntries}})
      ASSERT_EQ(Sql(data, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
                                         " INSERT INTO LOG%1(L%1ID, L%1JID) SELECT i, 'J' || (i % 3) FROM n")
                              .arg(log)
                              .arg(entries)),
                QString());
    ASSERT_EQ(Sql(data, QStringLiteral("UPDATE LOG1 SET %1 = 'permit ' || L1ID").arg(SubjectField())), QString());
  }

  // The next writer brings the data file up to the dictionary, as the set-up
  // window does when it closes: what went wrong, empty when nothing did.
  static QStringList Upgrade() {
    LogManager setup(LogManager::Setup, 1);
    if (const auto status = setup.Open(LogManager::kOpenExisting))
      return {QStringLiteral("the next writer cannot open the files: status %1").arg(status)};
    setup.Close();
    if (const short result = setup.UpgradeLogs()) return {QStringLiteral("the upgrade failed: %1").arg(result)};
    return {};
  }

  // The field of the column "Subject" of "Permits" in the data file.
  static QString SubjectField() {
    LogManager entry(LogManager::Entry, 2);
    LogDesign* design = nullptr;
    if (entry.Open(LogManager::kOpenExisting) != kLogFilesOpen || entry.LoadDesign(designrounds::kPermits, design) != kLogOk)
      return QString();
    return design->OrderedColumnAt(1)->FieldName();
  }

  // Live fields in free slots of a file's definitions.
  static QStringList StrayFields(LogDictionary* definitions, const QString& file) {
    QStringList strays;
    if (!definitions) return {file + QStringLiteral(": no definitions")};
    for (const RecDef& slot : definitions->Records()) {
      if (slot.InUse()) continue;
      const xio_rec_def& def = slot.Definition();
      for (short f = def.firstField; f < def.firstField + def.fieldCount; ++f) {
        FldDef field;
        if (field.Read(slot.File(), f) == 0 && field.IsLive())
          strays << QStringLiteral("%1: live field %2 in free slot %3").arg(file, field.name).arg(slot.Record());
      }
    }
    return strays;
  }

  static QStringList Integrity() {
    QStringList damaged;
    const QString files[] = {vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName)), FileManager::DataFilePath(),
                             vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QStringLiteral("SDM")))};
    for (const QString& path : files) {
      const QString result = Sql(path, QStringLiteral("PRAGMA integrity_check"));
      if (result != u"ok") damaged << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), result);
    }
    return damaged;
  }

  // What the designer killed in a round left wrong in the data folder.
  static QStringList Check(int round) {
    QStringList wrong;
    vytest::ScriptedSink sink;
    hqmScopedMessageSink scope(sink);
    Layout designed;
    {
      LogManager setup(LogManager::Setup, 1);
      if (const auto status = setup.Open(LogManager::kOpenExisting))
        return {QStringLiteral("the next writer is blocked: status %1").arg(status)};
      wrong << Integrity();
      designed = designrounds::LayoutOf(setup);
      const auto accepted = designrounds::AcceptedLayouts(round);
      if (std::find(accepted.begin(), accepted.end(), designed) == accepted.end())
        wrong << QStringLiteral("the dictionary holds a torn design: ") + Describe(designed);
      wrong << StrayFields(setup.Files().DictionaryDefinitions(), QStringLiteral("dictionary"));
    }
    wrong << Upgrade();
    LogManager entry(LogManager::Entry, 2);
    if (const auto status = entry.Open(LogManager::kOpenExisting)) {
      wrong << QStringLiteral("the data file disagrees with the dictionary after the upgrade: status %1").arg(status);
    } else {
      if (const Layout upgraded = designrounds::LayoutOf(entry); upgraded != designed)
        wrong << QStringLiteral("the data file holds other designs: ") + Describe(upgraded);
      wrong << StrayFields(entry.Files().DataFileDictionary(), QStringLiteral("data file"));
    }
    entry.Close();
    const QString data = FileManager::DataFilePath();
    const QString visits = designed.count(designrounds::kVisits) ? QString::number(designrounds::kVisitEntries) : "0";
    const QString counts = Sql(data, QStringLiteral("SELECT (SELECT COUNT(*) FROM LOG1) || '/' || (SELECT COUNT(*) FROM "
                                                    "LOG2) || '/' || (SELECT COUNT(*) FROM LOG3)"));
    const QString expected = QStringLiteral("%1/%2/0").arg(designrounds::kPermitEntries).arg(visits);
    if (counts != expected) wrong << QStringLiteral("entries %1, not %2").arg(counts, expected);
    const QString subjects = Sql(data, QStringLiteral("SELECT COUNT(*) FROM LOG1 WHERE %1 = 'permit ' || L1ID").arg(SubjectField()));
    if (subjects != QString::number(designrounds::kPermitEntries)) wrong << QStringLiteral("subjects kept: ") + subjects;
    for (const hqmMessage& message : sink.messages) wrong << QStringLiteral("message shown: ") + message.text;
    return wrong;
  }

  // A fresh copy of the starting folder, made the data folder.
  QString FreshFolder(const QString& name) const {
    const QString folder = QDir(root_).filePath(name);
    EXPECT_TRUE(CopyFolder(start_, folder));
    vyPath::SetDataFolder(folder);
    return folder;
  }

  customlogtest::UpgradeComponent upgrader_;
  QString strace_;
  QString root_;
  QString start_;
};

TEST_F(KilledWhileDesigning, LeavesTheOldDesignOrTheNewWholeAndEveryEntry) {
  const KilledDesigner designer(strace_);
  int violations = 0;
  for (int round = 1; round <= designrounds::kRounds; ++round) {
    // The round run to its end sets the syncs it makes.
    const QString counted = FreshFolder(QStringLiteral("round%1-whole").arg(round));
    const int syncs = designer.CountSyncs(counted, round);
    ASSERT_GT(syncs, 0) << "round " << round << " did not run";
    const QStringList whole = Check(round);
    EXPECT_EQ(whole, QStringList()) << "round " << round << " run to its end";
    // Kill points spread over the round; every one in the long run.
    const int points = std::min(vytest::KillCount(syncs, "VY_DESIGN_KILLS"), syncs);
    for (int point = 0; point < points; ++point) {
      const int n = points == 1 ? syncs : 1 + point * (syncs - 1) / (points - 1);
      const QString folder = FreshFolder(QStringLiteral("round%1-kill%2").arg(round).arg(n));
      if (!designer.KillAt(folder, round, n)) {
        ADD_FAILURE() << "round " << round << ": the designer was not killed at sync " << n << " of " << syncs;
        ++violations;
        continue;
      }
      const QStringList wrong = Check(round);
      violations += wrong.size();
      EXPECT_EQ(wrong, QStringList()) << "round " << round << ", killed at sync " << n << " of " << syncs;
      QDir(folder).removeRecursively();
    }
    RecordProperty(QStringLiteral("round %1 kill points").arg(round).toStdString(), points);
    RecordProperty(QStringLiteral("round %1 syncs").arg(round).toStdString(), syncs);
    std::printf("round %d: %d syncs, killed at %d of them\n", round, syncs, points);
  }
  RecordProperty("violations", violations);
  std::printf("violations: %d\n", violations);
}

}  // namespace
