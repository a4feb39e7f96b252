// The columns of a custom log's entry grid as they open: each kind of
// column is wide enough to show a typical value of its kind whole, in the
// field where it is typed (beside the field's buttons) and in its cell
// once it is left.
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/clipboardactions.h"
#include "testsupport/dropdownactions.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace user = vytest::user;

namespace {

const QString kWideLog = QStringLiteral("Site Checks");

// Room a line takes beside its text: its frame and its margins.
constexpr int kLineRoom = 8;

// A log with a column of every kind but equipment (which has no file
// here), for job J-100 of the sample job costing (dual, extras tracked,
// categories used), with short headings: the values decide the widths.
class LogEntryWidthsTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    InstallJobCosting();
    AddLookupData();
    MakeLog(kWideLog,
            {{LogColumnType::Text, "Note"},
             {LogColumnType::Number, "Fee"},
             {LogColumnType::Date, "Day"},
             {LogColumnType::Time, "At"},
             {LogColumnType::CheckBox, "OK"},
             {LogColumnType::List, "State"},
             {LogColumnType::Phone, "Ph"},
             {LogColumnType::Contact, "By"},
             {LogColumnType::SpecSection, "Sec"},
             {LogColumnType::CustomList, "Urg"},
             {LogColumnType::Commitment, "PO"},
             {LogColumnType::Extra, "Ex"},
             {LogColumnType::CostCode, "CC"},
             {LogColumnType::Category, "Cat"}},
            2);
    window = Open(kWideLog);
    ASSERT_NE(window, nullptr) << (sink.messages.isEmpty() ? "" : sink.messages.first().text.toStdString());
    frame->GetSafeHwnd()->resize(1250, 420);
    ASSERT_TRUE(user::ShowActive(frame->GetSafeHwnd()));
    user::Click(JobEdit());
    user::Type(QStringLiteral("J-100"));
    user::Key(Qt::Key_Tab);
    ASSERT_EQ(window->JobNumber(), "J-100");
  }
  void AddJobs() override { AddJobCostJobs(); }

  void ClickCell(int row, const QString& heading) {
    if (!IsOpen()) return;
    View()->scrollTo(View()->model()->index(row, GridColumn(heading)));
    const QRect cell = View()->visualRect(View()->model()->index(row, GridColumn(heading)));
    user::Click(View()->viewport(), cell.center());
  }
};

// Whether a field shows its whole text: a line as wide as its text and its
// room, a list as wide as its longest choice with its arrow.
::testing::AssertionResult ShowsWhole(const QWidget* field) {
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
    const int needed = line->fontMetrics().horizontalAdvance(line->text()) + kLineRoom;
    if (needed <= line->width()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << line->text().toStdString() << "\" needs " << needed
                                         << " pixels; its field is " << line->width();
  }
  if (const auto* list = qobject_cast<const QComboBox*>(field)) {
    if (list->sizeHint().width() <= list->width()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the list needs " << list->sizeHint().width() << " pixels; it is "
                                         << list->width();
  }
  return ::testing::AssertionFailure() << "no field";
}

TEST_F(LogEntryWidthsTest, EveryKindOfColumnShowsItsTypicalValueWhole) {
  const struct {
    const char* heading;
    const char* typed;
    const char* shown;
  } cells[] = {
      {"Note", "Footings and slab 20", "Footings and slab 20"},  // its greatest length
      {"Fee", "1234567.89", "1234567.89"},
      {"Day", "12/31/2026", "12/31/2026"},
      {"At", "11:45 PM", "11:45 PM"},
      {"State", "C", "Closed"},
      {"Ph", "5555550142", "(555) 555-0142"},
      {"By", "Ada Lindqvist", "Ada Lindqvist"},
      {"Sec", "05 12 00", "05 12 00"},
      {"Urg", "U", "Urgent"},
      {"PO", "SC-001", "SC-001"},
      {"Ex", "E1", "E1"},
      {"CC", "03-300", "03-300"},
      {"Cat", "M", "M"},
  };
  ClickCell(0, "Note");
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.heading);
    const QString heading = QString::fromLatin1(cell.heading);
    // Tab went on to it, or a click (which would open a list already active).
    if (window->Grid()->ActiveColumn() != GridColumn(heading)) ClickCell(0, heading);
    QWidget* editor = window->Grid()->ColumnControl(GridColumn(heading))->GetSafeHwnd();
    ASSERT_TRUE(user::WaitFor([&] {
      QWidget* focus = user::FocusWidget();
      return focus && (focus == editor || editor->isAncestorOf(focus));
    }));
    QWidget* field = user::FocusWidget();
    if (heading == "Cat") {
      ASSERT_TRUE(user::PickFromDropDown(QString::fromLatin1(cell.typed)));  // the list's codes only
    } else {
      user::Type(QString::fromLatin1(cell.typed));
    }
    EXPECT_TRUE(ShowsWhole(field));
    user::Key(Qt::Key_Tab);
    const QString shown = window->Grid()->CellText(0, GridColumn(heading));
    EXPECT_EQ(shown, cell.shown);
    const int needed = View()->fontMetrics().horizontalAdvance(shown) + kLineRoom;
    EXPECT_LE(needed, window->Grid()->ColumnPixelWidth(GridColumn(heading))) << "the cell shows " << shown.toStdString();
  }
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-entry-widths.png"));
}

}  // namespace
