// Bound controls: an edit line over a column, a combo whose grid drops down
// and gives the picked row's display column, and the call-backs a source
// makes for column and row changes.

#include "vydm/controls.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// The controls each test makes are locals of its body, so they go before the form source and the
// parent window that they point to.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parentWnd.Attach(&parent);
    parent.resize(400, 120);
    // With automatic new rows off, the form holds just this one row. Tests reach its columns by
    // number: 0 is JOB, 1 is NOTE.
    form.SetAutoNewRow(false);
    form.AppendRow({"J-100", "Note"});
    form.MoveToTop();
  }
  QWidget parent;
  CWnd parentWnd;
  vydmStringMemDataSource form{0, {"JOB", "NOTE"}, {"", ""}, "FormNode"};
};

TEST_F(ControlsTest, AnEditLineShowsAndWritesItsColumn) {
  vydmEditLine line(&parentWnd, 801, vydmControlAttribs(5, 5, 120, 22), vydmDEXProxy(&form, 1));
  EXPECT_EQ(line.GetWindowText(), "Note");
  EXPECT_EQ(line.GetDlgCtrlID(), 801u);
  parent.show();
  line.SetFocus();
  auto* edit = qobject_cast<QLineEdit*>(line.GetSafeHwnd());
  // Selecting the old text first lets the typed text replace it. Otherwise "Changed" would be
  // joined to "Note".
  edit->selectAll();
  QTest::keyClicks(edit, "Changed");
  // No SaveRow is needed for this: typing reaches the source as the column's new value. It stays
  // pending, so CancelChanges can bring back "Note", and the line follows.
  EXPECT_EQ(form.NewValueAsString(1), "Changed");
  EXPECT_TRUE(form.IsRowChanged());
  form.CancelChanges();
  EXPECT_EQ(line.GetWindowText(), "Note");
}

TEST_F(ControlsTest, TheComboGivesThePickedRowsDisplayColumn) {
  auto* jobs = new vydmStringMemDataSource(0, {"NUMBER", "NAME"}, {}, "Jobs");
  jobs->SetAutoNewRow(false);
  jobs->AppendRow({"J-100", "Harbor Point"});
  jobs->AppendRow({"J-200", "Mill Street"});
  // The grid takes over the jobs source through GRID_DELETE_DATABUFFER, so the test must not
  // delete it. The grid is declared before the combo and so outlives the combo that points to it.
  vydmGridWnd grid(nullptr, 0, vydmControlAttribs(0, 0, 240, 160), vydmGridAttribs(GRID_DELETE_DATABUFFER), jobs);
  vydmDBComboBox combo(&parentWnd, 802, vydmControlAttribs(5, 40, 160, 24), vydmDEXProxy(&form, 0), &grid);
  combo.ImplControl()->SetDisplayColumn("NUMBER");
  combo.ImplControl()->SetAllowEntry(false);
  EXPECT_EQ(combo.CtrlValue(), "J-100");
  parent.show();
  combo.DropDownGrid(true);
  EXPECT_TRUE(combo.IsDroppedDown());
  EXPECT_TRUE(combo.Edit()->isReadOnly());  // no typing: pick only
  // The pick takes the list's focus row, so this step decides the result: the focus goes to J-200,
  // and PickFocusRow closes the list and writes that number to column 0 of the form.
  jobs->FetchNext();
  ASSERT_TRUE(combo.PickFocusRow());
  EXPECT_FALSE(combo.IsDroppedDown());
  EXPECT_EQ(combo.CtrlValue(), "J-200");
  EXPECT_EQ(form.NewValueAsString(0), "J-200");
  combo.ReplaceDropDown(nullptr);
  EXPECT_EQ(combo.DropDown(), nullptr);
  EXPECT_FALSE(combo.PickFocusRow());
}

// A list handed on from one combo to another picks into the new one only.
TEST_F(ControlsTest, AListLetGoPicksNoLongerIntoTheComboThatHadIt) {
  auto listOf = [](const QString& first, const QString& second) {
    auto* list = new vydmStringMemDataSource(0, {"CODE"}, {}, "List");
    list->SetAutoNewRow(false);
    list->AppendRow({first});
    list->AppendRow({second});
    list->MoveToTop();
    return list;
  };
  const vydmGridAttribs owned(GRID_DELETE_DATABUFFER);
  vydmGridWnd handedOn(nullptr, 0, vydmControlAttribs(0, 0, 200, 120), owned, listOf("J-300", "J-400"));
  vydmGridWnd kept(nullptr, 0, vydmControlAttribs(0, 0, 200, 120), owned, listOf("J-500", "J-600"));
  vydmDBComboBox first(&parentWnd, 803, vydmControlAttribs(5, 40, 160, 24), vydmDEXProxy(&form, 0), &handedOn);
  first.ImplControl()->SetDisplayColumn("CODE");
  // The first combo gives up its grid before the second takes it, so each grid serves one combo at
  // a time.
  first.ReplaceDropDown(&kept);
  vydmDBComboBox second(&parentWnd, 804, vydmControlAttribs(5, 70, 160, 24), vydmDEXProxy(&form, 1), &handedOn);
  second.ImplControl()->SetDisplayColumn("CODE");
  QTableView* view = handedOn.ImplWindow();
  // The signal is emitted directly in place of a mouse double-click. Row 0 is J-300, so a
  // connection left over from the first combo would show as J-300 in form column 0, which must
  // stay J-100.
  emit view->doubleClicked(view->model()->index(0, 0));
  EXPECT_EQ(first.CtrlValue(), "J-100");
  EXPECT_EQ(form.NewValueAsString(0), "J-100");
  EXPECT_EQ(second.CtrlValue(), "J-300");
  EXPECT_EQ(form.NewValueAsString(1), "J-300");
}

TEST_F(ControlsTest, SourcesCallTheirColumnAndRowCallbacks) {
  vydmCallbackMgr callbacks(nullptr);
  std::vector<QString> calls;
  // The name is given as "note" while the column is "NOTE": the call-back is matched without
  // regard to case.
  callbacks.SetColCallback("note", vydmCB_COLCHANGED, [&](vydmCallbackInfo* info) {
    calls.push_back("col " + info->source->ColID(info->column));
    return 0;
  });
  callbacks.SetRowCallback("FormNode", vydmCB_ROWCHANGE, [&](vydmCallbackInfo* info) {
    calls.push_back(QString("row %1").arg(info->row));
    return 0;
  });
  form.SetCallbacks(0, &callbacks, 0);
  form.SetNewValue(1, "x");
  form.SetNewValue(0, "J-9");  // no call-back for this column
  form.MoveToTop();
  EXPECT_EQ(calls, (std::vector<QString>{"col NOTE", "row 0"}));
  // The form belongs to the fixture and outlives the local call-back manager, so it must let go of
  // it here.
  form.SetCallbacks(0, nullptr, 0);
}

}  // namespace
