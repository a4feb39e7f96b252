// The log window's entry grid over a real data folder: its columns, the
// filter it hands the entry container and when it says nothing matched, its
// sorts either way, a new row's job and entry type, deleting, the entry's
// rules as messages, and Quick Launch of a missing file.
#include "logfolder.h"

#include "com/bstr.h"
#include "core/contacts/qzcontactdbxmlcombo.h"
#include "corrlog/view/CLDataSource.h"
#include "corrlog/view/EntryGrid.h"
#include "vydm/grid.h"

#include <QDir>
#include <QWidget>

namespace {

using namespace logtest;
using sharedtest::ErrorText;

class EntryGrid : public LogFolder {
 protected:
  void SetUp() override {
    LogFolder::SetUp();
    // A fatal failure in the base's SetUp returns only from that function, so it is checked here;
    // without the check the host would be set up over a half-prepared data folder.
    if (HasFatalFailure()) return;
    host.resize(900, 300);
    host.show();
    hostWnd.Attach(&host);
  }
  void TearDown() override {
    // The grid was created as a child of hostWnd, so it goes first. The wrapper is then detached
    // while the widget still lives, and the base comes last because it drops the message sink and
    // the caches.
    grid.reset();
    hostWnd.Detach();
    LogFolder::TearDown();
  }

  // The grid over the job's entries (a plain listing).
  void Open(long job, bool deleteAllowed = true) {
    // Assigning builds the new grid before the old one is destroyed, so a test that opens the grid
    // more than once resets the pointer itself in between.
    grid = std::make_unique<CCLEntryGrid>(deleteAllowed, task);
    ASSERT_EQ(S_OK, grid->Create(&hostWnd, 1700)) << ErrorText();
    grid->GetWindow()->GetSafeHwnd()->setGeometry(0, 0, 880, 280);
    // The callback writes into the fixture through this, which holds because TearDown destroys the
    // grid before the fixture goes.
    grid->SetJobLostCallback([this] { ++jobsLost; });
    ASSERT_EQ(S_OK, grid->ApplyFilter(job, QString(), CComVariant(), QString(), false)) << ErrorText();
  }
  CCLDataSource& Source() const { return *grid->DataSource(); }
  // The index belongs to the data source, which also has columns the window does not show, such as
  // JobID and ID. Literal numbers passed to the window, such as 7 for Subject, count the window's
  // own columns instead.
  int Column(const char* id) const { return Source().IndexForColumn(QString::fromLatin1(id)); }
  // The subjects of the stored rows of the window, in order.
  QStringList Subjects() const {
    QStringList subjects;
    for (int row = 0; row < Source().NumRows(); ++row) {
      // A row still being added is not a stored one. It is the focus row whenever IsNewRow holds,
      // so comparing with FocusRow leaves out that row and no other.
      if (Source().IsNewRow() && row == Source().FocusRow()) continue;
      subjects << Source().RowValue(row, Column("Subject"));
    }
    return subjects;
  }

  // Members are destroyed in reverse order, so the widget outlives both the wrapper attached to it
  // and the grid created inside it.
  QWidget host;
  CWnd hostWnd;
  std::unique_ptr<CCLEntryGrid> grid;
  int jobsLost = 0;
};

// The later entry is saved first, so a listing in order of saving would give Roof samples before
// Bricks and fail. The entry of the other job shows that the job limits the rows.
TEST_F(EntryGrid, ShowsTheJobsEntriesUnderItsColumnsAndStartsOnANewRow) {
  (void)SavedEntry(kHarbour, "Roof samples", 46001.0);
  (void)SavedEntry(kHarbour, "Bricks", 46000.0);
  (void)SavedEntry(kTunnel, "Tunnel lining");
  Open(kHarbour);
  vydmGridWnd* window = grid->GetWindow();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(static_cast<int>(CCLEntryGrid::kGridId), window->GetDlgCtrlID());
  QStringList data;
  for (int column = 0; column < window->NumColumns(); ++column) data << window->ColumnDataLabel(column);
  // The position in this list is the column number the window takes below: 0 is Quick Launch, 4 is
  // FromXML, 7 is Subject and 9 is DueBy.
  EXPECT_EQ((QStringList{"FileLinksExist", "Date", "Time", "FileName", "FromXML", "ToXML", "CcXML", "Subject", "Status",
                         "DueBy", "Urgency", "CompletedOn", "Resolution", "Type", "SentVia", "Comments",
                         "SpecSection", "AttachmentsExist"}),
            data);
  EXPECT_EQ(static_cast<int>(CCLEntryGrid::kQuickLaunch), window->ColumnControl(0)->GetDlgCtrlID());
  EXPECT_NE(nullptr, dynamic_cast<qzBmpCheckBoxBtn*>(window->ColumnControl(0)));
  EXPECT_EQ(QStringLiteral("Subject"), window->ColumnLabel(7));
  // Ten of the eighteen columns are live; the others, such as Time and Urgency, exist in the
  // window without being among them.
  EXPECT_EQ((QStringList{"FileLinksExist", "Date", "FromXML", "ToXML", "Subject", "Status", "DueBy", "SentVia",
                         "Comments", "AttachmentsExist"}),
            window->GetLiveColumnLabels());
  EXPECT_EQ(QStringLiteral("Corvell\\Correspondence Log\\CLEntryGrid"), window->RegistryKey());
  // The plain listing: the job's entries by date, then the new row, where
  // the first cell after Quick Launch is active.
  EXPECT_EQ((QStringList{"Bricks", "Roof samples"}), Subjects());
  EXPECT_TRUE(grid->IsNewRow());
  EXPECT_EQ(QStringLiteral("Date"), window->ActiveColumnId());
  // SavedEntry puts kOwner into From, and the cell is expected to show the name of the contact
  // that the folder's address book holds.
  EXPECT_EQ(QStringLiteral("Harbour Owner"), window->CellText(0, 4));
  EXPECT_EQ(QString(), window->CellText(0, 9)) << "no due date";
  EXPECT_TRUE(grid->IsPlainListing());
  EXPECT_TRUE(sink.messages.isEmpty());
  EXPECT_TRUE(window->IsWindowEnabled());
  EXPECT_TRUE(vytest::SaveScreenshot(&host, QStringLiteral("EntryGrid.png")));
  // A column's list button shows only with its field, at the right of its cell.
  auto* from = dynamic_cast<TwoButtonXMLCombo*>(window->ColumnControl(4));
  ASSERT_NE(nullptr, from);
  QWidget* button = from->ListButton()->GetSafeHwnd();
  EXPECT_TRUE(button->isHidden());
  // Making the cell active is what brings the button out, and moving to another cell hides it
  // again.
  ASSERT_TRUE(window->SetActiveCell(QStringLiteral("FromXML")));
  EXPECT_FALSE(button->isHidden());
  EXPECT_EQ(from->GetSafeHwnd()->parentWidget(), button->parentWidget());
  // QRect::right() is the last pixel inside the field, so a field at 100 with a width of 50 ends
  // at 149 and the button must start at 150. The two numbers compare only because both widgets
  // have the same parent, as checked just before.
  EXPECT_EQ(from->GetSafeHwnd()->geometry().right() + 1, button->geometry().left());
  ASSERT_TRUE(window->SetActiveCell(QStringLiteral("Date")));
  EXPECT_TRUE(button->isHidden());
}

TEST_F(EntryGrid, SaysNothingMatchedOnlyForAUsersSearch) {
  (void)SavedEntry(kHarbour, "Roof samples");
  (void)SavedEntry(kHarbour, "50% deposit");
  Open(kTunnel);
  EXPECT_TRUE(sink.Ids().isEmpty()) << "a job without entries is no search";
  EXPECT_TRUE(grid->IsNewRow());

  struct Search {
    const char* name;
    long job;
    const char* column;
    CComVariant value;
    bool userSearch;
    QStringList subjects;
    bool noMatches;
  };
  // The outer per-cent signs stand for other text around the words. In the escaped case the inner
  // sign, marked by the #ESC# after it, belongs to the subject looked for. The last two cases both
  // find nothing and differ in userSearch, so they show that an empty result alone gives no
  // message.
  const Search searches[] = {
      {"the job's entries", kHarbour, nullptr, CComVariant(), false, {"Roof samples", "50% deposit"}, false},
      {"a text held", kHarbour, "Subject", CComVariant("%roof%"), true, {"Roof samples"}, false},
      {"an escaped per-cent", kHarbour, "Subject", CComVariant("%50%#ESC#%"), true, {"50% deposit"}, false},
      {"nothing matched", kHarbour, "Subject", CComVariant("%slate%"), true, {}, true},
      {"nothing, but no user's search", kHarbour, "Subject", CComVariant("%slab%"), false, {}, false},
  };
  for (const Search& search : searches) {
    // Clearing here keeps a message of an earlier search from being counted for this one.
    sink.messages.clear();
    const QString column = search.column ? QString::fromLatin1(search.column) : QString();
    ASSERT_EQ(S_OK, grid->ApplyFilter(search.job, column, search.value, QString(), search.userSearch)) << search.name;
    EXPECT_EQ(search.subjects, Subjects()) << search.name;
    EXPECT_EQ(search.noMatches ? QList<UINT>{1714} : QList<UINT>{}, sink.Ids()) << search.name;
    // The flag decides this, not the filter: the search for slab limits the subjects and still
    // counts as a plain listing.
    EXPECT_EQ(!search.userSearch, grid->IsPlainListing()) << search.name;
  }
  // No job: the grid cannot be used.
  ASSERT_EQ(S_OK, grid->ApplyFilter(0, QString(), CComVariant(), QString(), false));
  EXPECT_FALSE(grid->GetWindow()->IsWindowEnabled());
}

// The dates rise in the order of saving, so the listing starts as Cladding, Awnings, Bricks. That
// differs from both subject orders, and neither can pass without a real sort.
TEST_F(EntryGrid, AHeadingSortsByItsColumnOneWayThenTheOther) {
  (void)SavedEntry(kHarbour, "Cladding", 46000.0);
  (void)SavedEntry(kHarbour, "Awnings", 46001.0);
  (void)SavedEntry(kHarbour, "Bricks", 46002.0);
  Open(kHarbour);
  vydmGridWnd* window = grid->GetWindow();
  const int subject = 7;
  window->ClickHeading(subject);
  (void)Source().MoveToTop();
  EXPECT_EQ((QStringList{"Awnings", "Bricks", "Cladding"}), Subjects());
  EXPECT_EQ(QStringLiteral("Subject"), Source().GetSortColumn());
  EXPECT_TRUE(Source().GetSortAscending());
  // The sort alone ends the plain listing, as Open applied no search of the user's.
  EXPECT_FALSE(grid->IsPlainListing());
  // A second click on the heading that already sorts turns the direction round.
  window->ClickHeading(subject);
  (void)Source().MoveToTop();
  EXPECT_EQ((QStringList{"Cladding", "Bricks", "Awnings"}), Subjects());
  EXPECT_FALSE(Source().GetSortAscending());
  EXPECT_TRUE(window->IsWindowEnabled());
}

TEST_F(EntryGrid, ANewRowGetsTheJobAndIsSavedAsAnEntryOfTheLogWindow) {
  Open(kHarbour);
  grid->NewEntry();
  ASSERT_TRUE(grid->IsNewRow());
  EXPECT_EQ(QString::number(kHarbour), Source().NewValueAsString(Column("JobID")));
  // NewEntry fills in JobID as a new value. If that counted as a change, a row the user never
  // touched would look like one with unsaved work.
  EXPECT_FALSE(grid->IsRowChanged()) << "the job alone is no change";
  Source().SetNewValue(Column("Subject"), QStringLiteral("Site visit notes"));
  // ValidateRow does the saving: after it the row is no longer new and its ID can be read from the
  // source.
  ASSERT_TRUE(grid->ValidateRow()) << ErrorText();
  EXPECT_FALSE(grid->IsNewRow());
  const long id = Source().RowValue(Source().FocusRow(), Column("ID")).toLong();
  ASSERT_GT(id, 0);
  CComPtr<ICorrLogEntry> saved = LoadedEntry(id);
  ASSERT_TRUE(saved);
  LONG type = 0;
  LONG job = 0;
  EXPECT_EQ(S_OK, saved->get_EntryType(&type));
  EXPECT_EQ(S_OK, saved->get_JobID(&job));
  // The test never sets an entry type, so the 1 must have been supplied on the way from the new
  // row to the saved entry.
  EXPECT_EQ(1, type);
  EXPECT_EQ(kHarbour, job);

  // A cell edited in the grid reaches the file: a fresh process reads it.
  Source().SetNewValue(Column("Subject"), QStringLiteral("Site visit minutes"));
  ASSERT_TRUE(grid->ValidateRow()) << ErrorText();
  EXPECT_TRUE(PeerReads(id).contains(QStringLiteral("Subject=Site visit minutes")));
}

TEST_F(EntryGrid, DeletingAsksFirstAndANewRowIsOnlyDropped) {
  (void)SavedEntry(kHarbour, "Roof samples");
  Open(kHarbour);
  grid->NewEntry();
  Source().SetNewValue(Column("Subject"), QStringLiteral("Never kept"));
  // The sink hands its scripted answers to the questions asked. After No, both the new row and its
  // edit must still be there.
  sink.answers = {hqmAnswerNo};
  EXPECT_FALSE(grid->DeleteEntry());
  EXPECT_TRUE(grid->IsNewRow());
  EXPECT_TRUE(grid->IsRowChanged());
  sink.answers = {hqmAnswerYes};
  EXPECT_TRUE(grid->DeleteEntry());
  EXPECT_FALSE(grid->IsRowChanged());
  // One question for each of the two calls: the row was never saved, yet dropping its edit is
  // confirmed as well.
  EXPECT_EQ((QList<UINT>{1713, 1713}), sink.Ids());

  // A saved row: its confirmation comes from the source's before-delete.
  (void)Source().MoveToTop();
  ASSERT_EQ((QStringList{"Roof samples"}), Subjects());
  sink.messages.clear();
  // Two answers for two calls: the first DeleteEntry is refused and leaves the row for the second
  // to delete.
  sink.answers = {hqmAnswerNo, hqmAnswerYes};
  EXPECT_FALSE(grid->DeleteEntry());
  EXPECT_TRUE(grid->DeleteEntry());
  EXPECT_EQ((QList<UINT>{1713, 1713}), sink.Ids());
  // Going to the other job and back lists the harbour entries afresh, so the empty result does not
  // rest on the rows the grid held before.
  ASSERT_EQ(S_OK, grid->ApplyFilter(kTunnel, QString(), CComVariant(), QString(), false));
  ASSERT_EQ(S_OK, grid->ApplyFilter(kHarbour, QString(), CComVariant(), QString(), false));
  EXPECT_TRUE(Subjects().isEmpty());
}

TEST_F(EntryGrid, AnEntrysRulesBecomeTheLogsMessages) {
  struct Refused {
    const char* column;
    QString value;
    UINT message;
    bool jobLost;
  };
  const Refused cases[] = {
      {"JobID", QStringLiteral("999"), 8000, true},
      {"FromXML", QString::fromLatin1(kGhost), 8001, false},
  };
  // Each case gets a grid of its own, reset at the end of the pass, so neither a lost job nor a
  // kept edit reaches the next case.
  for (const Refused& refused : cases) {
    Open(kHarbour);
    jobsLost = 0;
    sink.messages.clear();
    grid->NewEntry();
    Source().SetNewValue(Column("Subject"), QStringLiteral("Refused"));
    // In the first case this replaces the kHarbour that NewEntry had filled in; in the second the
    // job stays and only the contact is refused.
    Source().SetNewValue(Column(refused.column), refused.value);
    EXPECT_FALSE(grid->ValidateRow()) << refused.column;
    ASSERT_EQ(QList<UINT>{refused.message}, sink.Ids()) << refused.column;
    EXPECT_EQ(refused.jobLost ? 1 : 0, jobsLost) << refused.column;
    // A lost job leaves the grid at job 0, the value with which ApplyFilter disables the window.
    EXPECT_EQ(refused.jobLost ? 0L : kHarbour, grid->CurrentJob()) << refused.column;
    // The job's loss drops the row's changes; a lost contact keeps them.
    EXPECT_EQ(!refused.jobLost, grid->IsRowChanged()) << refused.column;
    grid.reset();
  }
}

TEST_F(EntryGrid, QuickLaunchOfAMissingFileSaysItIsNotFound) {
  // The path lies in the test's own folder, where nothing creates the drawing, so the file is
  // missing on every machine.
  const QString missing = QDir(Folder()).filePath(QStringLiteral("drawings/A-404.pdf"));
  (void)SavedEntry(kHarbour, "Drawing issued", 46000.0, missing);
  Open(kHarbour);
  (void)Source().MoveToTop();
  ASSERT_EQ((QStringList{"Drawing issued"}), Subjects());
  // This text is awaited as a message box raised while the lambda runs, not as a numbered message
  // in the sink.
  const QStringList boxes = BoxesDuring([&] { grid->QuickLaunch(); });
  ASSERT_EQ(1, boxes.size());
  EXPECT_EQ(QStringLiteral("File not found: ") + missing, boxes[0]);
}

}  // namespace
