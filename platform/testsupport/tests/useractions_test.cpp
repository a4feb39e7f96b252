// The user-level helpers drive real windows: keys reach the focused field and
// move the focus, a pop-up closes on a click outside it, a modal dialog and
// a context menu are reached while they run.
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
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

TEST_F(UserActionsTest, AContextMenuIsReachedWhileItRunsAndItsItemClicked) {
  QMenu menu(&window);
  menu.addAction("Cut");
  QAction* attachments = menu.addAction("Attachments");
  QStringList seen;
  user::OnNextPopup([&](QWidget* popup) {
    auto* shown = qobject_cast<QMenu*>(popup);
    if (!shown) return;
    for (QAction* action : shown->actions()) seen << action->text();
    user::Click(shown, shown->actionGeometry(attachments).center());
  });
  EXPECT_EQ(menu.exec(window.mapToGlobal(QPoint(10, 10))), attachments);
  EXPECT_EQ(seen, (QStringList{"Cut", "Attachments"}));
}

}  // namespace
