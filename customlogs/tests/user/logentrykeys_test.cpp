// A custom log's entry window used with the keyboard and the mouse as a
// person does: an entry typed cell by cell with Tab and Enter is written
// whole to the log, what is typed after the job and Tab goes into the new
// row's first cell, and each cell's drop-down closes on Escape and on a
// click outside it, after which the window takes clicks.  No step opens a
// box or a dialog: one that comes up is closed and named, and the case
// fails at once instead of waiting for an answer.
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/gridcontrols.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace user = vytest::user;

namespace {

const QString kLog = QStringLiteral("Submittals");

class LogEntryKeysTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeLog(kLog, {{LogColumnType::Text, "Number"},
                   {LogColumnType::Text, "Description"},
                   {LogColumnType::Date, "Due"},
                   {LogColumnType::List, "State"}});
    OpenAndChooseTheJob();
  }
  void TearDown() override {
    EXPECT_EQ(unanswered.Texts(), QStringList()) << "windows no step answered";
    LogEntryUserTest::TearDown();
  }

  void OpenAndChooseTheJob() {
    LogEntryUserTest::OpenAndChooseTheJob(kLog, QSize(900, 420));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(window->Grid()->IsWindowEnabled());
  }

  void ClickCell(int row, const char* heading) {
    if (!IsOpen()) return;
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, GridColumn(heading))).center());
  }
  int NewRowLine() const { return IsOpen() ? window->Grid()->DisplayRows() - 1 : -1; }
  // The stored values of a column of the job's entries, in the order entered.
  QStringList Stored(const char* heading) { return LogEntryTest::Stored(heading, 1, kLog); }

  // Every box and modal dialog, made before the window opens.
  user::UnansweredBoxes unanswered{[](const QDialog&) { return true; }};
};

TEST_F(LogEntryKeysTest, AnEntryTypedWithTabAndEnterIsWrittenWhole) {
  ClickCell(NewRowLine(), "Number");
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
  user::Type("S-001");
  user::Key(Qt::Key_Tab);
  user::Type("Rebar shop drawings");  // its blanks press no button
  user::Key(Qt::Key_Tab);
  user::Type("03/15/2026");
  user::Key(Qt::Key_Tab);
  user::Type("Open");
  user::Key(Qt::Key_Tab);  // the last cell: the entry is written, a new one begins
  EXPECT_EQ(Stored("Number"), QStringList{"S-001"});
  EXPECT_EQ(Stored("Description"), QStringList{"Rebar shop drawings"});
  EXPECT_EQ(Stored("Due").size(), 1);
  EXPECT_EQ(Stored("State"), QStringList{"Open"});
  EXPECT_TRUE(window->DataSource()->IsNewRow());
  EXPECT_EQ(window->DataSource()->NumRows(), 2);  // the entry and the new row, no stray one

  // Enter moves on as Tab does.
  EXPECT_TRUE(InGrid(user::FocusWidget()));
  user::Type("S-002");
  user::Key(Qt::Key_Return);
  user::Type("Anchor bolt layout");
  user::Key(Qt::Key_Return);
  user::Key(Qt::Key_Return);
  user::Key(Qt::Key_Return);
  EXPECT_EQ(Stored("Description"), (QStringList{"Rebar shop drawings", "Anchor bolt layout"}));
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-entry-typed.png"));
}

TEST_F(LogEntryKeysTest, WhatIsTypedAfterTheJobAndTabGoesIntoTheFirstCellOfTheNewRow) {
  // The job was typed and left with Tab: the keys go on to the new row.
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }))
      << "the focus is on " << (user::FocusWidget() ? user::FocusWidget()->metaObject()->className() : "nothing");
  EXPECT_EQ(window->Grid()->ActiveColumn(), GridColumn("Number"));
  user::Type("P-77");
  user::Key(Qt::Key_Tab);
  user::Type("Footing permit");
  for (int cell = 0; cell < 3; ++cell) user::Key(Qt::Key_Tab);  // Due, State, and past the row's end
  EXPECT_EQ(Stored("Number"), QStringList{"P-77"});
  EXPECT_EQ(Stored("Description"), QStringList{"Footing permit"});
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

TEST_F(LogEntryKeysTest, EveryDropDownClosesOnEscapeAndOnAClickOutsideAndTheWindowThenTakesClicks) {
  ClickCell(NewRowLine(), "Number");
  user::Type("S-003");
  struct Drop {
    const char* heading;
    std::function<QPoint(QWidget*)> button;
    std::function<bool(CWnd*)> open;
  };
  const auto arrow = [](QWidget* editor) {
    auto* button = editor->findChild<QToolButton*>();
    return button ? button->mapTo(editor, button->rect().center()) : QPoint();
  };
  const Drop drops[] = {
      {"Description", arrow, [](CWnd* c) { return dynamic_cast<vydmMultiLineEditCombo*>(c)->IsDroppedDown(); }},
      {"Due", arrow, [](CWnd* c) { return dynamic_cast<vydmCalendarCombo*>(c)->IsDroppedDown(); }},
      {"State", [](QWidget* editor) { return QPoint(editor->width() - 6, editor->height() / 2); },
       [](CWnd* c) { return dynamic_cast<vydmCustomListDropdownCtrl*>(c)->ImplWindow()->view()->isVisible(); }},
  };
  for (const Drop& drop : drops) {
    SCOPED_TRACE(drop.heading);
    ClickCell(0, drop.heading);
    CWnd* control = window->Grid()->ColumnControl(GridColumn(drop.heading));
    ASSERT_EQ(window->Grid()->ActiveColumn(), GridColumn(drop.heading));
    QWidget* editor = control->GetSafeHwnd();

    user::Click(editor, drop.button(editor));
    ASSERT_TRUE(user::WaitFor([&] { return drop.open(control); }));
    user::Key(Qt::Key_Escape);
    EXPECT_TRUE(user::WaitFor([&] { return !drop.open(control); }));

    user::Click(editor, drop.button(editor));
    ASSERT_TRUE(user::WaitFor([&] { return drop.open(control); }));
    user::Click(View()->viewport(), QPoint(5, View()->viewport()->height() - 5));
    EXPECT_TRUE(user::WaitFor([&] { return !drop.open(control); }));

    // Another control takes a click: the job field gets the focus.
    user::Click(JobEdit());
    EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == JobEdit(); })) << "the window takes no clicks";
  }
}

// A new row whose typing was all erased holds nothing: leaving it for a
// saved row lets it go as an untouched one is, without a word and without
// writing an empty entry; the keys go on in the cell clicked.
TEST_F(LogEntryKeysTest, ANewRowWhoseTypingWasErasedIsLetGoForTheRowClicked) {
  user::Type("S-001");
  for (int cell = 0; cell < 4; ++cell) user::Key(Qt::Key_Tab);  // past the row's end: written
  ASSERT_EQ(Stored("Number"), QStringList{"S-001"});
  for (const char* heading : {"Number", "Due"}) {
    SCOPED_TRACE(heading);
    ClickCell(NewRowLine(), heading);
    ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
    user::Type("abc");
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Key(Qt::Key_Backspace);
    ClickCell(0, "Description");
    ASSERT_TRUE(user::WaitFor([this] { return window->DataSource()->FocusRow() == 0; }));
    user::Type("Q");
    EXPECT_TRUE(window->Grid()->CellText(0, GridColumn("Description")).endsWith(u'Q'));
  }
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
  EXPECT_EQ(Stored("Number"), QStringList{"S-001"});
}

// An entry whose record another user holds cannot be written: every way of
// leaving its row (a click on the new row, Page Up, Page Down, Ctrl+Home,
// Ctrl+End) says why, and the row keeps what was typed until it can be
// written.
TEST_F(LogEntryKeysTest, ARowTheDataFileRefusesToWriteSaysWhyAndIsKept) {
  user::Type("S-001");
  for (int cell = 0; cell < 4; ++cell) user::Key(Qt::Key_Tab);
  ASSERT_EQ(Stored("Number"), QStringList{"S-001"});
  auto other = std::make_unique<vyioDataFile>();  // another user of the log's file
  ASSERT_EQ(other->Open(QDir(vyPath::DataFolder()).filePath("log.qzl")), vyioStatus::Success);
  auto held = std::make_unique<vyioCursor>(*other, window->Design()->LogNumber(), 0);
  ASSERT_EQ(held->FetchFirst(true), vyioStatus::Success);

  ClickCell(0, "Description");
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
  user::Type("Footing rebar");
  const struct {
    const char* way;
    std::function<void()> leave;
  } ways[] = {
      {"a click on the new row", [this] { ClickCell(NewRowLine(), "Number"); }},
      {"Page Up", [] { user::Key(Qt::Key_PageUp); }},
      {"Page Down", [] { user::Key(Qt::Key_PageDown); }},
      {"Ctrl+Home", [] { user::Key(Qt::Key_Home, Qt::ControlModifier); }},
      {"Ctrl+End", [] { user::Key(Qt::Key_End, Qt::ControlModifier); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
    sink.messages.clear();
    way.leave();
    ASSERT_TRUE(user::WaitFor([this] { return !sink.messages.isEmpty(); })) << "nothing said why";
    // Said once: the keys are back in the row with no second box on the way.
    EXPECT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
    ASSERT_EQ(sink.messages.size(), 1) << sink.Said().toStdString();
    EXPECT_TRUE(sink.messages.first().text.startsWith("Entry Not Saved")) << sink.messages.first().text.toStdString();
    EXPECT_TRUE(sink.messages.first().text.contains("locked by another user")) << sink.messages.first().text.toStdString();
    EXPECT_EQ(window->DataSource()->FocusRow(), 0);
    EXPECT_EQ(window->Grid()->CellText(0, GridColumn("Description")), "Footing rebar");
  }

  held.reset();
  other.reset();
  user::Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(user::WaitFor([this] { return window->DataSource()->IsNewRow(); }));
  EXPECT_EQ(Stored("Description"), QStringList{"Footing rebar"});
  // The last refusal said once, and the write that then went through
  // nothing.
  EXPECT_EQ(sink.messages.size(), 1) << sink.Said().toStdString();
}

}  // namespace
