// The host program itself on an X server, where what its own main() does
// and how it ends count: a paste from an empty clipboard in a task's text
// box leaves it running (its main() guards every editor's paste), and the X
// server going away under its desktop, as when a person logs out, ends it
// with the lost display's exit status, without a crash.

#include "hostonx.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using hosttest::HostOnX;
using hosttest::XKey;

const QString kDesktop = QStringLiteral("Corvell (QZ)");
const QString kEntryForm = QStringLiteral("Correspondence Log - Entry Form");

QStringList OnAFolderOfItsOwn() {
  return {QStringLiteral("--data-folder"), vytest::MakeTestFolder(QStringLiteral("host-data"))};
}

// The host on the test's own X server, whose window manager gives the
// keyboard to a window as it opens.
TEST(HostOnX, APasteFromAnEmptyClipboardInATextBoxOfATaskChangesNothingAndTheHostRunsOn) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  HostOnX host(qEnvironmentVariable("DISPLAY"), OnAFolderOfItsOwn());
  ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << "the keyboard is on \"" << host.KeyboardWindowTitle().toStdString()
                                                << "\"";
  // The task list starts on its first task; the third is the entry form.
  host.Key(XKey::Down);
  host.Key(XKey::Down);
  host.Key(XKey::Return);
  ASSERT_TRUE(host.WaitForKeyboardOn(kEntryForm)) << "the keyboard is on \"" << host.KeyboardWindowTitle().toStdString()
                                                  << "\"";
  // From the job field past From, To and Cc to the subject, a text box.
  for (int field = 0; field < 4; ++field) host.Key(XKey::Tab);
  // Nobody owns the clipboard, and a copy with nothing selected copies
  // nothing; then both paste keys.
  host.Key(XKey::C, hosttest::kControl);
  host.Key(XKey::V, hosttest::kControl);
  host.Key(XKey::Insert, hosttest::kShift);
  // The unchanged form closes on Escape, and the desktop has the keyboard again.
  host.Key(XKey::Escape);
  EXPECT_TRUE(host.WaitForKeyboardOn(kDesktop)) << "the keyboard is on \"" << host.KeyboardWindowTitle().toStdString()
                                                << "\"";
  host.Key(XKey::Q, hosttest::kControl);
  const HostOnX::End end = host.WaitForEnd();
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.crashed) << end.errors.toStdString();
  EXPECT_EQ(end.exitCode, 0) << end.errors.toStdString();
  EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
}

TEST(HostOnX, TheDisplayGoingAwayUnderTheDesktopEndsTheHostWithItsStatusAndNoCrash) {
  hosttest::OwnXServer server;
  ASSERT_FALSE(server.Display().isEmpty()) << server.Error().toStdString();
  HostOnX host(server.Display(), OnAFolderOfItsOwn());
  ASSERT_TRUE(host.WaitForWindow(kDesktop));
  server.End();
  const HostOnX::End end = host.WaitForEnd();
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.crashed) << end.errors.toStdString();
  EXPECT_EQ(end.exitCode, 1) << end.errors.toStdString();  // Qt's own for a lost X server
  EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
}

}  // namespace
