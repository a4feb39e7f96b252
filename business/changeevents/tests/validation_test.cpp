// The validation of a change event: each checked property's rules in their
// order with their codes and the texts of the message catalogue, and the
// whole event checked in a fixed order that stops at the first failure.
#include "changeeventfixture.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ValidationErrorXML.h"
#include "com/bstr.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/testenv.h"

#include <QDir>

namespace changeeventtest {
namespace {

// The defaults describe a pass: valid, code 0, no text. A check that hands back no failure object
// therefore leaves code and description as a table row with code 0 expects them.
struct Failure {
  bool valid = true;
  unsigned long code = 0;
  QString description;
};

class Validation : public ChangeEventFixture {
 protected:
  // The job-cost controls that the details' rules read are let go as the
  // host lets them go at the end of its session.
  void TearDown() override {
    // The controls go first, so what the base fixture takes down is still in place while they are
    // released.
    qzJCControls::DeleteInstance();
    ChangeEventFixture::TearDown();
  }
  // Stores the id and the job through PutDirect and not through the property setters, so an event
  // can be given a job that the rules refuse. EventInJob(2, 2) holds the job that is not dual, and
  // the failure 154 shows only when the event is checked.
  CComPtr<IChangeEvent> EventInJob(long id, long job) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    PutDirect(event, {{"ID", CComVariant(static_cast<LONG>(id))}, {"QZJobID", CComVariant(static_cast<LONG>(job))}});
    return event;
  }
  // Folds the two outputs of a check, the flag and the optional failure object, into one value the
  // tests can compare. A null failure is allowed and leaves code 0 and an empty text.
  static Failure Read(VARIANT_BOOL valid, IValidationFailure* failure) {
    Failure read;
    // Only VARIANT_TRUE counts as valid. A callee that answered with a plain 1 would be read as a
    // refusal.
    read.valid = valid == VARIANT_TRUE;
    if (failure) {
      long code = 0;
      EXPECT_EQ(S_OK, failure->get_Code(&code));
      read.code = static_cast<unsigned long>(code);
      CComBSTR text;
      EXPECT_EQ(S_OK, failure->get_Description(&text));
      read.description = text.ToQString();
    }
    return read;
  }
  // Asks the rules of one named property about a candidate value, which the helper itself does not
  // store on the event. A refused value is still expected to return S_OK: the refusal travels in
  // the flag and the failure object, and another status means that the check itself broke.
  static Failure Check(IUnknown* event, const char* name, const CComVariant& value) {
    CComPtr<IValidationFailure> failure;
    // Starts as false, so a call that returns S_OK without setting the flag is not taken for a
    // pass.
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::INamedProperty>(event)->IsValidValueForProperty(
                        Text(name), value, &failure, &valid))
        << ErrorText();
    return Read(valid, failure);
  }
  // A detail of job 1 added to the event's set.
  static void AddDetail(IChangeEvent* event, CComPtr<vyMiddleLayerBusiness::IPersistentObject>& detail) {
    // The ASSERT macros return from this function only, which is why it is void and hands the
    // detail back through a parameter. Callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    CComPtr<ICEDetailMemoryContainer> details;
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details));
    long lockStatus = 0;
    // The raw pointer's address is passed, and nothing here releases what it held before, so the
    // caller has to pass in an empty detail.
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::ISupportMemorySet>(details.p)
                        ->AddToSet(CComVariant(), &lockStatus, &detail.p));
    // J-100 is the job-cost job that goes with job 1. Both are stored here because the detail's
    // values are written one by one; keep the two in step when changing either.
    StoreValues(detail, {{"QZJobID", CComVariant(static_cast<LONG>(1))}, {"JCJobID", CComVariant("J-100")}});
  }
  // The whole event fails naming one detail with its code; that failure.
  static CValidationErrorXML::Failure OneDetailFailure(IUnknown* event, LONG detailId) {
    // A failing detail is reported in two layers: the event's own failure carries the
    // contained-object code, and its description is an XML list with the entity, instance, code
    // and text of each failing object. The detail's own code is read from that list, as text,
    // which is why callers compare it with "134" and not with a number.
    const Failure failure = CheckWhole(event);
    EXPECT_FALSE(failure.valid);
    EXPECT_EQ(static_cast<unsigned long>(vyValidationCode::kContainedObjectFailure), failure.code);
    CValidationErrorXML listed;
    EXPECT_TRUE(listed.LoadXML(failure.description));
    EXPECT_EQ(1, listed.ItemCount());
    const CValidationErrorXML::Failure first = listed.FailureAt(0);
    EXPECT_EQ(QStringLiteral("ChangeEventDetail"), first.entity);
    EXPECT_EQ(QString::number(detailId), first.instance);
    return first;
  }
  // Checks the event with the values it holds now, where Check tries one value for one property.
  // Tests change a stored value between two calls to move the event on to its next failure.
  static Failure CheckWhole(IUnknown* event) {
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event)->IsValid(&failure, &valid))
        << ErrorText();
    return Read(valid, failure);
  }
};

// Alterwise's own messages.
const QString kDuplicate = QStringLiteral("Duplicate Entry");
// The numbers in angle brackets belong to the expected text: these descriptions are compared as
// they come, with the marks still in them.
const QString kOldMethod = QStringLiteral("not using new <652> method");
const QString kItemNotForJob = QStringLiteral("The <303> <304> is not valid for the <16>.");
// Only the beginning of the message: the name of the contact that was not found is expected
// directly after the final full stop, without a space.
const QString kInvalidContact = QStringLiteral("Invalid Contact - the contact does not exist in the AddressBook.");
// This text and the two below are also compared as Catalogue(651), Catalogue(652) and
// Catalogue(1929) in the next test, for the same refused values, so a change of wording in the
// catalogue has to be repeated here.
const QString kContractNotValid = QStringLiteral(
    "<303I> Not Valid\n\nThe <303> you entered is not valid for this <16>.  Enter another <303>.   (QZ0651)");
const QString kItemNotValid = QStringLiteral(
    "<303I> <304I> Not Valid\n\nThe <303> <304> you entered is not valid for this <16>/<303>.  Enter another <303> "
    "<304>.   (QZ0652)");
const QString kExtraNotValid = QStringLiteral(
    "<15I> Not Valid\n\nThe <15> you entered is not valid for the <16> on this <650>.  Enter another <15>.   (QZ1929)");

TEST_F(Validation, EachPropertysRulesInTheirOrder) {
  // An event with the number 12345678901 has to be saved first, or the duplicate rule below would
  // have nothing to collide with.
  CComPtr<IChangeEvent> saved = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, saved->put_ID(1));
  ASSERT_EQ(S_OK, saved->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, saved->put_Number(Text("12345678901")));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(saved.p)->Save()) << ErrorText();
  // A second id, so that the number found belongs to another event and not to the one being
  // checked.
  CComPtr<IChangeEvent> event = EventInJob(2, 1);

  struct Case {
    const char* property;
    CComVariant value;
    unsigned long code;  // 0: valid
    QString description;  // empty: not compared
  };
  // The codes show which rule speaks first. A number of eleven characters gets as far as the
  // duplicate rule (112), while thirteen characters stop at 3, so the longest accepted length is
  // eleven or twelve. A value of the wrong type gives 2 for a text property and 6 for the job. For
  // jobs, 0 gives 9, a negative id gives 11, and job 2 passes those rules but is refused with 154.
  const Case cases[] = {
      {"Number", CComVariant(""), 0, {}},
      {"Number", CComVariant("12345678901"), 112, kDuplicate},
      {"Number", CComVariant("1234567890123"), 3, {}},
      {"Number", CComVariant(static_cast<LONG>(4)), 2, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(1)), 0, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(0)), 9, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(-5)), 11, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(2)), 154, QStringLiteral("is not dual")},
      {"QZJobID", CComVariant("x"), 6, {}},
      {"Contract", CComVariant(""), 0, {}},
      {"Contract", CComVariant(static_cast<LONG>(5)), 2, {}},
      {"Contract", CComVariant("K-12345678901"), 3, {}},
      {"Contract", CComVariant("NOPE"), 115, kContractNotValid},
      {"Contract", CComVariant("K-2"), 116, {}},
      {"Contract", CComVariant("K-1"), 0, {}},
      {"ContractItem", CComVariant(""), 0, {}},
      {"ContractItem", CComVariant("999"), 117, kItemNotValid},
      {"Extra", CComVariant(""), 0, {}},
      {"Extra", CComVariant("E1"), 0, {}},
      {"Extra", CComVariant("NOPE"), 126, kExtraNotValid},
      {"Description", CComVariant("anything"), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.property << " case with code " << c.code);
    const Failure failure = Check(event, c.property, c.value);
    // Ties the flag to the code: a refusal without a code, or a code on a valid answer, fails
    // here.
    EXPECT_EQ(c.code == 0, failure.valid);
    EXPECT_EQ(c.code, failure.code);
    if (!c.description.isEmpty()) {
      EXPECT_EQ(c.description.toStdString(), failure.description.toStdString());
    }
  }
  // The contract's change-order method names what it is entered on.
  const Failure method = Check(event, "Contract", CComVariant("K-2"));
  EXPECT_TRUE(method.description.startsWith(QStringLiteral("Enter a Different <303I>")));
  EXPECT_FALSE(method.description.contains(QStringLiteral("%s")));
}

TEST_F(Validation, TheJobsMethodAndTheItemsJobAreChecked) {
  // The job set as a client sets it brings its job-cost job, which the
  // contract item is checked against.
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(1)) << ErrorText();
  CComBSTR jcJob;
  ASSERT_EQ(S_OK, event->get_JCJobID(&jcJob));
  EXPECT_EQ(QStringLiteral("J-100"), jcJob.ToQString());
  // The items below are looked up under the event's stored contract, so K-1 has to be on the event
  // before the first ContractItem case.
  PutDirect(event, {{"Contract", CComVariant("K-1")}});
  struct Case {
    const char* property;
    CComVariant value;
    unsigned long code;
    QString description;
  };
  // Job 2 uses the old method as well, yet the previous test gets 154 for it, so the dual rule
  // comes before the method rule; job 8 reaches the latter and gets 155. Likewise item 999 does
  // not exist (117), while item 200 exists under K-1 but is not linked to this job (118).
  const Case cases[] = {
      {"QZJobID", CComVariant(static_cast<LONG>(8)), 155, kOldMethod},
      {"ContractItem", CComVariant("100"), 0, {}},
      {"ContractItem", CComVariant("200"), 118, kItemNotForJob},
      {"ContractItem", CComVariant("999"), 117, Catalogue(652)},
      {"Contract", CComVariant("NOPE"), 115, Catalogue(651)},
      {"Extra", CComVariant("NOPE"), 126, Catalogue(1929)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.property << " case with code " << c.code);
    const Failure failure = Check(event, c.property, c.value);
    EXPECT_EQ(c.code == 0, failure.valid);
    EXPECT_EQ(c.code, failure.code);
    // Compared for each row, so the valid item 100 also has to come back with an empty
    // description.
    EXPECT_EQ(c.description.toStdString(), failure.description.toStdString());
  }
}

TEST_F(Validation, AContractInUseStopsAnApprovedAndPostedEventOnly) {
  constexpr LONG kPending = CES_PENDING_1;
  constexpr LONG kPosted = CES_APPROVED_POSTED;
  // Either status is enough: with K-1 in use, a posted cost side or a posted revenue side alone
  // gives 161. The last row has both posted on K-3 and passes, which shows that the status by
  // itself is no failure.
  struct Case {
    const char* what;
    LONG status;
    LONG revenueStatus;
    const char* contract;
    unsigned long code;
  } cases[] = {
      {"pending on a contract in use", kPending, kPending, "K-1", 0},
      {"posted on a contract in use", kPosted, kPending, "K-1", 161},
      {"revenue posted on a contract in use", kPending, kPosted, "K-1", 161},
      {"posted on a contract no one uses", kPosted, kPosted, "K-3", 0},
  };
  // Raised before use, so the four events get the ids 11 to 14 and none is taken for another.
  long id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CComPtr<IChangeEvent> event = EventInJob(++id, 1);
    PutDirect(event, {{"Contract", CComVariant(c.contract)},
                      {"Status", CComVariant(c.status)},
                      {"ActualRevenueStatus", CComVariant(c.revenueStatus)}});
    const Failure failure = CheckWhole(event);
    EXPECT_EQ(c.code, failure.code);
    if (c.code != 0) {
      EXPECT_EQ(Catalogue(1939).toStdString(),
                failure.description.toStdString());
    }
    // A single value put is not checked against the contract's other users.
    EXPECT_TRUE(Check(event, "Contract", CComVariant(c.contract)).valid);
  }
}

TEST_F(Validation, EveryContactOfTheEventMustBeInTheAddressBook) {
  // The contact rule asks the address book component, so it has to be registered, and its one
  // contact loaded, before the first event is checked.
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
  const vysuite::jc::FixtureResult loaded =
      vysuite::jc::FixtureLoader(Folder()).LoadText(QStringLiteral("[contacts]\nID | Name\nC-1 | Ada Builder\n"));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  const char* known = R"(<Contacts><ContactList><Contact Id="C-1" Name="Ada Builder"/></ContactList></Contacts>)";
  // The known contact stands first, so the failure can come only from reading on to the second
  // entry, and the message has to name that one.
  const char* unknown =
      R"(<Contacts><ContactList><Contact Id="C-1" Name="Ada Builder"/><Contact Id="C-404" Name="Nobody Known"/></ContactList></Contacts>)";
  long id = 20;
  // Each property gets a fresh event, so an unknown contact left in one property cannot cause the
  // failure expected of the next.
  for (const char* contact : {"ToContact", "FromContact", "MiscContact", "InitiatedByContact", "ApprovalGivenByContact",
                              "CcContacts"}) {
    SCOPED_TRACE(contact);
    CComPtr<IChangeEvent> event = EventInJob(++id, 1);
    PutDirect(event, {{contact, CComVariant(known)}});
    EXPECT_TRUE(CheckWhole(event).valid);
    PutDirect(event, {{contact, CComVariant(unknown)}});
    const Failure failure = CheckWhole(event);
    EXPECT_EQ(111u, failure.code);
    EXPECT_EQ((kInvalidContact + QStringLiteral("Nobody Known")).toStdString(), failure.description.toStdString());
    // A wrong contract is found before any contact.
    PutDirect(event, {{"Contract", CComVariant("NOPE")}});
    EXPECT_EQ(115u, CheckWhole(event).code);
  }
}

TEST_F(Validation, TheWholeEventStopsAtTheFirstFailure) {
  CComPtr<IChangeEvent> saved = EventInJob(1, 2);
  PutDirect(saved, {{"Number", CComVariant("5")}});
  CComPtr<IChangeEvent> event = EventInJob(2, 2);
  // This event breaks two rules at once, the job's and the extra's. The answer 154 shows that the
  // job is checked before the extra.
  PutDirect(event, {{"Number", CComVariant("5")}, {"Extra", CComVariant("NOPE")}});
  Failure failure = CheckWhole(event);
  EXPECT_FALSE(failure.valid);
  EXPECT_EQ(154u, failure.code);

  CComPtr<IChangeEvent> good = EventInJob(3, 1);
  // Again two faults, and each is mended in turn: 126 for the extra, then 115 for the contract,
  // then valid. With the contact test above, the order is job, extra, contract, contacts.
  PutDirect(good, {{"Extra", CComVariant("NOPE")}, {"Contract", CComVariant("NOPE")}});
  failure = CheckWhole(good);
  EXPECT_EQ(126u, failure.code);
  PutDirect(good, {{"Extra", CComVariant("E1")}});
  failure = CheckWhole(good);
  EXPECT_EQ(115u, failure.code);
  PutDirect(good, {{"Contract", CComVariant("K-1")}});
  EXPECT_TRUE(CheckWhole(good).valid);
}

TEST_F(Validation, AnInvalidDetailIsFoundAfterTheEventsOwnValues) {
  CComPtr<IChangeEvent> event = EventInJob(30, 1);
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> detail;
  ASSERT_NO_FATAL_FAILURE(AddDetail(event, detail));
  // E9 is no extra of the job, so the detail is invalid from here on. The event's own extra is
  // made wrong as well, and 126 has to hide the detail's failure until that is put right.
  StoreValues(detail, {{"Extra", CComVariant("E9")}});
  LONG detailId = 0;
  ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_ID(&detailId));

  PutDirect(event, {{"Extra", CComVariant("NOPE")}});
  EXPECT_EQ(126u, CheckWhole(event).code);
  PutDirect(event, {{"Extra", CComVariant("E1")}});
  const CValidationErrorXML::Failure failure = OneDetailFailure(event, detailId);
  // The same catalogue text serves both levels, but the code differs: 126 for the event's extra,
  // 134 for the detail's.
  EXPECT_EQ(QStringLiteral("134"), failure.code);
  EXPECT_EQ(Catalogue(1929), failure.description);

  StoreValues(detail, {{"Extra", CComVariant("E1")}});
  EXPECT_TRUE(CheckWhole(event).valid);
}

// Completeness for sending is asked only once estimates were sent: until
// then an amount line without its cost code does not stop a save.
TEST_F(Validation, AnUncodedAmountLineFailsTheEventOnceEstimatesWereSent) {
  CComPtr<IChangeEvent> event = EventInJob(30, 1);
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> detail;
  ASSERT_NO_FATAL_FAILURE(AddDetail(event, detail));
  // A valid extra keeps the 134 rule out of the way, so the missing cost code next to an amount of
  // 50 is the one thing left to find.
  StoreValues(detail, {{"Extra", CComVariant("E1")},
                       {"DetailType", CComVariant(static_cast<LONG>(1))},
                       {"CostAmount", CComVariant(50.0)}});
  LONG detailId = 0;
  ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_ID(&detailId));
  EXPECT_TRUE(CheckWhole(event).valid);

  // The explicit VT_DATE makes the variant a date; the bare double would arrive as a plain number.
  PutDirect(event, {{"ActualEstimateSentDate", CComVariant(46000.0, VT_DATE)}});
  EXPECT_EQ(QStringLiteral("129"), OneDetailFailure(event, detailId).code);
}

}  // namespace
}  // namespace changeeventtest
