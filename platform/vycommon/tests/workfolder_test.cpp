// Work folders: made fresh beside their place and removed with all in them,
// never through a link; what a killed run left is removed by a later one,
// and nothing else of their form is.

#include "testsupport/killedchild.h"
#include "testsupport/testenv.h"
#include "vycommon/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kInfix = QStringLiteral(".work-");

QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A place of its own, and a person's folder outside it with a file in it.
struct Places {
  Places() {
    const QString root = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
    place = QDir(root).filePath(QStringLiteral("data"));
    persons = QDir(root).filePath(QStringLiteral("Documents"));
    QDir().mkpath(persons);
    (void)WriteFile(QDir(persons).filePath(QStringLiteral("letter.txt")), "Dear Sir");
  }
  QString Beside(const QString& name) const { return QFileInfo(place).path() + u'/' + name; }

  QString place;
  QString persons;
};

TEST(WorkFolders, AreMadeFreshBesideTheirPlaceAndRemovedWithoutFollowingALinkInThem) {
  const Places places;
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

// A later run removes a work folder that a killed run left, and leaves one
// that a living run holds and everything of that form that it cannot tell
// for a work folder: a person's folder, a file, a link, a copy of a left
// folder under another name.  Those not held are named.
TEST(WorkFolders, OnlyThoseKilledRunsLeftAreRemovedLater) {
  const Places places;
  QString left;
  ASSERT_TRUE(vytest::RunAndKill([&] {
    const auto work = new vyWorkFolder(places.place, kInfix);  // a killed run never removes it
    (void)WriteFile(QDir(work->Path()).filePath(QStringLiteral("half.dat")), "half made");
  }));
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

}  // namespace
