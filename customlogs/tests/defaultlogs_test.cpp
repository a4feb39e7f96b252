// The build's maker of the default custom logs leaves nothing behind in the
// temporary folder, also where no runtime folder is named (a build without a
// desktop login).
#include "testsupport/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(DefaultLogs, TheirMakingLeavesNothingInTheTemporaryFolder) {
  const QString temp = vytest::MakeTestFolder(QStringLiteral("temp of the default logs"));
  const QString made = vytest::MakeTestFolder(QStringLiteral("default logs"));
  QProcess maker;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  environment.insert(QStringLiteral("TMPDIR"), temp);
  // As the build runs it.
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  maker.setProcessEnvironment(environment);
  maker.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("tallykit_defaultlogs")), {made});
  ASSERT_TRUE(maker.waitForFinished(120000));
  EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
  EXPECT_TRUE(QFileInfo(QDir(made).filePath(QStringLiteral("QZL.DCT"))).isFile());
  EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

}  // namespace
