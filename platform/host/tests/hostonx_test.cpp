// The host program itself on an X server, where what its own main() does
// and how it ends count: a paste from an empty clipboard in a task's text
// box leaves it running (its main() guards every editor's paste), and the X
// server going away under its desktop, as when a person logs out, ends it
// with the lost display's exit status, without a crash; and what a member
// of a group puts in the way of a company's files refuses the start in a
// box, where it would have kept the start from ever showing a window.

#include "hostonx.h"

#include "hostrun.h"
#include "testsupport/testenv.h"
#include "vycommon/upgraderun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <functional>
#include <sys/stat.h>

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

// A start the host refuses is seen where the person who started it looks:
// a box says why (titled as the program) before the host ends with status
// 3, and the reason is on its standard error as well.  A person who starts
// the program from a menu has no terminal to read.  Here a data folder of
// an earlier version, which the start would bring up to date, has a link at
// the name of its master file's journal: the start refuses it before it
// opens a file.
TEST(HostOnX, ARefusedStartIsShownInABoxBeforeTheHostEnds) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const QString folder = vytest::MakeTestFolder(QStringLiteral("refused-data"));
  const HostRun made = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false);
  ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
  ASSERT_TRUE(x_set_folder_data_version(folder, x_data_version{9, 0, 0, 0}));
  const QString journal = QDir(folder).filePath(QStringLiteral("master.qzm-journal"));
  QFile::remove(journal);
  ASSERT_TRUE(QFile::link(QDir(vytest::MakeTestFolder(QStringLiteral("elsewhere"))).filePath("letter.txt"), journal));

  HostOnX host(qEnvironmentVariable("DISPLAY"), {QStringLiteral("--data-folder"), folder});
  ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << "no box; the keyboard is on \""
                                                << host.KeyboardWindowTitle().toStdString() << "\"";
  host.Key(XKey::Return);  // the box's OK
  const HostOnX::End end = host.WaitForEnd();
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.crashed) << end.errors.toStdString();
  EXPECT_EQ(end.exitCode, 3) << end.errors.toStdString();
  EXPECT_TRUE(end.errors.contains(QStringLiteral("\"%1\" stands in its way").arg(journal)))
      << end.errors.toStdString();
  EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
}

// Something at a name that the start opens, where a member of the group
// put it: a named pipe at the master file's journal, which the desktop's
// first open of the master file waited on for ever with no window shown,
// and a folder at the suite's store, which ended the start with "could
// not be written" and no reason.  The start is refused in a box that says
// what stands where; its OK ends the host with status 3.
TEST(HostOnX, WhatAMemberPutsInTheWayOfTheFilesRefusesTheStartInABox) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const struct {
    const char* name;
    const char* what;
    std::function<bool(const QByteArray&)> plant;
  } cases[] = {
      {"master.qzm-journal", "a named pipe", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0664) == 0; }},
      {"vysuite.ini", "a folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0775) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + c.name);
    const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
    const HostRun made = runHost({QStringLiteral("--list"), QStringLiteral("--data-folder"), folder}, false);
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    const QString path = QDir(folder).filePath(QLatin1String(c.name));
    QFile::remove(path);
    ASSERT_TRUE(c.plant(QFile::encodeName(path)));

    HostOnX host(qEnvironmentVariable("DISPLAY"), {QStringLiteral("--data-folder"), folder});
    ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << "no box; the keyboard is on \""
                                                  << host.KeyboardWindowTitle().toStdString() << "\"";
    host.Key(XKey::Return);  // the box's OK
    const HostOnX::End end = host.WaitForEnd();
    ASSERT_TRUE(end.ended) << "the host runs on: not a box but the desktop had the keyboard";
    EXPECT_FALSE(end.crashed) << end.errors.toStdString();
    EXPECT_EQ(end.exitCode, 3) << end.errors.toStdString();
    EXPECT_TRUE(end.errors.contains(QStringLiteral("\"%1\"").arg(path))) << end.errors.toStdString();
    EXPECT_TRUE(end.errors.contains(QLatin1String(c.what))) << end.errors.toStdString();
    EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
  }
}

}  // namespace
