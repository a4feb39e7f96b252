/*
 * Works the correspondence log's window with clicks and keys and reads back what its grid holds.
 * The grid is looked up afresh for each step, after a check that the window is open, so a window
 * that has closed gives an empty answer and a failed test instead of a stale pointer. Cells are
 * named by row and heading, turned into a point in the grid and clicked there. A job has to be
 * chosen before there are entries to search, edit or delete.
 */
#include "logwindowuser.h"

#include "core/lookups/qzextdbcombo.h"
#include "testsupport/dropdownactions.h"
#include "testsupport/readiness.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/grid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QToolButton>

namespace logtest {

namespace user = vytest::user;

// Hidden frames are passed over, so one that was closed but not yet deleted no longer counts as
// open.
QList<QMainWindow*> LogFrames() {
  QList<QMainWindow*> frames;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* frame = qobject_cast<QMainWindow*>(window);
    if (frame && frame->isVisible() && frame->objectName() == QStringLiteral("qzTaskFrame") &&
        frame->windowTitle() == QStringLiteral("Correspondence Log")) {
      frames << frame;
    }
  }
  return frames;
}

QMainWindow* LogWindowUser::WaitForFrame() {
  // The size is tested first because front() on an empty list is undefined. The frame must also be
  // active, since the keys typed next go to the active window.
  if (!user::WaitFor([] { return LogFrames().size() == 1 && LogFrames().front()->isActiveWindow(); }, 15000)) {
    ADD_FAILURE() << "the log's frame did not open";
    return nullptr;
  }
  return LogFrames().front();
}

// Reports a closed window once: the flag stays set, so later calls answer false quietly and one
// closure doesn't bury the test in repeated failures.
bool LogWindowUser::IsOpen() const {
  if (frame_ && frame_->isVisible()) return true;
  if (!saidNotOpen_) ADD_FAILURE() << "the log's window is not open (it did not open, or it closed)";
  saidNotOpen_ = true;
  return false;
}

QObject* LogWindowUser::OpenWindow() const { return frame_.data(); }

QTableView* LogWindowUser::Grid() const { return IsOpen() ? frame_->findChild<QTableView*>() : nullptr; }

vydmGridWnd* LogWindowUser::GridWindow() const {
  return dynamic_cast<vydmGridWnd*>(CWnd::FromHandlePermanent(Grid()));
}

QString LogWindowUser::Shown(int row, const QString& heading) const {
  QTableView* grid = Grid();
  return grid ? grid->model()->index(row, Column(heading)).data().toString() : QString();
}

// Reads the data source behind the grid, by column id, where Shown reads the text the view
// displays, by heading.
QString LogWindowUser::Held(int row, const QString& columnId) const {
  vydmDataSource* source = GridWindow() ? GridWindow()->DataSource() : nullptr;
  return source ? source->RowValue(row, source->IndexForColumn(columnId)) : QString();
}

int LogWindowUser::Rows() const {
  QTableView* grid = Grid();
  return grid ? grid->model()->rowCount() : 0;
}

// Answers -1 without a grid, which matches no real row.
int LogWindowUser::FocusRow() const {
  vydmDataSource* source = GridWindow() ? GridWindow()->DataSource() : nullptr;
  return source ? source->FocusRow() : -1;
}

// True for a cell editor or any other widget inside the table view, but not for the view itself,
// as a widget is not its own ancestor.
bool LogWindowUser::FocusInGrid() const {
  QTableView* grid = Grid();
  return grid && grid->isAncestorOf(user::FocusWidget());
}

// An unknown heading fails the test yet still answers 0, so the caller goes on with the first
// column.
int LogWindowUser::Column(const QString& heading) const {
  QTableView* grid = Grid();
  if (!grid) return 0;
  QAbstractItemModel* model = grid->model();
  for (int column = 0; column < model->columnCount(); ++column) {
    if (model->headerData(column, Qt::Horizontal).toString() == heading) return column;
  }
  ADD_FAILURE() << "no column " << heading.toStdString();
  return 0;
}

// The point is in the viewport's coordinates, which is why ClickCell clicks the viewport and not
// the view.
QPoint LogWindowUser::CellCentre(int row, const QString& heading) const {
  QTableView* grid = Grid();
  return grid ? grid->visualRect(grid->model()->index(row, Column(heading))).center() : QPoint();
}

QStringList LogWindowUser::Subjects() const {
  QStringList subjects;
  QTableView* grid = Grid();
  if (!grid) return subjects;
  const int column = Column(QStringLiteral("Subject"));
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    const QString text = grid->model()->index(row, column).data().toString();
    // The new row at the grid's end has no subject yet and is skipped, so a position in this list
    // is not a row number.
    if (!text.isEmpty()) subjects << text;
  }
  return subjects;
}

void LogWindowUser::ClickCell(int row, const QString& heading, Qt::MouseButton button) const {
  if (QTableView* grid = Grid()) user::Click(grid->viewport(), CellCentre(row, heading), button);
}

void LogWindowUser::Press(const QString& text) const {
  if (IsOpen()) user::ClickButton(frame_, text);
}

vydmDBComboBox* LogWindowUser::JobFieldWithTheKeys() const {
  (void)user::WaitFor([] { return qobject_cast<QLineEdit*>(user::FocusWidget()) != nullptr; });
  QWidget* edit = user::FocusWidget();
  auto* job = edit ? dynamic_cast<vydmDBComboBox*>(CWnd::FromHandlePermanent(edit->parentWidget())) : nullptr;
  if (!job) ADD_FAILURE() << "the keys are in " << user::Describe(edit);
  return job;
}

QWidget* LogWindowUser::ListJobsButton() const {
  for (QWidget* widget : Children<QWidget>())
    if (widget->isVisible() && dynamic_cast<qzListButton*>(CWnd::FromHandlePermanent(widget))) return widget;
  ADD_FAILURE() << "the job field has no list button";
  return nullptr;
}

// Types wherever the focus is, so it belongs right after the window opens, while the job field has
// the keys. The count is of rows with a subject: 100007 is listed once three show.
bool LogWindowUser::ChooseJob(const QString& number, int entries) const {
  if (!user::WaitFor([] { return qobject_cast<QLineEdit*>(user::FocusWidget()) != nullptr; })) {
    ADD_FAILURE() << "the job field does not have the focus";
    return false;
  }
  user::Type(number);
  user::Key(Qt::Key_Tab);
  // New is offered once the window has a job.
  const auto listed = [this, entries] {
    QAbstractButton* newEntry = user::ButtonNamed(frame_, QStringLiteral("New"));
    return newEntry && newEntry->isEnabled() && Subjects().size() == entries;
  };
  if (!user::WaitFor(listed)) {
    ADD_FAILURE() << "listed: " << Subjects().join(", ").toStdString();
    return false;
  }
  return true;
}

bool LogWindowUser::PickFromList(const QString& text) const { return user::PickFromDropDown(text); }

QLineEdit* LogWindowUser::OpenSearch(const QString& column) const {
  Press(QStringLiteral("Search"));
  return ChooseSearchColumn(column);
}

QComboBox* LogWindowUser::PickSearchColumn(const QString& column) const {
  QComboBox* columns = nullptr;
  for (QComboBox* combo : Children<QComboBox>())
    if (combo->findText(column) >= 0) columns = combo;
  if (!columns || !user::WaitFor([columns] { return columns->isVisible(); })) {
    ADD_FAILURE() << "no list of the columns to search";
    return nullptr;
  }
  // The list drops down from the arrow at its right.
  user::Click(columns, QPoint(columns->width() - 6, columns->height() / 2));
  if (!user::WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
    ADD_FAILURE() << "the list of the columns did not drop down";
    return nullptr;
  }
  // A click on the column in the open list takes it (scrolled to first, as
  // the user scrolls a long list).
  auto* list = QApplication::activePopupWidget()->findChild<QAbstractItemView*>();
  const QModelIndexList found =
      list ? list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, column, 1, Qt::MatchExactly)
           : QModelIndexList();
  if (found.isEmpty()) {
    ADD_FAILURE() << "the open list has no " << column.toStdString();
    return nullptr;
  }
  // Scrolling comes before visualRect is asked, or the click could fall outside the visible part
  // of the list.
  list->scrollTo(found.front());
  user::Click(list->viewport(), list->visualRect(found.front()).center());
  if (columns->currentText() != column) {
    ADD_FAILURE() << "the column chosen is " << columns->currentText().toStdString();
    return nullptr;
  }
  return columns;
}

QLineEdit* LogWindowUser::ChooseSearchColumn(const QString& column) const {
  QComboBox* columns = PickSearchColumn(column);
  if (!columns) return nullptr;
  QLineEdit* searchFor = nullptr;
  (void)user::WaitFor([&] {
    // Looks beside the column list for a field the user could really see and type in, leaving out
    // the line edit that belongs to an editable combo box.
    for (QLineEdit* edit : columns->parentWidget()->findChildren<QLineEdit*>())
      if (!edit->visibleRegion().isEmpty() && edit->isEnabled() && !qobject_cast<QComboBox*>(edit->parentWidget()))
        searchFor = edit;
    return searchFor != nullptr;
  });
  if (!searchFor) ADD_FAILURE() << "no field to type what is searched for";
  return searchFor;
}

void LogWindowUser::SearchFor(QLineEdit* field, const QString& text) const {
  user::Click(field);
  // Selecting all makes the typing replace the last search: "plaster" after "roof" is not searched
  // as "roofplaster".
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type(text);
  Press(QStringLiteral("Search Now"));
}

bool LogWindowUser::AddToSubject(const QString& subject, const QString& added, const QString& leaveTo) const {
  ClickCell(RowOf(subject), QStringLiteral("Subject"));
  if (!user::WaitFor([this] { return FocusInGrid(); })) {
    ADD_FAILURE() << "the grid does not have the focus";
    return false;
  }
  // A cell opens with its text selected, so End comes first; otherwise " late" would replace
  // "Bricks delivered" instead of following it.
  user::Key(Qt::Key_End);
  user::Type(added);
  // Leaving the row is what saves it. True means only that the steps were made, so the caller
  // checks what was stored.
  ClickCell(RowOf(leaveTo), QStringLiteral("Subject"));
  return true;
}

QString LogWindowUser::Delete(const QString& subject, const QString& screenshot) const {
  ClickCell(RowOf(subject), QStringLiteral("Subject"));
  user::ModalSeen asked;
  // The answer is set up before Delete is pressed, because the question is modal and holds up the
  // press until it is answered.
  user::AnswerNextModal(QStringLiteral("Yes"), &asked, screenshot);
  Press(QStringLiteral("Delete"));
  return asked.text;
}

}  // namespace logtest
