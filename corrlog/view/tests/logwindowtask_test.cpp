// The correspondence log as a user reaches it: chosen in the host's task
// desktop, it opens in a frame of its own, lists a job's entries, finds an
// entry by a searched column, saves an entry edited in place and a row typed
// through with Tab and Return, deletes an entry after asking, opens an
// entry's notes from the grid's context menu and sorts from a heading's
// menu; a paste from an empty clipboard changes no cell and the log stays;
// a close answered Cancel leaves the keys in the cell being typed.
// Everything is done with keys and clicks sent to the windows.
#include "logwindowtask.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "host/taskdesktop.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/clipboardactions.h"
#include "testsupport/inview.h"
#include "testsupport/readiness.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using namespace logtest;
namespace user = vytest::user;

// Where the keys are, a button named by its text.
std::string KeysOn() {
  QWidget* focus = user::FocusWidget();
  const auto* button = qobject_cast<QAbstractButton*>(focus);
  return user::Describe(focus) + (button ? ", the button \"" + button->text().toStdString() + "\"" : "");
}

TEST_F(LogWindowTask, TheDesktopOpensTheLogWhereAJobsEntriesAreListedSearchedEditedAndDeleted) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  EXPECT_EQ(log.Subjects(), (QStringList{"Roof samples", "Bricks delivered", "Window schedule"}));
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-entries.png")));

  // A search by subject finds the one entry; one that finds nothing says so.
  QLineEdit* searchFor = log.OpenSearch(QStringLiteral("Subject"));
  ASSERT_NE(searchFor, nullptr);
  log.SearchFor(searchFor, QStringLiteral("roof"));
  EXPECT_EQ(log.Subjects(), QStringList{"Roof samples"});
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-search.png")));
  user::ModalSeen noMatches;
  user::AnswerNextModal(QStringLiteral("OK"), &noMatches, QStringLiteral("logwindow-nomatches.png"));
  log.SearchFor(searchFor, QStringLiteral("plaster"));
  EXPECT_TRUE(noMatches.text.startsWith(QStringLiteral("No matches were found"))) << noMatches.text.toStdString();
  log.Press(QStringLiteral("Clear"));
  EXPECT_EQ(log.Subjects().size(), 3);

  // An entry opened in its row, changed and left is saved.
  ASSERT_TRUE(log.AddToSubject(QStringLiteral("Bricks delivered"), QStringLiteral(" late"),
                               QStringLiteral("Roof samples")));
  ExpectStored(bricks, {QStringLiteral("Subject=Bricks delivered late"), QStringLiteral("JobID=7")});
  EXPECT_TRUE(log.Subjects().contains(QStringLiteral("Bricks delivered late")));

  // Deleting asks first; Yes takes the entry out of the log.
  const QString said = log.Delete(QStringLiteral("Window schedule"), QStringLiteral("logwindow-delete.png"));
  EXPECT_TRUE(said.startsWith(QStringLiteral("Are you sure you want to delete the row?"))) << said.toStdString();
  EXPECT_EQ(log.Subjects(), (QStringList{"Roof samples", "Bricks delivered late"}));
  const std::vector<long> stored = StoredIds();
  EXPECT_EQ(std::count(stored.begin(), stored.end(), windows), 0);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), roof), 1);

  // Close ends the window and its frame.
  log.Press(QStringLiteral("Close"));
  EXPECT_TRUE(user::WaitFor([] { return LogFrames().isEmpty(); }));
}

TEST_F(LogWindowTask, ARowTypedThroughWithTabAndReturnIsSavedWhenItIsLeft) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  log.Press(QStringLiteral("New"));
  ASSERT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }));
  // Date, then on with Return past From and To to Subject.
  user::Type(QStringLiteral("03/16/2026"));
  for (int cell = 0; cell < 3; ++cell) user::Key(Qt::Key_Return);
  user::Type(QStringLiteral("Crane permit"));
  // Past Status with Tab, the due date, past Sent Via with Return.
  user::Key(Qt::Key_Tab);
  user::Key(Qt::Key_Tab);
  user::Type(QStringLiteral("04/01/2026"));
  user::Key(Qt::Key_Return);
  user::Key(Qt::Key_Return);
  user::Type(QStringLiteral("Call the city"));
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-newrow.png")));
  // Return past the last cell leaves the row: it is written.
  const std::vector<long> before = StoredIds();
  user::Key(Qt::Key_Return);
  ASSERT_TRUE(user::WaitFor([&] { return StoredIds().size() == before.size() + 1; }));
  ExpectStored(StoredIds().back(), {QStringLiteral("JobID=7"), QStringLiteral("Subject=Crane permit"),
                                    QStringLiteral("Comments=Call the city"), QStringLiteral("EntryType=1")});
  EXPECT_TRUE(log.Subjects().contains(QStringLiteral("Crane permit")));
}

TEST_F(LogWindowTask, AHeadingsMenuSortsAndARowsMenuOpensTheEntrysNotes) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));

  // The Date heading's menu: the order the log is in is greyed; the other sorts.
  ASSERT_NE(log.Grid(), nullptr);
  QHeaderView* headings = log.Grid()->horizontalHeader();
  const int date = log.Column(QStringLiteral("Date"));
  const QPoint heading(headings->sectionViewportPosition(date) + headings->sectionSize(date) / 2,
                       headings->height() / 2);
  QStringList enabled;
  user::OnNextPopup([&enabled](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu) return;
    QAction* descending = nullptr;
    for (QAction* action : menu->actions()) {
      // (after the sorts the menu lists the columns to hide and show)
      if (action->isEnabled() && action->text().startsWith(QStringLiteral("Sort"))) enabled << action->text();
      if (action->text().remove(u'&') == QStringLiteral("Sort Descending")) descending = action;
    }
    EXPECT_TRUE(vytest::SaveScreenshot(menu, QStringLiteral("logwindow-headingmenu.png")));
    if (descending) user::Click(menu, menu->actionGeometry(descending).center());
  });
  user::Click(headings->viewport(), heading, Qt::RightButton);
  EXPECT_EQ(enabled, QStringList{"Sort &Descending"});
  EXPECT_EQ(log.Subjects(), (QStringList{"Window schedule", "Bricks delivered", "Roof samples"}));

  // A right click on a row: Attachments opens the entry's notes, which are
  // saved with the entry when its row is left.
  QStringList offered;
  bool noted = false;
  user::OnNextPopup([&](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu) return;
    for (QAction* action : menu->actions()) offered << action->text();
    EXPECT_TRUE(vytest::SaveScreenshot(menu, QStringLiteral("logwindow-rowmenu.png")));
    user::OnNextModal([&noted](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Correspondence Log Attachments"));
      auto* notes = dialog->findChild<QPlainTextEdit*>();
      ASSERT_NE(notes, nullptr);
      user::Click(notes);
      user::Type(QStringLiteral("Samples at the lab"));
      EXPECT_TRUE(vytest::SaveScreenshot(dialog, QStringLiteral("logwindow-attachments.png")));
      noted = true;
      user::ClickButton(dialog, QStringLiteral("OK"));
    });
    user::Click(menu, menu->actionGeometry(menu->actions().front()).center());
  });
  log.ClickCell(log.RowOf(QStringLiteral("Roof samples")), QStringLiteral("Subject"), Qt::RightButton);
  EXPECT_EQ(offered, QStringList{"Attachments"});
  EXPECT_TRUE(noted);
  log.ClickCell(log.RowOf(QStringLiteral("Window schedule")), QStringLiteral("Subject"));
  ExpectStored(roof, {QStringLiteral("Notes=Samples at the lab")});
}

// Ctrl+C with nothing selected, then every way to paste, in the grid's
// cell editors (a text cell's line and its box, a date cell) and the job
// field: the clipboard holds nothing (nobody owns it), so nothing changes
// and the log stays up (this Qt's text boxes end the program on such a
// paste).
TEST_F(LogWindowTask, APasteFromAnEmptyClipboardChangesNoCellAndTheLogStays) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  QWidget* job = user::FocusWidget();
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  const int row = log.RowOf(QStringLiteral("Roof samples"));
  struct Place {
    const char* name;
    std::function<void()> reach;
  };
  const std::vector<Place> places = {
      {"the Subject cell", [&] { log.ClickCell(row, QStringLiteral("Subject")); }},
      {"the Subject cell's box",
       [&] {
         log.ClickCell(row, QStringLiteral("Subject"));
         user::Key(Qt::Key_Down, Qt::AltModifier);
       }},
      {"the Comments cell", [&] { log.ClickCell(row, QStringLiteral("Comments")); }},
      {"the Date cell", [&] { log.ClickCell(row, QStringLiteral("Date")); }},
      {"the job field", [job] { user::Click(job); }},
  };
  for (const Place& place : places) {
    place.reach();
    QWidget* editor = nullptr;
    ASSERT_TRUE(user::WaitFor([&] {
      editor = user::FocusWidget();
      return qobject_cast<QLineEdit*>(editor) || qobject_cast<QPlainTextEdit*>(editor);
    })) << place.name << ": " << vytest::user::Describe(editor);
    user::Key(Qt::Key_End);  // nothing selected (a cell opens with its text selected)
    const QString before = user::EditorText(editor);
    user::PasteFromAnEmptyClipboard(editor);
    ASSERT_TRUE(log.Frame() && log.Frame()->isVisible()) << place.name;
    EXPECT_EQ(user::EditorText(editor), before) << place.name;
    if (QApplication::activePopupWidget()) user::Key(Qt::Key_Escape);
  }
}

// A new row whose typing was all erased holds nothing: leaving it for a
// saved row lets it go as an untouched one is, without a word, and the keys
// go on in the cell clicked.  Nothing is written for it.
TEST_F(LogWindowTask, ANewRowWhoseTypingWasErasedIsLetGoForTheRowClicked) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  const std::vector<long> before = StoredIds();
  const struct {
    const char* typedIn;  // the new row's cell
    const char* clicked;  // the saved row's subject clicked then
  } cases[] = {{"Date", "Roof samples"}, {"Subject", "Bricks delivered"}, {"To", "Window schedule"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typedIn);
    log.ClickCell(log.Rows() - 1, QString::fromLatin1(c.typedIn));
    ASSERT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }));
    user::Type(QStringLiteral("abc"));
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Key(Qt::Key_Backspace);
    const int saved = log.RowOf(QString::fromLatin1(c.clicked));
    log.ClickCell(saved, QStringLiteral("Subject"));
    ASSERT_TRUE(user::WaitFor([this, saved] { return log.FocusRow() == saved; }))
        << "the focus stayed on row " << log.FocusRow();
    user::Type(QStringLiteral("Q"));
    EXPECT_TRUE(log.Shown(saved, QStringLiteral("Subject")).endsWith(u'Q'))
        << log.Shown(saved, QStringLiteral("Subject")).toStdString();
  }
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-erasedrow-letgo.png")));
  log.ClickCell(0, QStringLiteral("Date"));
  EXPECT_EQ(StoredIds(), before);
}

// An entry another user holds cannot be written: every way of leaving its
// row (a click on another row, Search Now, Page Up, Page Down, Ctrl+Home,
// Ctrl+End, Close answered Yes) says so and keeps the row as typed; once the
// other user lets go, leaving writes it.
TEST_F(LogWindowTask, ARowTheEntryRefusesToWriteSaysWhyAndIsKept) {
  QProcess holder;
  holder.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("corrlog_entrypeer")),
               {Folder(), QString::number(roof), QStringLiteral("hold")});
  ASSERT_TRUE(holder.waitForStarted(10000));
  ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
  ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  const int row = log.RowOf(QStringLiteral("Roof samples"));
  log.ClickCell(row, QStringLiteral("Subject"));
  ASSERT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }));
  user::Type(QStringLiteral("Roof samples tested"));
  QLineEdit* searchFor = log.OpenSearch(QStringLiteral("Subject"));
  ASSERT_NE(searchFor, nullptr);

  const QString why = QStringLiteral("Unable to save Correspondence Log entry.");
  // A key pressed in the entry's Subject cell.
  const auto byKey = [this, row](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return [this, row, key, modifiers](user::ModalSeen* refused) {
      log.ClickCell(row, QStringLiteral("Subject"));
      ASSERT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }));
      user::AnswerNextModal(QStringLiteral("OK"), refused);
      user::Key(key, modifiers);
    };
  };
  const struct {
    const char* way;
    std::function<void(user::ModalSeen* refused)> leave;
  } ways[] = {
      {"a click on another row",
       [this](user::ModalSeen* refused) {
         user::AnswerNextModal(QStringLiteral("OK"), refused, QStringLiteral("logwindow-refused-row.png"));
         log.ClickCell(log.RowOf(QStringLiteral("Bricks delivered")), QStringLiteral("Subject"));
       }},
      {"Search Now",
       [this](user::ModalSeen* refused) {
         user::AnswerNextModal(QStringLiteral("OK"), refused, QStringLiteral("logwindow-refused-search.png"));
         log.Press(QStringLiteral("Search Now"));
       }},
      {"Page Up", byKey(Qt::Key_PageUp, Qt::NoModifier)},
      {"Page Down", byKey(Qt::Key_PageDown, Qt::NoModifier)},
      {"Ctrl+Home", byKey(Qt::Key_Home, Qt::ControlModifier)},
      {"Ctrl+End", byKey(Qt::Key_End, Qt::ControlModifier)},
      {"Close, saving",
       [this](user::ModalSeen* refused) {
         user::OnNextModal([refused](QWidget* question) {
           user::AnswerNextModal(QStringLiteral("OK"), refused, QStringLiteral("logwindow-refused-close.png"));
           user::ClickButton(question, QStringLiteral("Yes"));
         });
         log.Press(QStringLiteral("Close"));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    user::ModalSeen refused;
    way.leave(&refused);
    ASSERT_TRUE(user::WaitFor([&refused] { return refused.shown == 1; })) << "nothing said why";
    EXPECT_TRUE(refused.text.startsWith(why)) << refused.text.toStdString();
    EXPECT_GT(refused.text.size(), why.size()) << "no reason given";
    ASSERT_FALSE(LogFrames().isEmpty()) << "the log window closed";
    EXPECT_EQ(log.FocusRow(), row);
    EXPECT_EQ(log.Shown(row, QStringLiteral("Subject")), QStringLiteral("Roof samples tested"));
  }

  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  log.ClickCell(log.RowOf(QStringLiteral("Bricks delivered")), QStringLiteral("Subject"));
  ExpectStored(roof, {QStringLiteral("Subject=Roof samples tested")});
}

// The log closed while an entry is edited: its question answered Cancel
// keeps the window open, and what the person types next goes on in the
// cell being typed, however the close was asked for.
TEST_F(LogWindowTask, ACloseAnsweredCancelLeavesTheKeysInTheCellBeingTyped) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  const struct {
    const char* way;
    const char* subject;
    long entry;
    std::function<void()> close;
  } ways[] = {
      {"the Close button clicked", "Roof samples", roof, [this] { log.Press(QStringLiteral("Close")); }},
      {"the Close button's access key", "Bricks delivered", bricks, [] { user::Key(Qt::Key_C, Qt::AltModifier); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    const QString subject = QString::fromLatin1(way.subject);
    log.ClickCell(log.RowOf(subject), QStringLiteral("Subject"));
    ASSERT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }));
    user::Key(Qt::Key_End);
    user::Type(QStringLiteral(" checked"));
    user::ModalSeen asked;
    user::AnswerNextModal(Qt::Key_Escape, &asked);  // Cancel
    way.close();
    ASSERT_TRUE(user::WaitFor([&asked] { return asked.shown == 1; }));
    EXPECT_EQ(asked.title, "Save Changes?");
    ASSERT_TRUE(user::WaitForNoModal());
    ASSERT_FALSE(LogFrames().isEmpty()) << "the log window closed";
    EXPECT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }))
        << "the keys are on " << KeysOn();
    user::Type(QStringLiteral(" twice"));
    log.ClickCell(log.RowOf(QStringLiteral("Window schedule")), QStringLiteral("Subject"));  // leaves the row
    ExpectStored(way.entry, {QStringLiteral("Subject=") + subject + QStringLiteral(" checked twice")});
  }
}

// A date emptied in its cell is no date: leaving the row writes the entry
// without it, without a word (an empty text is no date the entry could take).
TEST_F(LogWindowTask, ADateEmptiedInItsCellIsWrittenAsNoDate) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  const struct {
    const char* heading;
    const char* property;
    const char* typedFirst;
  } dates[] = {{"Due By", "DueBy", "04/01/2026"}, {"Date", "Date", ""}};
  for (const auto& date : dates) {
    SCOPED_TRACE(date.heading);
    log.ClickCell(log.RowOf(QStringLiteral("Roof samples")), QString::fromLatin1(date.heading));
    ASSERT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }));
    user::Type(QString::fromLatin1(date.typedFirst));
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Key(Qt::Key_Backspace);
    const int other = log.RowOf(QStringLiteral("Bricks delivered"));
    log.ClickCell(other, QStringLiteral("Subject"));
    ASSERT_TRUE(user::WaitFor([this, other] { return log.FocusRow() == other; }));
    ExpectStored(roof, {QString::fromLatin1(date.property) + QStringLiteral("=0.000000")});
  }
}

// The log at its opening size is wider than its grid: a new row typed
// through with Tab, Shift+Tab back and Return to the row's end shows each
// cell and its editor as the keys reach it, and the next new row's first
// cell after the row is saved.
TEST_F(LogWindowTask, EachCellTheKeysReachIsInViewWithItsEditor) {
  ASSERT_NE(OpenFromDesktop(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
  // These go with the window: each step after a key first checks that it
  // is still open.
  vydmGridWnd* grid = log.GridWindow();
  QTableView* view = log.Grid();
  ASSERT_TRUE(grid && view);
  // The log opens at its left edge: its first column shows whole.
  const QHeaderView* header = view->horizontalHeader();
  int leftmost = 0;
  while (leftmost < header->count() && header->isSectionHidden(header->logicalIndex(leftmost))) ++leftmost;
  ASSERT_LT(leftmost, header->count());
  EXPECT_EQ(view->columnViewportPosition(header->logicalIndex(leftmost)), 0);
  const auto expectInView = [&](const char* key) {
    if (!log.IsOpen()) return;
    SCOPED_TRACE(std::string(key) + " to " + grid->ActiveColumnId().toStdString());
    const QRect port = view->viewport()->rect();
    const int row = grid->DataSource()->FocusRow();
    EXPECT_TRUE(vytest::LiesInside(view->visualRect(view->model()->index(row, grid->ActiveColumn())), port));
    const CWnd* editor = grid->ColumnControl(grid->ActiveColumn());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(vytest::LiesInside(editor->GetSafeHwnd()->geometry(), port));
  };
  log.Press(QStringLiteral("New"));
  ASSERT_TRUE(user::WaitFor([&] { return log.FocusInGrid(); }));
  const QString first = grid->ActiveColumnId();
  expectInView("New");
  user::Type(QStringLiteral("03/16/2026"));
  int cells = 0;
  for (; cells < 20 && log.IsOpen() && grid->ActiveColumnId() != QStringLiteral("Comments"); ++cells) {
    user::Key(Qt::Key_Tab);
    expectInView("Tab");
  }
  ASSERT_TRUE(log.IsOpen());
  ASSERT_EQ(grid->ActiveColumnId(), QStringLiteral("Comments"));
  user::Type(QStringLiteral("Hoist inspection"));
  while (log.IsOpen() && grid->ActiveColumnId() != first && cells-- > 0) {
    user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
    expectInView("Shift+Tab");
  }
  const std::vector<long> before = StoredIds();
  while (log.IsOpen() && StoredIds().size() == before.size() && cells++ < 40) {
    user::Key(Qt::Key_Return);
    expectInView("Return");
  }
  ASSERT_EQ(StoredIds().size(), before.size() + 1);
  ASSERT_TRUE(log.IsOpen());
  EXPECT_EQ(grid->ActiveColumnId(), first);
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-typed-in-view.png")));
}

}  // namespace
