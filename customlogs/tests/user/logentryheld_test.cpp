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
#include "testsupport/unansweredboxes.h"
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

// The hold kinds another program leaves on a file, each with the words a
// program says of it, and whether a case waits the whole wait a person's
// program waits (once a table).
struct HoldCase {
  vytest::Hold kind;
  bool realWait;
};
const HoldCase kHolds[] = {{vytest::Hold::Read, true}, {vytest::Hold::Immediate, false}, {vytest::Hold::Exclusive, false}};

// What a refusal's box says first: that the entry could not be `act`
// ("deleted", "written"), because `file` is busy and whose program holds
// it, reading or writing it as its hold does.
QString RefusedBecauseHeld(const QString& act, const QString& file, const vytest::OtherProcessHolds& held) {
  return QStringLiteral("The entry could not be %1: the data file \"%2\" is busy: %3; ").arg(act, file, held.HoldsIt());
}

// Delete and Yes on a stored entry while another program holds the log
// file past the wait -- its read left open, its BEGIN IMMEDIATE, its BEGIN
// EXCLUSIVE, which keeps out even the deletion's read: one box, "Entry Not
// Deleted", says first that the entry could not be deleted and why, naming
// the file and whose program holds it; the entry stays in the grid and in
// the file, the keys go back to its cell, and Delete deletes it once the
// other lets go.  The read's case waits the whole wait, once.
TEST_F(LogEntryHeldTest, ADeletionAnotherProgramKeepsOutIsSaidInOneBoxAndTheEntryStays) {
  const QString note = QStringLiteral("Footings poured");
  ASSERT_NO_FATAL_FAILURE(StoreAndChooseEntry(note));
  const user::UnansweredBoxes unanswered;  // a box of another's, which no step answers
  for (const HoldCase& c : kHolds) {
    SCOPED_TRACE(vytest::HoldWords(c.kind));
    const vytest::BusyWaitOf wait(c.realWait ? kVyioBusyWaitMs : 0);
    auto held = std::make_unique<vytest::OtherProcessHolds>(LogFile(), c.kind);
    ASSERT_TRUE(held->Holds());
    sink.messages.clear();
    sink.answers = {hqmAnswerYes};
    QElapsedTimer clock;
    clock.start();
    user::Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(user::WaitFor([&] { return sink.messages.size() > 1; }))
        << "the refused deletion said nothing in its box: " << unanswered.Texts().join(u'\n').toStdString();
    const std::chrono::milliseconds took(clock.elapsed());
    ASSERT_TRUE(user::WaitForNoModal());
    EXPECT_TRUE(sink.messages.first().text.contains(QStringLiteral("(QZ0002)"))) << sink.Said().toStdString();
    ASSERT_EQ(sink.messages.size(), 2) << sink.Said().toStdString();
    const hqmMessage& said = sink.messages.last();
    EXPECT_EQ(said.title, QStringLiteral("Entry Not Deleted"));
    EXPECT_TRUE(said.body.startsWith(RefusedBecauseHeld(QStringLiteral("deleted"), LogFile(), *held)))
        << said.body.toStdString();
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
// writes -- the log file under each kind of hold, or the master file, where
// the job's lock is taken and the key factory takes a new entry's id -- is
// said in one box that says first what was refused and why, naming the
// file and whose program holds it, and stays as typed to be saved again.
TEST_F(LogEntryHeldTest, ASaveAnotherProgramKeepsOutIsSaidInOneBoxNamingTheFileAndItsHolder) {
  const vytest::NoBusyWait noWait;
  const QString log = LogFile();
  const QString master = QDir(vyPath::DataFolder()).filePath(QStringLiteral("master.qzm"));
  const struct {
    const QString& file;
    vytest::Hold kind;
    bool noId;  // the key factory could take no id: its box, the window's own words first
  } cases[] = {
      {log, vytest::Hold::Read, false},      {log, vytest::Hold::Immediate, false},
      {log, vytest::Hold::Exclusive, false}, {master, vytest::Hold::Immediate, true},
      {master, vytest::Hold::Exclusive, false},
  };
  const user::UnansweredBoxes unanswered;  // a box of another's, which no step answers
  int typed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.file, QString::fromLatin1(vytest::HoldWords(c.kind))).toStdString());
    const QString note = QStringLiteral("Entry %1").arg(++typed);
    ASSERT_NO_FATAL_FAILURE(TypeNewEntry(note));
    {
      const vytest::OtherProcessHolds held(c.file, c.kind);
      ASSERT_TRUE(held.Holds());
      sink.messages.clear();
      user::Key(Qt::Key_Up);
      ASSERT_TRUE(user::WaitFor([this] { return !sink.messages.isEmpty(); }))
          << "the refused save said nothing in its box: " << unanswered.Texts().join(u'\n').toStdString();
      ASSERT_TRUE(user::WaitForNoModal());
      ASSERT_EQ(sink.messages.size(), 1) << sink.Said().toStdString();
      const hqmMessage& said = sink.messages.first();
      if (c.noId) {
        EXPECT_TRUE(said.text.startsWith(
            QStringLiteral("Cannot save Site Diary entry because a record ID could not be generated.")))
            << said.text.toStdString();
        EXPECT_EQ(said.text.count(c.file), 1) << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(held.HoldsIt())) << said.text.toStdString();
      } else {
        EXPECT_EQ(said.title, QStringLiteral("Entry Not Saved"));
        EXPECT_TRUE(said.body.startsWith(RefusedBecauseHeld(QStringLiteral("written"), c.file, held)))
            << said.body.toStdString();
      }
      EXPECT_TRUE(window->DataSource()->IsNewRow() && window->DataSource()->IsRowChanged());
      EXPECT_FALSE(Stored("Note", kDiaryJob, kDiary).contains(note));
    }
    sink.messages.clear();
    user::Key(Qt::Key_Up);
    EXPECT_TRUE(user::WaitFor([&] { return Stored("Note", kDiaryJob, kDiary).contains(note); })) << sink.Said().toStdString();
  }
}

// The attachments of a stored entry written with OK while another program
// holds the log file past the wait -- its read left open, its BEGIN
// IMMEDIATE, its BEGIN EXCLUSIVE, each taken once they are open: a box over
// them, "Attachments Not Saved", says first that they could not be saved
// and why, naming the file and whose program holds it, and they stay open
// with what was typed; OK writes them once the other lets go.
TEST_F(LogEntryHeldTest, AttachmentsAnotherProgramKeepsOutAreSaidAndStayAsTyped) {
  const vytest::NoBusyWait noWait;
  ASSERT_NO_FATAL_FAILURE(StoreAndChooseEntry(QStringLiteral("Footings poured")));
  for (const HoldCase& c : kHolds) {
    SCOPED_TRACE(vytest::HoldWords(c.kind));
    const QString notes = QStringLiteral("Permit posted on site, %1").arg(QString::fromLatin1(vytest::HoldWords(c.kind)));
    std::unique_ptr<vytest::OtherProcessHolds> held;
    QString holdsIt;
    user::ModalSeen refusal;
    QString kept;
    user::OnNextModal([&](QWidget* attachments) {
      user::Key(Qt::Key_A, Qt::ControlModifier);  // the notes have the keys
      user::Type(notes);
      held = std::make_unique<vytest::OtherProcessHolds>(LogFile(), c.kind);
      if (!held->Holds()) return;
      holdsIt = held->HoldsIt();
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
    EXPECT_EQ(refusal.title, QStringLiteral("Attachments Not Saved"));
    EXPECT_TRUE(refusal.text.startsWith(
        QStringLiteral("The attachments could not be saved: the data file \"%1\" is busy: %2; ").arg(LogFile(), holdsIt)))
        << refusal.text.toStdString();
    EXPECT_EQ(kept, notes) << "the attachments did not stay as typed";
    const vydmDataSource* rows = window->DataSource();
    EXPECT_EQ(rows->ColValue(rows->IndexForColumn(QStringLiteral("#ATTACH"))), vyBool(true).Format())
        << "not written once the other let go";
  }
}

}  // namespace logentryheldtest
