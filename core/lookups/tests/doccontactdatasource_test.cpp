// The contacts of a document form beside its record: read again when the
// record changes, written back for the types the form shows, their names
// joined for reports and their ids checked against the address book.

#include "core/contacts/qzcontactdbcombo.h"
#include "core/contacts/qzdoccontactdatasource.h"
#include "lookupsfixture.h"
#include "vydm/bufferedfile.h"
#include "vydm/query.h"

namespace {

using lookupstest::LookupsTest;
using qzDocContact::ContactCc;
using qzDocContact::ContactForward;
using qzDocContact::ContactTo;
using qzDocContact::RequestForInformation;

// The table of the QZD file that holds the request records which the tests move through.
constexpr short kRequestTable = 4;

// The fixture writes two request records with their contacts to a document file, then opens a
// contact source that follows the current row of the record source root. Tests move root or edit
// contacts and compare two views: Shown gives what the contact source holds in memory, Stored
// reads the file afresh. To is shown as a single field and Cc as a list, while Forward is stored
// but not shown.
class DocContactDataSourceTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(lookupstest::kStandardContacts);
    ASSERT_EQ(documents.OpenOrCreatePrenamed(QStringLiteral("QZD")), vyioStatus::Success);
    vydmQuery* query = objects.NewQuery("Requests");
    query->SetRoot(objects.Table("QZD", kRequestTable), vyioFileSpec("QZD", 1, 1301), 0);
    // The order of the columns fixes their indexes: RID is 0 and RJOB is 1, as AddRequest uses
    // them.
    for (const char* id : {"RID", "RJOB"}) query->Root()->AddColumn(new vydmTableColumnQueryColumn(id, 1));
    root = std::make_unique<vydmBufferedFileDataSource>(query, nullptr);
    ASSERT_EQ(root->OpenStatus(), 0);
    for (const char* id : {"1", "2"}) AddRequest(id);
    // Record 1 gets two To contacts though the form shows one, and a Forward contact it does not
    // show at all, so that an update can be seen to leave both alone. Record 2 has a single To and
    // no Cc.
    Write(1, {{ContactTo, "P-1"}, {ContactTo, "P-2"}, {ContactCc, "P-1"}, {ContactCc, "C-1"}, {ContactForward, "P-2"}});
    Write(2, {{ContactTo, "P-2"}});
    contacts = std::make_unique<qzDocContactDataSource>(documents, root.get());
    // Asking for the To proxy and the Cc list is what makes these two types shown; no test asks
    // for Forward.
    toProxy = contacts->CreateSingleProxy(ContactTo);
    cc = contacts->MultiContactDataSource(ContactCc);
  }
  // The contact source holds a pointer to root, so it goes first; root goes before the data file
  // it reads is closed.
  void TearDown() override {
    contacts.reset();
    root.reset();
    documents.Close();
    LookupsTest::TearDown();
  }

  // Moving to the bottom puts the source on its new row, which SaveRow then writes. The job, 7, is
  // the one passed to Update and VerifyContactsExist elsewhere.
  void AddRequest(const char* id) {
    root->MoveToBottom();
    root->SetNewValue(0, id);
    root->SetNewValue(1, "7");
    ASSERT_EQ(root->SaveRow(), 0);
  }
  void Write(unsigned long id, std::initializer_list<std::pair<qzDocContact::ContactType, const char*>> rows) {
    qzDocumentContactManager manager(documents);
    qzDocumentContacts* document = manager.GetDocumentContacts(RequestForInformation, id);
    for (const auto& [type, contactId] : rows) document->Add(type, contactId, 0);
    ASSERT_EQ(document->Update(7), vyioStatus::Success);
  }
  // A new manager reads the contacts from the file, so edits that are still only in the tested
  // source do not show up here. No contacts of the type gives an empty list.
  std::vector<CString> Stored(unsigned long id, qzDocContact::ContactType type) {
    qzDocumentContactManager manager(documents);
    qzDocumentContacts* document = manager.GetDocumentContacts(RequestForInformation, id);
    (void)document->Fetch();
    std::vector<CString> ids;
    qzDocumentContactIterator* of = document->GetContacts(type);
    for (bool more = of->First(); more; more = of->Next()) ids.push_back(of->ContactID());
    return ids;
  }
  std::vector<CString> Shown(qzDocContact::ContactType type) {
    std::vector<CString> ids;
    contacts->Contacts(type, ids);
    return ids;
  }
  QString SingleTo() const { return contacts->SingleDataSource()->NewValueAsString(0); }

  vyioDataFile documents;
  vydmObjectManager objects;
  std::unique_ptr<vydmBufferedFileDataSource> root;
  std::unique_ptr<qzDocContactDataSource> contacts;
  std::unique_ptr<qzContactProxy> toProxy;
  vydmStringMemDataSource* cc = nullptr;
};

using Ids = std::vector<CString>;

TEST_F(DocContactDataSourceTest, MovingTheRecordReadsItsContactsAndANewRecordReadsNone) {
  ASSERT_TRUE(root->MoveToTop());
  EXPECT_EQ(SingleTo(), "P-1");  // a single field shows the first contact
  EXPECT_EQ(Shown(ContactTo), Ids({"P-1"}));
  EXPECT_EQ(Shown(ContactCc), Ids({"P-1", "C-1"}));
  // Reading a record's contacts must not count as an edit of either the contacts or the record.
  EXPECT_FALSE(contacts->HasChanged());
  EXPECT_FALSE(root->IsRowChanged());

  ASSERT_TRUE(root->FetchNext());
  EXPECT_EQ(Shown(ContactTo), Ids({"P-2"}));
  EXPECT_EQ(Shown(ContactCc), Ids());

  root->MoveToBottom();
  ASSERT_TRUE(root->IsNewRow());
  EXPECT_EQ(Shown(ContactTo), Ids());
  EXPECT_EQ(Shown(ContactCc), Ids());

  // While ignored the record's moves read nothing; clearing reads at once.
  EXPECT_FALSE(contacts->SetIgnoreRootRowGainFocus(true));
  ASSERT_TRUE(root->MoveToTop());
  EXPECT_EQ(Shown(ContactTo), Ids());
  // The call returns the setting it replaces: false when ignoring was switched on above, true now.
  EXPECT_TRUE(contacts->SetIgnoreRootRowGainFocus(false));
  EXPECT_EQ(Shown(ContactTo), Ids({"P-1"}));
}

TEST_F(DocContactDataSourceTest, EditingAContactMarksTheRecordChanged) {
  ASSERT_TRUE(root->MoveToTop());
  // The bottom is the list's new row, so the value becomes a third Cc contact after P-1 and C-1.
  cc->MoveToBottom();
  cc->SetNewValue(0, "P-2");
  EXPECT_TRUE(root->IsRowChanged());
  EXPECT_TRUE(contacts->HasChanged());
  EXPECT_EQ(Shown(ContactCc), Ids({"P-1", "C-1", "P-2"}));  // the row being edited is written first
  contacts->Revert();
  EXPECT_EQ(Shown(ContactCc), Ids({"P-1", "C-1"}));
  EXPECT_FALSE(contacts->HasChanged());
}

TEST_F(DocContactDataSourceTest, UpdateWritesTheShownTypesAndKeepsTheOthers) {
  ASSERT_TRUE(root->MoveToTop());
  contacts->SetNewValue(ContactTo, "C-1");
  // The blank entry is dropped and the second P-2 is merged into the first, so P-2, P-1 is stored,
  // in the order given.
  contacts->SetContacts(ContactCc, {"P-2", "", "P-1", "P-2"});
  ASSERT_EQ(contacts->Update(), vyioStatus::Success);
  // The single field replaced the first "To"; the second, which it does not
  // show, stays; "Forward", not shown at all, stays as it was.
  EXPECT_EQ(Stored(1, ContactTo), Ids({"C-1", "P-2"}));
  EXPECT_EQ(Stored(1, ContactCc), Ids({"P-2", "P-1"}));
  EXPECT_EQ(Stored(1, ContactForward), Ids({"P-2"}));
  EXPECT_EQ(Stored(2, ContactTo), Ids({"P-2"}));
  EXPECT_FALSE(contacts->HasChanged());

  root->MoveToBottom();
  // The bottom is a new row whose id is still empty, so there is no document to write contacts for
  // and the update is refused.
  EXPECT_EQ(contacts->Update(), 13);  // a record without an id

  ASSERT_TRUE(root->MoveToTop());
  ASSERT_EQ(contacts->Delete(), vyioStatus::Success);
  EXPECT_EQ(Stored(1, ContactCc), Ids());
  EXPECT_EQ(SingleTo(), "");
}

TEST_F(DocContactDataSourceTest, JoinedNamesAreCutToTwoThousandCharactersEndingInDots) {
  ASSERT_TRUE(root->MoveToTop());
  CString text;
  contacts->ContactsStr(documents, ContactCc, text);
  EXPECT_EQ(text, "Ann Lee, Carla Works");
  contacts->SetContacts(ContactCc, {"P-1", "GONE", "P-2"});
  contacts->ContactsStr(documents, ContactCc, text);
  EXPECT_EQ(text, "Ann Lee, , Bob Ray");  // an unknown contact adds its separator only
  contacts->ContactsStr(documents, ContactTo, text);
  EXPECT_EQ(text, "Ann Lee");

  // 300 names of 11 characters with 299 separators of 2 make 3898 characters, well past the limit.
  // The three dots count towards the limit, so the cut text has exactly kMaxContactsStr
  // characters.
  contacts->SetContacts(ContactCc, Ids(300, "C-1"));
  contacts->ContactsStr(documents, ContactCc, text);
  EXPECT_EQ(text.size(), qzDocContactDataSource::kMaxContactsStr);
  EXPECT_TRUE(text.endsWith("..."));
  EXPECT_TRUE(text.startsWith("Carla Works, Carla Works"));
}

TEST_F(DocContactDataSourceTest, TheFirstContactTheAddressBookDoesNotKnowIsKept) {
  ASSERT_TRUE(root->MoveToTop());
  EXPECT_TRUE(contacts->VerifyContactsExist(documents, 7, ContactCc));
  // Two unknown contacts follow a known one; the check reports the first of them, GONE, and not
  // LOST.
  contacts->SetContacts(ContactCc, {"P-1", "GONE", "LOST"});
  EXPECT_FALSE(contacts->VerifyContactsExist(documents, 7, ContactCc));
  EXPECT_EQ(contacts->GetInvalidContact(), "GONE");
  contacts->SetNewValue(ContactTo, "");
  EXPECT_TRUE(contacts->VerifyContactsExist(documents, 7, ContactTo));  // empty counts as valid
  // A check that succeeds also clears the invalid contact that the failed check before it left
  // behind.
  EXPECT_EQ(contacts->GetInvalidContact(), "");
  contacts->SetNewValue(ContactTo, "LOST");
  EXPECT_FALSE(contacts->VerifyContactsExist(documents, 7, ContactTo));
  EXPECT_EQ(contacts->GetInvalidContact(), "LOST");
}

}  // namespace
