// The dictionary calls and the record-level calls by file number.

#include "testfiles.h"
#include "vycommon/rightsfile.h"
#include "vycommon/xio.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace vytestfiles;

namespace {

// Fixture with two opens of the same "TST" file: file_ does the main work, and other_ plays a
// second session, so a test can check what one open sees while the other holds a record.
class XioTest : public ::testing::Test {
 protected:
  // file_ opens first because its call may create the file, while other_ uses the plain open. A
  // failed ASSERT here keeps the test body from running, so no test works with a fileNum_ of 0.
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(other_.OpenPrenamed("TST"), vyioStatus::Success);
    fileNum_ = file_.FileNum();
  }

  // Gives 0 when the table has no such field, so a misspelt name shows up only as a failure of the
  // call that receives the number.
  short Field(const char* name, short table = kItems) { return xio_num(fileNum_, 2, table, name); }

  x_value_def Number(double n) {
    x_value_def value;
    value.number = n;
    return value;
  }

  // Members are destroyed in reverse order, so both files go before the folder they live in;
  // folder_ has to stay declared first.
  DataFolder folder_;
  vyioDataFile file_;
  vyioDataFile other_;
  short fileNum_ = 0;
};

TEST_F(XioTest, DictionaryDescribesTablesFieldsKeysAndItems) {
  xio_file_def fileDef;
  ASSERT_EQ(xio_get_def(fileNum_, fileDef), vyioStatus::Success);
  EXPECT_EQ(fileDef.code, "TST");
  EXPECT_EQ(fileDef.recordCount, 2);

  xio_rec_def rec;
  ASSERT_EQ(xio_get_rec_def(fileNum_, kPeople, rec, 1), vyioStatus::Success);
  EXPECT_EQ(rec.name, "PEOPLE");
  EXPECT_EQ(rec.fieldCount, 11);
  EXPECT_EQ(rec.keyField, Field("ID", kPeople));
  // Two different refusals: an unknown table in an open file is Failed, while a file number that
  // is not open is FileNotOpen.
  EXPECT_EQ(xio_get_rec_def(fileNum_, 77, rec, 1), vyioStatus::Failed);
  EXPECT_EQ(xio_get_rec_def(999, kPeople, rec, 1), vyioStatus::FileNotOpen);

  // Each row is a kind, a table and a name. "name" is found as well as "NAME", so case does not
  // matter. TITLE is not a field of kPeople, yet kind 5 finds it with table 0.
  const struct {
    const char* name;
    short kind;
    short table;
    bool found;
  } lookups[] = {{"NAME", 2, kPeople, true}, {"name", 2, kPeople, true},   {"TITLE", 2, kPeople, false},
                 {"TITLE", 5, 0, true},      {"NOPE", 2, kPeople, false}, {"SEQ", 2, kItems, true}};
  for (const auto& l : lookups) EXPECT_EQ(xio_num(fileNum_, l.kind, l.table, l.name) != 0, l.found) << l.name;
  // A file that is not open also answers 0, so the result alone does not tell it from an unknown
  // name.
  EXPECT_EQ(xio_num(999, 2, kPeople, "NAME"), 0);

  xio_fld_def fld;
  ASSERT_EQ(xio_get_fld_def(fileNum_, Field("SALARY", kPeople), fld, 0, true), vyioStatus::Success);
  EXPECT_EQ(fld.name, "SALARY");
  EXPECT_EQ(fld.type, static_cast<short>(vyioFieldType::Number));
  EXPECT_EQ(fld.decimals, 2);
  ASSERT_EQ(xio_get_fld_def(fileNum_, Field("KIND", kPeople), fld, 0, true), vyioStatus::Success);
  EXPECT_EQ(fld.itemCount, 2);
  QString code, text;
  // Item positions count from 1: with an itemCount of 2, position 2 is the last item and position
  // 3 fails.
  ASSERT_EQ(xio_get_item_alpha(fileNum_, Field("KIND", kPeople), 2, code, text), vyioStatus::Success);
  EXPECT_EQ(code, "2");
  EXPECT_EQ(text, "Contractor");
  EXPECT_EQ(xio_get_item_alpha(fileNum_, Field("KIND", kPeople), 3, code, text), vyioStatus::Failed);

  xio_key_def key;
  ASSERT_EQ(xio_get_key_def(fileNum_, kPeople, 1, key), vyioStatus::Success);
  // The order of the fields is part of the check: CITY leads and NAME comes second.
  EXPECT_EQ(key.fields, (std::vector<short>{Field("CITY", kPeople), Field("NAME", kPeople)}));
  EXPECT_FALSE(key.unique);
  // This overload takes a key number without a table, so the definition itself has to say which
  // table the key belongs to.
  ASSERT_EQ(xio_get_key_def(fileNum_, 3, key), vyioStatus::Success);
  EXPECT_TRUE(key.unique);
  EXPECT_EQ(key.table, kPeople);
}

TEST_F(XioTest, RecordLevelCallsReadWriteReplaceAndDeleteByKey) {
  const short owner = Field("OWNER");
  const short seq = Field("SEQ");
  const short title = Field("TITLE");
  x_value_def titleValue;
  titleValue.text = "first";

  ASSERT_EQ(xio_init_record(fileNum_, kItems), vyioStatus::Success);
  ASSERT_EQ(xio_put_field(fileNum_, owner, Number(7)), vyioStatus::Success);
  ASSERT_EQ(xio_put_field(fileNum_, seq, Number(1)), vyioStatus::Success);
  // Nothing is stored under owner 7, seq 1 yet. The failed read must leave those two values in the
  // record buffer, because the write below stores them without setting them again and the later
  // read finds the record by them.
  EXPECT_EQ(xio_rd_record(fileNum_, kItems, 0, 0), vyioStatus::NoSuchRecord);
  EXPECT_EQ(xio_status(fileNum_), vyioStatus::NoSuchRecord);
  ASSERT_EQ(xio_put_field(fileNum_, title, titleValue), vyioStatus::Success);
  ASSERT_EQ(xio_wr_record(fileNum_, kItems), vyioStatus::Success);
  // Writing only adds: the same buffer a second time is refused as a duplicate and does not
  // replace the record.
  EXPECT_EQ(xio_wr_record(fileNum_, kItems), vyioStatus::DuplicateKey);

  // The buffer is cleared and only the key fields are set, so the "first" read below has to come
  // from the file.
  xio_init_record(fileNum_, kItems);
  xio_put_field(fileNum_, owner, Number(7));
  xio_put_field(fileNum_, seq, Number(1));
  // The last argument 1 reads and holds the record; 0 reads without holding. This hold lasts
  // through the replace, up to the unlock further down.
  ASSERT_EQ(xio_rd_record(fileNum_, kItems, 0, 1), vyioStatus::Success);
  x_value_def read;
  ASSERT_EQ(xio_get_field(fileNum_, title, read), vyioStatus::Success);
  EXPECT_EQ(read.text, "first");
  titleValue.text = "second";
  xio_put_field(fileNum_, title, titleValue);
  ASSERT_EQ(xio_rep_record(fileNum_, kItems), vyioStatus::Success);

  // Another session sees the record held.
  const short theirs = other_.FileNum();
  xio_put_field(theirs, owner, Number(7));
  xio_put_field(theirs, seq, Number(1));
  EXPECT_EQ(xio_rd_record(theirs, kItems, 0, 1), vyioStatus::HeldByOther);
  EXPECT_EQ(xio_status(theirs), vyioStatus::HeldByOther);
  // A plain read is not stopped by the hold, and it already sees the replaced text "second". It
  // also makes this the record that the lock test and the deletes of this session work on.
  ASSERT_EQ(xio_rd_record(theirs, kItems, 0, 0), vyioStatus::Success);
  EXPECT_EQ(xio_test_lock(theirs, kItems), vyioStatus::HeldByOther);
  EXPECT_EQ(xio_del_record(theirs, kItems), vyioStatus::HeldByOther);
  ASSERT_EQ(xio_get_field(theirs, title, read), vyioStatus::Success);
  EXPECT_EQ(read.text, "second");

  ASSERT_EQ(xio_unlock_record(fileNum_, kItems, 1), vyioStatus::Success);
  EXPECT_EQ(xio_test_lock(theirs, kItems), vyioStatus::Success);  // free: now taken
  // The lock test above did more than look: it took the record for the other session, so the first
  // session is now the one refused.
  EXPECT_EQ(xio_rd_record(fileNum_, kItems, 0, 1), vyioStatus::HeldByOther);
  ASSERT_EQ(xio_unlock_record(theirs, kItems, 0), vyioStatus::Success);
  // The first session can lock only after the other has let go, and it must let go in turn or the
  // delete below would answer HeldByOther.
  ASSERT_EQ(xio_lock_record(fileNum_, kItems), vyioStatus::Success);
  ASSERT_EQ(xio_unlock_record(fileNum_, kItems, 0), vyioStatus::Success);
  ASSERT_EQ(xio_del_record(theirs, kItems), vyioStatus::Success);
  EXPECT_EQ(xio_del_record(theirs, kItems), vyioStatus::NoSuchRecord);
  EXPECT_EQ(xio_rd_record(999, kItems, 0, 0), vyioStatus::FileNotOpen);
  EXPECT_EQ(xio_rd_record(fileNum_, 55, 0, 0), vyioStatus::Failed);
}

}  // namespace

namespace {

// A user's record security ids as the rights file keeps them.
void WriteRecordRights(const QString& folder, bool everyRight, const QStringList& granted, const QStringList& denied) {
  // QSettings writes its changes out at the latest when it is destroyed, so the rights file is
  // complete once this function returns.
  QSettings rights(QDir(folder).filePath(vyioRights::FileName()), QSettings::IniFormat);
  const QString user = vyioRights::ProcessUser();
  const QString kind = QLatin1String(vyioRights::kRecordSecurityKind);
  // With everyRight true the user has all ids but the denied ones; with false, only the granted
  // ones. All three keys are written each time, so a second call leaves nothing of the first in
  // force.
  rights.setValue(vyioRights::EveryRightKey(user), everyRight);
  rights.setValue(vyioRights::ListKey(user, kind, true), granted);
  rights.setValue(vyioRights::ListKey(user, kind, false), denied);
}

// The ids of the people a cursor on index `index` reads from first to last.
QList<long> IdsInOrder(const vyioDataFile& file, short index) {
  vyioCursor cursor(file, kPeople, index);
  Person person;
  person.Bind(cursor);
  QList<long> ids;
  // Any status but Success ends the list, so a failing fetch shows up as a list shorter than the
  // expected one.
  for (auto status = cursor.FetchFirst(); status == vyioStatus::Success; status = cursor.FetchNext())
    ids << long(person.id);
  return ids;
}

short SecurityStatus(const vyioDataFile& file) {
  // Starts at -1, which is neither 0 nor 21, so a call that leaves it untouched fails the
  // comparison.
  short status = -1;
  (void)xio_rls_status(file.FileNum(), 1, &status);
  return status;
}

// Goes through the conditions one at a time: a policy without the code enabled, both together,
// changed rights, no rights file, and the policy taken off. The people with the id Oslo are 1 and
// 3.
TEST(RecordLevelSecurity, HidesTheRecordsWhoseIdTheUserLacksFromOpensThatAskForIt) {
  DataFolder folder;
  vyioDataFile file;
  vyioDataFile unsecured;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddFivePeople(file), vyioStatus::Success);
  WriteRecordRights(folder.Path(), true, {}, {"Oslo"});
  EXPECT_FALSE(xio_rls_get_globally_enabled());
  EXPECT_EQ(xio_rls_get_enabled_state(file.FileNum(), 1), 0);
  // Setting the policy succeeds even while security is not enabled for TST, but it hides nothing
  // yet.
  ASSERT_EQ(xio_rls_set_file_policy(file.FileNum(), RLS_AUTH_FILE), vyioStatus::Success);
  EXPECT_EQ(IdsInOrder(file, 0), QList<long>({1, 2, 3, 4, 5})) << "not enabled for the code: nothing hidden";

  ASSERT_EQ(xio_rls_set_enabled_def(xio_rls_enabled_def(QStringLiteral("TST"), 1, 1)), vyioStatus::Success);
  EXPECT_TRUE(xio_rls_get_globally_enabled());
  EXPECT_EQ(xio_rls_get_enabled_state(file.FileNum(), 1), 1);
  ASSERT_EQ(file.rlsSetFilePolicy(RLS_AUTH_FILE), vyioStatus::Success);
  // The policy belongs to one open, not to the file: this second open never sets it and goes on
  // reading all five people.
  ASSERT_EQ(unsecured.OpenPrenamed("TST"), vyioStatus::Success);
  EXPECT_EQ(IdsInOrder(file, 0), QList<long>({2, 4, 5})) << "scans pass over Oslo";
  EXPECT_EQ(IdsInOrder(file, 1), QList<long>({4, 2, 5}));
  EXPECT_EQ(IdsInOrder(unsecured, 0), QList<long>({1, 2, 3, 4, 5})) << "an open without the policy";

  vyioCursor cursor(file, kPeople, 0);
  Person person;
  person.Bind(cursor);
  // An exact fetch tells a hidden record (1, 3) from a missing one (9), while a fetch from 3
  // upwards passes over the hidden 3 and lands on 4. A found of 0 means there is no record to
  // compare.
  const struct {
    long id;
    bool greaterOrEqual;
    vyioStatus::Status status;
    long found;
  } fetches[] = {{1, false, vyioStatus::HiddenBySecurity, 0}, {2, false, vyioStatus::Success, 2},
                 {9, false, vyioStatus::NotFound, 0},         {3, true, vyioStatus::Success, 4},
                 {3, false, vyioStatus::HiddenBySecurity, 0}, {5, true, vyioStatus::Success, 5}};
  for (const auto& f : fetches) {
    person.id = f.id;
    EXPECT_EQ(f.greaterOrEqual ? cursor.FetchGE() : cursor.FetchEQ(), f.status) << f.id;
    // The security status follows the latest fetch: 21 after id 1, back to 0 after id 2, and 21
    // again only for the exact fetch of 3.
    EXPECT_EQ(SecurityStatus(file), f.status == vyioStatus::HiddenBySecurity ? 21 : 0) << f.id;
    if (f.found) EXPECT_EQ(long(person.id), f.found);
  }

  // The new rights turn the old ones round, but the open keeps the rights it read until its policy
  // is set again.
  WriteRecordRights(folder.Path(), false, {"Oslo"}, {});
  EXPECT_EQ(IdsInOrder(file, 0), QList<long>({2, 4, 5})) << "rights are read when the policy is set";
  ASSERT_EQ(file.rlsSetFilePolicy(RLS_AUTH_FILE), vyioStatus::Success);
  EXPECT_EQ(IdsInOrder(file, 0), QList<long>({1, 3})) << "granted Oslo alone";
  ASSERT_TRUE(QFile::remove(QDir(folder.Path()).filePath(vyioRights::FileName())));
  ASSERT_EQ(file.rlsSetFilePolicy(RLS_AUTH_FILE), vyioStatus::Success);
  EXPECT_EQ(IdsInOrder(file, 0), QList<long>()) << "no rights file: no secured record is read";
  // The record is added through the open without a policy, then read through the secured one,
  // which at this point may read none of the five others.
  ASSERT_EQ(AddPeople(unsecured, {{6, "Fay", "", 50}}), vyioStatus::Success);
  EXPECT_EQ(IdsInOrder(file, 0), QList<long>({6})) << "a record without an id is read by everyone";
  ASSERT_EQ(xio_rls_set_file_policy(file.FileNum(), RLS_AUTH_NONE), vyioStatus::Success);
  EXPECT_EQ(IdsInOrder(file, 0).size(), 6);
  EXPECT_EQ(xio_rls_status(999, 1, nullptr), vyioStatus::FileNotOpen);
}

}  // namespace
