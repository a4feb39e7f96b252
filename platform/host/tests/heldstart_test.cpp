// The steps of a start that meet a data file another program holds: they
// wait for it once in all, at the wait's real length; a step that fails for
// the hold stops a start without a display, saying which file whose program
// holds, and with one, the step runs again once the window saw the file
// free.

#include "host/heldstart.h"

#include "heldcompany.h"

#include "suite/datafolder.h"
#include "suite/folderfile.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

using heldstarttest::HeldCompany;

// A step that opens the master file, and goes on whether it could or not.
bool OpensTheMasterFile(const QString& folder) {
  vysuite::FolderDataFile file;
  (void)file.OpenIn(folder, QStringLiteral("QZM"), false);
  return true;
}

TEST(HeldStart, ItsStepsWaitForAHeldFileOnceInAllAndAStepItStopsEndsAStartWithoutADisplay) {
  const vytest::RealBusyWait wait;  // at its real length: two steps that each waited it would take twice as long
  const HeldCompany company;
  ASSERT_TRUE(company.made) << company.error.toStdString();
  const vytest::OtherProgramsHold held(company.master, vytest::Hold::Exclusive);
  ASSERT_TRUE(held.Holds());
  heldstart::Start start(company.folder, false);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(start.Run([&] { return OpensTheMasterFile(company.folder); }), heldstart::StepEnd::Done);
  EXPECT_EQ(start.Run([&] { return OpensTheMasterFile(company.folder); }), heldstart::StepEnd::Done);
  const qint64 took = clock.elapsed();
  EXPECT_GE(took, kVyioBusyWaitMs) << "the steps did not wait";
  EXPECT_LT(took, 2 * kVyioBusyWaitMs) << "each step waited anew";
  EXPECT_EQ(start.Run([] { return false; }), heldstart::StepEnd::Stopped);
}

// With a display, a step the hold stops runs again once the window saw the
// file free: here the other program lets go as the window shows.
TEST(HeldStart, AStepAHeldFileStoppedRunsAgainOnceTheWindowSawTheFileFree) {
  const vytest::NoBusyWait wait;
  const HeldCompany company;
  ASSERT_TRUE(company.made) << company.error.toStdString();
  auto held = std::make_unique<vytest::OtherProgramsHold>(company.master, vytest::Hold::Exclusive);
  ASSERT_TRUE(held->Holds());
  QTimer::singleShot(0, [&held] { held.reset(); });  // runs in the window's event loop
  heldstart::Start start(company.folder, true);
  EXPECT_EQ(start.Run([&] { return heldstarttest::TheMasterFileOpens(company.folder); }), heldstart::StepEnd::Done);
  EXPECT_FALSE(held) << "the step went through while the file was held";
}

// A job-cost file another program holds is there: a start that fails on
// it says that the file cannot be opened, and that it is busy, never that
// they could not be made, which would send the person looking for a file
// that is missing.
TEST(HeldStart, AHeldJobCostFileIsSaidNotToOpenNeverNotToBeMade) {
  const vytest::NoBusyWait wait;
  const HeldCompany company;
  ASSERT_TRUE(company.made) << company.error.toStdString();
  const QString jobCost = QDir(company.folder).filePath(QStringLiteral("jobcost.jcm"));
  const vytest::OtherProgramsHold held(jobCost, vytest::Hold::Exclusive);
  ASSERT_TRUE(held.Holds());
  QString error;
  EXPECT_EQ(vysuite::EnsureDataFolder(company.folder, &error), QString());
  vyPath::SetDataFolder(QString());
  EXPECT_TRUE(error.startsWith(QStringLiteral("The data file jobcost.jcm cannot be opened: the data file \"%1\" is busy")
                                   .arg(jobCost)))
      << error.toStdString();
}

}  // namespace
