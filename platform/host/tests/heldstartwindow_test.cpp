// The window of a start that meets a data file another program holds, as a
// person meets it on an X server: Stop, its default, answers a Return typed
// at it, never one pressed before it showed.

#include "host/heldstart.h"

#include "heldcompany.h"

#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/typedahead.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <optional>

// Named, as the files of a unity build share their unnamed namespace.
namespace heldstartwindow {
namespace {

namespace user = vytest::user;

TEST(HeldStartWindow, AReturnPressedBeforeItShowedIsNoAnswerAndOneTypedAtItStopsTheStart) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server that the test command runs this program on";
  const vytest::NoBusyWait wait;
  const heldstarttest::HeldCompany company;
  ASSERT_TRUE(company.made) << company.error.toStdString();
  const vytest::OtherProgramsHold held(company.master, vytest::Hold::Exclusive);
  ASSERT_TRUE(held.Holds());
  heldstart::Start start(company.folder, true);
  const quint32 beforeTheWindow = user::ServerTimeNow();
  std::optional<heldstart::StepEnd> end;
  bool stillUp = false;
  bool typedAtIt = false;
  EXPECT_TRUE(user::RunModal([&] { end = start.Run([&] { return heldstarttest::TheMasterFileOpens(company.folder); }); },
                             [&](QWidget* window) {
                               stillUp = user::StillUpAfterAReturnPressedAt(window, beforeTheWindow);
                               if (stillUp) typedAtIt = user::TypeAhead(QStringLiteral("\n"));
                             }));
  EXPECT_TRUE(stillUp) << "a Return pressed before the window showed answered it";
  EXPECT_TRUE(typedAtIt) << "no Return was typed at the window";
  EXPECT_EQ(end, heldstart::StepEnd::Stopped) << "the Return typed at the window did not stop the start";
}

}  // namespace
}  // namespace heldstartwindow
