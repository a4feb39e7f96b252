// The specification-section find dialog: single selection answers a value,
// multiple selection "value;description" texts; the preselection; a double
// click acts only on rows; the window keeps its size.
#include "specsections/specsectfinddlg.h"

#include "specsections/tests/sectionfolder.h"

#include "core/records/sectionrecords.h"
#include "qzfilespecs.h"
#include "testsupport/componenttest.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the dialog once it is up.
void WhenShown(std::function<void(QDialog*, SpecSectFindDlg*)> act, SpecSectFindDlg* dialog) {
  // The shot is queued before DoModal, which blocks until the box closes, so it fires inside the
  // modal loop when the dialog is the active modal widget. The act has to end the dialog itself,
  // by a button or a double click, or DoModal does not return.
  QTimer::singleShot(0, [act, dialog] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    act(box, dialog);
  });
}

// The click goes through the real button, so the dialog's own handler decides what is picked and
// how DoModal ends.
void Press(QDialog* box, UINT id) {
  qobject_cast<QPushButton*>(CWnd::FromHandle(box)->GetDlgItem(id)->GetSafeHwnd())->click();
}

QTableView* View(SpecSectFindDlg* dialog) { return dialog->Grid()->ImplWindow(); }

// Selects the rows of the window at those places (Ctrl+click).
void SelectRows(SpecSectFindDlg* dialog, std::initializer_list<int> rows) {
  // The Select flag adds to what is already selected instead of replacing it, and Rows widens the
  // one index in column 0 to the whole row.
  QTableView* view = View(dialog);
  for (int row : rows)
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

class SpecSectFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sections stand in value order, so row 0 is 01000 and row 3 is 09900 in the tests below.
    // One description holds a semicolon, the same character that joins value and description in a
    // multiple answer.
    sectiontest::MakeSectionFolder({{"01000", "General Requirements"},
                                    {"03300", "Cast-in-Place Concrete; Forms"},
                                    {"05120", "Structural Steel"},
                                    {"09900", "Painting"}});
  }

  vyTask task{4712, QStringLiteral("Spec Sections")};
};

TEST_F(SpecSectFindTest, SingleSelectionAnswersTheChosenRowsValue) {
  SpecSectFindDlg dialog(&task, nullptr, false);
  WhenShown(
      [](QDialog* box, SpecSectFindDlg* dlg) {
        EXPECT_EQ(box->windowTitle(), "Find Standard Specification Section");
        EXPECT_FALSE(dlg->DataSource()->HasFocusRow());  // nothing preselected
        EXPECT_EQ(dlg->Grid()->ColumnLabel(0), "Specification Section");  // the file's heading, terms replaced
        EXPECT_EQ(dlg->Grid()->ColumnLabel(1), "Description");
        EXPECT_EQ(dlg->Grid()->CellText(1, 0), "03300");
        // Rows count from 0, so this is 05120, the answer expected after OK.
        View(dlg)->selectRow(2);
        EXPECT_TRUE(vytest::SaveScreenshot(box, "spec-section-find-dialog.png"));
        Press(box, IDOK);
      },
      &dialog);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSelectedItem(), "05120");
}

TEST_F(SpecSectFindTest, APreselectedValueOnFileIsTheFocusRowAndAnyOtherGivesNone) {
  // 04000 lies between 03300 and 05120, so a search for the next value at or above it would land
  // on 05120. The preselection has to match exactly, and the answer stays empty.
  const std::pair<const char*, const char*> cases[] = {
      {"09900", "09900"},  // on file
      {"04000", ""},       // only a later value matches: no row
      {"99999", ""},       // past the last: no row
  };
  for (const auto& [preset, expected] : cases) {
    SpecSectFindDlg dialog(&task, nullptr, false);
    dialog.SetSelectedItem(preset);
    // OK is pressed without touching the grid, so the answer comes from the preselection alone.
    WhenShown([](QDialog* box, SpecSectFindDlg*) { Press(box, IDOK); }, &dialog);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelectedItem(), expected) << preset;
  }
  SpecSectFindDlg cancelled(&task, nullptr, false);
  cancelled.SetSelectedItem("09900");
  WhenShown([](QDialog* box, SpecSectFindDlg*) { Press(box, IDCANCEL); }, &cancelled);
  ASSERT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetSelectedItem(), "09900");  // as the caller set it
}

TEST_F(SpecSectFindTest, MultipleSelectionAnswersValueAndDescriptionOfEachSelectedRow) {
  SpecSectFindDlg dialog(&task, nullptr, true);
  WhenShown(
      [](QDialog* box, SpecSectFindDlg* dlg) {
        EXPECT_EQ(box->windowTitle(), "Select Standard Specification Sections");
        // The rows are selected as 3, 0, 1, but the answer is expected in grid order: 01000,
        // 03300, 09900.
        SelectRows(dlg, {3, 0, 1});
        EXPECT_TRUE(vytest::SaveScreenshot(box, "spec-section-select-dialog.png"));
        Press(box, IDOK);
      },
      &dialog);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  std::vector<CString> items;
  dialog.GetMultiSelectedItems(items);
  // The semicolon inside the description is passed on as it is, so a caller has to split at the
  // first one only: "03300" and "Cast-in-Place Concrete; Forms".
  const std::vector<CString> expected{"01000;General Requirements", "03300;Cast-in-Place Concrete; Forms",
                                      "09900;Painting"};
  EXPECT_EQ(items, expected);

  SpecSectFindDlg none(&task, nullptr, true);
  WhenShown([](QDialog* box, SpecSectFindDlg*) { Press(box, IDOK); }, &none);
  ASSERT_EQ(none.DoModal(), IDOK);
  // The vector still holds the three texts from the first dialog, so finding it empty shows that
  // the call replaces the old contents.
  none.GetMultiSelectedItems(items);
  EXPECT_TRUE(items.empty());
}

TEST_F(SpecSectFindTest, ADoubleClickOnARowPicksItAndBelowTheRowsDoesNothing) {
  SpecSectFindDlg dialog(&task, nullptr, false);
  bool stillOpen = false;
  WhenShown(
      [&stillOpen](QDialog* box, SpecSectFindDlg* dlg) {
        QTableView* view = View(dlg);
        // The box is made tall enough to leave blank space under the four rows, so a point 30
        // pixels below the last one still hits the viewport. The short wait lets the new layout
        // settle before row positions are read.
        box->resize(500, 400);
        QTest::qWait(1);
        const QRect last = view->visualRect(view->model()->index(3, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 30));
        // Visibility is noted here, because the box is closed by the time DoModal returns.
        stillOpen = box->isVisible();
        const QRect row = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        // No button is pressed in this test, so DoModal can return IDOK only through this double
        // click.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
      },
      &dialog);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(dialog.GetSelectedItem(), "03300");
}

TEST_F(SpecSectFindTest, TheWindowNeverShrinksBelowItsSmallestSizeAndReopensAtItsLastSize) {
  {
    // The first dialog is destroyed at the end of this block, so the size found later must have
    // been kept outside the dialog object.
    SpecSectFindDlg dialog(&task, nullptr, false);
    WhenShown(
        [](QDialog* box, SpecSectFindDlg*) {
          box->resize(100, 100);
          EXPECT_GE(box->width(), 400);
          EXPECT_GE(box->height(), 250);
          // This size is above the 400 by 250 minimum and so is taken unchanged. The dialog then
          // ends with Cancel, which shows that the size is remembered without OK.
          box->resize(610, 430);
          QTest::qWait(1);
          Press(box, IDCANCEL);
        },
        &dialog);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  SpecSectFindDlg again(&task, nullptr, false);
  QSize size;
  WhenShown(
      [&size](QDialog* box, SpecSectFindDlg*) {
        size = box->size();
        Press(box, IDCANCEL);
      },
      &again);
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  EXPECT_EQ(size, QSize(610, 430));
}

}  // namespace

namespace {

class ClausekitLibrary : public vytest::ComponentTest {
 protected:
  ClausekitLibrary() : ComponentTest("Clausekit") {}
};

TEST_F(ClausekitLibrary, ItsVersionEntryNamesTheProductAndShortVersion) {
  // Both texts are written out here, so a change to the version entry needs the same change in
  // this test.
  ExpectVersionEntry("Corvell Spec Section Functions", "20.03.01");
}

}  // namespace
