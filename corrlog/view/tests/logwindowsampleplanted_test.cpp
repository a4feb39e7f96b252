// What a member of the group puts at the journal of a data file the
// sample company's log reads or writes as it saves an entry, typed in the
// log's grid or in the entry form: the save says in a box what stands where
// and keeps the entry as typed, the program goes on, and the entry saves
// once the name is clear.
#include "samplelog.h"

#include "corrlog/view/CorrLogEntryDetailsDlg.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/hangbound.h"
#include "testsupport/plantedsaves.h"
#include "testsupport/plantings.h"
#include "testsupport/readiness.h"
#include "vydm/datasource.h"
#include "vydm/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace logwindowsampleplantedtest {

using namespace logtest;
namespace user = vytest::user;

const QString kSubjectColumn = QStringLiteral("Subject");

// The subjects of the entries stored in the company's document file.
QStringList StoredSubjects(const QString& folder) {
  QStringList subjects;
  sqlite3* db = nullptr;
  const QByteArray file = QDir(folder).filePath(QStringLiteral("document.qzd")).toUtf8();
  if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT CLSUBJ FROM CORRLOG", -1, &rows, nullptr) == SQLITE_OK) {
      while (sqlite3_step(rows) == SQLITE_ROW)
        subjects << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
    }
    sqlite3_finalize(rows);
  }
  sqlite3_close(db);
  return subjects;
}

// The data files of the company that a new entry's save may meet, and
// whether it surely does.
std::vector<vytest::PlantedFile> FilesOfASave(const QString& folder) {
  const auto in = [&folder](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
  return {{in("document.qzd")},
          // A new entry's id is made in the master file.  A hard link at its
          // journal is said as a file that cannot be written, not by its name.
          {in("master.qzm"), true, "a hard link"},
          // The key factory opens the master file anew only at times.
          {in("groups.vyio"), false},
          // The address book, job-cost and view files are read for the lists
          // of the fields, not by a save.
          {in("addressbook.vab"), false},
          {in("jobcost.jcm"), false},
          {in("views.qzv"), false}};
}

// An entry typed in the log's grid of J-100 and saved by leaving its row.
vytest::RowSaver GridRowSaver(const LogWindowUser& log, const QString& folder) {
  return {[&log](const QString& text) {
            log.Press(QStringLiteral("New"));
            ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
            user::Type(QStringLiteral("03/02/2026"));
            user::Key(Qt::Key_Return);
            ASSERT_TRUE(log.PickFromList(QStringLiteral("Ben Okafor")));  // From, which the save looks up
            user::Key(Qt::Key_Tab);
            user::Key(Qt::Key_Tab);  // past To
            user::Type(text);
          },
          [] { user::Key(Qt::Key_Up); },
          [&log](const QString& text) {
            const vydmDataSource* rows = log.GridWindow() ? log.GridWindow()->DataSource() : nullptr;
            return rows && rows->IsNewRow() && rows->IsRowChanged() &&
                   rows->NewValueAsString(rows->IndexForColumn(kSubjectColumn)) == text;
          },
          [folder](const QString& text) { return StoredSubjects(folder).contains(text); }};
}

TEST_F(SampleCompanyLog, AnEntrySavesOnceWhatAMemberPutAtAJournalIsGone) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QString folder = host_->DataFolder();
  vytest::SaveThroughEachPlanting(FilesOfASave(folder), GridRowSaver(log, folder));
}

// A copy of a data file the save reads or writes put in its place (a
// member's, a restore from a backup) while the log is open: the entry is
// saved into the file now at the name, without a box.
TEST_F(SampleCompanyLog, AnEntrySavesIntoADataFileReplacedWhileTheLogIsOpen) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QString folder = host_->DataFolder();
  vytest::SaveAfterEachReplace(FilesOfASave(folder), GridRowSaver(log, folder));
}

// Another program writing a data file the save reads or writes, held past
// the wait: a box that says which file is busy and why, the entry kept as
// typed, and saved once the other lets go.
TEST_F(SampleCompanyLog, AnEntrySavesOnceAnotherProgramsWriteOfAFileItReadsIsDone) {
  const vytest::NoBusyWait noWait;
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QString folder = host_->DataFolder();
  vytest::SaveWhileEachFileIsHeld(FilesOfASave(folder), GridRowSaver(log, folder));
}

// Another program's BEGIN IMMEDIATE on the master file, where the entry's id
// is made, held past the wait at its real length: the key factory's tries
// of the id wait one wait in all before the box (they waited the whole
// wait each, 200 times), the entry is kept as typed, and it is saved once
// the other lets go.
TEST_F(SampleCompanyLog, AnEntrysSaveWaitsForAMasterFileAnotherProgramWritesOneWaitInAll) {
  const vytest::RealBusyWait realWait;
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QString folder = host_->DataFolder();
  const vytest::PlantedFile master = FilesOfASave(folder)[1];
  vytest::SaveWhileAFileIsHeldPastTheWholeWait(master, GridRowSaver(log, folder), vytest::Hold::Immediate,
                                               std::chrono::milliseconds(kVyioBusyWaitMs));
}

// The entry form of the desktop's task, which comes back with what was
// entered after a save it could not make, each of its windows answered
// as it comes up: the form filled and OK pressed with something in the
// way; the box; the form again, OK pressed once it is gone.
class EntryFormThroughAPlanting {
 public:
  EntryFormThroughAPlanting(const vytest::InTheWay& obstacle, QString subject)
      : obstacle_(obstacle), subject_(std::move(subject)) {
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Act(); });
    poll_.start();
  }
  // Whether the form came back with the entry as typed after the boxes.
  bool CameBack() const { return cameBack_; }
  bool KeptTheEntry() const { return kept_; }
  const QStringList& Said() const { return said_; }

 private:
  static constexpr int kPollMs = 50;
  static QWidget* Field(QWidget* form, UINT id) { return CWnd::FromHandle(form)->GetDlgItem(id)->GetSafeHwnd(); }

  // Each window is acted on from a call of its own, so that the watch goes
  // on while the act waits in the windows it opens (a timer's call is not
  // made again while it runs).
  void Act() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !modal->isActiveWindow() || modal == seen_) return;
    seen_ = modal;
    const QPointer<QWidget> window(modal);
    QTimer::singleShot(0, &poll_, [this, window] {
      if (!window || !window->isVisible()) return;
      if (auto* box = qobject_cast<QMessageBox*>(window.data())) {
        said_ << box->windowTitle() + QStringLiteral(": ") + box->text();
        // The question of a form cancelled: its entry is let go.
        const auto buttons = box->findChildren<QAbstractButton*>();
        const bool question = std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* button) {
          return button->isVisible() && button->text().remove(u'&') == QStringLiteral("Yes");
        });
        user::ClickButton(box, question ? QStringLiteral("Yes") : QStringLiteral("OK"));
      } else if (window->windowTitle() == QStringLiteral("Correspondence Log - Entry Form")) {
        Fill(window);
      } else {
        user::ClickButton(window, QStringLiteral("OK"));  // the notice that the entry was logged
      }
    });
  }
  void Fill(QWidget* form) {
    if (!planted_) {
      user::Type(QStringLiteral("J-100"));  // the job field has the keys
      user::Key(Qt::Key_Tab);
      user::Click(Field(form, entryform::kSubject));
      user::Type(subject_);
      planted_ = obstacle_.put();
      EXPECT_TRUE(planted_) << obstacle_.what;
    } else if (!cameBack_) {
      cameBack_ = true;
      kept_ = CWnd::FromHandle(Field(form, entryform::kSubject))->GetWindowText() == subject_;
      EXPECT_TRUE(obstacle_.clear()) << obstacle_.what;
    } else {
      // Back once more: the save does not go through, and the form is let go.
      ADD_FAILURE() << "the form came back again: " << said_.join(u'\n').toStdString();
      user::ClickButton(form, QStringLiteral("Cancel"));
      return;
    }
    user::ClickButton(form, QStringLiteral("OK"));
  }

  const vytest::InTheWay& obstacle_;
  const QString subject_;
  const user::ArmedWatch armed_;  // the windows that come up are this one's to answer
  QTimer poll_;
  QPointer<QWidget> seen_;
  bool planted_ = false;
  bool cameBack_ = false;
  bool kept_ = false;
  QStringList said_;
};

// The entry form's save with each of `obstacles` in its way, in turn.
void SaveFromTheFormThroughEach(vytest::DesktopSession& host,
                                const std::vector<std::pair<vytest::PlantedFile, vytest::InTheWay>>& obstacles) {
  const QString folder = host.DataFolder();
  int entries = 0;
  for (const auto& [file, obstacle] : obstacles) {
    SCOPED_TRACE(obstacle.what);
    const vytest::HangBound bound("the entry form with " + obstacle.what);
    const QString subject = QStringLiteral("Entry %1").arg(++entries);
    {
      EntryFormThroughAPlanting form(obstacle, subject);
      ASSERT_TRUE(host.ChooseTask(QStringLiteral("Correspondence Log Entry Details")));
      ASSERT_TRUE(user::WaitForNoModal());
      if (!form.CameBack()) {
        EXPECT_TRUE(form.Said().isEmpty()) << form.Said().join(u'\n').toStdString();
        EXPECT_FALSE(file.surelyMet) << "saved, though " << obstacle.what;
        (void)obstacle.clear();
      } else {
        ASSERT_FALSE(form.Said().isEmpty()) << "the form came back without a word";
        EXPECT_TRUE(obstacle.named(form.Said().front())) << form.Said().join(u'\n').toStdString();
        EXPECT_TRUE(form.KeptTheEntry()) << "the form came back without what was typed";
      }
    }
    EXPECT_TRUE(user::WaitFor([&] { return StoredSubjects(folder).contains(subject); }))
        << "not saved once it was gone";
    obstacle.untouched();
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(SampleCompanyLog, TheEntryFormSavesOnceWhatAMemberPutAtAJournalIsGone) {
  const vytest::ThirdMembersFile hers = vytest::MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  std::vector<std::pair<vytest::PlantedFile, vytest::InTheWay>> obstacles;
  for (const vytest::PlantedFile& file : FilesOfASave(host_->DataFolder())) {
    const QString journal = QFileInfo(file.path).canonicalFilePath() + QStringLiteral("-journal");
    for (const vytest::Planting& planting : vytest::kPlantings)
      obstacles.emplace_back(file, vytest::PlantingAt(journal, file, planting, hers));
  }
  SaveFromTheFormThroughEach(*host_, obstacles);
}

TEST_F(SampleCompanyLog, TheEntryFormSavesOnceAnotherProgramsWriteOfAFileItReadsIsDone) {
  const vytest::NoBusyWait noWait;
  std::vector<std::pair<vytest::PlantedFile, vytest::InTheWay>> obstacles;
  for (const vytest::PlantedFile& file : FilesOfASave(host_->DataFolder()))
    obstacles.emplace_back(file, vytest::HoldOf(file));
  SaveFromTheFormThroughEach(*host_, obstacles);
}

// A copy of a data file the form's save reads or writes put in its place (a
// member's, a restore from a backup) while the form is open, the log open
// beside it (which keeps the files open): the entry is saved into the file
// now at the name, without a box.
TEST_F(SampleCompanyLog, TheEntryFormSavesIntoADataFileReplacedWhileItIsOpen) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  SaveFromTheFormThroughEach(*host_, vytest::CopiesPutAt(FilesOfASave(host_->DataFolder())));
}

// Delete and Yes on an entry while another program holds the document file
// past the wait -- its read left open, its BEGIN IMMEDIATE, its BEGIN
// EXCLUSIVE, which keeps out even the read that finds the entry's row: one
// box, "Entry Not Deleted", says first that the entry could not be deleted
// and then why, naming the file and whose program holds it; the entry
// stays in the grid and in the file, the keys go back to the grid, and
// Delete deletes it once the other lets go.  The read's case waits the
// whole wait a person's program waits, once.
TEST_F(SampleCompanyLog, ADeletionAnotherProgramKeepsOutIsSaidInOneBoxAndTheEntryStays) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QString folder = host_->DataFolder();
  const QString subject = QStringLiteral("Footings poured");
  ASSERT_NO_FATAL_FAILURE(TypeEntry(log, QStringLiteral("03/02/2026"), subject));
  const QString document = QDir(folder).filePath(QStringLiteral("document.qzd"));
  const struct {
    vytest::Hold kind;
    bool realWait;
  } cases[] = {{vytest::Hold::Read, true}, {vytest::Hold::Immediate, false}, {vytest::Hold::Exclusive, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(vytest::HoldWords(c.kind));
    const vytest::BusyWaitOf wait(c.realWait ? kVyioBusyWaitMs : 0);
    auto held = std::make_unique<vytest::OtherProcessHolds>(document, c.kind);
    ASSERT_TRUE(held->Holds());
    log.ClickCell(log.RowOf(subject), kSubjectColumn);
    user::ModalSeen refusal;
    user::OnNextModal([&refusal](QWidget* question) {
      user::AnswerNextModal(QStringLiteral("OK"), &refusal);
      user::ClickButton(question, QStringLiteral("Yes"));
    });
    QElapsedTimer clock;
    clock.start();
    log.Press(QStringLiteral("Delete"));
    ASSERT_TRUE(user::WaitFor([&refusal] { return refusal.shown == 1; }, 30000)) << "the refused deletion said nothing";
    const std::chrono::milliseconds took(clock.elapsed());
    ASSERT_TRUE(user::WaitForNoModal()) << "a second box came";
    EXPECT_EQ(refusal.title, QStringLiteral("Entry Not Deleted"));
    EXPECT_TRUE(refusal.text.startsWith(
        QStringLiteral("The Correspondence Log entry could not be deleted.  The data file \"%1\" is busy: %2; ")
            .arg(document, held->HoldsIt())))
        << refusal.text.toStdString();
    if (c.realWait) {
      EXPECT_GE(took, std::chrono::milliseconds(kVyioBusyWaitMs)) << "said before the wait was over";
      EXPECT_LT(took, std::chrono::milliseconds(2 * kVyioBusyWaitMs)) << "the deletion waited more than once";
    }
    EXPECT_TRUE(log.Subjects().contains(subject));
    EXPECT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); })) << "the keys are not back in the grid";
    held.reset();  // read as the other let go
    EXPECT_TRUE(StoredSubjects(folder).contains(subject));
  }
  (void)log.Delete(subject, QString());
  EXPECT_TRUE(user::WaitFor([&] { return !StoredSubjects(folder).contains(subject); }));
}

// A stored entry changed in the grid and left while another program holds
// the document file past the wait -- its read left open, its BEGIN
// IMMEDIATE, its BEGIN EXCLUSIVE, which keeps out even the read that finds
// the entry's row: one box, captioned as the window's error boxes are, says
// first that the entry could not be saved and then why, naming the file and
// whose program holds it; the change is kept as typed, and saved once the
// other lets go.
TEST_F(SampleCompanyLog, ASaveAnotherProgramKeepsOutSaysFirstWhatWasRefusedAndWhy) {
  const vytest::NoBusyWait noWait;
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QString folder = host_->DataFolder();
  const QString document = QDir(folder).filePath(QStringLiteral("document.qzd"));
  QString subject = QStringLiteral("Footings poured");
  ASSERT_NO_FATAL_FAILURE(TypeEntry(log, QStringLiteral("03/02/2026"), subject));
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate, vytest::Hold::Exclusive}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    log.ClickCell(log.RowOf(subject), kSubjectColumn);
    ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
    user::Type(QStringLiteral(" again"));
    const vydmDataSource* rows = log.GridWindow()->DataSource();
    const auto typed = [rows] { return rows->NewValueAsString(rows->IndexForColumn(kSubjectColumn)); };
    const QString changed = typed();
    ASSERT_TRUE(changed.endsWith(QStringLiteral(" again"))) << changed.toStdString();
    {
      const vytest::OtherProcessHolds held(document, kind);
      ASSERT_TRUE(held.Holds());
      user::ModalSeen box;
      user::AnswerNextModal(QStringLiteral("OK"), &box);
      user::Key(Qt::Key_Down);  // leaves the row
      ASSERT_TRUE(user::WaitFor([&box] { return box.shown == 1; })) << "the refused save said nothing";
      ASSERT_TRUE(user::WaitForNoModal()) << "a second box came";
      EXPECT_EQ(box.title, QStringLiteral("Corvell"));
      EXPECT_TRUE(box.text.startsWith(
          QStringLiteral("Unable to save Correspondence Log entry.  The data file \"%1\" is busy: %2; ")
              .arg(document, held.HoldsIt())))
          << box.text.toStdString();
      EXPECT_TRUE(rows->IsRowChanged() && typed() == changed) << "the change is not kept as typed";
    }
    EXPECT_TRUE(StoredSubjects(folder).contains(subject));  // read as the other let go
    user::Key(Qt::Key_Down);
    EXPECT_TRUE(user::WaitFor([&] { return StoredSubjects(folder).contains(changed); })) << "not saved once let go";
    subject = changed;
  }
}

// A new entry whose id the key factory cannot take, another program holding
// the master file past the wait: the box says why once, naming the file
// and whose program holds it, and the entry is kept as typed.
TEST_F(SampleCompanyLog, ANewEntryWithoutAnIdSaysWhyOnce) {
  const vytest::NoBusyWait noWait;
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QString folder = host_->DataFolder();
  const vytest::RowSaver row = GridRowSaver(log, folder);
  const QString subject = QStringLiteral("Entry without an id");
  ASSERT_NO_FATAL_FAILURE(row.type(subject));
  const QString master = QDir(folder).filePath(QStringLiteral("master.qzm"));
  {
    const vytest::OtherProcessHolds held(master, vytest::Hold::Immediate);
    ASSERT_TRUE(held.Holds());
    user::ModalSeen box;
    user::AnswerNextModal(QStringLiteral("OK"), &box);
    row.save();
    ASSERT_TRUE(user::WaitFor([&box] { return box.shown == 1; })) << "the refused save said nothing";
    ASSERT_TRUE(user::WaitForNoModal()) << "a second box came";
    EXPECT_EQ(box.text.count(master), 1) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(held.HoldsIt())) << box.text.toStdString();
    EXPECT_TRUE(row.keeps(subject));
  }
  row.save();
  EXPECT_TRUE(user::WaitFor([&] { return row.stored(subject); }));
}

}  // namespace logwindowsampleplantedtest
