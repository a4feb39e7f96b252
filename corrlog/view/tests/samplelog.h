// The correspondence log of the sample company, as a newcomer opens it on
// the first day: the host started on a default data folder of the user's
// own, made as the sample company, its desktop active.  A case's rows are
// typed into the log's grid with keys; a row a failed case left changed is
// dropped when the case ends.
#pragma once

#include "logwindowuser.h"

#include "hqm/messagebox.h"
#include "mfc/vygetapp.h"
#include "platform/host/tests/desktopsession.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QTableView>

#include <memory>

namespace logtest {

inline constexpr char kLogTask[] = "Correspondence Log";

class SampleCompanyLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log's columns as it makes them, not as an earlier test showed them.
    (void)RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Corvell\\Correspondence Log"));
    host_ = std::make_unique<vytest::DesktopSession>(vytest::DesktopSession::AsTheHost{});
    ASSERT_TRUE(host_->Started()) << host_->Error().toStdString();
    ASSERT_TRUE(host_->MadeTheSampleCompany());
  }
  void TearDown() override {
    EXPECT_TRUE(unexpected_.Texts().isEmpty()) << unexpected_.Texts().join(u'\n').toStdString();
    {
      vytest::ScriptedSink dropChanges;
      dropChanges.answers = {hqmAnswerNo};
      const hqmScopedMessageSink scoped(dropChanges);
      for (QMainWindow* frame : LogFrames()) frame->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    host_.reset();
  }

  // Opens the log from the desktop's task list (a double click on its row)
  // and waits for its window.
  QMainWindow* OpenLog() {
    EXPECT_TRUE(host_->ChooseTask(QString::fromLatin1(kLogTask)));
    return LogWindowUser::WaitForFrame();
  }

  // Closes the log with its Close button and opens it again from the
  // desktop, as a person comes back to it; its new window.
  QMainWindow* CloseAndOpenAgain(const LogWindowUser& log) {
    log.Press(QStringLiteral("Close"));
    if (!vytest::user::WaitFor([] { return LogFrames().isEmpty(); })) ADD_FAILURE() << "the log did not close";
    if (!vytest::user::ShowActive(host_->Desktop().MainWindow())) ADD_FAILURE() << "the desktop is not active";
    return OpenLog();
  }

  // Types a new entry of the job through its row: the date, on with Return
  // past From and To to the subject, and Return on to the end of the row,
  // which leaves it.
  void TypeEntry(const LogWindowUser& log, const QString& date, const QString& subject) {
    log.Press(QStringLiteral("New"));
    ASSERT_TRUE(vytest::user::WaitFor([&log] { return log.FocusInGrid(); }));
    vytest::user::Type(date);
    for (int cell = 0; cell < 3; ++cell) vytest::user::Key(Qt::Key_Return);
    vytest::user::Type(subject);
    // Status, Due Date, Urgency, Completed, Resolution, Type, Sent Via,
    // Comments, and past the row's last cell.
    for (int cell = 0; cell < 9; ++cell) vytest::user::Key(Qt::Key_Return);
    ASSERT_TRUE(vytest::user::WaitFor([&log, subject] { return log.Subjects().contains(subject); }));
  }

  // The module's messages as boxes the user answers, offscreen too.
  hqmMessageBoxSink boxes_;
  hqmScopedMessageSink scope_{boxes_};
  vytest::user::UnansweredBoxes unexpected_;
  std::unique_ptr<vytest::DesktopSession> host_;
};

}  // namespace logtest
