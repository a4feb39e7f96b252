// A combo that goes while its field has the keyboard and holds a value
// typed and not checked yet, as when its window is closed with no one to
// ask (the session ends): the field loses the keyboard only as it goes,
// after the combo, and that reaches nothing of the combo gone before it.
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <memory>

namespace user = vytest::user;

namespace {

TEST(ComboGoing, ItsFieldLosingTheKeyboardAsItGoesAsksNoCheckOfTheComboGone) {
  QWidget area;
  area.resize(240, 80);
  CWnd areaWnd;
  areaWnd.Attach(&area);
  vydmStringMemDataSource form{0, {"JOB"}, {""}, "FormNode"};
  form.SetAutoNewRow(false);
  form.AppendRow({"J-100"});
  form.MoveToTop();
  auto combo = std::make_unique<vydmDBComboBox>(&areaWnd, 801, vydmControlAttribs(5, 5, 160, 24),
                                                vydmDEXProxy(&form, 0), nullptr);
  int checks = 0;
  combo->AddEventCallback(vydmCTL_EVT_VALIDATE, [&checks](vydmEvent*) { return ++checks, 0; });
  ASSERT_TRUE(user::ShowActive(&area));
  user::Click(combo->Edit());
  user::Type(QStringLiteral("J-2"));
  ASSERT_EQ(QApplication::focusWidget(), combo->Edit());

  combo.reset();
  EXPECT_EQ(checks, 0);
  (void)areaWnd.Detach();
}

}  // namespace
