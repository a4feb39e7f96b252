// Work folders: made fresh beside their place and removed with all in them,
// never through a link; what a killed run left is removed by a later one,
// and nothing else of their form is: nothing of another user's, nor a
// person's folder in which another user forged a mark.  Each runs as the
// test's user (the superuser in CI) and as an ordinary user, for whom file
// modes hold; the cases of another user's doings with a second one.

#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kInfix = QStringLiteral(".work-");

QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

using vytest::CaseUser;
using vytest::NameOf;
using vytest::PassesAs;

// A place of its own in a folder `root` (which everyone may write in), and
// a person's folder outside it with a file in it.
struct Places {
  explicit Places(const QString& root)
      : place(QDir(root).filePath(QStringLiteral("data"))), persons(QDir(root).filePath(QStringLiteral("Documents"))) {
    QDir().mkpath(persons);
    (void)WriteFile(QDir(persons).filePath(QStringLiteral("letter.txt")), "Dear Sir");
  }
  QString Beside(const QString& name) const { return QFileInfo(place).path() + u'/' + name; }

  QString place;
  QString persons;
};

QString SharedRoot() { return vytest::MakeSharedTestFolder(QUuid::createUuid().toString(QUuid::Id128)); }

// Makes a work folder beside a place in the root the test names, puts
// things in it (a link to a person's folder too), and lets it go.
VYTEST_ACT(MakesAndRemovesAWorkFolder) {
  const Places places(vytest::ActValue("root"));
  QString path;
  {
    const vyWorkFolder work(places.place, kInfix);
    ASSERT_TRUE(work.IsValid()) << work.Error().toStdString();
    path = work.Path();
    EXPECT_TRUE(path.startsWith(places.place + kInfix)) << path.toStdString();
    EXPECT_EQ(path.size(), places.place.size() + kInfix.size() + 6);
    EXPECT_TRUE(QFileInfo(path).isDir() && !QFileInfo(path).isSymLink());
    // What the work puts in it, a link to the person's folder too.
    ASSERT_TRUE(QDir().mkpath(QDir(path).filePath(QStringLiteral("inner/deeper"))));
    ASSERT_TRUE(WriteFile(QDir(path).filePath(QStringLiteral("inner/deeper/made.dat")), "made"));
    ASSERT_TRUE(QFile::link(places.persons, QDir(path).filePath(QStringLiteral("inner/link"))));
    ASSERT_TRUE(QFile::link(places.persons, QDir(path).filePath(QStringLiteral("link"))));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(EntriesOf(places.persons), QStringList({"letter.txt"}));
}

TEST(WorkFolders, AreMadeFreshBesideTheirPlaceAndRemovedWithoutFollowingALinkInThem) {
  for (const CaseUser& actor : vytest::kTestsUserAndAnOrdinaryOne)
    EXPECT_TRUE(PassesAs(actor, "MakesAndRemovesAWorkFolder", {{"root", SharedRoot()}})) << NameOf(actor);
}

// A folder moved away from its place (into the place a data folder goes)
// gets the mode it would have had if made there: what the umask leaves of
// 0777, with the set-group-id bit of a group's folder; no longer 0700.
VYTEST_ACT(MovesAWorkFolderAway) {
  ::umask(vytest::ActValue("umask").toUInt(nullptr, 8));
  const QString place = QDir(vytest::ActValue("root")).filePath(QStringLiteral("data"));
  vyWorkFolder work(place, kInfix);
  ASSERT_TRUE(work.IsValid());
  ASSERT_EQ(::rename(QFile::encodeName(work.Path()).constData(), QFile::encodeName(place).constData()), 0);
  work.MovedAway();
}

TEST(WorkFolders, AFolderMovedAwayGetsTheModeItWouldHaveHadIfMadeThere) {
  const struct {
    mode_t root;
    const char* umask;
    mode_t moved;
  } cases[] = {{0777, "022", 0755}, {0777, "002", 0775}, {0777, "077", 0700}, {02775, "002", 02775}, {03775, "002", 02775}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("umask ") + c.umask + " in a folder of mode " + QString::number(c.root, 8).toStdString());
    const QString root = vytest::MakeGroupFolder(QStringLiteral("company"), c.root);
    ASSERT_TRUE(PassesAs(vytest::OrdinaryUser::First, "MovesAWorkFolderAway", {{"root", root}, {"umask", c.umask}}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(QDir(root).filePath(QStringLiteral("data"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.moved);
  }
}

// A later run removes a work folder that a killed run left, and leaves one
// that a living run holds and everything of that form that it cannot tell
// for a work folder: a person's folder, a file, a link, a copy of a left
// folder under another name.  Those not held are named.
// Leaves a work folder beside the place the test names, with something in
// it, and is killed.
VYTEST_ACT(LeavesADeadWorkFolder) {
  const auto work = new vyWorkFolder(vytest::ActValue("place"), kInfix);  // a killed run never removes it
  (void)WriteFile(QDir(work->Path()).filePath(QStringLiteral("half.dat")), "half made");
}

VYTEST_ACT(RemovesOnlyWhatKilledRunsLeft) {
  const Places places(vytest::ActValue("root"));
  QString left;
  ASSERT_TRUE(vytest::RunAndKill("LeavesADeadWorkFolder", {{"place", places.place}}));
  for (const QString& name : EntriesOf(QFileInfo(places.place).path()))
    if (name.startsWith(QStringLiteral("data") + kInfix)) left = places.Beside(name);
  ASSERT_FALSE(left.isEmpty());
  const vyWorkFolder living(places.place, kInfix);
  ASSERT_TRUE(living.IsValid());
  ASSERT_TRUE(QDir(living.Path()).exists());

  const QString persons = places.place + kInfix + QStringLiteral("backup");
  const QString file = places.place + kInfix + QStringLiteral("notes1");
  const QString link = places.place + kInfix + QStringLiteral("Docs12");
  const QString copy = places.place + kInfix + QStringLiteral("copy12");
  ASSERT_TRUE(QDir().mkpath(QDir(persons).filePath(QStringLiteral("kept"))));
  ASSERT_TRUE(WriteFile(file, "a person's notes"));
  ASSERT_TRUE(QFile::link(places.persons, link));
  ASSERT_TRUE(QDir().mkpath(copy));
  for (const QString& name : EntriesOf(left))
    ASSERT_TRUE(QFile::copy(QDir(left).filePath(name), QDir(copy).filePath(name)));

  const vyWorkFolder::Leftovers leftovers = vyWorkFolder::RemoveDead(places.place, kInfix);
  EXPECT_EQ(leftovers.removed, 1);
  EXPECT_FALSE(QFileInfo::exists(left));
  EXPECT_TRUE(QDir(living.Path()).exists());
  EXPECT_EQ(EntriesOf(persons), QStringList({"kept"}));
  EXPECT_TRUE(QFileInfo(file).isFile());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(EntriesOf(places.persons), QStringList({"letter.txt"}));
  EXPECT_EQ(EntriesOf(copy).size(), 2);
  QStringList kept = leftovers.kept;
  kept.sort();
  QStringList expected{persons, file, link, copy};
  expected.sort();
  EXPECT_EQ(kept, expected);
}

TEST(WorkFolders, OnlyThoseKilledRunsLeftAreRemovedLater) {
  for (const CaseUser& actor : vytest::kTestsUserAndAnOrdinaryOne)
    EXPECT_TRUE(PassesAs(actor, "RemovesOnlyWhatKilledRunsLeft", {{"root", SharedRoot()}})) << NameOf(actor);
}

bool SetMode(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

// The mark a work folder holds, written as `folder`'s own.
void WriteMarkOf(const QString& folder) {
  ASSERT_TRUE(WriteFile(QDir(folder).filePath(QStringLiteral(".work-folder")),
                        QFileInfo(folder).fileName().toUtf8() + '\n'));
}

// A person's copy of a shared folder, with things in it, open to all.
void MakePersonsCopy(const QString& folder) {
  ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("kept"))));
  ASSERT_TRUE(WriteFile(QDir(folder).filePath(QStringLiteral("kept/ledger.dat")), "a person's ledger"));
  ASSERT_TRUE(SetMode(folder, 0777));
}

// A work folder that a run killed at `folder`'s place left.
void LeaveDeadWorkFolder(const QString& folder) {
  ASSERT_TRUE(vytest::RunAndKill("LeavesADeadWorkFolder", {{"place", QFileInfo(folder).path() + QStringLiteral("/data")}}));
}

// The folder of the form beside `place`, or the given name when there is
// none.
QString FolderOfTheForm(const QString& place, const QString& otherwise) {
  for (const QString& name : EntriesOf(QFileInfo(place).path()))
    if (name.startsWith(QStringLiteral("data") + kInfix)) return QFileInfo(place).path() + u'/' + name;
  return otherwise;
}

QStringList AllEntriesOf(const QString& folder) {
  QStringList entries;
  for (const QString& name : EntriesOf(folder)) {
    entries << name;
    for (const QString& inner : AllEntriesOf(QDir(folder).filePath(name))) entries << name + u'/' + inner;
  }
  return entries;
}

// What a person and another user who share a folder do beside a place, by
// name, on the folder of the case ("data.work-bk2024").
const std::map<QString, std::function<void(const QString& folder)>>& Steps() {
  static const std::map<QString, std::function<void(const QString&)>> steps{
      {QStringLiteral("copy"), MakePersonsCopy},
      {QStringLiteral("mark"), WriteMarkOf},
      {QStringLiteral("alone"), [](const QString& f) { ASSERT_TRUE(SetMode(f, 0700)); }},
      {QStringLiteral("dead"), LeaveDeadWorkFolder},
      {QStringLiteral("mkdtemp"),
       [](const QString& f) {
         QByteArray pattern = QFile::encodeName(QFileInfo(f).path() + QStringLiteral("/data") + kInfix + "XXXXXX");
         ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
       }},
      {QStringLiteral("empty"), [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f) && SetMode(f, 0755)); }},
  };
  return steps;
}

VYTEST_ACT(TakesAStep) {
  const QString place = vytest::ActValue("place");
  Steps().at(vytest::ActValue("step"))(FolderOfTheForm(place, place + kInfix + QStringLiteral("bk2024")));
}

VYTEST_ACT(RemovesDeadWorkFolders) {
  const vyWorkFolder::Leftovers leftovers = vyWorkFolder::RemoveDead(vytest::ActValue("place"), kInfix);
  const bool removed = vytest::ActValue("removed") == QStringLiteral("yes");
  EXPECT_EQ(leftovers.removed, removed ? 1 : 0);
  EXPECT_EQ(leftovers.kept, removed ? QStringList() : QStringList{vytest::ActValue("folder")});
}

// Who takes a step: the person, or another user who shares the folder.
enum class Who { Person, Other };
struct Step {
  Who who;
  const char* step;  // of Steps()
};

// A folder of the work folders' form is removed only where the user who
// runs the program made it as a work folder: the user's alone (0700) with
// the user's mark, or empty (a start killed before it wrote the mark).  A
// person's folder open to others, in which another user forged a mark, and
// another user's dead work folder are left whole and named.
TEST(WorkFolders, OnlyThoseTheUsersOwnRunsMadeAreRemoved) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool removed;
    mode_t shared = 0777;  // of the folder they share
  } cases[] = {
      {"a person's copy open to all, with a mark another user forged",
       {{Who::Person, "copy"}, {Who::Other, "mark"}}, false},
      {"the same, since made the person's alone", {{Who::Person, "copy"}, {Who::Other, "mark"}, {Who::Person, "alone"}},
       false},
      {"a person's copy open to all, marked as the person's own", {{Who::Person, "copy"}, {Who::Person, "mark"}}, false},
      {"another user's dead work folder", {{Who::Other, "dead"}}, false},
      {"another user's empty work folder", {{Who::Other, "mkdtemp"}}, false},
      {"an empty folder of the person's open to others", {{Who::Person, "empty"}}, false},
      {"the person's dead work folder", {{Who::Person, "dead"}}, true},
      {"the person's work folder a start killed before its mark left", {{Who::Person, "mkdtemp"}}, true},
      {"the person's dead work folder where what is made takes the folder's group", {{Who::Person, "dead"}}, true,
       02777},
  };
  for (const CaseUser& person : vytest::kTestsUserAndAnOrdinaryOne) {
    for (const auto& c : cases) {
      SCOPED_TRACE(NameOf(person) + ": " + c.what);
      const bool withOther = std::any_of(c.steps.begin(), c.steps.end(), [](const Step& s) { return s.who == Who::Other; });
      if (withOther && !vytest::CanActAs(vytest::OrdinaryUser::Second)) continue;  // no other user to be
      const QString root = SharedRoot();
      ASSERT_TRUE(SetMode(root, c.shared));
      const Places places(root);
      const QString named = places.place + kInfix + QStringLiteral("bk2024");
      for (const Step& step : c.steps) {
        const CaseUser actor = step.who == Who::Person ? person : CaseUser(vytest::OrdinaryUser::Second);
        ASSERT_TRUE(PassesAs(actor, "TakesAStep", {{"place", places.place}, {"step", step.step}}));
      }
      const QString folder = FolderOfTheForm(places.place, named);
      const QStringList before = AllEntriesOf(folder);
      EXPECT_TRUE(PassesAs(person, "RemovesDeadWorkFolders",
                           {{"place", places.place}, {"folder", folder}, {"removed", c.removed ? "yes" : "no"}}));
      if (c.removed)
        EXPECT_FALSE(QFileInfo::exists(folder));
      else
        EXPECT_EQ(AllEntriesOf(folder), before);
    }
  }
}

// A removal cut short (here by what cannot be removed; a kill alike) leaves
// the folder with its mark, so a later run still tells it for its own and
// finishes it.  As an ordinary user, for whom a folder's mode holds.
VYTEST_ACT(FinishesARemovalCutShort) {
  const Places places(vytest::ActValue("root"));
  const QString stuck = QStringLiteral("inner/stuck");
  LeaveDeadWorkFolder(places.Beside(QStringLiteral("any")));
  const QString left = FolderOfTheForm(places.place, QString());
  ASSERT_FALSE(left.isEmpty());
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) ASSERT_TRUE(WriteFile(QDir(left).filePath(name), "made"));
  ASSERT_TRUE(QDir().mkpath(QDir(left).filePath(stuck)));
  ASSERT_TRUE(WriteFile(QDir(left).filePath(stuck + QStringLiteral("/held.dat")), "held"));
  ASSERT_TRUE(SetMode(QDir(left).filePath(stuck), 0500));

  vyWorkFolder::Leftovers leftovers = vyWorkFolder::RemoveDead(places.place, kInfix);
  EXPECT_EQ(leftovers.removed, 0);
  EXPECT_EQ(leftovers.kept, QStringList());
  EXPECT_TRUE(QFileInfo(QDir(left).filePath(QStringLiteral(".work-folder"))).isFile());

  ASSERT_TRUE(SetMode(QDir(left).filePath(stuck), 0700));
  leftovers = vyWorkFolder::RemoveDead(places.place, kInfix);
  EXPECT_EQ(leftovers.removed, 1);
  EXPECT_EQ(leftovers.kept, QStringList());
  EXPECT_FALSE(QFileInfo::exists(left));
}

TEST(WorkFolders, ARemovalCutShortLeavesTheFolderMarkedForALaterRun) {
  EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "FinishesARemovalCutShort", {{"root", SharedRoot()}}));
}

}  // namespace
