// The specification-section set-up window used with the keyboard and the
// mouse as a person does: sections typed cell by cell with Tab and Enter
// reach the master file, the description's drop-down box closes and leaves
// the window taking clicks, and a section chosen in Find with the keyboard
// shows with the sections above it still in reach.  Escape takes back the
// edit of the cell being edited before it asks to cancel the row's changes;
// an access key that no button takes types nothing into a cell; and however
// a new section is written the new row shows under the sections.
#include "specsections/specsectfinddlg.h"
#include "specsections/specsectsetup.h"

#include "specsections/tests/sectionfolder.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/readiness.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/gridcontrols.h"
#include "win/module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

extern "C" void alloc_spec_sect_setup(vyTask* task, HMODULE* resources);

namespace user = vytest::user;

namespace {

using sectiontest::Sections;

// Sixty sections "01000" to "60000", more than the window shows.
Sections ManySections() {
  Sections sections;
  for (int n = 1; n <= 60; ++n) sections.emplace_back(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + QStringLiteral("000"),
                          QStringLiteral("Division %1").arg(n));
  return sections;
}

class SpecSectKeysTest : public ::testing::Test {
 public:  // the tables of the tests act through these
  SpecSectKeysTest() : scope_(sink) {}
  void SetUp() override {
    sectiontest::MakeSectionFolder(sections_);
    OpenWindow();
  }
  // Opens the window on the data folder in use, as the desktop runs the task.
  void OpenWindow() {
    HMODULE module = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&alloc_spec_sect_setup));
    alloc_spec_sect_setup(&task, &module);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* frame = dynamic_cast<qzSpecSectFrame*>(CWnd::FromHandlePermanent(widget))) frame_ = frame;
    }
    ASSERT_NE(frame_, nullptr);
    // The frame deletes itself with its window, which a step that failed may
    // close: `frame_` is null from then on.
    QObject::connect(frame_->GetSafeHwnd(), &QObject::destroyed, &frameLife_, [this] { frame_ = nullptr; });
    frame_->GetSafeHwnd()->resize(760, 420);
    ASSERT_TRUE(user::ShowActive(frame_->GetSafeHwnd()));
    ASSERT_TRUE(user::WaitFor([this] { return GridHasFocus(); }));
  }
  void TearDown() override {
    if (frame_) frame_->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Whether the window is open; when a step that failed closed it, a
  // failure of the test, said once, and what follows reads and clicks
  // nothing in it.
  [[nodiscard]] bool IsOpen() {
    if (frame_) return true;
    if (!saidNotOpen_) ADD_FAILURE() << "the set-up window is not open: a step closed it";
    saidNotOpen_ = true;
    return false;
  }
  qzSpecSectDlg& Content() { return *frame_->FramedDialog().Content(); }
  vydmGridWnd* Grid() { return IsOpen() ? Content().Grid() : nullptr; }
  QTableView* View() { return IsOpen() ? Grid()->ImplWindow() : nullptr; }
  vydmBufferedFileDataSource& Source() { return *Content().Data()->GetDataSource(); }
  // Whether the grid stands on the new row, and whether its row holds
  // changes.
  bool OnNewRow() { return IsOpen() && Source().IsNewRow(); }
  bool RowChanged() { return IsOpen() && Source().IsRowChanged(); }
  QString FocusValue() { return IsOpen() ? Source().NewValueAsString(Source().IndexForColumn("SSVALUE")) : QString(); }
  QWidget* Button(PGButtonType type) { return IsOpen() ? Content().Bar()->ButtonOfType(type)->GetSafeHwnd() : nullptr; }
  bool GridHasFocus() {
    QWidget* focus = user::FocusWidget();
    QTableView* view = View();
    return focus && view && (focus == view || view->isAncestorOf(focus));
  }
  void ClickCell(int row, int column) {
    if (QTableView* view = View()) user::Click(view->viewport(), view->visualRect(view->model()->index(row, column)).center());
  }
  bool SectionOnFile(const QString& value, const QString& description) {
    const Sections read = sectiontest::ReadSections();
    return std::find(read.begin(), read.end(), std::make_pair(value, description)) != read.end();
  }

  QString CellShown(int row, int column) { return IsOpen() ? Grid()->CellText(row, column) : QString(); }
  // The access keys that the window's buttons and labels take now: those
  // shown and not greyed.
  QList<QKeySequence> AccessKeysTaken() {
    QList<QKeySequence> keys;
    if (!IsOpen()) return keys;
    const QWidget* window = frame_->GetSafeHwnd();
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->isEnabled()) keys << QKeySequence::mnemonic(button->text());
    for (const QLabel* label : window->findChildren<QLabel*>())
      if (label->isVisible() && label->isEnabled()) keys << QKeySequence::mnemonic(label->text());
    return keys;
  }
  bool EditorHasFocus() {
    if (!IsOpen()) return false;
    CWnd* control = Grid()->ColumnControl(Grid()->ActiveColumn());
    QWidget* focus = user::FocusWidget();
    return control && focus && (focus == control->GetSafeHwnd() || control->GetSafeHwnd()->isAncestorOf(focus));
  }

  Sections sections_ = ManySections();
  vytest::ScriptedSink sink;
  vyTask task{3550, QStringLiteral("Standard Specification Section Setup")};
  qzSpecSectFrame* frame_ = nullptr;

 private:
  hqmScopedMessageSink scope_;
  QObject frameLife_;  // ends the watch on the frame's window with the test
  bool saidNotOpen_ = false;
};

TEST_F(SpecSectKeysTest, SectionsTypedWithTabAndEnterAreSavedWhole) {
  user::Click(Button(pgNew));
  ASSERT_TRUE(OnNewRow());
  ASSERT_TRUE(user::WaitFor([this] { return GridHasFocus(); }));
  user::Type("0999");
  user::Key(Qt::Key_Tab);
  user::Type("Testing and inspection");
  user::Key(Qt::Key_Tab);  // past the description: the row is written, a new one begins
  EXPECT_TRUE(SectionOnFile("0999", "Testing and inspection"));
  EXPECT_TRUE(OnNewRow());
  EXPECT_TRUE(GridHasFocus());

  // Enter moves on as Tab does.
  user::Type("0998");
  user::Key(Qt::Key_Return);
  user::Type("Mock-ups");
  user::Key(Qt::Key_Return);
  EXPECT_TRUE(SectionOnFile("0998", "Mock-ups"));
  EXPECT_TRUE(sink.Ids().isEmpty());
}

TEST_F(SpecSectKeysTest, TheDescriptionBoxClosesOnEscapeAndOnAClickOutsideAndTheWindowThenTakesClicks) {
  ClickCell(1, 1);
  ASSERT_EQ(Grid()->ActiveColumnId(), "SSDESC");
  auto* description = dynamic_cast<vydmMultiLineEditCombo*>(Grid()->ColumnControl(1));
  ASSERT_NE(description, nullptr);
  auto* drop = description->GetSafeHwnd()->findChild<QToolButton*>();
  ASSERT_NE(drop, nullptr);

  user::Click(drop);
  ASSERT_TRUE(user::WaitFor([&] { return description->IsDroppedDown(); }));
  user::Key(Qt::Key_End);
  user::Type(" and more");
  user::Key(Qt::Key_Escape);
  EXPECT_TRUE(user::WaitFor([&] { return !description->IsDroppedDown(); }));
  EXPECT_EQ(description->Edit()->text(), "Division 2 and more");

  user::Click(drop);
  ASSERT_TRUE(user::WaitFor([&] { return description->IsDroppedDown(); }));
  user::Click(View()->viewport(), QPoint(5, View()->viewport()->height() - 5));  // outside the box
  EXPECT_TRUE(user::WaitFor([&] { return !description->IsDroppedDown(); }));

  // The window takes clicks: Save writes the changed row.
  user::Click(Button(pgSave));
  EXPECT_TRUE(user::WaitFor([&] { return SectionOnFile("02000", "Division 2 and more"); }));
}

TEST_F(SpecSectKeysTest, ASectionChosenInFindWithTheKeyboardShowsWithTheSectionsAboveInReach) {
  QString title;
  user::OnNextModal([&](QWidget* find) {
    title = find->windowTitle();
    auto* dialog = dynamic_cast<SpecSectFindDlg*>(CWnd::FromHandlePermanent(find));
    ASSERT_NE(dialog, nullptr);
    QTableView* list = dialog->Grid()->ImplWindow();
    ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == list; }));
    // The list shows whole rows: its last one is not cut by the grid's edge.
    const QRect last = list->visualRect(list->model()->index(dialog->DataSource()->NumRows() - 1, 0));
    EXPECT_LE(last.bottom(), list->viewport()->height());
    // Nothing is chosen (the set-up window stood on a new row): Down takes
    // the first row; then the wheel and Down to "40000".
    ASSERT_FALSE(dialog->DataSource()->HasFocusRow());
    user::Key(Qt::Key_Down);
    EXPECT_EQ(dialog->DataSource()->ColValue(0), "01000");
    user::Wheel(list->viewport(), -10);
    EXPECT_FALSE(list->verticalScrollBar()->isHidden());
    while (dialog->DataSource()->ColValue(0) < "40000") user::Key(Qt::Key_Down);
    // Return takes the row at once, as OK does.
    const QPointer<QWidget> shown = find;
    user::Key(Qt::Key_Return);
    if (!user::WaitFor([shown] { return !shown || !shown->isVisible(); })) {
      ADD_FAILURE() << "Return left the find window open";
      user::ClickButton(find, "Cancel");
    }
  });
  user::Click(Button(pgNew));
  user::Click(Button(pgFind));
  EXPECT_EQ(title, "Find Standard Specification Section");
  EXPECT_EQ(FocusValue(), "40000");

  // The chosen row heads the grid; the rows above are a wheel turn away.
  ASSERT_EQ(CellShown(0, 0), "40000");
  EXPECT_TRUE(View()->verticalScrollBar()->isVisible());
  user::Wheel(View()->viewport(), 1);
  EXPECT_EQ(CellShown(0, 0), "37000");
  EXPECT_EQ(FocusValue(), "40000");
  ASSERT_TRUE(IsOpen());
  EXPECT_TRUE(vytest::SaveScreenshot(frame_->GetSafeHwnd(), "spec-section-found.png"));
}

// Escape in a cell being edited takes back the cell's edit, as in every
// grid; with nothing of the cell to take back it asks whether to cancel the
// row's changes (No keeps them), and with nothing changed it closes the
// window (below).
TEST_F(SpecSectKeysTest, EscapeTakesBackTheCellsEditBeforeItAsksToCancelTheRowsChanges) {
  ClickCell(1, 1);
  ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
  user::Key(Qt::Key_End);
  user::Type(" and more");
  user::Key(Qt::Key_Escape);
  EXPECT_EQ(CellShown(1, 1), "Division 2");
  EXPECT_FALSE(RowChanged());
  EXPECT_TRUE(sink.Ids().isEmpty());  // (Escape again closes the window, asking nothing)

  user::Type(" and more");
  user::Key(Qt::Key_Backtab, Qt::ShiftModifier);  // on to the value, which holds no edit
  sink.answers = {hqmAnswerNo};
  user::Key(Qt::Key_Escape);
  EXPECT_EQ(sink.Ids(), QList<UINT>{602});
  EXPECT_EQ(CellShown(1, 1), "Division 2 and more") << "No keeps the row's changes";
  sink.answers = {hqmAnswerYes};
  user::Key(Qt::Key_Escape);
  EXPECT_EQ(CellShown(1, 1), "Division 2");
  EXPECT_FALSE(RowChanged());
}

// Alt and a letter is an access key, never text: one that no button takes
// (Cancel's, greyed while the row has no change, or one that no button or
// label of the window has) types nothing into the cell being edited.
TEST_F(SpecSectKeysTest, AnAccessKeyNoButtonTakesTypesNothingIntoTheCellBeingEdited) {
  ClickCell(1, 1);
  ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
  user::Key(Qt::Key_End);
  const auto* cancel = qobject_cast<const QAbstractButton*>(Button(pgCancel));
  ASSERT_NE(cancel, nullptr);
  ASSERT_FALSE(cancel->isEnabled());
  const QKeySequence cancels = QKeySequence::mnemonic(cancel->text());
  ASSERT_FALSE(cancels.isEmpty()) << "Cancel has no access key";
  for (const Qt::Key key : {cancels[0].key(), Qt::Key_Z, Qt::Key_7}) {
    const QKeySequence accessKey(QKeyCombination(Qt::AltModifier, key));
    // No control shown has it: one that had would act on it, a moment
    // after the key as a button clicks.
    ASSERT_FALSE(AccessKeysTaken().contains(accessKey)) << accessKey.toString().toStdString() << " is a control's";
    user::Key(key, Qt::AltModifier);
    EXPECT_EQ(CellShown(1, 1), "Division 2") << accessKey.toString().toStdString();
  }
  EXPECT_FALSE(RowChanged());
  EXPECT_TRUE(EditorHasFocus());
  user::Type("s");  // the cell takes what is typed
  EXPECT_EQ(CellShown(1, 1), "Division 2s");
  EXPECT_TRUE(sink.Ids().isEmpty());
}

// What is typed at once after Alt+N lands in the new row: New shows itself
// pressed for a moment before it makes the row, and the keys wait for it.
TEST_F(SpecSectKeysTest, WhatIsTypedAtOnceAfterAltNLandsInTheNewRow) {
  user::Key(Qt::Key_N, Qt::AltModifier);
  user::Type("0999");
  const auto typedInTheNewRow = [this] {
    auto* cell = qobject_cast<QLineEdit*>(user::FocusWidget());
    return OnNewRow() && EditorHasFocus() && cell && cell->text() == QStringLiteral("0999");
  };
  EXPECT_TRUE(user::WaitFor(typedInTheNewRow)) << "the keys are on " << user::Describe(user::FocusWidget());
  EXPECT_TRUE(sink.Ids().isEmpty());  // no section but the new one was changed
}

// With nothing changed the window closes by the keyboard as its Close
// does: by Escape (once no cell holds an edit to take back) and by Alt+C,
// Close's key, which the greyed Cancel does not take.  With a row changed
// Close asks first, and Cancel there keeps the window and the row.
TEST_F(SpecSectKeysTest, WithNothingChangedEscapeAndAltCCloseTheWindowAsCloseDoes) {
  const struct {
    const char* key;
    Qt::Key code;
    Qt::KeyboardModifiers modifiers;
  } closes[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Alt+C", Qt::Key_C, Qt::AltModifier}};
  for (const auto& close : closes) {
    SCOPED_TRACE(close.key);
    if (!frame_) OpenWindow();
    ASSERT_TRUE(IsOpen());
    ASSERT_FALSE(Button(pgCancel)->isEnabled());
    ClickCell(1, 1);
    ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
    user::Type("s");
    sink.answers = {hqmAnswerCancel};
    user::Key(close.code, close.modifiers);
    if (close.code == Qt::Key_Escape) {  // the cell's edit taken back first
      EXPECT_TRUE(IsOpen());
      EXPECT_FALSE(RowChanged());
    } else {  // Close asks to save the change; Cancel keeps both
      EXPECT_TRUE(user::WaitFor([this] { return !sink.Ids().isEmpty(); }));
      EXPECT_EQ(sink.Ids(), QList<UINT>{601});
      EXPECT_TRUE(IsOpen());
      EXPECT_TRUE(RowChanged());
      user::Key(Qt::Key_Escape);  // takes the change back (asking first, when it is the row's)
      EXPECT_FALSE(RowChanged());
    }
    sink.messages.clear();
    user::Key(close.code, close.modifiers);
    EXPECT_TRUE(user::WaitFor([this] { return frame_ == nullptr; })) << "the window stayed open";
    EXPECT_TRUE(sink.Ids().isEmpty());
  }
}

// A window of few sections, with room under them.
class SpecSectRowsTest : public SpecSectKeysTest {
 public:
  SpecSectRowsTest() { sections_ = {{"01000", "General"}, {"03000", "Concrete"}, {"05000", "Metals"}}; }
  void ClickBelowTheRows() {
    if (!IsOpen()) return;
    const QRect last = View()->visualRect(View()->model()->index(View()->model()->rowCount() - 1, 0));
    ASSERT_LT(last.bottom() + last.height(), View()->viewport()->height()) << "room below the rows";
    user::Click(View()->viewport(), QPoint(last.center().x(), last.bottom() + last.height()));
  }
};

struct Write {
  const char* how;
  std::function<void(SpecSectRowsTest&)> act;
};

TEST_F(SpecSectRowsTest, HoweverASectionIsWrittenTheNewRowShowsUnderTheSections) {
  const Write writes[] = {
      {"Up", [](SpecSectRowsTest&) { user::Key(Qt::Key_Up); }},
      {"Down", [](SpecSectRowsTest&) { user::Key(Qt::Key_Down); }},
      {"a click on another row", [](SpecSectRowsTest& test) { test.ClickCell(0, 1); }},
      {"a click below the rows", [](SpecSectRowsTest& test) { test.ClickBelowTheRows(); }},
      {"Save", [](SpecSectRowsTest& test) { user::Click(test.Button(pgSave)); }},
  };
  int written = 0;
  for (const Write& write : writes) {
    SCOPED_TRACE(write.how);
    user::Click(Button(pgNew));
    ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus() && OnNewRow(); }));
    const QString value = QStringLiteral("0990%1").arg(++written);
    user::Type(value);
    user::Key(Qt::Key_Tab);
    user::Type("Added");
    write.act(*this);
    EXPECT_TRUE(SectionOnFile(value, "Added"));
    ASSERT_TRUE(IsOpen());
    const int shown = View()->model()->rowCount();
    EXPECT_EQ(shown, static_cast<int>(sectiontest::ReadSections().size()) + 1) << "the sections and the new row";
    EXPECT_TRUE(CellShown(shown - 1, 0).isEmpty());
    EXPECT_TRUE((Grid() && Grid()->ShowsNewRowLine()) || (OnNewRow() && !RowChanged()));
  }
  EXPECT_TRUE(sink.Ids().isEmpty());
  ASSERT_TRUE(IsOpen());
  EXPECT_TRUE(vytest::SaveScreenshot(frame_->GetSafeHwnd(), "spec-section-new-row.png"));
}

// The window of a member of a group's company: its data folder is the one
// the test names, whose master file another member made.
class SpecSectSharedTest : public SpecSectKeysTest {
 public:
  void SetUp() override {
    ::umask(002);
    vyPath::SetDataFolder(vytest::ActValue("folder"));
    OpenWindow();
  }
  // The row that shows the section `value`; -1 when none does.
  int RowOf(const QString& value) {
    for (int row = 0; row < View()->model()->rowCount(); ++row)
      if (CellShown(row, 0) == value) return row;
    return -1;
  }
};

// Makes the master file of the company the test names with one section,
// as the member who made the company.
VYTEST_ACT(MakesTheMasterFile) {
  ::umask(002);
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  sectiontest::WriteSections({{"01000", "General"}});
}

// Types a new section in the window: value, Tab, description, Tab.
VYTEST_ACT_F(SpecSectSharedTest, TypesASection) {
  user::Click(Button(pgNew));
  ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus() && Source().IsNewRow(); }));
  user::Type(vytest::ActValue("value"));
  user::Key(Qt::Key_Tab);
  user::Type(vytest::ActValue("description"));
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(SectionOnFile(vytest::ActValue("value"), vytest::ActValue("description")));
  EXPECT_TRUE(sink.Ids().isEmpty());
}

// Finds the section in the window and types more at the end of its
// description.
VYTEST_ACT_F(SpecSectSharedTest, ChangesASection) {
  const int row = RowOf(vytest::ActValue("value"));
  ASSERT_GE(row, 0);
  ClickCell(row, 1);
  ASSERT_TRUE(user::WaitFor([this] { return EditorHasFocus(); }));
  user::Key(Qt::Key_End);
  user::Type(vytest::ActValue("more"));
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(SectionOnFile(vytest::ActValue("value"), vytest::ActValue("description") + vytest::ActValue("more")));
  EXPECT_TRUE(sink.Ids().isEmpty());
}

// A section that a member adds to the group's company, which another
// member made, the others see and change, and he changes theirs.
TEST(SpecSectShared, ASectionOneMemberAddsTheOthersSeeAndChange) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  for (const mode_t mode : {02775, 03775}) {
    SCOPED_TRACE(QString::number(mode, 8).toStdString());
    const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), mode);
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "MakesTheMasterFile", {{"folder", company}}));
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "TypesASection",
                                 {{"folder", company}, {"value", "02100"}, {"description", "Site remediation"}}));
    EXPECT_TRUE(vytest::PassesAs(
        vytest::OrdinaryUser::First, "ChangesASection",
        {{"folder", company}, {"value", "02100"}, {"description", "Site remediation"}, {"more", " and grading"}}));
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "ChangesASection",
                                 {{"folder", company}, {"value", "01000"}, {"description", "General"},
                                  {"more", " requirements"}}));
    vyPath::SetDataFolder(company);
    EXPECT_EQ(sectiontest::ReadSections(),
              (sectiontest::Sections{{"01000", "General requirements"}, {"02100", "Site remediation and grading"}}));
  }
}

}  // namespace
