// The contacts of a list shown one per row: names (or "<Deleted Contact>")
// in the cells, a typed name stored as its id, the List Contacts button
// replacing the rows with the chosen contacts, a distribution list giving
// its members, and a click going to the empty row.

#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbcombo.h"
#include "core/contacts/qzdoccontactdatasource.h"
#include "core/contacts/qzmulticontactgrid.h"
#include "lookupsfixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using lookupstest::LookupsTest;

// Ann Lee and Bob Ray are on the distribution list "Site Team" of the job's
// distribution group "JD".
const char kSiteTeamContacts[] = R"(
[contacts]
ID   | Name        | Type | RelatedID | SortAs | GroupID | IsInactive
P-1  | Ann Lee     | 2    |           | LEE    | D-1     | 0
P-2  | Bob Ray     | 2    |           | RAY    | D-1     | 0
C-1  | Carla Works | 1    |           | CARLA  |         | 0
D-1  | Site Team   | 3    |           | TEAM   | JD      | 0
)";

class MultiContactGridTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(kSiteTeamContacts);
    AddJobs({{1, "101234", "Harbour Bridge"}});
    Job job(master, 0);
    job.Data().JID = 1;
    ASSERT_EQ(job.FetchEQ(true), vyioStatus::Success);
    job.Data().JDSTLST = QStringLiteral("JD");
    ASSERT_EQ(job.Update(nullptr), vyioStatus::Success);
    dataSet = std::make_unique<qzContactComboDataSet>(task, false, 1);
    for (const char* id : {"C-1", "GONE"}) {
      contacts.SetNewValue(0, id);
      contacts.SetRowChanged(true);
      ASSERT_TRUE(contacts.ValidateRow());
      contacts.MoveToBottom();
    }
    form.resize(300, 160);
    formWnd.Attach(&form);
    grid = std::make_unique<qzMultiContactGrid>(&formWnd, 800, vydmControlAttribs(5, 5, 240, 120), *dataSet, &contacts);
    grid->CreateButtons(801);
    form.show();
  }
  void TearDown() override {
    grid.reset();
    formWnd.Detach();
    dataSet.reset();
    LookupsTest::TearDown();
  }
  QStringList Cells() const {
    QStringList cells;
    for (int row = 0; row < contacts.NumRows(); ++row) cells << grid->CellText(row, 0);
    return cells;
  }
  QStringList Ids() const {
    QStringList ids;
    for (int row = 0; row < contacts.NumRows(); ++row) ids << contacts.RowValue(row, 0);
    return ids;
  }

  MultiContactMemoryDataSource contacts{qzDocContact::ContactCc};
  std::unique_ptr<qzContactComboDataSet> dataSet;
  QWidget form;
  CWnd formWnd;
  std::unique_ptr<qzMultiContactGrid> grid;
  QObject timers;
};

TEST_F(MultiContactGridTest, CellsShowNamesAndATypedNameIsStoredAsItsId) {
  EXPECT_EQ(Cells(), QStringList({"Carla Works", "<Deleted Contact>", ""}));  // and the empty new row
  ASSERT_TRUE(contacts.IsNewRow());
  ASSERT_TRUE(grid->SetActiveCell("Contact"));
  QLineEdit* edit = grid->CellCombo().Control()->Edit();
  edit->clear();
  QTest::keyClicks(edit, "Ann Lee");
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(contacts.NewValueAsString(0), "P-1");

  // A click in the rows goes to the new row, writing the one edited.
  QTest::mouseClick(grid->ImplWindow()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(Ids(), QStringList({"C-1", "GONE", "P-1", ""}));
  EXPECT_TRUE(contacts.IsNewRow());
  EXPECT_EQ(grid->ActiveColumnId(), "Contact");

  grid->HighlightInvalidContact("GONE");
  EXPECT_EQ(contacts.FocusRow(), 1);
  EXPECT_EQ(grid->ActiveColumnId(), "Contact");
}

TEST_F(MultiContactGridTest, TheListButtonReplacesTheRowsAndADistributionListGivesItsMembers) {
  ASSERT_NE(grid->ListButton(), nullptr);
  EXPECT_EQ(grid->ListButton()->ToolTipText(), "List Contacts");
  bool opened = false;
  QTimer::singleShot(0, &timers, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* list = dialog ? dialog->findChild<QListWidget*>() : nullptr;
    if (!list) return;
    opened = true;
    for (QListWidgetItem* item : list->findItems("Site Team", Qt::MatchExactly)) item->setSelected(true);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  QTest::mouseClick(grid->ListButton()->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(Ids(), QStringList({"P-1", "P-2", ""}));
  EXPECT_EQ(Cells(), QStringList({"Ann Lee", "Bob Ray", ""}));
  EXPECT_TRUE(contacts.HasChanged());
  EXPECT_TRUE(LookupsTest::SaveScreenshot(&form, "MultiContactGrid.png"));
}

}  // namespace
