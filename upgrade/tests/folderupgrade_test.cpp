// The suite's upgrade run over a whole data folder written by an earlier
// data version, and the same run stopped by a kill at any point.
#include "upgradetesting.h"

#include "qzfilespecs.h"
#include "testsupport/killcount.h"
#include "vycommon/customlists.h"
#include "vycommon/dictionary.h"
#include "vycommon/upgraderun.h"
#include "win/eventlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <iostream>
#include <sqlite3.h>

using namespace upgradetest;

namespace {

constexpr x_data_version kCurrent{20, 3, 1, 0};
// With kSections this sets the expected job sections: each job gets each section, so 60 * 4 = 240
// rows.
constexpr int kJobs = 60;
constexpr int kSections = 4;
const QStringList kCodes{"QZM", "QZD", "QZV"};
// The peer prints this and WaitUntilUpgrading searches its output for it, so nothing the peer
// prints earlier may contain it.
constexpr char kPeerStarted[] = "upgrade starts";

// Every row of a table of a data file, one text per row, in key order.
QStringList Rows(const QString& file, const char* table) {
  QStringList rows;
  sqlite3* db = nullptr;
  // A file that cannot be opened gives the single row "no file", so its loss shows when compared
  // with a folder that has it.
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"no file"};
  sqlite3_stmt* stmt = nullptr;
  const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY 1, 2";
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      QStringList row;
      for (int column = 0; column < sqlite3_column_count(stmt); ++column)
        row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
      // A NULL column joins as empty text, so it looks the same as an empty string in the
      // comparison.
      rows << row.join(QLatin1Char('|'));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return rows;
}

// What the upgrade changes in a folder.
QStringList Outcome(const QString& folder) {
  const QDir dir(folder);
  QStringList outcome;
  outcome << Rows(dir.filePath(vyioFileKinds::FileName("QZM")), "JOBSPECSECTION") << Rows(dir.filePath(vyioFileKinds::FileName("QZM")), "JOB");
  outcome << Rows(dir.filePath(vyioFileKinds::FileName("QZD")), "TRANSMITTALITEM");
  outcome << Rows(dir.filePath(vyioFileKinds::FileName("QZV")), "PRICINGVIEWCOLUMN");
  // The document type list and the version come last because the number of rows before them
  // varies: the first test finds them with size() - 2 and last().
  outcome << xk_read_custom_list(folder, 639).value_or(QStringList()).join(',');
  outcome << x_data_version_text(x_folder_data_version(folder).value_or(x_data_version{}));
  return outcome;
}

// Copies only the files directly in the folder, not subfolders, and QFile::copy does not replace a
// file that is already there, so the target should be new. The results are not checked.
void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files)) QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

// Runs the upgrade of a folder in a process of its own (this program's
// disabled peer case); the process, started.
std::unique_ptr<QProcess> StartPeer(const QString& folder) {
  auto peer = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VY_UPGRADE_FOLDER"), folder);
  peer->setProcessEnvironment(environment);
  // The peer case is disabled so that an ordinary run of the tests passes it by; the filter alone
  // would not start it, hence the second argument.
  peer->start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=UpgradePeer.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
  peer->waitForStarted();
  return peer;
}

// Waits until the peer is about to upgrade (its program loaded, the
// component bound).
bool WaitUntilUpgrading(QProcess& peer) {
  QByteArray output;
  while (!output.contains(kPeerStarted)) {
    // The limit of two minutes applies to each wait for output, not to the whole loop. A peer that
    // ends without printing the marker also gives false. Output is collected over the reads
    // because the marker may arrive in pieces.
    if (!peer.waitForReadyRead(120000)) return false;
    output += peer.readAllStandardOutput();
  }
  return true;
}

class FolderUpgrade : public UpgradeTest {
 protected:
  // A folder as the module's data version 9.0.0 left it.
  void WriteOldFolder() {
    for (int section = 1; section <= kSections; ++section)
      Write("QZM", QZM_SPEC_SECTION,
            {{"SSVALUE", Text(QStringLiteral("0%1000").arg(section))}, {"SSDESC", Text(QStringLiteral("Div %1").arg(section))}});
    for (int job = 1; job <= kJobs; ++job) Write("QZM", QZM_JOB, {{"JID", Number(job)}, {"JNUM", Text(QString::number(job))}});
    // The 20 odd items are change orders and the 20 even ones drawings. Multiples of 3 get type 4,
    // the others 9, and only multiples of 4 carry a document id: item 1 is a change order of type
    // 9 without a document, item 12 a drawing of type 4 with document 12.
    for (int item = 1; item <= 40; ++item)
      Write("QZD", QZD_TRANSMITTAL_ITEM,
            {{"TIID", Number(item)}, {"TITMNUM", Number(1)}, {"TITUDOC", Text(item % 2 ? "Change order" : "Drawing")},
             {"TDOCTPE", Number(item % 3 ? 9 : 4)}, {"TIDOCID", Number(item % 4 ? 0 : item)}});
    // Ten views of three columns make 30 rows; the upgrade adds two to each view, which gives the
    // 50 expected below.
    for (long view = 1; view <= 10; ++view) {
      Write("QZV", 1, {{"VID", Number(view)}});
      long sequence = 1;
      for (const char* column : {"Item", "CommittmentNumber", "Amount"})
        Write("QZV", 2, {{"VDVID", Number(view)}, {"VDSEQ", Number(sequence++)}, {"VDNAME", Text(column)}});
    }
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // before the folder is copied or upgraded.
    QSettings(QDir(Folder()).filePath(kCustomListFile), QSettings::IniFormat).setValue("639/1", "RFI");
    // The files are closed so that the upgrade, a peer or a copy finds them complete. Their
    // numbers stay in the fixture's map, so File, and with it Write, Read and Get, would hand out
    // a closed number afterwards; the tests read the result through Rows instead.
    for (const char* code : {"QZM", "QZD", "QZV"}) (void)xio_close_file(File(code));
    ASSERT_TRUE(x_set_folder_data_version(Folder(), x_data_version{9, 0, 0, 0}));
  }
};

}  // namespace

// The peer: upgrades the folder it is given, exit status 0 on success.
TEST(UpgradePeer, DISABLED_Run) {
  // The folder must be set before the run is created and used. The marker follows AddComponent, so
  // a parent that waits for it measures and interrupts the upgrade itself, not the loading.
  vyPath::SetDataFolder(qEnvironmentVariable("VY_UPGRADE_FOLDER"));
  vyUpgradeRun run(kCurrent);
  ASSERT_TRUE(run.AddComponent(QStringLiteral("Fieldbase")));
  // The flush of std::endl matters: standard output is a pipe here, and a buffered marker would
  // reach the parent only later.
  std::cout << kPeerStarted << std::endl;
  ASSERT_EQ(0, run.UpgradeFolder(kCodes));
}

TEST_F(FolderUpgrade, AnOlderFolderKeepsEveryRecordAndIsConvertedOnce) {
  WriteOldFolder();
  vyUpgradeRun run(kCurrent);
  ASSERT_TRUE(run.AddComponent(QStringLiteral("Fieldbase")));
  ASSERT_TRUE(run.FolderNeedsUpgrade());
  std::vector<x_upgrade_progress> steps;
  ASSERT_EQ(0, run.UpgradeFolder(kCodes, [&](const x_upgrade_progress& step) { steps.push_back(step); }));
  ASSERT_FALSE(steps.empty());
  // The last progress report must have reached its own total.
  EXPECT_EQ(steps.back().steps, steps.back().step);

  const QStringList outcome = Outcome(Folder());
  EXPECT_EQ(kJobs * kSections, Rows(QDir(Folder()).filePath(vyioFileKinds::FileName("QZM")), "JOBSPECSECTION").size());
  EXPECT_EQ(kJobs, Rows(QDir(Folder()).filePath(vyioFileKinds::FileName("QZM")), "JOB").size());
  const QStringList items = Rows(QDir(Folder()).filePath(vyioFileKinds::FileName("QZD")), "TRANSMITTALITEM");
  ASSERT_EQ(40, items.size());
  // These are the 20 odd items. The filter respects case, so it finds the title the conversion
  // writes, not the "JC Change Order" of the list.
  EXPECT_EQ(20, items.filter("|JC Change order").size());
  EXPECT_EQ(50, Rows(QDir(Folder()).filePath(vyioFileKinds::FileName("QZV")), "PRICINGVIEWCOLUMN").size());  // two more in each view
  // The existing "RFI" keeps its place and the seven missing types are appended after it.
  EXPECT_EQ("RFI,Drawing,Meeting Minutes,Attachment,JC Change Order,Request,Commitment CO,JC Commitment CO",
            outcome[outcome.size() - 2]);
  EXPECT_EQ("20.3.1.0", outcome.last());

  // A folder of the current version is left alone.
  vyUpgradeRun again(kCurrent);
  ASSERT_TRUE(again.AddComponent(QStringLiteral("Fieldbase")));
  EXPECT_FALSE(again.FolderNeedsUpgrade());
  // Running it anyway must succeed and change nothing; a second conversion would show as extra
  // view columns or job sections in the outcome.
  ASSERT_EQ(0, again.UpgradeFolder(kCodes));
  EXPECT_EQ(outcome, Outcome(Folder()));
}

TEST_F(FolderUpgrade, ADocumentTypeListThatCannotBeWrittenIsToldOnceAndTheUpgradeGoesOn) {
  WriteOldFolder();
  // Where the lists are kept there is a folder, which no write can replace.
  const QString lists = QDir(Folder()).filePath(QString::fromLatin1(kCustomListFile));
  // The removal is asserted because mkdir could not create a folder under the name of an existing
  // file.
  ASSERT_TRUE(QFile::remove(lists));
  ASSERT_TRUE(QDir().mkdir(lists));
  // The log may already hold entries of other runs, so only the growth by one is tested.
  const qsizetype logged = ReadEventLog().size();
  vyUpgradeRun run(kCurrent);
  ASSERT_TRUE(run.AddComponent(QStringLiteral("Fieldbase")));
  // The failed list does not fail the run: the result is 0, the folder still reaches the new
  // version and the job sections are still written.
  EXPECT_EQ(0, run.UpgradeFolder(kCodes));
  EXPECT_EQ("20.3.1.0", x_data_version_text(x_folder_data_version(Folder()).value_or(x_data_version{})));
  EXPECT_EQ(kJobs * kSections, Rows(QDir(Folder()).filePath(vyioFileKinds::FileName("QZM")), "JOBSPECSECTION").size());
  // Three files are upgraded, yet the failure may be reported only once.
  ASSERT_EQ(1, run.Messages().size());
  EXPECT_TRUE(run.Messages().first().contains("custom list 639")) << run.Messages().first().toStdString();
  const QList<EventLogEntry> log = ReadEventLog();
  ASSERT_EQ(logged + 1, log.size());
  EXPECT_TRUE(log.last().text.contains("Fieldbase")) << log.last().text.toStdString();
  EXPECT_TRUE(log.last().text.contains("custom list 639")) << log.last().text.toStdString();
}

TEST_F(FolderUpgrade, AKilledUpgradeIsFinishedByTheNextRunWithTheSameResult) {
  WriteOldFolder();
  // The reference is upgraded in a copy, so Folder() stays in its old state as the source for each
  // killed run.
  const QString reference = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
  CopyFolder(Folder(), reference);
  auto peer = StartPeer(reference);
  ASSERT_TRUE(WaitUntilUpgrading(*peer));
  QElapsedTimer whole;
  whole.start();
  ASSERT_TRUE(peer->waitForFinished(300000));
  ASSERT_EQ(0, peer->exitCode()) << peer->readAllStandardOutput().constData();
  // At least 1 ms, measured from the marker to the end of the reference run; it scales the random
  // delays below.
  const qint64 span = std::max<qint64>(whole.elapsed(), 1);
  const QStringList expected = Outcome(reference);

  const int kills = vytest::KillCount(3, "VY_FIELDBASE_UPGRADE_KILLS");
  int stoppedMidway = 0;
  for (int kill = 0; kill < kills; ++kill) {
    const QString folder = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
    CopyFolder(Folder(), folder);
    auto killed = StartPeer(folder);
    ASSERT_TRUE(WaitUntilUpgrading(*killed));
    // This wait is the delay before the kill, and returns early if the peer ends first. The bound
    // is exclusive: a span of 800 ms gives delays from 0 to 400 ms, the first half of the
    // reference time.
    killed->waitForFinished(static_cast<int>(QRandomGenerator::global()->bounded(span / 2 + 1)));
    killed->kill();
    // The killed process must be gone before the folder is read and the next peer opens the same
    // files.
    killed->waitForFinished();
    // A folder without a readable version counts as stopped too. The count is only printed, not
    // tested, because a quick peer may finish before its kill.
    if (x_folder_data_version(folder) != kCurrent) ++stoppedMidway;
    auto finishing = StartPeer(folder);
    ASSERT_TRUE(finishing->waitForFinished(300000));
    ASSERT_EQ(0, finishing->exitCode()) << finishing->readAllStandardOutput().constData();
    // Comparing with the uninterrupted run catches both lost work and steps applied twice, such as
    // a view that gained its columns again.
    EXPECT_EQ(expected, Outcome(folder)) << "kill " << kill;
  }
  std::cout << "kills before the upgrade was done: " << stoppedMidway << " of " << kills << '\n';
}
