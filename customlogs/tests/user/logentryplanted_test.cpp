// What a member of the group puts at the name of the log file's journal
// while another member's entry window is open (a named pipe, a socket, a
// folder, a link, a hard link to a third member's file): choosing a job and
// saving a row never waits and never ends the program, and nothing is
// written through it.  The window says in a box what stands where, the
// typed row stays as it was typed, and once the name is clear the same row
// is saved.
#include "customlogs/filemanager.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/hangbound.h"
#include "testsupport/plantings.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace user = vytest::user;

// Named, as the files of a unity build share their anonymous namespace.
namespace logentryplantedtest {

const QString kDiary = QStringLiteral("Site Diary");
constexpr long kFirstJob = 1;
constexpr long kSecondJob = 2;

class LogEntryPlantedTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeSiteDiary();
    OpenAndChooseTheJob(kDiary, QSize(900, 420));
  }

  void ChooseJob(const QString& number) {
    user::Click(JobEdit());
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Type(number);
    user::Key(Qt::Key_Tab);
  }
  // The row being typed, unsaved, still holds `note`.
  bool KeepsTheTypedRow(const QString& note) const {
    const vydmDataSource* rows = window->DataSource();
    return rows->IsNewRow() && rows->IsRowChanged() && rows->NewValueAsString(rows->IndexForColumn(
                                                           window->Grid()->ColumnDataLabel(GridColumn("Note")))) == note;
  }
};

TEST_F(LogEntryPlantedTest, WhatAMemberPutsAtTheJournalIsSaidInABoxAndTheTypedRowStaysUntilItIsGone) {
  const vytest::ThirdMembersFile hers = vytest::MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  // A first save leaves the journal, the first writer's, beside the file.
  TypeNewEntry(QStringLiteral("Footings poured"));
  user::Key(Qt::Key_Down);
  ASSERT_EQ(Stored("Note", kFirstJob, kDiary), QStringList{"Footings poured"});
  const QString journal = QFileInfo(FileManager::DataFilePath()).canonicalFilePath() + QStringLiteral("-journal");
  ASSERT_TRUE(QFileInfo(journal).isFile());
  int saved = 0;
  for (const vytest::Planting& planting : vytest::kPlantings) {
    SCOPED_TRACE(planting.what);
    // An open or a read of what stands there would wait for ever, and so
    // would a box that no step answers.
    const vytest::HangBound bound(std::string("the entry window with ") + planting.what + " at the journal");
    const vytest::user::UnansweredBoxes unanswered;
    const QString job = saved % 2 == 0 ? QStringLiteral("101300") : QStringLiteral("101234");
    const long jobId = saved % 2 == 0 ? kSecondJob : kFirstJob;
    ASSERT_TRUE(vytest::PlantAt(journal, planting, hers));

    // A job chosen reads its rows: a box over the window says what stands
    // where, and the window goes on.
    user::ModalSeen seen;
    user::AnswerNextModal(Qt::Key_Return, &seen,
                          saved == 0 ? QStringLiteral("customlog-journal-planted.png") : QString());
    ChooseJob(job);
    ASSERT_TRUE(user::WaitFor([&seen] { return seen.shown == 1; })) << "no box said the rows cannot be read";
    EXPECT_EQ(seen.title, QStringLiteral("Cannot Open Data File"));
    EXPECT_TRUE(seen.text.contains(QStringLiteral("\"%1\"").arg(journal)) && seen.text.contains(planting.what))
        << seen.text.toStdString();
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(window->JobNumber(), job);

    // A row typed and left is refused with what stands where, and stays.
    const QString note = QStringLiteral("Entry %1").arg(++saved);
    ASSERT_NO_FATAL_FAILURE(TypeNewEntry(note));
    sink.messages.clear();
    user::Key(Qt::Key_Up);
    ASSERT_TRUE(user::WaitFor([this] { return !sink.messages.isEmpty(); })) << "the refused save said nothing";
    EXPECT_TRUE(sink.messages.first().text.startsWith(QStringLiteral("Entry Not Saved")) &&
                sink.messages.first().text.contains(QStringLiteral("\"%1\"").arg(journal)) &&
                sink.messages.first().text.contains(planting.what))
        << sink.messages.first().text.toStdString();
    EXPECT_TRUE(KeepsTheTypedRow(note));
    EXPECT_EQ(vytest::ContentOf(hers.path), hers.content) << "written through";

    // Once the name is clear the same row is saved.
    ASSERT_TRUE(vytest::ClearPlanting(journal));
    user::Key(Qt::Key_Up);
    EXPECT_TRUE(user::WaitFor([&] { return Stored("Note", jobId, kDiary).contains(note); }))
        << Stored("Note", jobId, kDiary).join(", ").toStdString();
    EXPECT_TRUE(unanswered.Texts().isEmpty()) << unanswered.Texts().join(u'\n').toStdString();
  }
  EXPECT_EQ(vytest::ContentOf(hers.path), hers.content);
}

}  // namespace logentryplantedtest
