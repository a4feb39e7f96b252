// The record framework: records and key buffers, the cursor template with
// its shared I/O cursor, FetchRecord, the file and relation specifications.

#include "core/records/jobrecords.h"
#include "core/records/qzrelspecs.h"
#include "core/records/sectionrecords.h"
#include "qzcolumns.h"
#include "recordsfixture.h"
#include "vycommon/conditions.h"
#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"
#include "vycommon/xio.h"

#include <gtest/gtest.h>

namespace {

// Three jobs are stored in id order, which differs from their order by name: Bridge Deck is 30,
// Harbour Wall 10 and Mill Lofts 20. Job 10 has two contacts, job 20 one and job 30 none. The
// expected ids in the tests below rest on these rows.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Job jobs(folder_.File(), 0);
    for (auto [id, number, name] : {std::tuple{10, "J-10", "Harbour Wall"}, {20, "J-20", "Mill Lofts"},
                                    std::tuple{30, "J-30", "Bridge Deck"}}) {
      jobs.Initialize();
      jobs.Data().JID = id;
      jobs.Data().JNUM = number;
      jobs.Data().JNAME = name;
      ASSERT_EQ(jobs.Insert(nullptr), vyioStatus::Success);
    }
    JobContact contacts(folder_.File(), 0);
    for (auto [job, contact] : {std::pair{10, 1}, {10, 2}, {20, 1}}) {
      contacts.Initialize();
      contacts.Data().JCLJID = job;
      contacts.Data().JCLID = contact;
      // Job 10 with contact 1 becomes "C10-1".
      contacts.Data().JCLCNID = QString("C%1-%2").arg(job).arg(contact);
      ASSERT_EQ(contacts.Insert(nullptr), vyioStatus::Success);
    }
  }

  // The ids come in the order of the cursor's index. The walk moves the caller's own cursor and
  // leaves it at the end, so fetch again before updating through it. A read error ends the walk
  // just as the last record does.
  std::vector<long> JobIds(Job& cursor) {
    std::vector<long> ids;
    for (auto s = cursor.FetchFirst(false); s == vyioStatus::Success; s = cursor.FetchNext(false))
      ids.push_back(cursor.Data().JID);
    return ids;
  }

  MasterFolder folder_;
};

TEST_F(RecordsTest, RecordsStartEmptyAndKeyBuffersCarryOnlyTheKey) {
  JobData job;
  EXPECT_EQ(job.FileCode(), "QZM");
  EXPECT_EQ(job.TableID(), 1);
  EXPECT_EQ(job.IdColumns(), "JID");
  // The count and the two end columns fix the table's layout, so a column added to or removed from
  // JobData has to be matched here.
  EXPECT_EQ(job.Columns().size(), 37u);
  EXPECT_EQ(job.Columns().front().first, "JID");
  EXPECT_EQ(job.Columns().back().first, "JDUAL");
  EXPECT_EQ(job.JSTATUS.Enum(), JobData::JobStatusOpen);
  // Text and dates start as null, whereas the flag starts as false and the number as zero.
  EXPECT_TRUE(job.JNUM.IsNull() && job.JESTSDT.IsNull() && !job.JDUAL.Value() && job.JSIZE.Value() == 0);
  job.JSTATUS = JobData::JobStatusClosed;
  EXPECT_EQ(job.JSTATUS.Format(), "Closed");

  job.JID = 77;
  job.JNAME = "Quay";
  // The key takes only JID from the job and the new record takes only what the key holds, so 77
  // survives and the name does not. Braces are needed, since round brackets would declare a
  // function.
  const JobData fromKey{JobKeyData(job)};
  EXPECT_EQ(fromKey.JID.Value(), 77);
  EXPECT_TRUE(fromKey.JNAME.IsNull());
  // A custom-fields key can be made straight from a job: the job's JID becomes JCFID, on table 3.
  EXPECT_EQ(JobCFKeyData(job).JCFID.Value(), 77);
  EXPECT_EQ(JobCFKeyData(job).TableID(), 3);
  EXPECT_EQ(JobContactKeyData(vyNum<long>(4), vyNum<long>(9)).IdColumns(), "JCLJID;JCLID");
  EXPECT_EQ(JobSpecSectionKeyData(JobSpecSectionData()).Columns().size(), 2u);

  // A copy binds its own members.
  JobData copy(job);
  // Columns are looked up by name and returned as pointers to members. A copy that kept its
  // source's pointers would read and write the source's values, which is why the addresses are
  // compared and not just the contents.
  EXPECT_EQ(copy.Column("JNAME"), &copy.JNAME);
  EXPECT_EQ(copy.JNAME.Format(), "Quay");
  JobKeyData key(vyNum<long>(5));
  JobKeyData keyCopy(key);
  keyCopy.JID = 6;
  EXPECT_EQ(key.JID.Value(), 5);
  EXPECT_EQ(keyCopy.Column("JID"), &keyCopy.JID);
}

TEST_F(RecordsTest, CursorsReadAndWriteTheirBufferInIndexOrder) {
  // Index 1 finds a job by its number, so JNUM is the only column that needs filling before the
  // fetch.
  Job byNumber(folder_.File(), 1);
  byNumber.Data().JNUM = "J-20";
  ASSERT_EQ(byNumber.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(byNumber.Data().JID.Value(), 20);
  Job byName(folder_.File(), 6);
  // Index 6 runs by name: Bridge Deck, Harbour Wall, Mill Lofts.
  EXPECT_EQ(JobIds(byName), (std::vector<long>{30, 10, 20}));
  byName.Data().JNAME = "Harbour Wall";
  // JobIds left the cursor past the last record, so the job has to be fetched again to become the
  // one Update writes.
  ASSERT_EQ(byName.FetchEQ(false), vyioStatus::Success);
  byName.Data().JSTATUS = JobData::JobStatusClosed;
  ASSERT_EQ(byName.Update(nullptr), vyioStatus::Success);
  // A separate cursor reads the stored record, so the new status cannot simply come from the
  // buffer that was edited.
  Job check(folder_.File(), 0);
  check.Data().JID = 10;
  ASSERT_EQ(check.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(check.Data().JSTATUS.Format(), "Closed");
  EXPECT_EQ(check.TableID(), 1);
  EXPECT_EQ(check.IndexID(), 0);
  EXPECT_EQ(check.File().FileNum(), folder_.File().FileNum());
}

TEST_F(RecordsTest, CopiesShareTheIOCursorAndEachKeepsItsOwnBuffer) {
  // Held by pointer so that it can be destroyed halfway through, while its copy is still in use.
  auto original = std::make_unique<Job>(folder_.File(), 0);
  ASSERT_EQ(original->FetchFirst(false), vyioStatus::Success);
  Job copy(*original);
  EXPECT_EQ(copy.CursorPtr(), original->CursorPtr());
  EXPECT_EQ(copy.Data().JID.Value(), 10);
  ASSERT_EQ(copy.FetchNext(false), vyioStatus::Success);  // they move together
  EXPECT_EQ(copy.Data().JID.Value(), 20);
  EXPECT_EQ(original->Data().JID.Value(), 10);  // each has its own buffer
  // The shared position is already at 20 because the copy moved it, so the next record is 30, even
  // though this cursor's own buffer still held 10.
  ASSERT_EQ(original->FetchNext(false), vyioStatus::Success);
  EXPECT_EQ(original->Data().JID.Value(), 30);
  original.reset();  // the copy keeps the I/O cursor alive
  ASSERT_EQ(copy.FetchPrev(false), vyioStatus::Success);
  EXPECT_EQ(copy.Data().JID.Value(), 20);

  // Assignment takes the other's values and I/O cursor; the one held before
  // goes with its last cursor.
  Job other(folder_.File(), 6);
  // The last job by name is Mill Lofts, which is 20.
  ASSERT_EQ(other.FetchLast(false), vyioStatus::Success);
  copy = other;
  EXPECT_EQ(copy.Data().JID.Value(), 20);
  EXPECT_EQ(copy.IndexID(), 6);
  // The position came over along with the index: one step back by name from Mill Lofts is Harbour
  // Wall, while by id it would also be job 10, so IndexID above is what tells the two apart.
  ASSERT_EQ(copy.FetchPrev(false), vyioStatus::Success);
  EXPECT_EQ(copy.Data().JNAME.Format(), "Harbour Wall");
  const Job& itself = copy;
  // The copy may be the last holder of its I/O cursor, so assignment must not let go of the old
  // one before taking the new one.
  copy = itself;  // assigning a cursor to itself changes nothing
  EXPECT_EQ(copy.Data().JNAME.Format(), "Harbour Wall");
}

TEST_F(RecordsTest, EachCopyKeepsTheValuesAttachedToIt) {
  Job first(folder_.File(), 0);
  Job second(first);
  vyAlpha firstName;
  vyAlpha secondName;
  // An attached variable receives the column's value when its cursor fetches. Both variables must
  // outlive the fetches made through the cursors they are attached to.
  ASSERT_EQ(first.AttachColumn(qzColumn::JNAME, firstName), vyioStatus::Success);
  ASSERT_EQ(second.AttachColumn(qzColumn::JNAME, secondName), vyioStatus::Success);
  ASSERT_EQ(second.FetchFirst(false), vyioStatus::Success);  // the shared I/O cursor serves the second copy
  EXPECT_EQ(secondName.Format(), "Harbour Wall");
  // The shared position was at 10 after the second cursor's fetch, so this one reads 20. Only
  // firstName changes, because the I/O cursor now fills the bindings of the cursor that asked.
  ASSERT_EQ(first.FetchNext(false), vyioStatus::Success);  // and then the first, with its own binding
  EXPECT_EQ(firstName.Format(), "Mill Lofts");
  EXPECT_EQ(secondName.Format(), "Harbour Wall");
  Job third(first);  // a copy starts with its source's bindings
  // The inherited binding still points at firstName, so a fetch by the third cursor writes 30's
  // name into the variable attached to the first.
  ASSERT_EQ(third.FetchNext(false), vyioStatus::Success);
  EXPECT_EQ(firstName.Format(), "Bridge Deck");
}

TEST_F(RecordsTest, TakingTheIOCursorAwayLeavesACursorThatAnswers15) {
  Job job(folder_.File(), 0);
  // A cursor without an I/O cursor remains usable as an object: fetches and inserts return
  // FileNotOpen and queries give empty answers, with nothing dereferenced.
  job.SetIOCursor(nullptr);
  EXPECT_EQ(job.CursorPtr(), nullptr);
  EXPECT_EQ(job.FetchFirst(false), vyioStatus::FileNotOpen);
  EXPECT_EQ(job.Insert(nullptr), vyioStatus::FileNotOpen);
  EXPECT_FALSE(job.AttachmentsExist());
  EXPECT_FALSE(job.File().IsOpen());
  job.Initialize();
  // The new I/O cursor reads into this job's own buffer and uses index 1, so the job is found by
  // its number. The test hands it over and does not delete it.
  job.SetIOCursor(new qzCursorBase(&job.Data(), folder_.File(), QZM_JOB, 1));
  job.Data().JNUM = "J-30";
  ASSERT_EQ(job.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(job.Data().JID.Value(), 30);
}

TEST_F(RecordsTest, UpdateUsesTheCurrentRecordAndUnlockGivesUpOnlyTheCurrentLock) {
  Job mine(folder_.File(), 0);
  // With this mode set, the lock on 10 is kept when the cursor moves on to 20, as the refused
  // fetch of 10 below shows.
  mine.CursorPtr()->TableLockMode(1);
  ASSERT_EQ(mine.FetchFirst(true), vyioStatus::Success);
  ASSERT_EQ(mine.FetchNext(true), vyioStatus::Success);
  vyioDataFile second;
  ASSERT_EQ(second.Open(folder_.File().Path()), vyioStatus::Success);
  Job theirs(second, 0);
  ASSERT_EQ(mine.Unlock(), vyioStatus::Success);  // 20 only
  theirs.Data().JID = 20;
  EXPECT_EQ(theirs.FetchEQ(true), vyioStatus::Success);
  theirs.Data().JID = 10;
  // The refusal does not cost the other cursor its lock on 20, which is why the update below is
  // still turned away.
  EXPECT_EQ(theirs.FetchEQ(true), vyioStatus::RecordLocked);
  mine.Data().JDESC = "resurfaced";
  ASSERT_EQ(mine.Update(nullptr), vyioStatus::RecordLocked);  // 20 is theirs now
  theirs.Unlock();
  // The refused update left both the position and the edited buffer in place, so it can be tried
  // again without another fetch.
  ASSERT_EQ(mine.Update(nullptr), vyioStatus::Success);
}

TEST_F(RecordsTest, RelationsAndRecordFetchesFollowTheLockFlag) {
  Job jobs(folder_.File(), 0);
  JobContact contacts(folder_.File(), 0);
  jobs.Data().JID = 10;
  ASSERT_EQ(jobs.FetchEQ(false), vyioStatus::Success);
  std::vector<long> ids;
  // The job must be fetched first, since its I/O cursor supplies the id that the contacts are
  // matched on.
  for (auto s = contacts.FetchFirstOf(*jobs.CursorPtr(), JobToJCLRel, false); s == vyioStatus::Success;
       s = contacts.FetchNextOf(*jobs.CursorPtr(), JobToJCLRel, false))
    ids.push_back(contacts.Data().JCLID);
  EXPECT_EQ(ids, (std::vector<long>{1, 2}));
  // The loop above ran past the last contact, yet the contact cursor still holds job 10's id and
  // leads back to that job.
  ASSERT_EQ(jobs.FetchFirstOf(*contacts.CursorPtr(), JCLToJobRel, false), vyioStatus::Success);
  EXPECT_EQ(jobs.Data().JNAME.Format(), "Harbour Wall");
  EXPECT_TRUE(contacts.IsRelFromValid(*jobs.CursorPtr(), JobToJCLRel));
  // The answer depends on whether a record with that key is stored: 30 is, 31 is not.
  EXPECT_TRUE(jobs.IsDataValid(JobKeyData(vyNum<long>(30))));
  EXPECT_FALSE(jobs.IsDataValid(JobKeyData(vyNum<long>(31))));

  // A fetch of the next record of a record asked for with lock takes the lock.
  ccRecData byJob(QStringLiteral("QZM"), QZM_JOB_CONTACT);
  vyNum<long> jobId(10);
  // The record holds nothing but the job id, so it matches both contacts of job 10. It is given a
  // pointer to jobId, which therefore has to stay alive while byJob is used.
  byJob.AddColumn(qzColumn::JCLJID, &jobId);
  ASSERT_EQ(contacts.FetchFirstOf(byJob, false), vyioStatus::Success);
  // The first contact was fetched without a lock; the flag of this call alone decides that contact
  // 2 is locked.
  ASSERT_EQ(contacts.FetchNextOf(byJob, true), vyioStatus::Success);
  EXPECT_EQ(contacts.Data().JCLID.Value(), 2);
  vyioDataFile second;
  ASSERT_EQ(second.Open(folder_.File().Path()), vyioStatus::Success);
  JobContact theirs(second, 0);
  theirs.Data().JCLJID = 10;
  theirs.Data().JCLID = 2;
  EXPECT_EQ(theirs.FetchEQ(true), vyioStatus::RecordLocked);
}

TEST_F(RecordsTest, ConditionsJoinWithAndAndDetachAll) {
  Job jobs(folder_.File(), 0);
  xc_init_def setup;
  setup.fileNum = folder_.File().FileNum();
  setup.table = QZM_JOB;
  const short notTwenty = xc_init_conditions(setup, true);
  xc_put_conditions(notTwenty, vyioConditionList(QZM_JOB, qzColumn::JID, XC_NE, vyioValue::FromReal(20)));
  const short notThirty = xc_init_conditions(setup, true);
  xc_put_conditions(notThirty, vyioConditionList(QZM_JOB, qzColumn::JID, XC_NE, vyioValue::FromReal(30)));
  // Joined with And, "not 20" and "not 30" leave only 10. Joined with Or they would exclude
  // nothing, as each job differs from at least one of the two ids.
  ASSERT_EQ(jobs.AttachCondition(notTwenty, true, false), vyioStatus::Success);
  ASSERT_EQ(jobs.AttachCondition(notThirty, true, false), vyioStatus::Success);
  EXPECT_EQ(JobIds(jobs), (std::vector<long>{10}));
  // One call without a handle removes both conditions, and all three jobs are seen again.
  ASSERT_EQ(jobs.DetachCondition(), vyioStatus::Success);
  EXPECT_EQ(JobIds(jobs).size(), 3u);
  // The handles were made by this test and are ended by it, after the cursor has let go of them.
  xc_term_conditions(notTwenty, true);
  xc_term_conditions(notThirty, true);
}

TEST_F(RecordsTest, FetchRecordReadsByKeyOrExplainsWhyNot) {
  JobKeyData key(vyNum<long>(20));
  JobData job(key);
  // The edit shows later whether the fetch wrote into the record it was given, as the stored name
  // is Mill Lofts.
  job.JNAME = QStringLiteral("Renamed, not saved yet");
  auto found = qzCursorBase::FetchRecord(folder_.File(), job);
  EXPECT_EQ(found.Status(), vyioStatus::Success);
  EXPECT_TRUE(found.Errors().IsEmpty());
  // The caller's record is left as it was: its unsaved edit survives.
  EXPECT_EQ(job.JNAME.Format(), "Renamed, not saved yet");
  EXPECT_EQ(job.JID.Value(), 20);

  JobData missing{JobKeyData(vyNum<long>(99))};
  auto notFound = qzCursorBase::FetchRecord(folder_.File(), missing);
  EXPECT_EQ(notFound.Status(), vyioStatus::NotFound);
  // Fatal, because the first error is read by index below.
  ASSERT_EQ(notFound.Errors().Count(), 1u);
  EXPECT_EQ(notFound.Errors()[0].Number(), 699);
  EXPECT_EQ(notFound.Errors()[0].GetLevel(), ccError::Error);
  EXPECT_EQ(notFound.Errors()[0].Text(), "Could not read JOB");
  EXPECT_TRUE(notFound.Errors()[0].Text2().isEmpty());
}

TEST_F(RecordsTest, TheMasterFileHoldsTheDeclaredTablesAndTheRelationsJoinRealColumns) {
  const auto& dictionary = folder_.File().OpenFile()->Dictionary();
  for (short table : {QZM_JOB, QZM_JOB_CONTACT, QZM_JOB_CUSTOM_FIELDS, QZM_SPEC_SECTION, QZM_KEY_FACTORY,
                      QZM_JOB_SPEC_SECTION, QZM_PROGRAM_LOCK})
    EXPECT_NE(dictionary.Table(table), nullptr) << table;
  // The result for the JSTATUS column is passed on to look up item 3, whose text must be the one
  // that JobStatusClosed formats to.
  const short status = xio_num(folder_.File().FileNum(), 2, QZM_JOB, qzColumn::JSTATUS);
  QString code, text;
  ASSERT_EQ(xio_get_item_alpha(folder_.File().FileNum(), status, 3, code, text), vyioStatus::Success);
  EXPECT_EQ(text, "Closed");

  for (const ccRelSpec* relation :
       {&JobToJCLRel, &JCLToJobRel, &RFIToSpecSectionRel, &SpecSectionToRFIRel, &SubmittalToSpecSectionRel}) {
    // Both ends of each relation are checked, as either could name a column its table does not
    // have.
    for (auto [file, table, column] : {std::tuple{relation->FromFile(), relation->FromTable(), relation->FromColumn()},
                                       std::tuple{relation->ToFile(), relation->ToTable(), relation->ToColumn()}}) {
      // The dictionary describes the master file only, so an end that lies in another file is
      // passed over.
      if (file != "QZM") continue;
      const vyioTableInfo* info = dictionary.Table(table);
      // The table must exist before its columns can be looked up through the pointer.
      ASSERT_NE(info, nullptr);
      // A position of 0 is valid, being the first column; a negative one means the table has no
      // such column, and its name is then printed.
      EXPECT_GE(info->Position(column), 0) << column.toStdString();
    }
  }
  EXPECT_EQ(QZD.Code(), "QZD");
  EXPECT_EQ(QZM.SecondNumber(), 1301);
  EXPECT_EQ(QZL.SecondNumber(), 0);
  EXPECT_TRUE(folder_.File().Path().endsWith("/master.qzm"));
  vyioDataFile documents;
  // Only the file's code is given here, and the file name follows from it: QZD leads to
  // document.qzd.
  EXPECT_EQ(documents.OpenOrCreatePrenamed(QZD.Code()), vyioStatus::Success);
  EXPECT_TRUE(documents.Path().endsWith("/document.qzd"));
}

}  // namespace
