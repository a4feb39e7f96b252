// The control file of a data folder: section definitions read, put and
// written; what the calls answer with no control file open.

#include "testfiles.h"
#include "testsupport/ordinaryusers.h"
#include "vycommon/controlfile.h"
#include "vycommon/filestamp.h"
#include "vycommon/settingsfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace vytestfiles;

namespace {

VYTEST_ACT(KeepsSectionDefinitionsOnlyWhenWritten) {
  DataFolder folder;
  ASSERT_EQ(xc_open_control_file(1), 0);
  xc_section_def def;
  ASSERT_EQ(xc_get_section_def(607, 0, def), 0);
  EXPECT_TRUE(def.description.isEmpty());
  def.description = QStringLiteral("revision");
  def.width = 25;
  def.capitals = true;
  ASSERT_EQ(xc_put_section_def(607, 0, def), 0);
  ASSERT_EQ(xc_put_section_def(612, 0, def), 0);
  ASSERT_EQ(xc_write_control_file(), 0);
  def.description = QStringLiteral("not written");
  ASSERT_EQ(xc_put_section_def(612, 0, def), 0);
  ASSERT_EQ(xc_close_control_file(), 0);

  ASSERT_EQ(xc_open_control_file(0), 0);
  xc_section_def read;
  ASSERT_EQ(xc_get_section_def(607, 0, read), 0);
  EXPECT_EQ(read.description, "revision");
  EXPECT_EQ(read.width, 25);
  EXPECT_TRUE(read.capitals);
  ASSERT_EQ(xc_get_section_def(612, 0, read), 0);
  EXPECT_EQ(read.description, "revision");
  EXPECT_EQ(xc_write_control_file(), kControlFileNotOpen);  // opened to be read
  ASSERT_EQ(xc_close_control_file(), 0);
}

// In a process of its own, which the test ends when it overruns: a write
// that waited for ever on a lock would fail the test, not hang it.
TEST(ControlFile, SectionDefinitionsAreKeptOnlyWhenWritten) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "KeepsSectionDefinitionsOnlyWhenWritten"));
}

TEST(ControlFile, WithNoControlFileOpenTheCallsAnswer15) {
  xc_section_def def;
  EXPECT_EQ(xc_close_control_file(), kControlFileNotOpen);
  EXPECT_EQ(xc_get_section_def(607, 0, def), kControlFileNotOpen);
  EXPECT_EQ(xc_put_section_def(607, 0, def), kControlFileNotOpen);
  EXPECT_EQ(xc_write_control_file(), kControlFileNotOpen);
}

TEST(ControlFile, ACodeWithoutAKeyFormatIsPlainTextOf25Characters) {
  DataFolder folder;
  EXPECT_EQ(xk_width(460), 25);
  EXPECT_EQ(xk_type(460), 1);
  EXPECT_TRUE(xk_punctuation(460).isEmpty());
  EXPECT_FALSE(xk_capitals(460));
  EXPECT_FALSE(xk_right_justify(460));
}

TEST(ControlFile, AFolderKeepsOneIdentityAndItsCompanyName) {
  QString firstGuid;
  {
    DataFolder folder;
    QSettings(QDir(folder.Path()).filePath(QStringLiteral("control.xcf")), QSettings::IniFormat)
        .setValue(QStringLiteral("control/companyname"), QStringLiteral("Harbour & Sons"));
    xc_control_def def;
    ASSERT_EQ(xc_get_control_def(def), 0);
    EXPECT_EQ(def.companyName, "Harbour & Sons");
    EXPECT_FALSE(QUuid::fromString(def.dataFolderGUID).isNull()) << def.dataFolderGUID.toStdString();
    EXPECT_TRUE(def.dataFolderGUID.startsWith(u'{'));
    xc_control_def again;
    ASSERT_EQ(xc_get_control_def(again), 0);
    EXPECT_EQ(again.dataFolderGUID, def.dataFolderGUID);
    firstGuid = def.dataFolderGUID;
  }
  DataFolder other;
  xc_control_def def;
  ASSERT_EQ(xc_get_control_def(def), 0);
  EXPECT_TRUE(def.companyName.isEmpty());
  EXPECT_NE(def.dataFolderGUID, firstGuid);
}

TEST(ControlFile, TheControlDefinitionLeavesTheSectionsAlone) {
  DataFolder folder;
  ASSERT_EQ(xc_open_control_file(1), 0);
  xc_section_def def;
  def.description = QStringLiteral("revision");
  ASSERT_EQ(xc_put_section_def(607, 0, def), 0);
  ASSERT_EQ(xc_write_control_file(), 0);
  xc_control_def control;
  ASSERT_EQ(xc_get_control_def(control), 0);
  ASSERT_EQ(xc_get_section_def(607, 0, def), 0);
  EXPECT_EQ(def.description, "revision");
  ASSERT_EQ(xc_close_control_file(), 0);
  ASSERT_EQ(xc_open_control_file(0), 0);
  ASSERT_EQ(xc_get_section_def(607, 0, def), 0);
  EXPECT_EQ(def.description, "revision");
  ASSERT_EQ(xc_close_control_file(), 0);
}

}  // namespace

TEST(ControlFile, KeyFieldsAreFormattedAndUnformattedByTheirCodesFormat) {
  DataFolder folder;
  QSettings control(QDir(folder.Path()).filePath(QStringLiteral("control.xcf")), QSettings::IniFormat);
  control.setValue(QStringLiteral("keyformat16/width"), 12);
  control.setValue(QStringLiteral("keyformat16/capitals"), true);
  control.setValue(QStringLiteral("keyformat16/punctuation"), QStringLiteral("##-###-####"));
  control.sync();
  struct Case {
    QString stored;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"ab123", "AB-123"},                     // a short key stops where it ends
      {"ab1234567", "AB-123-4567"},
      {"ab12345678xy", "AB-123-45678XY"},      // past the mask: as stored
      {"", ""},
  };
  for (const Case& test : cases) {
    QString shown = QStringLiteral("untouched");
    EXPECT_EQ(xk_format_field(16, 0, test.stored, shown), 0);
    EXPECT_EQ(shown, test.shown) << test.stored.toStdString();
    QString stored;
    EXPECT_EQ(xk_unformat_field(16, 0, test.shown, stored), 0);
    EXPECT_EQ(stored, test.stored.toUpper());
  }
  // Longer than the width: refused, and the out value is left alone.
  QString out = QStringLiteral("untouched");
  EXPECT_EQ(xk_format_field(16, 0, QStringLiteral("ABCDEFGHIJKLM"), out), kKeyFieldTooLong);
  EXPECT_EQ(xk_unformat_field(16, 0, QStringLiteral("AB-CDE-FGHI-JKLM"), out), kKeyFieldTooLong);
  EXPECT_EQ(out, "untouched");
  // A code without a format of its own keeps the text, blanks trimmed.
  EXPECT_EQ(xk_unformat_field(303, 0, QStringLiteral(" c-12 "), out), 0);
  EXPECT_EQ(out, "c-12");
}

// "ab1234" as the key format of code 16 shows it.
QString ShownKey() {
  QString text;
  return xk_format_field(16, 0, QStringLiteral("ab1234"), text) == 0 ? text : QStringLiteral("too long");
}

// Waits until `done` holds, at most as long as a file's times take to
// settle many times over.  It sleeps between looks: what it waits for comes
// with time (a file's times settling, the next look at the key formats),
// and a look every few milliseconds still formats keys many times within
// the recheck time, while a loop that only yields burns a core the whole
// second a file's times take to settle.
bool Eventually(const std::function<bool()>& done) {
  constexpr unsigned long kBetweenLooksMs = 5;
  const QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(kBetweenLooksMs);
  }
  return true;
}

// A control file made, changed again before its times settle, and removed
// by another writer: each change is seen (within the recheck time of the
// key formats, however often keys are formatted meanwhile).
TEST(ControlFile, AKeyFormatChangedByAnotherWriterIsReadAgain) {
  DataFolder folder;
  const QString path = QDir(folder.Path()).filePath(QStringLiteral("control.xcf"));
  EXPECT_EQ(ShownKey(), "ab1234");  // no control file: plain text
  struct Step {
    QString punctuation;  // empty: the format is taken out again
    QString shown;
  };
  const std::vector<Step> steps = {{"##-####", "AB-1234"}, {"", "ab1234"}, {"####-##", "AB12-34"}};
  for (const Step& step : steps) {
    QSettings control(path, QSettings::IniFormat);  // as another process writes it
    if (step.punctuation.isEmpty()) {
      control.remove(QStringLiteral("keyformat16"));
    } else {
      control.setValue(QStringLiteral("keyformat16/capitals"), true);
      control.setValue(QStringLiteral("keyformat16/width"), 8);
      control.setValue(QStringLiteral("keyformat16/punctuation"), step.punctuation);
    }
    control.sync();
    EXPECT_TRUE(Eventually([&step] { return ShownKey() == step.shown; })) << step.punctuation.toStdString();
    EXPECT_EQ(xk_capitals(16), !step.punctuation.isEmpty());
    EXPECT_EQ(xk_width(16), step.punctuation.isEmpty() ? 25 : 8);
  }
  // The file removed while it holds a format: the code is plain text again.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_TRUE(Eventually([] { return xk_width(16) == 25 && ShownKey() == "ab1234"; }));
}

// The test's clock of the recheck of the key formats: it moves only when
// the test moves it.
std::chrono::steady_clock::time_point gTestNow;
std::chrono::steady_clock::time_point TestNow() { return gTestNow; }

// How soon another program's change of a key format is seen, told on a
// clock of the test's (so that a loaded machine makes no difference): once
// a tenth of a second has passed since the last look, however often keys
// are formatted meanwhile.
TEST(ControlFile, AKeyFormatChangedByAnotherProgramIsSeenATenthOfASecondAfterTheLastLook) {
  constexpr std::chrono::milliseconds kSeenWithin{100};
  DataFolder folder;
  gTestNow = std::chrono::steady_clock::now();
  xk_set_clock_for_tests(&TestNow);
  const auto steadyClockAgain = qScopeGuard([] { xk_set_clock_for_tests(nullptr); });
  EXPECT_EQ(ShownKey(), "ab1234");  // looked at now: no control file
  {
    const auto control = vyioSettingsFiles::Open(QDir(folder.Path()).filePath(QStringLiteral("control.xcf")),
                                                  vyioSettingsFiles::Use::Write);
    ASSERT_TRUE(control);
    control->setValue(QStringLiteral("keyformat16/capitals"), true);
    control->setValue(QStringLiteral("keyformat16/punctuation"), QStringLiteral("##-####"));
    ASSERT_TRUE(control->Save());
  }
  // Keys formatted before then (whatever they show) put off no look.
  gTestNow += kSeenWithin / 2;
  (void)ShownKey();
  gTestNow += kSeenWithin / 2;
  EXPECT_EQ(ShownKey(), "AB-1234");
}

// Key formats are not read at each call; a change by another writer is
// still seen, after the control file has been left alone for a while too,
// and a change this process writes at once.
TEST(ControlFile, ASettledControlFileChangedByAnotherWriterOrThisProcessIsReadAgain) {
  DataFolder folder;
  const QString path = QDir(folder.Path()).filePath(QStringLiteral("control.xcf"));
  const auto settled = [](const QString& file) { return [file] { return vyioFileStamp::Of(file).known; }; };
  const auto writeAsAnotherProcess = [&path](const QString& punctuation) {
    QSettings control(path, QSettings::IniFormat);
    control.setValue(QStringLiteral("keyformat16/punctuation"), punctuation);
    control.sync();
  };
  ASSERT_TRUE(Eventually(settled(folder.Path())));
  EXPECT_EQ(ShownKey(), "ab1234");  // no control file yet
  writeAsAnotherProcess(QStringLiteral("##-####"));
  EXPECT_TRUE(Eventually([] { return ShownKey() == "ab-1234"; }));
  ASSERT_TRUE(Eventually(settled(path)));
  EXPECT_EQ(ShownKey(), "ab-1234");
  writeAsAnotherProcess(QStringLiteral("####-##"));
  EXPECT_TRUE(Eventually([] { return ShownKey() == "ab12-34"; }));

  xcf_handle handle = nullptr;
  ASSERT_EQ(xcf_init_handle(&handle), 0);
  ASSERT_EQ(xcf_open(handle, folder.Path(), 1, 1), 0);
  xk_key_format format;
  format.punctuation = QStringLiteral("#-#####");
  ASSERT_EQ(xcf_info_put_key_format(handle, 16, format), 0);
  ASSERT_TRUE(Eventually(settled(path)));
  EXPECT_EQ(ShownKey(), "ab12-34");
  ASSERT_EQ(xcf_write(handle), 0);  // this process: seen at once
  EXPECT_EQ(ShownKey(), "a-b1234");
  ASSERT_EQ(xcf_term_handle(&handle), 0);
}

TEST(ControlFile, AHandleChangesTheCustomDescriptionsOfTheFolderItNames) {
  DataFolder process;
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());

  xcf_handle handle = nullptr;
  ASSERT_EQ(xcf_init_handle(&handle), 0);
  ASSERT_NE(handle, nullptr);
  xc_section_def def;
  EXPECT_EQ(xcf_info_get_section(handle, 536, 0, def), kControlFileNotOpen);  // nothing open yet
  ASSERT_EQ(xcf_open(handle, other.path(), 1, 1), 0);
  ASSERT_EQ(xcf_info_get_section(handle, 536, 0, def), 0);
  EXPECT_TRUE(def.description.isEmpty());
  def.description = QStringLiteral("potential");
  def.width = 25;
  ASSERT_EQ(xcf_info_put_section(handle, 536, 0, def), 0);
  ASSERT_EQ(xcf_write(handle), 0);
  ASSERT_EQ(xcf_close(handle), 0);
  EXPECT_EQ(xcf_write(handle), kControlFileNotOpen);

  // Read back through a second handle; the process's own file is untouched.
  xcf_handle reader = nullptr;
  ASSERT_EQ(xcf_init_handle(&reader), 0);
  ASSERT_EQ(xcf_open(reader, other.path(), 0, 1), 0);
  xc_section_def read;
  ASSERT_EQ(xcf_info_get_section(reader, 536, 0, read), 0);
  EXPECT_EQ(read.description, "potential");
  EXPECT_EQ(read.width, 25);
  EXPECT_EQ(xcf_write(reader), kControlFileNotOpen);  // opened to be read only
  ASSERT_EQ(xcf_term_handle(&reader), 0);
  EXPECT_EQ(reader, nullptr);
  ASSERT_EQ(xc_open_control_file(0), 0);
  ASSERT_EQ(xc_get_section_def(536, 0, read), 0);
  EXPECT_TRUE(read.description.isEmpty());
  ASSERT_EQ(xc_close_control_file(), 0);

  EXPECT_EQ(xcf_open(handle, QDir(other.path()).filePath(QStringLiteral("missing")), 1, 1), kControlFileNotOpened);
  EXPECT_EQ(xcf_open(nullptr, other.path(), 1, 1), kControlFileNotOpen);
  ASSERT_EQ(xcf_term_handle(&handle), 0);
  EXPECT_EQ(xcf_term_handle(&handle), kControlFileNotOpen);
}

TEST(ControlFile, AFileKindLivesInTheDataFolderUnlessItsFileControlNamesAnother) {
  DataFolder folder;
  xc_file_control_def def;
  ASSERT_EQ(xc_get_file_control_def(QStringLiteral("QZD"), def), 0);
  EXPECT_EQ(QDir(def.folder), QDir(folder.Path()));

  QTemporaryDir reports;
  {
    QSettings control(QDir(folder.Path()).filePath(QStringLiteral("control.xcf")), QSettings::IniFormat);
    control.setValue(QStringLiteral("filecontrolRPT/folder"), reports.path());
  }
  ASSERT_EQ(xc_get_file_control_def(QStringLiteral("rpt"), def), 0);
  EXPECT_EQ(def.folder, reports.path());
  ASSERT_EQ(xc_get_file_control_def(QStringLiteral("QZM"), def), 0);
  EXPECT_EQ(QDir(def.folder), QDir(folder.Path()));
}
