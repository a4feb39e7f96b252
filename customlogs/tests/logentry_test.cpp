// The entry window of a custom log: how it opens (and when it does not),
// the job that decides the rows and the buttons, the grid's column
// controls, and writing entries under the job's lock.

#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/logmanager.h"
#include "customlogs/logresources.h"
#include "customlogs/tests/customlogtesting.h"
#include "customlogs/tests/logentrywindow.h"
#include "core/contacts/qzaddressbook.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzlocks.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "host/taskdesktop.h"
#include "platform/suite/tests/suitetest.h"
#include "print/printprocess.h"
#include "testsupport/keptservers.h"
#include "testsupport/pdftools.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/attachments.h"
#include "vycommon/controlfile.h"
#include "vycommon/dictionary.h"
#include "mfc/icons.h"
#include "mfc/modulestate.h"
#include "mfc/vygetapp.h"
#include "vycommon/paths.h"
#include "win/registry.h"
#include "vycommon/upgradefile.h"
#include "vycommon/xmlstrings.h"
#include "vydm/attachmentsdlg.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/grid.h"
#include "vydm/gridcontrols.h"
#include "vydm/query.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTableView>
#include <QTest>
#include <QProcess>
#include <cstdio>
#include <iostream>
#include <gtest/gtest.h>

namespace {

using customlogtest::FlushDeletes;
using customlogtest::LogEntryTest;

TEST_F(LogEntryTest, TheWindowOpensWithoutAJobTitledAfterItsLogAndEverythingDisabled) {
  MakeSiteDiary();
  // The program's icon, as the host has one.
  QPixmap picture(16, 16);
  picture.fill(Qt::darkCyan);
  vyRegisterIcon(AfxGetInstanceHandle(), 1, QIcon(picture));
  LogEntryDlg* window = Open("Site Diary");
  vyUnregisterIcon(AfxGetInstanceHandle(), 1);
  ASSERT_NE(window, nullptr) << sink.Ids().size();
  EXPECT_EQ(frame->GetSafeHwnd()->windowTitle(), "Site Diary Entry");
  EXPECT_EQ(frame->GetSafeHwnd()->windowIcon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::darkCyan));
  EXPECT_EQ(frame->GetWindowID(), "LogEntryDlg");
  EXPECT_EQ(frame->GetSafeHwnd()->minimumSize(), QSize(vyDialogUnitsX(330), vyDialogUnitsY(150)));
  EXPECT_EQ(window->JobNumber(), "");
  EXPECT_FALSE(window->Grid()->IsWindowEnabled());
  EXPECT_FALSE(window->NewButton()->IsWindowEnabled());
  EXPECT_FALSE(window->DeleteButton()->IsWindowEnabled());
  EXPECT_FALSE(window->PrintButton()->IsWindowEnabled());
  EXPECT_EQ(window->GetFirstFocus(), window->JobCombo()->GetQZDBCombo()->GetSafeHwnd());
  // The attachments column, then the design's columns with their kinds' controls.
  vydmGridWnd* grid = window->Grid();
  ASSERT_EQ(grid->NumColumns(), 6);
  const std::vector<UINT> ids{100, 201, 203, 204, 206, 202};
  for (int column = 0; column < 6; ++column) EXPECT_EQ(grid->ColumnControl(column)->GetDlgCtrlID(), ids[column]);
  EXPECT_NE(dynamic_cast<vydmMultiLineEditCombo*>(grid->ColumnControl(1)), nullptr);
  EXPECT_NE(dynamic_cast<vydmCalendarCombo*>(grid->ColumnControl(3)), nullptr);
  // A date column is wide enough to show a date.
  QTableView* view = grid->ImplWindow();
  EXPECT_GE(view->columnWidth(3), view->fontMetrics().horizontalAdvance(QStringLiteral("04/30/2026")) +
                                      2 * view->fontMetrics().averageCharWidth());
  EXPECT_NE(dynamic_cast<vydmCheckBox*>(grid->ColumnControl(4)), nullptr);
  EXPECT_EQ(grid->ColumnLabel(2), "Crew");
  EXPECT_EQ(grid->GetLiveColumnLabels().first(), "#ATTACH");
}

TEST_F(LogEntryTest, TheBarsKeepTheirPlacesAndTheGridTakesTheRestAtAnySize) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  const auto x = [](int units) { return vyDialogUnitsX(units); };
  const auto y = [](int units) { return vyDialogUnitsY(units); };
  const auto place = [window](UINT id) { return window->GetDlgItem(id)->GetSafeHwnd()->geometry(); };
  for (const QSize size : {QSize(x(330), y(150)), QSize(x(520), y(320))}) {
    frame->GetSafeHwnd()->resize(size);
    QApplication::processEvents();
    const QRect client = window->GetClientRect();
    SCOPED_TRACE(client.width());
    // Close and Help at the bottom right, within the margins.
    EXPECT_EQ(place(kLogEntryHelp), QRect(client.right() - x(7) - x(50) + 1, client.bottom() - y(6) - y(14) + 1, x(50), y(14)));
    EXPECT_EQ(place(kLogEntryClose).right(), place(kLogEntryHelp).left() - x(4) - 1);
    EXPECT_EQ(place(kLogEntryClose).top(), place(kLogEntryHelp).top());
    // New, Delete and Print at the top bar's right end, 3 apart.
    EXPECT_EQ(place(kLogEntryPrint).right(), client.right() - x(7) - x(3));
    EXPECT_EQ(place(kLogEntryDelete).right(), place(kLogEntryPrint).left() - x(3) - 1);
    EXPECT_EQ(place(kLogEntryNew).right(), place(kLogEntryDelete).left() - x(3) - 1);
    EXPECT_EQ(place(kLogEntryNew).width(), x(28));
    // The job field between its label and New.
    const QRect job = place(kLogEntryJobSelector);
    EXPECT_EQ(job.left(), x(7) + x(3) + x(45));
    EXPECT_EQ(job.right(), place(kLogEntryNew).left() - x(7) - 1);
    EXPECT_EQ(job.height(), y(12));
    EXPECT_LT(place(kLogEntryJobLabel).right(), job.left());
    // The grid fills the width between the margins, 4 below the top bar.
    const QRect grid = place(kLogEntryGrid);
    EXPECT_EQ(grid.left(), x(7));
    EXPECT_EQ(grid.right(), client.right() - x(7));
    EXPECT_EQ(grid.top(), y(4) + y(25) + y(4));
    EXPECT_LE(grid.bottom(), place(kLogEntryClose).top() - y(6) - 1);
    EXPECT_GT(grid.bottom(), place(kLogEntryClose).top() - y(6) - y(14));
  }
}

TEST_F(LogEntryTest, TheWindowFirstOpens330By200UnitsAndLaterAsTheUserLeftIt) {
  MakeSiteDiary();
  ASSERT_NE(Open("Site Diary"), nullptr);
  EXPECT_EQ(frame->GetSafeHwnd()->size(), QSize(vyDialogUnitsX(330), vyDialogUnitsY(200)));
  const QSize left(vyDialogUnitsX(420), vyDialogUnitsY(260));
  frame->GetSafeHwnd()->resize(left);
  QApplication::processEvents();
  ASSERT_NE(Open("Site Diary"), nullptr);
  EXPECT_EQ(frame->GetSafeHwnd()->size(), left);
}

TEST_F(LogEntryTest, OpenFailuresEndTheWindowWithTheirMessages) {
  MakeSiteDiary();
  // A log that is not in the company's dictionary.
  EXPECT_EQ(Open("Punch List"), nullptr);
  ASSERT_FALSE(sink.messages.isEmpty());
  EXPECT_TRUE(sink.messages.last().text.contains("The selected custom log does not exist in this company."));
  EXPECT_EQ(task->Ended(), true);
  sink.messages.clear();

  // Another session holds the program lock of a job move.
  short other = 0;
  ASSERT_EQ(0, xio_open_prenamed_file(QStringLiteral("QZM"), 1, 1301, 0, 0, true, &other));
  ASSERT_EQ(0, qzUtilsLockProgram(other, 7010, QStringLiteral("Move Jobs")));
  EXPECT_EQ(Open("Site Diary"), nullptr);
  EXPECT_EQ(sink.Ids(), QList<UINT>{404});
  xio_close_file(other);
  sink.messages.clear();

  // No master file at all.
  const QString masterPath = master.Path();
  master.Close();
  ASSERT_TRUE(QFile::remove(masterPath)) << masterPath.toStdString();
  EXPECT_EQ(Open("Site Diary"), nullptr);
  EXPECT_EQ(sink.Ids(), QList<UINT>{630});
}

TEST_F(LogEntryTest, AJobShowsOnlyItsEntriesAndANewRowGetsTheJobAndARecordId) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  EXPECT_TRUE(window->Grid()->IsWindowEnabled());
  EXPECT_TRUE(window->NewButton()->IsWindowEnabled());
  LogEntryDataSource* rows = window->DataSource();
  ASSERT_TRUE(rows->IsNewRow());
  EXPECT_EQ(window->Grid()->ActiveColumnId().isEmpty(), false);
  EXPECT_NE(window->Grid()->ActiveColumnId(), "#ATTACH");
  // A new, unchanged row: nothing to delete or print.
  EXPECT_FALSE(window->DeleteButton()->IsWindowEnabled());
  EXPECT_FALSE(window->PrintButton()->IsWindowEnabled());
  rows->SetNewValue(rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName()), "Poured deck");
  window->UpdateButtons();
  EXPECT_TRUE(window->DeleteButton()->IsWindowEnabled());
  ASSERT_TRUE(rows->ValidateRow(0, true));
  EXPECT_EQ(Stored("Note", 1), QStringList{"Poured deck"});
  const QString entryId = customlogtest::Sql(QDir(vyPath::DataFolder()).filePath("log.qzl"),
                                             "SELECT L1ID FROM LOG1 WHERE L1JID = '1'");
  EXPECT_FALSE(entryId.isEmpty());

  // The other job has none; choosing the same job again changes nothing.
  ASSERT_TRUE(window->SetJob("101300", "2"));
  EXPECT_EQ(rows->NumRows(), 1);  // the new row only
  EXPECT_TRUE(rows->IsNewRow());
  ASSERT_TRUE(window->SetJob("101234", "1"));
  EXPECT_EQ(rows->NumRows(), 2);
  EXPECT_EQ(rows->RowValue(0, rows->IndexForColumn("L1ID")), entryId);
  EXPECT_TRUE(window->PrintButton()->IsWindowEnabled());
  EXPECT_TRUE(window->SetJob("101234", "1"));

  // Print hands the job's entries, as the grid shows them, to the log's print.
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QString pdf = QDir(vyPath::DataFolder()).filePath(QStringLiteral("entries.pdf"));
  xhPdfFileDestination destination(pdf);
  xhScopedPrintDestination scope(destination);
  window->OnPrint();
  QWidget* shown = window->Grid()->GetSafeHwnd()->window();
  for (int turn = 0; turn < 50 && !shown->isEnabled(); ++turn) QCoreApplication::processEvents();
  ASSERT_TRUE(shown->isEnabled());  // the print has ended
  const auto text = vytest::PdfText(pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->contains(QStringLiteral("Site Diary"))) << text->toStdString();
  EXPECT_TRUE(text->contains(QStringLiteral("Poured deck"))) << text->toStdString();
}

// A value that its column cannot hold, put into the row past its cell (a
// text in a number, a number too large to be kept), stops the write: the
// message names the column and the value, the entry stays and its cell is
// made active.
TEST_F(LogEntryTest, AValueItsColumnCannotHoldIsNamedAndKeepsTheEntry) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  LogEntryDataSource* rows = window->DataSource();
  const QString note = window->Design()->OrderedColumnAt(1)->FieldName();
  const QString crew = window->Design()->OrderedColumnAt(2)->FieldName();
  for (const char* value : {"Tab text row", "99999999999999999999"}) {
    SCOPED_TRACE(value);
    sink.messages.clear();
    rows->SetNewValue(rows->IndexForColumn(note), "Poured deck");
    rows->SetNewValue(rows->IndexForColumn(crew), QString::fromLatin1(value));
    EXPECT_FALSE(rows->ValidateRow(0, true));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].title, "Entry Not Saved");
    EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("\"%1\" does not fit the column Crew").arg(value)))
        << sink.messages[0].body.toStdString();
    EXPECT_TRUE(rows->IsNewRow());
    EXPECT_EQ(rows->NewValueAsString(rows->IndexForColumn(crew)), value);
    EXPECT_EQ(window->Grid()->ActiveColumnId(), crew);
    EXPECT_EQ(Stored("Note", 1), QStringList());
    // Dropped, for the next case to begin on the first cell.
    ASSERT_TRUE(rows->RevertRow(0, true));
    ASSERT_TRUE(rows->MoveToBottom(0, true, false));
    ASSERT_TRUE(window->Grid()->SetActiveCell(note));
  }
}

TEST_F(LogEntryTest, DeletingAsksMessage2AndOnlyYesDeletes) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  LogEntryDataSource* rows = window->DataSource();
  const int note = rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName());
  rows->SetNewValue(note, "Kept");
  ASSERT_TRUE(window->Grid()->MoveToRow(0) || rows->ValidateRow(0, true));
  ASSERT_TRUE(rows->ValidateRow(0, true));
  ASSERT_TRUE(window->SetJob("101300", "2"));
  ASSERT_TRUE(window->SetJob("101234", "1"));
  ASSERT_TRUE(window->Grid()->MoveToRow(0));
  ASSERT_FALSE(rows->IsNewRow());
  sink.answers = {hqmAnswerNo};
  window->OnDelete();
  EXPECT_EQ(Stored("Note", 1), QStringList{"Kept"});
  sink.answers = {hqmAnswerYes};
  window->OnDelete();
  EXPECT_EQ(sink.Ids(), (QList<UINT>{2, 2}));
  EXPECT_TRUE(sink.messages.first().text.contains("Site Diary Entry window"));
  EXPECT_TRUE(Stored("Note", 1).isEmpty());
  // Typing into a new row and deleting it: message 2, Yes drops the typing.
  ASSERT_TRUE(rows->MoveToBottom(0, true, false));
  rows->SetNewValue(note, "typed");
  sink.answers = {hqmAnswerYes};
  window->OnDelete();
  EXPECT_FALSE(rows->IsRowChanged());
}

TEST_F(LogEntryTest, AJobInUseKeepsTheTypedEntryUntilItCanBeWrittenAndADeletedJobDropsIt) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  LogEntryDataSource* rows = window->DataSource();
  const int note = rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName());

  vyioDataFile theirs;
  ASSERT_EQ(theirs.OpenPrenamed(QStringLiteral("QZM")), vyioStatus::Success);
  Job holder(theirs, 0);
  holder.Data().JID = 1;
  ASSERT_EQ(holder.FetchEQ(true), vyioStatus::Success);
  rows->SetNewValue(note, "Written");
  EXPECT_FALSE(rows->ValidateRow(0, true));
  EXPECT_EQ(sink.Ids(), QList<UINT>{625});
  EXPECT_TRUE(Stored("Note", 1).isEmpty());
  EXPECT_EQ(rows->NewValueAsString(note), "Written");  // the typing is kept to save again
  holder.Unlock();

  // Once the job is free, the same entry is written.
  EXPECT_TRUE(rows->ValidateRow(0, true));
  EXPECT_EQ(Stored("Note", 1), QStringList{"Written"});

  // A job deleted by another user: 624, nothing written.
  ASSERT_TRUE(rows->MoveToBottom(0, true, false));
  ASSERT_EQ(holder.FetchEQ(true), vyioStatus::Success);
  ASSERT_EQ(holder.Delete(), vyioStatus::Success);
  rows->SetNewValue(note, "Lost job");
  EXPECT_FALSE(rows->ValidateRow(0, true));
  EXPECT_EQ(sink.Ids().last(), 624u);
  EXPECT_FALSE(rows->IsRowChanged());  // reverted: the entry has no job to go to
  EXPECT_EQ(Stored("Note", 1), QStringList{"Written"});
}

TEST_F(LogEntryTest, ClosingWithAChangeAsksToSave) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  LogEntryDataSource* rows = window->DataSource();
  const int note = rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName());
  rows->SetNewValue(note, "Pending");
  EXPECT_TRUE(window->DeleteButton()->IsWindowEnabled());  // the row's change enabled it
  sink.answers = {hqmAnswerCancel};
  EXPECT_FALSE(window->CanClose());
  sink.answers = {hqmAnswerYes};
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(Stored("Note", 1), QStringList{"Pending"});
  EXPECT_EQ(sink.Ids(), (QList<UINT>{3, 3}));
}

TEST_F(LogEntryTest, TheAttachmentsColumnFilesAnEntrysAttachmentsUnderItsLogJobAndRecordId) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  window->JobCombo()->SetComboValue("1");  // the job as the job field shows it
  ASSERT_EQ(window->OnJobChanged(nullptr), 0);
  ASSERT_EQ(window->JobNumber(), "101234");
  vydmGridWnd* grid = window->Grid();
  EXPECT_EQ(grid->ColHeaderBmp(0), 19906u);
  const QAbstractItemModel* shown = grid->ImplWindow()->model();
  EXPECT_FALSE(shown->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());  // the heading's picture
  EXPECT_TRUE(shown->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
  auto* attachments = dynamic_cast<vydmBmpCheckBox*>(grid->ColumnControl(0));
  ASSERT_NE(attachments, nullptr);
  LogEntryDataSource* rows = window->DataSource();
  const int entryId = rows->IndexForColumn(window->EntryIdColumn());
  rows->SetNewValue(rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName()), "Poured deck");

  // The user clicks the new entry's attachments cell, types a note and a
  // link and presses OK.
  QString title, sendTo, query;
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    auto* dialog = dynamic_cast<vyAttachmentsDlg*>(CWnd::FromHandlePermanent(shown));
    ASSERT_NE(dialog, nullptr);
    title = shown->windowTitle();
    sendTo = dialog->Classification();
    query = dialog->QueryInfo();
    shown->findChild<QPlainTextEdit*>()->setPlainText("Pour photos");
    shown->findChild<QLineEdit*>()->setText("/site/pour.jpg");
    for (QPushButton* button : shown->findChildren<QPushButton*>()) {
      if (button->text().remove(u'&') == "Add") button->click();
    }
    for (QPushButton* button : shown->findChildren<QPushButton*>()) {
      if (button->text().remove(u'&') == "OK") button->click();
    }
  });
  attachments->Click();
  EXPECT_EQ(title, "Site Diary Attachments");
  // The entry got its record id for the attachments; the texts name it.
  const QString id = rows->NewValueAsString(entryId);
  ASSERT_FALSE(id.isEmpty());
  xc_control_def folder;
  ASSERT_EQ(xc_get_control_def(folder), 0);
  ASSERT_FALSE(folder.dataFolderGUID.isEmpty());
  EXPECT_EQ(sendTo, vyCreateXMLString::WriteXMLForDMSendToDVIndexes({
                        {"CP_DM_TYPE", "VY_CustomLog_Attachment"},
                        {"VY_DM_DocID", "#REPLACE_XML_TAG_WITH_DM_DOCID_GUID#"},
                        {"VY_DM_CustomLogName", "Site Diary"},
                        {"VY_QZ_DocID", id},
                        {"VY_JC_Job", "101234"},
                        {"VY_Company", folder.companyName},
                        {"VY_DM_DataFolderId", folder.dataFolderGUID},
                    }));
  EXPECT_EQ(query, vyCreateXMLString::WriteXMLForDMQuery("Documents By Custom Log",
                                                         {{"VY_QZ_DocID", id}, {"VY_DM_DataFolderId", folder.dataFolderGUID}}));
  EXPECT_EQ(grid->CellText(0, 0), "@");

  // Written, the entry keeps that id and its attachments.
  ASSERT_TRUE(rows->ValidateRow(0, true));
  EXPECT_EQ(customlogtest::Sql(QDir(vyPath::DataFolder()).filePath("log.qzl"), "SELECT L1ID FROM LOG1"), id);
  ASSERT_TRUE(window->SetJob("101300", "2"));
  ASSERT_TRUE(window->SetJob("101234", "1"));
  EXPECT_EQ(grid->CellText(0, 0), "@");
  ASSERT_TRUE(grid->MoveToRow(0));
  ASSERT_TRUE(rows->MoveCursorToFocus());
  vyioAttachments stored(rows->File(), rows->Query()->Table());
  ASSERT_EQ(stored.Fetch(false), vyioStatus::Success);
  EXPECT_EQ(stored.Notes().Text(), "Pour photos");
  ASSERT_EQ(stored.FileLinks().Links().size(), 1u);
  EXPECT_EQ(stored.FileLinks().Links().front().link, "/site/pour.jpg");
  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(LogEntryColumns, ACategoryColumnGetsExtraWidthOnlyWhenItsHeadingIsNotMuchLonger) {
  struct Case {
    int dataWidth;
    int headingLength;
    int extra;
  } cases[] = {{3, 2, 20}, {3, 3, 20}, {3, 6, 8}, {3, 8, 0}, {3, 20, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(LogEntryDlg::CategoryExtraWidth(c.dataWidth, c.headingLength), c.extra)
        << c.dataWidth << " " << c.headingLength;
  }
}

}  // namespace

namespace {

// The visible top-level windows titled so.
QList<QWidget*> WindowsTitled(const QString& title) {
  QList<QWidget*> found;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowTitle() == title) found << window;
  }
  return found;
}

class LogEntryFromDesktopTest : public LogEntryTest {
 protected:
  // Runs the log's entry task from the desktop; its window's dialog.
  LogEntryDlg* RunEntryTask(vyTaskDesktop& desktop) {
    EXPECT_TRUE(desktop.RunTask(desktop.FindTask("Site Diary Entry")));
    QApplication::processEvents();
    const QList<QWidget*> windows = WindowsTitled("Site Diary Entry");
    if (windows.size() != 1) return nullptr;
    auto* shown = dynamic_cast<LogEntryFrame*>(CWnd::FromHandlePermanent(windows.first()));
    return shown ? &shown->FramedDialog() : nullptr;
  }
  // The user types the job into the job field and leaves it.
  static void ChooseJob(LogEntryDlg* window, const QString& number) {
    QLineEdit* job = window->JobCombo()->GetQZDBCombo()->Edit();
    job->setFocus();
    job->selectAll();
    QTest::keyClicks(job, number);
    QTest::keyClick(job, Qt::Key_Tab);
  }
  // The user types into the active cell's control and presses Tab.
  static void TypeAndTab(LogEntryDlg* window, const QString& text) {
    CWnd* control = window->Grid()->ColumnControl(window->Grid()->ActiveColumn());
    ASSERT_NE(control, nullptr);
    if (auto* box = dynamic_cast<vydmCheckBox*>(control)) {
      if (!text.isEmpty()) box->Click();
      QTest::keyClick(box->GetSafeHwnd(), Qt::Key_Tab);
      return;
    }
    Type(control, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
};

TEST_F(LogEntryFromDesktopTest, EntriesTypedInTheWindowAreThereWhenItOpensAgain) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Note"}, {LogColumnType::Number, "Crew"}, {LogColumnType::CheckBox, "Done"}});
  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  ASSERT_EQ(desktop.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Tallykit.so")}), 3);  // with the set-up
  LogEntryDlg* window = RunEntryTask(desktop);
  ASSERT_NE(window, nullptr);
  QWidget* shown = window->GetSafeHwnd()->window();
  shown->activateWindow();

  ChooseJob(window, "101234");
  ASSERT_EQ(window->JobNumber(), "101234") << sink.Ids().size();
  ASSERT_TRUE(window->Grid()->IsWindowEnabled());

  // Three entries: a note, a crew count and a tick, in different columns.
  const struct {
    const char* note;
    const char* crew;
    bool done;
  } entries[] = {{"Poured deck", "6", true}, {"Rain, no work", "", false}, {"Stripped forms", "4", true}};
  for (const auto& entry : entries) {
    ASSERT_EQ(window->Grid()->ActiveColumnId(), window->Design()->OrderedColumnAt(1)->FieldName());
    TypeAndTab(window, entry.note);
    TypeAndTab(window, entry.crew);
    TypeAndTab(window, entry.done ? "x" : "");  // the last cell: the row is written
  }
  EXPECT_EQ(Stored("Note", 1), (QStringList{"Poured deck", "Rain, no work", "Stripped forms"}));
  EXPECT_EQ(Stored("Done", 1), (QStringList{"1", "0", "1"}));
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();

  // Closed and opened again: the job's entries are there.
  shown->close();
  FlushDeletes();
  EXPECT_TRUE(WindowsTitled("Site Diary Entry").isEmpty());
  window = RunEntryTask(desktop);
  ASSERT_NE(window, nullptr);
  ChooseJob(window, "101234");
  EXPECT_EQ(window->JobNumber(), "101234");
  vydmGridWnd* grid = window->Grid();
  EXPECT_EQ(grid->CellText(0, 1), "Poured deck");
  EXPECT_EQ(grid->CellText(1, 1), "Rain, no work");
  EXPECT_EQ(grid->CellText(2, 2), "4");
  EXPECT_EQ(grid->CellText(0, 3), "X");
  EXPECT_EQ(grid->CellText(1, 3), "");
  shown = window->GetSafeHwnd()->window();
  shown->resize(vyDialogUnitsX(330), vyDialogUnitsY(200));
  EXPECT_TRUE(vytest::SaveScreenshot(shown, "customlog-entry.png"));
  shown->close();
  FlushDeletes();
}

}  // namespace

#include "platform/suite/tests/jobcostsample.h"
#include "suite/options.h"
#include "suite/companysettings.h"
#include "core/lookups/qzcategorycombo.h"
#include "core/lookups/qzcommitmentcombo.h"
#include "core/lookups/qzcostcodecombo.h"
#include "core/lookups/qzextracombo.h"
#include "business/validation/IJCValidationHelper.h"
#include "core/datafiles/datafilemanagerhelper.h"
#include "suite/CostrailLookups.h"
#include "suite/jobcostdata/store.h"
#include "suite/rightsstore.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vycommon/rightsfile.h"
#include "vycommon/xio.h"
#include "vydm/podatasource.h"

namespace {

// The job-cost jobs J-100 (dual, extra E1 with cost code 03-300; its own
// codes 01-100 and 02-200) and J-200 (not dual) are the company's jobs 1 and
// 2; the standard cost codes are 01-100 and 09-900.
class LogEntryJobCostTest : public LogEntryTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    InstallJobCosting();
  }
  void AddJobs() override { AddJobCostJobs(); }
  // The job as the job field shows it.
  static bool Choose(LogEntryDlg* window, const char* id) {
    window->JobCombo()->SetComboValue(id);
    return window->OnJobChanged(nullptr) == 0;
  }
  // Whether the cost-code cell's check (when the cell is left) accepts the
  // code it shows.
  static bool CodeAccepted(LogEntryDlg* window, qzDBCostCodeCombo* code) {
    vydmCallbackInfo info;
    info.control = code;
    info.source = window->DataSource();
    return window->OnCostCodeLoseFocus(&info) == 0;
  }
  int Place(LogEntryDlg* window, int ordered) const {
    return window->DataSource()->IndexForColumn(window->Design()->OrderedColumnAt(ordered)->FieldName());
  }
};

TEST_F(LogEntryJobCostTest, JobCostColumnsPairExtrasWithCostCodesAndFollowTheJob) {
  MakeLog("Site Diary", {{LogColumnType::Extra, "Extra"},
                         {LogColumnType::CostCode, "Code"},
                         {LogColumnType::Commitment, "Order"},
                         {LogColumnType::CostCode, "Other code"},
                         {LogColumnType::Extra, "Extra 2"},
                         {LogColumnType::Extra, "Extra 3"},
                         {LogColumnType::Category, "Category of the work done"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr) << (sink.messages.isEmpty() ? "" : sink.messages.first().text.toStdString());
  vydmGridWnd* grid = window->Grid();
  ASSERT_EQ(grid->NumColumns(), 8);
  const std::vector<UINT> ids{100, 213, 214, 211, 214, 213, 213, 215};
  for (int column = 0; column < 8; ++column) EXPECT_EQ(grid->ColumnControl(column)->GetDlgCtrlID(), ids[column]);
  // An extra with the cost code right of it; a cost code alone; two extras
  // in a row each open their own pair.
  const auto& pairs = window->ExtraCostCodePairs();
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].first, grid->ColumnControl(1));
  EXPECT_EQ(pairs[0].second, grid->ColumnControl(2));
  EXPECT_EQ(pairs[1].first, nullptr);
  EXPECT_EQ(pairs[1].second, grid->ColumnControl(4));
  EXPECT_EQ(pairs[2].first, grid->ColumnControl(5));
  EXPECT_EQ(pairs[2].second, nullptr);
  EXPECT_EQ(pairs[3].first, grid->ColumnControl(6));
  // The category's long heading earns it no extra width.
  EXPECT_EQ(LogEntryDlg::CategoryExtraWidth(3, 25), 0);

  // A job that is not dual: every job-cost cell is read-only.
  ASSERT_TRUE(Choose(window, "2"));
  ASSERT_EQ(window->JobNumber(), "J-200");
  const auto readOnly = [grid](int column) {
    auto* combo = dynamic_cast<qzDBSingleButtonComboBase*>(grid->ColumnControl(column));
    return combo && combo->ControlProxy() && combo->ControlProxy()->IsReadOnly();
  };
  for (int column = 1; column < 8; ++column) EXPECT_TRUE(readOnly(column)) << column;
  ASSERT_TRUE(Choose(window, "1"));
  ASSERT_EQ(window->JobNumber(), "J-100");
  for (int column = 1; column < 8; ++column) EXPECT_FALSE(readOnly(column)) << column;

  // The cost code's check when its cell is left: a code not of the job is refused.
  auto* code = dynamic_cast<qzDBCostCodeCombo*>(grid->ColumnControl(2));
  ASSERT_TRUE(grid->SetActiveCell(window->Design()->OrderedColumnAt(2)->FieldName()));
  code->SetNewValue("99-999");
  EXPECT_FALSE(CodeAccepted(window, code));
  code->SetNewValue("01-100");
  EXPECT_TRUE(CodeAccepted(window, code));
}

TEST_F(LogEntryJobCostTest, ACostCodeNotValidForTheJobAndExtraGets1930AndNothingIsWritten) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Note"},
                         {LogColumnType::Extra, "Extra"},
                         {LogColumnType::CostCode, "Code"},
                         {LogColumnType::CostCode, "Other code"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Choose(window, "1"));
  LogEntryDataSource* rows = window->DataSource();
  const QString code = window->Design()->OrderedColumnAt(3)->FieldName();
  const QString otherCode = window->Design()->OrderedColumnAt(4)->FieldName();
  const struct Case {
    const char* note;
    const char* extra;
    const char* code;
    const char* otherCode;
    QString refusedAt;  // empty: written
  } cases[] = {
      {"code of its extra", "E1", "03-300", "01-100", {}},
      {"blank and standard", "", "", "09-900", {}},
      {"code of another extra", "", "03-300", "", code},
      // A cost code with no extra left of it is checked without one.
      {"lone code under no extra", "E1", "03-300", "03-300", otherCode},
      {"two codes of no list", "", "77-777", "88-888", code},  // the first is reported
  };
  QStringList written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ASSERT_TRUE(rows->MoveToBottom(0, true, false));
    sink.messages.clear();
    rows->SetNewValue(Place(window, 1), c.note);
    rows->SetNewValue(Place(window, 2), c.extra);
    rows->SetNewValue(Place(window, 3), c.code);
    rows->SetNewValue(Place(window, 4), c.otherCode);
    const bool saved = rows->ValidateRow(0, true);
    EXPECT_EQ(saved, c.refusedAt.isEmpty());
    if (saved) {
      written << c.note;
      EXPECT_FALSE(sink.Ids().contains(1930u));
      continue;
    }
    EXPECT_EQ(sink.Ids(), QList<UINT>{1930});
    EXPECT_TRUE(sink.messages.last().text.contains("Not Valid")) << sink.messages.last().text.toStdString();
    EXPECT_EQ(window->Grid()->ActiveColumnId(), c.refusedAt);
    EXPECT_TRUE(rows->IsRowChanged());  // the typing stays to be corrected
    ASSERT_TRUE(rows->RevertRow(0, true));
  }
  EXPECT_EQ(Stored("Note", 1), written);
}

// The extras the extra cell of a job offers, and whether it takes `typed`.
struct ExtrasOfJob {
  QStringList offered;
  bool typedAccepted = false;
};

TEST_F(LogEntryJobCostTest, AJobCostJobTheUserMayNotReadLendsTheLookUpsNothing) {
  // Job J-300 and its extra E9 are secured in job cost by an id the user is
  // denied; the company's job 3 is not secured.
  using namespace vysuite::jc;
  Row job;
  job.SetInteger("JobIndex", 3);
  job.SetText("JobID", "J-300");
  job.SetText("Name", "Vault Works");
  job.SetInteger("Dual", 1);
  job.SetText(kJobSecurityId, "Vault");
  ASSERT_EQ(S_OK, TableStore(Folder(), TableNamed(kJobs)).Write(job));
  Row extra;
  extra.SetText("JobID", "J-300");
  extra.SetText("ExtraID", "E9");
  extra.SetText("Description", "Vault doors");
  ASSERT_EQ(S_OK, TableStore(Folder(), TableNamed(kExtras)).Write(extra));
  AddJob(3, "J-300", "Vault Works", true);
  ASSERT_EQ(0, xio_rls_set_enabled_def(xio_rls_enabled_def(QStringLiteral("JCM"), 1, 1)));
  const vysuite::RightsStore rights(Folder());
  ASSERT_TRUE(rights.Deny(vyioRights::ProcessUser(), QString::fromLatin1(vyioRights::kRecordSecurityKind), "Vault"));
  MakeLog("Site Diary", {{LogColumnType::Extra, "Extra"}, {LogColumnType::CostCode, "Code"}});

  const auto extrasOf = [this](const char* jobIndex, const char* typed) {
    ExtrasOfJob seen;
    LogEntryDlg* window = Open("Site Diary");
    if (!window || !Choose(window, jobIndex)) return seen;
    auto* combo = dynamic_cast<qzDBExtraCombo*>(window->Grid()->ColumnControl(1));
    if (!combo || !combo->CurrentList()) return seen;
    vydmPOBufferedDataSource* list = combo->CurrentList();
    for (int row = 0; row < list->NumRows(); ++row) seen.offered << list->RowValue(row, list->IndexForColumn("ExtraID"));
    EXPECT_TRUE(window->Grid()->SetActiveCell(window->Design()->OrderedColumnAt(1)->FieldName()));
    combo->SetNewValue(typed);
    vydmCallbackInfo info;
    info.control = combo;
    info.source = window->DataSource();
    seen.typedAccepted = window->OnExtraLoseFocus(&info) == 0;
    // The window's own job-cost file is read under the user's rights.
    EXPECT_EQ(window->JobCostFile().rlsFilePolicy(), RLS_AUTH_FILE);
    return seen;
  };
  ExtrasOfJob vault = extrasOf("3", "E9");
  EXPECT_TRUE(vault.offered.isEmpty()) << vault.offered.join(',').toStdString();
  EXPECT_FALSE(vault.typedAccepted);
  // The jobs the user may read are offered as before.
  const ExtrasOfJob harbour = extrasOf("1", "E1");
  EXPECT_EQ(harbour.offered, QStringList{"E1"});
  EXPECT_TRUE(harbour.typedAccepted);

  // Once the id is no longer denied, the window opened next offers the job's extra.
  ASSERT_TRUE(rights.Remove(QString::fromLatin1(vyioRights::kRecordSecurityKind), "Vault"));
  vault = extrasOf("3", "E9");
  EXPECT_EQ(vault.offered, QStringList{"E9"});
  EXPECT_TRUE(vault.typedAccepted);
}

// A cost code that cannot be checked is no cost code found valid: the entry
// stays in the grid, and the user is told what could not be checked.
TEST_F(LogEntryJobCostTest, WithoutTheCostCodeCheckAnEntryWithACostCodeIsNotWritten) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Note"}, {LogColumnType::Extra, "Extra"}, {LogColumnType::CostCode, "Code"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Choose(window, "1"));
  // The business library's check is gone from this machine.
  ASSERT_EQ(ERROR_SUCCESS,
            RegDeleteTree(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + GuidToString(CLSID_JCAndCNValidationHelper)));
  LogEntryDataSource* rows = window->DataSource();
  const QString code = window->Design()->OrderedColumnAt(3)->FieldName();
  rows->SetNewValue(Place(window, 1), "No codes typed");
  EXPECT_TRUE(rows->ValidateRow(0, true)) << "with no cost code there is nothing to check";
  ASSERT_TRUE(rows->MoveToBottom(0, true, false));
  rows->SetNewValue(Place(window, 1), "Code typed");
  rows->SetNewValue(Place(window, 3), "99-999");
  EXPECT_FALSE(rows->ValidateRow(0, true));
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_TRUE(sink.messages.first().text.contains("could not be checked")) << sink.messages.first().text.toStdString();
  EXPECT_EQ(window->Grid()->ActiveColumnId(), code);
  EXPECT_TRUE(rows->IsRowChanged());
  EXPECT_EQ(Stored("Note", 1), QStringList{"No codes typed"});
}

// When job cost's own start-up fails, the file is still read under the
// user's rights, shared with the look-ups, its settings still decide the
// columns, and the equipment file is still opened.
TEST_F(LogEntryJobCostTest, AFailedJobCostStartUpStillSecuresTheFileAndDecidesTheColumns) {
  ASSERT_EQ(ERROR_SUCCESS,
            RegDeleteTree(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + GuidToString(Costrail::CLSID_JCGlobalInitializer)));
  ASSERT_LT(qzVYOrmoSuiteManager::InitializeJCGlobalInitializer(), 0);
  vysuite::JobCostSettings settings = vysuite::JobCostSettings::Read(Folder());
  settings.extrasTracking = 1;  // extras not tracked: their column is hidden; categories stay used
  ASSERT_TRUE(settings.Write(Folder()));
  MakeLog("Site Diary", {{LogColumnType::Extra, "Extra"}, {LogColumnType::Category, "Category"}});
  MakeLog("Plant Log", {{LogColumnType::Category, "Category"}, {LogColumnType::Equipment, "Plant"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->JobCostFile().rlsFilePolicy(), RLS_AUTH_FILE);
  EXPECT_NE(window->FileManagerHelper()->GetFileResourceNum("jcm", 1, 410), 0);
  EXPECT_EQ(window->Grid()->NumColumns(), 2);  // the attachments and the category
  ASSERT_GE(window->Grid()->NumColumns(), 2);
  EXPECT_EQ(window->Grid()->ColumnControl(1)->GetDlgCtrlID(), 215u);

  // With equipment installed, a log that shows equipment needs its file,
  // which this folder lacks: the window does not open.
  EXPECT_NE(Open("Plant Log"), nullptr);
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("EQ"), true));
  EXPECT_EQ(Open("Plant Log"), nullptr);
}

TEST_F(LogEntryJobCostTest, ACostCodeListFollowsTheExtraOfItsRow) {
  MakeLog("Site Diary", {{LogColumnType::Extra, "Extra"}, {LogColumnType::CostCode, "Code"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Choose(window, "1"));
  LogEntryDataSource* rows = window->DataSource();
  vydmGridWnd* grid = window->Grid();
  auto* code = dynamic_cast<qzDBCostCodeCombo*>(grid->ColumnControl(2));
  ASSERT_NE(code, nullptr);
  ASSERT_TRUE(grid->SetActiveCell(window->Design()->OrderedColumnAt(2)->FieldName()));

  // Typing the extra gives the cost code beside it that extra's list at once.
  rows->SetNewValue(Place(window, 1), "E1");
  code->SetNewValue("03-300");
  EXPECT_TRUE(CodeAccepted(window, code));
  rows->SetNewValue(Place(window, 1), "");
  EXPECT_FALSE(CodeAccepted(window, code));
  code->SetNewValue("02-200");
  EXPECT_TRUE(CodeAccepted(window, code));
  ASSERT_TRUE(rows->ValidateRow(0, true));  // ("", 02-200)

  ASSERT_TRUE(rows->MoveToBottom(0, true, false));
  rows->SetNewValue(Place(window, 1), "E1");
  rows->SetNewValue(Place(window, 2), "03-300");
  ASSERT_TRUE(rows->ValidateRow(0, true));  // (E1, 03-300)
  EXPECT_EQ(Stored("Code", 1), (QStringList{"02-200", "03-300"}));

  // Moving between the stored rows: the list follows each row's extra.
  ASSERT_TRUE(Choose(window, "2"));
  ASSERT_TRUE(Choose(window, "1"));
  ASSERT_TRUE(grid->MoveToRow(0));
  ASSERT_TRUE(grid->MoveToRow(1));
  ASSERT_EQ(code->CtrlValue(), "03-300");
  EXPECT_TRUE(CodeAccepted(window, code));
  ASSERT_TRUE(grid->MoveToRow(0));
  ASSERT_EQ(code->CtrlValue(), "02-200");
  EXPECT_TRUE(CodeAccepted(window, code));
  code->SetNewValue("03-300");  // not a code of this row's (blank) extra
  EXPECT_FALSE(CodeAccepted(window, code));
}

}  // namespace

namespace {

TEST_F(LogEntryTest, AContactThatCannotBeCheckedKeepsTheEntryAndSaysWhy) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Note"}, {LogColumnType::Contact, "Inspector"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  // The address book is gone from the data folder.
  ASSERT_TRUE(QFile::remove(QDir(Folder()).filePath(vyioFileKinds::FileName("VAB"))));
  LogEntryDataSource* rows = window->DataSource();
  const QString contact = window->ContactColumnNames().front();
  rows->SetNewValue(rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName()), "Visited");
  rows->SetNewValue(rows->IndexForColumn(contact), "P-404");
  EXPECT_FALSE(rows->ValidateRow(0, true));
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_TRUE(sink.messages.first().text.contains("address book")) << sink.messages.first().text.toStdString();
  EXPECT_EQ(window->Grid()->ActiveColumnId(), contact);
  EXPECT_TRUE(rows->IsRowChanged());
  EXPECT_TRUE(Stored("Note", 1).isEmpty());
}

TEST_F(LogEntryTest, AContactDeletedByAnotherUserKeepsTheEntryAndShowsItsCell) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Note"}, {LogColumnType::Contact, "Inspector"}});
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  ASSERT_EQ(window->ContactColumnNames().size(), 1u);
  EXPECT_EQ(window->Grid()->ColumnControl(2)->GetDlgCtrlID(), 208u);
  LogEntryDataSource* rows = window->DataSource();
  const QString contact = window->ContactColumnNames().front();
  rows->SetNewValue(rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName()), "Visited");
  rows->SetNewValue(rows->IndexForColumn(contact), "P-404");
  EXPECT_FALSE(rows->ValidateRow(0, true));
  EXPECT_EQ(sink.Ids(), QList<UINT>{627});
  EXPECT_EQ(window->Grid()->ActiveColumnId(), contact);
  EXPECT_TRUE(rows->IsRowChanged());  // nothing typed is lost
  // An empty contact passes.
  rows->SetNewValue(rows->IndexForColumn(contact), "");
  EXPECT_TRUE(rows->ValidateRow(0, true));
  EXPECT_EQ(Stored("Note", 1), QStringList{"Visited"});
}

}  // namespace

namespace {

// Another user's program: holds the record of job 1 of the data folder it is
// given until a line arrives on its input.
TEST(LogEntryLockHolder, DISABLED_HoldsJobOneUntilToldToLetGo) {
  vyPath::SetDataFolder(qEnvironmentVariable("VY_HOLDER_FOLDER"));
  vyioDataFile master;
  ASSERT_EQ(master.OpenPrenamed(QStringLiteral("QZM")), vyioStatus::Success);
  Job job(master, 0);
  job.Data().JID = 1;
  ASSERT_EQ(job.FetchEQ(true), vyioStatus::Success);
  std::printf("held\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  job.Unlock();
}

TEST_F(LogEntryTest, AJobLockedByAnotherProgramGetsTheLockAnswerAndTheEntryIsWrittenLater) {
  MakeSiteDiary();
  LogEntryDlg* window = Open("Site Diary");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->SetJob("101234", "1"));
  LogEntryDataSource* rows = window->DataSource();
  const int note = rows->IndexForColumn(window->Design()->OrderedColumnAt(1)->FieldName());

  QProcess holder;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VY_HOLDER_FOLDER"), Folder());
  holder.setProcessEnvironment(environment);
  holder.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=LogEntryLockHolder.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
  QByteArray said;
  while (!said.contains("held") && holder.waitForReadyRead(60000)) said += holder.readAllStandardOutput();
  ASSERT_TRUE(said.contains("held")) << said.constData();

  rows->SetNewValue(note, "Typed while held");
  EXPECT_FALSE(rows->ValidateRow(0, true));
  EXPECT_EQ(sink.Ids(), QList<UINT>{625});
  EXPECT_TRUE(Stored("Note", 1).isEmpty());

  holder.write("go\n");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(60000));
  EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardOutput().constData();
  EXPECT_TRUE(rows->ValidateRow(0, true));
  EXPECT_EQ(Stored("Note", 1), QStringList{"Typed while held"});
}

}  // namespace

extern "C" void alloc_setup(vyTask* task, HMODULE* resources);
extern "C" void alloc_log_entry(vyTask* task, HMODULE* resources);

namespace {

TEST_F(LogEntryTest, TheTaskEntriesOpenTheirWindowsFromTheGivenResources) {
  MakeSiteDiary();
  HMODULE resources = TallykitResources::Module();
  const HMODULE before = AfxGetResourceHandle();
  // One at a time: the set-up window needs the custom-log files to itself.
  const auto run = [&](void (*entry)(vyTask*, HMODULE*), vyTask& task, const char* title) {
    entry(&task, &resources);
    EXPECT_EQ(AfxGetResourceHandle(), before);
    QApplication::processEvents();
    const QList<QWidget*> windows = WindowsTitled(title);
    ASSERT_EQ(windows.size(), 1) << title;
    windows.first()->close();
    FlushDeletes();
    EXPECT_TRUE(task.Ended());
  };
  vyTask setup(3500, QStringLiteral("Custom Log Setup"));
  run(&alloc_setup, setup, "Custom Log Setup");
  vyTask entry(3601, QStringLiteral("Site Diary"));
  run(&alloc_log_entry, entry, "Site Diary Entry");
  EXPECT_TRUE(sink.messages.isEmpty());
}

}  // namespace
