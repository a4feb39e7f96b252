// The correspondence log as a newcomer meets it on the first day, over the
// sample company: chosen in the desktop's task list, it opens for a job,
// takes entries typed row by row, finds one by a search, keeps one edited
// in its row and lets one be deleted; opened again with Enter in the list,
// it lists what was left.  Everything is done with keys and clicks.
#include "logwindowuser.h"

#include "hqm/messagebox.h"
#include "platform/host/tests/desktopsession.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>

#include <memory>

namespace {

using namespace logtest;
namespace user = vytest::user;

constexpr char kLogTask[] = "Correspondence Log";

class SampleCompanyLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user's first day: a default data folder of its own, made as the
    // sample company.
    root_ = qgetenv("VY_DATA_ROOT");
    qputenv("VY_DATA_ROOT", QDir(vytest::MakeTestFolder(QStringLiteral("user"))).filePath("data").toUtf8());
    host_ = std::make_unique<vytest::DesktopSession>(vytest::DesktopSession::AsTheHost{});
    ASSERT_TRUE(host_->Started()) << host_->Error().toStdString();
    ASSERT_TRUE(host_->MadeTheSampleCompany());
  }
  void TearDown() override {
    EXPECT_TRUE(unexpected_.Texts().isEmpty()) << unexpected_.Texts().join(u'\n').toStdString();
    {
      // A row a failed case left changed is dropped.
      vytest::ScriptedSink dropChanges;
      dropChanges.answers = {hqmAnswerNo};
      const hqmScopedMessageSink scoped(dropChanges);
      for (QMainWindow* frame : LogFrames()) frame->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    host_.reset();
    qputenv("VY_DATA_ROOT", root_);
  }

  // Types a new entry of the job through its row: the date, on with Return
  // past From and To to the subject, and Return on to the end of the row,
  // which leaves it.
  void TypeEntry(const LogWindowUser& log, const QString& date, const QString& subject) {
    log.Press(QStringLiteral("New"));
    ASSERT_TRUE(user::WaitFor([&log] { return log.Grid()->isAncestorOf(user::FocusWidget()); }));
    user::Type(date);
    for (int cell = 0; cell < 3; ++cell) user::Key(Qt::Key_Return);
    user::Type(subject);
    // Status, Due Date, Urgency, Completed, Resolution, Type, Sent Via,
    // Comments, and past the row's last cell.
    for (int cell = 0; cell < 9; ++cell) user::Key(Qt::Key_Return);
    ASSERT_TRUE(user::WaitFor([&log, subject] { return log.Subjects().contains(subject); }));
  }

  QByteArray root_;
  // The module's messages as boxes the user answers, offscreen too.
  hqmMessageBoxSink boxes_;
  hqmScopedMessageSink scope_{boxes_};
  vytest::user::UnansweredBoxes unexpected_;
  std::unique_ptr<vytest::DesktopSession> host_;
};

TEST_F(SampleCompanyLog, AJobsEntriesAreTypedListedSearchedEditedAndDeleted) {
  ASSERT_TRUE(host_->ChooseTask(QString::fromLatin1(kLogTask)));
  const LogWindowUser log(LogWindowUser::WaitForFrame());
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
