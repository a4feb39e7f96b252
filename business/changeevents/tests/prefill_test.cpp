// What a new change event fills in for itself: the user's last pricing
// method, the sender's and the job's contacts, the custom lists' default
// texts, the job's default add-ons as a subtotal and copies; and the
// estimate prefill with the questions a client asks before it.
#include "changeeventfixture.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEvent.h"
#include "com/bstr.h"
#include "com/registrar.h"
#include "core/suite/qzjcapcontrols.h"
#include "dataaccess/Alterstore_i.h"
#include "core/contacts/xmldocuments.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/datafolder.h"
#include "testsupport/testenv.h"
#include "win/registry.h"

#include <sqlite3.h>

#include <QDir>
#include <QSettings>
#include <optional>
#include <vector>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

// The tests seed and inspect this key and value directly, beside the change event that reads and
// writes them, so both strings must match the ones the event uses.
const QString kPricingKey = QStringLiteral("Software\\Brackwater\\Corvell\\Change Management");
const QString kPricingValue = QStringLiteral("PRICINGMETHOD");

// One contact of a contacts list.
struct Contact {
  // The id is what a job or a user profile stores; the name is looked up in the address book, so
  // checking both shows that the lookup took place.
  QString id;
  QString name;
};

// Asks for contacts by rising index until GetContact reports none left, so the result keeps the
// order of the list. XML that fails to load is recorded as a test failure, but the function still
// returns whatever could be read. An empty result therefore means a list that loaded and holds
// nobody, provided the test passes.
std::vector<Contact> Contacts(const CComBSTR& xml) {
  CContactsXML listed;
  EXPECT_TRUE(listed.LoadXML(xml.ToQString()));
  std::vector<Contact> contacts;
  Contact next;
  for (int index = 0; listed.GetContact(index, &next.id, &next.name); ++index) contacts.push_back(next);
  return contacts;
}

// Shared ground for the prefill tests: it isolates the per-user pricing value, seeds the job,
// contact and add-on tables, and reads events, details and add-ons through their named properties,
// so one set of helpers serves all three kinds of object.
class Prefill : public ChangeEventFixture {
 protected:
  // The key is removed after the base setup, so a method stored by an earlier test or run cannot
  // decide what a new event starts with.
  void SetUp() override {
    ChangeEventFixture::SetUp();
    (void)RegDeleteTree(HKEY_CURRENT_USER, kPricingKey);
  }
  void TearDown() override {
    (void)RegDeleteTree(HKEY_CURRENT_USER, kPricingKey);
    // The shared controls instance is dropped while the base fixture is still up, and the next
    // test does not inherit it.
    qzJCControls::DeleteInstance();
    ChangeEventFixture::TearDown();
  }

  // The user's stored pricing method: none removes the value, the key stays.
  static void StorePricing(std::optional<DWORD> method) {
    // The key is created, or opened if it exists, even when no method is given; that is how a test
    // gets a key without a value. The assertion below only leaves this helper, so a caller carries
    // on after its failure.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, kPricingKey, &key));
    if (method) {
      EXPECT_EQ(ERROR_SUCCESS, RegSetValueEx(key, kPricingValue, *method));
    } else {
      (void)RegDeleteValue(key, kPricingValue);
    }
    // Reached on both paths, since the checks in between are EXPECTs that do not return early.
    RegCloseKey(key);
  }
  // An absent optional stays distinct from a stored zero, which matters because zero is one of the
  // stored methods tested.
  static std::optional<DWORD> StoredPricing() { return RegGetNumber(HKEY_CURRENT_USER, kPricingKey, kPricingValue); }

  // Reads one property by name and, if asked, whether it is read-only. A failed read is recorded
  // with the property's name and gives back an empty variant, so the caller's own comparison may
  // fail as well.
  static CComVariant Value(IUnknown* object, const char* name, bool* readOnly = nullptr) {
    VARIANT_BOOL locked = VARIANT_FALSE;
    CComVariant value;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::INamedProperty>(object)->GetProperty(Text(name), &locked, &value))
        << name;
    if (readOnly) *readOnly = locked == VARIANT_TRUE;
    return value;
  }
  // Converts the variant in place to a string, so numbers and texts can be compared alike; bstrVal
  // is only meaningful once that conversion has succeeded.
  static QString TextValue(IUnknown* object, const char* name) {
    CComVariant value = Value(object, name);
    EXPECT_EQ(S_OK, VariantChangeType(&value, &value, 0, VT_BSTR));
    return QStringFromBSTR(value.bstrVal);
  }
  // Converts integers, enums and flags to double as well. A true VARIANT_BOOL becomes -1, not 1,
  // which is why flags read this way are compared with zero.
  static double Number(IUnknown* object, const char* name) {
    CComVariant value = Value(object, name);
    EXPECT_EQ(S_OK, VariantChangeType(&value, &value, 0, VT_R8));
    return value.dblVal;
  }

  // The contacts text is a table in the fixture format: a section name, a header row, then one row
  // for each contact. Call it before creating an event whose contacts are to be looked up.
  void RegisterAddressBook(const QString& contacts) {
    ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(contacts);
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }
  // Reads the whole row, changes one column and writes it back, so the job's other columns keep
  // their values. The job must already exist; otherwise the helper stops before touching the empty
  // optional.
  void SetJobContact(long jobIndex, const char* contact) {
    const vysuite::jc::TableStore jobs(Folder(), vysuite::jc::TableNamed(vysuite::jc::kJobs));
    std::optional<vysuite::jc::Row> row = jobs.Find({{QStringLiteral("JobIndex"), vyioValue::FromInteger(jobIndex)}});
    ASSERT_TRUE(row);
    row->SetText("ContactID", contact);
    ASSERT_EQ(S_OK, jobs.Write(*row));
  }
  // A changeEvent of 0 marks a default add-on of the job, while another number ties the row to
  // that event. Every row gets Sequence 1.0, so distinct sequences seen later on an event come
  // from the event and not from this data.
  void InsertJobAddon(long id, long job, long changeEvent, EnumAddonType type, const char* description, double price,
                      double cost) {
    InsertRow(CLSID_AddonDataSource, {{"ID", CComVariant(static_cast<LONG>(id))},
                                      {"QZJobID", CComVariant(static_cast<LONG>(job))},
                                      {"ChangeEventID", CComVariant(static_cast<LONG>(changeEvent))},
                                      {"Sequence", CComVariant(1.0)},
                                      {"AddonType", CComVariant(static_cast<LONG>(type))},
                                      {"Description", CComVariant(description)},
                                      {"Price", CComVariant(price)},
                                      {"CostAmount", CComVariant(cost)}});
  }

  // Walks a detail or add-on set with its iterator and returns the members in iteration order,
  // each held by its own reference.
  static std::vector<CComPtr<IPersistentObject>> Members(IUnknown* set) {
    std::vector<CComPtr<IPersistentObject>> members;
    CComQIPtr<IPersistentObjectSet> walked(set);
    long status = 0;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
    EXPECT_EQ(S_OK, walked->Begin(&status, &iterator));
    // An empty set may give no iterator or a status other than found; both skip the loop and yield
    // an empty vector.
    VARIANT_BOOL more = iterator && status == vyMiddleLayerBusiness::POS_FOUND ? VARIANT_TRUE : VARIANT_FALSE;
    while (more == VARIANT_TRUE) {
      CComPtr<IPersistentObject> member;
      EXPECT_EQ(S_OK, iterator->get_Object(&member));
      members.push_back(member);
      // A failed step ends the walk, because the flag could still be true from the previous round
      // and the loop would not end.
      if (iterator->Next(&more) != S_OK) break;
    }
    return members;
  }
  // The container arrives as a raw pointer that already carries a reference. The smart pointer
  // adds its own, so the original one is released here and exactly one remains with the caller.
  static CComPtr<IUnknown> AddonSet(IChangeEvent* event) {
    IAddonMemoryContainer* addons = nullptr;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetAddonContainer(&addons));
    CComPtr<IUnknown> held(addons);
    if (addons) addons->Release();
    return held;
  }
  // Returned as IUnknown so that both Members and the query for ISupportMemorySet can take it.
  static CComPtr<IUnknown> DetailSet(IChangeEvent* event) {
    CComPtr<ICEDetailMemoryContainer> details;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details));
    return CComPtr<IUnknown>(details.p);
  }
  // Adds a detail to the event's in-memory set and then stores the given values on it. It returns
  // null if the set gave no detail, so callers assert the result before using it.
  static CComPtr<IPersistentObject> AddDetail(IChangeEvent* event,
                                              std::initializer_list<std::pair<const char*, CComVariant>> values) {
    CComPtr<IPersistentObject> detail;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(DetailSet(event).p)->AddToSet(CComVariant(), &lockStatus, &detail));
    if (detail) StoreValues(detail, values);
    return detail;
  }
};

// Only a missing value or a stored 1 gives lump sum; any other stored number in the table, 0 and 3
// included, gives time and material. The detail is added without values, so its method can only
// come from the prefill.
TEST_F(Prefill, ANewEventAndItsDetailsTakeTheUsersLastPricingMethod) {
  struct Case {
    const char* what;
    bool keyExists;
    std::optional<DWORD> stored;
    EnumCEPricingMethodType expected;
  } cases[] = {
      {"no key", false, std::nullopt, CE_PRICINGMETHODTYPE_LUMPSUM},
      {"no value", true, std::nullopt, CE_PRICINGMETHODTYPE_LUMPSUM},
      {"lump sum", true, 1, CE_PRICINGMETHODTYPE_LUMPSUM},
      {"time and material", true, 2, CE_PRICINGMETHODTYPE_TIMEANDMATERIAL},
      {"another method", true, 3, CE_PRICINGMETHODTYPE_TIMEANDMATERIAL},
      {"zero", true, 0, CE_PRICINGMETHODTYPE_TIMEANDMATERIAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)RegDeleteTree(HKEY_CURRENT_USER, kPricingKey);
    // Each case begins with the key deleted. "no key" leaves it so, while "no value" passes an
    // empty optional and gets a bare key.
    if (c.keyExists) StorePricing(c.stored);
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    // Starts as unknown, which no case expects, so a getter that succeeds without writing its
    // result is caught.
    EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
    ASSERT_EQ(S_OK, event->get_PricingMethod(&pricing));
    EXPECT_EQ(c.expected, pricing);
    CComPtr<IPersistentObject> detail = AddDetail(event, {});
    ASSERT_TRUE(detail);
    EnumCEPricingMethodType detailPricing = CE_PRICINGMETHODTYPE_UNKNOWN;
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_PricingMethod(&detailPricing));
    EXPECT_EQ(c.expected, detailPricing);
  }
}

// The registry is changed behind the event's back to tell writing from not writing. The event
// reads 1, then 5 is stored: choosing lump sum equals the remembered 1 and leaves the 5, while
// choosing time and material differs and replaces it with 2.
TEST_F(Prefill, AChosenPricingMethodIsWrittenOnlyWhenItDiffersAndOnlyIntoAnExistingKey) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_PricingMethod(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL)) << ErrorText();
  // Setup removed the key, and the put must succeed without creating it.
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kPricingKey));

  StorePricing(1);
  event = NewWritableChangeEvent();
  // What the event read is what it remembers: choosing it again writes nothing.
  StorePricing(5);
  ASSERT_EQ(S_OK, event->put_PricingMethod(CE_PRICINGMETHODTYPE_LUMPSUM));
  EXPECT_EQ(std::optional<DWORD>(5), StoredPricing());
  ASSERT_EQ(S_OK, event->put_PricingMethod(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL));
  EXPECT_EQ(std::optional<DWORD>(2), StoredPricing());
  // The next new event of the user starts with it.
  CComPtr<IChangeEvent> next = NewWritableChangeEvent();
  EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
  ASSERT_EQ(S_OK, next->get_PricingMethod(&pricing));
  EXPECT_EQ(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, pricing);
}

TEST_F(Prefill, TheSenderIsTheUsersSendingContactUnlessOneIsThere) {
  RegisterAddressBook(QStringLiteral("[contacts]\nID | Name\nC-1 | Ada Builder\nC-2 | Ben Mason\n"));
  // No profile row names a sending contact at this point, so the list must load and be empty.
  CComPtr<IChangeEvent> nobody = NewWritableChangeEvent();
  CComBSTR from;
  ASSERT_EQ(S_OK, nobody->get_FromContact(&from));
  EXPECT_TRUE(Contacts(from).empty());

  vysuite::jc::Row profile;
  // The profile is found by the current user's name, so the row has to carry exactly that name.
  profile.SetText("UserName", vysuite::CurrentUserName());
  profile.SetText("DefaultSendingContact", "C-1");
  ASSERT_EQ(S_OK, vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kUserProfiles)).Write(profile));
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  // Emptied before its address is passed again, as the getter would overwrite the old string
  // without freeing it.
  from.Empty();
  ASSERT_EQ(S_OK, event->get_FromContact(&from));
  std::vector<Contact> contacts = Contacts(from);
  ASSERT_EQ(1u, contacts.size());
  EXPECT_EQ(QStringLiteral("C-1"), contacts[0].id);
  EXPECT_EQ(QStringLiteral("Ada Builder"), contacts[0].name);

  const char* other = R"(<Contacts><ContactList><Contact Id="C-2" Name="Ben Mason"/></ContactList></Contacts>)";
  PutDirect(event, {{"FromContact", CComVariant(other)}});
  // The prefill is run again by hand on an event that already has a sender. The profile still
  // names C-1, so finding C-2 shows that the existing entry was kept.
  ASSERT_EQ(S_OK, EventImplementation(event)->PrefillFromField());
  from.Empty();
  ASSERT_EQ(S_OK, event->get_FromContact(&from));
  contacts = Contacts(from);
  ASSERT_EQ(1u, contacts.size());
  EXPECT_EQ(QStringLiteral("C-2"), contacts[0].id);
}

// Three situations are told apart: a different job replaces the recipients, the same job leaves a
// filled list alone, and the same job fills an empty one.
TEST_F(Prefill, AnotherJobBringsItsContactAndTheSameJobFillsOnlyAnEmptyList) {
  RegisterAddressBook(QStringLiteral("[contacts]\nID | Name\nC-1 | Ada Builder\nC-2 | Ben Mason\n"));
  SetJobContact(3, "C-1");
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  // Reads the list afresh on each call, so one lambda serves every step below.
  const auto recipients = [&] {
    CComBSTR to;
    EXPECT_EQ(S_OK, event->get_ToContact(&to));
    std::vector<QString> ids;
    for (const Contact& contact : Contacts(to)) ids.push_back(contact.id);
    return ids;
  };
  using Ids = std::vector<QString>;
  ASSERT_EQ(S_OK, event->put_QZJobID(3)) << ErrorText();
  EXPECT_EQ(Ids{QStringLiteral("C-1")}, recipients());
  CComBSTR to;
  ASSERT_EQ(S_OK, event->get_ToContact(&to));
  // The job row stores only the id C-1; the name has to come from the address book.
  EXPECT_EQ(QStringLiteral("Ada Builder"), Contacts(to).at(0).name);

  const char* other = R"(<Contacts><ContactList><Contact Id="C-2" Name="Ben Mason"/></ContactList></Contacts>)";
  PutDirect(event, {{"ToContact", CComVariant(other)}});
  ASSERT_EQ(S_OK, event->put_QZJobID(3));
  EXPECT_EQ(Ids{QStringLiteral("C-2")}, recipients());
  PutDirect(event, {{"ToContact", CComVariant("")}});
  ASSERT_EQ(S_OK, event->put_QZJobID(3));
  EXPECT_EQ(Ids{QStringLiteral("C-1")}, recipients());

  // A job without a contact takes the old job's contact away.
  ASSERT_EQ(S_OK, event->put_QZJobID(4));
  EXPECT_EQ(Ids{}, recipients());
  // C-2 is put in while the event is on job 4, so the move to job 3 must overwrite a filled list,
  // unlike the repeated put of job 3 above.
  PutDirect(event, {{"ToContact", CComVariant(other)}});
  ASSERT_EQ(S_OK, event->put_QZJobID(3));
  EXPECT_EQ(Ids{QStringLiteral("C-1")}, recipients());
}

TEST_F(Prefill, TheJobsAddonsComeAsAReadOnlySubtotalAndCopiesInTheirOrder) {
  // The amount of 0.000005 is small enough to count as none. Bond therefore has a user price but
  // no user cost, and Overhead the reverse.
  InsertJobAddon(901, 3, 0, AT_AMOUNT, "Bond", 50.0, 0.000005);
  InsertJobAddon(902, 3, 0, AT_AMOUNT, "Overhead", 0.000005, 12.5);
  // This row and the next must be left out: one belongs to job 4, the other to job 3 but to event
  // 77.
  InsertJobAddon(903, 4, 0, AT_AMOUNT, "Another job's", 7.0, 7.0);
  InsertJobAddon(904, 3, 77, AT_AMOUNT, "Another event's", 8.0, 8.0);
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  LONG id = 0;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  // A positive id makes the later ChangeEventID check meaningful, since the job's own rows carry 0
  // there.
  ASSERT_GT(id, 0);
  ASSERT_EQ(S_OK, event->put_QZJobID(3)) << ErrorText();

  struct Expected {
    const char* description;
    double sequence;
    EnumAddonType type;
    bool userPrice;
    bool userCost;
  } expected[] = {
      {"Subtotal", 1.0, AT_SUBTOTAL, false, false},
      {"Bond", 2.0, AT_AMOUNT, true, false},
      {"Overhead", 3.0, AT_AMOUNT, false, true},
  };
  std::vector<CComPtr<IPersistentObject>> addons = Members(AddonSet(event));
  // Asserted before the loop, which indexes the expected table by the add-on's position.
  ASSERT_EQ(std::size(expected), addons.size());
  for (size_t index = 0; index < addons.size(); ++index) {
    SCOPED_TRACE(expected[index].description);
    IPersistentObject* addon = addons[index];
    EXPECT_EQ(QString::fromLatin1(expected[index].description), TextValue(addon, "Description"));
    EXPECT_EQ(expected[index].sequence, Number(addon, "Sequence"));
    EXPECT_EQ(static_cast<double>(expected[index].type), Number(addon, "AddonType"));
    EXPECT_EQ(static_cast<double>(id), Number(addon, "ChangeEventID"));
    EXPECT_EQ(3.0, Number(addon, "QZJobID"));
    EXPECT_EQ(expected[index].userPrice, Number(addon, "UserPrice") != 0.0);
    EXPECT_EQ(expected[index].userCost, Number(addon, "UserCostAmount") != 0.0);
    bool readOnly = false;
    (void)Value(addon, "ContractItem", &readOnly);
    EXPECT_TRUE(readOnly);
  }
  bool subtotalLocked = false;
  (void)Value(addons[0], "Description", &subtotalLocked);
  // The subtotal's description is locked too, in addition to the ContractItem that is read-only on
  // each add-on.
  EXPECT_TRUE(subtotalLocked);
}

TEST_F(Prefill, TheSameJobPutAgainKeepsTheDetailsAndAddonsAnotherJobStartsThemAgain) {
  InsertJobAddon(901, 3, 0, AT_AMOUNT, "Bond", 50.0, 0.0);
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(3)) << ErrorText();
  ASSERT_TRUE(AddDetail(event, {{"Description", CComVariant("Extra footing")}}));
  ASSERT_EQ(1u, Members(DetailSet(event)).size());

  ASSERT_EQ(S_OK, event->put_QZJobID(3)) << ErrorText();
  EXPECT_EQ(1u, Members(DetailSet(event)).size());
  // Two are the subtotal and the copy of Bond; a prefill that ran again would have added to them
  // or replaced them.
  EXPECT_EQ(2u, Members(AddonSet(event)).size());

  ASSERT_EQ(S_OK, event->put_QZJobID(4)) << ErrorText();
  EXPECT_EQ(0u, Members(DetailSet(event)).size());
  std::vector<CComPtr<IPersistentObject>> addons = Members(AddonSet(event));
  // Job 4 has no default add-ons here, so only the subtotal is built and nothing of job 3 remains.
  ASSERT_EQ(1u, addons.size());
  EXPECT_EQ(QStringLiteral("Subtotal"), TextValue(addons[0], "Description"));
}

TEST_F(Prefill, TheCustomListsGiveTheirFirstTexts) {
  {
    // Each key is a list number and an entry number. List 12 has two entries to show that the
    // first is taken. The block closes the settings before an event reads the file.
    QSettings lists(QDir(Folder()).filePath(QString::fromLatin1(vyMiddleLayer::kLookupListFile)), QSettings::IniFormat);
    lists.setValue(QStringLiteral("12/1"), QStringLiteral("Owner request"));
    lists.setValue(QStringLiteral("12/2"), QStringLiteral("Design change"));
    lists.setValue(QStringLiteral("13/1"), QStringLiteral("Site condition"));
    lists.setValue(QStringLiteral("15/1"), QStringLiteral("High"));
    lists.sync();
  }
  // The folder's dictionary names the lists of the change event's columns,
  // as a user's customisation of it does; MiscList names none.
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(QDir(Folder()).filePath(QStringLiteral("document.qzd")).toUtf8().constData(), &db,
                                       SQLITE_OPEN_READWRITE, nullptr));
  // The numbers 12, 13 and 15 must match the list numbers written above, as they are the only link
  // between a column and its texts.
  const char* update =
      "UPDATE vyio_fields SET lookup = CASE name WHEN 'CESRC' THEN 12 WHEN 'CERFC' THEN 13 WHEN 'CEURGEN' THEN 15 END"
      " WHERE name IN ('CESRC', 'CERFC', 'CEURGEN')";
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, update, nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
  // Closed before the event is created, so the test holds no connection of its own while the event
  // reads the changed dictionary.
  sqlite3_close_v2(db);

  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  const struct {
    const char* property;
    const char* text;
  } expected[] = {{"Source", "Owner request"}, {"Reason", "Site condition"}, {"Urgency", "High"}, {"MiscList", ""}};
  for (const auto& e : expected) EXPECT_EQ(QString::fromLatin1(e.text), TextValue(event, e.property)) << e.property;
}

// Follows one event through the questions and the prefill: without details, with a coded detail,
// with an uncoded one added, after the prefill, and under another pricing method.
TEST_F(Prefill, TheEstimateForecastAndTheDataTestsFollowTheDetailsOfThePricingMethod) {
  // The suite's settings give the default categories of the prefill.
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("QZSettings.so"))));
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  PutDirect(event, {{"QZJobID", CComVariant(static_cast<LONG>(1))}, {"PricingMethod", CComVariant(static_cast<LONG>(1))}});
  // The flags here and in the next lambda start as true, so a false answer must have been written
  // by the call.
  const auto canPrefill = [&] {
    VARIANT_BOOL can = VARIANT_TRUE;
    EXPECT_EQ(S_OK, event->CanAutoPrefillChangeEvent(&can)) << ErrorText();
    return can == VARIANT_TRUE;
  };
  const auto dataExist = [&] {
    VARIANT_BOOL price = VARIANT_TRUE;
    VARIANT_BOOL cost = VARIANT_TRUE;
    EXPECT_EQ(S_OK, event->DoesPrefillDataExist(&price, &cost)) << ErrorText();
    return std::pair<bool, bool>(price == VARIANT_TRUE, cost == VARIANT_TRUE);
  };
  EXPECT_FALSE(canPrefill());
  EXPECT_EQ(std::make_pair(false, false), dataExist());
  EXPECT_EQ(E_INVALIDARG, event->CanAutoPrefillChangeEvent(nullptr));
  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(E_INVALIDARG, event->DoesPrefillDataExist(&flag, nullptr));

  CComPtr<IPersistentObject> coded = AddDetail(event, {{"PricingMethod", CComVariant(static_cast<LONG>(1))},
                                                       {"CostCode", CComVariant("01-100")},
                                                       {"LaborPriceAmount", CComVariant(100.0)},
                                                       {"UserLaborPriceAmount", CComVariant(true)}});
  ASSERT_TRUE(coded);
  EXPECT_TRUE(canPrefill());
  // The labor price is marked as entered by the user and no cost is there yet, hence price data
  // but no cost data.
  EXPECT_EQ(std::make_pair(true, false), dataExist());

  // One detail whose prefill would lack its cost code stops the prefill.
  CComPtr<IPersistentObject> uncoded = AddDetail(event, {{"PricingMethod", CComVariant(static_cast<LONG>(1))},
                                                         {"LaborPriceAmount", CComVariant(50.0)},
                                                         {"UserLaborPriceAmount", CComVariant(true)}});
  ASSERT_TRUE(uncoded);
  EXPECT_FALSE(canPrefill());

  // The negative answer does not block the call itself: both details are filled, with labor cost
  // taken from labor price, 100 to 100 and 50 to 50.
  ASSERT_EQ(S_OK, event->PrefillEstimate()) << ErrorText();
  EXPECT_EQ(100.0, Number(coded, "LaborCostAmount"));
  EXPECT_EQ(50.0, Number(uncoded, "LaborCostAmount"));
  EXPECT_EQ(std::make_pair(true, true), dataExist());

  // Both details carry method 1, so once the event is on 3 neither counts, although their prices
  // and costs are still there.
  PutDirect(event, {{"PricingMethod", CComVariant(static_cast<LONG>(3))}});
  EXPECT_EQ(std::make_pair(false, false), dataExist());
}

}  // namespace
}  // namespace changeeventtest
