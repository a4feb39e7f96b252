// The entry window closed while an entry is being typed: however the close
// is asked for (its Close button clicked or reached by its access key), it
// asks whether to save the row; Cancel keeps the window open, and what the
// person types next goes on in the cell being typed, not on the button
// that asked.
#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/readiness.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <functional>

namespace user = vytest::user;

// A namespace of its own: the unity build puts other tests' files beside this one.
namespace logentryclose {

const QString kDiary = QStringLiteral("Site Diary");

// Where the keys are, a button named by its text.
std::string KeysOn() {
  QWidget* focus = user::FocusWidget();
  const auto* button = qobject_cast<QAbstractButton*>(focus);
  return user::Describe(focus) + (button ? ", the button \"" + button->text().toStdString() + "\"" : "");
}
constexpr long kDiaryJob = 1;

class LogEntryCloseTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeSiteDiary();
    OpenAndChooseTheJob(kDiary, QSize(900, 420));
    scoped.reset();  // the window's questions are boxes the person answers
  }
  void TearDown() override {
    EXPECT_EQ(unanswered.Texts(), QStringList()) << "boxes no step answered";
    LogEntryUserTest::TearDown();
  }

  user::UnansweredBoxes unanswered;
};

TEST_F(LogEntryCloseTest, ACloseAnsweredCancelLeavesTheKeysInTheCellBeingTyped) {
  const struct {
    const char* way;
    std::function<void(LogEntryCloseTest&)> close;
  } ways[] = {
      {"the Close button clicked", [](LogEntryCloseTest& test) { user::Click(test.window->CloseButton()->GetSafeHwnd()); }},
      {"the Close button's access key", [](LogEntryCloseTest&) { user::Key(Qt::Key_C, Qt::AltModifier); }},
  };
  int typed = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    user::Click(window->NewButton()->GetSafeHwnd());
    ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()) && window->DataSource()->IsNewRow(); }));
    user::Type(QStringLiteral("Entry"));
    user::ModalSeen asked;
    user::AnswerNextModal(Qt::Key_Escape, &asked);  // Cancel
    way.close(*this);
    ASSERT_TRUE(user::WaitFor([&asked] { return asked.shown == 1; }));
    EXPECT_EQ(asked.title, "Save Changes");
    ASSERT_TRUE(user::WaitForNoModal());
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }))
        << "the keys are on " << KeysOn();
    const QString entry = QStringLiteral("Entry %1").arg(++typed);
    user::Type(entry.mid(5));
    user::Key(Qt::Key_Up);  // leaves the row, which writes it
    EXPECT_TRUE(Stored(QStringLiteral("Note"), kDiaryJob, kDiary).contains(entry))
        << Stored(QStringLiteral("Note"), kDiaryJob, kDiary).join(QStringLiteral(", ")).toStdString();
  }
}

}  // namespace logentryclose
