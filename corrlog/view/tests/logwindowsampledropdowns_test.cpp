// Every drop-down of the sample company's log as a person who leaves the
// mouse alone works it: the job field, the column to search and the fields
// it offers for a list, a date, a contact and a section, and every cell of
// an entry's row (the columns that start hidden shown) open on Alt+Down and
// F4 (a list that takes no typing on Down too), close on Escape, F4 and
// Alt+Up with the value as it was (the job list so closed leaves the log
// on the job shown), and choose with Down and Return; a second Escape in a
// cell takes back the cell's edit.
#include "samplelog.h"

#include "testsupport/controldropdowns.h"
#include "testsupport/readiness.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/dropdownlist.h"
#include "vydm/grid.h"
#include "vydm/gridcontrols.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace logtest;
namespace user = vytest::user;

// The field the search panel shows for its column: the control of the
// panel, beside the column list, that drops down.
CWnd* SearchEditor(QWidget* panel, const QComboBox* columns) {
  for (QWidget* widget : panel->findChildren<QWidget*>()) {
    CWnd* control = CWnd::FromHandlePermanent(widget);
    if (!widget->isVisible() || widget == columns) continue;
    if (dynamic_cast<vydmDBComboBox*>(control) || dynamic_cast<vydmCalendarCombo*>(control) ||
        dynamic_cast<vydmDropDownList*>(control)) {
      return control;
    }
  }
  return nullptr;
}

// Chooses the column to search with the keys: its list opened with F4,
// walked with the arrows and taken with Return.
void ChooseColumnByKeys(QComboBox* columns, const QString& column) {
  user::Click(columns->lineEdit());
  user::Key(Qt::Key_F4);
  ASSERT_TRUE(user::WaitFor([columns] { return columns->view()->isVisible(); }));
  const int steps = columns->findText(column) - std::max(0, columns->currentIndex());
  for (int step = 0; step < std::abs(steps); ++step) user::Key(steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  user::Key(Qt::Key_Return);
  ASSERT_EQ(columns->currentText(), column);
}

TEST_F(SampleCompanyLog, EveryDropDownOfTheLogOpensAndClosesFromTheKeyboard) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  // The job field: its list chooses a job.
  vydmDBComboBox* job = log.JobFieldWithTheKeys();
  ASSERT_NE(job, nullptr);
  user::ExpectDropDownKeys(user::FormDropDown(job, QStringLiteral("Job")));
  user::Click(job->Edit());
  user::Key(Qt::Key_A, Qt::ControlModifier);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));

  // The column to search, and the field of each kind it offers.
  log.Press(QStringLiteral("Search"));
  QComboBox* columns = nullptr;
  ASSERT_TRUE(user::WaitFor([&] {
    for (QComboBox* box : log.Children<QComboBox>())
      if (box->isVisible() && box->findText(QStringLiteral("Subject")) >= 0) columns = box;
    return columns != nullptr;
  }));
  user::ExpectDropDownKeys(
      user::FormDropDown(CWnd::FromHandlePermanent(columns), QStringLiteral("Column to search")));
  for (const char* column : {"Status", "Due By", "From", "Specification Section"}) {
    ChooseColumnByKeys(columns, QString::fromLatin1(column));
    CWnd* editor = nullptr;
    ASSERT_TRUE(user::WaitFor([&] { return (editor = SearchEditor(columns->parentWidget(), columns)) != nullptr; }));
    ASSERT_NE(editor, nullptr) << column;
    user::ExpectDropDownKeys(user::FormDropDown(editor, QStringLiteral("Search for ") + column));
  }

  // Every cell of a saved entry's row.
  TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  const QStringList cells{"Date",   "FromXML",     "ToXML",      "CcXML", "Subject", "Status",   "DueBy",
                          "Urgency", "CompletedOn", "Resolution", "Type",  "SentVia", "Comments", "SpecSection"};
  ASSERT_NE(log.GridWindow(), nullptr);
  log.GridWindow()->SetColsLive(cells);
  log.ClickCell(log.RowOf(QStringLiteral("Crane permit")), QStringLiteral("Subject"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
  for (const QString& cell : cells) {
    ASSERT_NE(log.GridWindow(), nullptr) << cell.toStdString();
    user::ExpectDropDownKeys(user::CellDropDown(log.GridWindow(), cell));
  }
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-dropdowns-from-the-keyboard.png")));
}

// The contacts of job J-100, by name.
const QStringList kHarbourContacts{"Ada Lindqvist", "Ben Okafor", "Harbour Holdings", "Northlight Architects"};

QStringList RowsOf(const QAbstractItemView* list) {
  QStringList rows;
  for (int row = 0; row < list->model()->rowCount(); ++row) rows << list->model()->index(row, 0).data().toString();
  return rows;
}

// The To and Cc cells of a row being typed list the job's contacts, as the
// From cell does: F4 opens the list on the first, Up and Down move in it,
// and neither leaves the row at the list's ends; Return takes the contact
// into the cell, which keeps the keys, its row still being typed.
TEST_F(SampleCompanyLog, TheToAndCcCellsListTheJobsContactsAndTheirKeysStayInTheRow) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  ASSERT_NE(log.GridWindow(), nullptr);
  log.GridWindow()->SetColsLive({"Date", "FromXML", "ToXML", "CcXML", "Subject"});  // Cc starts hidden
  log.Press(QStringLiteral("New"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
  const int row = log.FocusRow();
  const int rows = log.Rows();
  user::Type(QStringLiteral("03/02/2026"));
  user::Key(Qt::Key_Return);  // on to From
  const int last = static_cast<int>(kHarbourContacts.size()) - 1;
  const struct {
    const char* column;
    std::vector<Qt::Key> moves;  // in the open list
    const char* taken;
  } cells[] = {
      {"ToXML", std::vector<Qt::Key>(static_cast<size_t>(last + 2), Qt::Key_Down), "Northlight Architects"},
      {"CcXML", {Qt::Key_Up, Qt::Key_Down}, "Ben Okafor"},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.column);
    user::Key(Qt::Key_Return);  // on to the cell
    vydmGridWnd* grid = log.GridWindow();
    ASSERT_NE(grid, nullptr);
    auto* field = dynamic_cast<vydmMultiLineEditCombo*>(grid->ColumnControl(grid->GridColFromLabel(cell.column)));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(user::WaitFor([field] { return field->Edit()->hasFocus(); }))
        << "the keys are on " << user::Describe(user::FocusWidget());
    user::Key(Qt::Key_F4);
    QAbstractItemView* list = field->ChoiceList();
    ASSERT_TRUE(list && user::WaitFor([list] { return list->isVisible(); })) << "F4 opened no list of contacts";
    EXPECT_EQ(RowsOf(list), kHarbourContacts);
    EXPECT_EQ(list->currentIndex().row(), 0);
    for (const Qt::Key move : cell.moves) user::Key(move);
    EXPECT_TRUE(list->isVisible()) << "a key meant for the list closed it";
    user::Key(Qt::Key_Return);
    ASSERT_TRUE(user::WaitFor([list] { return !list->isVisible(); }));
    EXPECT_EQ(field->Edit()->text(), QString::fromLatin1(cell.taken) + QStringLiteral("; "));
    EXPECT_TRUE(user::WaitFor([field] { return field->Edit()->hasFocus(); }))
        << "the keys are on " << user::Describe(user::FocusWidget());
    EXPECT_EQ(log.FocusRow(), row) << "the keys left the row";
    EXPECT_EQ(log.Rows(), rows) << "the row was written";
  }
}

// A job typed over the one just taken from the job list is the job the log
// takes: the list's row picked before no longer stands for the field, and
// a new entry is the typed job's.
TEST_F(SampleCompanyLog, AJobTypedOverOnePickedFromTheListIsTheJobOfTheLog) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  vydmDBComboBox* job = log.JobFieldWithTheKeys();
  ASSERT_NE(job, nullptr);
  user::Key(Qt::Key_F4);
  ASSERT_TRUE(user::WaitFor([job] { return job->IsDroppedDown(); }));
  user::Key(Qt::Key_Down);
  user::Key(Qt::Key_Return);  // the list's second job
  ASSERT_EQ(job->CtrlValue(), "Mill Street Lofts (J-200)");
  user::Click(job->Edit());
  user::Key(Qt::Key_A, Qt::ControlModifier);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  EXPECT_EQ(log.Held(log.RowOf(QStringLiteral("Crane permit")), QStringLiteral("JobID")), "1");
}

// The job list closed without a pick leaves the log on the job its field
// shows: the row the keys moved to in the list is not taken for the job
// when the field is left, nor by the find-job dialog, which opens on the
// job shown (OK keeps it); and a new entry is the shown job's.
TEST_F(SampleCompanyLog, AJobListClosedWithoutAPickLeavesTheLogOnTheJobShown) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  vydmDBComboBox* job = log.JobFieldWithTheKeys();
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  const QString shown = job->CtrlValue();
  for (const Qt::Key closing : {Qt::Key_Escape, Qt::Key_F4}) {
    SCOPED_TRACE(closing == Qt::Key_Escape ? "Escape" : "F4");
    user::Click(job->Edit());
    user::Key(Qt::Key_F4);
    ASSERT_TRUE(user::WaitFor([job] { return job->IsDroppedDown(); }));
    user::Key(Qt::Key_Down);  // the list's second job, J-200
    user::Key(closing);
    ASSERT_TRUE(user::WaitFor([job] { return !job->IsDroppedDown(); }));
    EXPECT_EQ(job->CtrlValue(), shown);
    user::ModalSeen find;
    user::AnswerNextModal(QStringLiteral("OK"), &find);
    user::Click(log.ListJobsButton());
    ASSERT_TRUE(user::WaitForNoModal());
    EXPECT_EQ(find.shown, 1);
    EXPECT_EQ(job->CtrlValue(), shown);
    EXPECT_TRUE(user::WaitFor([&log] { return log.Subjects() == QStringList{"Crane permit"}; }))
        << log.Subjects().join(", ").toStdString();
    user::Click(job->Edit());
    user::Key(Qt::Key_Tab);
    EXPECT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
    EXPECT_EQ(log.Subjects(), QStringList{"Crane permit"});
  }
  TypeEntry(log, QStringLiteral("03/09/2026"), QStringLiteral("Roof samples"));
  EXPECT_EQ(log.Held(log.RowOf(QStringLiteral("Roof samples")), QStringLiteral("JobID")), "1");
}

}  // namespace
