// A job chosen in Find Job, opened from the job field's list button of a
// custom log's entry window, is the window's job as one typed and left with
// Tab is, whether it is taken by Return, by OK or by a double click: the
// grid lists the job's entries above its new row, New is offered, and the
// keys are in the job field, from which Tab goes on to the new row's first
// cell.  A closed job asks first (QZ0607): Yes takes it, No
// leaves the window on the job it had.
#include "core/lookups/qzextdbcombo.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/findwindowactions.h"
#include "testsupport/readiness.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QTableView>
#include <gtest/gtest.h>

namespace user = vytest::user;
using user::FindChoice;

namespace {

const QString kDiary = QStringLiteral("Site Diary");

class LogEntryFindJobTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    AddJob(3, "101400", "Old Quay", true, JobData::JobStatusClosed);
    MakeSiteDiary();
    customlogtest::AddEntry(kDiary, "Survey", 1, 1);
    customlogtest::AddEntry(kDiary, "Pour slab", 2, 2);
    customlogtest::AddEntry(kDiary, "Quay wall", 3, 3);
  }

  // Opens Find Job with the list button beside the job field and takes the
  // row that typing `typed` brings to the top of its list, `how`.
  void ChooseInFindJob(const QString& typed, const QString& row, FindChoice how) {
    bool chosen = false;
    user::OnNextModal([&](QWidget* find) { chosen = user::ChooseInFindWindow(find, typed, row, how); });
    user::Click(window->JobSelector()->GetListButton()->GetSafeHwnd());
    ASSERT_TRUE(user::WaitForNoModal());
    ASSERT_TRUE(chosen);
  }

  // What the grid's Note column shows, from the top (the new row's empty
  // cell included).
  QStringList Notes() const {
    QStringList notes;
    for (int row = 0; IsOpen() && row < View()->model()->rowCount(); ++row)
      notes << window->Grid()->CellText(row, GridColumn("Note"));
    return notes;
  }
};

struct Choice {
  FindChoice how;
  const char* typed;
  const char* row;
  QList<UINT> asked;  // the questions then, and their answers
  QList<int> answers;
  QString shown;      // the job field's text then
  QString number;     // the window's job then
  QStringList notes;  // the grid's, the new row's last
};

TEST_F(LogEntryFindJobTest, AJobChosenByReturnOKOrADoubleClickIsTheWindowsJob) {
  const Choice choices[] = {
      {FindChoice::Return, "1013", "101300", {}, {}, "Harbour Tunnel (101300)", "101300", {"Pour slab", ""}},
      {FindChoice::OK, "1013", "101300", {}, {}, "Harbour Tunnel (101300)", "101300", {"Pour slab", ""}},
      {FindChoice::DoubleClick, "1013", "101300", {}, {}, "Harbour Tunnel (101300)", "101300", {"Pour slab", ""}},
      {FindChoice::Return, "1014", "101400", {kMessageClosedJobAsk}, {hqmAnswerYes}, "Old Quay (101400)", "101400",
       {"Quay wall", ""}},
      {FindChoice::Return, "1014", "101400", {kMessageClosedJobAsk}, {hqmAnswerNo}, "Harbour Bridge (101234)",
       "101234", {"Survey", ""}},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(std::string(user::FindChoiceName(choice.how)) + ", " + choice.typed +
                 (choice.answers == QList<int>{hqmAnswerNo} ? ", No" : ""));
    OpenAndChooseTheJob(kDiary, QSize(900, 420));
    if (HasFatalFailure()) return;
    sink.messages.clear();
    sink.answers = choice.answers;
    ChooseInFindJob(QString::fromLatin1(choice.typed), QString::fromLatin1(choice.row), choice.how);
    if (HasFatalFailure()) return;
    EXPECT_EQ(sink.Ids(), choice.asked) << sink.Said().toStdString();
    EXPECT_EQ(JobEdit()->text(), choice.shown);
    EXPECT_EQ(window->JobNumber(), choice.number);
    EXPECT_TRUE(window->Grid()->IsWindowEnabled());
    EXPECT_EQ(Notes(), choice.notes);
    EXPECT_TRUE(window->NewButton()->IsWindowEnabled());
    EXPECT_TRUE(user::WaitFor([this] { return user::FocusWidget() == JobEdit(); }))
        << "the keys are in " << user::Describe(user::FocusWidget());
    user::Key(Qt::Key_Tab);
    EXPECT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }))
        << "the keys are in " << user::Describe(user::FocusWidget());
    EXPECT_TRUE(window->DataSource()->IsNewRow());
    EXPECT_EQ(window->Grid()->ActiveColumn(), GridColumn("Note"));
  }
}

}  // namespace
