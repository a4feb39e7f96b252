// The tidy-up of what writers killed in a commit left (journals.h) keeps
// to the data folder's own files: a super-journal that another user of a
// shared folder planted, naming journals that are links to a person's
// files, empties none of them, whether the folder is opened by the user
// who runs the tests or by an ordinary user, for whom file modes hold.

#include "peerprocess.h"
#include "testsupport/ordinaryusers.h"
#include "testfiles.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>

using namespace vytestfiles;

// Named, as the files of a unity build share their anonymous namespace.
namespace journalstest {

const QByteArray kLetter = "Dear Sir, the roof is done.";
const QString kSuperJournalName = QStringLiteral("groups.vyio-mj0C0FFEE1");

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// What the cases plant their links and names around.
struct Scene {
  QString folder;     // the shared data folder
  QString dataFile;   // its test file, by the path SQLite gives it
  QString elsewhere;  // a folder of the other user's
  QString letter;     // a person's file
};

// A super-journal as SQLite writes it: the journals' paths, each ended by a
// NUL.
void PlantSuperJournal(const Scene& scene, const QStringList& journals) {
  QByteArray text;
  for (const QString& journal : journals) text += QFile::encodeName(journal) + '\0';
  WriteFile(QDir(scene.folder).filePath(kSuperJournalName), text);
}

// A data file name that is a link to the folder's real test file, with its
// journal's name a link to the person's letter, in `where`; the journal's
// path.
QString PlantLinkedPair(const Scene& scene, const QString& where) {
  const QString dataFile = QDir(where).filePath(QStringLiteral("evil.db"));
  EXPECT_TRUE(QFile::link(scene.dataFile, dataFile));
  EXPECT_TRUE(QFile::link(scene.letter, dataFile + QStringLiteral("-journal")));
  return dataFile + QStringLiteral("-journal");
}

// Opens the test file of the folder for writing, as the test's user or as
// an ordinary user in a process of its own; false when file modes cannot
// be made to hold for that process.
bool OpenForWriting(const Scene& scene, bool ordinaryUser) {
  if (!ordinaryUser) {
    vyioDataFile file;
    EXPECT_EQ(file.OpenPrenamed(QStringLiteral("TST")), vyioStatus::Success);
    return true;
  }
  vytest::ChildLimits limits;
  limits.fileModesHold = true;
  Peer peer(limits);
  const QString answer = peer.Ask(QStringLiteral("open %1 0").arg(scene.folder));
  if (peer.LimitsNotTaken()) return false;
  EXPECT_EQ(answer, QStringLiteral("ok 0"));
  return true;
}

struct Planting {
  const char* name;
  std::function<void(const Scene&)> plant;
  bool tidied;  // the super-journal is the folder's own, and goes
};

TEST(Journals, AreTidiedOnlyInTheDataFolderAndNeverThroughALink) {
  const Planting plantings[] = {
      {"a super-journal naming a journal in another user's folder, whose data file links to the real one",
       [](const Scene& scene) { PlantSuperJournal(scene, {PlantLinkedPair(scene, scene.elsewhere)}); }, false},
      {"a super-journal naming a journal in the data folder, whose data file is a link",
       [](const Scene& scene) { PlantSuperJournal(scene, {PlantLinkedPair(scene, scene.folder)}); }, false},
      {"a super-journal naming the folder's own journal and one elsewhere",
       [](const Scene& scene) {
         PlantSuperJournal(scene, {scene.dataFile + QStringLiteral("-journal"), PlantLinkedPair(scene, scene.elsewhere)});
       },
       false},
      {"a super-journal that is a link to the letter",
       [](const Scene& scene) { ASSERT_TRUE(QFile::link(scene.letter, QDir(scene.folder).filePath(kSuperJournalName))); },
       false},
      {"a super-journal naming the folder's own journal, left by a killed commit",
       [](const Scene& scene) {
         WriteFile(scene.dataFile + QStringLiteral("-journal"), QByteArray(512, '\0'));
         PlantSuperJournal(scene, {scene.dataFile + QStringLiteral("-journal")});
       },
       true},
  };
  for (const bool ordinaryUser : {false, true}) {
    for (const Planting& planting : plantings) {
      SCOPED_TRACE(std::string(planting.name) + (ordinaryUser ? ", as an ordinary user" : ", as the test's user"));
      const DataFolder folder;
      {
        vyioDataFile file;
        ASSERT_EQ(file.OpenOrCreatePrenamed(QStringLiteral("TST")), vyioStatus::Success);
      }
      const QString id = QUuid::createUuid().toString(QUuid::Id128);
      const Scene scene{folder.Path(), QFileInfo(folder.FilePath()).canonicalFilePath(),
                        vytest::MakeTestFolder(QStringLiteral("elsewhere ") + id),
                        QDir(vytest::MakeTestFolder(QStringLiteral("documents ") + id)).filePath(QStringLiteral("letter.txt"))};
      WriteFile(scene.letter, kLetter);
      planting.plant(scene);
      if (HasFatalFailure()) return;
      // The data folder is the user's own, with all in it.
      if (ordinaryUser) ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, scene.folder));

      if (!OpenForWriting(scene, ordinaryUser)) GTEST_SKIP() << "file modes cannot be made to hold here";
      EXPECT_EQ(ContentOf(scene.letter), kLetter);
      const QFileInfo superJournal(QDir(scene.folder).filePath(kSuperJournalName));
      EXPECT_EQ(superJournal.exists() || superJournal.isSymLink(), !planting.tidied);
      if (planting.tidied) EXPECT_EQ(QFileInfo(scene.dataFile + QStringLiteral("-journal")).size(), 0);
    }
  }
}

}  // namespace journalstest
