// The names of documents' contacts shown in lists of documents: joined
// names of one type, the one named contact's id, the last 100 documents
// kept per type, and the list column that shows them.

#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcachedcontacts.h"
#include "lookupsfixture.h"
#include "vydm/stringmem.h"

namespace {

using lookupstest::LookupsTest;
using qzDocContact::ContactCc;
using qzDocContact::ContactTo;
using qzDocContact::RequestForInformation;

// Each test gets a loaded address book, an open document file and a manager working on that file.
// The tests write contacts through the manager and read them back through a qzCachedContacts on
// the same file.
class CachedContactsTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(lookupstest::kStandardContacts);
    ASSERT_EQ(documents.OpenOrCreatePrenamed(QStringLiteral("QZD")), vyioStatus::Success);
    manager = std::make_unique<qzDocumentContactManager>(documents);
  }
  void TearDown() override {
    // The manager was built on the document file, so it goes before the file is closed.
    manager.reset();
    documents.Close();
    LookupsTest::TearDown();
  }

  void Write(unsigned long id, std::initializer_list<std::pair<qzDocContact::ContactType, const char*>> contacts) {
    qzDocumentContacts* document = manager->GetDocumentContacts(RequestForInformation, id);
    // Clearing first makes a second Write for the same id replace the contacts instead of adding
    // to them.
    document->Clear();
    for (const auto& [type, contactId] : contacts) document->Add(type, contactId, 0);
    ASSERT_EQ(document->Update(7), vyioStatus::Success);
    document->Release();
  }

  vyioDataFile documents;
  std::unique_ptr<qzDocumentContactManager> manager;
};

TEST_F(CachedContactsTest, NamesOfATypeAreJoinedAndOneNamedContactGivesItsId) {
  // GONE is not in the address book. Document 1 therefore has two known To contacts and gives no
  // single id, while document 2 has just one, P-2, and gives its id.
  Write(1, {{ContactTo, "P-1"}, {ContactTo, "GONE"}, {ContactTo, "P-2"}, {ContactCc, "P-2"}});
  Write(2, {{ContactTo, "GONE"}, {ContactTo, "P-2"}});
  qzCachedContacts cache(documents, RequestForInformation);
  EXPECT_EQ(cache.GetContactName(ContactTo, "1"), "Ann Lee, Bob Ray");
  EXPECT_EQ(cache.GetContactID(ContactTo, "1"), "");
  EXPECT_EQ(cache.GetContactName(ContactCc, "1"), "Bob Ray");
  EXPECT_EQ(cache.GetContactID(ContactTo, "2"), "P-2");
  EXPECT_EQ(cache.GetContactName(ContactTo, ""), "");
  EXPECT_EQ(cache.GetContactName(ContactTo, "3"), "");  // no contacts
}

TEST_F(CachedContactsTest, TheHundredAndFirstDocumentEvictsTheFirst) {
  Write(1, {{ContactTo, "P-1"}});
  qzCachedContacts cache(documents, RequestForInformation);
  EXPECT_EQ(cache.GetContactName(ContactTo, "1"), "Ann Lee");
  // The stored contact changes behind the cache, so the name returned shows whether it came from
  // memory or from the file.
  Write(1, {{ContactTo, "P-2"}});
  EXPECT_EQ(cache.GetContactName(ContactTo, "1"), "Ann Lee");  // kept
  // Ids 2 to 100 are 99 documents, which with document 1 makes 100. They have no contacts, yet
  // their empty results take up places too.
  for (int id = 2; id <= 100; ++id) (void)cache.GetContactName(ContactTo, QString::number(id));
  EXPECT_EQ(cache.GetContactName(ContactTo, "1"), "Ann Lee");  // 100 held: still there
  (void)cache.GetContactName(ContactTo, "101");
  // Document 1 was asked for just before 101 and is still the one dropped, so a hit does not renew
  // its place.
  EXPECT_EQ(cache.GetContactName(ContactTo, "1"), "Bob Ray");  // evicted, read again
}

TEST_F(CachedContactsTest, TheListColumnShowsTheNamesOfEachRowsDocument) {
  Write(1, {{ContactTo, "P-1"}});
  Write(2, {{ContactTo, "P-2"}});
  qzCachedContacts cache(documents, RequestForInformation);
  vydmStringMemDataSource list(0, {"RFIID", "SUBJECT"}, {"", ""}, "RFIList");
  list.AppendRow({"1", "first"});
  list.AppendRow({"2", "second"});
  const auto column = cache.CreateProxy(&list, "RFIID", ContactTo);
  auto* cached = static_cast<CachedDEX*>(column.get());
  EXPECT_EQ(cached->Value(0), "Ann Lee");
  EXPECT_EQ(cached->Value(1), "Bob Ray");
  // The list has rows 0 and 1 only; a row past the end gives an empty text.
  EXPECT_EQ(cached->Value(2), "");
  // Value without a row follows the list's focus.
  list.SetFocus(1);
  EXPECT_EQ(column->Value(), "Bob Ray");
  EXPECT_FALSE(column->SetValue("x", 0, true));
}

}  // namespace
