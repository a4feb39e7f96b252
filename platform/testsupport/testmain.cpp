// Every test program starts here.  Before anything else runs, the registry
// root, the user's state folder and the temporary folder are moved into a
// fresh folder of the program's own, so that no test sees the user's
// settings or another test's, and nothing is left when it ends.  The
// application guards its editors' paste and its pop-ups' keyboard as the
// host's does, and has the host's last net for what an event's handling
// throws: a failure that reaches it fails the test (it came through Qt's
// frames, past every guard).

#include "buildpaths.h"
#include "mfc/eventnet.h"
#include "mfc/pasteguard.h"
#include "mfc/popupgrab.h"
#include "readiness.h"
#include "testenv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

// A watch for a window that a test armed ends with the test.
class WatchesEndWithTheirTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { vytest::user::EndWatchesOfTheTest(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("VY_MODULE_PATH")) qputenv("VY_MODULE_PATH", VY_BUILD_COMPONENT_DIR);
  if (qEnvironmentVariableIsEmpty("VY_SOURCE_DIR")) qputenv("VY_SOURCE_DIR", VY_BUILD_SOURCE_DIR);
  const QString root = vytest::TestRoot();
  if (root.isEmpty()) {
    std::fputs("The test program's folder cannot be made (is the folder VY_TEST_ROOTS names writable?).\n", stderr);
    return 1;
  }
  qputenv("VY_REGISTRY_ROOT", QDir(root).filePath("registry").toUtf8());
  qputenv("VY_STATE_DIR", QDir(root).filePath("state").toUtf8());
  qputenv("VY_DATA_ROOT", QDir(root).filePath("data").toUtf8());
  qputenv("HOME", QDir(root).filePath("home").toUtf8());
  // The user's runtime folder (local servers' sockets): the test's own.
  const QString runtime = QDir(root).filePath("runtime");
  QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  // What this program and the programs it starts put in the temporary
  // folder goes with the root, and so do the roots of the runs of itself
  // that it starts, one it killed midway among them.
  const QString temp = QDir(root).filePath("temp");
  QDir().mkdir(temp);
  qputenv("TMPDIR", temp.toUtf8());
  qputenv(vytest::kRootsVariable, root.toUtf8());

  vyEventNetApplication app(argc, argv);
  vySetEventNetWitness([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
  vyInstallPasteGuard();
  vyInstallPopupGrabGuard();
  vytest::user::ready::WatchWindowsShown();
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new WatchesEndWithTheirTest);
  return RUN_ALL_TESTS();
}
