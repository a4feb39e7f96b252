// The entry window of a custom log driven by keys and clicks through the
// event loop, as a user drives it: a cell's refusal says what was wrong and
// keeps what was typed; Delete and Help are reached past it.
#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/logentrywindow.h"
#include "hqm/messagebox.h"
#include "mfc/helpviewer.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vydm/calendarcombo.h"
#include "vydm/grid.h"

#include <QLabel>
#include <QMessageBox>
#include <QTableView>

#include <functional>
#include <memory>

namespace user = vytest::user;

namespace {

// A log with a note and a date, its entry window open on a job with the
// user's messages shown as boxes; a note typed into the new row and the
// focus in its date cell's field.
class DateCellTest : public customlogtest::LogEntryTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeLog("Site Diary", {{LogColumnType::Text, "Note"}, {LogColumnType::Date, "Day"}});
    window = Open("Site Diary");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->SetJob("101234", "1"));
    shown = std::make_unique<hqmScopedMessageSink>(boxes);
    ASSERT_TRUE(user::ShowActive(frame->GetSafeHwnd()));
    day = dynamic_cast<vydmCalendarCombo*>(window->Grid()->ColumnControl(2));
    ASSERT_NE(day, nullptr);
    dayColumn = window->Design()->OrderedColumnAt(2)->FieldName();

    user::Click(window->Grid()->ColumnControl(1)->GetSafeHwnd());
    user::Type("Site visit");
    // The date cell of the same row, clicked, then its field.
    QTableView* view = window->Grid()->ImplWindow();
    const QRect cell = view->visualRect(view->model()->index(window->DataSource()->FocusRow(), 2));
    user::Click(view->viewport(), cell.center());
    ASSERT_TRUE(user::WaitFor([&] { return window->Grid()->ActiveColumnId() == dayColumn; }));
    user::Click(day->Edit());
    ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == day->Edit(); }));
  }
  void TearDown() override {
    EXPECT_EQ(unanswered.Texts(), QStringList()) << "boxes no step answered";
    shown.reset();
    LogEntryTest::TearDown();
  }

  // What the help window shows, while it is open.
  static QString HelpShown() {
    const QWidget* help = vyHelpViewer::Window();
    return help && help->isVisible() ? help->findChild<QLabel*>("helpText")->text() : QString();
  }
  // Waits for the help window; a box that came up instead, which no step
  // answers, ends the wait at once (the case then fails, naming the box).
  bool WaitForHelp() const {
    return user::WaitFor([this] { return !HelpShown().isEmpty() || !unanswered.Texts().isEmpty(); }) &&
           !HelpShown().isEmpty();
  }

  hqmMessageBoxSink boxes;
  // A box that comes up where no step answers one (a control that should
  // have been reached past the cell checked it) is closed and named, so
  // that the case fails instead of waiting on it.
  vytest::user::UnansweredBoxes unanswered;
  std::unique_ptr<hqmScopedMessageSink> shown;
  LogEntryDlg* window = nullptr;
  vydmCalendarCombo* day = nullptr;
  QString dayColumn;
};

TEST_F(DateCellTest, ADateThatIsNoDateIsRefusedWithItsReasonAndStaysInItsCell) {
  user::Type("13/40/2026");
  QString title, said;
  user::OnNextModal([&](QWidget* modal) {
    title = modal->windowTitle();
    said = static_cast<QMessageBox*>(modal)->text();
    vytest::SaveScreenshot(modal, "customlog-entry-date-refused.png");
    user::Key(Qt::Key_Return);
  });
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(user::WaitFor([&] { return !said.isEmpty(); }));
  EXPECT_EQ(title, "Invalid Date");
  EXPECT_TRUE(said.contains("\"13/40/2026\" is not a date")) << said.toStdString();
  EXPECT_TRUE(said.contains("MM/DD/YYYY")) << said.toStdString();
  // The cell keeps what was typed, with the focus, to be put right.
  EXPECT_EQ(window->Grid()->ActiveColumnId(), dayColumn);
  EXPECT_EQ(day->Text(), "13/40/2026");
  EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == day->Edit(); }));
  // Nor is the row written with it from elsewhere (New, Print, Close).
  said.clear();
  user::OnNextModal([&](QWidget* modal) {
    said = static_cast<QMessageBox*>(modal)->text();
    user::Key(Qt::Key_Return);
  });
  EXPECT_FALSE(window->DataSource()->ValidateRow(0, true));
  EXPECT_TRUE(said.contains("\"13/40/2026\" is not a date")) << said.toStdString();
  EXPECT_EQ(day->Text(), "13/40/2026");

  // Put right, the date is taken and the row written with it.
  user::Click(day->Edit());
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type("04/30/2026");
  ASSERT_EQ(day->Text(), "04/30/2026");
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(window->DataSource()->ValidateRow(0, true));
  EXPECT_EQ(Stored("Day", 1), QStringList{"20260430"});
  EXPECT_EQ(Stored("Note", 1), QStringList{"Site visit"});
  vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-entry-date.png");
}

// Delete and Help are reached from a cell whose text is no date: Delete
// asks about the row, Help names the window's topic.  Every other control,
// clicked or pressed by its access key, checks the cell first: the refusal
// says why, the cell keeps the focus and the text, and the control does
// nothing; so does Close after Help.
TEST_F(DateCellTest, DeleteAndHelpAreReachedPastADateThatIsNoDateAndNoOtherControlIs) {
  user::Type("13/45/2026");

  user::ModalSeen asked;  // the boxes answered since it was last cleared

  user::Click(window->HelpButton()->GetSafeHwnd());
  ASSERT_TRUE(WaitForHelp());
  EXPECT_TRUE(HelpShown().startsWith("Help was asked for help context 0x00010000 (1, 0)."))
      << HelpShown().toStdString();
  EXPECT_EQ(asked.shown, 0);
  vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-entry-help-past-date.png");
  user::Key(Qt::Key_Escape);  // closes the help window
  EXPECT_TRUE(user::WaitFor([] { return vyHelpViewer::Window() == nullptr; }));

  user::AnswerNextModal(QStringLiteral("No"), &asked);
  user::Click(window->DeleteButton()->GetSafeHwnd());
  EXPECT_TRUE(user::WaitFor([&] { return asked.shown == 1; }));
  EXPECT_EQ(asked.title, "Delete This Row");
  EXPECT_TRUE(window->DataSource()->IsRowChanged());  // No kept the row

  const auto click = [](QWidget* control) { return [control] { user::Click(control); }; };
  // A button's access key presses it with the focus still in the cell: the
  // button itself checks the cell before it acts.
  const auto accessKey = [](Qt::Key key) { return [key] { user::Key(key, Qt::AltModifier); }; };
  struct Refusing {
    const char* name;
    std::function<void()> reach;
  } const refusing[] = {{"New", click(window->NewButton()->GetSafeHwnd())},
                        {"Print", click(window->PrintButton()->GetSafeHwnd())},
                        {"Close", click(window->CloseButton()->GetSafeHwnd())},
                        {"job field", click(window->JobCombo()->GetQZDBCombo()->Edit())},
                        {"Alt+P (Print)", accessKey(Qt::Key_P)},
                        {"Alt+C (Close)", accessKey(Qt::Key_C)}};
  for (const Refusing& other : refusing) {
    SCOPED_TRACE(other.name);
    asked = {};
    user::AnswerNextModal(Qt::Key_Return, &asked);
    other.reach();
    EXPECT_TRUE(user::WaitFor([&] { return asked.shown > 0; }));
    EXPECT_EQ(asked.shown, 1);
    EXPECT_EQ(asked.title, "Invalid Date");
    EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == day->Edit(); }));
    EXPECT_EQ(day->Text(), "13/45/2026");
    EXPECT_TRUE(frame->GetSafeHwnd()->isVisible());
    EXPECT_EQ(window->JobNumber(), "101234");
  }

  // Help leaves the cell unchecked; going on from there to Close checks it.
  asked = {};
  user::Click(window->HelpButton()->GetSafeHwnd());
  ASSERT_TRUE(WaitForHelp());
  user::AnswerNextModal(Qt::Key_Return, &asked);
  user::Click(window->CloseButton()->GetSafeHwnd());
  EXPECT_TRUE(user::WaitFor([&] { return asked.shown > 0; }));
  EXPECT_EQ(asked.shown, 1);
  EXPECT_EQ(asked.title, "Invalid Date");
  EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == day->Edit(); }));
  vyHelpViewer::CloseAll();

  // Put right, the cell lets Close ask about the row; New writes it.
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type("04/30/2026");
  asked = {};
  user::AnswerNextModal(Qt::Key_Escape, &asked);
  user::Click(window->CloseButton()->GetSafeHwnd());
  EXPECT_TRUE(user::WaitFor([&] { return asked.shown > 0; }));
  EXPECT_EQ(asked.shown, 1);
  EXPECT_EQ(asked.title, "Save Changes");
  EXPECT_TRUE(frame->GetSafeHwnd()->isVisible());  // Cancel kept the window
  user::Click(window->NewButton()->GetSafeHwnd());
  EXPECT_TRUE(user::WaitFor([&] { return Stored("Day", 1) == QStringList{"20260430"}; }));
  EXPECT_EQ(Stored("Note", 1), QStringList{"Site visit"});
}

}  // namespace
