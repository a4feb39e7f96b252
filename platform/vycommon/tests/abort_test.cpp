// The suite's abort: switched to exceptions, and a handler a component put
// in front of the suite's handling.

#include "vycommon/abort.h"
#include "vycommon/status.h"

#include <gtest/gtest.h>

namespace {

QString frontGot;
x_abort_handler passedTo = nullptr;
void FrontHandler(short code, const QString& text, const QString& detail, short flag) {
  frontGot = text;
  passedTo(code, text, detail, flag);
}

// Puts the handling back as the test found it.
class AbortHandling : public ::testing::Test {
 protected:
  void SetUp() override { found_ = x_set_abort_handler(nullptr); }  // the default
  void TearDown() override { (void)x_set_abort_handler(found_); }

  // The text and code of the exception that x_abort raises; empty when it
  // raises none.
  static QString Raised(const QString& text) {
    try {
      x_abort(text);
    } catch (const x_abort_exception& abort) {
      EXPECT_EQ(static_cast<unsigned short>(kAbortRaised), abort.Code());
      return abort.Text();
    }
    return QString();
  }

 private:
  x_abort_handler found_ = nullptr;
};

TEST_F(AbortHandling, SwitchedToExceptionsAnAbortIsRaisedAndSwitchingAgainChangesNothing) {
  const x_abort_handler suite = x_enable_abort_exceptions();
  EXPECT_NE(&x_throwing_abort_handler, suite);  // the default went
  EXPECT_EQ(QStringLiteral("The files are gone."), Raised(QStringLiteral("The files are gone.")));
  EXPECT_EQ(&x_throwing_abort_handler, x_enable_abort_exceptions());
  EXPECT_EQ(&x_throwing_abort_handler, x_set_abort_handler(&x_throwing_abort_handler));
}

// A component that starts after another put its handler in front switches
// the suite's handling but leaves that handler where it is.
TEST_F(AbortHandling, SwitchingLeavesAHandlerAComponentPutInFront) {
  (void)x_enable_abort_exceptions();
  passedTo = x_set_abort_handler(&FrontHandler);
  EXPECT_EQ(&x_throwing_abort_handler, passedTo);
  EXPECT_EQ(&FrontHandler, x_enable_abort_exceptions());
  frontGot.clear();
  EXPECT_EQ(QStringLiteral("Disk full."), Raised(QStringLiteral("Disk full.")));
  EXPECT_EQ(QStringLiteral("Disk full."), frontGot);
  EXPECT_EQ(&FrontHandler, x_set_abort_handler(nullptr));
}

}  // namespace
