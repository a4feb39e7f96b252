// A job's entries in the entry window in the order of their entry ids'
// numbers, however many digits the ids have (the ids are stored as text):
// each entry a person types and saves with Down stays the grid's last entry,
// directly above the new row and in view, and Up from the new row reaches
// it; the window opened again shows the job's entries in that order, and its
// print lists them so.
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/tests/user/logentryuser.h"
#include "print/printprocess.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/pdftools.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QDir>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace user = vytest::user;

// A namespace of its own: the unity build puts other tests' files beside this one.
namespace logentryorder {

const QString kDiary = QStringLiteral("Site Diary");
constexpr long kTheJob = 1;  // 101234, the job typed into
constexpr long kOtherJob = 2;

// Entries already in the file, the key factory's last id, and how many
// entries a person then types into job 101234 (their ids follow that one).
struct IdRun {
  const char* name;
  std::vector<long> written;       // entries of job 101234, by id
  std::vector<long> writtenOther;  // entries of job 101300, by id
  long lastId;                     // 0: no id made yet
  int typed;
};

void PrintTo(const IdRun& run, std::ostream* os) { *os << run.name; }

const IdRun kIdRuns[] = {
    {"TwelveEntriesTypedIntoAnEmptyJob", {}, {}, 0, 12},
    {"From99To100AfterEntriesOfOneToThreeDigits", {3, 40, 96}, {5, 97}, 97, 4},
    {"From999To1000AfterEntriesOfOneToFourDigits", {7, 60, 500, 996}, {1, 997}, 997, 4},
};

// One entry of the job: its id and its Note.
struct Shown {
  long id;
  QString note;
};

class LogEntryOrderTest : public customlogtest::LogEntryUserTest, public ::testing::WithParamInterface<IdRun> {
 public:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeSiteDiary();
    const IdRun& run = GetParam();
    for (long id : run.written) WriteEntry(kTheJob, id);
    for (long id : run.writtenOther) WriteEntry(kOtherJob, id);
    if (run.lastId > 0) {
      const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(
          QStringLiteral("[QZM.keyfactory]\nKFNAME | KFID\nQZ Document | %1\n").arg(run.lastId));
      ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
    }
    OpenAndChooseTheJob(kDiary, QSize(900, 420));
  }

  // An entry written straight into the file, as an earlier session saved it.
  void WriteEntry(long job, long id) {
    const QString note = QStringLiteral("written %1").arg(id);
    customlogtest::AddEntry(kDiary, note, id, job);
    if (job == kTheJob) entries.push_back({id, note});
  }
  // The job's entries in the order of their ids' numbers.
  QStringList Expected() const {
    std::vector<Shown> sorted = entries;
    std::sort(sorted.begin(), sorted.end(), [](const Shown& a, const Shown& b) { return a.id < b.id; });
    QStringList notes;
    for (const Shown& entry : sorted) notes << entry.note;
    return notes;
  }

  int NoteColumn() const { return GridColumn("Note"); }
  QString NoteAt(int row) const { return window->Grid()->CellText(row, NoteColumn()); }
  // The grid's rows that lie in view, above the new row, top to bottom.
  QStringList NotesInView() const {
    QStringList notes;
    const QRect port = View()->viewport()->rect();
    for (int row = 0; row + 1 < View()->model()->rowCount(); ++row) {
      if (port.contains(View()->visualRect(View()->model()->index(row, NoteColumn())))) notes << NoteAt(row);
    }
    return notes;
  }
  bool OnTheNewRow() const {
    return InGrid(user::FocusWidget()) && window->DataSource()->IsNewRow() && !window->DataSource()->IsRowChanged();
  }

  // The grid shows, in view, the last of the job's entries in their order,
  // the last one directly above the new row.
  void ExpectTheLastEntriesInViewAboveTheNewRow(const std::string& when) const {
    SCOPED_TRACE(when);
    ASSERT_TRUE(OnTheNewRow());
    const QStringList expected = Expected();
    const QStringList inView = NotesInView();
    ASSERT_FALSE(inView.isEmpty());
    EXPECT_EQ(inView, expected.mid(expected.size() - inView.size()));
    EXPECT_EQ(NoteAt(View()->model()->rowCount() - 2), expected.last()) << "the row above the new row";
    EXPECT_EQ(inView.last(), expected.last());
  }

  // Prints the grid into a file of the data folder with the Print button;
  // the lines of the PDF that show entries.
  QStringList PrintedEntries() {
    const QString pdf = QDir(vyPath::DataFolder()).filePath(QStringLiteral("site diary.pdf"));
    {
      xhPdfFileDestination destination(pdf);
      xhScopedPrintDestination scope(destination);
      user::Click(window->PrintButton()->GetSafeHwnd());
      QWidget* shown = frame->GetSafeHwnd();
      EXPECT_TRUE(user::WaitFor([shown] { return shown->isEnabled(); })) << "the print ended";
    }
    QStringList lines;
    for (const QString& line : vytest::PdfText(pdf).value_or(QString()).split(u'\n')) {
      const QString simple = line.simplified();
      if (simple.startsWith(QStringLiteral("typed ")) || simple.startsWith(QStringLiteral("written "))) lines << simple;
    }
    return lines;
  }

  std::vector<Shown> entries;
};

TEST_P(LogEntryOrderTest, EachEntryTypedStaysLastInViewAndTheJobsEntriesKeepTheOrderOfTheirIds) {
  const IdRun& run = GetParam();
  for (int typed = 1; typed <= run.typed; ++typed) {
    const QString note = QStringLiteral("typed %1").arg(typed);
    SCOPED_TRACE(note.toStdString());
    ASSERT_TRUE(user::WaitFor([this] { return OnTheNewRow(); }));
    ASSERT_EQ(window->Grid()->ActiveColumn(), NoteColumn());
    user::Type(note);
    user::Key(Qt::Key_Down);
    entries.push_back({run.lastId + typed, note});
    ASSERT_TRUE(user::WaitFor([this] { return OnTheNewRow(); })) << "saved, on a new row";
    ASSERT_EQ(Stored("Note", kTheJob, kDiary), Expected());
    ExpectTheLastEntriesInViewAboveTheNewRow("saved with Down");
    // Up from the new row reaches the entry just saved, Down goes back.
    user::Key(Qt::Key_Up);
    ASSERT_TRUE(user::WaitFor([this] { return !window->DataSource()->IsNewRow(); }));
    EXPECT_EQ(NoteAt(window->DataSource()->FocusRow()), note) << "Up from the new row";
    user::Key(Qt::Key_Down);
  }
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-entries-by-id.png"));

  // Opened again: the same entries in the same order; Up from the new row
  // walks them back, one by one, to the first.
  CloseWindow();
  OpenAndChooseTheJob(kDiary, QSize(900, 420));
  ASSERT_TRUE(user::WaitFor([this] { return OnTheNewRow(); }));
  ExpectTheLastEntriesInViewAboveTheNewRow("opened again");
  QStringList walked;
  for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
    user::Key(Qt::Key_Up);
    ASSERT_TRUE(user::WaitFor([this] { return !window->DataSource()->IsNewRow(); }));
    walked.prepend(NoteAt(window->DataSource()->FocusRow()));
  }
  EXPECT_EQ(walked, Expected()) << "walked up from the new row";

  // The print lists them in the same order.
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  EXPECT_EQ(PrintedEntries(), Expected());
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ids, LogEntryOrderTest, ::testing::ValuesIn(kIdRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace logentryorder
