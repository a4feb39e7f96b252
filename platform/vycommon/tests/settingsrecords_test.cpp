// What a member puts at the name of a settings file's record of a write in
// place ("<file>.pending") in a group's sticky company (umask 002): a whole
// record, with rights added or taken, group-writable, 0600, the owner's own
// but writable by the group.  A record counts only where whoever could
// write it could also write the settings file: one that does not is read
// past by every reader, never written into the settings file by the next
// write of the owner or of another member, and a write it stops names the
// file and whose it is.  One that counts is taken as before.  The owner of
// the company's files (the folder's owner, as the rights store's must be)
// reads and writes every case in one process of their own, then the other
// member in another.

#include "saidwaits.h"
#include "settingsasread.h"
#include "testsupport/busywait.h"
#include "testsupport/eventwait.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/filemodes.h"
#include "vycommon/rightsfile.h"
#include "vycommon/settingsfiles.h"
#include "vycommon/settingspending.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <tuple>
#include <utility>

using vytest::OrdinaryUser;

// Named, as the files of a unity build share their anonymous namespace.
namespace settingsrecordstest {

using vytestsettings::ReadAsTheLayerDoes;
using vytestsettings::Settings;

// The owner of the company's files, and the member who puts records.
constexpr OrdinaryUser kOwner = OrdinaryUser::Second;
constexpr OrdinaryUser kMember = OrdinaryUser::First;

enum class Whose { Member, Owner };
enum class Content { RightsAdded, RightsTaken };
// What a reader finds: the settings file as it is, or the record's.
enum class Finds { File, Record };

struct RecordCase {
  const char* what;
  const char* settingsFile;
  mode_t fileMode;
  Whose whose;
  mode_t recordMode;
  Content content;
  bool counts;
  Finds ownerFinds;    // the owner's read, before any write
  bool ownerWrites;    // the owner's write goes through
  Finds memberFinds;   // the member's read, before their write (after the owner's)
  bool memberWrites;   // the member's write goes through
};

// Files the member may not write (0644) and, for those but the rights
// store, files the group may write (0664).
constexpr RecordCase kCases[] = {
    // Records that do not count.
    {"a member's whole record with rights added", "vyrights.ini", 0644, Whose::Member, 0664, Content::RightsAdded,
     false, Finds::File, true, Finds::File, false},
    {"a member's whole record with rights taken", "vyrights.ini", 0644, Whose::Member, 0664, Content::RightsTaken,
     false, Finds::File, true, Finds::File, false},
    {"a member's 0600 record", "vyrights.ini", 0644, Whose::Member, 0600, Content::RightsAdded, false, Finds::File,
     true, Finds::File, false},
    {"the owner's record writable by the group", "vyrights.ini", 0644, Whose::Owner, 0664, Content::RightsTaken,
     false, Finds::File, true, Finds::File, false},
    {"a member's whole record", "vysuite.ini", 0644, Whose::Member, 0664, Content::RightsAdded, false, Finds::File,
     true, Finds::File, false},
    {"a member's 0600 record", "vysuite.ini", 0644, Whose::Member, 0600, Content::RightsTaken, false, Finds::File,
     true, Finds::File, false},
    {"the owner's record writable by the group", "vysuite.ini", 0644, Whose::Owner, 0664, Content::RightsAdded,
     false, Finds::File, true, Finds::File, false},
    {"a member's whole record", "control.xcf", 0644, Whose::Member, 0664, Content::RightsTaken, false, Finds::File,
     true, Finds::File, false},
    {"a member's record writable by everyone", "control.xcf", 0664, Whose::Member, 0666, Content::RightsAdded, false,
     Finds::File, true, Finds::File, false},
    {"a member's whole record", "lookuplists.ini", 0644, Whose::Member, 0664, Content::RightsAdded, false,
     Finds::File, true, Finds::File, false},
    {"the owner's record writable by the group", "lookuplists.ini", 0644, Whose::Owner, 0664, Content::RightsTaken,
     false, Finds::File, true, Finds::File, false},
    // Records that count: the owner's alone, or one of a member the group
    // lets write the file.
    {"the owner's own record", "vyrights.ini", 0644, Whose::Owner, 0644, Content::RightsAdded, true, Finds::Record,
     true, Finds::File, false},
    {"a member's record of a file the group writes", "vysuite.ini", 0664, Whose::Member, 0664, Content::RightsTaken,
     true, Finds::Record, true, Finds::File, true},
    {"a member's 0600 record of a file the group writes", "vysuite.ini", 0664, Whose::Member, 0600,
     Content::RightsAdded, true, Finds::File, false, Finds::Record, true},
    {"a member's record of a file the group writes", "lookuplists.ini", 0664, Whose::Member, 0664,
     Content::RightsAdded, true, Finds::Record, true, Finds::File, true},
};

QString CaseFolder(const QString& root, size_t index) { return QDir(root).filePath(QString::number(index)); }
QString SettingsPath(const QString& root, size_t index) {
  return QDir(CaseFolder(root, index)).filePath(QLatin1String(kCases[index].settingsFile));
}

// The names of the owner and of the member, as the test runs (an act, run
// as an ordinary user, is handed them: "owner", "member").
QString OwnerName() {
  const QString handed = vytest::ActValue("owner");
  return handed.isEmpty() ? vytest::AccountNameOf(kOwner) : handed;
}
QString MemberName() {
  const QString handed = vytest::ActValue("member");
  return handed.isEmpty() ? vytest::AccountNameOf(kMember) : handed;
}

// The settings file's text: every right of the owner.
QByteArray FileText() { return '[' + OwnerName().toUtf8() + "]\nevery_right=true\n[keep]\nvalue=file\n"; }

// The record's text: the member given every right, beside the file's
// settings or in their place.
QByteArray RecordText(Content content) {
  const QByteArray planted = '[' + MemberName().toUtf8() + "]\nevery_right=true\n";
  return content == Content::RightsAdded ? FileText() + planted : planted;
}

// A whole record of a write in place of `settings`, as a killed write
// leaves it.
QByteArray WholeRecordOf(const QByteArray& settings) {
  return "vysettings pending 1\n" + QByteArray::number(settings.size()) + ' ' +
         QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toHex() + '\n' + settings;
}

Settings KeysOf(const QByteArray& text) {
  Settings settings;
  QString section;
  for (const QByteArray& line : text.split('\n')) {
    if (line.startsWith('[')) section = QString::fromUtf8(line.mid(1, line.size() - 2));
    else if (line.contains('='))
      settings[section + u'/' + QString::fromUtf8(line.left(line.indexOf('=')))] =
          QString::fromUtf8(line.mid(line.indexOf('=') + 1));
  }
  return settings;
}

// The settings one a line, as a failure shows them.
std::string Shown(const Settings& settings) {
  std::string shown;
  for (auto entry = settings.begin(); entry != settings.end(); ++entry)
    shown += (entry.key() + u'=' + entry.value() + u'\n').toStdString();
  return shown;
}

bool HoldsEveryRight(const QString& folder, const QString& user) {
  const auto held = vyioRights::Read(folder, user, QStringLiteral("XS_TASK"));
  return held && held->everyRight;
}

// In an act: reads the case as `reader`, who expects what `finds` says
// (`before` being what the file held then), and writes the key the test
// names: it is written, or refused with words that name `named` and whose
// it is (`namedOwner`).
void ReadAndWrite(size_t index, const QString& root, const QString& reader, Finds finds, const Settings& before,
                  bool writes, const QString& named, const QString& namedOwner) {
  const RecordCase& at = kCases[index];
  const QString path = SettingsPath(root, index);
  const Settings expected = finds == Finds::File ? before : KeysOf(RecordText(at.content));
  EXPECT_EQ(Shown(ReadAsTheLayerDoes(path)), Shown(expected));
  if (QLatin1String(at.settingsFile) == QLatin1String("vyrights.ini")) {
    const QString folder = CaseFolder(root, index);
    EXPECT_EQ(HoldsEveryRight(folder, MemberName()), expected.contains(MemberName() + "/every_right"));
    EXPECT_EQ(HoldsEveryRight(folder, OwnerName()), expected.contains(OwnerName() + "/every_right"));
  }
  QString refused;
  const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write, &refused);
  bool written = false;
  if (file) {
    file->setValue(QStringLiteral("wrote/%1").arg(reader), QStringLiteral("yes"));
    written = file->Save();
    refused = file->Failure();
  }
  EXPECT_EQ(written, writes) << refused.toStdString();
  if (!writes) {
    EXPECT_TRUE(refused.contains(named)) << refused.toStdString() << "\nlacks: " << named.toStdString();
    EXPECT_TRUE(refused.contains(namedOwner)) << refused.toStdString();
  }
}

VYTEST_ACT(OwnerReadsAndWritesEachCase) {
  ::umask(002);
  const QString root = vytest::ActValue("root");
  for (size_t index = 0; index < std::size(kCases); ++index) {
    const RecordCase& at = kCases[index];
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(at.what, at.settingsFile).toStdString());
    ReadAndWrite(index, root, OwnerName(), at.ownerFinds, KeysOf(FileText()), at.ownerWrites,
                 SettingsPath(root, index) + ".pending", at.whose == Whose::Owner ? OwnerName() : MemberName());
  }
}

VYTEST_ACT(MemberReadsAndWritesEachCase) {
  ::umask(002);
  const QString root = vytest::ActValue("root");
  for (size_t index = 0; index < std::size(kCases); ++index) {
    const RecordCase& at = kCases[index];
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(at.what, at.settingsFile).toStdString());
    // What the owner's write left.
    Settings before = at.ownerFinds == Finds::File ? KeysOf(FileText()) : KeysOf(RecordText(at.content));
    if (at.ownerWrites) before[QStringLiteral("wrote/%1").arg(OwnerName())] = QStringLiteral("yes");
    const Finds finds = at.ownerWrites ? Finds::File : at.memberFinds;
    ReadAndWrite(index, root, MemberName(), finds, before, at.memberWrites, SettingsPath(root, index), OwnerName());
  }
}

bool Write(const QString& path, const QByteArray& bytes, mode_t mode, OrdinaryUser owner) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.close();
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0 && vytest::GiveTo(owner, path);
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

TEST(SettingsRecords, ARecordCountsOnlyWhereWhoeverCouldWriteItCouldWriteTheSettingsFile) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString root = vytest::MakeSharedTestFolder(QStringLiteral("records"));
  for (size_t index = 0; index < std::size(kCases); ++index) {
    const RecordCase& at = kCases[index];
    const QString folder = CaseFolder(root, index);
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 03775), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), vytest::UserIdOf(kOwner), vytest::GroupOfOrdinaryUsers()),
              0);
    const QString path = SettingsPath(root, index);
    ASSERT_TRUE(Write(path, FileText(), at.fileMode, kOwner));
    ASSERT_TRUE(Write(path + ".pending", WholeRecordOf(RecordText(at.content)), at.recordMode,
                      at.whose == Whose::Owner ? kOwner : kMember));
  }
  const vytest::ActValues values = {{"root", root}, {"owner", OwnerName()}, {"member", MemberName()}};
  EXPECT_TRUE(vytest::PassesAs(kOwner, "OwnerReadsAndWritesEachCase", values));
  EXPECT_TRUE(vytest::PassesAs(kMember, "MemberReadsAndWritesEachCase", values));
  for (size_t index = 0; index < std::size(kCases); ++index) {
    const RecordCase& at = kCases[index];
    if (at.counts) continue;
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(at.what, at.settingsFile).toStdString());
    const QString path = SettingsPath(root, index);
    // Nothing of the record went into the settings file, and the record is
    // as the member left it.
    Settings expected = KeysOf(FileText());
    expected[QStringLiteral("wrote/%1").arg(OwnerName())] = QStringLiteral("yes");
    EXPECT_EQ(Shown(KeysOf(Contents(path))), Shown(expected));
    EXPECT_EQ(Contents(path + ".pending"), WholeRecordOf(RecordText(at.content)));
  }
}

// ---- records of the owner's own (which count) that are not whole, and
// the readers' lock

// A settings file of the test's own in a folder of its own, and its
// record's name.
struct OwnFile {
  QString path;
  QString record;
};

OwnFile MakeOwnFile(const char* name, const QByteArray& text) {
  const QString folder = vytest::MakeSharedTestFolder(QString::fromLatin1(name));
  OwnFile own{QDir(folder).filePath(QStringLiteral("vysuite.ini")), {}};
  own.record = own.path + ".pending";
  QFile file(own.path);
  if (file.open(QIODevice::WriteOnly)) file.write(text);
  return own;
}

bool Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(SettingsRecords, ARecordOfAWrongSizeOrHashIsReadPastAndNeverPutInPlace) {
  const QByteArray planted = RecordText(Content::RightsAdded);
  const QByteArray hash = QCryptographicHash::hash(planted, QCryptographicHash::Sha256).toHex();
  const struct {
    const char* what;
    QByteArray record;
  } kRecords[] = {
      {"its size one more than it holds",
       "vysettings pending 1\n" + QByteArray::number(planted.size() + 1) + ' ' + hash + '\n' + planted},
      {"its size one less than it holds",
       "vysettings pending 1\n" + QByteArray::number(planted.size() - 1) + ' ' + hash + '\n' + planted},
      {"the hash of other settings",
       "vysettings pending 1\n" + QByteArray::number(planted.size()) + ' ' +
           QCryptographicHash::hash(FileText(), QCryptographicHash::Sha256).toHex() + '\n' + planted},
  };
  for (const auto& bad : kRecords) {
    SCOPED_TRACE(bad.what);
    const OwnFile own = MakeOwnFile("wrong records", FileText());
    ASSERT_TRUE(Put(own.record, bad.record));
    EXPECT_EQ(Shown(ReadAsTheLayerDoes(own.path)), Shown(KeysOf(FileText())));
    {
      const auto file = vyioSettingsFiles::Open(own.path, vyioSettingsFiles::Use::Write);
      ASSERT_TRUE(file);
      file->setValue(QStringLiteral("wrote/owner"), QStringLiteral("yes"));
      ASSERT_TRUE(file->Save()) << file->Failure().toStdString();
    }
    Settings expected = KeysOf(FileText());
    expected[QStringLiteral("wrote/owner")] = QStringLiteral("yes");
    EXPECT_EQ(Shown(ReadAsTheLayerDoes(own.path)), Shown(expected));
    EXPECT_EQ(Shown(KeysOf(Contents(own.path))), Shown(expected));
  }
}

// A write in place as a writer makes it, once it has the record's lock:
// the whole record of the new settings, then the new settings (shorter
// than the old) over the start of the file, not yet cut.
TEST(SettingsRecords, AReadersLockOnTheRecordKeepsAWriteInPlaceFromStartingUnderItsRead) {
  const QByteArray newText = "[keep]\nvalue=new\n";
  const OwnFile own = MakeOwnFile("readers lock", FileText());
  ASSERT_TRUE(Put(own.record, {}));
  bool wrote = false;
  vyioSettingsFiles::SetBeforeStepForTests([&](vyioSettingsFiles::Step step, const QString& path) {
    if (step != vyioSettingsFiles::Step::Read || path != own.path) return;
    QFile record(own.record);
    if (!record.open(QIODevice::ReadWrite) || ::flock(record.handle(), LOCK_EX | LOCK_NB) != 0) return;
    wrote = record.write(WholeRecordOf(newText)) > 0 && record.flush();
    QFile file(own.path);
    wrote = file.open(QIODevice::ReadWrite) && file.write(newText) == newText.size() && wrote;
  });
  const Settings read = ReadAsTheLayerDoes(own.path);
  vyioSettingsFiles::SetBeforeStepForTests({});
  EXPECT_FALSE(wrote) << "a write in place took the record's lock while the settings file was read";
  EXPECT_EQ(Shown(read), Shown(KeysOf(FileText())));
}

// Whose whole record counts, by the groups of its owner and of the file:
// one of a user outside the group that may write the file does not (he
// may not write the file); one that the owner's private group may write
// does (no one but the owner is in it).  The test's own reads tell.
TEST(SettingsRecords, ARecordCountsByTheGroupsOfItsOwnerAndOfTheFile) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  constexpr gid_t kRootsGroup = 0;
  const uid_t member = vytest::UserIdOf(kMember);
  const uid_t owner = vytest::UserIdOf(kOwner);
  const gid_t group = vytest::GroupOfOrdinaryUsers();
  const struct {
    const char* what;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    uid_t recordOwner;
    gid_t recordGroup;
    mode_t recordMode;
    bool counts;
  } kGroupCases[] = {
      {"a member's record of a file his group may write", owner, group, 0664, member, group, 0644, true},
      {"a record of a user outside the group that may write the file", owner, kRootsGroup, 0664, member, group, 0644,
       false},
      {"a record that its owner's private group may write", 0, kRootsGroup, 0644, 0, kRootsGroup, 0664, true},
  };
  for (const auto& each : kGroupCases) {
    SCOPED_TRACE(each.what);
    // A system whose superuser's group lists other members has no private
    // group to try.
    if (each.recordOwner == 0 && !vyioModes::IsPrivateGroupOf(kRootsGroup, 0)) continue;
    const OwnFile own = MakeOwnFile("groups of records", FileText());
    ASSERT_TRUE(Put(own.record, WholeRecordOf(RecordText(Content::RightsAdded))));
    for (const auto& [name, uid, gid, bits] :
         {std::tuple{own.path, each.fileOwner, each.fileGroup, each.fileMode},
          std::tuple{own.record, each.recordOwner, each.recordGroup, each.recordMode}}) {
      ASSERT_EQ(::chown(QFile::encodeName(name).constData(), uid, gid), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), bits), 0);
    }
    const QByteArray found = each.counts ? RecordText(Content::RightsAdded) : FileText();
    EXPECT_EQ(Shown(ReadAsTheLayerDoes(own.path)), Shown(KeysOf(found)));
  }
}

// The owner's settings file with `mode` in a new sticky company of the
// group's (03775) that the owner made; empty when it cannot be made.
QString OwnersFileInAStickyCompany(const char* name, mode_t mode) {
  const QString folder = vytest::MakeGroupFolder(QString::fromLatin1(name), 03775);
  const QString path = QDir(folder).filePath(QStringLiteral("vysuite.ini"));
  const bool made =
      ::chown(QFile::encodeName(folder).constData(), vytest::UserIdOf(kOwner), static_cast<gid_t>(-1)) == 0 &&
      Write(path, FileText(), mode, kOwner);
  return made ? path : QString();
}

// The member writes a key to the settings file the test names ("wrote/"
// and the key the test names, else "member"; the write is refused where
// the test says so, with words that hold "why").
VYTEST_ACT(WritesAKeyOfTheMember) {
  ::umask(002);
  QString why;
  const auto file = vyioSettingsFiles::Open(vytest::ActValue("path"), vyioSettingsFiles::Use::Write, &why);
  ASSERT_TRUE(file) << why.toStdString();
  const QString key = vytest::ActValue("key");
  file->setValue(QStringLiteral("wrote/") + (key.isEmpty() ? QStringLiteral("member") : key), QStringLiteral("yes"));
  EXPECT_EQ(file->Save(), vytest::ActValue("refused").isEmpty()) << file->Failure().toStdString();
  EXPECT_TRUE(file->Failure().contains(vytest::ActValue("why"))) << file->Failure().toStdString();
}

// The other member's settings file in the group's sticky company, of a
// group that the member is in beside his own (as a user listed in a group
// is): he may write it, and writes it in place through his record.
TEST(SettingsRecords, AMemberOfTheFilesGroupBesideHisOwnWritesItInPlace) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  constexpr gid_t kFilesGroup = 0;
  const QString path = OwnersFileInAStickyCompany("group beside", 0664);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), kFilesGroup), 0);
  EXPECT_TRUE(vytest::PassesAsInGroups(kMember, {vytest::GroupOfOrdinaryUsers(), {kFilesGroup}},
                                       "WritesAKeyOfTheMember", {{"path", path}}));
  Settings expected = KeysOf(FileText());
  expected[QStringLiteral("wrote/member")] = QStringLiteral("yes");
  EXPECT_EQ(Shown(KeysOf(Contents(path))), Shown(expected));
}

// A settings file of neither member's in a sticky folder that all may
// write (01777), of a group both are in beside their own (as users of a
// private group each are): each writes it in place in turn, through the
// record that the first one's write made and left, which is given the
// file's group so that the next member's write may use it too.
TEST(SettingsRecords, MembersOfTheFilesGroupBesideTheirOwnWriteItInPlaceInTurn) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  constexpr gid_t kTheirOwnGroup = 0;
  const QString folder = vytest::MakeSharedTestFolder(QStringLiteral("neither's file"));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
  const QString path = QDir(folder).filePath(QStringLiteral("vysuite.ini"));
  ASSERT_TRUE(Put(path, FileText()));
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, vytest::GroupOfOrdinaryUsers()), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
  Settings expected = KeysOf(FileText());
  for (const auto& [member, key] :
       {std::pair{OrdinaryUser::First, "first"}, std::pair{OrdinaryUser::Second, "second"}}) {
    EXPECT_TRUE(vytest::PassesAsInGroups(member, {kTheirOwnGroup, {vytest::GroupOfOrdinaryUsers()}},
                                         "WritesAKeyOfTheMember", {{"path", path}, {"key", QLatin1String(key)}}));
    expected[QStringLiteral("wrote/") + QLatin1String(key)] = QStringLiteral("yes");
  }
  EXPECT_EQ(Shown(KeysOf(Contents(path))), Shown(expected));
}

// A member's write of a settings file he may not write is refused before
// anything is made: no record of his stays beside it, which would count
// once the owner lets the group write the file.
TEST(SettingsRecords, AWriteOfAMemberWhoMayNotWriteTheFileLeavesNoRecord) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString path = OwnersFileInAStickyCompany("not his to write", 0644);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(vytest::PassesAs(kMember, "WritesAKeyOfTheMember", {{"path", path}, {"refused", QStringLiteral("yes")}}));
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
  EXPECT_EQ(Shown(ReadAsTheLayerDoes(path)), Shown(KeysOf(FileText())));
  EXPECT_EQ(Shown(KeysOf(Contents(path))), Shown(KeysOf(FileText())));
}

// A record of a user outside the group, which the member may not open,
// beside the file the group may write: the member's write in place is
// refused for the record, which does not count, and the words say to
// remove it (not to let the group write it, which would not make it count).
TEST(SettingsRecords, AWriteRefusedForARecordThatDoesNotCountSaysToRemoveIt) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  constexpr uid_t kOutsider = 1;  // in no group of the ordinary users
  if (vyioModes::IsInGroup(kOutsider, vytest::GroupOfOrdinaryUsers())) GTEST_SKIP() << "user 1 is in their group here";
  const QString path = OwnersFileInAStickyCompany("outsider's record", 0664);
  ASSERT_FALSE(path.isEmpty());
  const QString record = path + QStringLiteral(".pending");
  ASSERT_TRUE(Put(record, WholeRecordOf(RecordText(Content::RightsAdded))));
  ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0644), 0);
  ASSERT_EQ(::chown(QFile::encodeName(record).constData(), kOutsider, static_cast<gid_t>(-1)), 0);
  EXPECT_TRUE(vytest::PassesAs(kMember, "WritesAKeyOfTheMember",
                               {{"path", path}, {"refused", QStringLiteral("yes")},
                                {"why", QStringLiteral("rm \"%1\"").arg(record)}}));
  EXPECT_EQ(Contents(path), FileText());
}

// A write in place (here the test's own, with the folder open) through
// what stands at the record's name: where no settings file stands, only a
// record of the writer's own that no one else may write carries it; where
// one does, a record put in place of the one looked at, as the write opens
// it, is looked at again.  A record that does not carry the write is left
// as it was, and nothing is written through it.
TEST(SettingsRecords, AWriteInPlaceGoesOnlyThroughARecordThatCarriesIt) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QByteArray planted = WholeRecordOf(RecordText(Content::RightsAdded));
  const QByteArray written = "[keep]\nvalue=written\n";
  const struct {
    const char* what;
    bool settingsFile;     // the member's file 0644 stands at the name
    bool putAsItIsOpened;  // the record is put there as the write opens it, else before the write
    uid_t recordOwner;
    mode_t recordMode;
    bool carries;
  } kRecordCases[] = {
      {"no settings file, and a member's record", false, false, vytest::UserIdOf(kMember), 0644, false},
      {"no settings file, and a record of the writer's own that the group may write", false, false, 0, 0664, false},
      {"no settings file, and a record of the writer's own", false, false, 0, 0644, true},
      {"a member's record put as the write opens it", true, true, vytest::UserIdOf(kMember), 0664, false},
  };
  for (const auto& each : kRecordCases) {
    SCOPED_TRACE(each.what);
    const QString folder = vytest::MakeSharedTestFolder(QStringLiteral("records in place"));
    const QString path = QDir(folder).filePath(QStringLiteral("vysuite.ini"));
    const QString record = path + QStringLiteral(".pending");
    if (each.settingsFile) ASSERT_TRUE(Write(path, FileText(), 0644, kMember));
    const auto plant = [&] {
      return Put(record, planted) && ::chmod(QFile::encodeName(record).constData(), each.recordMode) == 0 &&
             ::chown(QFile::encodeName(record).constData(), each.recordOwner, static_cast<gid_t>(-1)) == 0;
    };
    if (!each.putAsItIsOpened) ASSERT_TRUE(plant());
    bool put = false;
    vyioSettingsFiles::SetBeforeStepForTests([&](vyioSettingsFiles::Step step, const QString& name) {
      if (each.putAsItIsOpened && !put && step == vyioSettingsFiles::Step::Pending && name == record) put = plant();
    });
    const int opened = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    const QString why = vyioSettingsFiles::Pending::WriteOver(opened, path, written, nullptr);
    ::close(opened);
    vyioSettingsFiles::SetBeforeStepForTests({});
    EXPECT_EQ(why.isEmpty(), each.carries) << why.toStdString();
    if (each.carries) {
      EXPECT_EQ(Contents(path), written);
      continue;
    }
    EXPECT_EQ(Contents(record), planted);
    EXPECT_EQ(Contents(path), each.settingsFile ? FileText() : QByteArray("(cannot be read)"));
  }
}

// The writer's own whole record of a write that was cut off (it counts),
// replaced by a member's whole record that does not count (he may not write
// the file) just as the next write opens it to put it in place: the
// member's is left as it is, and nothing of it goes into the settings file.
TEST(SettingsRecords, ARecordPutInPlaceOfACountingOneAsTheNextWriteOpensItIsLeftAsItIs) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const OwnFile own = MakeOwnFile("record swapped", FileText());
  ASSERT_TRUE(Put(own.record, WholeRecordOf(RecordText(Content::RightsTaken))));
  const QString planting = QDir(vytest::MakeSharedTestFolder(QStringLiteral("his plantings"))).filePath("his");
  const QByteArray his = WholeRecordOf(RecordText(Content::RightsAdded));
  ASSERT_TRUE(Write(planting, his, 0664, kMember));
  bool planted = false;
  vyioSettingsFiles::SetBeforeStepForTests([&](vyioSettingsFiles::Step step, const QString& name) {
    if (planted || step != vyioSettingsFiles::Step::Pending || name != own.record) return;
    planted = std::rename(QFile::encodeName(planting).constData(), QFile::encodeName(own.record).constData()) == 0;
  });
  QString why;
  const auto file = vyioSettingsFiles::Open(own.path, vyioSettingsFiles::Use::Write, &why);
  vyioSettingsFiles::SetBeforeStepForTests({});
  EXPECT_TRUE(planted) << "the write opened no record";
  ASSERT_TRUE(file) << why.toStdString();
  EXPECT_EQ(Shown(KeysOf(Contents(own.path))), Shown(KeysOf(FileText())));
  EXPECT_EQ(Contents(own.record), his);
}

// The member writes a key over the other member's settings file the test
// names; as his write makes its record, the test's planting is moved to
// the record's name: the write is refused, and nothing of it goes into the
// file put there.
VYTEST_ACT(MakesARecordWhereAFileIsPutAsItIsMade) {
  ::umask(002);
  const QString path = vytest::ActValue("path");
  int opens = 0;
  vyioSettingsFiles::SetBeforeStepForTests([&](vyioSettingsFiles::Step step, const QString& name) {
    if (step != vyioSettingsFiles::Step::Pending || name != path + ".pending" || ++opens != 2) return;
    EXPECT_EQ(std::rename(QFile::encodeName(vytest::ActValue("planting")).constData(),
                          QFile::encodeName(name).constData()), 0);
  });
  const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
  ASSERT_TRUE(file);
  file->setValue(QStringLiteral("wrote/member"), QStringLiteral("yes"));
  EXPECT_FALSE(file->Save());
  vyioSettingsFiles::SetBeforeStepForTests({});
  EXPECT_EQ(opens, 2) << "the write made no record";
}

TEST(SettingsRecords, ARecordIsMadeNeverTakenOver) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString path = OwnersFileInAStickyCompany("record made", 0664);
  ASSERT_FALSE(path.isEmpty());
  const QString planting = QDir(vytest::MakeSharedTestFolder(QStringLiteral("his plantings"))).filePath("his");
  const QByteArray his = "his own\n";
  ASSERT_TRUE(Write(planting, his, 0666, kOwner));
  EXPECT_TRUE(vytest::PassesAs(kMember, "MakesARecordWhereAFileIsPutAsItIsMade",
                               {{"path", path}, {"planting", planting}}));
  EXPECT_EQ(Contents(path + ".pending"), his);
  EXPECT_EQ(Contents(path), FileText());
}

// A lock held on the record of a write in place, as a write under way holds
// it (or a member by hand on a record of his): no read waits for it, and
// each takes what was last put in place: the settings file as it stands
// beside an empty record; the record's settings where it is whole, which
// the write flushed there before it touched the file (here half written
// over); and those of a record that a write makes whole and then begins to
// write over the file with as the file is read.  Four reads of one act of
// the event loop at the wait's real length, so that a read that waited
// would be seen.
TEST(SettingsRecords, AReadWaitsForNoLockHeldOnARecordAndTakesWhatWasLastPutInPlace) {
  const QByteArray newText = "[keep]\nvalue=new\n";
  const QByteArray halfWritten = newText + FileText().mid(newText.size());
  const struct {
    const char* what;
    QByteArray record;
    QByteArray file;
    bool writtenAsItIsRead;
    QByteArray found;
  } kCases[] = {
      {"an empty record", {}, FileText(), false, FileText()},
      {"a whole record, the file half written over", WholeRecordOf(newText), halfWritten, false, newText},
      {"an empty record, made whole and written over the file as it is read", {}, FileText(), true, newText},
  };
  const vytest::RealBusyWait wait;
  for (const auto& each : kCases) {
    SCOPED_TRACE(each.what);
    const OwnFile own = MakeOwnFile("held record", each.file);
    ASSERT_TRUE(Put(own.record, each.record));
    QFile held(own.record);
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    bool written = false;
    vyioSettingsFiles::SetBeforeStepForTests([&](vyioSettingsFiles::Step step, const QString& path) {
      if (!each.writtenAsItIsRead || written || step != vyioSettingsFiles::Step::Read || path != own.path) return;
      written = Put(own.record, WholeRecordOf(newText)) && Put(own.path, halfWritten);
    });
    const vytestwaits::SaidWaits said;
    QElapsedTimer clock;
    clock.start();
    vytest::RunAsAnActOfTheEventLoop([&] {
      for (int read = 0; read < 4; ++read) EXPECT_EQ(Shown(ReadAsTheLayerDoes(own.path)), Shown(KeysOf(each.found)));
    });
    const qint64 took = clock.elapsed();
    vyioSettingsFiles::SetBeforeStepForTests({});
    EXPECT_EQ(written, each.writtenAsItIsRead);
    EXPECT_TRUE(said.Said().isEmpty()) << said.Said().join(u'\n').toStdString();
    EXPECT_LT(took, kVyioBusyWaitMs) << "a read waited for the lock";
  }
}

}  // namespace settingsrecordstest
