// Document contacts: the record of the document-contact table, and the
// manager that reads, replaces and deletes a document's rows in one
// transaction.

#include "core/contacts/doccontacttable.h"
#include "core/contacts/documentcontact.h"
#include "core/contacts/qzdocumentcontacts.h"
#include "core/datafiles/qzfiletransaction.h"
#include "testsupport/testenv.h"
#include "vycommon/cursor.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>

namespace {

using Manager = qzDocumentContactManager;
using Contacts = qzDocumentContacts;
// Checks the document-contact table from three sides: the records that bind its columns, the
// contacts object that holds one document's lists in memory, and the manager that hands such
// objects out. Added contacts reach the table only through Update, which replaces the document's
// rows with the lists. The fixture's Write and Read each use a fresh contacts object, so what Read
// returns has come from the table, while Rows and ColumnOfFirstRow look at the stored rows
// directly. The file and the callers' transactions share this group number, which lets the
// manager's work join a transaction already started.
constexpr short kDocumentGroup = 11;

// One stored row, as the table holds it.
struct Row {
  long documentType;
  long contactType;
  long sequence;
  QString contactId;
  long job;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << "{" << row.documentType << ", " << row.contactType << ", " << row.sequence << ", "
       << row.contactId.toStdString() << ", " << row.job << "}";
}

class DocumentContactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another writer is waited for only briefly.
    vyioSetBusyTimeout(50);
    // The folder must be set before the file is opened, because the file is opened by its code
    // alone. Each test gets a folder named after itself and so starts with an empty table.
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("contacts-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_EQ(file_.OpenOrCreatePrenamed(QStringLiteral("QZD")), vyioStatus::Success);
    manager_ = std::make_unique<Manager>(file_);
  }
  // The timeout is set for the whole process, not for one file, so the short wait must not outlast
  // the test.
  void TearDown() override { vyioSetBusyTimeout(5000); }

  // Writes the contacts of a document through a contacts object of its own.
  vyioStatus::Status Write(Manager::DocumentType type, unsigned long id,
                           std::initializer_list<std::pair<Contacts::DocumentContactType, const char*>> contacts,
                           unsigned long job = 100, unsigned long parent = 0) {
    // The object starts with empty lists, so Update leaves the document with exactly the contacts
    // given here and drops rows it had before.
    Contacts* document = manager_->GetDocumentContacts(type, id);
    for (const auto& [contactType, contactId] : contacts) document->Add(contactType, contactId, parent);
    const auto status = document->Update(job);
    // Release gives the object back to the manager; the status is taken beforehand because the
    // object may not be used afterwards.
    document->Release();
    return status;
  }

  // The ids of one contact type of a document, as Fetch reads them.
  QStringList Read(Manager::DocumentType type, unsigned long id, Contacts::DocumentContactType contactType) {
    Contacts* document = manager_->GetDocumentContacts(type, id);
    QStringList ids;
    const auto status = document->Fetch();
    // NotFound is a normal outcome for a document without rows and gives an empty list.
    EXPECT_TRUE(status == vyioStatus::Success || status == vyioStatus::NotFound) << status;
    auto* contacts = document->GetContacts(contactType);
    // First is needed because Fetch leaves the position on the last entry it read.
    for (bool more = contacts->First(); more; more = contacts->Next()) ids << contacts->ContactID();
    document->Release();
    return ids;
  }

  // Every stored row of a document id, in key order.
  std::vector<Row> Rows(long documentId) {
    // The attached variables serve first as the search key and then receive each row. The search
    // starts from the document id with the other keys at their defaults, and the loop stops once
    // `did` comes back with another document's id.
    vyioCursor cursor(file_, qzDocContact::kTable, qzDocContact::kDocumentIndex);
    vyNum<long> did(documentId), documentType, contactType, sequence, job;
    vyAlpha contactId;
    cursor.AttachColumn(qzDocContact::Column::DID, did);
    cursor.AttachColumn(qzDocContact::Column::DDTYPE, documentType);
    cursor.AttachColumn(qzDocContact::Column::DCTYPE, contactType);
    cursor.AttachColumn(qzDocContact::Column::DSEQ, sequence);
    cursor.AttachColumn(qzDocContact::Column::DCID, contactId);
    cursor.AttachColumn(qzDocContact::Column::DDJOB, job);
    std::vector<Row> rows;
    for (auto s = cursor.FetchGE(false); s == vyioStatus::Success && did.Value() == documentId;
         s = cursor.FetchNext(false))
      rows.push_back({documentType, contactType, sequence, contactId.Value(), job});
    return rows;
  }

  // The value of one column of the first stored row of a document.
  long ColumnOfFirstRow(long documentId, long documentType, const QString& column) {
    // Document id and type are both given as the key, since documents of different types may share
    // an id. The column is read by name, which also reaches those the record class does not bind,
    // such as DDCEID.
    vyioCursor cursor(file_, qzDocContact::kTable, qzDocContact::kDocumentIndex);
    vyNum<long> did(documentId), type(documentType), value;
    cursor.AttachColumn(qzDocContact::Column::DID, did);
    cursor.AttachColumn(qzDocContact::Column::DDTYPE, type);
    EXPECT_EQ(cursor.FetchGE(false), vyioStatus::Success);
    EXPECT_EQ(cursor.GetColumnData(column, value), vyioStatus::Success);
    return value;
  }

  // Makes every insert of the contact id "FAULT" fail in the storage engine.
  void InjectInsertFault() {
    // A trigger is stored in the database itself, so one created over this separate connection
    // also acts on the manager's inserts. RAISE(ABORT) undoes only the failing statement and
    // leaves the transaction open, so restoring the earlier rows is left to the manager's
    // rollback.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.Path().toUtf8().constData(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TRIGGER injected_fault BEFORE INSERT ON \"DOCCONTACT\" WHEN NEW.\"DCID\" = 'FAULT' "
        "BEGIN SELECT RAISE(ABORT, 'injected fault'); END;";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  vyioDataFile file_{0, 0, 0, kDocumentGroup};
  // Declared after file_ and therefore destroyed before it, since the manager works on that file.
  std::unique_ptr<Manager> manager_;
};

// ---- the record

TEST(DocumentContactRecord, BindsTheKeyAndTheFirstFourteenColumns) {
  DocumentContactData record;
  EXPECT_EQ(record.FileCode(), "QZD");
  EXPECT_EQ(record.TableID(), 11);
  EXPECT_EQ(record.IdColumns(), "DID;DCTYPE;DSEQ");
  ASSERT_EQ(record.Columns().size(), 14u);
  EXPECT_EQ(record.Columns()[3].first, "DCID");
  EXPECT_EQ(record.Columns().back().first, "DDCID");
  // A new record is not blank in its two type fields: it starts as a "To" contact of a request for
  // information.
  EXPECT_EQ(record.DCTYPE.Enum(), qzDocContact::ContactTo);
  EXPECT_EQ(record.DDTYPE.Enum(), qzDocContact::RequestForInformation);
  EXPECT_EQ(record.DCTYPE.Format(), "To");
}

TEST(DocumentContactRecord, KeyBuffersCarryExactlyTheKey) {
  DocumentContactKeyData key(42, qzDocContact::ContactCc, 3);
  const DocumentContactData fromKey(key);
  EXPECT_EQ(fromKey.DID.Value(), 42);
  EXPECT_EQ(fromKey.DCTYPE.Enum(), qzDocContact::ContactCc);
  EXPECT_EQ(fromKey.DSEQ.Value(), 3);
  // A key knows nothing of the document's type, so a record made from it has all of these document
  // id columns at 0.
  for (const vyNum<long>* id : {&fromKey.DDTID, &fromKey.DDRID, &fromKey.DDSID, &fromKey.DDMID, &fromKey.DDMIID,
                                &fromKey.DDMAID, &fromKey.DDDRID, &fromKey.DDCID})
    EXPECT_EQ(id->Value(), 0);

  DocumentContactData record;
  record.DID = 7;
  record.DCTYPE = qzDocContact::ContactFrom;
  record.DSEQ = 2;
  record.DCID = "C-1";
  const DocumentContactKeyData fromRecord(record);
  EXPECT_EQ(fromRecord.DID.Value(), 7);
  EXPECT_EQ(fromRecord.DCTYPE.Enum(), qzDocContact::ContactFrom);
  EXPECT_EQ(fromRecord.DSEQ.Value(), 2);
  const DocumentContactKeyData copy(fromRecord);
  // Copying a key must neither lose nor double its column bindings, so the count stays at three.
  EXPECT_EQ(copy.Columns().size(), 3u);
  EXPECT_EQ(copy.DSEQ.Value(), 2);
}

TEST_F(DocumentContactsTest, TheRecordCursorWalksADocumentsRowsOfOneTypeInOrder) {
  // C2 is added before C1 so that the walk below can tell the order of addition from alphabetical
  // order.
  ASSERT_EQ(Write(Manager::Submittal, 5, {{Contacts::ContactCc, "C2"}, {Contacts::ContactCc, "C1"}}), 0);
  ASSERT_EQ(Write(Manager::ChangeEvent, 6, {{Contacts::ContactTo, "E1"}}), 0);

  DocumentContact cursor(file_, 0);
  // Data() is both the search key for FetchGE and the buffer each fetch fills, which is why the
  // loop tests it again after every row.
  cursor.Data().DID = 5;
  cursor.Data().DCTYPE = qzDocContact::ContactCc;
  QStringList ids;
  for (auto s = cursor.FetchGE(false); s == vyioStatus::Success && cursor.Data().DID.Value() == 5 &&
                                       cursor.Data().DCTYPE.Enum() == qzDocContact::ContactCc;
       s = cursor.FetchNext(false)) {
    // Each kind of document keeps its id in a column of its own beside DID; for a submittal that
    // is DDSID.
    EXPECT_EQ(cursor.Data().DDSID.Value(), 5);
    ids << cursor.Data().DCID.Value();
  }
  EXPECT_EQ(ids, QStringList({"C2", "C1"}));

  // A change event's own id lies in a column this record does not bind.
  cursor.Data().DID = 6;
  // The buffer still holds what the walk read last, so the contact type is set again along with
  // the id.
  cursor.Data().DCTYPE = qzDocContact::ContactTo;
  ASSERT_EQ(cursor.FetchGE(false), vyioStatus::Success);
  EXPECT_EQ(cursor.Data().DDTYPE.Enum(), qzDocContact::ChangeEvent);
  for (const vyNum<long>* id : {&cursor.Data().DDTID, &cursor.Data().DDRID, &cursor.Data().DDSID,
                                &cursor.Data().DDMID, &cursor.Data().DDMIID, &cursor.Data().DDMAID,
                                &cursor.Data().DDDRID, &cursor.Data().DDCID})
    EXPECT_EQ(id->Value(), 0);
}

// ---- reading, replacing, deleting

TEST_F(DocumentContactsTest, ADocumentWithoutRowsFetches13AndDeletes0) {
  // An entry is added but never stored, so the Fetch that finds no rows also shows that it
  // discards entries not yet written.
  Contacts* document = manager_->GetDocumentContacts(Manager::ChangeOrder, 9);
  document->Add(Contacts::ContactTo, "kept", 0);
  EXPECT_EQ(document->Fetch(), vyioStatus::NotFound);
  EXPECT_FALSE(document->GetContacts(Contacts::ContactTo)->First()) << "Fetch empties the lists";
  // Having nothing to delete counts as success, unlike having nothing to fetch.
  EXPECT_EQ(document->Delete(), vyioStatus::Success);
  document->Release();
}

TEST_F(DocumentContactsTest, UpdateNumbersEachTypeFromOneAndStampsTheJob) {
  // The five entries give four rows. The second "B" is dropped as already present in its list,
  // while "b" stays because ids differ by case. "A" appears twice because each contact type has
  // its own list.
  ASSERT_EQ(Write(Manager::ChangeEvent, 3,
                  {{Contacts::ContactCc, "B"}, {Contacts::ContactTo, "A"}, {Contacts::ContactCc, "b"},
                   {Contacts::ContactCc, "B"}, {Contacts::ContactVendor, "A"}},
                  77),
            0);
  // Rows come ordered by contact type, 1 for To, 2 for Cc and 16 for Vendor, whatever the order of
  // addition, and the sequence starts again at 1 in each.
  const std::vector<Row> expected = {{9, 1, 1, "A", 77}, {9, 2, 1, "B", 77}, {9, 2, 2, "b", 77}, {9, 16, 1, "A", 77}};
  EXPECT_EQ(Rows(3), expected);
  EXPECT_EQ(ColumnOfFirstRow(3, 9, "DDCEID"), 3);
  EXPECT_EQ(ColumnOfFirstRow(3, 9, "DDRID"), 0);
  EXPECT_EQ(Read(Manager::ChangeEvent, 3, Contacts::ContactCc), QStringList({"B", "b"}));
}

TEST_F(DocumentContactsTest, UpdateReplacesEveryRowAndRenumbersWithoutGaps) {
  ASSERT_EQ(Write(Manager::ChangeOrder, 4, {{Contacts::ContactCc, "X"}, {Contacts::ContactCc, "Y"},
                                            {Contacts::ContactCc, "Z"}, {Contacts::ContactFrom, "F"}}),
            0);
  Contacts* document = manager_->GetDocumentContacts(Manager::ChangeOrder, 4);
  ASSERT_EQ(document->Fetch(), vyioStatus::Success);
  auto* cc = document->GetContacts(Contacts::ContactCc);
  ASSERT_TRUE(cc->Find("X"));
  // The iterator is cleared and refilled, so X and Y go, Z moves from sequence 3 to 1 and W
  // follows as 2. Z's row also takes the new job number, 5 in place of 100.
  cc->Clear();
  cc->Add("Z", 0);
  cc->Add("W", 0);
  document->GetContacts(Contacts::ContactFrom)->Clear();
  EXPECT_EQ(document->Update(5), vyioStatus::Success);
  document->Release();
  const std::vector<Row> expected = {{11, 2, 1, "Z", 5}, {11, 2, 2, "W", 5}};
  EXPECT_EQ(Rows(4), expected);

  // A fresh object that was never fetched has empty lists. Calling Update on it therefore erases
  // the document's contacts, so callers that mean to keep them must Fetch first.
  document = manager_->GetDocumentContacts(Manager::ChangeOrder, 4);
  EXPECT_EQ(document->Update(5), vyioStatus::Success) << "empty lists delete every row";
  EXPECT_EQ(document->Fetch(), vyioStatus::NotFound);
  document->Release();
  EXPECT_TRUE(Rows(4).empty());
}

TEST_F(DocumentContactsTest, TwoKindsOfDocumentWithOneIdKeepTheirOwnContacts) {
  ASSERT_EQ(Write(Manager::RequestForInformation, 5, {{Contacts::ContactTo, "rfi-to"}}), 0);
  ASSERT_EQ(Write(Manager::ChangeEvent, 5, {{Contacts::ContactTo, "ce-to"}, {Contacts::ContactCc, "ce-cc"}}), 0);
  ASSERT_EQ(Write(Manager::Submittal, 5, {{Contacts::ContactTo, "sub-to"}}), 0);

  EXPECT_EQ(Read(Manager::RequestForInformation, 5, Contacts::ContactTo), QStringList({"rfi-to"}));
  EXPECT_EQ(Read(Manager::ChangeEvent, 5, Contacts::ContactTo), QStringList({"ce-to"}));
  EXPECT_EQ(Read(Manager::Submittal, 5, Contacts::ContactTo), QStringList({"sub-to"}));

  Contacts* changeEvent = manager_->GetDocumentContacts(Manager::ChangeEvent, 5);
  EXPECT_EQ(changeEvent->Delete(), vyioStatus::Success);
  changeEvent->Release();
  EXPECT_EQ(Read(Manager::ChangeEvent, 5, Contacts::ContactTo), QStringList());
  EXPECT_EQ(Read(Manager::RequestForInformation, 5, Contacts::ContactTo), QStringList({"rfi-to"}));
  EXPECT_EQ(Read(Manager::Submittal, 5, Contacts::ContactTo), QStringList({"sub-to"}));
  // Rows selects by id alone: of the four rows written under id 5, the change event's two are
  // gone, and the other two documents keep one each.
  EXPECT_EQ(Rows(5).size(), 2u);
}

TEST_F(DocumentContactsTest, AFailurePartWayLeavesTheOldContactsWhole) {
  ASSERT_EQ(Write(Manager::CommitmentChangeOrder, 8, {{Contacts::ContactTo, "A"}, {Contacts::ContactCc, "B"}}), 0);
  // Set up after the first Write, though only rows with the id "FAULT" are refused and "A" and "B"
  // would pass either way.
  InjectInsertFault();

  Contacts* document = manager_->GetDocumentContacts(Manager::CommitmentChangeOrder, 8);
  ASSERT_EQ(document->Fetch(), vyioStatus::Success);
  document->GetContacts(Contacts::ContactTo)->Clear();
  document->Add(Contacts::ContactTo, "C", 0);
  document->Add(Contacts::ContactCc, "FAULT", 0);
  // SQLite reports RAISE(ABORT) as a constraint error, the same class as a repeated key, hence
  // this status although no key is repeated.
  EXPECT_EQ(document->Update(1), vyioStatus::DuplicateKey) << "the storage engine refuses the second insert";
  // The failure rolls back the table but not the object, so a caller can still see and retry what
  // it meant to store.
  EXPECT_EQ(document->GetContacts(Contacts::ContactTo)->ContactID(), "C") << "the lists keep what was set";
  document->Release();

  const std::vector<Row> old = {{12, 1, 1, "A", 100}, {12, 2, 1, "B", 100}};
  EXPECT_EQ(Rows(8), old);
  qzFileTransaction next(kDocumentGroup);
  EXPECT_EQ(next.Start(), vyioStatus::Success) << "no transaction was left open";
}

TEST_F(DocumentContactsTest, InsideTheCallersTransactionTheCallerDecides) {
  ASSERT_EQ(Write(Manager::ChangeEventDetail, 2, {{Contacts::ContactTo, "old"}}, 100, 40), 0);
  {
    qzFileTransaction caller(kDocumentGroup);
    ASSERT_EQ(caller.Start(), vyioStatus::Success);
    // Update runs here within the caller's transaction and must not commit on its own, or the
    // Rollback below could not bring "old" back.
    ASSERT_EQ(Write(Manager::ChangeEventDetail, 2, {{Contacts::ContactTo, "new"}}, 100, 40), 0);
    // The new row is not committed yet, but a read through the same file already sees it.
    EXPECT_EQ(Read(Manager::ChangeEventDetail, 2, Contacts::ContactTo), QStringList({"new"}));
    EXPECT_EQ(caller.Rollback(), vyioStatus::Success);
  }
  EXPECT_EQ(Read(Manager::ChangeEventDetail, 2, Contacts::ContactTo), QStringList({"old"}));

  // The first transaction object has gone with its block, so the same change can be made again,
  // this time ending in a commit.
  qzFileTransaction caller(kDocumentGroup);
  ASSERT_EQ(caller.Start(), vyioStatus::Success);
  ASSERT_EQ(Write(Manager::ChangeEventDetail, 2, {{Contacts::ContactTo, "new"}}, 100, 40), 0);
  EXPECT_EQ(caller.Commit(), vyioStatus::Success);
  EXPECT_EQ(Read(Manager::ChangeEventDetail, 2, Contacts::ContactTo), QStringList({"new"}));
}

TEST_F(DocumentContactsTest, AnotherWriterKeepsTheRowsAsTheyAre) {
  ASSERT_EQ(Write(Manager::ChangeOrder, 12, {{Contacts::ContactTo, "A"}}), 0);
  // The next group number gives this second handle on the same file a transaction of its own, so
  // it acts as a foreign writer and not as the caller of the test above.
  vyioDataFile other(0, 0, 0, kDocumentGroup + 1);
  ASSERT_EQ(other.OpenPrenamed(QStringLiteral("QZD")), vyioStatus::Success);
  qzFileTransaction otherWriter(kDocumentGroup + 1);
  ASSERT_EQ(otherWriter.Start(), vyioStatus::Success);

  Contacts* document = manager_->GetDocumentContacts(Manager::ChangeOrder, 12);
  document->Add(Contacts::ContactTo, "B", 0);
  // SQLite admits one writer at a time. Update gives up after the 50 ms set in SetUp, and the list
  // keeps "B" for a later attempt.
  EXPECT_EQ(document->Update(1), vyioStatus::TransactionActive);
  EXPECT_EQ(document->Delete(), vyioStatus::TransactionActive);
  EXPECT_EQ(document->GetContacts(Contacts::ContactTo)->ContactID(), "B");
  ASSERT_EQ(otherWriter.Rollback(), vyioStatus::Success);

  EXPECT_EQ(Rows(12), std::vector<Row>({{11, 1, 1, "A", 100}}));
  // The same object is used again without adding "B" anew, once the other writer has let go.
  EXPECT_EQ(document->Update(1), vyioStatus::Success) << "and the caller may try again";
  document->Release();
}

TEST_F(DocumentContactsTest, ParentsAreWrittenAndReadBack) {
  ASSERT_EQ(Write(Manager::MeetingMinutesItem, 31, {{Contacts::ContactResponsible, "R"}}, 100, 30), 0);
  // An item has two id columns filled, its own (DDMIID, 31) and that of the minutes it belongs to
  // (DDMID, 30). The field report entry below follows the same pattern with 51 and 50.
  EXPECT_EQ(ColumnOfFirstRow(31, 5, "DDMIID"), 31);
  EXPECT_EQ(ColumnOfFirstRow(31, 5, "DDMID"), 30);
  ASSERT_EQ(Write(Manager::FieldReportEntryWA, 51, {{Contacts::ContactTo, "W"}}, 100, 50), 0);
  EXPECT_EQ(ColumnOfFirstRow(51, 22, "DDFWAID"), 51);
  EXPECT_EQ(ColumnOfFirstRow(51, 22, "DDFRID"), 50);
  // A parent of 99 is passed on purpose: it has no column for a drawing, so reading it back gives
  // 0.
  ASSERT_EQ(Write(Manager::Drawing, 61, {{Contacts::ContactTo, "D"}}, 100, 99), 0);
  EXPECT_EQ(ColumnOfFirstRow(61, 7, "DDDRID"), 61);

  Contacts* item = manager_->GetDocumentContacts(Manager::MeetingMinutesItem, 31);
  ASSERT_EQ(item->Fetch(), vyioStatus::Success);
  auto* responsible = item->GetContacts(Contacts::ContactResponsible);
  EXPECT_EQ(responsible->ContactID(), "R") << "after Fetch the position is on the last entry read";
  EXPECT_EQ(responsible->ParentDocID(), 30u);
  item->Release();
  Contacts* drawing = manager_->GetDocumentContacts(Manager::Drawing, 61);
  ASSERT_EQ(drawing->Fetch(), vyioStatus::Success);
  EXPECT_EQ(drawing->GetContacts(Contacts::ContactTo)->ParentDocID(), 0u) << "a drawing has no parent";
  drawing->Release();
}

TEST_F(DocumentContactsTest, CodesBeyondTheNamedTypesAreKeptAs27) {
  // 26 is still a type of its own, but 99 falls in with ContactOther under 27, so the two share
  // one list and are numbered 1 and 2 there.
  ASSERT_EQ(Write(Manager::ChangeEvent, 14,
                  {{Contacts::ContactOther, "other"}, {static_cast<Contacts::DocumentContactType>(99), "ninety-nine"},
                   {static_cast<Contacts::DocumentContactType>(26), "twenty-six"}}),
            0);
  const std::vector<Row> expected = {{9, 26, 1, "twenty-six", 100}, {9, 27, 1, "other", 100},
                                     {9, 27, 2, "ninety-nine", 100}};
  EXPECT_EQ(Rows(14), expected);
  // Type 0 lies below the named types and leads to the same list as 27.
  EXPECT_EQ(Read(Manager::ChangeEvent, 14, static_cast<Contacts::DocumentContactType>(0)),
            QStringList({"other", "ninety-nine"}));
}

TEST_F(DocumentContactsTest, EntriesWithoutAnIdAreNotWritten) {
  // The empty id uses up no number: "A", though added second, is stored with sequence 1.
  ASSERT_EQ(Write(Manager::ChangeEvent, 15, {{Contacts::ContactCc, ""}, {Contacts::ContactCc, "A"}}), 0);
  EXPECT_EQ(Rows(15), std::vector<Row>({{9, 2, 1, "A", 100}}));
}

TEST_F(DocumentContactsTest, AnUnknownDocumentTypeWritesNothing) {
  // The manager still hands out an object for the unknown type; it is Update that refuses, before
  // any row is written.
  EXPECT_EQ(Write(static_cast<Manager::DocumentType>(23), 16, {{Contacts::ContactTo, "A"}}), vyioStatus::Failed);
  EXPECT_TRUE(Rows(16).empty());
}

// ---- lists and iterators

TEST_F(DocumentContactsTest, ListsHoldEachIdOnceInTheOrderOfFirstAddition) {
  Contacts* document = manager_->GetDocumentContacts(Manager::ChangeEvent, 1);
  auto* to = document->GetContacts(Contacts::ContactTo);
  // Asking again for a type gives the same iterator, so its position is shared by everyone who
  // holds it.
  EXPECT_EQ(document->GetContacts(Contacts::ContactTo), to);
  EXPECT_EQ(to->ContactType(), Contacts::ContactTo);
  EXPECT_FALSE(to->First());
  EXPECT_EQ(to->ContactID(), "");
  to->Add("A", 1);
  to->Add("B", 2);
  // The repeated "A" only moves the position; its new parent 3 is ignored and the first one, 1,
  // stays.
  to->Add("A", 3);
  EXPECT_EQ(to->ContactID(), "A") << "adding a present id moves to it";
  EXPECT_EQ(to->ParentDocID(), 1u) << "and keeps its parent";
  EXPECT_FALSE(to->Find("a"));
  EXPECT_EQ(to->ContactID(), "A") << "a failed find keeps the position";
  ASSERT_TRUE(to->Find("B"));
  // "B" is the last entry, so Next runs off the end. There is then no current entry, the id reads
  // as empty, and a further Next stays off the end.
  EXPECT_FALSE(to->Next());
  EXPECT_EQ(to->ContactID(), "");
  EXPECT_FALSE(to->Next());
  document->Clear();
  EXPECT_FALSE(to->First()) << "the iterator survives Clear";
  to->Add("C", 0);
  EXPECT_TRUE(to->First());
  document->Release();
}

TEST_F(DocumentContactsTest, TheManagerHandsOutIndependentObjectsAndOwnsThem) {
  Contacts* first = manager_->GetDocumentContacts(Manager::ChangeOrder, 2);
  Contacts* second = manager_->GetDocumentContacts(Manager::ChangeOrder, 2);
  // Two objects for one document share no lists, so entries in one are unseen by the other until
  // they are stored and fetched.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->DocumentType(), Manager::ChangeOrder);
  EXPECT_EQ(first->DocumentID(), 2u);
  first->Add(Contacts::ContactTo, "only-first", 0);
  EXPECT_FALSE(second->GetContacts(Contacts::ContactTo)->First());

  Manager other(file_);
  Contacts* foreign = other.GetDocumentContacts(Manager::ChangeOrder, 2);
  manager_->ReleaseDocumentContacts(foreign);  // not this manager's: ignored
  // Reading the id shows that the object is still alive, as a manager releases only objects it
  // handed out itself.
  EXPECT_EQ(foreign->DocumentID(), 2u);
  first->Release();
  // `second` and `foreign` go with their managers.
}

}  // namespace
