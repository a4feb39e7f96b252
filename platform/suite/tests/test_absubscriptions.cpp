// The address book's event subscriptions: a subscription saved by its
// properties or a pair collection, and the publisher that asks the enabled
// subscribers of the contact table before a contact is deleted or changed.

#include "suitetest.h"

#include "com/atlbase.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/vyAddressBook.h"

#include <set>

namespace {

using namespace suitetest;
using vyAddressBook::IABEventPublisher;
using vyAddressBook::IABSubscription;

// The tests register this class with COM for the length of one test; subscriptions name it in
// their ClassID.
constexpr CLSID kSubscriberClass = MakeGuid("0D3C5B7A-1E2F-4A6B-8C9D-0E1F2A3B4C5D");
// These texts go into a subscription's InterfaceID and decide which question its subscriber is
// asked: this one for deleting, the next for changing.
const char* const kCanDeleteIid = "{26CF969E-80D1-49A9-A17A-20EDD2C44ADF}";
const char* const kCompatibilityIid = "{97184771-0B72-49ED-9A70-8E4FDF52B782}";

// What the subscribers of the test answer, and what they were asked.
struct Answers {
  std::set<QString> keep;        // contacts that may not be deleted
  std::set<QString> fixedTypes;  // contacts whose "Type" may not change
  // In the order asked, as "delete P-010" or "change P-010 Type".
  std::vector<QString> asked;
};
// One static object, because the publisher makes the subscribers itself from their class id and
// the test never holds a pointer to them. Answers are set and questions read back through here.
Answers& TheAnswers() {
  static Answers answers;
  return answers;
}

class CTestSubscriber : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CTestSubscriber, &kSubscriberClass>,
                        public vyAddressBook::IABCanDeleteSubscriber,
                        public vyAddressBook::IABCompatibilitySubscriber {
 public:
  VY_COM_INTERFACES(CTestSubscriber, VY_COM_ENTRY(vyAddressBook::IABCanDeleteSubscriber),
                    VY_COM_ENTRY(vyAddressBook::IABCompatibilitySubscriber))

  HRESULT CanDelete(BSTR contactId, VARIANT_BOOL* canDelete) override {
    const QString id = QStringFromBSTR(contactId);
    TheAnswers().asked.push_back(QStringLiteral("delete ") + id);
    *canDelete = TheAnswers().keep.count(id) ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  // The new value is not looked at: a contact in fixedTypes refuses any change of "Type" and
  // allows changes of other properties.
  HRESULT IsCompatible(BSTR contactId, BSTR property, VARIANT, VARIANT_BOOL* compatible) override {
    const QString id = QStringFromBSTR(contactId);
    TheAnswers().asked.push_back(QStringLiteral("change ") + id + u' ' + QStringFromBSTR(property));
    *compatible = TheAnswers().fixedTypes.count(id) && QStringFromBSTR(property) == u"Type" ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
};

class ABSubscriptions : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    // The static answers outlive a test, so each one starts from empty sets and an empty list.
    TheAnswers() = Answers();
    CComObjectNoLock<CComClassFactory>* factory = nullptr;
    ASSERT_EQ(S_OK, CComObjectNoLock<CComClassFactory>::CreateInstance(&factory));
    // CreateInstance gives an object with no reference yet; this pointer takes the first one.
    // Registering adds COM's own, which keeps the factory alive after SetUp until the class is
    // revoked.
    CComPtr<IUnknown> held(factory->GetUnknown());
    factory->SetCreator(&CTestSubscriber::CreateInstance, &theModule);
    ASSERT_EQ(S_OK, CoRegisterClassObject(kSubscriberClass, held, CLSCTX_ALL, 0, &cookie_));
  }
  void TearDown() override {
    // Revoked while COM is still running, as the base's TearDown ends it.
    CoRevokeClassObject(cookie_);
    SuiteTest::TearDown();
  }

  // Saves one subscription for the test's subscriber class and returns the first failure or the
  // result of Save. With byPairs the ids come from a pair collection, otherwise from the single
  // properties.
  static HRESULT Subscribe(const char* iid, const char* description, long enabled = 1, bool byPairs = false) {
    auto subscription = CreateThroughFactory<IABSubscription>(vyAddressBook::CLSID_ABSubscription);
    if (!subscription) return E_FAIL;
    const QString classId = GuidToString(kSubscriberClass);
    if (byPairs) {
      const CComVariant pairs = Pairs({{"PublishingApplicationID", CComVariant("{5E986E7E-85A2-4f97-A009-C9A517516C2B}")},
                                       {"PublishingApplicationCategory", CComVariant("")},
                                       {"InterfaceID", CComVariant(iid)},
                                       {"ClassID", CComVariant(classId)}});
      if (const HRESULT hr = subscription->LoadFromPairs(pairs); FAILED(hr)) return hr;
    } else {
      subscription->NewObject();
      subscription->put_PublishingApplicationID(Text("{5E986E7E-85A2-4f97-A009-C9A517516C2B}"));
      subscription->put_InterfaceID(Text(iid));
      subscription->put_ClassID(CComBSTR(classId));
    }
    // The pairs above carry no owner, description or enabled state, so these are set for both
    // ways, after loading.
    subscription->put_Owner(Text("QZ"));
    subscription->put_Description(Text(description));
    subscription->put_Enabled(enabled);
    return subscription->Save();
  }

  // A new publisher for each question, so no answer can rest on what an earlier publisher object
  // has read. The answer starts as no, and a call that sets nothing cannot pass for a yes.
  static bool CanDelete(const char* id) {
    auto publisher = CreateThroughFactory<IABEventPublisher>(vyAddressBook::CLSID_ABEventPublisher);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(S_OK, publisher->CanDeleteContact(Text(id), &answer));
    return answer == VARIANT_TRUE;
  }
  static bool CanChangeType(const char* id) {
    auto publisher = CreateThroughFactory<IABEventPublisher>(vyAddressBook::CLSID_ABEventPublisher);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(S_OK, publisher->CanChangeContact(Text(id), Text("Type"), CComVariant(2L), &answer));
    return answer == VARIANT_TRUE;
  }

  // Reads the rows from the store in the data folder, not through the subscription object, and so
  // shows what was really saved.
  std::vector<vysuite::jc::Row> Stored() const {
    return vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kABSubscriptions)).Select({});
  }

  DWORD cookie_ = 0;
};

TEST_F(ABSubscriptions, WithoutSubscribersEverythingMayBeDeletedAndChanged) {
  EXPECT_TRUE(CanDelete("P-010"));
  EXPECT_TRUE(CanChangeType("P-010"));
  // Nobody was asked, so the yes is the publisher's own answer when there are no subscribers.
  EXPECT_TRUE(TheAnswers().asked.empty());
}

TEST_F(ABSubscriptions, TheEnabledSubscribersOfTheirInterfaceAreAskedAndTheirNoHolds) {
  ASSERT_EQ(S_OK, Subscribe(kCanDeleteIid, "QZ Contact Existence check"));
  TheAnswers().keep = {QStringLiteral("P-010")};
  EXPECT_FALSE(CanDelete("P-010"));
  EXPECT_TRUE(CanDelete("P-011"));
  EXPECT_TRUE(CanChangeType("P-010"));  // no compatibility subscriber yet
  // The question about changing left no entry: a subscription for one interface is not asked the
  // other's question, although the class has both.
  EXPECT_EQ(TheAnswers().asked, (std::vector<QString>{"delete P-010", "delete P-011"}));

  ASSERT_EQ(S_OK, Subscribe(kCompatibilityIid, "QZ AB Compatibility check", 1, true));
  TheAnswers().fixedTypes = {QStringLiteral("P-010")};
  EXPECT_FALSE(CanChangeType("P-010"));
  EXPECT_TRUE(CanChangeType("C-001"));

  // Saved again (disabled): replaces the first, which is then not asked.
  ASSERT_EQ(S_OK, Subscribe(kCanDeleteIid, "QZ Contact Existence check", 0));
  EXPECT_TRUE(CanDelete("P-010"));
  const auto rows = Stored();
  // Three saves leave two rows, one for each interface.
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    // The id was given with "4f97" and is stored with "4F97", from the properties as well as from
    // the pairs.
    EXPECT_EQ(row.Text("PublishingApplicationID"), "{5E986E7E-85A2-4F97-A009-C9A517516C2B}");
    EXPECT_EQ(row.Text("ClassID"), GuidToString(kSubscriberClass));
    EXPECT_EQ(row.Text("Owner"), "QZ");
  }
}

TEST_F(ABSubscriptions, ASubscriberThatCannotBeAskedKeepsTheContact) {
  auto subscription = CreateThroughFactory<IABSubscription>(vyAddressBook::CLSID_ABSubscription);
  subscription->put_PublishingApplicationID(Text(vyAddressBook::kContactTablePublisherId));
  subscription->put_InterfaceID(Text(kCanDeleteIid));
  subscription->put_ClassID(Text("{90B1FEDC-1EA7-4CB9-A344-117663D441AC}"));  // not registered here
  subscription->put_Owner(Text("QZ"));
  subscription->put_Enabled(1);
  ASSERT_EQ(S_OK, subscription->Save());
  // No answer is set up to keep P-010, so the no comes from the failure to make the subscriber:
  // the publisher takes a failure as a refusal.
  EXPECT_FALSE(CanDelete("P-010"));
}

TEST_F(ABSubscriptions, IncompleteSubscriptionsAndForeignPairsAreRefused) {
  auto subscription = CreateThroughFactory<IABSubscription>(vyAddressBook::CLSID_ABSubscription);
  subscription->put_PublishingApplicationID(Text(vyAddressBook::kContactTablePublisherId));
  subscription->put_InterfaceID(Text("not a guid"));
  subscription->put_ClassID(Text("{90B1FEDC-1EA7-4CB9-A344-117663D441AC}"));
  subscription->put_Owner(Text("QZ"));
  // The other ids and the owner are good, so the interface id alone is what Save refuses.
  EXPECT_EQ(E_INVALIDARG, subscription->Save());
  // Now the interface id is put right and the owner emptied, to test the owner by itself.
  subscription->put_InterfaceID(Text(kCanDeleteIid));
  subscription->put_Owner(Text(""));
  EXPECT_EQ(E_INVALIDARG, subscription->Save());
  EXPECT_EQ(E_INVALIDARG, subscription->put_Enabled(2));
  EXPECT_EQ(E_INVALIDARG, subscription->LoadFromPairs(CComVariant(1L)));
  // One unknown name spoils the whole collection, even beside a pair that is good.
  EXPECT_EQ(E_INVALIDARG, subscription->LoadFromPairs(Pairs({{"InterfaceID", CComVariant(kCanDeleteIid)},
                                                             {"Colour", CComVariant("red")}})));
  // None of the refused calls above left a row behind.
  EXPECT_TRUE(Stored().empty());
}

}  // namespace
