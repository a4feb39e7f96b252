// The line of a long step as the windows meet it: the program runs its
// event loop only to show the line, so a message that a window posted to
// itself before the step (its first focus, as it starts up) is handled once
// the step is over, in the order posted, never while the line shows.

#include "mfc/afxwin.h"
#include "mfc/longstepline.h"
#include "vycommon/longstep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <vector>

namespace {

constexpr UINT kFirst = WM_USER + 31;
constexpr UINT kSecond = WM_USER + 32;

bool LineShows() {
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(vyLongStepLine::kObjectName) && window->isVisible()) return true;
  return false;
}

// A window that notes the messages it handles.
class Listener : public CWnd {
 public:
  Listener() {
    (void)Attach(&window_);
    for (const UINT message : {kFirst, kSecond}) {
      OnMessage(message, [this, message](WPARAM, LPARAM) -> LRESULT {
        handled.push_back(message);
        return 0;
      });
    }
  }
  ~Listener() override { (void)Detach(); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::vector<UINT> handled;

 private:
  QWidget window_;
};

TEST(LongStepLineTest, MessagesPostedBeforeAStepAreHandledInTheirOrderOnceItIsOver) {
  Listener listener;
  ASSERT_TRUE(listener.PostMessage(kFirst));
  ASSERT_TRUE(listener.PostMessage(kSecond));
  {
    const vyioLongStep step(QStringLiteral("Building the indexes of log.qzl for this version (done once)"));
    ASSERT_TRUE(LineShows());
    EXPECT_TRUE(listener.handled.empty()) << "a message was handled while the line showed";
  }
  EXPECT_FALSE(LineShows());
  QCoreApplication::processEvents();
  EXPECT_EQ(listener.handled, (std::vector<UINT>{kFirst, kSecond}));
}

}  // namespace
