// Rows typed into the sample company's log as a newcomer types them: the
// job chosen with Tab hands the keys to the new row; a sender picked from
// From's list or typed is kept with its row; a due date that is no date,
// and a time left half typed, is refused in its cell with the reason and
// kept there, and no row is written, searched or closed past a date that is
// no date; a row's file links and notes are marked each
// in a column of its own; the lists offer each of their values once.
// However a typed row is written the new row shows under the job's entries,
// and a column that starts hidden is shown from the heading's menu, typed
// into and searched by, and shows again when the log is opened again.
// Delete is off while a search leaves only the new row.
#include "samplelog.h"

#include "testsupport/menuactions.h"
#include "vydm/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace {

using namespace logtest;
namespace user = vytest::user;

const QString kFrom = QStringLiteral("From");
const QString kSubject = QStringLiteral("Subject");

// The choices the list of the cell being edited drops down with.
QStringList DroppedChoices() {
  auto* list = qobject_cast<QComboBox*>(user::FocusWidget());
  if (!list) {
    ADD_FAILURE() << "the focus is in no list";
    return {};
  }
  user::Click(list);
  if (!user::WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
    ADD_FAILURE() << "the list did not drop down";
    return {};
  }
  QStringList choices;
  for (int row = 0; row < list->count(); ++row) choices << list->itemText(row);
  user::Key(Qt::Key_Escape);
  return choices;
}

TEST_F(SampleCompanyLog, ASenderPickedOrTypedInItsCellIsKeptWithTheRow) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  // The job taken with Tab, the keys go on to the new row's date.
  ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }))
      << "the focus is not in the grid but on "
      << (user::FocusWidget() ? user::FocusWidget()->metaObject()->className() : "nothing") << " "
      << (user::FocusWidget() ? user::FocusWidget()->property("vyCtrlId").toUInt() : 0);
  user::Type(QStringLiteral("03/02/2026"));
  user::Key(Qt::Key_Tab);
  ASSERT_TRUE(log.PickFromList(QStringLiteral("Ben Okafor")));
  user::Key(Qt::Key_Tab);  // on to To
  EXPECT_EQ(log.Shown(0, kFrom), QStringLiteral("Ben Okafor"));
  user::Key(Qt::Key_Tab);
  user::Type(QStringLiteral("Crane permit"));

  // The next row's sender is typed.
  log.Press(QStringLiteral("New"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid() && log.Subjects().size() == 1; }));
  user::Type(QStringLiteral("03/09/2026"));
  user::Key(Qt::Key_Tab);
  user::Type(QStringLiteral("Ada Lindqvist"));
  user::Key(Qt::Key_Tab);
  user::Key(Qt::Key_Tab);
  user::Type(QStringLiteral("Roof samples"));
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-senders.png")));
  // Closing asks to save the row: Yes.
  user::ModalSeen save;
  user::AnswerNextModal(QStringLiteral("Yes"), &save, QStringLiteral("samplelog-senders-save.png"));
  log.Press(QStringLiteral("Close"));
  EXPECT_TRUE(save.text.startsWith(QStringLiteral("Do you want to save changes"))) << save.text.toStdString();
  ASSERT_TRUE(user::WaitFor([] { return LogFrames().isEmpty(); }));

  // Opened again, each row has its sender, shown by name and held as the
  // contact's XML.
  ASSERT_TRUE(user::ShowActive(host_->Desktop().MainWindow()));
  const LogWindowUser again(OpenLog());
  ASSERT_NE(again.Frame(), nullptr);
  ASSERT_TRUE(again.ChooseJob(QStringLiteral("J-100"), 2));
  const int crane = again.RowOf(QStringLiteral("Crane permit"));
  const int roof = again.RowOf(QStringLiteral("Roof samples"));
  EXPECT_EQ(again.Shown(crane, kFrom), QStringLiteral("Ben Okafor"));
  EXPECT_EQ(again.Shown(roof, kFrom), QStringLiteral("Ada Lindqvist"));
  EXPECT_TRUE(again.Held(crane, QStringLiteral("FromXML")).contains(QStringLiteral("P-OKAF")))
      << again.Held(crane, QStringLiteral("FromXML")).toStdString();
  EXPECT_TRUE(again.Held(roof, QStringLiteral("FromXML")).contains(QStringLiteral("P-LIND")))
      << again.Held(roof, QStringLiteral("FromXML")).toStdString();
  EXPECT_TRUE(vytest::SaveScreenshot(again.Frame(), QStringLiteral("samplelog-senders-reopened.png")));
}

// A due date that is no date, and a time left half typed (a column that
// starts hidden, shown from the heading's menu), are each refused in their
// cell with the reason and kept there; put right, the row is written with
// the value.
TEST_F(SampleCompanyLog, ADateOrTimeThatIsNoneIsRefusedInItsCellWithTheReasonAndKept) {
  const struct {
    const char* column;
    const char* typed;
    const char* reason;
    const char* putRight;
    const char* shown;
    const char* subject;
  } cells[] = {
      {"DueBy", "13/45/2026", "\"13/45/2026\" is not a valid date. Enter a date as MM/DD/YYYY.", "03/20/2026",
       "03/20/2026", "Crane permit"},
      {"Time", "9:", "\"9:\" is not a time. Enter a time as H:MM with AM or PM, such as 9:30 AM.", "9:30 am", "9:30 AM",
       "Roof samples"},
  };
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  (void)user::UseHeadingMenu(log.Grid(), log.Column(QStringLiteral("Date")), QStringLiteral("Time"));
  ASSERT_FALSE(log.Grid()->isColumnHidden(log.Column(QStringLiteral("Time"))));
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.column);
    const QString column = QString::fromLatin1(cell.column);
    const QString subject = QString::fromLatin1(cell.subject);
    bool subjectTyped = false;
    // Tab on through the row being typed to the cell of a column, typing
    // the subject on the way.
    const auto tabTo = [&](const QString& to) {
      for (int step = 0; step < 16 && log.GridWindow()->ActiveColumnId() != to; ++step) {
        if (log.GridWindow()->ActiveColumnId() == QStringLiteral("Subject") && !subjectTyped) {
          user::Type(subject);
          subjectTyped = true;
        }
        user::Key(Qt::Key_Tab);
      }
      return log.GridWindow()->ActiveColumnId() == to;
    };
    log.Press(QStringLiteral("New"));
    ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
    user::Type(QStringLiteral("03/02/2026"));
    ASSERT_TRUE(tabTo(column));
    const int rows = log.Grid()->model()->rowCount();
    QWidget* field = user::FocusWidget();
    user::Type(QString::fromLatin1(cell.typed));

    const QString reason = QStringLiteral("Invalid Entry\n\nReason:  ") + QString::fromLatin1(cell.reason);
    user::ModalSeen leaving;
    user::AnswerNextModal(QStringLiteral("OK"), &leaving,
                          QStringLiteral("samplelog-%1-refused.png").arg(column.toLower()));
    user::Key(Qt::Key_Tab);
    EXPECT_EQ(leaving.shown, 1);
    EXPECT_EQ(leaving.text, reason);
    EXPECT_TRUE(user::WaitFor([field] { return user::FocusWidget() == field; }));
    EXPECT_EQ(field->property("text").toString(), cell.typed);

    // Nor is the row written past it: New says so too and starts no row.
    user::ModalSeen newRow;
    user::AnswerNextModal(QStringLiteral("OK"), &newRow, QStringLiteral("samplelog-%1-new.png").arg(column.toLower()));
    log.Press(QStringLiteral("New"));
    EXPECT_EQ(newRow.shown, 1);
    EXPECT_EQ(newRow.text, reason);
    EXPECT_TRUE(user::WaitFor([field] { return user::FocusWidget() == field; }));
    EXPECT_EQ(field->property("text").toString(), cell.typed);
    EXPECT_EQ(log.Grid()->model()->rowCount(), rows);  // the row being typed, no other

    // Put right, the value is taken and the row written with it.
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Type(QString::fromLatin1(cell.putRight));
    ASSERT_TRUE(tabTo(QStringLiteral("Comments")));
    log.Press(QStringLiteral("New"));
    ASSERT_TRUE(user::WaitFor([&log, subject] { return log.Subjects().contains(subject); }));
    EXPECT_EQ(log.GridWindow()->CellText(log.RowOf(subject), log.GridWindow()->GridColFromLabel(column)), cell.shown);
  }
}

// A search reads the rows again and Close drops the window: past a date
// that is no date, either would lose what the row holds.  Each says why in
// the cell instead, and leaves the row, its cell's text and the focus as
// they were.
TEST_F(SampleCompanyLog, NeitherASearchNorCloseGoesPastADateThatIsNoDate) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  QLineEdit* searchFor = log.OpenSearch(kSubject);
  ASSERT_NE(searchFor, nullptr);
  user::Click(searchFor);
  user::Type(QStringLiteral("crane"));
  log.ClickCell(log.RowOf(QStringLiteral("Crane permit")), QStringLiteral("Due By"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
  const QPointer<QWidget> dueBy = user::FocusWidget();
  user::Type(QStringLiteral("13/45/2026"));

  const QString reason =
      QStringLiteral("Invalid Entry\n\nReason:  \"13/45/2026\" is not a valid date. Enter a date as MM/DD/YYYY.");
  const struct {
    const char* button;
    const char* screenshot;
  } leaving[] = {{"Search Now", "samplelog-search-past-date.png"}, {"Close", "samplelog-close-past-date.png"}};
  for (const auto& leave : leaving) {
    SCOPED_TRACE(leave.button);
    user::ModalSeen refused;
    user::AnswerNextModal(QStringLiteral("OK"), &refused, QString::fromLatin1(leave.screenshot));
    log.Press(QString::fromLatin1(leave.button));
    EXPECT_EQ(refused.shown, 1);
    EXPECT_EQ(refused.text, reason);
    ASSERT_FALSE(LogFrames().isEmpty()) << "the log window closed";
    EXPECT_TRUE(user::WaitFor([dueBy] { return user::FocusWidget() == dueBy; }));
    EXPECT_EQ(dueBy->property("text").toString(), QStringLiteral("13/45/2026"));
  }

  // Put right, the row is written and searched with its date; Close then
  // closes.
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type(QStringLiteral("03/20/2026"));
  log.Press(QStringLiteral("Search Now"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.Subjects() == QStringList{"Crane permit"}; }));
  EXPECT_EQ(log.Shown(log.RowOf(QStringLiteral("Crane permit")), QStringLiteral("Due By")),
            QStringLiteral("03/20/2026"));
  log.Press(QStringLiteral("Close"));
  EXPECT_TRUE(user::WaitFor([] { return LogFrames().isEmpty(); }));
}

// Opens a row's attachments from its menu (a right click on its subject)
// and gives the entry `notes` or the file `link`; OK.
void AttachThroughTheRowsMenu(const LogWindowUser& log, const QString& subject, const QString& notes,
                              const QString& link) {
  bool attached = false;
  user::OnNextPopup([&](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    ASSERT_NE(menu, nullptr);
    user::OnNextModal([&](QWidget* dialog) {
      if (!notes.isEmpty()) {
        user::Click(dialog->findChild<QPlainTextEdit*>());
        user::Type(notes);
      }
      if (!link.isEmpty()) {
        user::Click(dialog->findChild<QLineEdit*>());
        user::Type(link);
        user::ClickButton(dialog, QStringLiteral("Add"));
      }
      attached = true;
      user::ClickButton(dialog, QStringLiteral("OK"));
    });
    user::Click(menu, menu->actionGeometry(menu->actions().front()).center());
  });
  log.ClickCell(log.RowOf(subject), kSubject, Qt::RightButton);
  EXPECT_TRUE(attached) << subject.toStdString();
}

// What a row's first cell (Quick Launch) and last cell (Attachments) show.
QStringList PictureMarks(const LogWindowUser& log, const QString& subject) {
  const QTableView* grid = log.Grid();
  if (!grid) return {};
  const QAbstractItemModel* rows = grid->model();
  const int row = log.RowOf(subject);
  return {rows->index(row, 0).data().toString(), rows->index(row, rows->columnCount() - 1).data().toString()};
}

// A row's two picture columns mark two things: the first that the entry
// has file links (a click opens the first), the last that it has notes.
// Each has a mark of its own, so that neither is taken for the other, and
// shows it as it did once the log is opened again.
TEST_F(SampleCompanyLog, ARowsLinksAndNotesAreMarkedEachInAColumnOfItsOwn) {
  const QStringList linked{QStringLiteral("\u2197"), QString()};
  const QStringList noted{QString(), QStringLiteral("@")};
  QMainWindow* reopened = nullptr;
  {
    const LogWindowUser log(OpenLog());
    ASSERT_NE(log.Frame(), nullptr);
    ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
    TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
    TypeEntry(log, QStringLiteral("03/09/2026"), QStringLiteral("Roof samples"));
    AttachThroughTheRowsMenu(log, QStringLiteral("Crane permit"), QString(), QStringLiteral("/tmp/crane-permit.pdf"));
    AttachThroughTheRowsMenu(log, QStringLiteral("Roof samples"), QStringLiteral("Samples at the lab"), QString());
    log.ClickCell(log.RowOf(QStringLiteral("Crane permit")), kSubject);  // leaves the row: it is saved
    EXPECT_EQ(PictureMarks(log, QStringLiteral("Crane permit")), linked);
    EXPECT_EQ(PictureMarks(log, QStringLiteral("Roof samples")), noted);
    // The first column's heading is its picture.
    ASSERT_NE(log.Grid(), nullptr);
    EXPECT_FALSE(log.Grid()->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-links-and-notes.png")));
    reopened = CloseAndOpenAgain(log);
  }
  const LogWindowUser again(reopened);
  ASSERT_NE(again.Frame(), nullptr);
  ASSERT_TRUE(again.ChooseJob(QStringLiteral("J-100"), 2));
  EXPECT_EQ(PictureMarks(again, QStringLiteral("Crane permit")), linked);
  EXPECT_EQ(PictureMarks(again, QStringLiteral("Roof samples")), noted);
}

TEST_F(SampleCompanyLog, TheListsOfARowOfferEachOfTheirValuesOnce) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const struct {
    const char* heading;
    QStringList choices;
  } lists[] = {{"Status", {"Open", "Pending", "Answered", "Closed"}},
               {"Sent via", {"E-mail", "Mail", "Courier", "Hand Delivery", "Fax"}}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.heading);
    log.ClickCell(0, QString::fromLatin1(list.heading));
    ASSERT_TRUE(user::WaitFor([] { return qobject_cast<QComboBox*>(user::FocusWidget()) != nullptr; }));
    EXPECT_EQ(DroppedChoices(), list.choices);
  }
}

// The grid shows the job's entries, each written, and under them an empty
// new row.
::testing::AssertionResult ShowsWrittenEntriesAndTheNewRow(const LogWindowUser& log, int entries) {
  if (!log.GridWindow()) return ::testing::AssertionFailure() << "the log's window is not open";
  vydmDataSource* rows = log.GridWindow()->DataSource();
  const int shown = log.Rows();
  const QString last = log.Shown(shown - 1, kSubject);
  const bool lastIsNew = shown - 1 >= rows->NumRows() || (rows->IsNewRow() && !rows->IsRowChanged());
  if (log.Subjects().size() == entries && shown == entries + 1 && last.isEmpty() && lastIsNew &&
      !(rows->IsRowChanged() && !rows->IsNewRow())) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << shown << " rows shown, " << log.Subjects().join(", ").toStdString()
                                       << "; the last \"" << last.toStdString() << "\"";
}

struct Write {
  const char* how;
  std::function<void(const LogWindowUser&)> act;
};

// The first write is into a job with no entries yet: Up there writes the
// row (it has no row above to go to) rather than dropping it.
TEST_F(SampleCompanyLog, HoweverARowIsWrittenTheNewRowShowsUnderTheJobsEntries) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const Write writes[] = {
      {"Up, with no row above", [](const LogWindowUser&) { user::Key(Qt::Key_Up); }},
      {"Up", [](const LogWindowUser&) { user::Key(Qt::Key_Up); }},
      {"Down", [](const LogWindowUser&) { user::Key(Qt::Key_Down); }},
      {"a click on another row", [](const LogWindowUser& log) { log.ClickCell(0, kSubject); }},
      {"a click below the rows",
       [](const LogWindowUser& log) {
         QTableView* grid = log.Grid();
         if (!grid) return;
         const QRect last = grid->visualRect(grid->model()->index(log.Rows() - 1, 1));
         user::Click(grid->viewport(), QPoint(last.center().x(), last.bottom() + last.height()));
       }},
  };
  int written = 0;
  for (const Write& write : writes) {
    SCOPED_TRACE(write.how);
    log.Press(QStringLiteral("New"));
    ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
    user::Type(QStringLiteral("03/02/2026"));
    for (int cell = 0; cell < 3; ++cell) user::Key(Qt::Key_Return);
    const QString subject = QStringLiteral("Permit %1").arg(++written);
    user::Type(subject);
    write.act(log);
    EXPECT_TRUE(log.Subjects().contains(subject)) << log.Subjects().join(", ").toStdString();
    EXPECT_TRUE(ShowsWrittenEntriesAndTheNewRow(log, written));
  }
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-new-row-after-writes.png")));
}

TEST_F(SampleCompanyLog, AColumnShownFromTheHeadingsMenuIsTypedIntoSearchedAndShownAtTheNextOpening) {
  const QString kResolution = QStringLiteral("Resolution");
  QMainWindow* reopened = nullptr;
  {
    const LogWindowUser log(OpenLog());
    ASSERT_NE(log.Frame(), nullptr);
    ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
    ASSERT_NE(log.Grid(), nullptr);
    const user::MenuSeen menu = user::UseHeadingMenu(log.Grid(), log.Column(QStringLiteral("Date")), kResolution);
    // After the sorts, every column with a heading, the hidden ones
    // unticked; the two picture columns have none and no item.
    EXPECT_EQ(menu.items, (QStringList{"Sort &Ascending", "Sort &Descending", "Date", "Time", "File Name", "From", "To", "Cc", "Subject", "Status", "Due By",
                                       "Urgency", "Completed On", "Resolution", "Type", "Sent via", "Comments",
                                       "Specification Section"}));
    EXPECT_EQ(menu.ticked, (QStringList{"Date", "From", "To", "Subject", "Status", "Due By", "Sent via", "Comments"}));
    ASSERT_NE(log.Grid(), nullptr);
    ASSERT_FALSE(log.Grid()->isColumnHidden(log.Column(kResolution)));

    // A row typed through reaches the column after Due By.
    log.Press(QStringLiteral("New"));
    ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
    user::Type(QStringLiteral("03/02/2026"));
    for (int cell = 0; cell < 3; ++cell) user::Key(Qt::Key_Return);
    user::Type(QStringLiteral("Crane permit"));
    for (int cell = 0; cell < 3; ++cell) user::Key(Qt::Key_Return);  // Status, Due By, on to Resolution
    ASSERT_NE(log.GridWindow(), nullptr);
    EXPECT_EQ(log.GridWindow()->ActiveColumnId(), "Resolution");
    user::Type(QStringLiteral("Permit granted"));
    user::Key(Qt::Key_Down);  // the row is written
    EXPECT_EQ(log.Shown(0, kResolution), QStringLiteral("Permit granted"));
    EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-resolution-shown.png")));

    // Searched by it as by any column.
    TypeEntry(log, QStringLiteral("03/09/2026"), QStringLiteral("Roof samples"));
    QLineEdit* searchFor = log.OpenSearch(kResolution);
    ASSERT_NE(searchFor, nullptr);
    log.SearchFor(searchFor, QStringLiteral("granted"));
    EXPECT_TRUE(user::WaitFor([&log] { return log.Subjects() == QStringList{"Crane permit"}; }))
        << log.Subjects().join(", ").toStdString();
    reopened = CloseAndOpenAgain(log);
  }
  const LogWindowUser again(reopened);
  ASSERT_NE(again.Frame(), nullptr);
  ASSERT_TRUE(again.ChooseJob(QStringLiteral("J-100"), 2));
  ASSERT_NE(again.Grid(), nullptr);
  EXPECT_FALSE(again.Grid()->isColumnHidden(again.Column(kResolution)));
  EXPECT_EQ(again.Shown(again.RowOf(QStringLiteral("Crane permit")), kResolution), QStringLiteral("Permit granted"));
}

// Delete is on only while there is an entry to delete: a search that finds
// none leaves the new row alone, untyped, and Delete off; a search that
// finds the entry turns it on again.
TEST_F(SampleCompanyLog, DeleteStaysOffWhileASearchLeavesOnlyTheNewRow) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  QAbstractButton* remove = user::ButtonNamed(log.Frame(), QStringLiteral("Delete"));
  ASSERT_NE(remove, nullptr);
  QLineEdit* searchFor = log.OpenSearch(kSubject);
  ASSERT_NE(searchFor, nullptr);

  user::ModalSeen none;
  user::AnswerNextModal(QStringLiteral("OK"), &none, QStringLiteral("samplelog-search-none.png"));
  log.SearchFor(searchFor, QStringLiteral("kestrel"));
  EXPECT_EQ(none.shown, 1);
  ASSERT_TRUE(user::WaitFor([&log] { return log.Subjects().isEmpty() && log.Rows() == 1; }))
      << log.Subjects().join(", ").toStdString();
  EXPECT_FALSE(remove->isEnabled()) << "Delete is on with only the new row left";

  log.SearchFor(searchFor, QStringLiteral("crane"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.Subjects() == QStringList{"Crane permit"}; }))
      << log.Subjects().join(", ").toStdString();
  EXPECT_TRUE(user::WaitFor([remove] { return remove->isEnabled(); })) << "Delete is off with the entry found";
}

}  // namespace
