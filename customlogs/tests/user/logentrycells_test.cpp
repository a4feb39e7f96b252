// Every kind of cell of a custom log's entry grid as a person types through
// it: Tab and Return each move on from every cell, and what is typed into
// each lands in it; past the last cell the entry is written and the next
// row begins past the attachments column; Escape takes back a cell's edit,
// typed or pasted; a number, time or phone cell takes only what its column
// holds, and shows a value as it is stored once left (a number the data
// file cannot keep exactly is named when the entry is written); a click
// anywhere in a check-box cell ticks it.
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/tests/user/logentryuser.h"
#include "hqm/messagebox.h"
#include "testsupport/clipboardactions.h"
#include "testsupport/dropdownactions.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vydm/gridcontrols.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace user = vytest::user;

namespace {

const QString kEveryKindLog = QStringLiteral("Inspections");

// The log's first column (after the attachments column).
const QString kFirstCell = QStringLiteral("Note");

// A log with one column of each kind a custom log offers besides the
// job-cost ones; its number column has two decimal places.
class LogEntryCellsTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    AddLookupData();
    MakeLog(kEveryKindLog,
            {{LogColumnType::Text, "Note"},
             {LogColumnType::Number, "Crew"},
             {LogColumnType::Date, "Day"},
             {LogColumnType::Time, "At"},
             {LogColumnType::CheckBox, "Done"},
             {LogColumnType::List, "State"},
             {LogColumnType::Phone, "Phone"},
             {LogColumnType::Contact, "Inspector"},
             {LogColumnType::SpecSection, "Section"},
             {LogColumnType::CustomList, "Trade"},
             {LogColumnType::Text, "Remark"}},
            2);
    OpenAndChooseTheJob(kEveryKindLog, QSize(1400, 420));
  }

  CWnd* Control(const QString& heading) const {
    return IsOpen() ? window->Grid()->ColumnControl(GridColumn(heading)) : nullptr;
  }
  void ClickCell(int row, const QString& heading, int fromRight = -1) {
    if (!IsOpen()) return;
    const QRect cell = View()->visualRect(View()->model()->index(row, GridColumn(heading)));
    user::Click(View()->viewport(), fromRight < 0 ? cell.center() : QPoint(cell.right() - fromRight, cell.center().y()));
  }
  int NewRowLine() const { return IsOpen() ? window->Grid()->DisplayRows() - 1 : -1; }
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
  // What a cell of the grid shows.
  QString Shown(int row, const QString& heading) const { return window->Grid()->CellText(row, GridColumn(heading)); }
  QStringList Stored(const char* heading) { return LogEntryTest::Stored(heading, 1, kEveryKindLog); }
};

// Types over the whole of what the focused field holds.
void TypeOverCell(const QString& text) {
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type(text);
}

// What a person types into each kind of cell as the walk reaches it (Space
// ticks the box; the urgency is picked from its list), and how the cell
// shows it once the entry is written.
struct TypedCell {
  const char* heading;
  const char* typed;
  const char* shown;
};
const TypedCell kTypedRow[] = {
    {"Note", "Footings", "Footings"},      {"Crew", "123.4567", "123.46"},        {"Day", "03/15/2026", "03/15/2026"},
    {"At", "9:30 pm", "9:30 PM"},          {"Done", " ", "X"},                    {"State", "C", "Closed"},
    {"Phone", "5550142", "555-0142"},      {"Inspector", "Ada Lindqvist", "Ada Lindqvist"},
    {"Section", "03 30 00", "03 30 00"},   {"Trade", "H", "High"},                {"Remark", "Dry", "Dry"},
};
// Enters a cell's value into its cell being edited as the table says;
// false when the urgency's list offers no such choice.
[[nodiscard]] bool Enter(const TypedCell& cell) {
  const QString heading = QString::fromLatin1(cell.heading);
  if (heading == "Done") {
    user::Key(Qt::Key_Space);
  } else if (heading == "Trade") {
    return user::PickFromListBox(QString::fromLatin1(cell.shown));
  } else {
    user::Type(QString::fromLatin1(cell.typed));
  }
  return true;
}

TEST_F(LogEntryCellsTest, TabAndReturnMoveOnFromEveryKindOfCellAndTheNextTextLandsThere) {
  int entries = 0;
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Return");
    ClickCell(NewRowLine(), kFirstCell);
    ASSERT_TRUE(user::WaitFor([&] { return FocusIn(kFirstCell); }));
    for (const TypedCell& cell : kTypedRow) {
      const QString heading = QString::fromLatin1(cell.heading);
      ASSERT_TRUE(FocusIn(heading)) << "the keys are not in " << cell.heading << " but in "
                                    << (user::FocusWidget() ? user::FocusWidget()->metaObject()->className() : "nothing");
      ASSERT_TRUE(Enter(cell));
      user::Key(key);
    }
    // Past the last cell: the entry is written and the next row's first
    // cell takes the keys, past the attachments column.
    ++entries;
    ASSERT_EQ(Stored("Remark").size(), entries);
    EXPECT_TRUE(window->DataSource()->IsNewRow());
    EXPECT_TRUE(FocusIn(kFirstCell));
    for (const TypedCell& cell : kTypedRow) EXPECT_EQ(Shown(entries - 1, cell.heading), cell.shown) << cell.heading;
  }
  EXPECT_EQ(Stored("Note"), (QStringList{"Footings", "Footings"}));
  EXPECT_EQ(Stored("Inspector"), (QStringList{"P-LIND", "P-LIND"}));
  EXPECT_EQ(Stored("Phone"), (QStringList{"5550142", "5550142"}));
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-every-kind-typed.png"));
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

// Escape in a cell of a written entry takes back what was done to the cell,
// typed or pasted over it; the entry, left, is not written again.
TEST_F(LogEntryCellsTest, EscapeTakesBackTheEditOfEveryKindOfCell) {
  ClickCell(NewRowLine(), "Note");
  for (const TypedCell& cell : kTypedRow) {
    ASSERT_TRUE(Enter(cell));
    if (QString::fromLatin1(cell.heading) != "Remark") user::Key(Qt::Key_Tab);
  }
  user::ClickButton(frame->GetSafeHwnd(), "New");  // the row is written
  ASSERT_EQ(Stored("Note"), QStringList{"Footings"});
  // A text copied from the cell, put back over it after Escape: Escape
  // takes the paste back too.
  const auto pasted = [](const char* text) {
    return [text] {
      TypeOverCell(QString::fromLatin1(text));
      user::Key(Qt::Key_A, Qt::ControlModifier);
      user::Key(Qt::Key_C, Qt::ControlModifier);
      user::Key(Qt::Key_Escape);
      user::Key(Qt::Key_A, Qt::ControlModifier);
      user::Key(Qt::Key_V, Qt::ControlModifier);
    };
  };
  const struct {
    const char* heading;
    const char* how;
    std::function<void()> edit;
  } cells[] = {
      {"Note", "typed", [] { user::Type(" deck"); }},
      {"Note", "pasted", pasted("Slab")},
      {"Crew", "typed", [] { TypeOverCell("2"); }},
      {"Crew", "pasted", pasted("42.5")},
      {"Day", "typed", [] { TypeOverCell("03/16/2026"); }},
      {"Day", "pasted", pasted("04/01/2026")},
      {"At", "typed", [] { TypeOverCell("10:15 AM"); }},
      {"At", "pasted", pasted("7:00 AM")},
      {"Done", "clicked", [] {}},  // the click that made it active ticked it
      {"State", "chosen", [] { user::Type("O"); }},
      {"Phone", "typed", [] { TypeOverCell("5550199"); }},
      {"Phone", "pasted", pasted("5550123")},
      {"Inspector", "typed", [] { TypeOverCell("Ben Okafor"); }},
      {"Inspector", "pasted", pasted("Ben Okafor")},
      {"Section", "typed", [] { TypeOverCell("05 12 00"); }},
      {"Section", "pasted", pasted("05 12 00")},
      {"Trade", "chosen", [] { ASSERT_TRUE(user::PickFromListBox("Urgent")); }},
      {"Remark", "typed", [] { user::Type(" and swept"); }},
      {"Remark", "pasted", pasted("Wet")},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(std::string(cell.heading) + " " + cell.how);
    const QString heading = QString::fromLatin1(cell.heading);
    const QString before = StoredOnRow(0, heading);
    const QString shownBefore = Shown(0, heading);
    ClickCell(0, heading);
    ASSERT_TRUE(user::WaitFor([&] { return FocusIn(heading); }));
    cell.edit();
    // What the cell shows (a box: what it holds) is no longer what it was.
    const auto showing = [&] {
      return heading == "Done" ? Held(heading) : user::EditorText(user::FocusWidget());
    };
    const QString start = heading == "Done" ? before : shownBefore;
    ASSERT_TRUE(user::WaitFor([&] { return showing() != start; })) << "the edit changed nothing";
    user::Key(Qt::Key_Escape);
    EXPECT_EQ(showing(), start);
    EXPECT_EQ(Held(heading), before);
    EXPECT_FALSE(window->DataSource()->IsRowChanged());
    EXPECT_TRUE(FocusIn(heading)) << "the cell stays active";
  }
  user::ClickButton(frame->GetSafeHwnd(), "New");
  EXPECT_EQ(Stored("Note"), QStringList{"Footings"});
  EXPECT_EQ(Stored("Inspector"), QStringList{"P-LIND"});
  EXPECT_EQ(Stored("Crew").size(), 1);
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

// A number, time or phone cell takes only what such a value is written
// with: letters typed or pasted are refused as they come (a paste with a
// box that says why), the beginning of
// a value left unfinished is refused when the cell is left (with the
// column's message), here and from New; a value is shown as it is stored
// as its cell is left (a number rounded to the column's places) and the
// entry is written with it.
TEST_F(LogEntryCellsTest, ANumberTimeOrPhoneCellTakesOnlyWhatItsColumnHolds) {
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink shown(boxes);
  vytest::user::UnansweredBoxes unanswered;
  ClickCell(NewRowLine(), "Note");
  user::Type("Tab text row");
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Key(Qt::Key_C, Qt::ControlModifier);
  const struct {
    const char* heading;
    const char* letters;
    const char* unfinished;
    const char* title;
    const char* said;
    const char* typed;
    const char* shown;
  } cells[] = {
      {"Crew", "abc", "-", "Invalid Number", "\"-\" is not a number.", "9.999", "10.00"},
      {"At", "xyz", "9:", "Invalid Time", "\"9:\" is not a time.", "9:30 pm", "9:30 PM"},
      {"Phone", "abc", "555014", "Invalid Phone Number", "\"555014\" is not a phone number.", "5550142", "555-0142"},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.heading);
    const QString heading = QString::fromLatin1(cell.heading);
    ClickCell(0, heading);
    ASSERT_TRUE(user::WaitFor([&] { return FocusIn(heading); }));
    QWidget* field = user::FocusWidget();
    user::Type(QString::fromLatin1(cell.letters));
    EXPECT_EQ(user::EditorText(field), "") << "letters typed";
    user::ModalSeen pasted;
    user::AnswerNextModal(Qt::Key_Return, &pasted);
    user::Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(user::WaitFor([&] { return pasted.shown == 1; }));
    EXPECT_EQ(pasted.title, "Paste Refused");
    EXPECT_TRUE(pasted.text.contains("\"Tab text row\" is not a")) << pasted.text.toStdString();
    EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == field; }));
    EXPECT_EQ(user::EditorText(field), "") << "a text pasted";
    EXPECT_EQ(Held(heading), "");

    user::Type(QString::fromLatin1(cell.unfinished));
    for (const bool fromNew : {false, true}) {
      SCOPED_TRACE(fromNew ? "New" : "Tab");
      user::ModalSeen seen;
      user::AnswerNextModal(Qt::Key_Return, &seen,
                            fromNew ? QString() : QStringLiteral("customlog-entry-%1-refused.png").arg(heading));
      if (fromNew) {
        user::Click(window->NewButton()->GetSafeHwnd());
      } else {
        user::Key(Qt::Key_Tab);
      }
      ASSERT_TRUE(user::WaitFor([&] { return seen.shown == 1; }));
      EXPECT_EQ(seen.title, cell.title);
      EXPECT_TRUE(seen.text.contains(QString::fromLatin1(cell.said))) << seen.text.toStdString();
      EXPECT_EQ(window->Grid()->ActiveColumnId(), window->Grid()->ColumnDataLabel(GridColumn(heading)));
      EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == field; }));
      EXPECT_EQ(user::EditorText(field), cell.unfinished) << "kept to be put right";
      EXPECT_TRUE(window->DataSource()->IsNewRow()) << "nothing written";
    }
    TypeOverCell(QString::fromLatin1(cell.typed));
    user::Key(Qt::Key_Tab);
    EXPECT_FALSE(FocusIn(heading));
    EXPECT_EQ(Shown(0, heading), cell.shown);
  }
  user::ClickButton(frame->GetSafeHwnd(), "New");
  ASSERT_EQ(Stored("Note"), QStringList{"Tab text row"});
  for (const auto& cell : cells) EXPECT_EQ(Shown(0, cell.heading), cell.shown) << cell.heading;
  EXPECT_EQ(Stored("Phone"), QStringList{"5550142"});
  EXPECT_EQ(Stored("At").size(), 1);
  EXPECT_EQ(unanswered.Texts(), QStringList());
}

// A time cell keeps every key of a time as a person types it, with a
// colon, a point or nothing between its hours and minutes, and shows it on
// the clock once left; a time typed that is none is refused quoting all
// that was typed, and kept to be put right.
TEST_F(LogEntryCellsTest, ATimeCellTakesATimeAsAPersonTypesIt) {
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink shown(boxes);
  vytest::user::UnansweredBoxes unanswered;
  ClickCell(NewRowLine(), "Note");
  user::Type("Times");
  const struct {
    const char* typed;
    const char* shown;  // empty: refused
  } times[] = {
      {"0930", "9:30 AM"}, {"930", "9:30 AM"},   {"9:30", "9:30 AM"},    {"9.30 am", "9:30 AM"},
      {"0960", ""},        {"1330 pm", ""},      {"1415", "2:15 PM"},
  };
  for (const auto& time : times) {
    SCOPED_TRACE(time.typed);
    const QString typed = QString::fromLatin1(time.typed);
    ClickCell(0, "At");
    ASSERT_TRUE(user::WaitFor([&] { return FocusIn("At"); }));
    QWidget* field = user::FocusWidget();
    TypeOverCell(typed);
    EXPECT_EQ(user::EditorText(field), typed) << "a key typed was dropped";
    if (*time.shown != '\0') {
      user::Key(Qt::Key_Tab);
      EXPECT_FALSE(FocusIn("At"));
      EXPECT_EQ(Shown(0, "At"), time.shown);
      continue;
    }
    user::ModalSeen refused;
    user::AnswerNextModal(Qt::Key_Return, &refused);
    user::Key(Qt::Key_Tab);
    ASSERT_TRUE(user::WaitFor([&] { return refused.shown == 1; }));
    EXPECT_EQ(refused.title, "Invalid Time");
    EXPECT_TRUE(refused.text.contains(QStringLiteral("\"%1\" is not a time.").arg(typed))) << refused.text.toStdString();
    EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == field; }));
    EXPECT_EQ(user::EditorText(field), typed) << "kept to be put right";
  }
  user::ClickButton(frame->GetSafeHwnd(), "New");
  ASSERT_EQ(Stored("Note"), QStringList{"Times"});
  EXPECT_EQ(Shown(0, "At"), "2:15 PM");
  EXPECT_EQ(unanswered.Texts(), QStringList());
}

// A paste longer than a text cell holds (the cell's column holds 20
// characters) keeps what fits, and a box of the window says it was cut;
// the entry is written with what the cell kept.
TEST_F(LogEntryCellsTest, APasteLongerThanATextCellHoldsIsCutAndSaid) {
  const QString pasted = QStringLiteral("PRM-").repeated(750);  // 3,000 characters
  QGuiApplication::clipboard()->setText(pasted);
  ClickCell(NewRowLine(), "Note");
  ASSERT_TRUE(user::WaitFor([&] { return FocusIn("Note"); }));
  QWidget* field = user::FocusWidget();
  user::ModalSeen cut;
  QWidget* owner = nullptr;
  user::OnNextModal([&](QWidget* box) {
    owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    cut.title = box->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(box)) cut.text = message->text();
    EXPECT_TRUE(vytest::SaveScreenshot(box, "customlog-entry-paste-cut.png"));
    ++cut.shown;
    user::Key(Qt::Key_Return);
  });
  user::Key(Qt::Key_Insert, Qt::ShiftModifier);
  ASSERT_TRUE(user::WaitFor([&] { return cut.shown == 1; }));
  EXPECT_EQ(cut.title, "Paste Cut Short");
  EXPECT_TRUE(cut.text.contains("holds no more than 20 characters")) << cut.text.toStdString();
  EXPECT_EQ(owner, frame->GetSafeHwnd()) << "a box of the entry window";
  EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == field; })) << "the keys are back in the cell";
  EXPECT_EQ(user::EditorText(field), pasted.left(20));
  user::ClickButton(frame->GetSafeHwnd(), "New");
  EXPECT_EQ(Stored("Note"), QStringList{pasted.left(20)});
}

TEST_F(LogEntryCellsTest, AClickAnywhereInACheckBoxCellTicksIt) {
  ClickCell(NewRowLine(), "Note");
  user::Type("Poured");
  ClickCell(0, "Done", 3);  // far from its small box, on a cell not yet active
  EXPECT_TRUE(user::WaitFor([&] { return Held("Done") == "Yes"; })) << Held("Done").toStdString();
  ClickCell(0, "Done", 3);
  EXPECT_TRUE(user::WaitFor([&] { return Held("Done") == "No"; })) << Held("Done").toStdString();
}

// A log whose number column keeps 15 decimal places: its cell takes one
// whole digit, yet a number above 9.007199254740992 has more of its smallest
// units than the data file keeps exactly.
class LogEntryFineNumberTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeLog(kFineLog, {{LogColumnType::Text, "Gauge"}, {LogColumnType::Number, "Reading"}}, 15);
    OpenAndChooseTheJob(kFineLog, QSize(900, 420));
  }
  const QString kFineLog = QStringLiteral("Readings");
};

// Such a number, typed into its cell, is refused when the entry is written:
// the message names the column and the number, the entry stays as typed
// with the number's cell active, and once put right the entry is written.
TEST_F(LogEntryFineNumberTest, ANumberItsColumnCannotKeepExactlyIsNamedAndKeepsTheEntry) {
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
  user::Type("North");  // the keys are in the new row's first cell
  user::Key(Qt::Key_Tab);
  user::Type("9.5");
  user::Key(Qt::Key_Tab);  // past the row's last cell: the entry is written
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_TRUE(sink.messages[0].text.startsWith("Entry Not Saved")) << sink.messages[0].text.toStdString();
  EXPECT_TRUE(sink.messages[0].text.contains("does not fit the column Reading")) << sink.messages[0].text.toStdString();
  EXPECT_TRUE(sink.messages[0].text.contains("\"9.5")) << sink.messages[0].text.toStdString();
  EXPECT_TRUE(window->DataSource()->IsNewRow());
  EXPECT_EQ(window->Grid()->ActiveColumn(), GridColumn("Reading"));
  EXPECT_EQ(Stored("Gauge", 1, kFineLog), QStringList());

  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type("2.5");
  user::Key(Qt::Key_Tab);
  EXPECT_EQ(Stored("Gauge", 1, kFineLog), QStringList{"North"});
  EXPECT_EQ(sink.messages.size(), 1);
}

}  // namespace
