// A start on the host program itself, under a window manager, that meets a
// data file another program holds: a transaction that keeps every other
// reader out (a long write holds a file so) does not end the start; a
// window names the file and whose program holds it, and the desktop comes
// up once the file is free.  Stop in that window ends the start (exit 3),
// and so does a SIGTERM, as at any other time (exit 1).  A read left open,
// or a write begun, keeps no start from coming up.

#include "hostonx.h"

#include "hostrun.h"

#include "testsupport/heldfiles.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>

#include <memory>
#include <string>

// Named, as the files of a unity build share their unnamed namespace.
namespace heldstartonx {
namespace {

using hosttest::HostOnX;
using hosttest::XKey;

const QString kDesktop = QStringLiteral("Corvell (QZ)");

// A user whose default data folder is a company already (an empty one,
// made by a start of its own): the folder of each start of the case.
class Company {
 public:
  Company() : folder_(vytest::MakeTestFolder(QStringLiteral("company"))), env_(QProcessEnvironment::systemEnvironment()) {
    made_ = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder_}, false);
    env_.insert(QStringLiteral("VY_DATA_ROOT"), folder_);
  }
  const HostRun& Made() const { return made_; }
  QString File(const char* name) const { return QDir(folder_).filePath(QString::fromLatin1(name)); }
  const QProcessEnvironment& Env() const { return env_; }

 private:
  QString folder_;
  QProcessEnvironment env_;
  HostRun made_;
};

// The title of the window that waits for `file`, held by `holder`.
QString HeldWindow(const char* file, const vytest::OtherProcessHolds& holder) {
  return QStringLiteral("%1 is held by %2").arg(QString::fromLatin1(file), holder.Words());
}

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Each data file a start opens, held so that no one else may even read it,
// past the start's wait: the line of the wait, then the window, name it and
// whose program holds it (and the start goes no further while it does); let
// go, the desktop comes up.
TEST(HeldStartOnX, AFileHeldPastTheWaitIsNamedWithItsHolderAndTheDesktopComesUpOnceItIsFree) {
  if (!OnX()) GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const Company company;
  ASSERT_EQ(company.Made().exitCode, 0) << company.Made().errors.toStdString();
  for (const char* file : {"master.qzm", "document.qzd", "views.qzv", "addressbook.vab", "jobcost.jcm", "groups.vyio"}) {
    SCOPED_TRACE(file);
    auto held = std::make_unique<vytest::OtherProcessHolds>(company.File(file), vytest::Hold::Exclusive);
    ASSERT_TRUE(held->Holds());
    HostOnX host(qEnvironmentVariable("DISPLAY"), {}, company.Env());
    // While the start waits for it, its line names the file held and whose
    // program holds it.
    EXPECT_TRUE(host.WaitForWindow(
        QStringLiteral("Waiting for %1, which %2 is using").arg(QString::fromLatin1(file), held->Words())));
    const QString window = HeldWindow(file, *held);
    ASSERT_TRUE(host.WaitForKeyboardOn(window)) << KeyboardOn(host);
    EXPECT_FALSE(host.WaitForWindow(kDesktop, 0)) << "the desktop came up while the file was held";
    held.reset();
    EXPECT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
    EXPECT_TRUE(host.WaitUntilGone(window, 0));
    host.Terminate();
    const HostOnX::End end = host.WaitForEnd();
    EXPECT_TRUE(end.ended);
    EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
  }
}

// A read another program left open, or a write it began, on the master
// file: the start reads past it, and the desktop comes up while it holds.
TEST(HeldStartOnX, AReadLeftOpenOrAWriteBegunKeepsNoStartFromComingUp) {
  if (!OnX()) GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const Company company;
  ASSERT_EQ(company.Made().exitCode, 0) << company.Made().errors.toStdString();
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    const vytest::OtherProcessHolds held(company.File("master.qzm"), kind);
    ASSERT_TRUE(held.Holds());
    HostOnX host(qEnvironmentVariable("DISPLAY"), {}, company.Env());
    EXPECT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
    host.Terminate();
    EXPECT_TRUE(host.WaitForEnd().ended);
  }
}

// While the window waits: Stop ends the start with exit 3, saying which
// file held it; a SIGTERM (a logout) ends it as at any other time, with
// exit 1, before the file is free.
TEST(HeldStartOnX, StopOrASigtermWhileTheWindowWaitsEndsTheStart) {
  if (!OnX()) GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const Company company;
  ASSERT_EQ(company.Made().exitCode, 0) << company.Made().errors.toStdString();
  const struct {
    const char* how;
    void (*end)(HostOnX&);
    int exitCode;
  } cases[] = {
      {"Stop", [](HostOnX& host) { host.Key(XKey::Return); }, 3},  // Stop is the window's default
      {"SIGTERM", [](HostOnX& host) { host.Terminate(); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const vytest::OtherProcessHolds held(company.File("jobcost.jcm"), vytest::Hold::Exclusive);
    ASSERT_TRUE(held.Holds());
    HostOnX host(qEnvironmentVariable("DISPLAY"), {}, WithTheShortestBusyWait(company.Env()));
    ASSERT_TRUE(host.WaitForKeyboardOn(HeldWindow("jobcost.jcm", held))) << KeyboardOn(host);
    c.end(host);
    const HostOnX::End end = host.WaitForEnd();
    ASSERT_TRUE(end.ended) << "the start went on; " << KeyboardOn(host);
    EXPECT_FALSE(end.crashed) << end.errors.toStdString();
    EXPECT_EQ(end.exitCode, c.exitCode) << end.errors.toStdString();
    EXPECT_TRUE(end.errors.contains(company.File("jobcost.jcm"))) << end.errors.toStdString();
    EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
  }
}

}  // namespace
}  // namespace heldstartonx
