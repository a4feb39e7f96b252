// The rules of a commitment change order: each value checked when it is
// put, and the whole order before it is saved, with the failure codes,
// message ids and texts the rules give.
#include "business/commitments/CommitmentCO.h"
#include "commitmentcofixture.h"

#include "business/commitments/CommitmentCOValidators.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/testenv.h"

#include <QDir>

namespace commitmentcotest {
namespace {

using changeeventtest::Text;
using vyMiddleLayerBusiness::INamedProperty;
using vyMiddleLayerBusiness::IPersistentObject;

// The defaults describe a valid value, so a table row with code 0 and empty texts can be compared
// field by field without a special case.
struct Failure {
  bool valid = true;
  long code = 0;
  std::string description;
  std::string property;
};

Failure FailureOf(IValidationFailure* failure, VARIANT_BOOL valid) {
  Failure found;
  found.valid = valid == VARIANT_TRUE;
  // A refusal that comes without a failure object still shows: valid is false while the code stays
  // 0, which matches no row of the tables.
  if (!failure) return found;
  (void)failure->get_Code(&found.code);
  CComBSTR text;
  (void)failure->get_Description(&text);
  found.description = text.ToQString().toStdString();
  CComBSTR property;
  (void)failure->get_PropertyName(&property);
  found.property = property.ToQString().toStdString();
  return found;
}

class Rules : public CommitmentCOFixture {
 protected:
  Failure Check(IUnknown* order, const char* name, const CComVariant& value) {
    CComQIPtr<INamedProperty> named(order);
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // S_OK tells that the check could be made, not that the value passed; the verdict is in valid.
    // The value is passed to the check and not put, so values that a put would refuse can be
    // tried.
    EXPECT_EQ(S_OK, named->IsValidValueForProperty(Text(name), value, &failure, &valid)) << ErrorText();
    return FailureOf(failure, valid);
  }
  Failure CheckOrder(IUnknown* order) {
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // This asks for the same verdict on the order as a whole, using the values it holds now, so a
    // test first stores what it wants judged.
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(order)->IsValid(&failure, &valid)) << ErrorText();
    return FailureOf(failure, valid);
  }
  // A writable order of SC-1 that passes every rule.
  CComPtr<ICommitmentCO> GoodOrder() {
    CComPtr<ICommitmentCO> order = NewOrder();
    EXPECT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
    EXPECT_EQ(S_OK, order->put_Number(Text("5"))) << ErrorText();
    return order;
  }
};

TEST_F(Rules, PutValuesAreCheckedWithTheirCodesAndMessages) {
  // The saved 3 gives the first row something to collide with; without it that number would be
  // free.
  SavedOrder("3");
  struct Case {
    const char* property;
    CComVariant value;
    long code;            // 0: valid
    const char* message;  // the failure's text, from the message id beside it
  };
  // The rows sit on the edges of the rules: 12 characters pass and 13 fail, 0 passes as a job and
  // -1 is out of range. A value of the wrong type gets its own code, so the number 12 fails with 2
  // and the text x with 6. Jobs 2 and 8 are in range but fail the rules about the job itself.
  const Case cases[] = {
      {"Number", CComVariant(Text("3")), CCO::vfcQZCommitmentCONumberNotUnique, "Duplicate Entry"},  // 109
      {"Number", CComVariant(Text("1234567890123")), 3, "The text may hold at most 12 characters."},  // 603
      {"Number", CComVariant(Text("123456789012")), 0, ""},
      {"Number", CComVariant(Text("")), 0, ""},  // even while revising: the save checks that
      {"Number", CComVariant(12L), 2, "The value must be text."},  // 602
      {"QZJobID", CComVariant(0L), 0, ""},
      {"QZJobID", CComVariant(1L), 0, ""},
      {"QZJobID", CComVariant(-1L), 11, "The value must be from 0 to 9999999999."},  // 611
      {"QZJobID", CComVariant(Text("x")), 6, "The value must be a number."},  // 606
      {"QZJobID", CComVariant(2L), CCO::vfcQZCommitmentCOJobIsDual, "is not dual"},  // 111
      {"QZJobID", CComVariant(8L), CCO::vfcQZCommitmentCOJobUsingNewCOMethod, "not using new <652> method"},  // 112
      {"Description", CComVariant(Text("anything")), 0, ""},
  };
  CComPtr<ICommitmentCO> order = GoodOrder();
  for (const Case& c : cases) {
    const Failure failure = Check(order, c.property, c.value);
    // Validity and code must agree: a row with code 0 has to be valid, and a row with another code
    // has to be refused.
    EXPECT_EQ(c.code == 0, failure.valid) << c.property;
    EXPECT_EQ(c.code, failure.code) << c.property;
    // The texts are compared by content, not by address, because the failure's side is a
    // std::string.
    EXPECT_EQ(c.message, failure.description) << c.property;
  }
}

TEST_F(Rules, ARefusedNumberIsNotStoredAndLeavesNoSortKey) {
  CComPtr<ICommitmentCO> order = GoodOrder();
  CComBSTR before, number, key;
  // The key that belongs to 5 is read back and kept instead of being written out, so the test does
  // not depend on how a sort key looks.
  ASSERT_EQ(S_OK, order->get_NumberSortAs(&before));
  EXPECT_EQ(E_FAIL, order->put_Number(Text("1234567890123")));
  ASSERT_EQ(S_OK, order->get_Number(&number));
  ASSERT_EQ(S_OK, order->get_NumberSortAs(&key));
  EXPECT_EQ(QStringLiteral("5"), number.ToQString());
  // Number and key must stay a pair. The next number is taken from the highest sort key, so a key
  // left over from the refused text would lead later proposals astray.
  EXPECT_EQ(before.ToQString(), key.ToQString());
}

TEST_F(Rules, TheWholeOrderIsCheckedInOrderBeforeItIsSaved) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, CComVariant>> values;
    long code;
    const char* message;
  };
  // The first row breaks two rules at once, an empty commitment and job 2, which is not dual. It
  // expects the commitment's code, and so fixes that the commitment is checked before the job.
  const Case cases[] = {
      {"no commitment", {{"Commitment", CComVariant(Text(""))}, {"QZJobID", CComVariant(2L)}},
       CCO::vfcQZCommitmentRequired, "<20I> required."},  // 121
      {"unknown commitment", {{"Commitment", CComVariant(Text("SC-9"))}}, CCO::vfcQZCommitmentExists,
       "<20I> does not exist."},  // 115
      {"job not dual", {{"QZJobID", CComVariant(2L)}}, CCO::vfcQZCommitmentCOJobIsDual, "is not dual"},
      {"no number while revising", {{"Number", CComVariant(Text(""))}},
       CCO::vfcQZCommitmentCONumberRequiredIfReviseCommitment, "is required"},  // 110
  };
  for (const Case& c : cases) {
    CComPtr<ICommitmentCO> order = GoodOrder();
    // A number is required while the order revises its commitment. If a good order stopped doing
    // so by default, the last row would no longer test its rule, so this is asserted first.
    ASSERT_EQ(VARIANT_TRUE, Value(order, "ReviseCommitment").boolVal);
    // Store is used because put_Commitment refuses an unknown commitment such as SC-9 with E_FAIL,
    // and the order could then never reach the state to be checked.
    Store(order, c.values);
    const Failure failure = CheckOrder(order);
    EXPECT_FALSE(failure.valid) << c.what;
    EXPECT_EQ(c.code, failure.code) << c.what;
    EXPECT_EQ(c.message, failure.description) << c.what;
  }
  // The untouched order passes, so the failures above come from the stored values and not from the
  // order they start with.
  CComPtr<ICommitmentCO> good = GoodOrder();
  EXPECT_TRUE(CheckOrder(good).valid);
}

// The address book knows the owner and the site manager, and no one else.
constexpr char kContacts[] = R"([contacts]
ID      | Name
OWNER-1 | Harbour Owner
PM-7    | Site Manager
)";
constexpr char kOwner[] = R"(<Contacts><ContactList><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";
constexpr char kManager[] = R"(<Contacts><ContactList><Contact Id="PM-7" Name="Site Manager"/></ContactList></Contacts>)";
// The known contact stands first and the unknown one second, so a check that looked at the first
// contact alone would wrongly pass this list.
constexpr char kStranger[] =
    R"(<Contacts><ContactList><Contact Id="PM-7" Name="Site Manager"/><Contact Id="X-9" Name="Nobody Known"/></ContactList></Contacts>)";
// The contact's name follows the sentence directly, with no space between them; the comparison is
// exact.
constexpr char kUnknownContact[] = "Invalid Contact - the contact does not exist in the AddressBook.Nobody Known";

class ContactRules : public Rules {
 protected:
  void SetUp() override {
    Rules::SetUp();
    // A failed ASSERT in the base SetUp leaves that function but not this one, so it has to be
    // asked for before going on.
    if (HasFatalFailure()) return;
    // The contact rules need the address book's server, which the other rules do without, so it is
    // registered for this group of tests.
    ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
    const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kContacts));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }
};

// The contacts are checked by the save alone, after the number and before
// the details: To first, then From.
TEST_F(ContactRules, AContactTheAddressBookDoesNotKnowFailsTheOrderWithCode111) {
  struct Case {
    const char* what;
    const char *to, *from, *number;
    long code;
    const char* property;
    const char* message;
  };
  // Rows with two faults fix the order of the checks. With both lists unknown the failure names
  // ToContact, and with an empty number as well it names Number. Empty contact lists are valid.
  const Case cases[] = {
      {"both known", kOwner, kManager, "5", 0, "", ""},
      {"none given", "", "", "5", 0, "", ""},
      {"unknown to", kStranger, kManager, "5", CCO::vfcQZContactDoesNotExist, "ToContact", kUnknownContact},
      {"unknown from", kOwner, kStranger, "5", CCO::vfcQZContactDoesNotExist, "FromContact", kUnknownContact},
      {"both unknown: to first", kStranger, kStranger, "5", CCO::vfcQZContactDoesNotExist, "ToContact",
       kUnknownContact},
      {"the number before the contacts", kStranger, kStranger, "",
       CCO::vfcQZCommitmentCONumberRequiredIfReviseCommitment, "Number", "is required"},
  };
  for (const Case& c : cases) {
    CComPtr<ICommitmentCO> order = GoodOrder();
    // Not checked when put: only the save's check tells.
    ASSERT_EQ(S_OK, order->put_ToContact(Text(c.to))) << c.what << ": " << ErrorText();
    ASSERT_EQ(S_OK, order->put_FromContact(Text(c.from))) << c.what << ": " << ErrorText();
    Store(order, {{"Number", CComVariant(Text(c.number))}});
    const Failure failure = CheckOrder(order);
    EXPECT_EQ(c.code == 0, failure.valid) << c.what;
    EXPECT_EQ(c.code, failure.code) << c.what;
    // An unknown contact gives the same code and text on either side, so the property name is what
    // tells To from From.
    EXPECT_EQ(c.property, failure.property) << c.what;
    EXPECT_EQ(c.message, failure.description) << c.what;
  }
}

TEST_F(ContactRules, ASaveWithAnUnknownContactIsRefusedAndWritesNothing) {
  CComPtr<ICommitmentCO> order = GoodOrder();
  ASSERT_EQ(S_OK, order->put_FromContact(Text(kStranger))) << ErrorText();
  EXPECT_EQ(E_FAIL, CComQIPtr<IPersistentObject>(order.p)->Save());
  // The save reports the rule's text with the property's name and a colon in front.
  EXPECT_EQ(std::string("FromContact: ") + kUnknownContact, ErrorText());
  // The flag starts as true, so the test also fails if the call leaves it unwritten.
  VARIANT_BOOL persisted = VARIANT_TRUE;
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->IsPersisted(&persisted));
  EXPECT_EQ(VARIANT_FALSE, persisted);
  // The same order is corrected and saved again: a refused save must leave the object usable.
  ASSERT_EQ(S_OK, order->put_FromContact(Text(kManager))) << ErrorText();
  EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->Save()) << ErrorText();
}

TEST_F(Rules, ASaveRefusedByARuleNamesThePropertyAndTheMessage) {
  CComPtr<ICommitmentCO> order = GoodOrder();
  Store(order, {{"Number", CComVariant(Text(""))}});
  EXPECT_EQ(E_FAIL, CComQIPtr<IPersistentObject>(order.p)->Save());
  // The rule's own text is just "is required", so without the property in front the user could not
  // tell which value is meant.
  EXPECT_EQ("Number: is required", ErrorText());
}

TEST_F(Rules, AnOrderNeverEnabledForWritesHasNoDetailsToCheck) {
  CComPtr<ICommitmentCO> order = MakeOrder();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->New()) << ErrorText();
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  // The order is opened with VARIANT_FALSE, not for writing, yet the puts below still succeed; the
  // save is what fails.
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_FALSE, nullptr, &status));
  ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Number(Text("5"))) << ErrorText();
  EXPECT_EQ(E_FAIL, CComQIPtr<IPersistentObject>(order.p)->Save());
  // SC-1 and 5 satisfy the rules on values, so the save gets as far as the details and stops
  // there, for want of a child container.
  EXPECT_EQ("CCommitmentCO::AreDetailsValid - failed to get the child container.", ErrorText());
}

}  // namespace
}  // namespace commitmentcotest
