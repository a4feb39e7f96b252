// The address-book gateway against the suite's address book: names and
// existence of contact ids, the name cache, the contact of an id.

#include "core/contacts/qzaddressbook.h"
#include "core/suite/qzdefaultsendingcontact.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/datafolder.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "vycommon/paths.h"
#include "platform/suite/tests/jobcostsample.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/vyAddressBook.h"

namespace {

using namespace suitetest;

// Runs each case with the sample job-cost data in the test's folder and one user of the suite's
// factory. The gateway is reached through Instance() and outlives a case, so its cache is emptied
// before and after; otherwise a name cached by one case could answer in the next.
class AddressBookGateway : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    LoadSampleJobCost(Folder());
    ASSERT_TRUE(qzVYOrmoSuiteManager::CreateFactory(true));
    gateway()->ClearCache();
  }
  void TearDown() override {
    gateway()->ClearCache();
    while (qzVYOrmoSuiteManager::m_refCount > 0) qzVYOrmoSuiteManager::DeleteFactory();
    // The base class goes last, after the loop has released every user of the factory, also those
    // that a failed case left behind.
    SuiteTest::TearDown();
  }

  static qzAddressBookInterface* gateway() { return qzAddressBookInterface::Instance(); }
};

TEST_F(AddressBookGateway, NamesComeFromTheAddressBookAndUnknownIdsHaveNone) {
  EXPECT_EQ(gateway()->GetName("P-010"), "Ada Lindqvist");
  EXPECT_EQ(gateway()->GetName("C-002"), "Mill Street Partners");
  EXPECT_EQ(gateway()->GetName("X-404"), "");
  EXPECT_EQ(gateway()->GetName(""), "");
}

TEST_F(AddressBookGateway, ANameOnceFoundIsAnsweredFromTheCacheUntilItIsCleared) {
  EXPECT_EQ(gateway()->GetName("C-001"), "Harbour Holdings");
  gateway()->AddContactToCache("C-001", "Renamed");  // an id cached already keeps its first name
  gateway()->AddContactToCache("C-777", "Only cached");
  gateway()->AddContactToCache("C-778", "");
  EXPECT_EQ(gateway()->GetName("C-001"), "Harbour Holdings");
  // The address book has no C-777, so this name can come only from the cache; the same question
  // after ClearCache finds nothing.
  EXPECT_EQ(gateway()->GetName("C-777"), "Only cached");
  EXPECT_EQ(gateway()->GetName("C-778"), "");
  gateway()->ClearCache();
  EXPECT_EQ(gateway()->GetName("C-777"), "");
}

TEST_F(AddressBookGateway, TheHundredAndFirstNameEvictsTheOldest) {
  gateway()->AddContactToCache("first", "First");
  // "first" and id1 to id99 make 1 + 99 = 100 names, which still fit; "last" is the 101st.
  for (int i = 1; i < 100; ++i) gateway()->AddContactToCache(QStringLiteral("id%1").arg(i), QStringLiteral("n%1").arg(i));
  EXPECT_EQ(gateway()->GetName("first"), "First");  // asking does not move it to the back
  gateway()->AddContactToCache("last", "Last");
  // The address book does not know this id either, so an empty answer proves the eviction. The
  // failed lookup must not take a place in the cache itself, or id1, now the oldest, would drop
  // out before the next line.
  EXPECT_EQ(gateway()->GetName("first"), "");
  EXPECT_EQ(gateway()->GetName("id1"), "n1");
  EXPECT_EQ(gateway()->GetName("last"), "Last");
}

TEST_F(AddressBookGateway, ValidityAndTheContactOfAnIdComeFromTheAddressBook) {
  bool valid = false;
  EXPECT_EQ(S_OK, gateway()->IsValidContact("C-003", valid));
  EXPECT_TRUE(valid);
  // An unknown id is a successful answer of false; a failure code is kept for the case where the
  // address book cannot be asked.
  EXPECT_EQ(S_OK, gateway()->IsValidContact("C-999", valid));
  EXPECT_FALSE(valid);

  CComPtr<IContact> contact;
  EXPECT_EQ(S_OK, gateway()->GetContact("P-010", contact, true));
  ASSERT_TRUE(contact);
  CComBSTR company;
  EXPECT_EQ(S_OK, contact->get_RelatedName(&company));
  EXPECT_EQ(company.ToQString(), "Harbour Holdings");
  // The pointer still holds the contact of P-010 here, so the null below shows that the gateway
  // empties it for an unknown id.
  EXPECT_EQ(S_OK, gateway()->GetContact("nobody", contact, false));
  EXPECT_FALSE(contact);
}

TEST_F(AddressBookGateway, WithoutTheSuitesFactoryNothingIsFound) {
  while (qzVYOrmoSuiteManager::m_refCount > 0) qzVYOrmoSuiteManager::DeleteFactory();
  // Names cached earlier could be answered without the suite, so the cache has to be empty for
  // this check.
  gateway()->ClearCache();
  EXPECT_EQ(gateway()->GetName("P-010"), "");
  bool valid = true;
  EXPECT_TRUE(FAILED(gateway()->IsValidContact("P-010", valid)));
  EXPECT_FALSE(valid);
}

}  // namespace

namespace {

// Stores the contact in the profile of the current user. A failed ASSERT in here ends only this
// helper, and the calling case goes on.
void SetDefaultSendingContact(const QString& id) {
  vysuite::jc::Row row;
  row.SetText("UserName", vysuite::CurrentUserName());
  row.SetText("DefaultSendingContact", id);
  ASSERT_EQ(S_OK, vysuite::jc::TableStore(vyPath::DataFolder(), vysuite::jc::TableNamed(vysuite::jc::kUserProfiles))
                      .Write(row));
}

TEST_F(AddressBookGateway, TheDefaultSendingContactIsTheProfilesWhenTheAddressBookKnowsIt) {
  const short users = qzVYOrmoSuiteManager::m_refCount;
  EXPECT_EQ(GetDefaultSendingContact(), "");  // no profile
  SetDefaultSendingContact("P-010");
  EXPECT_EQ(GetDefaultSendingContact(), "P-010");
  SetDefaultSendingContact("P-999");  // gone from the address book
  EXPECT_EQ(GetDefaultSendingContact(), "");
  EXPECT_EQ(qzVYOrmoSuiteManager::m_refCount, users);  // its own bracket is closed again

  // Without a suite of its own running, it starts one and tears it down.
  SetDefaultSendingContact("C-001");
  while (qzVYOrmoSuiteManager::m_refCount > 0) qzVYOrmoSuiteManager::DeleteFactory();
  EXPECT_EQ(GetDefaultSendingContact(), "C-001");
  EXPECT_EQ(qzVYOrmoSuiteManager::m_refCount, 0);
  // The count back at 0 and the null factory show together that the temporary user was released
  // and the objects were torn down.
  EXPECT_FALSE(qzVYOrmoSuiteManager::m_spObjectFactory);
}

}  // namespace
