// The address book's servers: contacts found by id through the contact
// container (the entry finder), loaded by key, walked in order, and the
// user's default sending contact.

#include "suitetest.h"

#include "jobcostsample.h"
#include "suite/datafolder.h"
#include "suite/jobcostdata/store.h"
#include "suite/vyAddressBook.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "vyDataAccess.h"
#include "vycommon/status.h"

namespace {

using namespace suitetest;
using vyAddressBook::IContact;
using vyMiddleLayer::IPersistentObjectSet;

// Takes the getter as a member pointer, so one helper reads whichever text property a test names
// and checks that the call succeeds.
QString textOf(HRESULT (IContact::*getter)(BSTR*), IContact* contact) {
  CComBSTR value;
  EXPECT_EQ(S_OK, (contact->*getter)(&value));
  return value.ToQString();
}

class AddressBook : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    // Needs the data folder that the base's SetUp has just made.
    LoadSampleJobCost(Folder());
  }

  // An unknown id is not a failed call: FindObject returns S_OK and tells the outcome by status,
  // and the result here is null. Status starts at 2, so a call that leaves it alone does not pass
  // for the expected 0.
  CComPtr<IContact> find(IPersistentObjectSet* set, const char* id, long expectedStatus = 0) {
    long status = 2;
    CComPtr<vyMiddleLayer::IPersistentObject> object;
    EXPECT_EQ(S_OK, set->FindObject(CComVariant(id), &status, &object));
    EXPECT_EQ(status, expectedStatus) << id;
    return object ? Query<IContact>(object) : nullptr;
  }
};

TEST_F(AddressBook, TheEntryFinderIsMadeByClassAndByNameAndFindsContactsById) {
  for (auto set : {CreateThroughFactory<IPersistentObjectSet>(vyAddressBook::CLSID_ContactContainer),
                   CreateThroughFactory<IPersistentObjectSet>(vyAddressBook::kContactContainerProgId)}) {
    ASSERT_TRUE(set);
    auto person = find(set, "P-010");
    ASSERT_TRUE(person);
    long type = 0;
    EXPECT_EQ(S_OK, person->get_Type(&type));
    EXPECT_EQ(type, vyAddressBook::ContactPerson);
    EXPECT_EQ(textOf(&IContact::get_Name, person), "Ada Lindqvist");
    EXPECT_EQ(textOf(&IContact::get_RelatedID, person), "C-001");
    // The person's entry names C-001, and the related name is the name of that company.
    EXPECT_EQ(textOf(&IContact::get_RelatedName, person), "Harbour Holdings");

    auto company = find(set, "C-001");
    ASSERT_TRUE(company);
    EXPECT_EQ(textOf(&IContact::get_RelatedID, company), "");  // only persons have a related entry
    auto alone = find(set, "P-011");
    EXPECT_EQ(textOf(&IContact::get_RelatedName, alone), "");

    EXPECT_FALSE(find(set, "X-999", vyMiddleLayer::POS_NOT_FOUND));
    VARIANT_BOOL contained = VARIANT_FALSE;
    // Contains takes a key in either form, the bare id as here or a pair collection as below.
    EXPECT_EQ(S_OK, set->Contains(CComVariant("C-004"), &contained));
    EXPECT_EQ(contained, VARIANT_TRUE);
    EXPECT_EQ(S_OK, set->Contains(Pairs({{"ID", CComVariant("nobody")}}), &contained));
    EXPECT_EQ(contained, VARIANT_FALSE);
  }
}

TEST_F(AddressBook, AContactLoadsByItsKeyAndFailsForAnUnknownOne) {
  for (auto contact : {CreateThroughFactory<vyMiddleLayer::IPersistentObject>(vyAddressBook::CLSID_Contact),
                       CreateThroughFactory<vyMiddleLayer::IPersistentObject>(vyAddressBook::kContactProgId)}) {
    ASSERT_TRUE(contact);
    EXPECT_EQ(S_OK, contact->Load(Pairs({{"ID", CComVariant("C-003")}})));
    EXPECT_EQ(textOf(&IContact::get_Name, Query<IContact>(contact)), "Bright Electric");
    // The object still holds C-003 from the load before. The failed load must drop it, so that
    // nobody reads the old contact as the one asked for: the object is no longer persisted and its
    // getters fail.
    EXPECT_EQ(VYIO_E_NO_SUCH_ROW, contact->Load(Pairs({{"ID", CComVariant("C-999")}})));
    VARIANT_BOOL persisted = VARIANT_TRUE;
    contact->IsPersisted(&persisted);
    EXPECT_EQ(persisted, VARIANT_FALSE);
    CComBSTR name;
    EXPECT_EQ(E_UNEXPECTED, Query<IContact>(contact)->get_Name(&name));
    // A key naming an unknown property is a bad argument, told apart from a good key without a
    // row.
    EXPECT_EQ(E_INVALIDARG, contact->Load(Pairs({{"Colour", CComVariant("red")}})));
  }
}

TEST_F(AddressBook, TheContainerWalksItsFilteredRowsInSortOrder) {
  auto set = CreateThroughFactory<IPersistentObjectSet>(vyAddressBook::CLSID_ContactContainer);
  auto sort = Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
  long index = 0;
  sort->Add(Text("Name"), &index);
  // Sort and filter are both set before Begin, whose walk is expected to follow them.
  ASSERT_EQ(S_OK, Query<vyMiddleLayer::ISupportSorting>(set)->put_Sort(sort));
  auto filter = Create<vyMiddleLayer::IFilterItemCollection>(vyMiddleLayer::CLSID_FilterItemCollection);
  auto item = Create<vyMiddleLayer::IFilterItem>(vyMiddleLayer::CLSID_FilterItem);
  item->put_PropertyName(Text("Type"));
  item->put_Value(CComVariant(1L));
  filter->Add(item, &index);
  ASSERT_EQ(S_OK, Query<vyMiddleLayer::ISupportFiltering>(set)->put_Filter(filter));

  long status = 2;
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> it;
  ASSERT_EQ(S_OK, set->Begin(&status, &it));
  ASSERT_EQ(status, 0);
  QStringList names;
  // Begin already stands on the first row, so the body runs before the first Next. That is only
  // right when there is a row, hence the check of status above.
  for (VARIANT_BOOL more = VARIANT_TRUE; more == VARIANT_TRUE; it->Next(&more)) {
    CComPtr<vyMiddleLayer::IPersistentObject> object;
    ASSERT_EQ(S_OK, it->get_Object(&object));
    names << textOf(&IContact::get_Name, Query<IContact>(object));
  }
  // Only entries of type 1, by name; the persons of the sample are left out.
  EXPECT_EQ(names, QStringList({"Bright Electric", "Grey Concrete", "Harbour Holdings", "Mill Street Partners"}));

  CComPtr<vyMiddleLayer::IPersistentObjectIterator> last;
  ASSERT_EQ(S_OK, set->End(&status, &last));
  VARIANT_BOOL less = VARIANT_FALSE;
  EXPECT_EQ(E_INVALIDARG, it->LessThan(last, &less));  // another walk's snapshot
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> copy;
  // A clone belongs to the same walk as its source, so the two can be compared where the iterators
  // of Begin and End could not. One step back from the end makes the copy the lesser one.
  ASSERT_EQ(S_OK, last->Clone(&copy));
  VARIANT_BOOL moved = VARIANT_FALSE;
  ASSERT_EQ(S_OK, copy->Previous(&moved));
  EXPECT_EQ(moved, VARIANT_TRUE);
  EXPECT_EQ(S_OK, copy->LessThan(last, &less));
  EXPECT_EQ(less, VARIANT_TRUE);

  // A filter on a property that contacts do not have is refused when it is set, not when the walk
  // starts.
  item->put_PropertyName(Text("Colour"));
  filter->Add(item, &index);
  EXPECT_EQ(E_INVALIDARG, Query<vyMiddleLayer::ISupportFiltering>(set)->put_Filter(filter));
}

TEST_F(AddressBook, AFilterReadsLeftToRightWithOrWhereItsJoinSaysSo) {
  auto set = CreateThroughFactory<IPersistentObjectSet>(vyAddressBook::CLSID_ContactContainer);
  auto filter = Create<vyMiddleLayer::IFilterItemCollection>(vyMiddleLayer::CLSID_FilterItemCollection);
  auto item = Create<vyMiddleLayer::IFilterItem>(vyMiddleLayer::CLSID_FilterItem);
  long index = 0;
  // One item object is refilled for each condition. The results below can only come out if the
  // collection keeps the values of each Add and does not share the item.
  const auto add = [&](const char* property, CComVariant value, long join) {
    // Clears what the condition before has left in the item.
    item->Reset();
    item->put_PropertyName(Text(property));
    item->put_Value(value);
    item->put_JoinType(join);
    filter->Add(item, &index);
  };
  // (persons named "Ben Okafor") or (sorted as "GREY"), then only companies.
  add("Type", CComVariant(2L), vyMiddleLayer::FILTER_JOIN_FIRST);
  add("Name", CComVariant("Ben Okafor"), vyMiddleLayer::FILTER_JOIN_AND);
  add("SortAs", CComVariant("GREY"), vyMiddleLayer::FILTER_JOIN_OR);
  ASSERT_EQ(S_OK, Query<vyMiddleLayer::ISupportFiltering>(set)->put_Filter(filter));
  const auto walk = [&] {
    QStringList ids;
    long status = 2;
    CComPtr<vyMiddleLayer::IPersistentObjectIterator> it;
    EXPECT_EQ(S_OK, set->Begin(&status, &it));
    // A status other than 0 means that there is no first row, and the loop is then skipped, giving
    // an empty list.
    for (VARIANT_BOOL more = status == 0 ? VARIANT_TRUE : VARIANT_FALSE; more == VARIANT_TRUE; it->Next(&more)) {
      CComPtr<vyMiddleLayer::IPersistentObject> object;
      EXPECT_EQ(S_OK, it->get_Object(&object));
      ids << textOf(&IContact::get_ID, Query<IContact>(object));
    }
    return ids;
  };
  // P-011 comes in by the first two conditions together, and C-004 by the third alone, although it
  // is no person.
  EXPECT_EQ(walk(), QStringList({"C-004", "P-011"}));
  VARIANT_BOOL contained = VARIANT_FALSE;
  EXPECT_EQ(S_OK, set->Contains(CComVariant("C-004"), &contained));
  EXPECT_EQ(contained, VARIANT_TRUE);
  // C-001 is in the address book but outside the filter, and Contains answers for the filtered
  // set.
  EXPECT_EQ(S_OK, set->Contains(CComVariant("C-001"), &contained));
  EXPECT_EQ(contained, VARIANT_FALSE);

  // Read left to right, this narrows the whole result so far and P-011 drops out. If "and" bound
  // tighter than "or", it would narrow only the "GREY" part and P-011 would stay.
  add("Type", CComVariant(1L), vyMiddleLayer::FILTER_JOIN_AND);
  ASSERT_EQ(S_OK, Query<vyMiddleLayer::ISupportFiltering>(set)->put_Filter(filter));
  EXPECT_EQ(walk(), QStringList({"C-004"}));
}

TEST_F(AddressBook, TheUserProfileGivesTheUsersDefaultSendingContact) {
  for (auto profile : {CreateThroughFactory<vyAddressBook::IUserProfile>(vyAddressBook::CLSID_UserProfile),
                       CreateThroughFactory<vyAddressBook::IUserProfile>(vyAddressBook::kUserProfileProgId)}) {
    // Starts with a text so that the empty result shows the call has overwritten it: a user
    // without a profile row gets an empty contact and no error.
    CComBSTR contact(QStringLiteral("stale"));
    ASSERT_EQ(S_OK, profile->get_DefaultSendingContact(&contact));
    EXPECT_EQ(contact.ToQString(), "");
  }
  vysuite::jc::Row row;
  // The row is found by the name of the user running the test, so it must be written under that
  // same name.
  row.SetText("UserName", vysuite::CurrentUserName());
  row.SetText("DefaultSendingContact", "P-010");
  ASSERT_EQ(S_OK, vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kUserProfiles)).Write(row));
  // Made after the row was written, so nothing read earlier can stand in for it.
  auto profile = CreateThroughFactory<vyAddressBook::IUserProfile>(vyAddressBook::CLSID_UserProfile);
  CComBSTR contact;
  ASSERT_EQ(S_OK, profile->get_DefaultSendingContact(&contact));
  EXPECT_EQ(contact.ToQString(), "P-010");
}

}  // namespace
