// A link put at a data file's name between the layer's look at the name and
// SQLite's open of it (a member of a group who may write the folder can win
// that race): no connection follows it, whichever opens the name first.
// The file system of the tests swaps the link in as SQLite asks for the
// name, so the race is lost every time.

#include "faultyvfs.h"
#include "testfiles.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vytestfiles;

// Named, for the tests built as one unit with others of this folder.
namespace swappedlinktest {

constexpr char kFile[] = "tests.tst";

// A fresh folder, by the name the layer gives its files (links resolved).
QString MakeFolder(const QString& name) { return QFileInfo(vytest::MakeTestFolder(name)).canonicalFilePath(); }
QString FileIn(const QString& folder) { return QDir(folder).filePath(QLatin1String(kFile)); }

// Makes the test file with a person in it.
void MakeFileIn(const QString& folder, const char* person) {
  vyPath::SetDataFolder(folder);
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddPeople(file, {{1, person, "Oslo", 30}}), vyioStatus::Success);
}

// Leaves a journal of the running user's, with something in it, beside a
// data file: a writer's open first takes the file's write lock to tidy it.
void LeaveAJournalBeside(const QString& path) {
  QFile journal(path + QStringLiteral("-journal"));
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  ASSERT_EQ(journal.write(QByteArray(512, '\0')), 512);
}

TEST(SwappedLinks, ALinkSwappedInAfterTheNameWasLookedAtIsNotFollowed) {
  DeclareTestKind();
  const struct {
    const char* when;
    bool fileThere;
    bool journal;
  } cases[] = {
      {"a file opened (attached to its group, then looked at alone)", true, false},
      {"a file whose journal is tidied first", true, true},
      {"a file being made", false, false},
  };
  FaultyDisk disk;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const QString shared = MakeFolder(QStringLiteral("group company"));
    if (c.fileThere) MakeFileIn(shared, "Bob");
    if (c.journal) LeaveAJournalBeside(FileIn(shared));
    // Her own company's file, which the link leads to; made last, so that
    // the group's connection lets the shared company's file go.
    const QString hers = MakeFolder(QStringLiteral("her own company"));
    MakeFileIn(hers, "Ann");
    const QByteArray before = vytest::HashOfFile(FileIn(hers));
    // The name SQLite is first asked about: the file's own, or the
    // temporary it is made under.
    const QString swapped = c.fileThere ? FileIn(shared) : FileIn(shared) + QStringLiteral(".new-%1").arg(::getpid());
    disk.Heal();
    disk.SwapInLinkAt(swapped, FileIn(hers));

    vyPath::SetDataFolder(shared);
    vyioDataFile file;
    EXPECT_NE(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    EXPECT_TRUE(QFileInfo::exists(swapped + QStringLiteral(".moved"))) << "no link was swapped in";
    EXPECT_FALSE(disk.Opened().contains(FileIn(hers))) << disk.Opened().join(", ").toStdString();
    file.Close();
    EXPECT_EQ(vytest::HashOfFile(FileIn(hers)), before);
  }
}

}  // namespace swappedlinktest
