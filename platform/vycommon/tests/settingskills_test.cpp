// A settings file written by a member of a group's sticky company, killed at
// any moment, or read while it is written.  The write runs as a member in a
// process of its own under strace, which first lists every call the write
// makes on the company's files, and then, a run a call, kills the writer
// just before that call: a reader then finds the settings as they were or
// as they were written, every key of them, never less, and the next
// member's write finishes or undoes what the killed one left.  The member
// writes his own file (the new settings renamed over it) and the other
// member's (which the folder keeps him from replacing: written over in
// place).  A save flushes to the disk what it puts in the company's folder,
// and nothing else.  Members reading the file
// while another rewrites it over and over never find it half written.

#include "settingsasread.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/settingsfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

using vytest::OrdinaryUser;

// Named, as the files of a unity build share their anonymous namespace.
namespace settingskillstest {

using vytestsettings::ReadAsTheLayerDoes;
using vytestsettings::Settings;

// The settings of an edition ("old", "new"): `sections` groups of `keys`
// keys each, every value naming its edition.  The new edition holds a key
// more than the old.
Settings EditionOf(const QString& edition, int sections = 5, int keys = 20) {
  Settings settings;
  for (int section = 1; section <= sections; ++section)
    for (int key = 1; key <= keys; ++key)
      settings[QStringLiteral("s%1/k%2").arg(section).arg(key)] = QStringLiteral("%1 %2.%3").arg(edition).arg(section).arg(key);
  if (edition == u"new") settings[QStringLiteral("added/by")] = edition;
  return settings;
}

// An edition without its last section: shorter than the old one, so that
// the write over the file must cut it.
Settings ShorterEditionOf(const QString& edition) {
  Settings settings = EditionOf(edition);
  settings.removeIf([](const auto& entry) { return entry.key().startsWith(QLatin1String("s5/")); });
  return settings;
}

QByteArray TextOf(const Settings& settings) {
  QByteArray text;
  QString section;
  for (auto entry = settings.begin(); entry != settings.end(); ++entry) {
    const QString group = entry.key().section(u'/', 0, 0);
    if (group != section) text += '[' + group.toUtf8() + "]\n";
    section = group;
    text += entry.key().section(u'/', 1).toUtf8() + '=' + entry.value().toUtf8() + '\n';
  }
  return text;
}

// The member puts the edition the test names over the settings file, each
// key, as the group's members run their programs (umask 002), with the
// temporary folder the test names.
VYTEST_ACT(PutsAnEditionOfTheSettings) {
  ::umask(002);
  qputenv("TMPDIR", QFile::encodeName(vytest::ActValue("temp")));
  const auto file = vyioSettingsFiles::Open(vytest::ActValue("path"), vyioSettingsFiles::Use::Write);
  ASSERT_TRUE(file);
  const Settings edition = EditionOf(vytest::ActValue("edition"));
  for (auto entry = edition.begin(); entry != edition.end(); ++entry) file->setValue(entry.key(), entry.value());
  EXPECT_TRUE(file->Save()) << file->Failure().toStdString();
}

// The calls of the writer's process that strace lists and kills it at: those
// that open, write, flush, cut, rename or remove a file.
const QString kWritingCalls =
    QStringLiteral("openat,write,pwrite64,ftruncate,fsync,fdatasync,fchmod,rename,renameat,renameat2,unlink,unlinkat");

// A call to kill the writer at: the call's name, and how many calls of that
// name its process has made by then, that one included.
struct KillPoint {
  QString call;
  int count = 0;
};

// A group's sticky company for a write, and the member who writes.
class CompanyOfTwo {
 public:
  // The settings file holds the old edition and is the writer's own, or
  // else the other member's that the group may write.
  explicit CompanyOfTwo(bool writersOwn) {
    folder_ = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 03775)).canonicalFilePath();
    path_ = QDir(folder_).filePath(QStringLiteral("vysuite.ini"));
    QFile file(path_);
    const QByteArray text = TextOf(EditionOf(QStringLiteral("old")));
    made_ = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    file.close();
    made_ = made_ && ::chmod(QFile::encodeName(path_).constData(), 0664) == 0 &&
            vytest::GiveTo(writersOwn ? OrdinaryUser::First : OrdinaryUser::Second, path_);
  }

  bool Made() const { return made_; }
  const QString& Folder() const { return folder_; }
  const QString& Path() const { return path_; }
  // The writer, and the member who writes after him.
  static OrdinaryUser Writer() { return OrdinaryUser::First; }
  static OrdinaryUser NextWriter() { return OrdinaryUser::Second; }

  // The values of a writer's run: a temporary folder of its own, so that
  // every run makes the same calls.
  vytest::ActValues Values(const QString& edition) const {
    return {{"path", path_}, {"edition", edition}, {"temp", vytest::MakeSharedTestFolder(QStringLiteral("temp"))}};
  }

 private:
  QString folder_;
  QString path_;
  bool made_ = false;
};

class SettingsWriteKills : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
    strace_ = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace_.isEmpty()) GTEST_SKIP() << "strace is not installed: the writer cannot be killed at its calls";
    if (QProcess::execute(strace_, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")}) != 0)
      GTEST_SKIP() << "strace cannot trace here (no ptrace): the writer cannot be killed at its calls";
  }

  // The calls that the writer's whole run of the new edition makes, one a
  // line, as strace lists them with the files their descriptors name.
  QStringList TraceOfAWrite(const CompanyOfTwo& company, const char* act = "PutsAnEditionOfTheSettings") const {
    const QString trace = QDir(vytest::MakeSharedTestFolder(QStringLiteral("trace"))).filePath(QStringLiteral("calls"));
    const vytest::TracedRun run = vytest::RunTraced(
        CompanyOfTwo::Writer(), act, company.Values(QStringLiteral("new")),
        {strace_, QStringLiteral("-y"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
         QStringLiteral("trace=") + kWritingCalls});
    EXPECT_TRUE(run.ended && !run.killed && run.exitCode == 0) << run.output.toStdString();
    QFile calls(trace);
    if (!calls.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Each call of the trace that names a file of the company's folder.
  static std::vector<KillPoint> KillPointsOf(const QStringList& trace, const QString& folder) {
    std::vector<KillPoint> points;
    QMap<QString, int> made;
    for (const QString& line : trace) {
      const qsizetype open = line.indexOf(u'(');
      if (open <= 0 || line.startsWith(u'+')) continue;
      const QString call = line.left(open);
      const int count = ++made[call];
      if (line.contains(folder)) points.push_back({call, count});
    }
    return points;
  }

  // The last call named `call` of the trace on the file at `file`.
  static std::optional<KillPoint> LastCallOn(const QStringList& trace, const QString& call, const QString& file) {
    std::optional<KillPoint> last;
    int made = 0;
    for (const QString& line : trace) {
      if (!line.startsWith(call + u'(')) continue;
      ++made;
      if (line.contains(QStringLiteral("<%1>").arg(file))) last = KillPoint{call, made};
    }
    return last;
  }

  // Runs the writer of the new edition and kills it at `point`.
  ::testing::AssertionResult KillAt(const CompanyOfTwo& company, const KillPoint& point,
                                    const char* act = "PutsAnEditionOfTheSettings") const {
    const vytest::TracedRun run = vytest::RunTraced(
        CompanyOfTwo::Writer(), act, company.Values(QStringLiteral("new")),
        {strace_, QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
         QStringLiteral("trace=") + point.call, QStringLiteral("-e"),
         QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(point.call).arg(point.count)});
    if (run.killed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not killed (exit code " << run.exitCode << "):\n" << run.output.toStdString();
  }

  QString strace_;
};

// The member adds a key to the settings file that a killed write left.
VYTEST_ACT(AddsAKeyAfterTheKilledWrite) {
  ::umask(002);
  const auto file = vyioSettingsFiles::Open(vytest::ActValue("path"), vyioSettingsFiles::Use::Write);
  ASSERT_TRUE(file);
  file->setValue(QStringLiteral("next/writer"), QStringLiteral("wrote"));
  EXPECT_TRUE(file->Save()) << file->Failure().toStdString();
}

TEST_F(SettingsWriteKills, AWriteKilledAtAnyCallLeavesTheOldSettingsOrTheNewAndTheNextWriteFinishesIt) {
  const Settings oldEdition = EditionOf(QStringLiteral("old"));
  const Settings newEdition = EditionOf(QStringLiteral("new"));
  for (const bool writersOwn : {true, false}) {
    SCOPED_TRACE(writersOwn ? "the member's own file, replaced" : "the other member's file, written over");
    const CompanyOfTwo counted(writersOwn);
    ASSERT_TRUE(counted.Made());
    const std::vector<KillPoint> points = KillPointsOf(TraceOfAWrite(counted), counted.Folder());
    ASSERT_FALSE(points.empty()) << "the write made no call on the company's files";
    EXPECT_EQ(ReadAsTheLayerDoes(counted.Path()), newEdition) << "the write run to its end";
    int leftOld = 0;
    for (const KillPoint& point : points) {
      SCOPED_TRACE(QStringLiteral("killed at %1 number %2").arg(point.call).arg(point.count).toStdString());
      const CompanyOfTwo company(writersOwn);
      ASSERT_TRUE(company.Made());
      ASSERT_TRUE(KillAt(company, point));
      const Settings left = ReadAsTheLayerDoes(company.Path());
      EXPECT_TRUE(left == oldEdition || left == newEdition) << TextOf(left).toStdString();
      if (left == oldEdition) ++leftOld;
      ASSERT_TRUE(vytest::PassesAs(CompanyOfTwo::NextWriter(), "AddsAKeyAfterTheKilledWrite", {{"path", company.Path()}}));
      Settings next = left;
      next[QStringLiteral("next/writer")] = QStringLiteral("wrote");
      EXPECT_EQ(ReadAsTheLayerDoes(company.Path()), next);
    }
    std::printf("%s: killed at %zu calls, %d left the old settings\n", writersOwn ? "own file" : "other's file",
                points.size(), leftOld);
  }
}

// The member puts the shorter edition of the one the test names over the
// settings file, as PutsAnEditionOfTheSettings does.
VYTEST_ACT(PutsAShorterEdition) {
  ::umask(002);
  qputenv("TMPDIR", QFile::encodeName(vytest::ActValue("temp")));
  const auto file = vyioSettingsFiles::Open(vytest::ActValue("path"), vyioSettingsFiles::Use::Write);
  ASSERT_TRUE(file);
  file->remove(QStringLiteral("s5"));
  for (const auto& [key, value] : ShorterEditionOf(vytest::ActValue("edition")).asKeyValueRange())
    file->setValue(key, value);
  EXPECT_TRUE(file->Save()) << file->Failure().toStdString();
}

// A write over the other member's file of settings shorter than the old,
// killed once the new settings are over the start of the file and before
// it is cut after them: the file holds the new settings and a tail of the
// old, and the reader takes the whole record of the write instead.
TEST_F(SettingsWriteKills, AShorterEditionKilledBeforeTheFileIsCutIsReadWhole) {
  const CompanyOfTwo traced(false);
  ASSERT_TRUE(traced.Made());
  const std::optional<KillPoint> cut =
      LastCallOn(TraceOfAWrite(traced, "PutsAShorterEdition"), QStringLiteral("ftruncate"), traced.Path());
  ASSERT_TRUE(cut) << "the write never cut the settings file";
  const CompanyOfTwo company(false);
  ASSERT_TRUE(company.Made());
  ASSERT_TRUE(KillAt(company, *cut, "PutsAShorterEdition"));
  const Settings left = ReadAsTheLayerDoes(company.Path());
  EXPECT_TRUE(left == ShorterEditionOf(QStringLiteral("new"))) << TextOf(left).toStdString();
}

// What a save flushes to the disk: the files it puts in the company's
// folder (and the folder, for a new name), nothing else.
TEST_F(SettingsWriteKills, ASaveFlushesToTheDiskOnlyWhatItPutsInTheCompanysFolder) {
  for (const bool writersOwn : {true, false}) {
    SCOPED_TRACE(writersOwn ? "the member's own file, replaced" : "the other member's file, written over");
    const CompanyOfTwo company(writersOwn);
    ASSERT_TRUE(company.Made());
    int flushes = 0;
    for (const QString& line : TraceOfAWrite(company)) {
      if (!line.startsWith(QLatin1String("fsync(")) && !line.startsWith(QLatin1String("fdatasync("))) continue;
      ++flushes;
      EXPECT_TRUE(line.contains(QStringLiteral("<%1").arg(company.Folder()))) << line.toStdString();
    }
    EXPECT_GT(flushes, 0);
  }
}

// A write over the other member's file makes its record for its maker
// alone to write until it gives it its mode: killed just before that, it
// leaves a record that no one else could have opened to write meanwhile.
TEST_F(SettingsWriteKills, ARecordIsItsMakersAloneToWriteUntilItHasItsMode) {
  const CompanyOfTwo traced(false);
  ASSERT_TRUE(traced.Made());
  const std::optional<KillPoint> modeGiven =
      LastCallOn(TraceOfAWrite(traced), QStringLiteral("fchmod"), traced.Path() + QStringLiteral(".pending"));
  ASSERT_TRUE(modeGiven) << "the write never gave its record a mode";
  const CompanyOfTwo company(false);
  ASSERT_TRUE(company.Made());
  ASSERT_TRUE(KillAt(company, *modeGiven));
  struct stat record {};
  ASSERT_EQ(::stat(QFile::encodeName(company.Path() + ".pending").constData(), &record), 0);
  EXPECT_EQ(record.st_mode & (S_IWGRP | S_IWOTH), 0u) << std::oct << record.st_mode;
}

// ---- a write in place, at the moment it writes over the file

// The member writes the edition the test names over the other member's
// file; just before the file is opened to be written over, the record of
// the write holds the whole new settings, and the write holds the
// record's lock against readers.
VYTEST_ACT(WritesOverTheFileOnlyThroughAWholeRecordUnderItsLock) {
  ::umask(002);
  const QString path = vytest::ActValue("path");
  int looked = 0;
  vyioSettingsFiles::SetBeforeStepForTests([&](vyioSettingsFiles::Step step, const QString& at) {
    if (step != vyioSettingsFiles::Step::WriteBack || at != path) return;
    ++looked;
    QFile record(path + ".pending");
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_NE(::flock(record.handle(), LOCK_SH | LOCK_NB), 0) << "a reader could read the file as it is written";
    const QByteArray bytes = record.readAll();
    const qsizetype headEnd = bytes.indexOf('\n', bytes.indexOf('\n') + 1);
    ASSERT_TRUE(bytes.startsWith("vysettings pending 1\n") && headEnd > 0) << bytes.left(200).toStdString();
    const QByteArray settings = bytes.mid(headEnd + 1);
    EXPECT_EQ(bytes.left(headEnd).split('\n').last(),
              QByteArray::number(settings.size()) + ' ' +
                  QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toHex());
    QFile copy(vytest::ActValue("copy"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(settings) == settings.size());
    copy.close();
    const QSettings written(vytest::ActValue("copy"), QSettings::IniFormat);
    Settings found;
    for (const QString& key : written.allKeys()) found[key] = written.value(key).toString();
    EXPECT_EQ(found, ShorterEditionOf(vytest::ActValue("edition")));
  });
  const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
  ASSERT_TRUE(file);
  file->remove(QStringLiteral("s5"));
  for (const auto& [key, value] : ShorterEditionOf(vytest::ActValue("edition")).asKeyValueRange())
    file->setValue(key, value);
  EXPECT_TRUE(file->Save()) << file->Failure().toStdString();
  vyioSettingsFiles::SetBeforeStepForTests({});
  EXPECT_EQ(looked, 1);
}

TEST(SettingsWriteInPlace, GoesThroughAWholeRecordOfTheNewSettingsUnderTheRecordsLock) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const CompanyOfTwo company(false);
  ASSERT_TRUE(company.Made());
  const QString copy = QDir(vytest::MakeSharedTestFolder(QStringLiteral("copy"))).filePath(QStringLiteral("new.ini"));
  EXPECT_TRUE(vytest::PassesAs(CompanyOfTwo::Writer(), "WritesOverTheFileOnlyThroughAWholeRecordUnderItsLock",
                               {{"path", company.Path()}, {"edition", QStringLiteral("new")}, {"copy", copy}}));
}

// ---- readers beside a writer

// The editions the readers read: large enough that a write of one takes a
// while.
constexpr int kReaderSections = 10;
constexpr int kReaderKeys = 100;

// The member puts the two editions the test names over the settings file
// in turn, until the reader is done.
VYTEST_ACT(PutsTwoEditionsInTurn) {
  ::umask(002);
  const QString path = vytest::ActValue("path");
  const QStringList editions = {vytest::ActValue("first"), vytest::ActValue("second")};
  for (int write = 0; !QFileInfo::exists(vytest::ActValue("done")); ++write) {
    const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
    ASSERT_TRUE(file);
    const Settings edition = EditionOf(editions[write % 2], kReaderSections, kReaderKeys);
    for (auto entry = edition.begin(); entry != edition.end(); ++entry) file->setValue(entry.key(), entry.value());
    ASSERT_TRUE(file->Save()) << file->Failure().toStdString();
  }
}

// The member reads the settings file the number of times the test names,
// and then says he is done: each read finds one edition whole.
VYTEST_ACT(ReadsOneEditionWholeEachTime) {
  const QString path = vytest::ActValue("path");
  const Settings first = EditionOf(vytest::ActValue("first"), kReaderSections, kReaderKeys);
  const Settings second = EditionOf(vytest::ActValue("second"), kReaderSections, kReaderKeys);
  const int reads = vytest::ActValue("reads").toInt();
  int torn = 0;
  for (int read = 0; read < reads; ++read) {
    const Settings found = ReadAsTheLayerDoes(path);
    if (found != first && found != second) ++torn;
  }
  QFile done(vytest::ActValue("done"));
  EXPECT_TRUE(done.open(QIODevice::WriteOnly));
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST(SettingsFileReaders, BesideAMemberRewritingTheFileNeverFindItHalfWritten) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  // The other member's file, which the writer writes over in place.
  const QString folder = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 03775)).canonicalFilePath();
  const QString path = QDir(folder).filePath(QStringLiteral("vysuite.ini"));
  QFile file(path);
  const QByteArray text = TextOf(EditionOf(QStringLiteral("odd"), kReaderSections, kReaderKeys));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
  file.close();
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
  ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, path));

  const vytest::ActValues values = {
      {"path", path},
      {"first", QStringLiteral("even")},
      {"second", QStringLiteral("odd")},
      {"reads", QStringLiteral("150")},
      {"done", QDir(vytest::MakeSharedTestFolder(QStringLiteral("readers"))).filePath(QStringLiteral("done"))}};
  ::testing::AssertionResult writer = ::testing::AssertionSuccess();
  std::thread writing([&] { writer = vytest::PassesAs(OrdinaryUser::First, "PutsTwoEditionsInTurn", values); });
  EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "ReadsOneEditionWholeEachTime", values));
  writing.join();
  EXPECT_TRUE(writer);
}

}  // namespace settingskillstest
