// The default custom descriptions: every listed term without one gets its
// default text in the data folder's control file; what a company named
// stays; a control file that has them all is not written again.

#include "core/suite/qzcustomdescriptions.h"
#include "testsupport/testenv.h"
#include "vycommon/controlfile.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Gives the tests a data folder of their own under a fresh UUID name and runs
// SetCustomDescriptionDefaults against the control file there. What it wrote is checked through
// the xc_ calls, which find the file by way of the data folder, while QSettings and QFileInfo
// reach the same file by its path. SetUp must therefore set the data folder before a test makes
// its first call. One test moves the data folder on to a path that does not exist.
class CustomDescriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::WithoutBraces));
    vyPath::SetDataFolder(folder_);
  }
  QString ControlFile() const { return QDir(folder_).filePath(QStringLiteral("control.xcf")); }

  // Opens and closes the file around a single read, so no open control file is left over for the
  // next call. The checks are EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  static xc_section_def Section(short code) {
    xc_section_def def;
    EXPECT_EQ(xc_open_control_file(0), 0);
    EXPECT_EQ(xc_get_section_def(code, 0, def), 0);
    EXPECT_EQ(xc_close_control_file(), 0);
    return def;
  }

  QString folder_;
};

TEST_F(CustomDescriptions, TheListHoldsEveryTermInItsOrder) {
  const auto terms = qzCustomDescriptionDefaults();
  // Three runs in a row: places 0 to 19, 20 to 59 (codes 460 to 499) and 60 to 63 (codes 581 to
  // 584).
  ASSERT_EQ(terms.size(), 20u + 40u + 4u);
  EXPECT_EQ(terms.front(), std::pair(short(607), QStringLiteral("revision")));
  EXPECT_EQ(terms[5], std::pair(short(684), QStringLiteral("misc. text")));
  EXPECT_EQ(terms[19], std::pair(short(592), QStringLiteral("event type")));
  EXPECT_EQ(terms[20], std::pair(short(460), QStringLiteral("custom text")));
  EXPECT_EQ(terms[22], std::pair(short(462), QStringLiteral("custom checkbox")));
  EXPECT_EQ(terms[59], std::pair(short(499), QStringLiteral("custom number")));
  EXPECT_EQ(terms[60], std::pair(short(581), QStringLiteral("custom text")));
  EXPECT_EQ(terms.back(), std::pair(short(584), QStringLiteral("custom number")));
}

TEST_F(CustomDescriptions, EveryTermWithoutADescriptionGetsItsDefaultWithItsKeyFormat) {
  {
    // The inner block ends the QSettings object, which writes its values to disk before the
    // defaults are set.
    QSettings file(ControlFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("section630/description"), QStringLiteral("category"));
    file.setValue(QStringLiteral("keyformat586/width"), 12);
    file.setValue(QStringLiteral("keyformat586/capitals"), true);
  }
  SetCustomDescriptionDefaults();
  for (const auto& [code, text] : qzCustomDescriptionDefaults()) {
    if (code == 630) continue;
    EXPECT_EQ(Section(code).description, text) << code;
  }
  EXPECT_EQ(Section(630).description, "category");
  // Section 607 had nothing stored, so 25 and 1 are defaults; 586 lacked only its description and
  // keeps its stored width and capitals.
  EXPECT_EQ(Section(607).width, 25);
  EXPECT_EQ(Section(607).type, 1);
  EXPECT_EQ(Section(586).width, 12);
  EXPECT_TRUE(Section(586).capitals);
}

TEST_F(CustomDescriptions, AControlFileThatHasThemAllIsNotWrittenAgain) {
  SetCustomDescriptionDefaults();
  ASSERT_TRUE(QFileInfo::exists(ControlFile()));
  // Dated back a minute: a write now would show.
  const QDateTime before = QFileInfo(ControlFile()).lastModified().addSecs(-60);
  {
    // Qt changes a file's time only through an open file; opening it read-only leaves the content
    // alone.
    QFile file(ControlFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(before, QFileDevice::FileModificationTime));
  }
  SetCustomDescriptionDefaults();
  EXPECT_EQ(QFileInfo(ControlFile()).lastModified(), before);
}

TEST_F(CustomDescriptions, NothingHappensWithoutAControlFileToOpen) {
  vyPath::SetDataFolder(QDir(folder_).filePath(QStringLiteral("no-such-folder")));
  SetCustomDescriptionDefaults();
  EXPECT_EQ(xc_open_control_file(1), kControlFileNotOpened);
  EXPECT_FALSE(QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("no-such-folder/control.xcf"))));
}

}  // namespace
