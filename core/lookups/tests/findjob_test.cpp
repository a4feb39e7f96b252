// The find-job dialog: narrowing by the beginning of a number, OK with and
// without a row, the preset number, dual jobs only, the smallest size, and
// the list button of the job field that opens it, whose window's check
// decides whether the job chosen is kept.

#include "core/lookups/findjobdlg.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/tests/uselastjob.h"
#include "lookupsfixture.h"
#include "vydm/controls.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using namespace lookupstest;

// Runs `act` on the dialog once it is up.
void WhenShown(std::function<void(QDialog*, FindJobDlg*)> act, FindJobDlg* dialog) {
  QTimer::singleShot(0, [act, dialog] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    act(box, dialog);
  });
}

QLineEdit* NumberEdit(QDialog* box) {
  return qobject_cast<QLineEdit*>(CWnd::FromHandle(box)->GetDlgItem(qzFindJobNumberEditId)->GetSafeHwnd());
}

// The numbers the list shows, as shown.
QStringList ListedNumbers(FindJobDlg* dialog) {
  QStringList numbers;
  vydmGridWnd* grid = dialog->Grid();
  for (int row = 0; row < dialog->DataSource()->NumRows(); ++row) numbers << grid->CellText(row, 0);
  return numbers;
}

// A window of its own, which the job field's dialog belongs to.
struct AWindow {
  AWindow() { parent.Attach(&holder); }
  ~AWindow() { parent.Detach(); }
  QWidget holder;
  CWnd parent;
};

struct JobFieldInAWindow : AWindow {
  explicit JobFieldInAWindow(vyTask& task)
      : field(&parent, 1201, vydmControlAttribs(0, 0, 200, 24), task, &objects, 6, 0, nullptr) {
    field.ConstructDBCombo();
  }
  vydmObjectManager objects;
  qzJobDBCombo field;
};

class FindJobTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    AddJobs(StandardJobs());
  }
};

TEST_F(FindJobTest, TypingNarrowsTheListToNumbersThatBeginWithTheLettersAndDigitsTyped) {
  FindJobDlg dialog(&task, nullptr, false);
  WhenShown(
      [](QDialog* box, FindJobDlg* dlg) {
        EXPECT_EQ(box->windowTitle(), "Find Job");
        EXPECT_EQ(ListedNumbers(dlg).size(), 6);  // closed jobs are listed here
        EXPECT_EQ(dlg->Grid()->ColumnLabel(0), "Number");
        EXPECT_EQ(dlg->Grid()->ColumnLabel(1), "Description");  // the master file's own label
        struct Case {
          const char* typed;
          QStringList numbers;
        };
        const std::vector<Case> cases = {
            {"12-3", {"12-3000", "12-3400", "12-3456789012"}},
            {"1234", {"12-3400", "12-3456789012"}},
            {"ab", {"AB-9000"}},  // letters in any case
            {"--", {"10-1234", "10-1300", "12-3000", "12-3400", "12-3456789012", "AB-9000"}},
            {"7", {}},
        };
        for (const Case& test : cases) {
          NumberEdit(box)->setText(test.typed);
          EXPECT_EQ(ListedNumbers(dlg), test.numbers) << test.typed;
        }
        NumberEdit(box)->setText("10-13");
        QTest::qWait(1);
        QDir().mkpath(ScreenshotFolder());
        EXPECT_TRUE(SaveScreenshot(box, "find-job-dialog.png"));
        dlg->OnOK();
      },
      &dialog);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSelectedItem(), "2");
  EXPECT_EQ(dialog.GetSelectedItemNum(), "101300");
  EXPECT_EQ(dialog.GetSelectedItemDesc(), "Harbour Tunnel");
  EXPECT_FALSE(dialog.GetSelectedItemStatus().isEmpty());
}

// A number stored with its dash, as the sample company's are, is found by
// what is typed of it, dash and all.
TEST_F(FindJobTest, ANumberStoredWithItsDashIsFoundAsItIsTyped) {
  AddJobs({{7, "J-100", "Quay Offices"}});
  FindJobDlg dialog(&task, nullptr, false);
  WhenShown(
      [](QDialog* box, FindJobDlg* dlg) {
        for (const char* typed : {"J-1", "j1", "J-100"}) {
          NumberEdit(box)->setText(typed);
          EXPECT_EQ(ListedNumbers(dlg).size(), 1) << typed;
        }
        dlg->OnOK();
      },
      &dialog);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSelectedItem(), "7");
}

TEST_F(FindJobTest, OkWithoutARowAnswersOkWithFourEmptyTexts) {
  FindJobDlg dialog(&task, nullptr, false);
  dialog.SetSelectedItemNum("999999");  // not on file: no row chosen
  WhenShown(
      [](QDialog*, FindJobDlg* dlg) {
        EXPECT_FALSE(dlg->DataSource()->HasFocusRow());
        dlg->OnOK();
      },
      &dialog);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSelectedItem(), "");
  EXPECT_EQ(dialog.GetSelectedItemNum(), "");
  EXPECT_EQ(dialog.GetSelectedItemDesc(), "");
  EXPECT_EQ(dialog.GetSelectedItemStatus(), "");
}

TEST_F(FindJobTest, APresetNumberOnFileIsChosenAndOnlyDualJobsAreListedWhenAsked) {
  FindJobDlg dual(&task, nullptr, true);
  WhenShown(
      [](QDialog*, FindJobDlg* dlg) {
        EXPECT_FALSE(ListedNumbers(dlg).contains("10-1300"));  // Harbour Tunnel is not in job costing
        EXPECT_TRUE(ListedNumbers(dlg).contains("12-3000"));   // closed, but dual
        dlg->OnCancel();
      },
      &dual);
  EXPECT_EQ(dual.DoModal(), IDCANCEL);
  FindJobDlg dialog(&task, nullptr, false);
  dialog.SetSelectedItemNum("123400");
  WhenShown([](QDialog*, FindJobDlg* dlg) { dlg->OnOK(); }, &dialog);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSelectedItem(), "4");
}

TEST_F(FindJobTest, TheWindowNeverShrinksBelowItsSmallestSizeAndReopensAtItsLastSize) {
  {
    FindJobDlg dialog(&task, nullptr, false);
    WhenShown(
        [](QDialog* box, FindJobDlg* dlg) {
          box->resize(100, 100);
          EXPECT_GE(box->width(), FindJobDlg::MinimumSize().width());
          EXPECT_GE(box->height(), FindJobDlg::MinimumSize().height());
          box->resize(640, 420);
          QTest::qWait(1);
          // The grid fills the space left of the buttons.
          const QRect grid = dlg->Grid()->GetSafeHwnd()->geometry();
          const QRect ok = CWnd::FromHandle(box)->GetDlgItem(IDOK)->GetSafeHwnd()->geometry();
          EXPECT_LT(grid.right(), ok.left());
          EXPECT_GT(grid.height(), 300);
          dlg->OnCancel();
        },
        &dialog);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  FindJobDlg again(&task, nullptr, false);
  WhenShown(
      [](QDialog* box, FindJobDlg* dlg) {
        EXPECT_EQ(box->size(), QSize(640, 420));
        dlg->OnCancel();
      },
      &again);
  EXPECT_EQ(again.DoModal(), IDCANCEL);
}

TEST_F(FindJobTest, TheJobFieldsListButtonOpensTheDialogAtItsNumberAndTakesTheChoice) {
  JobFieldInAWindow window(task);
  qzJobDBCombo& field = window.field;
  field.SetComboValue("1");
  QString preset;
  QTimer::singleShot(0, [&preset] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* dlg = dynamic_cast<FindJobDlg*>(CWnd::FromHandlePermanent(box));
    ASSERT_NE(dlg, nullptr);
    preset = dlg->DataSource()->ColValue(dlg->DataSource()->IndexForColumn("JNUM"));
    NumberEdit(box)->setText("ab");
    dlg->OnOK();
  });
  field.ListItems("101234");
  EXPECT_EQ(preset, "101234");
  EXPECT_EQ(field.GetQZDBCombo()->CtrlValue(), "Airport Apron (AB-9000)");
}

// The job chosen is checked by the window as a job typed and left is (its
// check of the field's value), once: taken, it is the field's, the window
// is told the field changed, and it is the last used job; refused, the
// field shows what it showed before, a change typed there still waiting for
// its check, and the last used job stays.
TEST_F(FindJobTest, AJobChosenIsKeptOnlyWhenTheWindowsCheckTakesIt) {
  vytest::UseTheLastJob(master);
  struct Case {
    const char* name;
    int check;  // the window's answer
    QString shown;
    long lastJob;
    int changes;  // the changes the window is told of
    int checksOnLeaving;
  };
  const std::vector<Case> cases = {
      {"taken", 0, "Harbour Tunnel (10-1300)", 2, 1, 0},
      {"refused", 1, "10-12", 1, 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    JobFieldInAWindow window(task);
    qzJobDBCombo& field = window.field;
    qzPreferredJob::Instance()->UpdatePreferredJob(1, "Harbour Bridge", "101234");
    vydmDBComboBox* box = field.GetQZDBCombo();
    QTest::keyClicks(box->Edit(), "10-12");  // typed, not yet checked
    int checks = 0;
    int changes = 0;
    box->AddEventCallback(vydmCTL_EVT_VALIDATE, [&](vydmEvent*) {
      ++checks;
      return test.check;
    });
    box->AddEventCallback(vydmCTL_EVT_CHANGED, [&](vydmEvent*) {
      ++changes;
      return 0;
    });
    QTimer::singleShot(0, [] {
      auto* dlg = dynamic_cast<FindJobDlg*>(CWnd::FromHandlePermanent(QApplication::activeModalWidget()));
      ASSERT_NE(dlg, nullptr);
      NumberEdit(dlg->Dialog())->setText("1013");
      dlg->OnOK();
    });
    field.ListItems("");
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(box->CtrlValue(), test.shown);
    EXPECT_EQ(changes, test.changes);
    EXPECT_EQ(qzPreferredJob::Instance()->JobIndex(), test.lastJob);
    checks = 0;
    EXPECT_EQ(box->ValidatePending(), test.check);
    EXPECT_EQ(checks, test.checksOnLeaving);
  }
}

}  // namespace
