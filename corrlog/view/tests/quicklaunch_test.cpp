// Quick Launch hands an entry's first link to the desktop's handler, never
// to a shell, refuses programs, and tells the user why an open failed.

#include "corrlog/view/QuickLaunch.h"
#include "mfc/msgbox.h"
#include "mfc/shellexec.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Replaces the desktop's opener with one that records the address, so that a test can see what
// would have been opened without starting a program.
class QuickLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so the files of one case do not get mixed with those of
    // another.
    folder_ = vytest::MakeTestFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The address is recorded before the answer is given, so a refused open still counts in
    // `opened_`. The setter hands back the opener that was in place, kept for TearDown.
    before_ = vySetUrlOpener([this](const QUrl& url) {
      opened_.push_back(url);
      return handled_;
    });
  }
  // The recording opener holds `this`, so it must be taken out before the fixture is destroyed.
  void TearDown() override { vySetUrlOpener(std::move(before_)); }

  QString MakeFile(const char* name, bool executable = false) {
    const QString path = QDir(folder_).filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("drawing");
    file.close();
    // The execute permission is what makes the file a program for these tests; its content is the
    // same as that of a drawing.
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  }

  // Launches the links; the text of the box it showed (empty: none).
  QString Launch(const QStringList& links, bool* opened = nullptr) {
    auto shown = std::make_shared<QString>();
    auto icon = std::make_shared<QMessageBox::Icon>(QMessageBox::NoIcon);
    // Launching does not return while a failure box is open, so a repeating timer answers it from
    // inside the box's own event loop. When no box comes up, the timer ends with this function and
    // touches nothing later.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [shown, icon] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible() || box->objectName() != QStringLiteral("afxMessageBox")) continue;
        *shown = box->text();
        *icon = box->icon();
        vytest::SaveScreenshot(box, QStringLiteral("QuickLaunchFailure.png"));
        box->button(QMessageBox::Ok)->click();
      }
    });
    closer.start(10);
    const bool result = QuickLaunchFirstLink(links, nullptr);
    if (opened) *opened = result;
    if (!shown->isEmpty()) {
      EXPECT_EQ(*icon, QMessageBox::Warning);  // the exclamation icon
    }
    return *shown;
  }

  QString folder_;
  vyUrlOpener before_;
  std::vector<QUrl> opened_;
  // False plays a desktop that has no application for the file.
  bool handled_ = true;
};

TEST_F(QuickLaunchTest, TheFirstLinkGoesToTheDesktopsHandler) {
  const QString drawing = MakeFile("A-101.pdf");
  bool opened = false;
  // Two links go in and one address must come out, the first, with the local path turned into a
  // file address. A web link is passed on as it stands.
  EXPECT_EQ(Launch({drawing, QStringLiteral("https://example.com/second")}, &opened), QString());
  EXPECT_TRUE(opened);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(drawing));
  EXPECT_EQ(Launch({QStringLiteral("https://example.com/harbour")}), QString());
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], QUrl(QStringLiteral("https://example.com/harbour")));
}

TEST_F(QuickLaunchTest, AnEntryWithoutLinksDoesNothing) {
  // Starts as true, so that the false checked below must come from the launch.
  bool opened = true;
  EXPECT_EQ(Launch({}, &opened), QString());
  EXPECT_FALSE(opened);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(QuickLaunchTest, AFailedOpenSaysWhyAndNamesTheLink) {
  const QString missing = QDir(folder_).filePath(QStringLiteral("gone.docx"));
  EXPECT_EQ(Launch({missing}), QStringLiteral("File not found: ") + missing);
  // A missing folder reads the same to the user as a missing file.
  const QString noFolder = QDir(folder_).filePath(QStringLiteral("nowhere/plan.pdf"));
  EXPECT_EQ(Launch({noFolder}), QStringLiteral("File not found: ") + noFolder);
  const QString program = MakeFile("setup.sh", true);
  EXPECT_EQ(Launch({program}), QStringLiteral("Unable to open file: ") + program);  // a program is never run
  // Set only now: the launches before it fail without asking the opener, which the count at the
  // end confirms.
  handled_ = false;
  const QString drawing = MakeFile("A-102.dwg");
  EXPECT_EQ(Launch({drawing}), QStringLiteral("There is no application associated with this file type: ") + drawing);
  EXPECT_EQ(opened_.size(), 1u);  // only the drawing reached the handler
}

TEST(QuickLaunchTextTest, TheReasonFollowsTheShellsAnswer) {
  // Results without a reason of their own, here 0, 1 and 8, fall back to the general "Unable to
  // open file", as does a denied access.
  const std::pair<std::intptr_t, const char*> cases[] = {
      {0, "Unable to open file"}, {1, "Unable to open file"}, {SE_ERR_FNF, "File not found"},
      {SE_ERR_PNF, "File not found"}, {SE_ERR_ACCESSDENIED, "Unable to open file"},
      {SE_ERR_NOASSOC, "There is no application associated with this file type"}, {8, "Unable to open file"}};
  for (const auto& [result, reason] : cases)
    EXPECT_EQ(QuickLaunchFailureText(result, QStringLiteral("a.pdf")), QString::fromLatin1(reason) + ": a.pdf") << result;
}

TEST(ShellExecuteTest, OnlyOpensAndNeverPassesArguments) {
  // A folder that exists, so the two refusals below come from the verb and from the arguments, not
  // from a missing target. No recording opener is installed in this test.
  const QString here = QDir::currentPath();
  EXPECT_EQ(ShellExecute(nullptr, QStringLiteral("print"), here, {}, {}, SW_SHOWNORMAL), SE_ERR_ACCESSDENIED);
  EXPECT_EQ(ShellExecute(nullptr, QStringLiteral("open"), here, QStringLiteral("--all"), {}, SW_SHOWNORMAL),
            SE_ERR_ACCESSDENIED);
  EXPECT_EQ(ShellExecute(nullptr, QStringLiteral("open"), QString(), {}, {}, SW_SHOWNORMAL), SE_ERR_FNF);
}

}  // namespace
