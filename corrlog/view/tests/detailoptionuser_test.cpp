// The question asked of an item that has a logged entry, as a person meets
// it on an X server: OK, its default, answers a Return typed at it, never
// one pressed before it showed.
#include "corrlog/view/DetailOptionDlg.h"

#include "testsupport/typedahead.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

// Named, as the files of a unity build share their unnamed namespace.
namespace detailoptionuser {
namespace {

namespace user = vytest::user;

TEST(DetailOptionDlgUser, AReturnPressedBeforeItShowedIsNoAnswerAndOneTypedAtItTakesANewEntry) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server that the test command runs this program on";
  CDetailOptionDlg dialog(nullptr, nullptr, nullptr);
  const quint32 beforeTheQuestion = user::ServerTimeNow();
  bool stillUp = false;
  bool typedAtIt = false;
  EXPECT_TRUE(user::RunModal([&dialog] { (void)dialog.DoModal(); }, [&](QWidget* question) {
    stillUp = user::StillUpAfterAReturnPressedAt(question, beforeTheQuestion);
    if (stillUp) typedAtIt = user::TypeAhead(QStringLiteral("\n"));
  }));
  EXPECT_TRUE(stillUp) << "a Return pressed before the question showed answered it";
  EXPECT_TRUE(typedAtIt) << "no Return was typed at the question";
  EXPECT_EQ(dialog.Result(), IDOK) << "the Return typed at the question did not answer it";
  EXPECT_EQ(dialog.Option(), LoggedEntryOption::kNewEntry);
}

}  // namespace
}  // namespace detailoptionuser
