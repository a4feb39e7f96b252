// The entry window of a custom log driven by keys and clicks through the
// event loop, as a user drives it: a cell's refusal says what was wrong and
// keeps what was typed.
#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/logentrywindow.h"
#include "hqm/messagebox.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/calendarcombo.h"
#include "vydm/grid.h"

#include <QMessageBox>
#include <QTableView>

namespace user = vytest::user;

namespace {

using customlogtest::LogEntryTest;

TEST_F(LogEntryTest, ADateThatIsNoDateIsRefusedWithItsReasonAndStaysInItsCell) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Note"}, {LogColumnType::Date, "Day"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  // The user sees the messages as boxes.
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink shown(boxes);
  ASSERT_TRUE(user::ShowActive(frame->GetSafeHwnd()));
  auto* day = dynamic_cast<vydmCalendarCombo*>(window->Grid()->ColumnControl(2));
  ASSERT_NE(day, nullptr);
  const QString dayColumn = window->Design()->OrderedColumnAt(2)->FieldName();

  user::Click(window->Grid()->ColumnControl(1)->GetSafeHwnd());
  user::Type("Site visit");
  // The date cell of the same row, clicked, then its field.
  QTableView* view = window->Grid()->ImplWindow();
  const QRect cell = view->visualRect(view->model()->index(window->DataSource()->FocusRow(), 2));
  user::Click(view->viewport(), cell.center());
  ASSERT_TRUE(user::WaitFor([&] { return window->Grid()->ActiveColumnId() == dayColumn; }));
  user::Click(day->Edit());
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

}  // namespace
