// The rows and columns of a custom log's entry grid as a person meets them:
// however a typed entry is written (Up, Down, a click on another row, Tab
// past its last cell, a click below the rows, Print, a job chosen) the new
// row shows under the job's entries at once, and Print is offered for them;
// what is typed at once after a print goes on in the cell left; a click
// below the rows ends the edit of an entry, so that what is typed next
// lands in the new row; and a column hidden from the heading's menu
// (which never lists the attachments column) is left out of the print and
// stays hidden when the window opens again, until it is shown from the menu.
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/printlogdata.h"
#include "customlogs/tests/user/logentryuser.h"
#include "print/printprocess.h"
#include "testsupport/menuactions.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QDir>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>

namespace user = vytest::user;

namespace {

const QString kDiary = QStringLiteral("Site Diary");
constexpr long kDiaryJob = 1;
constexpr long kOtherJob = 2;

class LogEntryRowsTest : public customlogtest::LogEntryUserTest {
 public:  // the writes of the table below act through these
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeSiteDiary();
    OpenAndChooseTheJob(kDiary, QSize(900, 420));
  }

  void ClickCell(int row, const char* heading) {
    if (!IsOpen()) return;
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, GridColumn(heading))).center());
  }
  void ClickBelowTheRows() {
    if (!IsOpen()) return;
    const QRect last = View()->visualRect(View()->model()->index(View()->model()->rowCount() - 1, 1));
    user::Click(View()->viewport(), QPoint(last.center().x(), last.bottom() + last.height()));
  }
  void ChooseJob(const QString& number) {
    user::Click(JobEdit());
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Type(number);
    user::Key(Qt::Key_Tab);
  }
  // Prints the grid into a file of the data folder, as Print does, the
  // row's changes saved when it asks.
  void PrintSaving() {
    const QString pdf = QDir(vyPath::DataFolder()).filePath(QStringLiteral("site diary.pdf"));
    xhPdfFileDestination destination(pdf);
    xhScopedPrintDestination scope(destination);
    sink.answers = {hqmAnswerYes};  // "Save Changes?"
    user::Click(window->PrintButton()->GetSafeHwnd());
    QWidget* shown = frame->GetSafeHwnd();
    ASSERT_TRUE(user::WaitFor([shown] { return shown->isEnabled(); })) << "the print ended";
  }
  // The grid shows the job's entries and, under them, an empty new row.
  ::testing::AssertionResult ShowsTheEntriesAndTheNewRow(long job) {
    if (!IsOpen()) return ::testing::AssertionFailure() << "the entry window is not open";
    const int entries = static_cast<int>(Stored("Note", job, kDiary).size());
    const int shown = View()->model()->rowCount();
    const QString last = window->Grid()->CellText(shown - 1, GridColumn("Note"));
    const bool lastIsNew = shown - 1 >= window->DataSource()->NumRows() ||
                           (window->DataSource()->IsNewRow() && !window->DataSource()->IsRowChanged());
    if (shown == entries + 1 && last.isEmpty() && lastIsNew) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown << " rows shown for " << entries << " entries, the last \""
                                         << last.toStdString() << "\"";
  }
};

struct Write {
  const char* how;
  long jobAfter;  // the job whose entries the grid then shows
  std::function<void(LogEntryRowsTest&)> act;
};

TEST_F(LogEntryRowsTest, EveryWriteOfAnEntryShowsTheNewRowUnderTheJobsEntries) {
  const Write writes[] = {
      {"Up", kDiaryJob, [](LogEntryRowsTest&) { user::Key(Qt::Key_Up); }},
      {"Down", kDiaryJob, [](LogEntryRowsTest&) { user::Key(Qt::Key_Down); }},
      {"a click on another row", kDiaryJob, [](LogEntryRowsTest& test) { test.ClickCell(0, "Crew"); }},
      {"Tab past the last cell",
       kDiaryJob,
       [](LogEntryRowsTest&) {
         for (int cell = 0; cell < 5; ++cell) user::Key(Qt::Key_Tab);  // Crew, Day, Done, State, past the end
       }},
      {"a click below the rows", kDiaryJob, [](LogEntryRowsTest& test) { test.ClickBelowTheRows(); }},
      {"Print", kDiaryJob, [](LogEntryRowsTest& test) { test.PrintSaving(); }},
      {"another job chosen", kOtherJob, [](LogEntryRowsTest& test) { test.ChooseJob(QStringLiteral("101300")); }},
  };
  int written = 0;
  for (const Write& write : writes) {
    SCOPED_TRACE(write.how);
    const QString note = QStringLiteral("Entry %1").arg(++written);
    TypeNewEntry(note);
    write.act(*this);
    EXPECT_TRUE(Stored("Note", kDiaryJob, kDiary).contains(note)) << Stored("Note", kDiaryJob, kDiary).join(", ").toStdString();
    EXPECT_TRUE(ShowsTheEntriesAndTheNewRow(write.jobAfter));
    // With an entry shown there is something to print, wherever the focus is.
    EXPECT_EQ(window->PrintButton()->IsWindowEnabled(), !Stored("Note", write.jobAfter, kDiary).isEmpty());
  }
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-new-row-after-writes.png"));
  EXPECT_EQ(sink.Ids(), QList<UINT>{3}) << "only Print's question";
}

TEST_F(LogEntryRowsTest, WhatIsTypedAfterAClickBelowTheRowsGoesToTheNewRowNotTheEntryEdited) {
  TypeNewEntry(QStringLiteral("v1"));
  user::Key(Qt::Key_Down);
  ClickCell(0, "Note");
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()) && window->DataSource()->FocusRow() == 0; }));
  ClickBelowTheRows();
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()) && window->DataSource()->IsNewRow(); }));
  user::Type(QStringLiteral("K-4"));
  user::Key(Qt::Key_Up);
  EXPECT_EQ(Stored("Note", kDiaryJob, kDiary), (QStringList{"v1", "K-4"}));
}

// A print holds the window (greyed, with the wait cursor and a line) from
// where to write the PDF to the box that says where it went; what the
// person types once that box is answered goes on in the cell left.
TEST_F(LogEntryRowsTest, WhatIsTypedAtOnceAfterAPrintGoesOnInTheCellLeft) {
  TypeNewEntry(QStringLiteral("Entry 1"));
  user::Key(Qt::Key_Up);
  ClickBelowTheRows();
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()) && window->DataSource()->IsNewRow(); }));
  user::Type(QStringLiteral("Entry"));
  user::ModalSeen printed;
  user::OnNextModal([&printed](QWidget*) {  // where the PDF goes: the file proposed
    user::AnswerNextModal(Qt::Key_Return, &printed);
    user::Key(Qt::Key_Return);
  });
  sink.answers = {hqmAnswerYes};  // "Save Changes?"
  user::Click(window->PrintButton()->GetSafeHwnd());
  ASSERT_TRUE(user::WaitFor([&printed] { return printed.shown == 1; }));
  EXPECT_TRUE(printed.text.contains(QStringLiteral("was printed to the PDF file"))) << printed.text.toStdString();
  user::Type(QStringLiteral(" 2"));
  user::Key(Qt::Key_Up);
  EXPECT_EQ(Stored("Note", kDiaryJob, kDiary), (QStringList{"Entry 1", "Entry 2"}));
}

TEST_F(LogEntryRowsTest, AColumnHiddenFromTheHeadingsMenuIsNotPrintedAndStaysHiddenUntilShown) {
  const user::MenuSeen offered = user::UseHeadingMenu(View(), GridColumn("Note"), QStringLiteral("Crew"));
  EXPECT_EQ(offered.items, (QStringList{"Note", "Crew", "Day", "Done", "State"})) << "no item for the attachments";
  EXPECT_EQ(offered.ticked, offered.items);
  ASSERT_TRUE(View()->isColumnHidden(GridColumn("Crew")));

  // Tab passes it by; the print leaves it out.
  TypeNewEntry(QStringLiteral("Poured deck"));
  user::Key(Qt::Key_Tab);
  EXPECT_EQ(window->Grid()->ActiveColumn(), GridColumn("Day"));
  PrintSaving();
  PrintLogData printed;
  ASSERT_EQ(printed.Load(PrintLogData(static_cast<short>(task->ID()), {}, {}, {}).PrintTaskId()), 0);
  QStringList fields;
  for (const PrintLogColumnSetting& column : printed.columns) fields << column.fieldName;
  const QString crew = window->Grid()->ColumnDataLabel(GridColumn("Crew"));
  EXPECT_FALSE(fields.contains(crew)) << fields.join(", ").toStdString();
  EXPECT_TRUE(fields.contains(window->Grid()->ColumnDataLabel(GridColumn("Day")))) << fields.join(", ").toStdString();

  // The window opened again keeps it hidden; the menu shows it again.
  CloseWindow();
  ASSERT_NO_FATAL_FAILURE(OpenAndChooseTheJob(kDiary, QSize(900, 420)));
  EXPECT_TRUE(View()->isColumnHidden(GridColumn("Crew")));
  const user::MenuSeen again = user::UseHeadingMenu(View(), GridColumn("Note"), QStringLiteral("Crew"));
  EXPECT_EQ(again.ticked, (QStringList{"Note", "Day", "Done", "State"}));
  EXPECT_FALSE(View()->isColumnHidden(GridColumn("Crew")));
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-column-shown-again.png"));
}

}  // namespace
