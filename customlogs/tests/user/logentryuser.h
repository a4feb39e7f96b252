// The entry window of a custom log as a person works it, for the tests that
// act with keys and clicks: opened and shown, the job chosen as it is typed,
// and the grid's view and columns found by their headings.
#pragma once

#include "customlogs/tests/logentrywindow.h"
#include "testsupport/useractions.h"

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

  QLineEdit* JobEdit() const { return window->JobCombo()->GetQZDBCombo()->Edit(); }
  QTableView* View() const { return window->Grid()->ImplWindow(); }
  // The grid column of a column of the log (the attachments column first);
  // -1 when no column has the heading.
  int GridColumn(const QString& heading) const {
    for (int column = 0; column < window->Grid()->NumColumns(); ++column) {
      if (window->Grid()->ColumnLabel(column) == heading) return column;
    }
    return -1;
  }
  bool InGrid(QWidget* widget) const { return widget && (widget == View() || View()->isAncestorOf(widget)); }

  LogEntryDlg* window = nullptr;
};

}  // namespace customlogtest
