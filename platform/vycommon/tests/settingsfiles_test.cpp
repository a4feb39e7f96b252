// A settings file of a data folder is read, as a data file is opened, only
// while a plain file of a size that settings take stands at its name: a
// named pipe, a folder, a link to a pipe or a file of more than a megabyte
// that a member of the group puts there is read as no settings at all, at
// once, and the refusal names the file, what stands there and whose it is;
// a write refuses what stands at the name of the lock file it takes, too.
// Each read runs as another member in a process of its own, which the test
// ends when it never ends by itself (a hang fails the test).

#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/customlists.h"
#include "vycommon/rightsfile.h"
#include "vycommon/settingsfiles.h"
#include "vycommon/upgraderun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using vytest::OrdinaryUser;

// Named, as the files of a unity build share their anonymous namespace.
namespace settingsfilestest {

// A settings file of the folder, what it holds, and whether the layer's
// reader of it finds that.
struct SettingsFile {
  const char* name;
  QByteArray text;
  std::function<bool(const QString& folder)> readsIt;
};

const SettingsFile kSettingsFiles[] = {
    {"vyrights.ini", "[alice]\nevery_right=true\n",
     [](const QString& folder) {
       const auto held = vyioRights::Read(folder, QStringLiteral("alice"), QStringLiteral("XS_TASK"));
       return held && held->everyRight;
     }},
    {"lookuplists.ini", "[1]\n1=Red\n",
     [](const QString& folder) { return xk_read_custom_list(folder, 1) == QStringList{QStringLiteral("Red")}; }},
    {"control.xcf", "[control]\ndataversion=1.2.3.4\n",
     [](const QString& folder) { return x_folder_data_version(folder).has_value(); }},
};

QString In(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

const SettingsFile& Named(const QString& name) {
  for (const SettingsFile& file : kSettingsFiles)
    if (name == QLatin1String(file.name)) return file;
  return kSettingsFiles[0];
}

// What a member puts at a settings file's name.
struct Planting {
  const char* what;  // as the refusal says it
  std::function<bool(const QString& path, const SettingsFile& file)> plant;
};

bool MakePipe(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

const Planting kPlantings[] = {
    {"a named pipe", [](const QString& path, const SettingsFile&) { return MakePipe(path); }},
    {"a folder", [](const QString& path, const SettingsFile&) { return QDir().mkdir(path); }},
    {"a link",
     [](const QString& path, const SettingsFile&) {
       return MakePipe(path + ".pipe") && QFile::link(path + ".pipe", path);
     }},
    // The settings, and a comment that makes the file larger than any
    // settings file.
    {"more than a settings file takes",
     [](const QString& path, const SettingsFile& file) {
       QFile written(path);
       QByteArray text = file.text + ';' + QByteArray(vyioSettingsFiles::kLargestSettingsFile, 'x') + '\n';
       return written.open(QIODevice::WriteOnly) && written.write(text) == text.size();
     }},
};

// The other member reads the settings file the test names: it finds
// nothing there, and the refusal names each part the test names.
VYTEST_ACT(ReadsNothingOfTheSettingsFile) {
  const QString folder = vytest::ActValue("folder");
  const SettingsFile& file = Named(vytest::ActValue("file"));
  EXPECT_FALSE(file.readsIt(folder));
  for (const auto use : {vyioSettingsFiles::Use::Read, vyioSettingsFiles::Use::Write}) {
    const QString why = vyioSettingsFiles::Refusal(In(folder, QLatin1String(file.name)), use);
    for (const QString& part : vytest::ActValue("why").split(u'|'))
      EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
  }
}

TEST(SettingsFiles, NothingAMemberPutsAtTheirNamesIsRead) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  for (const SettingsFile& file : kSettingsFiles) {
    for (const Planting& planting : kPlantings) {
      SCOPED_TRACE(std::string(planting.what) + " at " + file.name);
      const QString folder =
          QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
      const QString path = In(folder, QLatin1String(file.name));
      ASSERT_TRUE(planting.plant(path, file));
      ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, path));
      EXPECT_TRUE(vytest::PassesAs(
          OrdinaryUser::First, "ReadsNothingOfTheSettingsFile",
          {{"folder", folder},
           {"file", QLatin1String(file.name)},
           {"why", QStringLiteral("\"%1\"|%2|%3's")
                       .arg(path, QLatin1String(planting.what), vytest::AccountNameOf(OrdinaryUser::Second))}}));
    }
  }
}

// The settings files as they are meant to be (the control check of the
// table above): a plain file is read.
TEST(SettingsFiles, APlainFileIsRead) {
  for (const SettingsFile& file : kSettingsFiles) {
    SCOPED_TRACE(file.name);
    const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
    QFile written(In(folder, QLatin1String(file.name)));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    ASSERT_EQ(written.write(file.text), file.text.size());
    written.close();
    ASSERT_TRUE(written.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    EXPECT_TRUE(file.readsIt(folder));
    EXPECT_EQ(vyioSettingsFiles::Refusal(written.fileName(), vyioSettingsFiles::Use::Write), QString());
  }
}

// A write takes a lock file beside the settings file: what a member puts
// at its name is refused too, and a write of the layer's does not wait on
// it.
VYTEST_ACT(WritesNoSettingsBesideThatLockFile) {
  const QString folder = vytest::ActValue("folder");
  EXPECT_FALSE(x_set_folder_data_version(folder, {1, 2, 3, 4}));
  const QString why =
      vyioSettingsFiles::Refusal(In(folder, QStringLiteral("control.xcf")), vyioSettingsFiles::Use::Write);
  for (const QString& part : vytest::ActValue("why").split(u'|'))
    EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
}

TEST(SettingsFiles, AWriteIsRefusedWhatStandsAtItsLockFilesName) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString folder = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
  const QString lockFile = In(folder, QStringLiteral("control.xcf.lock"));
  ASSERT_TRUE(MakePipe(lockFile));
  ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, lockFile));
  EXPECT_TRUE(vytest::PassesAs(
      OrdinaryUser::First, "WritesNoSettingsBesideThatLockFile",
      {{"folder", folder},
       {"why",
        QStringLiteral("\"%1\"|a named pipe|%2's").arg(lockFile, vytest::AccountNameOf(OrdinaryUser::Second))}}));
}

}  // namespace settingsfilestest
