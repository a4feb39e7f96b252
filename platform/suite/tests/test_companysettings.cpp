// The company settings in the suite's store, read while another process
// writes them: each read finds the settings of one write, every field of
// it, never some fields of one write and some of another.

#include "suite/companysettings.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

// Named, as the files of a unity build share their anonymous namespace.
namespace companysettingstest {

// The job-cost settings of edition 0 or 1: every field differs between them.
vysuite::JobCostSettings JobCostEdition(int edition) {
  vysuite::JobCostSettings settings;
  const bool second = edition == 1;
  settings.categoryUsage = second ? 1 : 2;
  settings.extrasTracking = second ? 2 : 1;
  settings.trackLaborUnits = settings.trackMaterialUnits = settings.trackSubcontractUnits = second;
  settings.trackEquipmentUnits = settings.trackOverheadUnits = settings.trackOtherUnits = second;
  settings.prohibitClosedJobs = second;
  return settings;
}

auto FieldsOf(const vysuite::JobCostSettings& s) {
  return std::make_tuple(s.categoryUsage, s.extrasTracking, s.trackLaborUnits, s.trackMaterialUnits,
                         s.trackSubcontractUnits, s.trackEquipmentUnits, s.trackOverheadUnits, s.trackOtherUnits,
                         s.prohibitClosedJobs);
}

// The edition the settings are (0 or 1); -1 for a mix of both.
int EditionOf(const vysuite::JobCostSettings& settings) {
  for (int edition : {0, 1})
    if (FieldsOf(settings) == FieldsOf(JobCostEdition(edition))) return edition;
  return -1;
}

// Another process writes the two editions in turn until the test is done.
VYTEST_ACT(WritesTheJobCostEditionsInTurn) {
  const QString folder = vytest::ActValue("folder");
  for (int write = 1; !QFileInfo::exists(vytest::ActValue("done")); ++write)
    ASSERT_TRUE(JobCostEdition(write % 2).Write(folder));
}

TEST(CompanySettings, ReadBesideAnotherProcessWritingThemTheyAreOneWriteWhole) {
  constexpr int kChangesSeen = 20;
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  ASSERT_TRUE(JobCostEdition(0).Write(folder));
  const QString done = QDir(folder).filePath(QStringLiteral("done"));
  ::testing::AssertionResult writer = ::testing::AssertionSuccess();
  std::thread writing([&] {
    writer = vytest::PassesAs(std::nullopt, "WritesTheJobCostEditionsInTurn", {{"folder", folder}, {"done", done}});
  });
  int changes = 0;
  int mixed = 0;
  int last = 0;
  // Bounds a writer that never starts; the reads end once they saw it work.
  const QDeadlineTimer patience(120000);
  while (changes < kChangesSeen && !patience.hasExpired()) {
    const int edition = EditionOf(vysuite::JobCostSettings::Read(folder));
    if (edition < 0) ++mixed;
    if (edition >= 0 && edition != last) ++changes;
    if (edition >= 0) last = edition;
    if (changes == 0) QThread::msleep(5);  // the writer is starting
  }
  QFile doneMark(done);
  EXPECT_TRUE(doneMark.open(QIODevice::WriteOnly));
  writing.join();
  EXPECT_TRUE(writer);
  EXPECT_EQ(changes, kChangesSeen) << "the other process's writes were not seen";
  EXPECT_EQ(mixed, 0) << "reads that found fields of two writes";
}

}  // namespace companysettingstest
