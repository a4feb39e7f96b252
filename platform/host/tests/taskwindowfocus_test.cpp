// A task window a person opened gets the keyboard from the window manager
// as it comes on the screen.  On a busy machine the program comes to its
// own part of the opening late: by then the person may have typed in the
// window and gone back to the desktop, and the keyboard stays where the
// person went.

#include "desktopsession.h"

#include "testsupport/readiness.h"
#include "testsupport/typedahead.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// Named, as the files of a unity build share their unnamed namespace.
namespace taskwindowfocus {
namespace {

using vytest::DesktopSession;
namespace user = vytest::user;

// The shown top-level window titled `title`, as the program holds it now
// (it reads nothing to find it); null when there is none.
QWidget* ShownWindow(const QString& title) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->windowTitle() == title) return window;
  return nullptr;
}

// Notes whether the program has seen a window get the keyboard, before the
// watch began or since.
class KeyboardSeen : public QObject {
 public:
  explicit KeyboardSeen(const QWindow* window)
      : window_(window), seen_(window && QGuiApplication::focusWindow() == window) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](const QWindow* focus) {
      if (window_ && focus == window_) seen_ = true;
    });
  }
  bool Seen() const { return seen_; }

 private:
  QPointer<const QWindow> window_;
  bool seen_;
};

TEST(TaskWindowFocus, AWindowJustOpenedLeavesTheKeyboardWhereThePersonWentBeforeTheProgramCaughtUp) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const struct {
    const char* task;
    const char* kind;
  } cases[] = {
      {"Correspondence Log", "a control's window, framed by the desktop"},
      {"Custom Log Setup", "a component's own window"},
  };
  // The host as a person starts it, as the other sessions of this program
  // are: each test program keeps to one kind of session.
  DesktopSession session{DesktopSession::AsTheHost{}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  vyTaskDesktop& desktop = session.Desktop();
  QWindow* desktopWindow = desktop.MainWindow()->windowHandle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString title = QString::fromLatin1(c.task);
    ASSERT_TRUE(user::ShowActive(desktop.MainWindow()));
    // The program reads nothing from here until the person is back on the
    // desktop: it opens the window and asks for whatever it asks for, the
    // window manager gives the window the keyboard, and the person goes
    // back to the desktop, all before the program sees any of it.  Chosen
    // as a double click chooses it: no key of the choice is left watched
    // for its repeat once the case is over.
    ASSERT_TRUE(desktop.RunTask(vytest::TaskRow(desktop, title)));
    QWidget* window = ShownWindow(title);
    ASSERT_NE(window, nullptr) << "the task opened no window titled \"" << c.task << "\"";
    const KeyboardSeen keyboard(window->windowHandle());
    ASSERT_TRUE(user::WaitAtTheServerForKeyboardOn(window->windowHandle()));
    ASSERT_TRUE(user::GoAtTheServerTo(desktopWindow));
    // The program catches up: it reads that the window had the keyboard,
    // then that the person went back.
    ASSERT_TRUE(user::WaitFor([&keyboard] { return keyboard.Seen(); }));
    EXPECT_TRUE(user::ready::FocusSettledOn(desktopWindow, "the person back on the desktop"))
        << "the window just opened took the keyboard back";
    session.CloseTaskWindows();
  }
}

}  // namespace
}  // namespace taskwindowfocus
