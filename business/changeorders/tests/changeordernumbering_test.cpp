// The numbers of a job's change orders, their uniqueness (letter case
// counts), a new order's defaults by the user's rights, and the rules'
// failures with their codes and texts.
#include "business/changeorders/ChangeOrder.h"
#include "business/changeorders/ChangeOrderValidators.h"
#include "changeorderfixture.h"

#include <vector>

#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/datafolder.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/testenv.h"

#include <QDir>
#include "suite/rightsstore.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace changeordertest {
namespace {

using vyMiddleLayerBusiness::INamedProperty;
using vyMiddleLayerBusiness::IPersistentObject;

// A failed read is recorded by EXPECT and does not stop the helper, so the test goes on with
// whatever text came back. The CComBSTR frees the string that the getter hands out.
QString NumberOf(IChangeOrder* order) {
  CComBSTR number;
  EXPECT_EQ(S_OK, order->get_Number(&number));
  return number.ToQString();
}

// Both helpers reach past the IChangeOrder interface to the implementation object, so the
// numbering questions can be asked for a job other than the one the order holds.
class Numbers : public ChangeOrderFixture {
 protected:
  // A fresh, unsaved order does the asking, so it adds no row of its own to the job it asks about.
  // The answer is written straight into m_str, which must be empty at that point; the CComBSTR
  // then owns the string.
  QString NextNumber(long job) {
    CComPtr<IChangeOrder> order = NewOrder();
    CComBSTR next;
    EXPECT_EQ(S_OK, Implementation(order)->DetermineNextNumberForJob(&next.m_str, job)) << ErrorText();
    return next.ToQString();
  }
  // The answer starts as VARIANT_FALSE, so a call that writes nothing fails wherever a test
  // expects the number to be free.
  VARIANT_BOOL Unique(IChangeOrder* order, const char* number, long job) {
    CComBSTR text(Text(number));
    VARIANT_BOOL unique = VARIANT_FALSE;
    EXPECT_EQ(S_OK, Implementation(order)->IsNumberUnique(&unique, &text.m_str, &job)) << ErrorText();
    return unique;
  }
};

// Orders are saved for two jobs, so the numbers show both how the highest is picked and that one
// job's rows do not leak into another's.
TEST_F(Numbers, AJobsNextNumberFollowsItsHighestNumber) {
  EXPECT_EQ(QStringLiteral("1"), NextNumber(kContractJob));  // a job without orders starts at 1
  (void)SavedOrder(kContractJob, "CO-9");
  (void)SavedOrder(kContractJob, "CO-10");
  (void)SavedOrder(kOtherContractJob, "CO-40");  // the next job in sort order
  // The highest number goes by its numeric part: as plain text CO-9 sorts after CO-10, and
  // counting on from it would propose CO-10, which is taken.
  EXPECT_EQ(QStringLiteral("CO-11"), NextNumber(kContractJob));
  EXPECT_EQ(QStringLiteral("CO-41"), NextNumber(kOtherContractJob));  // its orders sort last in the file
  // Job 5 has no saved orders. Counting on from the row just before its place would wrongly give
  // CO-41 out of job 3.
  EXPECT_EQ(QStringLiteral("1"), NextNumber(5));  // the job before it has another job's rows
}

// Setting the job also fills in the number: job 1 holds 7, so 8 is proposed, and job 3 has no
// orders, so it starts at 1.
TEST_F(Numbers, ChoosingAJobProposesItsNextNumber) {
  (void)SavedOrder(kContractJob, "7");
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_QZJobID(kContractJob)) << ErrorText();
  EXPECT_EQ(QStringLiteral("8"), NumberOf(order));
  ASSERT_EQ(S_OK, order->put_QZJobID(kOtherContractJob)) << ErrorText();
  EXPECT_EQ(QStringLiteral("1"), NumberOf(order));  // a new job replaces the number
}

// A clash needs the same job, the same number with the same letter case, and a different order;
// each check below changes one of these.
TEST_F(Numbers, ANumberIsTakenOnlyByAnotherOrderOfTheJobWithExactlyThatNumber) {
  const long id = SavedOrder(kContractJob, "A1");
  CComPtr<IChangeOrder> order = NewOrder();
  EXPECT_EQ(VARIANT_FALSE, Unique(order, "A1", kContractJob));
  EXPECT_EQ(VARIANT_TRUE, Unique(order, "a1", kContractJob));  // letter case counts
  EXPECT_EQ(VARIANT_TRUE, Unique(order, "A1", kOtherContractJob));
  // An empty number is never a duplicate; whether a number must be given at all is a separate
  // rule, tested further down.
  EXPECT_EQ(VARIANT_TRUE, Unique(order, "", kContractJob));
  CComPtr<IChangeOrder> itself = LoadedOrder(id);
  EXPECT_EQ(VARIANT_TRUE, Unique(itself, "A1", kContractJob));  // its own row does not count
}

class Defaults : public ChangeOrderFixture {};

// Each case takes its rights away first and then makes the order, because the flags and locks are
// settled while the order is made new.
TEST_F(Defaults, ANewOrderIsApprovedAndPostedAndReleasedByTheUsersRights) {
  struct Case {
    const char* name;
    std::vector<long> denied;
    VARIANT_BOOL posted, released;
    bool postLocked, releaseLocked;
  };
  // Posting needs both rights: without the release right, the post right alone leaves the order
  // neither posted nor released, with both flags locked. The release right alone releases the
  // order and leaves that flag editable. With both rights the order comes out posted and its
  // release flag is locked.
  const Case cases[] = {
      {"both rights", {}, VARIANT_TRUE, VARIANT_TRUE, false, true},
      {"release only", {kPostApprovedTask}, VARIANT_FALSE, VARIANT_TRUE, true, false},
      {"post only", {kReleaseToAccountingTask}, VARIANT_FALSE, VARIANT_FALSE, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (long task : c.denied) DenyTask(task);
    CComPtr<IChangeOrder> order = NewOrder();
    // Starts at a value other than the expected one, so a getter that writes nothing is noticed.
    QZChangeOrderStatusEnum status = qzcosNOT_ISSUED;
    ASSERT_EQ(S_OK, order->get_Status(&status));
    EXPECT_EQ(qzcosAPPROVED, status);
    VARIANT_BOOL posted = VARIANT_FALSE, released = VARIANT_FALSE;
    ASSERT_EQ(S_OK, order->get_PostApproved(&posted));
    ASSERT_EQ(S_OK, order->get_ReleaseToAccounting(&released));
    EXPECT_EQ(c.posted, posted);
    EXPECT_EQ(c.released, released);
    EXPECT_EQ(c.postLocked, Locked(order, "PostApproved"));
    EXPECT_EQ(c.releaseLocked, Locked(order, "ReleaseToAccounting"));
    LONG id = 0;
    ASSERT_EQ(S_OK, order->get_ID(&id));
    // The order has a positive id before it was ever saved.
    EXPECT_GT(id, 0);
    EXPECT_FALSE(Locked(order, "QZJobID"));
    EXPECT_TRUE(Locked(order, "TotalPrice"));
    // Grants the denied tasks again, since the fixture is set up once for the whole test and the
    // next case must start from full rights.
    for (long task : c.denied)
      ASSERT_TRUE(vysuite::RightsStore(Folder()).Grant(vysuite::CurrentUserName(), QStringLiteral("XS_TASK"),
                                                       QStringLiteral("QZ:%1").arg(task)));
  }
}

// The order of steps matters: the order is saved while the user still holds both rights, so it is
// stored as posted, and the post right is taken away before it is loaded.
TEST_F(Defaults, AUserWithoutThePostRightFindsASavedPostedOrderReadOnly) {
  const long id = SavedOrder(kContractJob, "1");  // posted: the user holds both rights
  DenyTask(kPostApprovedTask);
  CComPtr<IChangeOrder> order = LoadedOrder(id);
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  ASSERT_EQ(S_OK, order->get_ChangeOrderReadOnlyStatus(&status));
  EXPECT_EQ(qzcorosREADONLY_FUNCTION_SECURITY, status);
  // A refusal is no failed call: the method answers S_OK and gives the reason in the status, so
  // callers must look at the status as well.
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(&status)) << ErrorText();
  EXPECT_EQ(qzcorosREADONLY_FUNCTION_SECURITY, status);
}

class Rules : public ChangeOrderFixture {
 protected:
  // The failure of one value of one property, or code 0 when it is valid.
  std::pair<long, QString> Failure(IChangeOrder* order, const char* name, const CComVariant& value) {
    CComQIPtr<INamedProperty> named(order);
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, named->IsValidValueForProperty(Text(name), value, &failure, &valid)) << ErrorText();
    if (valid == VARIANT_TRUE || !failure) return {0, QString()};
    long code = 0;
    CComBSTR description;
    EXPECT_EQ(S_OK, failure->get_Code(&code));
    EXPECT_EQ(S_OK, failure->get_Description(&description));
    return {code, description.ToQString()};
  }
};

// The job is chosen before the rules are asked, because a number is a duplicate only within its
// job. The loop asks about values and puts none, so every row meets the same order.
TEST_F(Rules, EachBrokenRuleGivesItsCodeAndText) {
  (void)SavedOrder(kContractJob, "CO-1");
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_QZJobID(kContractJob)) << ErrorText();
  struct Case {
    const char* property;
    CComVariant value;
    long code;
    const char* text;
  };
  // Code 0 marks a valid value, as for co-1, which differs from CO-1 in letter case. An empty
  // expected text is contained in any text, so those rows check the code alone.
  const Case cases[] = {
      {"Number", CComVariant(u"CO-1"), CO::vfcQZChangeOrderNumberNotUnique, "Duplicate Entry"},
      {"Number", CComVariant(u"co-1"), 0, ""},
      {"Number", CComVariant(u"1234567890123"), 3, ""},
      {"QZJobID", CComVariant(static_cast<LONG>(kPlainJob)), CO::vfcQZChangeOrderJobIsDual, "is not dual"},
      {"ContractID", CComVariant(u"NOPE"), CO::vfcQZChangeOrderContractNotFound, "(QZ0651)"},
      {"ContractID", CComVariant(u"K-2"), CO::vfcQZChangeOrderContractUsingNewCOMethod, "(QZ1917)"},
      {"ContractID", CComVariant(u"K-34567890X"), 3, ""},
      {"ContractItem", CComVariant(u"999"), CO::vfcQZChangeOrderContractItemNotFound, "(QZ0652)"},
  };
  for (const Case& c : cases) {
    // A value may be a number, so it is converted to text for the trace; the job row shows as
    // "QZJobID 2".
    CComVariant shown;
    (void)VariantChangeType(&shown, &c.value, 0, VT_BSTR);
    SCOPED_TRACE(std::string(c.property) + " " + QStringFromBSTR(shown.bstrVal).toStdString());
    const auto [code, text] = Failure(order, c.property, c.value);
    EXPECT_EQ(c.code, code);
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.text))) << text.toStdString();
  }
}

// The test never sets the posted flag: the user holds both rights, so the new order is posted by
// default and the two rules apply.
TEST_F(Rules, APostedOrderNeedsANumberAndAContractWhereContractsAreUsed) {
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_QZJobID(kContractJob)) << ErrorText();
  // Choosing the job has already proposed a number, so it must be cleared to break the first rule.
  // The contract is missing too, yet the number's failure is the one reported.
  ASSERT_EQ(S_OK, order->put_Number(Text(""))) << ErrorText();
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->IsValid(&failure, &valid)) << ErrorText();
  ASSERT_EQ(VARIANT_FALSE, valid);
  long code = 0;
  CComBSTR text;
  ASSERT_EQ(S_OK, failure->get_Code(&code));
  ASSERT_EQ(S_OK, failure->get_Description(&text));
  EXPECT_EQ(CO::vfcQZChangeOrderNumberRequiredIfPostApproved, code);
  EXPECT_TRUE(text.ToQString().contains(QStringLiteral("is required")));

  ASSERT_EQ(S_OK, order->put_Number(Text("5"))) << ErrorText();
  // The pointer must be empty before its address is passed again, or the reference to the first
  // failure would be lost.
  failure.Release();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->IsValid(&failure, &valid)) << ErrorText();
  ASSERT_EQ(VARIANT_FALSE, valid);
  ASSERT_EQ(S_OK, failure->get_Code(&code));
  EXPECT_EQ(CO::vfcQZChangeOrderContractIDRequiredIfUseContracts, code);
}

// A contact the address book does not know fails the whole order with the
// contact rule's code and a text that names the contact.
TEST_F(Rules, AnUnknownContactFailsTheOrderNamingTheContact) {
  // The contact rule needs the address book, so its library is registered and one contact,
  // OWNER-1, is loaded before an order is validated.
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
  const vysuite::jc::FixtureResult loaded =
      vysuite::jc::FixtureLoader(Folder()).LoadText(QStringLiteral("[contacts]\nID | Name\nOWNER-1 | Harbour Owner\n"));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_QZJobID(kContractJob)) << ErrorText();
  // With a job, its proposed number and a contract in place, the rules for posted orders are met
  // and the contact alone decides the result.
  ASSERT_EQ(S_OK, order->put_ContractID(Text(kContract))) << ErrorText();
  struct Case {
    const char* contacts;
    long code;
  };
  const Case cases[] = {
      {R"(<Contacts><ContactList><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)", 0},
      {R"(<Contacts><ContactList><Contact Id="GHOST-9" Name="Nobody Known"/></ContactList></Contacts>)",
       CO::vfcQZContactDoesNotExist},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contacts);
    ASSERT_EQ(S_OK, order->put_ToContact(Text(c.contacts))) << ErrorText();
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->IsValid(&failure, &valid)) << ErrorText();
    EXPECT_EQ(c.code == 0 ? VARIANT_TRUE : VARIANT_FALSE, valid);
    // A valid order has no failure to read.
    if (c.code == 0) continue;
    ASSERT_TRUE(failure);
    long code = 0;
    CComBSTR text;
    ASSERT_EQ(S_OK, failure->get_Code(&code));
    ASSERT_EQ(S_OK, failure->get_Description(&text));
    EXPECT_EQ(c.code, code);
    EXPECT_TRUE(text.ToQString().contains(
        QStringLiteral("Invalid Contact - the contact does not exist in the AddressBook.")))
        << text.ToQString().toStdString();
    // GHOST-9 is not among the loaded contacts, so the name in the text can come only from the
    // order's own contact XML.
    EXPECT_TRUE(text.ToQString().contains(QStringLiteral("Nobody Known"))) << text.ToQString().toStdString();
  }
}

}  // namespace
}  // namespace changeordertest
