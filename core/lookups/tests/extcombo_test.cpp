// The extended job combo: the combo and its list and open buttons in one
// row, the list button opening the find-job dialog, and read-only fields
// disabling the buttons.

#include "core/lookups/findjobdlg.h"
#include "core/lookups/qzextdbcombo.h"
#include "hqm/terminology.h"
#include "lookupsfixture.h"
#include "vydm/stringmem.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTimer>

namespace {

using namespace lookupstest;

// The tests build a job combo with or without its two buttons on a shown widget and look at where
// the controls stand, what the list button opens and when the buttons are disabled. Make creates
// the controls and lays them out in a row 400 wide, which the expected positions rely on. The
// combo is bound to the JOBID column of the one-row source form, either directly or through a job
// proxy that a test passes in.
class ExtComboTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    AddJobs(StandardJobs());
    holder.resize(420, 80);
    holder.show();
    parent.Attach(&holder);
    form.MoveToTop();
  }
  void TearDown() override {
    // The CWnd only borrows holder, which the fixture owns, so the tie is undone before the widget
    // goes.
    parent.Detach();
    LookupsTest::TearDown();
  }
  // A proxy selects the constructor that lets a test switch the field to read-only; otherwise the
  // combo exchanges its value straight with column 0 of form. The controls exist only after
  // CreateControls, so MoveWindow comes after it.
  std::unique_ptr<qzExtJobDBCombo> Make(bool list, bool open, qzJobProxy* proxy = nullptr) {
    auto group = proxy ? std::make_unique<qzExtJobDBCombo>(&parent, list, open, 1401, vydmControlAttribs(0, 0, 200, 24),
                                                           task, &objects, 0, proxy, false, false)
                       : std::make_unique<qzExtJobDBCombo>(&parent, list, open, 1401, vydmControlAttribs(0, 0, 200, 24),
                                                           task, &objects, 0, vydmDEXProxy(&form, 0), false, false);
    group->CreateControls();
    group->MoveWindow(0, 0, 400, 30);
    return group;
  }
  QWidget holder;
  CWnd parent;
  vydmObjectManager objects;
  vydmStringMemDataSource form{1, {"JOBID"}, {""}, "Form"};
};

TEST_F(ExtComboTest, TheButtonsStandRightOfTheComboOrTheComboFillsTheRow) {
  auto both = Make(true, true);
  ASSERT_NE(both->GetDBCombo(), nullptr);
  const QRect combo = both->GetDBCombo()->GetQZDBCombo()->GetSafeHwnd()->geometry();
  const QRect list = both->GetListButton()->GetSafeHwnd()->geometry();
  const QRect open = both->GetOpenButton()->GetSafeHwnd()->geometry();
  EXPECT_LT(combo.right(), list.left());
  EXPECT_LT(list.right(), open.left());
  // QRect::right is the last pixel inside, so a row of 400 starting at 0 ends at 399.
  EXPECT_EQ(open.right(), 399);
  EXPECT_EQ(both->GetListButton()->ToolTipText(), "List " + hqmRepTermCode("<16IP>"));
  QDir().mkpath(ScreenshotFolder());
  EXPECT_TRUE(holder.grab().save(QDir(ScreenshotFolder()).filePath("ext-job-combo.png")));
  auto bare = Make(false, false);
  EXPECT_EQ(bare->GetListButton(), nullptr);
  EXPECT_EQ(bare->GetOpenButton(), nullptr);
  EXPECT_EQ(bare->GetDBCombo()->GetQZDBCombo()->GetSafeHwnd()->geometry().width(), 400);
}

TEST_F(ExtComboTest, TheListButtonOpensTheFindJobDialogAtTheNumberShown) {
  auto group = Make(true, false);
  struct Case {
    QString text;
    QString preset;  // the dialog's focus row's number; empty: none
  };
  const std::vector<Case> cases = {{"Harbour Bridge (10-1234)", "101234"}, {"no parenthesis", ""}};
  for (const Case& test : cases) {
    group->GetDBCombo()->GetQZDBCombo()->SetText(test.text);
    // With no row in focus, the dialog's number has to come from the text shown: "Harbour Bridge
    // (10-1234)" gives 101234, and a text without parentheses gives none.
    group->GetDBCombo()->GetDataBuffer()->SetFocus(-1);
    // This start value matches no case, so a dialog that never opens fails the comparison.
    QString preset = QStringLiteral("not shown");
    QTimer::singleShot(0, [&preset] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* dialog = dynamic_cast<FindJobDlg*>(CWnd::FromHandlePermanent(box));
      ASSERT_NE(dialog, nullptr);
      vydmDataSource* source = dialog->DataSource();
      preset = source->HasFocusRow() ? source->ColValue(source->IndexForColumn("JNUM")) : QString();
      dialog->OnCancel();
    });
    // The click does not return until the dialog is closed, so the timer is set before it and may
    // safely refer to the local preset.
    QTest::mouseClick(group->GetListButton()->GetSafeHwnd(), Qt::LeftButton);
    EXPECT_EQ(preset, test.preset) << test.text.toStdString();
  }
}

TEST_F(ExtComboTest, AReadOnlyFieldDisablesItsButtons) {
  // Declared before group, the proxy is destroyed after it, so the combo never outlives the proxy
  // it uses.
  qzJobProxy proxy(&form, 0);
  auto group = Make(true, true, &proxy);
  proxy.SetReadOnly(true);
  EXPECT_FALSE(group->GetListButton()->IsWindowEnabled());
  EXPECT_FALSE(group->GetOpenButton()->IsWindowEnabled());
  proxy.SetReadOnly(false);
  EXPECT_TRUE(group->GetListButton()->IsWindowEnabled());
  EXPECT_TRUE(group->GetOpenButton()->IsWindowEnabled());
}

}  // namespace
