// Notes, file links and attachments of a record; header records.

#include "testfiles.h"
#include "vycommon/attachments.h"
#include "vycommon/header.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vytestfiles;

namespace {

// Each test starts with two opens of one file: file_, whose cursor stands on record 1 (Ann), and
// other_, which plays a second user. Record 2 serves the tests that move on from record 1. folder_
// is declared first, so it is destroyed after both opens of the file.
class AttachmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(other_.OpenPrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file_, {{1, "Ann", "Oslo", 30}, {2, "Bob", "Bergen", 25}}), vyioStatus::Success);
    // The cursor is built here because it needs the file to be open. Index 0 is keyed by ID, so
    // id_ = 1 makes FetchEQ load Ann.
    cursor_ = std::make_unique<vyioCursor>(file_, kPeople, 0);
    id_ = 1;
    cursor_->AttachColumn("ID", id_);
    ASSERT_EQ(cursor_->FetchEQ(), vyioStatus::Success);
  }

  DataFolder folder_;
  vyioDataFile file_;
  vyioDataFile other_;
  std::unique_ptr<vyioCursor> cursor_;
  vyNum<long> id_;
};

TEST_F(AttachmentTest, NotesAreMissingUntilWrittenAndGoWithTheirRecord) {
  vyioNotes notes(*cursor_);
  EXPECT_EQ(notes.Fetch(false), vyioStatus::NotFound);
  EXPECT_TRUE(notes.Text().isEmpty());
  EXPECT_FALSE(cursor_->AttachmentsExist());
  ASSERT_EQ(notes.Fetch(true), vyioStatus::Success);  // locked, empty, ready to be written
  notes.SetText("Called twice.\nNo answer.");
  ASSERT_EQ(notes.Write(), vyioStatus::Success);
  EXPECT_TRUE(cursor_->AttachmentsExist());

  // The file-level form reads the notes of the record positioned last.
  vyioNotes again(file_, kPeople);
  ASSERT_EQ(again.Fetch(false), vyioStatus::Success);
  EXPECT_EQ(again.Text(), "Called twice.\nNo answer.");

  // Empty notes remove them; deleting the record removes its notes.
  again.SetText(QString());
  ASSERT_EQ(again.Write(), vyioStatus::Success);
  EXPECT_EQ(vyioNotes(*cursor_).Fetch(false), vyioStatus::NotFound);
  notes.SetText("Back again");
  ASSERT_EQ(notes.Write(), vyioStatus::Success);
  ASSERT_EQ(cursor_->Delete(), vyioStatus::Success);
  // The notes object outlives its record; the write must report that instead of storing notes that
  // belong to nothing.
  EXPECT_EQ(notes.Write(), vyioStatus::NotFound);
  id_ = 2;
  ASSERT_EQ(cursor_->FetchEQ(), vyioStatus::Success);
  EXPECT_EQ(vyioNotes(*cursor_).Fetch(false), vyioStatus::NotFound);
}

TEST_F(AttachmentTest, NotesOfARecordLockedByAnotherUserCannotBeLockedOrWritten) {
  vyioCursor theirs(other_, kPeople, 0);
  vyNum<long> id(1);
  theirs.AttachColumn("ID", id);
  ASSERT_EQ(theirs.FetchEQ(true), vyioStatus::Success);
  vyioNotes notes(*cursor_);
  // A fetch with lock needs the record's own lock, which theirs holds: notes and record share one
  // lock.
  EXPECT_EQ(notes.Fetch(true), vyioStatus::RecordLocked);
  notes.SetText("mine");
  // No lock was gained above, so Write has to try for it itself and is refused in the same way.
  EXPECT_EQ(notes.Write(), vyioStatus::RecordLocked);
  EXPECT_EQ(notes.Fetch(false), vyioStatus::NotFound);  // reading is never held up
  theirs.Unlock();
  EXPECT_EQ(notes.Write(), vyioStatus::Success);
  // The lock of a fetch with lock lasts until the write.
  vyioNotes held(*cursor_);
  ASSERT_EQ(held.Fetch(true), vyioStatus::Success);
  EXPECT_EQ(theirs.FetchEQ(true), vyioStatus::RecordLocked);
  ASSERT_EQ(held.Write(), vyioStatus::Success);
  EXPECT_EQ(theirs.FetchEQ(true), vyioStatus::Success);
}

// A record read without notes or links answers "none" without asking the
// file again only until something is written: notes and links written
// through another open of the file, or read again after another user wrote
// them, are found.
TEST_F(AttachmentTest, NotesAndLinksWrittenAfterTheRecordWasReadAreFound) {
  vyioCursor theirs(other_, kPeople, 0);
  vyNum<long> id(1);
  theirs.AttachColumn("ID", id);
  ASSERT_EQ(theirs.FetchEQ(), vyioStatus::Success);
  // Both reads find nothing, which sets up the remembered answer that the write through other_
  // must overturn.
  EXPECT_EQ(vyioNotes(*cursor_).Fetch(false), vyioStatus::NotFound);
  EXPECT_EQ(vyioFileLinks(*cursor_).Fetch(false), vyioStatus::NotFound);

  vyioAttachments written(theirs);
  ASSERT_EQ(written.Fetch(true), vyioStatus::Success);
  written.Notes().SetText("Sent by courier.");
  written.FileLinks().Append("plans/floor1.pdf", "");
  ASSERT_EQ(written.Write(), vyioStatus::Success);
  vyioNotes notes(*cursor_);
  // cursor_ has not fetched again since it learned that there were no notes: the write through the
  // other open must be enough to make it ask anew.
  ASSERT_EQ(notes.Fetch(false), vyioStatus::Success);
  EXPECT_EQ(notes.Text(), "Sent by courier.");
  vyioFileLinks links(*cursor_);
  ASSERT_EQ(links.Fetch(false), vyioStatus::Success);
  EXPECT_EQ(links.LinkName(1), "plans/floor1.pdf");

  // Another user's notes of record 2, read with the record afterwards.
  id_ = 2;
  ASSERT_EQ(cursor_->FetchEQ(), vyioStatus::Success);
  EXPECT_EQ(vyioNotes(*cursor_).Fetch(false), vyioStatus::NotFound);
  // A separate SQLite connection plays another user here: it writes the notes row directly,
  // without passing through either open of the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder_.FilePath().toUtf8().constData(), &db), SQLITE_OK);
  // The SELECT takes "_vyrow" from the record with ID 2, so the test need not know its row number.
  const QByteArray sql = "INSERT INTO vyio_notes(tnum, rowref, text) SELECT " + QByteArray::number(kPeople) +
                         ", \"_vyrow\", 'Left a message.' FROM PEOPLE WHERE ID = 2";
  const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
  // Closed before the result is checked, since a failed ASSERT returns from the test at once.
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK);
  // Unlike the case above, the record is fetched again before its notes are asked for, because
  // this write went past the file's open objects.
  ASSERT_EQ(cursor_->FetchEQ(), vyioStatus::Success);
  vyioNotes theirNotes(*cursor_);
  ASSERT_EQ(theirNotes.Fetch(false), vyioStatus::Success);
  EXPECT_EQ(theirNotes.Text(), "Left a message.");
}

TEST_F(AttachmentTest, FileLinksKeepTheirOrderAndExtraData) {
  vyioFileLinks links(*cursor_);
  EXPECT_EQ(links.Fetch(false), vyioStatus::NotFound);
  links.Append("C:\\plans\\floor1.pdf", "rev A");
  links.Append("\\\\server\\share\\photo.jpg", "");
  ASSERT_EQ(links.Write(), vyioStatus::Success);

  vyioFileLinks read(*cursor_);
  ASSERT_EQ(read.Fetch(false), vyioStatus::Success);
  ASSERT_EQ(read.NumLinks(), 2);
  EXPECT_EQ(read.LinkName(1), "C:\\plans\\floor1.pdf");
  EXPECT_EQ(read.LinkExtraData(1), "rev A");
  EXPECT_EQ(read.LinkName(2), "\\\\server\\share\\photo.jpg");
  // Links are numbered from 1, so with two links 0 and 3 lie just outside and must give an empty
  // name.
  EXPECT_TRUE(read.LinkName(0).isEmpty());
  EXPECT_TRUE(read.LinkName(3).isEmpty());
  read.Clear();
  // Writing an emptied list removes the stored links, so the first object gets NotFound again, as
  // before anything was written.
  ASSERT_EQ(read.Write(), vyioStatus::Success);
  EXPECT_EQ(links.Fetch(false), vyioStatus::NotFound);
}

TEST_F(AttachmentTest, AttachmentsWriteNotesAndLinksTogether) {
  vyioAttachments attachments(*cursor_);
  EXPECT_EQ(attachments.Fetch(false), vyioStatus::NotFound);
  EXPECT_TRUE(attachments.IsEmpty());
  attachments.Notes().SetText("see drawing");
  attachments.FileLinks().Append("drawing.dwg", "A1");
  ASSERT_EQ(attachments.Write(), vyioStatus::Success);

  vyioAttachments read(file_, kPeople);
  ASSERT_EQ(read.Fetch(false), vyioStatus::Success);
  EXPECT_EQ(read.Notes().Text(), "see drawing");
  ASSERT_EQ(read.FileLinks().NumLinks(), 1);
  EXPECT_EQ(read.FileLinks().LinkExtraData(1), "A1");

  // Tied to no file or table, the object still holds its text; the failed write must leave that
  // text in place.
  vyioAttachments loose(0, 0);
  loose.Notes().SetText("held in memory");
  EXPECT_EQ(loose.Write(), vyioStatus::Failed);
  EXPECT_FALSE(loose.IsEmpty());
}

TEST_F(AttachmentTest, HeadersReadEmptyUntilWrittenAndLockLikeRecords) {
  vyText company;
  vyBool flag;
  vyDate since;
  vyioHeader header(file_, 1);
  header.AttachColumn("SCOMP", company);
  header.AttachColumn("SFLAG", flag);
  header.AttachColumn("SSINCE", since);
  company = "stale";
  // Header 1 was never written, but unlike missing notes this is Success: the bound columns are
  // cleared, so "stale" must not survive.
  ASSERT_EQ(header.Get(false), vyioStatus::Success);
  EXPECT_TRUE(company.IsNull());
  EXPECT_TRUE(since.IsNull());

  ASSERT_EQ(header.Get(true), vyioStatus::Success);
  vyText theirCompany;
  vyioHeader theirs(other_, 1);
  theirs.AttachColumn("SCOMP", theirCompany);
  EXPECT_EQ(theirs.Get(true), vyioStatus::RecordLocked);
  // Update is refused just as Get(true) is, so a header locked by one user cannot be overwritten
  // by another who never asked for the lock.
  EXPECT_EQ(theirs.Update(), vyioStatus::RecordLocked);
  company = "Brick & Beam Ltd";
  flag = true;
  since = vyDate(3, 1, 2020);
  ASSERT_EQ(header.Update(), vyioStatus::Success);
  EXPECT_TRUE(header.IsLocked());  // the lock of Get(true) is kept until Unlock
  // A read without lock succeeds while header still holds its lock, and it sees what Update
  // stored.
  ASSERT_EQ(theirs.Get(false), vyioStatus::Success);
  EXPECT_EQ(theirCompany.Format(), "Brick & Beam Ltd");
  header.Unlock();
  EXPECT_EQ(theirs.Get(true), vyioStatus::Success);

  vyioHeader second(file_, 2);  // another header number is another record
  vyText other;
  second.AttachColumn("SCOMP", other);
  ASSERT_EQ(second.Get(false), vyioStatus::Success);
  EXPECT_TRUE(other.IsNull());
}

}  // namespace
