// The user-level helpers drive real windows: keys reach the focused field and
// move the focus, a pop-up closes on a click outside it, a modal dialog is
// reached while it runs.
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace user = vytest::user;

namespace {

class UserActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first = new QLineEdit);
    layout->addWidget(second = new QLineEdit);
    layout->addWidget(combo = new QComboBox);
    combo->addItems({"Open", "Closed", "Pending"});
    ASSERT_TRUE(user::ShowActive(&window));
  }

  QWidget window;
  QLineEdit* first = nullptr;
  QLineEdit* second = nullptr;
  QComboBox* combo = nullptr;
};

TEST_F(UserActionsTest, TypedKeysLandInTheFocusedFieldAndTabMovesOn) {
  user::Click(first);
  user::Type("Rebar shop");
  user::Key(Qt::Key_Tab);
  user::Type("Drawings 2");
  EXPECT_EQ(first->text(), "Rebar shop");
  EXPECT_EQ(second->text(), "Drawings 2");
  EXPECT_EQ(user::FocusWidget(), second);
}

TEST_F(UserActionsTest, APopUpClosesOnAClickOutsideItAndOnEscape) {
  user::Click(combo);
  ASSERT_TRUE(user::WaitFor([&] { return combo->view()->isVisible(); }));
  user::Click(first);
  EXPECT_TRUE(user::WaitFor([&] { return !combo->view()->isVisible(); }));

  user::Click(combo);
  ASSERT_TRUE(user::WaitFor([&] { return combo->view()->isVisible(); }));
  user::Key(Qt::Key_Escape);
  EXPECT_TRUE(user::WaitFor([&] { return !combo->view()->isVisible(); }));
}

TEST_F(UserActionsTest, AModalDialogIsReachedWhileItRuns) {
  QString seen;
  user::OnNextModal([&](QWidget* modal) {
    seen = static_cast<QMessageBox*>(modal)->text();
    user::Key(Qt::Key_Return);
  });
  const int answer = QMessageBox::question(&window, "Save", "Save the changes?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(seen, "Save the changes?");
  EXPECT_EQ(answer, QMessageBox::Yes);
}

}  // namespace
