// Every kind of cell of a custom log's entry grid as a person types through
// it: Tab and Return each move on from every cell, a check box too, and what
// is typed next lands in the next cell; past the last cell the entry is
// written and the next row begins past the attachments column; Escape takes
// back a cell's edit; a click anywhere in a check-box cell ticks it.
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/gridcontrols.h"

#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace user = vytest::user;

namespace {

const QString kEveryKindLog = QStringLiteral("Inspections");

// The log's columns, one of each kind a custom log offers besides the
// job-cost ones, in order; the attachments column comes first.
const QStringList kEveryKind{"Note",      "Crew",      "Day",  "At",      "Done",  "State",
                            "Phone",     "Inspector", "Section", "Trade", "Remark"};

class LogEntryCellsTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeLog(kEveryKindLog, {{LogColumnType::Text, "Note"},
                   {LogColumnType::Number, "Crew"},
                   {LogColumnType::Date, "Day"},
                   {LogColumnType::Time, "At"},
                   {LogColumnType::CheckBox, "Done"},
                   {LogColumnType::List, "State"},
                   {LogColumnType::Phone, "Phone"},
                   {LogColumnType::Contact, "Inspector"},
                   {LogColumnType::SpecSection, "Section"},
                   {LogColumnType::CustomList, "Trade"},
                   {LogColumnType::Text, "Remark"}});
    OpenAndChooseTheJob(kEveryKindLog, QSize(1400, 420));
  }

  CWnd* Control(const QString& heading) const { return window->Grid()->ColumnControl(GridColumn(heading)); }
  void ClickCell(int row, const QString& heading, int fromRight = -1) {
    const QRect cell = View()->visualRect(View()->model()->index(row, GridColumn(heading)));
    user::Click(View()->viewport(), fromRight < 0 ? cell.center() : QPoint(cell.right() - fromRight, cell.center().y()));
  }
  int NewRowLine() const { return window->Grid()->DisplayRows() - 1; }
  // Whether the keyboard focus is in the editor of a column's cell, shown.
  bool FocusIn(const QString& heading) const {
    QWidget* editor = Control(heading) ? Control(heading)->GetSafeHwnd() : nullptr;
    QWidget* focus = user::FocusWidget();
    return editor && editor->isVisible() && focus && (focus == editor || editor->isAncestorOf(focus));
  }
  QString Held(const QString& heading) const {
    const int column = GridColumn(heading);
    return window->DataSource()->NewValueAsString(
        window->DataSource()->IndexForColumn(window->Grid()->ColumnDataLabel(column)));
  }
  // What a row of the grid's window holds as read, in a column.
  QString StoredOnRow(int row, const QString& heading) const {
    LogEntryDataSource* rows = window->DataSource();
    return rows->RowValue(row, rows->IndexForColumn(window->Grid()->ColumnDataLabel(GridColumn(heading))));
  }
  QStringList Stored(const char* heading) { return LogEntryTest::Stored(heading, 1, kEveryKindLog); }
};

// What is typed into a cell as the walk reaches it (nothing in the look-ups,
// which would refuse a text that names nothing), and Space ticks the box.
QString TypedIntoCell(const QString& heading) {
  if (heading == "Note" || heading == "Remark") return QStringLiteral("Footing ") + heading;
  if (heading == "Crew") return QStringLiteral("7");
  if (heading == "Phone") return QStringLiteral("555-0142");
  return {};
}

TEST_F(LogEntryCellsTest, TabAndReturnMoveOnFromEveryKindOfCellAndTheNextTextLandsThere) {
  int entries = 0;
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Return");
    ClickCell(NewRowLine(), kEveryKind.first());
    ASSERT_TRUE(user::WaitFor([&] { return FocusIn(kEveryKind.first()); }));
    for (qsizetype at = 0; at < kEveryKind.size(); ++at) {
      const QString& heading = kEveryKind[at];
      ASSERT_TRUE(FocusIn(heading)) << "the keys are not in " << heading.toStdString() << " but in "
                                    << (user::FocusWidget() ? user::FocusWidget()->metaObject()->className() : "nothing");
      if (heading == "Done") {
        user::Key(Qt::Key_Space);
        EXPECT_EQ(Held(heading), "Yes");
      } else if (!TypedIntoCell(heading).isEmpty()) {
        user::Type(TypedIntoCell(heading));
        EXPECT_EQ(Held(heading).remove('-'), TypedIntoCell(heading).remove('-')) << heading.toStdString();
      }
      user::Key(key);
    }
    // Past the last cell: the entry is written and the next row's first
    // cell takes the keys, past the attachments column.
    ++entries;
    EXPECT_EQ(Stored("Remark").size(), entries);
    EXPECT_TRUE(window->DataSource()->IsNewRow());
    EXPECT_TRUE(FocusIn(kEveryKind.first()));
  }
  EXPECT_EQ(Stored("Note"), (QStringList{"Footing Note", "Footing Note"}));
  EXPECT_EQ(Stored("Done").size(), 2);
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-every-kind-typed.png"));
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

// Escape in a cell of a written entry takes back what was done to the cell;
// the entry, left, is not written again.
TEST_F(LogEntryCellsTest, EscapeTakesBackTheEditOfEveryKindOfCell) {
  ClickCell(NewRowLine(), "Note");
  user::Type("Poured");
  user::Key(Qt::Key_Tab);
  user::Type("4");
  user::ClickButton(frame->GetSafeHwnd(), "New");  // the row is written
  ASSERT_EQ(Stored("Note"), QStringList{"Poured"});
  const struct {
    const char* heading;
    std::function<void()> edit;
  } cells[] = {
      {"Note", [] { user::Type(" deck"); }},
      {"Crew", [] { user::Type("2"); }},
      {"Day", [] { user::Type("03/15/2026"); }},
      {"Done", [] {}},  // the click that made it active ticked it
      {"State", [] { user::Type("C"); }},
      {"Phone", [] { user::Type("555"); }},
      {"Remark", [] { user::Type("Wet"); }},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.heading);
    const QString before = StoredOnRow(0, cell.heading);
    ClickCell(0, cell.heading);
    ASSERT_TRUE(user::WaitFor([&] { return FocusIn(cell.heading); }));
    cell.edit();
    ASSERT_TRUE(user::WaitFor([&] { return Held(cell.heading) != before; })) << "the edit changed nothing";
    user::Key(Qt::Key_Escape);
    EXPECT_EQ(Held(cell.heading), before);
    EXPECT_FALSE(window->DataSource()->IsRowChanged());
    EXPECT_TRUE(FocusIn(cell.heading)) << "the cell stays active";
  }
  user::ClickButton(frame->GetSafeHwnd(), "New");
  EXPECT_EQ(Stored("Note"), QStringList{"Poured"});
  EXPECT_EQ(Stored("Crew").size(), 1);
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

TEST_F(LogEntryCellsTest, AClickAnywhereInACheckBoxCellTicksIt) {
  ClickCell(NewRowLine(), "Note");
  user::Type("Poured");
  ClickCell(0, "Done", 3);  // far from its small box, on a cell not yet active
  EXPECT_TRUE(user::WaitFor([&] { return Held("Done") == "Yes"; })) << Held("Done").toStdString();
  ClickCell(0, "Done", 3);
  EXPECT_TRUE(user::WaitFor([&] { return Held("Done") == "No"; })) << Held("Done").toStdString();
}

}  // namespace
