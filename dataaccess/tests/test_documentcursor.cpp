// The document cursor: a document's contacts as contacts XML, written with
// the record in one transaction, and kept whole through a read and a write.
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "dataaccess/framework/DocumentCursor.h"
#include "core/contacts/xmldocuments.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr short kDocumentTable = 90;
constexpr long kDocumentType = qzDocContact::ChangeEventDetail;
using Type = qzDocContact::ContactType;

// A document cursor whose address book knows two names and whose Cc names
// are mirrored in "XNAMES".
class TestDocumentCursor : public CDocumentCursor {
 public:
  using CDocumentCursor::CDocumentCursor;
  // An empty column name means that names of this type are not mirrored in the record.
  CString ContactNamesColumn(DocumentContactType type) const override {
    return type == qzDocContact::ContactCc ? QStringLiteral("XNAMES") : QString();
  }

 protected:
  // An empty result stands for an id the address book does not know. A later test uses "X9" for
  // this case.
  CString ContactName(const CString& id) override {
    static const std::map<QString, QString> known = {{"C1", "Ann"}, {"C2", "Bo"}, {"C3", "Cy"}};
    const auto found = known.find(id);
    return found == known.end() ? QString() : found->second;
  }
};

class DocumentCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, but the static makes the declaration run once per process. It
    // adds the test table to the existing QZD kind and must come before the file is opened.
    static const bool declared = [] {
      vyioFileDecl file = vyioFileKinds::Find(QStringLiteral("QZD")).value();
      vyioTableDecl table;
      table.number = kDocumentTable;
      table.name = QStringLiteral("TestDocuments");
      table.columns = {vyioColumnDecl::Long(QStringLiteral("XID")), vyioColumnDecl::Long(QStringLiteral("XJOB")),
                       vyioColumnDecl::Long(QStringLiteral("XPARENT")), vyioColumnDecl::Text(QStringLiteral("XNAMES"))};
      // The index on XID is unique, which is what makes a second insert of the same id fail with
      // DuplicateKey.
      table.indexes = {{0, {QStringLiteral("XID")}, true}};
      file.tables = {table};
      return vyioFileKinds::Declare(file);
    }();
    ASSERT_TRUE(declared);
    vyioSetBusyTimeout(50);  // another writer is waited for only briefly
    // The data folder is set before the file is opened, since OpenOrCreatePrenamed is given a kind
    // and no path.
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("documents")));
    ASSERT_EQ(vyioStatus::Success, file_.OpenOrCreatePrenamed(QStringLiteral("QZD")));
    cursor_ = std::make_unique<TestDocumentCursor>(file_, nullptr, kDocumentTable, 0, kDocumentType,
                                                   QStringLiteral("XID"), QStringLiteral("XJOB"),
                                                   QStringLiteral("XPARENT"));
  }
  void TearDown() override {
    // The cursor was built on file_, so it goes before the file is closed. Clearing the error info
    // keeps a description left by one test from being read in the next.
    cursor_.reset();
    file_.Close();
    SetErrorInfo(0, nullptr);
    vyioSetBusyTimeout(5000);
  }

  // This fills the record buffer only. Nothing reaches the file until the test calls Insert, so
  // contacts can be put in between.
  void NewDocument(long id, long parent = 0) {
    cursor_->Initialize();
    cursor_->SetColumnData(QStringLiteral("XID"), vyNum<long>(id));
    cursor_->SetColumnData(QStringLiteral("XJOB"), vyNum<long>(77));
    cursor_->SetColumnData(QStringLiteral("XPARENT"), vyNum<long>(parent));
  }
  // The key goes into the buffer first because FetchEQ searches with the buffer's values. The
  // false asks for no lock, in contrast to the locker in the last test.
  vyioStatus::Status GoTo(long id) {
    cursor_->SetColumnData(QStringLiteral("XID"), vyNum<long>(id));
    return cursor_->FetchEQ(false);
  }
  HRESULT Put(Type type, const QString& xml) { return cursor_->PutDocumentContact(type, SysAllocStringFromQString(xml)); }
  QString Get(Type type) {
    CComBSTR xml;
    EXPECT_EQ(S_OK, cursor_->GetDocumentContact(type, &xml));
    return xml.ToQString();
  }
  // The stored contact ids of a document and type, in order.
  QStringList Stored(long id, Type type) {
    // The contacts are fetched through a manager of their own and not through the cursor, so the
    // result shows what the file holds and not what the cursor still keeps in memory.
    qzDocumentContactManager manager(file_);
    qzDocumentContacts* contacts = manager.GetDocumentContacts(static_cast<qzDocContact::DocumentType>(kDocumentType), id);
    contacts->Fetch();
    QStringList ids;
    qzDocumentContactIterator* list = contacts->GetContacts(type);
    for (bool more = list->First(); more; more = list->Next()) ids << list->ContactID();
    contacts->Release();
    return ids;
  }
  static QString Xml(std::initializer_list<std::pair<const char*, const char*>> contacts) {
    CContactsXML document;
    for (const auto& [id, name] : contacts) document.AddContact(QString::fromLatin1(id), QString::fromLatin1(name));
    return document.GetXML().value_or(QString());
  }

  vyioDataFile file_;
  std::unique_ptr<TestDocumentCursor> cursor_;
};

TEST_F(DocumentCursor, ADocumentWithoutContactsGivesAnEmptyContactsDocument) {
  NewDocument(1);
  ASSERT_EQ(vyioStatus::Success, cursor_->Insert(nullptr));
  ASSERT_EQ(vyioStatus::Success, GoTo(1));
  EXPECT_EQ(QStringLiteral("<Contacts/>"), Get(qzDocContact::ContactTo));
  CComPtr<IErrorInfo> info;
  // GetErrorInfo returns S_FALSE when there is no error object, so a document without contacts is
  // a normal case and leaves no message.
  EXPECT_EQ(S_FALSE, GetErrorInfo(0, &info));
}

TEST_F(DocumentCursor, CcKeepsEveryContactOtherTypesOnlyTheFirst) {
  NewDocument(2, 500);
  // The second C1 is dropped and the order of first appearance is kept, so C1, C2, C1, C3 is
  // stored as C1, C2, C3. For To the list C2, C3 shrinks to C2.
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactCc, Xml({{"C1", "Ann"}, {"C2", "Bo"}, {"C1", "Ann"}, {"C3", "Cy"}})));
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactTo, Xml({{"C2", "Bo"}, {"C3", "Cy"}})));
  ASSERT_EQ(vyioStatus::Success, cursor_->Insert(nullptr));
  EXPECT_EQ(QStringList({"C1", "C2", "C3"}), Stored(2, qzDocContact::ContactCc));
  EXPECT_EQ(QStringList({"C2"}), Stored(2, qzDocContact::ContactTo));

  ASSERT_EQ(vyioStatus::Success, GoTo(2));
  EXPECT_EQ(Xml({{"C1", "Ann"}, {"C2", "Bo"}, {"C3", "Cy"}}), Get(qzDocContact::ContactCc));
  EXPECT_EQ(Xml({{"C2", "Bo"}}), Get(qzDocContact::ContactTo));
  vyText names;
  cursor_->GetColumnData(QStringLiteral("XNAMES"), names);
  // The mirrored column holds the names of the kept contacts, joined with a comma and a space, so
  // "Ann" appears once although it was put twice.
  EXPECT_EQ(QStringLiteral("Ann, Bo, Cy"), names.Value());
  qzDocumentContactIterator* cc = cursor_->DocumentContacts()->GetContacts(qzDocContact::ContactCc);
  ASSERT_TRUE(cc->First());
  // The parent id given to NewDocument is passed on to the contact, not just to the record's
  // XPARENT column.
  EXPECT_EQ(500u, cc->ParentDocID());
}

TEST_F(DocumentCursor, AContactTheAddressBookDoesNotKnowIsKeptThroughAReadAndAWrite) {
  NewDocument(3);
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactCc, Xml({{"C1", "Ann"}, {"X9", ""}})));
  ASSERT_EQ(vyioStatus::Success, cursor_->Insert(nullptr));
  ASSERT_EQ(vyioStatus::Success, GoTo(3));
  // The read succeeds even though X9 is unknown. The gap is told only through the error info
  // checked below, while the contact stays in the XML with an empty name.
  const QString read = Get(qzDocContact::ContactCc);
  EXPECT_EQ(Xml({{"C1", "Ann"}, {"X9", ""}}), read);
  CComPtr<IErrorInfo> info;
  ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
  CComBSTR description;
  info->GetDescription(&description);
  EXPECT_EQ(QStringLiteral("CDocumentCursor::GetDocumentContact - Contact not found in AB."), description.ToQString());

  // The text goes back exactly as it was read. If the read had left X9 out, this update would
  // remove it from the file.
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactCc, read));
  ASSERT_EQ(vyioStatus::Success, cursor_->Update(nullptr));
  EXPECT_EQ(QStringList({"C1", "X9"}), Stored(3, qzDocContact::ContactCc));
}

TEST_F(DocumentCursor, MalformedContactsAreRefusedAndChangeNothing) {
  NewDocument(4);
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactCc, Xml({{"C1", "Ann"}})));
  ASSERT_EQ(vyioStatus::Success, cursor_->Insert(nullptr));
  ASSERT_EQ(vyioStatus::Success, GoTo(4));
  // The first text is not well-formed XML; the second is, but has the wrong root element. The
  // update that follows proves that neither refusal emptied or changed the contacts already held.
  EXPECT_EQ(E_INVALIDARG, Put(qzDocContact::ContactCc, QStringLiteral("<Contacts><ContactList>")));
  EXPECT_EQ(E_INVALIDARG, Put(qzDocContact::ContactCc, QStringLiteral("<Other/>")));
  ASSERT_EQ(vyioStatus::Success, cursor_->Update(nullptr));
  EXPECT_EQ(QStringList({"C1"}), Stored(4, qzDocContact::ContactCc));

  ASSERT_EQ(S_OK, Put(qzDocContact::ContactCc, QString()));  // an empty text empties the type
  ASSERT_EQ(vyioStatus::Success, cursor_->Update(nullptr));
  EXPECT_TRUE(Stored(4, qzDocContact::ContactCc).isEmpty());
  // The variable starts with a stale text, so an empty value afterwards proves that the column was
  // read and is empty.
  vyText names(QStringLiteral("stale"));
  cursor_->GetColumnData(QStringLiteral("XNAMES"), names);
  EXPECT_TRUE(names.Value().isEmpty());
}

TEST_F(DocumentCursor, WhenTheRecordIsNotWrittenItsContactsAreNotWrittenEither) {
  NewDocument(5);
  ASSERT_EQ(vyioStatus::Success, cursor_->Insert(nullptr));
  NewDocument(5);  // the same id again: the record cannot be inserted
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactTo, Xml({{"C1", "Ann"}})));
  // The contact C1 was put before this insert, so it would be stored if contacts were written
  // separately from the record. The shared transaction leaves none behind.
  EXPECT_EQ(vyioStatus::DuplicateKey, cursor_->Insert(nullptr));
  EXPECT_TRUE(Stored(5, qzDocContact::ContactTo).isEmpty());

  ASSERT_EQ(vyioStatus::Success, GoTo(5));
  ASSERT_EQ(S_OK, Put(qzDocContact::ContactTo, Xml({{"C2", "Bo"}})));
  ASSERT_EQ(vyioStatus::Success, cursor_->Update(nullptr));
  // A second file object stands in for the other user, because the lock has to belong to someone
  // other than the cursor under test.
  vyioDataFile other;  // another user holds the record
  ASSERT_EQ(vyioStatus::Success, other.OpenPrenamed(QStringLiteral("QZD")));
  vyioCursor locker(other, kDocumentTable, 0);
  locker.SetColumnData(QStringLiteral("XID"), vyNum<long>(5));
  ASSERT_EQ(vyioStatus::Success, locker.FetchEQ(true));
  // Reading without a lock still works while the record is held; it is the delete that must fail,
  // after the short busy timeout from SetUp.
  ASSERT_EQ(vyioStatus::Success, GoTo(5));
  EXPECT_NE(vyioStatus::Success, cursor_->Delete());
  // The contact C2 from the successful update is still there, so the failed delete did not remove
  // the contacts ahead of the record.
  EXPECT_EQ(QStringList({"C2"}), Stored(5, qzDocContact::ContactTo));
}

}  // namespace
