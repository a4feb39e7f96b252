// A job chosen in Find Job, opened from the log's job field with the button
// beside it, is the log's job as one typed and left with Tab is, whether it
// is taken by Return, by OK or by a double click: the grid lists the job's
// entries, New is offered, and the keys are in the job field, from which Tab
// goes on to the grid.  A closed job asks first (QZ0607): Yes takes it, No
// leaves the log on the job it had.
#include "logwindowtask.h"

#include "testsupport/findwindowactions.h"
#include "testsupport/readiness.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"

#include <QAbstractButton>

namespace {

using namespace logtest;
namespace user = vytest::user;
using user::FindChoice;

constexpr long kOldQuay = 9;

class LogWindowFindJob : public LogWindowTask {
 protected:
  void SetUp() override {
    LogWindowTask::SetUp();
    if (HasFatalFailure()) return;
    AddJob(kOldQuay, "Old Quay", true);
    (void)SavedEntry(kOldQuay, "Quay wall", 46000.0);
  }
};

struct Choice {
  FindChoice how;
  const char* typed;
  const char* row;
  const char* answer;  // to the question a closed job asks ("": none is asked)
  QString shown;       // the job field's text then
  QStringList subjects;
};

TEST_F(LogWindowFindJob, AJobChosenByReturnOKOrADoubleClickIsTheLogsJob) {
  const Choice choices[] = {
      {FindChoice::Return, "100008", "100008", "", "Harbour Tunnel (100008)", {"Tunnel lining"}},
      {FindChoice::OK, "100008", "100008", "", "Harbour Tunnel (100008)", {"Tunnel lining"}},
      {FindChoice::DoubleClick, "100008", "100008", "", "Harbour Tunnel (100008)", {"Tunnel lining"}},
      {FindChoice::Return, "100009", "100009", "Yes", "Old Quay (100009)", {"Quay wall"}},
      {FindChoice::Return, "100009", "100009", "No", "Harbour Offices (100007)",
       {"Roof samples", "Bricks delivered", "Window schedule"}},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(std::string(user::FindChoiceName(choice.how)) + ", " + choice.typed + " " + choice.answer);
    ASSERT_NE(OpenFromDesktop(), nullptr);
    vydmDBComboBox* job = log.JobFieldWithTheKeys();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(log.ChooseJob(QStringLiteral("100007"), 3));
    user::ModalSeen asked;
    bool chosen = false;
    user::OnNextModal([&](QWidget* find) {
      chosen = user::ChooseInFindWindow(find, QString::fromLatin1(choice.typed), QString::fromLatin1(choice.row),
                                        choice.how);
      if (*choice.answer) user::AnswerNextModal(QString::fromLatin1(choice.answer), &asked);
    });
    user::Click(log.ListJobsButton());
    ASSERT_TRUE(user::WaitForNoModal());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(asked.shown, *choice.answer ? 1 : 0);
    if (*choice.answer) EXPECT_TRUE(asked.text.contains(QStringLiteral("QZ0607"))) << asked.text.toStdString();
    EXPECT_EQ(job->CtrlValue(), choice.shown);
    EXPECT_TRUE(user::WaitFor([&] { return log.Subjects() == choice.subjects; }))
        << log.Subjects().join(", ").toStdString();
    QAbstractButton* newEntry = user::ButtonNamed(log.Frame(), QStringLiteral("New"));
    EXPECT_TRUE(newEntry && newEntry->isEnabled());
    EXPECT_TRUE(user::WaitFor([job] { return user::FocusWidget() == job->Edit(); }))
        << "the keys are in " << user::Describe(user::FocusWidget());
    user::Key(Qt::Key_Tab);
    EXPECT_TRUE(user::WaitFor([this] { return log.FocusInGrid(); }))
        << "the keys are in " << user::Describe(user::FocusWidget());
    log.Press(QStringLiteral("Close"));
    ASSERT_TRUE(user::WaitFor([] { return LogFrames().isEmpty(); }));
  }
}

}  // namespace
