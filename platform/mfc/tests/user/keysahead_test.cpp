// Keys a person typed while a step held the program, before a box the step
// came to showed: the box asks or tells something the person has not read
// yet, so those keys are no answer to it; only keys typed once it shows
// are.

#include "mfc/keysahead.h"
#include "testsupport/typedahead.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace user = vytest::user;

// Named, as the files of a unity build share their anonymous namespace.
namespace keysaheadtest {

// Notes that the program has had a key from the window system.
class KeysCome : public QObject {
 public:
  KeysCome() { qApp->installEventFilter(this); }
  ~KeysCome() override { qApp->removeEventFilter(this); }
  KeysCome(const KeysCome&) = delete;
  KeysCome& operator=(const KeysCome&) = delete;
  bool released = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease && event->spontaneous()) released = true;
    return false;
  }
};

TEST(KeysAhead, KeysHeldBeforeABoxShowsAreNoAnswerToIt) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Window"));
  ASSERT_TRUE(user::ShowActive(&window));
  vyKeysAhead::Begin();
  {
    const KeysCome come;  // seen before the hold takes them
    ASSERT_TRUE(user::TypeAhead(QStringLiteral("\n"))) << "no X server took the keys";
    ASSERT_TRUE(user::WaitFor([&come] { return come.released; }));
  }
  QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                  QMessageBox::Yes | QMessageBox::No, &window);
  bool asked = false;
  user::OnNextModal([&asked](QWidget* shown) {
    asked = true;
    // Whatever the box was handed as it came to have the keyboard is there.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown->isVisible()) << "a key typed before the box showed answered it";
    if (shown->isVisible()) user::ClickButton(shown, QStringLiteral("No"));
  });
  EXPECT_EQ(box.exec(), QMessageBox::No);
  EXPECT_TRUE(asked);
  vyKeysAhead::StepOver();
}

}  // namespace keysaheadtest
