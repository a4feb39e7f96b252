// The window a new dialog belongs to when its caller names none: the one
// the person works in, also in the moment after a dialog over it closed,
// when the window system has made no window active yet; a dialog run
// without a parent and a box without an owner open over it.
#include "mfc/afxdlg.h"
#include "mfc/afxwin.h"
#include "mfc/dialogowner.h"
#include "mfc/dlgtemplate.h"
#include "mfc/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Shows `window` and waits until it is the application's active window.
bool ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

// The moment after a window closed, before the window system made another
// one active (as under a window manager, until it has given the keyboard
// to the next window).
void NoWindowActiveYet() { QApplication::setActiveWindow(nullptr); }

class DialogOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    vyFollowActivations();  // as the framework's windows start it
    ASSERT_TRUE(ShowActive(desktop_));
    ASSERT_TRUE(ShowActive(worked_));
  }
  QWidget desktop_;  // shown and active first
  QWidget worked_;   // the window the person works in
};

TEST_F(DialogOwner, IsTheWindowThePersonWorksInAlsoJustAfterADialogOverItClosed) {
  struct Case {
    const char* when;
    // Brings the windows to the moment asked about (the windows it makes go
    // into `made`); the owner expected.
    std::function<QWidget*(QWidget& worked, std::vector<std::unique_ptr<QWidget>>& made)> arrange;
  } const cases[] = {
      {"the window is active", [](QWidget& worked, auto&) { return &worked; }},
      {"a dialog over it has just closed",
       [](QWidget& worked, auto& made) {
         made.push_back(std::make_unique<QDialog>(&worked));
         EXPECT_TRUE(ShowActive(*made.back()));
         made.back()->hide();
         NoWindowActiveYet();
         return &worked;
       }},
      {"a window it opened is active", [](QWidget& worked, auto& made) {
         made.push_back(std::make_unique<QDialog>(&worked));
         EXPECT_TRUE(ShowActive(*made.back()));
         return made.back().get();
       }},
      {"a modal window is up over it",
       [](QWidget& worked, auto& made) {
         made.push_back(std::make_unique<QDialog>(&worked));
         made.back()->setWindowModality(Qt::ApplicationModal);
         made.back()->show();
         NoWindowActiveYet();
         return made.back().get();
       }},
      {"no window is shown (the last case)",
       [this](QWidget& worked, auto&) -> QWidget* {
         worked.hide();
         desktop_.hide();
         NoWindowActiveYet();
         return nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    ASSERT_TRUE(ShowActive(worked_));
    std::vector<std::unique_ptr<QWidget>> made;
    QWidget* const expected = c.arrange(worked_, made);
    EXPECT_EQ(vyDialogOwner(), expected);
  }
}

// Runs `open` (which returns once the modal window it opens closed) and
// notes the window that modal window opened over; it is closed at once.
QWidget* OpenedOver(const std::function<void()>& open) {
  QPointer<QWidget> over;
  QTimer::singleShot(0, [&over] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    over = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
    qobject_cast<QDialog*>(modal)->reject();
  });
  open();
  return over;
}

TEST_F(DialogOwner, ADialogWithoutAParentAndABoxWithoutAnOwnerOpenOverIt) {
  vyDialogTemplate empty;
  empty.size = QSize(100, 50);
  const struct {
    const char* what;
    std::function<void()> open;
  } cases[] = {
      {"a dialog", [&empty] {
         CDialog dialog(0, nullptr);
         dialog.InitModalIndirect(empty);
         (void)dialog.DoModal();
       }},
      {"a box", [] { (void)MessageBoxW(nullptr, QStringLiteral("Saved."), QStringLiteral("Test"), MB_OK); }},
      {"a framework box", [] { (void)AfxMessageBox(QStringLiteral("Saved.")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ShowActive(worked_));
    NoWindowActiveYet();
    EXPECT_EQ(OpenedOver(c.open), &worked_);
  }
}

// A window's first focus, put in it as it starts up, comes on a busy
// machine after the window manager gave the new window the keyboard and
// the person then went to another window: the keyboard stays there.  So
// does a focus that a window the person worked in puts in itself late (as
// a close puts the keys on its Close button once its question was
// answered), after the person went on to another window.  A window that
// has been active since it was shown is still brought back by a focus put
// in it once a dialog over it closed, as a dialog's end puts the keys back
// in its owner.
TEST_F(DialogOwner, AFocusPutInAWindowNotYetActiveLeavesTheKeyboardWhereThePersonWent) {
  QWidget started;
  auto* first = new QLineEdit(&started);
  auto* second = new QLineEdit(&started);
  started.show();            // the window manager's activation is on its way
  worked_.activateWindow();  // and the person's click on another window after it
  CWnd::FromHandle(first)->SetFocus();
  QCoreApplication::processEvents();  // the window system's news, in the order it came
  EXPECT_EQ(QApplication::activeWindow(), &worked_);
  EXPECT_EQ(started.focusWidget(), first) << "the focus waits in the window for its activation";

  ASSERT_TRUE(ShowActive(started));
  ASSERT_TRUE(ShowActive(worked_));  // the person went on
  CWnd::FromHandle(second)->SetFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &worked_) << "a focus put late in the window left took the keyboard back";
  EXPECT_EQ(started.focusWidget(), second) << "the focus waits in the window for the person's return";

  ASSERT_TRUE(ShowActive(started));
  {
    QDialog dialog(&started);
    ASSERT_TRUE(ShowActive(dialog));
  }
  NoWindowActiveYet();
  CWnd::FromHandle(first)->SetFocus();
  EXPECT_TRUE(QTest::qWaitFor([&started] { return QApplication::activeWindow() == &started; }))
      << "a window active since it was shown comes back with a focus put in it once a dialog over it closed";
}

}  // namespace
