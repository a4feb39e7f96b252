// A custom log's entry window whose writes another program keeps out: its
// read left open, its BEGIN IMMEDIATE or its BEGIN EXCLUSIVE on a data file
// the write needs, held by a process of its own past the wait.  Each refused
// act (a deletion, a save, a new entry's id, its attachments) says so in one
// box that names the file and whose program holds it, the row stays as it
// was, in the grid and in the file, and the same act goes through once the
// other lets go.
#include "customlogs/filemanager.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/useractions.h"
#include "vycommon/values.h"
#include "vydm/attachmentsdlg.h"
#include "vydm/grid.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace user = vytest::user;

// Named, as the files of a unity build share their anonymous namespace.
namespace logentryheldtest {

const QString kDiary = QStringLiteral("Site Diary");
constexpr long kDiaryJob = 1;

class LogEntryHeldTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeSiteDiary();
    OpenAndChooseTheJob(kDiary, QSize(900, 420));
  }

  // The entry of `note` typed and saved as the job's only entry, its row
  // then chosen with a click on its Note cell.
  void StoreAndChooseEntry(const QString& note) {
    ASSERT_NO_FATAL_FAILURE(TypeNewEntry(note));
    user::Key(Qt::Key_Up);
    ASSERT_EQ(Stored("Note", kDiaryJob, kDiary), QStringList{note});
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(0, GridColumn("Note"))).center());
    ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()) && !window->DataSource()->IsNewRow(); }));
  }
  // Whether the grid shows `note` in its first row.
  bool Shows(const QString& note) const { return IsOpen() && window->Grid()->CellText(0, GridColumn("Note")) == note; }
  // The messages shown since the question of Delete, which the sink answers.
  QStringList SaidAfterTheQuestion() const {
    QStringList said;
    for (qsizetype shown = 1; shown < sink.messages.size(); ++shown) said << sink.messages[shown].text;
    return said;
  }
  static QString LogFile() { return QDir(vyPath::DataFolder()).filePath(QStringLiteral("log.qzl")); }
};

// Delete and Yes on a stored entry while another program holds the log
// file past the wait: one box, of the window's own (a read the hold keeps
// out is said as the file that cannot be read), names the file and whose
// program holds it; the entry stays in the grid and in the file, the keys
// go back to its cell, and Delete deletes it once the other lets go.  The
// read's case waits the whole wait a person's program waits, once.
TEST_F(LogEntryHeldTest, ADeletionAnotherProgramKeepsOutIsSaidInOneBoxAndTheEntryStays) {
  const QString note = QStringLiteral("Footings poured");
  ASSERT_NO_FATAL_FAILURE(StoreAndChooseEntry(note));
  const struct {
    vytest::Hold kind;
    bool realWait;
    bool saidAsUnread;  // the deletion's read is kept out: the file's own box
  } cases[] = {
      {vytest::Hold::Read, true, false},
      {vytest::Hold::Immediate, false, false},
      {vytest::Hold::Exclusive, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vytest::HoldWords(c.kind));
    const vytest::BusyWaitOf wait(c.realWait ? kVyioBusyWaitMs : 0);
    auto held = std::make_unique<vytest::OtherProcessHolds>(LogFile(), c.kind);
    ASSERT_TRUE(held->Holds());
    sink.messages.clear();
    sink.answers = {hqmAnswerYes};
    user::ModalSeen unread;
    if (c.saidAsUnread) user::AnswerNextModal(QStringLiteral("OK"), &unread);
    QElapsedTimer clock;
    clock.start();
    user::Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(user::WaitFor([&] { return unread.shown + SaidAfterTheQuestion().size() > 0; }))
        << "the refused deletion said nothing";
    const std::chrono::milliseconds took(clock.elapsed());
    ASSERT_TRUE(user::WaitForNoModal());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(sink.messages.first().text.contains(QStringLiteral("(QZ0002)"))) << sink.Said().toStdString();
    const QStringList said = c.saidAsUnread ? QStringList{unread.text} : SaidAfterTheQuestion();
    ASSERT_EQ(said.size() + (c.saidAsUnread ? SaidAfterTheQuestion().size() : 0), 1) << sink.Said().toStdString();
    EXPECT_TRUE(said.first().contains(LogFile()) && said.first().contains(held->HoldsIt()))
        << said.first().toStdString();
    if (!c.saidAsUnread) EXPECT_TRUE(said.first().startsWith(QStringLiteral("Entry Not Deleted"))) << said.first().toStdString();
    if (c.realWait) {
      EXPECT_GE(took, std::chrono::milliseconds(kVyioBusyWaitMs)) << "said before the wait was over";
      EXPECT_LT(took, std::chrono::milliseconds(2 * kVyioBusyWaitMs)) << "the deletion waited more than once";
    }
    EXPECT_TRUE(Shows(note));
    EXPECT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); })) << "the keys are not back in the row";
    held.reset();  // read as the other let go
    EXPECT_EQ(Stored("Note", kDiaryJob, kDiary), QStringList{note});
  }
  sink.messages.clear();
  sink.answers = {hqmAnswerYes};
  user::Key(Qt::Key_D, Qt::AltModifier);
  EXPECT_TRUE(user::WaitFor([this] { return Stored("Note", kDiaryJob, kDiary).isEmpty(); })) << sink.Said().toStdString();
  EXPECT_EQ(sink.messages.size(), 1) << sink.Said().toStdString();
}

// A row left while another program keeps its write out of a file it
// writes -- the log file, or the master file where the key factory takes a
// new entry's id -- is said in one box that names the file and whose
// program holds it (for the id, after the window's own words), and stays
// as typed to be saved again.
TEST_F(LogEntryHeldTest, ASaveAnotherProgramKeepsOutIsSaidInOneBoxNamingTheFileAndItsHolder) {
  const vytest::NoBusyWait noWait;
  const struct {
    const char* file;
    vytest::Hold kind;
    const char* startsWith;
  } cases[] = {
      {"log.qzl", vytest::Hold::Read, "Entry Not Saved"},
      {"master.qzm", vytest::Hold::Immediate,
       "Cannot save Site Diary entry because a record ID could not be generated."},
  };
  int typed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = QDir(vyPath::DataFolder()).filePath(QString::fromLatin1(c.file));
    const QString note = QStringLiteral("Entry %1").arg(++typed);
    ASSERT_NO_FATAL_FAILURE(TypeNewEntry(note));
    {
      const vytest::OtherProcessHolds held(file, c.kind);
      ASSERT_TRUE(held.Holds());
      sink.messages.clear();
      user::Key(Qt::Key_Up);
      ASSERT_TRUE(user::WaitFor([this] { return !sink.messages.isEmpty(); })) << "the refused save said nothing";
      ASSERT_EQ(sink.messages.size(), 1) << sink.Said().toStdString();
      const QString said = sink.messages.first().text;
      EXPECT_TRUE(said.startsWith(QString::fromLatin1(c.startsWith)) && said.contains(file) &&
                  said.contains(held.HoldsIt()))
          << said.toStdString();
      EXPECT_TRUE(window->DataSource()->IsNewRow() && window->DataSource()->IsRowChanged());
      EXPECT_FALSE(Stored("Note", kDiaryJob, kDiary).contains(note));
    }
    sink.messages.clear();
    user::Key(Qt::Key_Up);
    EXPECT_TRUE(user::WaitFor([&] { return Stored("Note", kDiaryJob, kDiary).contains(note); })) << sink.Said().toStdString();
  }
}

// The attachments of a stored entry written with OK while another
// program's read left open keeps their write out of the log file past the
// wait: a box over them says why, naming the file and whose program holds
// it, and they stay open with what was typed; OK writes them once the
// other lets go.
TEST_F(LogEntryHeldTest, AttachmentsAnotherProgramKeepsOutAreSaidAndStayAsTyped) {
  const vytest::NoBusyWait noWait;
  ASSERT_NO_FATAL_FAILURE(StoreAndChooseEntry(QStringLiteral("Footings poured")));
  const QString notes = QStringLiteral("Permit posted on site");
  auto held = std::make_unique<vytest::OtherProcessHolds>(LogFile(), vytest::Hold::Read);
  ASSERT_TRUE(held->Holds());
  const QString holdsIt = held->HoldsIt();
  user::ModalSeen refusal;
  QString kept;
  user::OnNextModal([&](QWidget* attachments) {
    user::Type(notes);  // the notes have the keys
    user::AnswerNextModal(QStringLiteral("OK"), &refusal);
    user::ClickButton(attachments, QStringLiteral("OK"));
    if (!attachments->isVisible()) return;
    kept = CWnd::FromHandle(attachments)->GetDlgItem(vyAttachmentsDlg::kNotesEdit)->GetWindowText();
    held.reset();
    user::ClickButton(attachments, QStringLiteral("OK"));
  });
  // The attachments column is the grid's first.
  user::Click(View()->viewport(), View()->visualRect(View()->model()->index(0, 0)).center());
  ASSERT_TRUE(user::WaitFor([&refusal] { return refusal.shown == 1; })) << "the refused write said nothing";
  ASSERT_TRUE(user::WaitForNoModal());
  EXPECT_TRUE(refusal.text.contains(LogFile()) && refusal.text.contains(holdsIt)) << refusal.text.toStdString();
  EXPECT_EQ(kept, notes) << "the attachments did not stay as typed";
  const vydmDataSource* rows = window->DataSource();
  EXPECT_EQ(rows->ColValue(rows->IndexForColumn(QStringLiteral("#ATTACH"))), vyBool(true).Format())
      << "not written once the other let go";
}

}  // namespace logentryheldtest
