// The user-level helpers drive real windows: keys reach the focused field and
// move the focus, a pop-up closes on a click outside it, a modal dialog and
// a context menu are reached while they run.  Keys sent at once after a
// window opens or closes reach the window that has the keyboard then, as a
// person's queued keys do, and an action that finds no window ready names
// the window it expected and the one that had the focus.
#include "testsupport/menuactions.h"
#include "testsupport/readiness.h"
#include "testsupport/useractions.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace user = vytest::user;

namespace {

class UserActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.setWindowTitle("Entries");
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

// A menu read as OnNextMenu reads it: the items, those ticked and those
// grey; a grey item is not chosen (the menu closes with Escape instead).
TEST_F(UserActionsTest, AMenuIsReadWithItsTicksAndAnEnabledItemChosen) {
  QMenu menu(&window);
  QAction* name = menu.addAction("&Name");
  name->setCheckable(true);
  name->setChecked(true);
  menu.addSeparator();
  QAction* due = menu.addAction("Due");
  menu.addAction("Code")->setEnabled(false);
  for (const auto& [choose, chosen] : {std::pair<QString, QAction*>{"Due", due}, {"Name", name}, {"Code", nullptr}}) {
    SCOPED_TRACE(choose.toStdString());
    name->setChecked(true);  // (a click on it unticks it)
    user::MenuSeen seen;
    user::OnNextMenu(&seen, choose);
    EXPECT_EQ(menu.exec(window.mapToGlobal(QPoint(10, 10))), chosen);
    EXPECT_EQ(seen.items, (QStringList{"&Name", "Due", "Code"}));
    EXPECT_EQ(seen.ticked, QStringList{"&Name"});
    EXPECT_EQ(seen.grey, QStringList{"Code"});
  }
}

// The failures that `act` reports, instead of failing the test.
std::vector<std::string> FailuresOf(const std::function<void()>& act) {
  ::testing::TestPartResultArray failures;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    act();
  }
  std::vector<std::string> messages;
  for (int n = 0; n < failures.size(); ++n) messages.emplace_back(failures.GetTestPartResult(n).message());
  return messages;
}

// Our windows' message boxes give the focus back to the window beneath as
// they close (no window manager does it here); the keys typed at once after
// reach that window, not the box's hidden window nor none.
TEST_F(UserActionsTest, KeysSentRightAfterAModalClosesReachTheWindowBeneath) {
  user::Click(first);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    user::OnNextModal([](QWidget*) { user::Key(Qt::Key_Return); });
    QMessageBox::information(&window, "Saved", "The entry was saved.");
    window.activateWindow();
    user::Type("ab");
  }
  EXPECT_EQ(first->text(), "ababababab");
}

TEST_F(UserActionsTest, KeysSentRightAfterAWindowOpensReachIt) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    QWidget opened;
    opened.setWindowTitle("Notes");
    auto* notes = new QLineEdit(&opened);
    new QVBoxLayout(&opened);
    opened.layout()->addWidget(notes);
    opened.show();
    opened.activateWindow();
    user::Type("Rebar");
    EXPECT_EQ(notes->text(), "Rebar");
    EXPECT_EQ(first->text(), "");
  }
}

// A window that a click opens takes the keys typed at once after, and a
// field clicked in another window right after one opened takes them there:
// each action waits until the window manager has given the keyboard to the
// window that opened, as a person sees it come up before acting.
TEST_F(UserActionsTest, AWindowAClickOpensTakesTheKeysThatFollowOrAFieldClickedElsewhereDoes) {
  auto* open = new QPushButton("Open", &window);
  window.layout()->addWidget(open);
  for (const bool clickElsewhere : {false, true}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(clickElsewhere ? "a field clicked elsewhere" : "the window opened") + ", round " +
                   std::to_string(round));
      second->clear();
      QWidget opened;
      opened.setWindowTitle("Notes");
      auto* notes = new QLineEdit(&opened);
      new QVBoxLayout(&opened);
      opened.layout()->addWidget(notes);
      QObject::connect(open, &QPushButton::clicked, &opened, [&opened] { opened.show(); });
      user::Click(open);
      if (clickElsewhere) user::Click(second);
      user::Type("Rebar");
      EXPECT_EQ(notes->text(), clickElsewhere ? "" : "Rebar");
      EXPECT_EQ(second->text(), clickElsewhere ? "Rebar" : "");
    }
  }
}

// The keys after a list's pop-up closed go to the window, not to the list.
TEST_F(UserActionsTest, KeysSentRightAfterAPopUpClosesReachTheWindow) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    user::Click(combo);
    ASSERT_TRUE(user::WaitFor([&] { return combo->view()->isVisible(); }));
    user::Key(Qt::Key_Escape);
    user::Key(Qt::Key_Backtab, Qt::ShiftModifier);  // onto the field above, its text selected
    user::Type("x" + QString::number(round));
    EXPECT_EQ(second->text(), "x" + QString::number(round));
  }
}

// A window clicked takes the keys that follow, as a press makes it the
// active window at a desktop.
TEST_F(UserActionsTest, AClickedWindowTakesTheKeysThatFollow) {
  QWidget other;
  auto* elsewhere = new QLineEdit(&other);
  new QVBoxLayout(&other);
  other.layout()->addWidget(elsewhere);
  ASSERT_TRUE(user::ShowActive(&other));
  user::Click(second);
  user::Type("here");
  EXPECT_EQ(second->text(), "here");
  EXPECT_EQ(elsewhere->text(), "");
}

// A button pressed in a window that was not active has the focus when it
// acts, as at a desktop, where the press reaches a window already made
// active: a window that acts only once the focus has left a field is not
// refused by a click that came too soon.  So after another window was
// active, and after a message box closed.
TEST_F(UserActionsTest, AButtonClickedInAnotherWindowHasTheFocusWhenItActs) {
  auto* button = new QPushButton("New", &window);
  window.layout()->addWidget(button);
  std::vector<std::string> acted;
  QObject::connect(button, &QPushButton::clicked, [&] { acted.emplace_back(button->hasFocus() ? "focus" : "none"); });
  QWidget other;
  auto* elsewhere = new QLineEdit(&other);
  new QVBoxLayout(&other);
  other.layout()->addWidget(elsewhere);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(user::ShowActive(&other));
    user::Click(button);
    user::OnNextModal([](QWidget*) { user::Key(Qt::Key_Escape); });
    QMessageBox::information(&window, "Saved", "The entry was saved.");
    user::Click(button);
  }
  EXPECT_EQ(acted, std::vector<std::string>(6, "focus"));
}

// A modal window that never comes on the screen keeps the keyboard from
// every other window: a key or a click then fails, naming the window it
// expected and the one that had the focus.
TEST_F(UserActionsTest, AnActionThatFindsNoWindowReadyNamesTheOneExpectedAndTheOneWithTheFocus) {
  user::Click(first);
  QDialog neverShown(&window);
  neverShown.setObjectName("pendingDialog");
  neverShown.setWindowTitle("Never Shown");
  neverShown.setAttribute(Qt::WA_DontShowOnScreen);
  neverShown.setWindowModality(Qt::ApplicationModal);
  neverShown.show();
  const user::Patience brief(300);
  using ::testing::HasSubstr;
  const std::vector<std::string> key = FailuresOf([] { user::Key(Qt::Key_A); });
  ASSERT_EQ(key.size(), 1u);
  EXPECT_THAT(key[0], HasSubstr("Key: waited 300 ms for the modal window to take the keyboard focus"));
  EXPECT_THAT(key[0], HasSubstr("expected: \"Never Shown\" (QDialog pendingDialog) (the active modal window)"));
  EXPECT_THAT(key[0], HasSubstr("keyboard focus: \"Entries\" (QWidget)"));

  const std::vector<std::string> click = FailuresOf([this] { user::Click(second); });
  ASSERT_EQ(click.size(), 1u);
  EXPECT_THAT(click[0], HasSubstr("Click: waited 300 ms for the modal window over it to close"));
  EXPECT_THAT(click[0], HasSubstr("expected: \"Entries\" (QWidget), blocked by \"Never Shown\" (QDialog pendingDialog)"));
  neverShown.hide();
  EXPECT_EQ(first->text(), "");
}

// A modal window answered with a button or a key, and what it showed kept.
TEST_F(UserActionsTest, AModalIsAnsweredWithAButtonOrAKeyAndWhatItShowedIsKept) {
  struct Case {
    const char* button;  // nullptr: answered with Return, its default button
    QMessageBox::StandardButton answer;
  } const cases[] = {{"No", QMessageBox::No}, {nullptr, QMessageBox::Yes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button ? c.button : "Return");
    user::ModalSeen seen;
    if (c.button) {
      user::AnswerNextModal(QString::fromLatin1(c.button), &seen);
    } else {
      user::AnswerNextModal(Qt::Key_Return, &seen);
    }
    QMessageBox box(QMessageBox::Question, "Save", "Save the changes?", QMessageBox::Yes | QMessageBox::No, &window);
    box.setInformativeText("The entry was changed.");
    box.setDefaultButton(QMessageBox::Yes);
    EXPECT_EQ(box.exec(), c.answer);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.title, "Save");
    EXPECT_EQ(seen.text, "Save the changes?");
    EXPECT_EQ(seen.details, "The entry was changed.");
  }
}

// Watches armed together for windows that open one over another each
// answer their own window.
TEST_F(UserActionsTest, WatchesArmedTogetherEachAnswerTheirOwnWindow) {
  QStringList answered;
  const auto titled = [](const char* title) { return [title](QWidget* modal) { return modal->windowTitle() == title; }; };
  user::OnNextModalThat(titled("Column"), [&](QWidget* modal) {
    answered << modal->windowTitle();
    user::ClickButton(modal, "OK");
  });
  user::OnNextModalThat(titled("Name"), [&](QWidget* modal) {
    answered << modal->windowTitle();
    QMessageBox::information(modal, "Column", "Name the column.");
    modal->activateWindow();  // as our windows' boxes give the focus back
    user::Key(Qt::Key_Return);
  });
  QMessageBox::information(&window, "Name", "Name the log.");
  EXPECT_EQ(answered, (QStringList{"Name", "Column"}));
}

// A modal window run with what is done in it; a call that opens none fails
// and leaves nothing armed.
TEST_F(UserActionsTest, RunModalActsOnTheWindowItsCallOpens) {
  QDialog dialog(&window);
  auto* name = new QLineEdit(&dialog);
  auto* ok = new QPushButton("&OK", &dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(name);
  layout->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  int result = -1;
  EXPECT_TRUE(user::RunModal([&] { result = dialog.exec(); },
                             [](QWidget* modal) {
                               user::Type("Site Diary");
                               user::ClickButton(modal, "OK");
                             }));
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(name->text(), "Site Diary");

  bool acted = false;
  const std::vector<std::string> failures = FailuresOf([&] {
    EXPECT_FALSE(user::RunModal([] {}, [&acted](QWidget*) { acted = true; }));
  });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], ::testing::HasSubstr("no modal window opened"));
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  QMessageBox::information(&window, "Later", "A box the watch is not for.");
  EXPECT_FALSE(acted);
}

// A watch the test armed and no window answered ends with the test, which
// it fails, and acts on no window that opens later.
TEST_F(UserActionsTest, AWatchNoWindowAnsweredEndsWithItsTest) {
  bool acted = false;
  user::OnNextModal([&acted](QWidget*) { acted = true; });
  const std::vector<std::string> failures = FailuresOf(user::EndWatchesOfTheTest);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], ::testing::HasSubstr("the test ended before the modal window it waited for opened"));
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  QMessageBox::information(&window, "Later", "A box of the next test.");
  EXPECT_FALSE(acted);
}

// What is not there is named with what is.
TEST_F(UserActionsTest, AButtonOrWindowThatIsNotThereIsNamedWithWhatIs) {
  auto* save = new QPushButton("&Save", &window);
  window.layout()->addWidget(save);
  save->show();
  using ::testing::HasSubstr;
  const std::vector<std::string> button = FailuresOf([this] { user::ClickButton(&window, "Close"); });
  ASSERT_EQ(button.size(), 1u);
  EXPECT_THAT(button[0], HasSubstr("no button \"Close\" in \"Entries\" (QWidget); its buttons: \"&Save\""));

  const std::vector<std::string> shown = FailuresOf([] { EXPECT_EQ(user::WaitForWindow("Notes", 50), nullptr); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_THAT(shown[0], HasSubstr("no window \"Notes\" showed within 50 ms; shown: \"Entries\" (QWidget)"));
}

// A window the test closed and deleted later is gone once a wait has let
// the program run, as it is for a person once the program went on.
TEST(WaitFor, SeesAWindowDeletedLaterGone) {
  QPointer<QWidget> closed = new QWidget;
  closed->deleteLater();
  EXPECT_TRUE(user::WaitFor([&closed] { return closed.isNull(); })) << "the window deleted later is still there";
}

}  // namespace
