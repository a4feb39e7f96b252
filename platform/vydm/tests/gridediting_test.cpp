// Editing in a grid: the active cell's control, the checks when a cell or a
// row is left, the new-row line, deletion, and the cell editors.
#include "gridfixture.h"
#include "testsupport/testenv.h"
#include "vycommon/customlists.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/exchange.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace vydmtest;

namespace {

// A grid over the rows file with an edit line on NAME and one on CITY.
class GridEditingTest : public ::testing::Test {
 protected:
  // The data folder is set before FillRows, which creates the rows file in it; a folder named
  // after the test keeps one test's edits out of the next one's rows.
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    FillRows(3);
    parentWnd.Attach(&parent);
    parent.resize(420, 260);
    source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
    // Both kinds of handler the tests add, by node label for rows and by control id for cells, are
    // found through this one manager. It is held by address, so handlers added after the grid is
    // built still take effect.
    source->SetCallbacks(0, &callbacks, 0);
    grid = std::make_unique<vydmGridWnd>(&parentWnd, 300, vydmControlAttribs(0, 0, 400, 240),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER | GRID_ALLOWROWDELETE),
                                         source);
    // The proxies take the source's column numbers, where ID is 0, NAME 1 and CITY 2. The grid
    // shows no ID, so its own columns are NAME 0 and CITY 1; the tests use both numberings.
    name = new vydmEditLine(grid.get(), 201, {}, vydmDEXProxy(source, source->IndexForColumn("NAME")));
    city = new vydmEditLine(grid.get(), 202, {}, vydmDEXProxy(source, source->IndexForColumn("CITY")));
    grid->AddColumn(name, vydmGridColAttribs("Name", 8, 14, IDC_ARROW_ID, 0x241, 0xFFFFFF));
    grid->AddColumn(city, vydmGridColAttribs("City", 8, 12, IDC_ARROW_ID, 0x241, 0xFFFFFF));
    parent.show();
    grid->Refresh();
  }
  // Ends the grid while the parent window, the callbacks and the query objects it was built on
  // still exist. The source, name and city pointers must not be used after this.
  void TearDown() override { grid.reset(); }

  // The NAME values stored in the file, in key order.
  QStringList StoredNames() {
    // A second source with its own query reads the file itself, so edits still pending in the
    // fixture's source do not show up here.
    vydmBufferedFileDataSource reader(RowsQuery(objects), nullptr);
    // Without this the reader could offer a new row after the last stored one, and the list would
    // end in a blank name.
    reader.SetAutoNewRow(false);
    QStringList names;
    if (!reader.MoveToTop()) return names;
    // MoveToTop already stands on the first row, so the value is taken before the first fetch. An
    // empty file has returned an empty list above.
    do names << reader.ColValue(1);
    while (reader.FetchNext());
    return names;
  }
  QWidget* Editor(CWnd* control) const { return control->GetSafeHwnd(); }

  static constexpr UINT IDC_ARROW_ID = 32512;
  QWidget parent;
  CWnd parentWnd;
  vydmObjectManager objects;
  vydmCallbackMgr callbacks;
  vydmBufferedFileDataSource* source = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
  // Both editors are created in SetUp and handed to the grid through AddColumn; the fixture keeps
  // plain pointers only to reach their widgets and never deletes them.
  vydmEditLine* name = nullptr;
  vydmEditLine* city = nullptr;
};

TEST_F(GridEditingTest, TheActiveCellIsEditedInPlaceAndTheRowIsWrittenWhenLeft) {
  int writes = 0;
  // An answer of 0 lets the write go on, so this handler only counts how often a row is about to
  // be written.
  callbacks.SetRowCallback(source->NodeLabel(), vydmCB_ROWBEFOREWRITE, [&](vydmCallbackInfo*) {
    ++writes;
    return 0;
  });
  EXPECT_EQ(grid->GetLiveColumnLabels(), (QStringList{"NAME", "CITY"}));
  ASSERT_TRUE(grid->SetActiveCell("NAME"));
  EXPECT_EQ(grid->ActiveColumnId(), "NAME");
  QTableView* view = grid->ImplWindow();
  EXPECT_TRUE(Editor(name)->isVisible());
  EXPECT_FALSE(Editor(city)->isVisible());
  // The editor lies exactly over its cell. Column 0 of the view's model is NAME, which is column 1
  // of the source.
  EXPECT_EQ(Editor(name)->geometry(), view->visualRect(view->model()->index(0, 0)));

  Editor(name)->setFocus();
  // Selecting the old text first makes the typed keys replace "Name 00001" instead of adding to
  // it.
  qobject_cast<QLineEdit*>(Editor(name))->selectAll();
  QTest::keyClicks(Editor(name), "Harbour");
  // Each key goes straight into the row's new value, and the grid shows that pending value before
  // the cell is left.
  EXPECT_EQ(source->NewValueAsString(1), "Harbour");
  EXPECT_EQ(grid->CellText(0, 0), "Harbour");
  QTest::keyClick(Editor(name), Qt::Key_Tab);
  EXPECT_EQ(grid->ActiveColumnId(), "CITY");
  EXPECT_TRUE(Editor(city)->isVisible());
  // Moving between cells of one row runs no write; only leaving the row does.
  EXPECT_EQ(writes, 0);

  // Tab past the last cell: the row is written and the next row's first cell is active.
  QTest::keyClick(Editor(city), Qt::Key_Tab);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(source->FocusRow(), 1);
  EXPECT_EQ(grid->ActiveColumnId(), "NAME");
  EXPECT_EQ(StoredNames(), (QStringList{"Harbour", "Name 00002", "Name 00003"}));
  EXPECT_TRUE(vytest::SaveScreenshot(grid->ImplWindow(), "grid-editing.png"));
}

TEST_F(GridEditingTest, ARefusedCellCheckOrRowWriteKeepsTheFocusAndTheChanges) {
  int answer = 1;
  CWnd* checked = nullptr;
  // 201 is the control id given to the NAME editor. The handler reads answer by reference, so the
  // same handler refuses now and agrees once the variable is 0.
  callbacks.SetCtlCallback(201, vydmCTL_EVT_VALIDATE, [&](vydmCallbackInfo* info) {
    checked = info->control;
    return answer;
  });
  ASSERT_TRUE(grid->SetActiveCell("NAME"));
  EXPECT_FALSE(grid->SetActiveCell("CITY"));
  EXPECT_EQ(checked, name);
  EXPECT_EQ(grid->ActiveColumnId(), "NAME");
  // From here the cell check passes, so a refusal below can only come from the row handler.
  answer = 0;

  bool refuseWrite = true;
  callbacks.SetRowCallback(source->NodeLabel(), vydmCB_ROWBEFOREWRITE, [&](vydmCallbackInfo*) { return refuseWrite ? 1 : 0; });
  // The row must hold a change, or leaving it would have nothing to write and the handler nothing
  // to refuse.
  source->SetNewValue(1, "Changed");
  EXPECT_FALSE(grid->MoveToRow(2));
  EXPECT_EQ(source->FocusRow(), 0);
  EXPECT_EQ(source->NewValueAsString(1), "Changed");
  // A click on another row is refused the same way.
  QTableView* view = grid->ImplWindow();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
  EXPECT_EQ(source->FocusRow(), 0);
  // The view's current index is checked as well as the source's focus row, because the two must
  // not drift apart when a click is refused.
  EXPECT_EQ(view->currentIndex().row(), 0);

  refuseWrite = false;
  // The same click now writes row 0 first, then moves to row 1 and makes the clicked column, CITY,
  // active.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
  EXPECT_EQ(source->FocusRow(), 1);
  EXPECT_EQ(grid->ActiveColumnId(), "CITY");
  EXPECT_EQ(StoredNames().first(), "Changed");
}

TEST_F(GridEditingTest, TheNewRowLineStartsARowThatIsInsertedWhenLeft) {
  ASSERT_TRUE(grid->ShowsNewRowLine());
  // Three stored rows and the new-row line make four display rows, so the line has index 3.
  EXPECT_EQ(grid->DisplayRows(), 4);
  EXPECT_EQ(grid->CellText(3, 0), "");
  ASSERT_TRUE(grid->MoveToRow(3));
  EXPECT_TRUE(source->IsNewRow());
  EXPECT_FALSE(grid->ShowsNewRowLine());
  // ID has no column in the grid, so the key is set on the source. With 4 the row sorts last,
  // which is why "Quay" ends the list of stored names.
  source->SetNewValue(0, "4");
  ASSERT_TRUE(grid->SetActiveCell("NAME"));
  Editor(name)->setFocus();
  QTest::keyClicks(Editor(name), "Quay");
  ASSERT_TRUE(grid->MoveToRow(0));
  EXPECT_EQ(StoredNames(), (QStringList{"Name 00001", "Name 00002", "Name 00003", "Quay"}));
  // An untouched new row is simply left.
  ASSERT_TRUE(grid->MoveToRow(grid->DisplayRows() - 1));
  ASSERT_TRUE(grid->MoveToRow(0));
  // Still the three filled rows and "Quay"; had the untouched row been inserted, there would be
  // five.
  EXPECT_EQ(StoredNames().size(), 4);
}

TEST_F(GridEditingTest, RevertingAsksTheCallbackAndAnAnswerOtherThan0KeepsTheChanges) {
  int answer = 1;
  callbacks.SetRowCallback(source->NodeLabel(), vydmCB_ROWBEFOREREVERT, [&](vydmCallbackInfo*) { return answer; });
  ASSERT_TRUE(grid->MoveToRow(1));
  source->SetNewValue(1, "typed");
  // The handler answers 1, so the revert returns false and the typed text stays in the row.
  EXPECT_FALSE(source->RevertRow(0, true));
  EXPECT_EQ(source->NewValueAsString(1), "typed");
  answer = 0;
  EXPECT_TRUE(source->RevertRow(0, true));
  EXPECT_FALSE(source->IsRowChanged());
  // Row 1 counts from 0, so the value read back from before the change is that of the second row
  // filled.
  EXPECT_EQ(source->NewValueAsString(1), "Name 00002");
}

TEST_F(GridEditingTest, DeletingAsksTheCallbackAndOnly776Deletes) {
  int answer = 1;
  int deleted = 0;
  // Unlike the write and revert handlers, where 0 means go on, a delete needs the particular
  // answer vydmDELETE_ROW; the 1 used first refuses it.
  callbacks.SetRowCallback(source->NodeLabel(), vydmCB_ROWBEFOREDELETE, [&](vydmCallbackInfo*) { return answer; });
  callbacks.SetRowCallback(source->NodeLabel(), vydmCB_ROWDELETED, [&](vydmCallbackInfo*) { return ++deleted, 0; });
  ASSERT_TRUE(grid->MoveToRow(1));
  EXPECT_FALSE(grid->DeleteFocusRow());
  EXPECT_EQ(StoredNames().size(), 3);
  answer = vydmDELETE_ROW;
  grid->SetFocus();
  // The first attempt called the grid directly; this one goes through the Delete key in the view,
  // and the same handler is asked.
  QTest::keyClick(grid->ImplWindow(), Qt::Key_Delete);
  EXPECT_EQ(StoredNames(), (QStringList{"Name 00001", "Name 00003"}));
  EXPECT_EQ(deleted, 1);
  // A new row is dropped without asking.
  answer = 1;
  ASSERT_TRUE(grid->MoveToRow(grid->DisplayRows() - 1));
  source->SetNewValue(1, "typed");
  // The answer is back at 1, which would keep a stored row, so success here shows that the handler
  // has no say over a new row, even one with typed text.
  EXPECT_TRUE(source->DeleteRow(0, true));
  EXPECT_FALSE(source->IsNewRow());
  EXPECT_EQ(StoredNames().size(), 2);
}

TEST_F(GridEditingTest, ADisabledGridHidesItsEditor) {
  ASSERT_TRUE(grid->SetActiveCell("CITY"));
  EXPECT_TRUE(Editor(city)->isVisible());
  grid->EnableWindow(FALSE);
  EXPECT_FALSE(Editor(city)->isVisible());
  // The active cell is kept while the grid is disabled, so its editor comes back without another
  // SetActiveCell.
  grid->EnableWindow(TRUE);
  EXPECT_TRUE(Editor(city)->isVisible());
}

// ---- the cell editors, over a source in memory

class CellEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The editors read and write the focus row, so the source gets one row of empty values and the
    // focus is put on it.
    source.AppendRow({"", "", "", ""});
    source.SetFocus(0);
  }
  // The tests address these columns by position: DONE is 0, NOTE 1, KIND 2 and DUE 3.
  vydmStringMemDataSource source{0, {"DONE", "NOTE", "KIND", "DUE"}, {}, "cells"};
};

TEST_F(CellEditorTest, ACheckBoxWritesYesOrNoAndItsCellShowsX) {
  vydmCheckBox box(nullptr, 206, {}, QString(), vydmDEXProxy(&source, 0));
  EXPECT_FALSE(box.IsChecked());
  box.Click();
  EXPECT_EQ(source.NewValueAsString(0), "Yes");
  EXPECT_EQ(box.CellText("Yes"), "X");
  EXPECT_EQ(box.CellText("No"), "");
  box.Click();
  EXPECT_EQ(source.NewValueAsString(0), "No");
  // The value is changed behind the box's back: the box follows the source, and "1" counts as
  // checked just as "Yes" does.
  source.SetNewValue(0, "1");
  EXPECT_TRUE(box.IsChecked());
}

TEST_F(CellEditorTest, ABitmapCheckBoxFollowsTheRowAndReportsItsClick) {
  vydmCallbackMgr callbacks;
  // The box has no parent grid here, so its click handler is reached through the source's callback
  // manager.
  source.SetCallbacks(0, &callbacks, 0);
  int clicks = 0;
  callbacks.SetCtlCallback(100, vydmCTL_EVT_CLICKED, [&](vydmCallbackInfo*) { return ++clicks, 0; });
  vydmBmpCheckBox box(nullptr, 100, {}, QString(), vydmDEXProxy(&source, 0), 19907, 19906);
  box.Click();
  EXPECT_EQ(clicks, 1);
  // Unlike vydmCheckBox, a click here only reports itself; the column stays empty and the box
  // unchecked until something changes the row.
  EXPECT_FALSE(box.IsChecked());
  EXPECT_EQ(source.NewValueAsString(0), "");
}

TEST_F(CellEditorTest, AMultiLineTextKeepsItsBreaksWithinItsLength) {
  vydmMultiLineEditCombo text(nullptr, 201, {}, vydmDEXProxy(&source, 1), 12);
  text.Type("first\nsecond line");
  // The length of 12 counts the break as one character: 5 for "first", 1 for the break and 6 for
  // "second", so " line" is cut off.
  EXPECT_EQ(source.NewValueAsString(1), "first\nsecond");
  EXPECT_EQ(text.Edit()->text(), "first second");
  EXPECT_TRUE(text.Edit()->isReadOnly());  // a value with breaks is changed in the box
  EXPECT_EQ(text.CellText("a\nb"), "a b");
  text.Box()->setPlainText("one");
  EXPECT_EQ(source.NewValueAsString(1), "one");
  EXPECT_FALSE(text.Edit()->isReadOnly());
}

TEST_F(CellEditorTest, ChoiceListsOfferTheirItemsAndCustomListsOnlyTheirs) {
  vydmCustomListDropdownCtrl list(nullptr, 202, {}, new vydmDEXtoDSChoiceCol(&source, 2, {"Open", "Closed", ""}), 0);
  list.ImplControl()->SetAllowBlank(true);
  EXPECT_EQ(list.Choices(), (QStringList{"Open", "Closed", ""}));
  EXPECT_TRUE(list.ImplControl()->AllowEntry());
  EXPECT_TRUE(list.Choose("Closed"));
  EXPECT_EQ(source.NewValueAsString(2), "Closed");
  EXPECT_TRUE(list.Choose(""));
  // The empty text is one of the three choices, so choosing it succeeds and clears the stored
  // "Closed".
  EXPECT_EQ(source.NewValueAsString(2), "");

  QFile lists(vyPath::DataFolder() + "/" + kCustomListFile);
  ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
  // The list's default (its first text) restated among its items is offered once.
  lists.write("[600]\n1=Rain\n2=Rain\n3=Wind\n");
  lists.close();
  // The file is closed by now, so its text is written out before the list is read; 600 picks the
  // section of that name.
  vydmCustomListDropdownCtrl custom(nullptr, 210, {}, new vydmDEXtoDSCustomListCol(&source, "KIND", 600, 0), 0);
  custom.ImplControl()->SetAllowEntry(false);
  EXPECT_FALSE(custom.ImplWindow()->isEditable());
  EXPECT_EQ(custom.Choices(), (QStringList{"Rain", "Wind"}));
  // With entry switched off, a text outside the list is refused, while "Wind" is accepted and
  // stored in KIND, column 2.
  EXPECT_FALSE(custom.Choose("Snow"));
  EXPECT_TRUE(custom.Choose("Wind"));
  EXPECT_EQ(source.NewValueAsString(2), "Wind");
}

TEST_F(CellEditorTest, ACalendarComboOverAColumnWritesTheDate) {
  vydmCalendarCombo date(nullptr, 204, {}, vydmDEXProxy(&source, 3));
  EXPECT_EQ(date.CellColumn(), 3);
  date.Type("3/4/2026");
  // Day and month are padded to two digits on the way into the column.
  EXPECT_EQ(source.NewValueAsString(3), "03/04/2026");
}

}  // namespace
