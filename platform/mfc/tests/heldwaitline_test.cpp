// The line of a wait for a file another program holds, as the program ends
// while it shows: a wait said whose act never came back to an event loop
// (the program quits from it, or the wait ran where no loop bounds an act)
// is said until the program ends, and the program still ends cleanly.

#include "mfc/heldwaitline.h"
#include "testsupport/ordinaryusers.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// The wait is said, and a window opens and closes after it (a box that
// says the file is busy), as the program goes on before it ends.
VYTEST_ACT(EndsWhileAWaitIsSaid) {
  vyHeldWaitLine::Say(vyioHeldWait::Phase::Begins,
                      QStringLiteral("Waiting for master.qzm, which another program is using"));
  ASSERT_FALSE(vyHeldWaitLine::Showing().isEmpty());
  QWidget box;
  box.show();
}

TEST(HeldWaitLine, AProgramThatEndsWhileTheLineShowsEndsCleanly) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "EndsWhileAWaitIsSaid"));
}

}  // namespace
