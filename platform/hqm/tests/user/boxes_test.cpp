// The message boxes of the window library (AfxMessageBox) and of the
// message display (hqmMessageBox) as a person meets them under a window
// manager: a box has no minimise or maximise button, and a box that the
// window manager minimises all the same (some offer it on every window) is
// back at once, so that the answer the program waits for can be given.
// Once answered, the window the box was over is active again, unless the
// person went on to another window of the program as the box closed: that
// one keeps the keys.  A box over no window of the program gives it back at
// once: there is no window to wait for the keyboard to reach.

#include "hqm/messagebox.h"
#include "mfc/msgbox.h"
#include "testsupport/readiness.h"
#include "testsupport/useractions.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

namespace user = vytest::user;

struct Box {
  const char* name;
  std::function<int()> show;
  int answerToReturn;  // the default button's
};

// A box of each kind, over the window the person works in.
std::vector<Box> AQuestionAndANotice() {
  return {
      {"a question of the window library",
       [] { return AfxMessageBox(QStringLiteral("Save the changes to the entry?"), MB_YESNO | MB_ICONQUESTION); }, IDYES},
      {"a notice of the message display",
       [] { return hqmMessageBox(QStringLiteral("The entry was saved."), QStringLiteral("Corvell"), hqmStyleOK); },
       hqmAnswerOK},
  };
}

TEST(Boxes, AreNeverMinimisedOutOfSight) {
  hqmMessageBoxSink boxes;  // a real box, whichever display the test runs on
  const hqmScopedMessageSink shown(boxes);
  const std::vector<Box> kinds = AQuestionAndANotice();
  for (const Box& kind : kinds) {
    SCOPED_TRACE(kind.name);
    int answer = -1;
    const bool opened = user::RunModal([&] { answer = kind.show(); }, [](QWidget* box) {
      box->showMinimized();  // as a window manager's minimise button asks it
      if (!user::WaitFor([box] { return box->isVisible() && !box->isMinimized() && box->isActiveWindow(); })) {
        ADD_FAILURE() << "the box stays minimised";
        qobject_cast<QDialog*>(box)->reject();
        return;
      }
      user::Key(Qt::Key_Return);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(answer, kind.answerToReturn);
  }
}

// A box is as wide as its title needs, however short the text under it, so
// that a person reads whose box it is.
TEST(Boxes, ShowTheirWholeTitle) {
  hqmMessageBoxSink boxes;
  const hqmScopedMessageSink shown(boxes);
  const QString title = QStringLiteral("QZ Correspondence Logs");
  const Box kinds[] = {
      {"a box of the window library",
       [&title] { return MessageBoxW(nullptr, QStringLiteral("No."), title, MB_OK | MB_ICONSTOP); }, IDOK},
      {"a box of the message display",
       [&title] { return hqmMessageBox(QStringLiteral("No."), title, hqmStyleOK); }, hqmAnswerOK},
  };
  for (const Box& kind : kinds) {
    SCOPED_TRACE(kind.name);
    int room = 0;
    int needed = 0;
    const bool opened = user::RunModal([&kind] { (void)kind.show(); }, [&](QWidget* box) {
      needed = user::TitleBarWidthNeeded(box);
      room = box->width();
      user::Key(Qt::Key_Return);
    });
    EXPECT_TRUE(opened);
    EXPECT_GE(room, needed) << "the box cuts its title";
  }
}

// A window of one field, titled.
class FieldWindow : public QWidget {
 public:
  explicit FieldWindow(const QString& title) : field(new QLineEdit(this)) {
    setWindowTitle(title);
    (new QVBoxLayout(this))->addWidget(field);
    resize(320, 80);
  }
  QLineEdit* field;
};

// The person's click on `window` as a box closes: its activation is asked
// for as the box leaves the screen, before the program has gone on from it.
class GoneToAsABoxCloses : public QObject {
 public:
  explicit GoneToAsABoxCloses(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~GoneToAsABoxCloses() override { qApp->removeEventFilter(this); }
  GoneToAsABoxCloses(const GoneToAsABoxCloses&) = delete;
  GoneToAsABoxCloses& operator=(const GoneToAsABoxCloses&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && qobject_cast<QMessageBox*>(watched)) window_->activateWindow();
    return false;
  }

 private:
  QWidget* window_;
};

TEST(Boxes, LeaveTheKeysInTheWindowThePersonWentToAsTheyClosed) {
  hqmMessageBoxSink boxes;
  const hqmScopedMessageSink shown(boxes);
  const std::vector<Box> kinds = AQuestionAndANotice();
  for (const Box& kind : kinds) {
    SCOPED_TRACE(kind.name);
    FieldWindow other(QStringLiteral("Other"));
    FieldWindow over(QStringLiteral("Over"));
    ASSERT_TRUE(user::ShowActive(&other));
    ASSERT_TRUE(user::ShowActive(&over));
    ASSERT_TRUE(user::WaitFor([&over] { return user::FocusWidget() == over.field; }));
    int answer = -1;
    {
      const GoneToAsABoxCloses goneTo(&other);
      EXPECT_TRUE(user::RunModal([&] { answer = kind.show(); }, [](QWidget*) { user::Key(Qt::Key_Return); }));
    }
    EXPECT_EQ(answer, kind.answerToReturn);
    // The window gone to takes the keys; what is typed then lands in it,
    // once the window manager has done all it was asked.
    ASSERT_TRUE(user::WaitFor([&other] { return QApplication::activeWindow() == &other; }))
        << "the window gone to never took the keys; they are in " << user::Describe(QApplication::activeWindow());
    user::Type(QStringLiteral("on"));
    EXPECT_EQ(other.field->text(), QStringLiteral("on")) << "the keys are in " << user::Describe(QApplication::activeWindow());
    EXPECT_EQ(over.field->text(), QString());
  }
}

// What the program handles once a box is answered, and before the call
// that showed the box returns, is a wait that holds it up: with no window
// of the program on the screen, nothing can take the keyboard back.
TEST(Boxes, OverNoWindowGiveTheProgramBackAsTheyAreAnswered) {
  hqmMessageBoxSink boxes;
  const hqmScopedMessageSink shown(boxes);
  const std::vector<Box> kinds = AQuestionAndANotice();
  for (const Box& kind : kinds) {
    SCOPED_TRACE(kind.name);
    auto handledAfterTheAnswer = std::make_shared<bool>(false);
    int answer = -1;
    EXPECT_TRUE(user::RunModal([&] { answer = kind.show(); }, [handledAfterTheAnswer](QWidget*) {
      user::Key(Qt::Key_Return);
      QTimer::singleShot(0, qApp, [handledAfterTheAnswer] { *handledAfterTheAnswer = true; });
    }));
    EXPECT_EQ(answer, kind.answerToReturn);
    EXPECT_FALSE(*handledAfterTheAnswer) << "the program was held after the box was answered";
    ASSERT_TRUE(user::WaitFor([handledAfterTheAnswer] { return *handledAfterTheAnswer; }));
  }
}

}  // namespace
