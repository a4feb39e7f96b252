// The real message box, shown offscreen and answered by clicking its buttons.
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"

#include <gtest/gtest.h>

#include "testsupport/useractions.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Waits for the next modal message box and hands it to `act`.
void whenBoxShows(std::function<void(QMessageBox&)> act) {
  // Must be called before the message is shown, because showing it blocks until the box closes.
  // The cast in the second function cannot give null, since the first one lets only message boxes
  // through.
  vytest::user::OnNextModalThat([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                                [act = std::move(act)](QWidget* modal) { act(*qobject_cast<QMessageBox*>(modal)); });
}

TEST(MessageBoxTest, ShowsARealBoxAndAnswersTheButtonClicked) {
  QList<std::pair<int, int>> helpRequests;
  // Declared before `scope` so that it is destroyed after it; the installed sink must outlive its
  // installation.
  hqmMessageBoxSink boxes([&](int major, int minor) { helpRequests.append({major, minor}); });
  hqmScopedMessageSink scope(boxes);

  QString title;
  QString text;
  QList<QMessageBox::StandardButton> buttons;
  QVariant majorHelpId;
  QVariant minorHelpId;
  // The values are copied out while the box is open and checked once it has closed.
  whenBoxShows([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    for (QAbstractButton* button : box.buttons()) buttons << box.standardButton(button);
    majorHelpId = box.property("hqmMajorHelpId");
    minorHelpId = box.property("hqmMinorHelpId");
    // Records the pair 605, 602 through the handler. The click on No that follows works only if
    // the box is still open.
    box.button(QMessageBox::Help)->click();  // help leaves the box open
    box.button(QMessageBox::No)->click();
  });

  hqmRCString message("vyhqm_testmodule");
  // The value fills the first placeholder of string 602, and the text before the string's empty
  // line becomes the window title checked below.
  message.Set(602, "Change Event CE-1");
  EXPECT_EQ(message.DisplayWithHelp(hqmStyleYesNoCancel, 605, 602), hqmAnswerNo);

  EXPECT_EQ(title, "Cancel Changes");
  EXPECT_EQ(text, "Do you want to cancel the changes\nyou made to Change Event CE-1?   (QZ0602)");
  // Sorting removes the dependence on the order in which the box lists its buttons. The expected
  // list is written in ascending order of the enum values: Yes, No, Cancel, Help.
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                                                         QMessageBox::Help}));
  EXPECT_EQ(majorHelpId.toInt(), 605);
  EXPECT_EQ(minorHelpId.toInt(), 602);
  EXPECT_EQ(helpRequests, (QList<std::pair<int, int>>{{605, 602}}));
}

TEST(MessageBoxTest, ButtonsFollowTheStyle) {
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink scope(boxes);
  // Each case gives a style, the exact set of buttons it must show, the one to click and the
  // answer that click must produce.
  struct Case {
    UINT style;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton click;
    int answer;
  } const cases[] = {
      {hqmStyleProgramLock, {QMessageBox::Ok}, QMessageBox::Ok, hqmAnswerOK},
      {hqmStyleOK, {QMessageBox::Ok}, QMessageBox::Ok, hqmAnswerOK},
      {hqmStyleYesNo, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Yes, hqmAnswerYes},
      {hqmStyleOKCancel, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Cancel, hqmAnswerCancel},
      {hqmStyleYesNoCancel, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::Cancel,
       hqmAnswerCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    QList<QMessageBox::StandardButton> shown;
    whenBoxShows([&](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons()) shown << box.standardButton(button);
      box.button(c.click)->click();
    });
    // hqmMessageBox takes no help ids, which is why no case expects a Help button.
    EXPECT_EQ(hqmMessageBox("<b>Plain</b> text", "Caption", c.style), c.answer);
    std::sort(shown.begin(), shown.end());
    // Both lists are sorted, so the table can name the buttons in reading order.
    QList<QMessageBox::StandardButton> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
  }
}

TEST(MessageBoxTest, TheWindowItCameUpOverHasTheKeyboardAgainWhereItWas) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QLineEdit(&window);
  auto* typed = new QLineEdit(&window);
  layout->addWidget(first);
  layout->addWidget(typed);
  ASSERT_TRUE(vytest::user::ShowActive(&window));
  // The second field is used on purpose: focus that merely went back to the first field of the
  // window would not pass.
  vytest::user::Click(typed);
  ASSERT_EQ(vytest::user::FocusWidget(), typed);
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink scope(boxes);
  whenBoxShows([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
  EXPECT_EQ(hqmMessageBox("Not a date", "Invalid Date", hqmStyleOK), hqmAnswerOK);
  // Window activation arrives through the event loop, so the test waits for it before it looks at
  // the focus widget.
  EXPECT_TRUE(vytest::user::WaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
  EXPECT_EQ(vytest::user::FocusWidget(), typed);
}

// Help is not installed: without a help handler the box's Help opens the
// help viewer over the box, naming the message's help ids, and the box stays
// open for its answer.
TEST(MessageBoxTest, WithoutAHelpHandlerHelpNamesTheMessagesTopicAndTheBoxStaysOpen) {
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink scope(boxes);
  QString help;
  bool openAfterHelp = false;
  whenBoxShows([&](QMessageBox& box) {
    box.button(QMessageBox::Help)->click();
    // Read before OK is clicked, since that click closes the box.
    openAfterHelp = box.isVisible();
    // The viewer is looked up as a child of the box. If none is found, `help` stays empty and the
    // comparison at the end fails.
    if (auto* viewer = box.findChild<QDialog*>("vyHelpWindow")) help = viewer->findChild<QLabel*>("helpText")->text();
    box.button(QMessageBox::Ok)->click();
  });
  hqmRCString message("vyhqm_testmodule");
  message.Set(602, "Change Event CE-1");
  // The minor help id 1707 differs from the string id 602, so the expected text shows that the
  // viewer names the help ids and not the message's string id.
  EXPECT_EQ(message.DisplayWithHelp(hqmStyleError, 605, 1707), hqmAnswerOK);
  EXPECT_TRUE(openAfterHelp);
  EXPECT_EQ(help, "Help was asked for message help 605, 1707.\n\nHelp is not installed on this computer, so the topic "
                  "cannot be shown.");
}

}  // namespace
