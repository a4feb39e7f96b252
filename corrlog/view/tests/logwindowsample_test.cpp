// The correspondence log as a newcomer meets it on the first day, over the
// sample company: chosen in the desktop's task list, it opens for a job,
// takes entries typed row by row, finds one by a search, keeps one edited
// in its row and lets one be deleted; opened again with Enter in the list,
// it lists what was left.  Everything is done with keys and clicks.
#include "samplelog.h"

#include <QLineEdit>

namespace {

using namespace logtest;
namespace user = vytest::user;

TEST_F(SampleCompanyLog, AJobsEntriesAreTypedListedSearchedEditedAndDeleted) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-opened.png")));
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));

  TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  TypeEntry(log, QStringLiteral("03/09/2026"), QStringLiteral("Roof samples"));
  TypeEntry(log, QStringLiteral("03/16/2026"), QStringLiteral("Window schedule"));
  EXPECT_EQ(log.Subjects(), (QStringList{"Crane permit", "Roof samples", "Window schedule"}));
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-entries.png")));

  // A search by subject finds the one entry.
  QLineEdit* searchFor = log.OpenSearch(QStringLiteral("Subject"));
  ASSERT_NE(searchFor, nullptr);
  log.SearchFor(searchFor, QStringLiteral("roof"));
  EXPECT_EQ(log.Subjects(), QStringList{"Roof samples"});
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-search.png")));
  log.Press(QStringLiteral("Clear"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.Subjects().size() == 3; }));

  // An entry opened in its row and changed is saved when the row is left.
  ASSERT_TRUE(log.AddToSubject(QStringLiteral("Crane permit"), QStringLiteral(" granted"),
                               QStringLiteral("Roof samples")));

  // Deleting asks first; Yes takes the entry out.
  const QString said = log.Delete(QStringLiteral("Window schedule"), QStringLiteral("samplelog-delete.png"));
  EXPECT_TRUE(said.startsWith(QStringLiteral("Are you sure you want to delete the row?"))) << said.toStdString();
  log.Press(QStringLiteral("Close"));
  ASSERT_TRUE(user::WaitFor([] { return LogFrames().isEmpty(); }));

  // Opened again, the job lists what was kept.
  ASSERT_TRUE(user::ShowActive(host_->Desktop().MainWindow()));
  ASSERT_TRUE(host_->ChooseTask(QString::fromLatin1(kLogTask), vytest::TaskChoice::Enter));
  const LogWindowUser again(LogWindowUser::WaitForFrame());
  ASSERT_NE(again.Frame(), nullptr);
  ASSERT_TRUE(again.ChooseJob(QStringLiteral("J-100"), 2));
  EXPECT_EQ(again.Subjects(), (QStringList{"Crane permit granted", "Roof samples"}));
  EXPECT_TRUE(vytest::SaveScreenshot(again.Frame(), QStringLiteral("samplelog-reopened.png")));
}

}  // namespace
