// The message boxes of the window library (AfxMessageBox) and of the
// message display (hqmMessageBox) as a person meets them under a window
// manager: a box has no minimise or maximise button, and a box that the
// window manager minimises all the same (some offer it on every window) is
// back at once, so that the answer the program waits for can be given.

#include "hqm/messagebox.h"
#include "mfc/msgbox.h"
#include "testsupport/useractions.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace user = vytest::user;

struct Box {
  const char* name;
  std::function<int()> show;
  int answerToReturn;  // the default button's
};

TEST(Boxes, AreNeverMinimisedOutOfSight) {
  hqmMessageBoxSink boxes;  // a real box, whichever display the test runs on
  const hqmScopedMessageSink shown(boxes);
  const Box kinds[] = {
      {"a question of the window library",
       [] { return AfxMessageBox(QStringLiteral("Save the changes to the entry?"), MB_YESNO | MB_ICONQUESTION); }, IDYES},
      {"a notice of the message display",
       [] { return hqmMessageBox(QStringLiteral("The entry was saved."), QStringLiteral("Corvell"), hqmStyleOK); },
       hqmAnswerOK},
  };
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

}  // namespace
