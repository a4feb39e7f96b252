// Records, cursors over records, relations, copying and moving records,
// statuses with errors and conditions built from fields.

#include "ccledger/conditions.h"
#include "ccledger/cursor.h"
#include "ccledger/status.h"
#include "vycommon/attachments.h"
#include "vycommon/paths.h"
#include "platform/vycommon/tests/testfiles.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

using namespace vytestfiles;

namespace {

// A record of the test file's people table.
struct PersonData : ccRecData {
  // Columns are bound by address, so binding has to happen in the constructor of the very object
  // that holds the values.
  PersonData() : ccRecData("TST", kPeople, "ID") { Bind(); }
  // Builds the base from the table's names instead of copying it: a copied ccRecData brings values
  // of its own, while the columns here must point at this object's members.
  PersonData(const PersonData& other)
      : ccRecData(other.FileCode(), other.TableID(), other.IdColumns()), id(other.id), name(other.name),
        city(other.city) {
    Bind();
  }
  // Relies on the base assignment leaving the bindings alone, so that afterwards the columns still
  // point at this record's members and not at those of `other`.
  PersonData& operator=(const PersonData&) = default;
  void Bind() {
    AddColumn("ID", &id);
    AddColumn("NAME", &name);
    AddColumn("CITY", &city);
  }
  vyNum<long> id;
  vyAlpha name;
  vyAlpha city;
};

// A record of the items table: OWNER is a person's id.
struct ItemData : ccRecData {
  ItemData() : ccRecData("TST", kItems, "OWNER;SEQ") {
    AddColumn("OWNER", &owner);
    AddColumn("SEQ", &seq);
    AddColumn("TITLE", &title);
  }
  vyNum<long> owner;
  vyNum<long> seq;
  vyAlpha title;
};

// One join seen from both ends: a person's ID matches the OWNER of the items, and the second spec
// names the same columns in the opposite order.
const ccRelSpec PersonToItems("TST", kPeople, "ID", "TST", kItems, "OWNER");
const ccRelSpec ItemToPerson("TST", kItems, "OWNER", "TST", kPeople, "ID");

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddFivePeople(file_), vyioStatus::Success);
    ccCursor items(&item_, file_, kItems, 0);
    // Person 1 gets three items, person 3 one and person 2 none. Item 1.3 goes in last, after 3.1,
    // so reading 1, 2, 3 for person 1 shows key order and not insertion order.
    for (auto [owner, seq] : {std::pair{1, 1}, {1, 2}, {3, 1}, {1, 3}}) {
      item_.owner = owner;
      item_.seq = seq;
      item_.title = QString("item %1.%2").arg(owner).arg(seq);
      ASSERT_EQ(items.Insert(), vyioStatus::Success);
    }
  }

  // Members are built in this order and destroyed in reverse, so the folder is there before the
  // file object and outlives it.
  DataFolder folder_;
  vyioDataFile file_;
  ItemData item_;
};

TEST(RecData, ACopyThroughTheBaseOwnsItsValuesAndAssignmentCopiesValuesOnly) {
  PersonData person;
  person.id = 7;
  person.name = "Ann";
  // The cast makes this a plain ccRecData, with no members of PersonData to hold the values, so
  // the copy has to own them.
  auto copy = std::make_unique<ccRecData>(static_cast<const ccRecData&>(person));
  EXPECT_EQ(copy->TableID(), kPeople);
  EXPECT_EQ(copy->IdColumns(), "ID");
  ASSERT_NE(copy->Column("NAME"), nullptr);
  EXPECT_NE(copy->Column("NAME"), &person.name);  // its own value
  person.name = "Changed";
  EXPECT_EQ(copy->Column("NAME")->Format(), "Ann");

  PersonData other;
  other = person;  // values copied, each record keeps its own bindings
  EXPECT_EQ(other.name.Format(), "Changed");
  EXPECT_EQ(other.Column("NAME"), &other.name);
  // SetData matches by table: the copy is of the people table too, so its older name "Ann"
  // replaces "Changed".
  EXPECT_TRUE(other.SetData(*copy));
  EXPECT_EQ(other.name.Format(), "Ann");
  copy.reset();  // the copy's values go with it; the source is untouched
  EXPECT_EQ(person.name.Format(), "Changed");

  ItemData item;
  EXPECT_FALSE(item.SetData(person));  // another table
  EXPECT_EQ((ccRecData("QZM", 2, "JCLJID;JCLID").IdColumnList()), (QStringList{"JCLJID", "JCLID"}));
}

TEST(LedgerStatus, CarriesItsErrors) {
  ccStatus<vyioStatus::Status> status(vyioStatus::NotFound);
  EXPECT_EQ(status.Status(), vyioStatus::NotFound);
  EXPECT_TRUE(status.Errors().IsEmpty());
  status.Add(ccError(699, ccError::Error, "Could not read JOB", QString()));
  ASSERT_EQ(status.Errors().Count(), 1u);
  EXPECT_EQ(status.Errors()[0].Number(), 699);
  // Level is an unscoped enum, so Error compares equal to the plain number 3.
  EXPECT_EQ(status.Errors()[0].GetLevel(), 3);
  EXPECT_EQ(status.Errors()[0].Text(), "Could not read JOB");
  EXPECT_TRUE(status.Errors()[0].Text2().isEmpty());
}

TEST_F(LedgerTest, CursorsReadIntoAndWriteFromTheirRecord) {
  PersonData person;
  // Under key 1 the first person is Dan, whose id is 4; the check below finds the same row by id
  // through key 0.
  ccCursor cursor(&person, file_, kPeople, 1);
  ASSERT_EQ(cursor.FetchFirst(), vyioStatus::Success);
  EXPECT_EQ(person.name.Format(), "Dan");
  EXPECT_EQ(cursor.Record(), &person);
  person.name = "Daniel";
  ASSERT_EQ(cursor.Update(), vyioStatus::Success);
  // A second record with its own cursor, so the name can only come from the file and not from the
  // memory that was just changed.
  PersonData check;
  check.id = 4;
  ccCursor reader(&check, file_, kPeople, 0);
  ASSERT_EQ(reader.FetchEQ(), vyioStatus::Success);
  EXPECT_EQ(check.name.Format(), "Daniel");
}

TEST_F(LedgerTest, RelationsLeadFromARecordToItsRelatedRecords) {
  PersonData person;
  ccCursor people(&person, file_, kPeople, 0);
  ItemData item;
  ccCursor items(&item, file_, kItems, 0);
  // FetchEQ takes its key from the bound record, so the id is set before the call.
  person.id = 1;
  ASSERT_EQ(people.FetchEQ(), vyioStatus::Success);

  std::vector<long> seqs;
  // Each successful fetch refills `item`, so its seq is collected before the next call overwrites
  // it.
  for (auto s = items.FetchFirstOf(people, PersonToItems, false); s == vyioStatus::Success;
       s = items.FetchNextOf(people, PersonToItems, false))
    seqs.push_back(item.seq);
  EXPECT_EQ(seqs, (std::vector<long>{1, 2, 3}));
  // Asking again after the loop has run out still reports the end and does not start over.
  EXPECT_EQ(items.FetchNextOf(people, PersonToItems, false), vyioStatus::EndOfFile);

  // The relation read the other way leads back; unrelated tables are refused.
  item.owner = 3;
  // Together with the owner set above this is the full key 3.1, the one item of person 3.
  item.seq = 1;
  ASSERT_EQ(items.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(people.FetchFirstOf(items, ItemToPerson, false), vyioStatus::Success);
  EXPECT_EQ(person.name.Format(), "Cid");
  ASSERT_EQ(people.FetchFirstOf(items, PersonToItems, false), vyioStatus::Success);  // same join, named from the other side
  EXPECT_EQ(person.id.Value(), 3);
  // Neither table 9 nor table 8 belongs to the cursors, so the fetch fails outright and does not
  // report an empty result.
  const ccRelSpec unrelated("TST", 9, "X", "TST", 8, "Y");
  EXPECT_EQ(items.FetchFirstOf(people, unrelated, false), vyioStatus::Failed);

  // Existence of related records, without moving either cursor.
  person.id = 2;
  ASSERT_EQ(people.FetchEQ(), vyioStatus::Success);
  // Person 2 owns no items. The same question is put from both sides: by the items cursor about
  // where it comes from, and by the people cursor about where it leads.
  EXPECT_FALSE(items.IsRelFromValid(people, PersonToItems));
  EXPECT_FALSE(people.IsRelToValid(items, PersonToItems));
  person.id = 3;
  ASSERT_EQ(people.FetchEQ(), vyioStatus::Success);
  EXPECT_TRUE(items.IsRelFromValid(people, PersonToItems));
  EXPECT_TRUE(people.IsRelToValid(items, PersonToItems));
  // The item still holds the values of 3.1 read earlier; the existence checks did not overwrite
  // them.
  EXPECT_EQ(item.owner.Value(), 3);
}

TEST_F(LedgerTest, FetchOfARecordFixesTheLeadingKeyColumnsItBinds) {
  ItemData item;
  ccCursor items(&item, file_, kItems, 0);
  PersonData owner;  // binds no column of the items key
  // With nothing to fix the search by, the call fails; it does not fall back to reading the whole
  // table.
  EXPECT_EQ(items.FetchFirstOf(owner, false), vyioStatus::Failed);

  // A record built on the spot that binds only OWNER, the first of the two key columns. With owner
  // 1 fixed and SEQ left open, the fetches run through 1.1, 1.2 and 1.3.
  ccRecData byOwner("TST", kItems);
  vyNum<long> ownerId(1);
  byOwner.AddColumn("OWNER", &ownerId);
  std::vector<long> seqs;
  for (auto s = items.FetchFirstOf(byOwner, false); s == vyioStatus::Success; s = items.FetchNextOf(byOwner, true))
    seqs.push_back(item.seq);
  EXPECT_EQ(seqs, (std::vector<long>{1, 2, 3}));

  ItemData key;
  // Here both key columns are bound, so exactly one row can match: 3.1 exists, while 3.2 was never
  // inserted.
  key.owner = 3;
  key.seq = 1;
  EXPECT_TRUE(items.IsDataValid(key));
  key.seq = 2;
  EXPECT_FALSE(items.IsDataValid(key));
}

TEST_F(LedgerTest, RecordsAndTheirNotesCopyAndMoveToAnotherFile) {
  // The folder is switched before the open, so the same name TST gives a second file; file_ was
  // opened earlier and keeps serving the first.
  vyPath::SetDataFolder(vytest::MakeTestFolder("archive"));
  vyioDataFile archive;
  ASSERT_EQ(archive.OpenOrCreatePrenamed("TST"), vyioStatus::Success);

  PersonData person;
  ccCursor people(&person, file_, kPeople, 0);
  person.id = 5;
  ASSERT_EQ(people.FetchEQ(), vyioStatus::Success);
  // The attachments belong to the record the cursor stands on, so person 5 is fetched first.
  vyioAttachments attachments(people);
  attachments.Notes().SetText("first");
  attachments.FileLinks().Append("plan.pdf", "A");
  ASSERT_EQ(attachments.Write(), vyioStatus::Success);

  // The record goes over first, then its notes. CopyNotes brings one text and one link, and
  // AppendNotes adds the same again, which gives the doubled text and the two links checked below.
  ASSERT_EQ(people.CopyRecord(archive), vyioStatus::Success);
  ASSERT_EQ(people.CopyNotes(archive), vyioStatus::Success);
  ASSERT_EQ(people.AppendNotes(archive), vyioStatus::Success);
  // Person 5 is already in the archive, so a second copy is refused and does not overwrite the
  // first.
  EXPECT_EQ(people.CopyRecord(archive), vyioStatus::DuplicateKey);

  PersonData copy;
  ccCursor archived(&copy, archive, kPeople, 0);
  copy.id = 5;
  ASSERT_EQ(archived.FetchEQ(), vyioStatus::Success);
  EXPECT_EQ(copy.name.Format(), "Eve");
  vyioAttachments copied(archived);
  ASSERT_EQ(copied.Fetch(false), vyioStatus::Success);
  EXPECT_EQ(copied.Notes().Text(), "first\r\nfirst");
  EXPECT_EQ(copied.FileLinks().NumLinks(), 2);

  person.id = 4;
  ASSERT_EQ(people.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(people.MoveRecord(archive), vyioStatus::Success);
  // The move took the row out of the source file, so the cursor can no longer reread its current
  // record, while the archive now finds id 4.
  EXPECT_EQ(people.FetchCurrent(), vyioStatus::NotFound);
  copy.id = 4;
  EXPECT_EQ(archived.FetchEQ(), vyioStatus::Success);
}

TEST_F(LedgerTest, ConditionsFromFieldsSelectRecords) {
  PersonData person;
  ccCursor cursor(&person, file_, kPeople, 0);
  xc_init_def setup;
  setup.fileNum = file_.FileNum();
  setup.table = kPeople;
  // The handle's life runs in a fixed order: made for one file and table, filled with conditions,
  // attached to the cursor, and ended only after the last fetch.
  const short handle = xc_init_conditions(setup, true);
  ccConditions conditions = ccCondField(file_, kPeople, "CITY") == "Oslo";
  conditions.Add(ccCondField(file_, kPeople, "CITY") == QString("Bergen"), 2);
  // Narrows the city conditions gathered so far by an age test. A field can be named through the
  // file object or its number, and compared with a literal, a QString or a double.
  conditions = conditions && (ccCondField(file_.FileNum(), kPeople, "AGE") != 25.0);
  ASSERT_EQ(xc_put_conditions(handle, conditions), 0);
  cursor.AttachCondition(handle, true, false, vyioCursor::ConditionAnd);
  std::vector<long> ids;
  for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) ids.push_back(person.id);
  // Of the five people, 2 and 4 are filtered out; the rest come in id order because the cursor
  // reads by key 0.
  EXPECT_EQ(ids, (std::vector<long>{1, 3, 5}));
  xc_term_conditions(handle, true);
}

}  // namespace
