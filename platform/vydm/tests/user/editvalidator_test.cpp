// The checks of a field when the focus leaves it, used with the mouse and
// the keyboard as a person does: another control gets the focus only once
// the field passes its check, and the click that tried does nothing there; a super target (Help) is reached past the field, which is
// checked when the focus goes on from there to anything but the field.
#include "testsupport/useractions.h"
#include "vydm/strformatter.h"
#include "vydm/vywin.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <memory>

namespace user = vytest::user;

namespace {

constexpr UINT kNumber = 101;
constexpr UINT kNote = 102;
constexpr UINT kHelp = 103;
constexpr UINT kApply = 104;
constexpr UINT kClose = 105;
constexpr DWORD kControl = WS_VISIBLE | WS_TABSTOP;

// A window whose number field refuses what is no number: its controls tell
// it when they lose the focus, and its validator decides.
class CheckedWindow : public CWnd {
 public:
  explicit CheckedWindow(QWidget* window) {
    Attach(window);
    OnMessage(vyWM_CHILDKILLFOCUS,
              [this](WPARAM wParam, LPARAM lParam) { return validator.OnChildKillFocus(this, false, wParam, lParam); });
    OnMessage(vyWM_REGISTERSUPERTARGET,
              [this](WPARAM wParam, LPARAM lParam) { return validator.OnRegisterSuperTarget(wParam, lParam); });
    OnMessage(vyWM_VALIDATIONRESULT, [this](WPARAM, LPARAM reason) -> LRESULT {
      refusals << *reinterpret_cast<const QString*>(reason);
      return 1;
    });
    OnCommandId(kHelp, [this] { ++helped; });
    OnCommandId(kApply, [this] { ++applied; });
    number.Create(kControl | WS_BORDER, QRect(10, 10, 120, 24), this, kNumber);
    number.SetFormatter(&digits);
    note.Create(kControl | WS_BORDER, QRect(10, 44, 120, 24), this, kNote);
    help.Create(QStringLiteral("&Help"), kControl, QRect(150, 10, 100, 28), this, kHelp);
    apply.Create(QStringLiteral("&Apply"), kControl, QRect(150, 44, 100, 28), this, kApply);
    close.Create(QStringLiteral("&Close"), kControl, QRect(150, 78, 100, 28), this, kClose);
    SendMessage(vyWM_REGISTERSUPERTARGET, reinterpret_cast<WPARAM>(&help), 0);
    watch = std::make_unique<vyChildFocusWatch>(this);
  }
  ~CheckedWindow() override {
    watch.reset();
    (void)Detach();
  }

  QLineEdit* Number() const { return qobject_cast<QLineEdit*>(number.GetSafeHwnd()); }
  QAbstractButton* Button(const CButton& button) const { return qobject_cast<QAbstractButton*>(button.GetSafeHwnd()); }

  vyEditValidator validator;
  vyNumberEditFormatter digits;
  vyEdit number;
  vyEdit note;
  CButton help;
  CButton apply;
  vyButton close;
  std::unique_ptr<vyChildFocusWatch> watch;
  QStringList refusals;
  int helped = 0;
  int applied = 0;
};

class EditValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area.resize(280, 130);
    ASSERT_TRUE(user::ShowActive(&area));
    user::Click(checked.Number());
    user::Type(QStringLiteral("12a"));
  }
  bool FocusIn(QWidget* widget) const {
    return user::WaitFor([widget] { return user::FocusWidget() == widget; });
  }

  QWidget area;
  CheckedWindow checked{&area};
};

TEST_F(EditValidatorTest, AFieldThatRefusesKeepsTheFocusAndTheClickDoesNothing) {
  for (int attempt = 1; attempt <= 2; ++attempt) {
    user::Click(checked.Button(checked.apply));
    EXPECT_TRUE(FocusIn(checked.Number()));
    EXPECT_EQ(checked.refusals.size(), attempt);  // once per try
    EXPECT_EQ(checked.applied, 0);
    EXPECT_FALSE(checked.Button(checked.apply)->isDown());
  }
  EXPECT_EQ(checked.refusals.front(), "The value is not valid.");
  EXPECT_EQ(checked.Number()->text(), "12a");
  // A Tab is refused as a click is.
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(FocusIn(checked.Number()));
  EXPECT_EQ(checked.refusals.size(), 3);

  user::Key(Qt::Key_Backspace);
  user::Click(checked.Button(checked.apply));
  EXPECT_TRUE(FocusIn(checked.Button(checked.apply)));
  EXPECT_EQ(checked.applied, 1);
  EXPECT_EQ(checked.refusals.size(), 3);
}

TEST_F(EditValidatorTest, ASuperTargetIsReachedPastTheFieldWhichIsCheckedWhenTheFocusGoesOn) {
  user::Click(checked.Button(checked.help));
  EXPECT_TRUE(FocusIn(checked.Button(checked.help)));
  EXPECT_EQ(checked.helped, 1);
  EXPECT_TRUE(checked.refusals.isEmpty());
  EXPECT_EQ(checked.validator.PendingControl(), checked.number.GetSafeHwnd());

  // On from Help to another control: the field left pending is checked.
  user::Click(checked.note.GetSafeHwnd());
  EXPECT_TRUE(FocusIn(checked.Number()));
  EXPECT_EQ(checked.refusals.size(), 1);

  // Back to the field from Help: nothing was left, nothing is checked.
  user::Click(checked.Button(checked.help));
  user::Click(checked.Number());
  EXPECT_TRUE(FocusIn(checked.Number()));
  EXPECT_EQ(checked.refusals.size(), 1);
  EXPECT_EQ(checked.validator.PendingControl(), nullptr);
}

// A window that closes sends its close button a focus-loss record with
// neither control: nothing is left pending.
TEST_F(EditValidatorTest, AFocusLossWithNeitherControlLeavesNothingPending) {
  user::Click(checked.Button(checked.help));
  ASSERT_EQ(checked.validator.PendingControl(), checked.number.GetSafeHwnd());
  vyChildKillFocus none;
  EXPECT_EQ(checked.close.SendMessage(vyWM_CHILDKILLFOCUS, reinterpret_cast<WPARAM>(&none), 0), 0);
  EXPECT_EQ(checked.validator.PendingControl(), nullptr);
  user::Click(checked.note.GetSafeHwnd());
  EXPECT_TRUE(FocusIn(checked.note.GetSafeHwnd()));
  EXPECT_TRUE(checked.refusals.isEmpty());
}

}  // namespace
