// The entry window of a custom log as a person works it, for the tests that
// act with keys and clicks: opened and shown, the job chosen as it is typed,
// and the grid's view and columns found by their headings.
#pragma once

#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/logentrywindow.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QLineEdit>
#include <QSize>
#include <QTableView>

namespace customlogtest {

class LogEntryUserTest : public LogEntryTest {
 public:  // tests and the tables of their cases act through these
  // Opens the entry window of `log` as the host's entry does, at `size`
  // (its opening size when none), shown and active, and chooses the job (by
  // its number) as a person does: typed into the job field, then Tab.
  void OpenAndChooseTheJob(const QString& log, QSize size = {}, const QString& job = QStringLiteral("101234")) {
    window = Open(log);
    ASSERT_NE(window, nullptr) << (sink.messages.isEmpty() ? "" : sink.messages.first().text.toStdString());
    if (size.isValid()) frame->GetSafeHwnd()->resize(size);
    ASSERT_TRUE(vytest::user::ShowActive(frame->GetSafeHwnd()));
    vytest::user::Click(JobEdit());
    vytest::user::Type(job);
    vytest::user::Key(Qt::Key_Tab);
    ASSERT_EQ(window->JobNumber(), job);
  }

  // Types `note` into the new row's Note cell (a new row begun with New, in
  // a log whose first column is Note).
  void TypeNewEntry(const QString& note) {
    vytest::user::Click(window->NewButton()->GetSafeHwnd());
    ASSERT_TRUE(vytest::user::WaitFor(
        [this] { return InGrid(vytest::user::FocusWidget()) && window->DataSource()->IsNewRow(); }));
    ASSERT_EQ(window->Grid()->ActiveColumn(), GridColumn("Note"));
    vytest::user::Type(note);
  }

  // What the lookup cells offer: two people of the address book, two
  // specification sections of job 101234 and the urgencies (custom list
  // 600).
  void AddLookupData() {
    const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QStringLiteral(
        "[contacts]\nID | Name | Type | SortAs\nP-LIND | Ada Lindqvist | 2 | LINDQVIST\n"
        "P-OKAF | Ben Okafor | 2 | OKAFOR\n"
        "[QZM.JOBSPECSECTION]\nJSID | JSVALUE | JSDESC\n1 | 03 30 00 | Cast-in-Place Concrete\n"
        "1 | 05 12 00 | Structural Steel Framing\n"
        "[customlists]\nList | Items\n600 | Normal,Low,Normal,High,Urgent\n"));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }

  // Whether the entry window is open; when it is not (it did not open, or
  // a step that failed closed it), a failure of the test, said once.  What
  // follows reads and clicks nothing in it then, and the case fails on what
  // it expected instead of reaching a window that is gone.
  [[nodiscard]] bool IsOpen() const {
    if (window && frame) return true;
    if (!saidNotOpen) ADD_FAILURE() << "the log's entry window is not open (it did not open, or it closed)";
    saidNotOpen = true;
    return false;
  }
  QLineEdit* JobEdit() const { return IsOpen() ? window->JobCombo()->GetQZDBCombo()->Edit() : nullptr; }
  QTableView* View() const { return IsOpen() ? window->Grid()->ImplWindow() : nullptr; }
  // The grid column of a column of the log (the attachments column first);
  // -1 when no column has the heading.
  int GridColumn(const QString& heading) const {
    for (int column = 0; IsOpen() && column < window->Grid()->NumColumns(); ++column) {
      if (window->Grid()->ColumnLabel(column) == heading) return column;
    }
    return -1;
  }
  bool InGrid(QWidget* widget) const {
    QTableView* view = View();
    return widget && view && (widget == view || view->isAncestorOf(widget));
  }

  LogEntryDlg* window = nullptr;

 private:
  mutable bool saidNotOpen = false;
};

}  // namespace customlogtest
