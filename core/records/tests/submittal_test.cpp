// Submittals: the item a transmittal takes from a submittal in each state
// of its last revision, the kinds of enclosure its type names, the approval
// of a revision, and the transmittal flags cleared once a transmittal goes
// to the submittal's contact.

#include "core/contacts/qzdoccontactdatasource.h"
#include "core/records/submittalrecords.h"
#include "core/records/transmittalrecords.h"
#include "core/utils/qzutils.h"
#include "hqm/terminology.h"
#include "recordsfixture.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a new document file of its own and a terminology in which term 605 is
// "submittal", from which the expected "Submittal" texts come. Rows that a test needs are added
// through the helpers.
class SubmittalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hqmTerminology terms;
    terms.SetTerm(605, QStringLiteral("submittal"), QStringLiteral("submittals"));
    terms_ = std::make_unique<hqmScopedTerminology>(terms);
  }

  // Returns a filled buffer and stores nothing. The copies to send, 4, and to forward, 6, differ
  // from each other and from the fallback of 1, so that TICOPY shows which of them an item took.
  SubmittalData NewSubmittal(long id) {
    SubmittalData submittal;
    submittal.SID = id;
    submittal.SJOB = 2L;
    submittal.SSS = "033000";
    submittal.SNUM = "12";
    submittal.SDESC = QStringLiteral("Concrete mix designs");
    submittal.SCPSEND = short(4);
    submittal.SCPFWD = short(6);
    return submittal;
  }

  struct Dates {
    const char* received;
    const char* sent;
    const char* returned;
    const char* forwarded;
  };
  void AddRevision(long submittal, short sequence, const char* label, const Dates& dates, const char* status = "") {
    SubmittalRevision revisions(folder_.File(), 0);
    revisions.Initialize();
    SubmittalRevisionData& revision = revisions.Data();
    revision.SRSUBID = submittal;
    revision.SRSEQ = sequence;
    revision.SRREV = label;
    // SetVal has to succeed for a real date, but its answer is ignored for an empty text, so cases
    // may leave dates out.
    ASSERT_TRUE(revision.SRRECDA.SetVal(QString::fromLatin1(dates.received)) || !*dates.received);
    ASSERT_TRUE(revision.SRSENT.SetVal(QString::fromLatin1(dates.sent)) || !*dates.sent);
    ASSERT_TRUE(revision.SRRETDA.SetVal(QString::fromLatin1(dates.returned)) || !*dates.returned);
    ASSERT_TRUE(revision.SRFWDDA.SetVal(QString::fromLatin1(dates.forwarded)) || !*dates.forwarded);
    revision.SRSTAT = status;
    ASSERT_EQ(revisions.Insert(nullptr), vyioStatus::Success);
  }

  // Works on the submittal passed in and takes its revisions from the document file through the
  // file manager, so revisions must be inserted before the call.
  TransmittalItemData ItemOf(const SubmittalData& submittal) {
    TransmittalItemData item;
    submittal.GetTransmittalPrefillItem(&folder_.Files(), &item);
    return item;
  }

  DocumentFolder folder_;
  std::unique_ptr<hqmScopedTerminology> terms_;
};

TEST_F(SubmittalTest, AnItemTakesItsCopiesAndDescriptionFromTheStateOfTheLastRevision) {
  struct Case {
    Dates dates;
    qzSubmittalState::StateType state;
    short copies;
    const char* description;
  };
  const char* plain = "Concrete mix designs";
  // Each case adds one date to the one before, which moves the revision one state on. Only two
  // states take a count from the submittal: awaiting return gives SCPSEND, 4, and forwarded gives
  // SCPFWD, 6; the others give 1. Only the forwarded state adds the status to the description,
  // although every case stores one.
  const Case cases[] = {
      {{"", "", "", ""}, qzSubmittalState::AwaitingReceipt, 1, plain},
      {{"03/01/2024", "", "", ""}, qzSubmittalState::ReceivedAndUnsent, 1, plain},
      {{"03/01/2024", "03/02/2024", "", ""}, qzSubmittalState::AwaitingReturn, 4, plain},
      {{"03/01/2024", "03/02/2024", "03/09/2024", ""}, qzSubmittalState::ReturnedAndNotForwarded, 1, plain},
      {{"03/01/2024", "03/02/2024", "03/09/2024", "03/10/2024"},
       qzSubmittalState::Forwarded,
       6,
       "Concrete mix designs  Status:  Approved as noted"},
  };
  long id = 100;
  for (const Case& c : cases) {
    // A new id for each case keeps the revisions of earlier cases out of its result.
    ++id;
    // An undated first revision: if the item were taken from it, every case would give 1 copy and
    // "Rev 1".
    AddRevision(id, 1, "1", {"", "", "", ""});
    AddRevision(id, 2, "2", c.dates, "Approved as noted");
    const TransmittalItemData item = ItemOf(NewSubmittal(id));
    EXPECT_EQ(item.TICOPY.Value(), c.copies) << c.state;
    EXPECT_EQ(item.TIDESC.Format(), c.description) << c.state;
    EXPECT_EQ(item.TITMID.Format(), "033000-12 Rev 2") << c.state;
    EXPECT_EQ(item.TDOCTPE.Enum(), TransmittalItemData::SubmittalDoc);
    EXPECT_EQ(item.TIDOCID.Value(), id);
    EXPECT_FALSE(item.TIPRINT.Value());
    EXPECT_TRUE(item.TIDATE.IsNull());
    EXPECT_EQ(item.TITUDOC.Format(), "Submittal");
  }
}

TEST_F(SubmittalTest, ASubmittalWithoutRevisionsOrSectionStillGivesAnItem) {
  SubmittalData submittal = NewSubmittal(7);
  submittal.SSS = "";
  AddRevision(8, 1, "9", {"03/01/2024", "03/02/2024", "", ""});  // another submittal's
  const TransmittalItemData item = ItemOf(submittal);
  // Without a section the number stands alone, with no hyphen before it, and without a revision
  // nothing follows "Rev ", so the trailing blank is part of the expected text.
  EXPECT_EQ(item.TITMID.Format(), "12 Rev ");
  EXPECT_EQ(item.TICOPY.Value(), 1);
  EXPECT_EQ(item.TIDESC.Format(), "Concrete mix designs");
}

TEST_F(SubmittalTest, NoCopiesToSendCountAsOneAndLongDescriptionsAreCut) {
  SubmittalData submittal = NewSubmittal(9);
  // A sent, unreturned revision makes the item take SCPSEND, so the 0 set here is what gets raised
  // to 1.
  submittal.SCPSEND = short(0);
  submittal.SDESC = QString(200, u'x');
  AddRevision(9, 1, "1", {"03/01/2024", "03/02/2024", "", ""});
  const TransmittalItemData item = ItemOf(submittal);
  EXPECT_EQ(item.TICOPY.Value(), 1);
  EXPECT_EQ(item.TIDESC.Format().size(), 119);
}

TEST_F(SubmittalTest, TheTypeTextNamesTheKindsOfEnclosure) {
  struct Case {
    const char* type;
    bool drawings, plan, prints, sample, spec, other;
    const char* otherDescription;
  };
  // The match is case-sensitive: "Shop drawing" counts as drawings, "shop drawing" does not and
  // falls to other. Other can also be true beside a recognised kind, as "Plan" and "Prints, Spec
  // sheets" show, while "Shop drawing and Sample" leaves it false. In these cases the description
  // is "Submittal" exactly when other is true.
  const Case cases[] = {
      {"Shop drawing and Sample", true, false, false, true, false, false, ""},
      {"Plan", false, true, false, false, false, true, "Submittal"},
      {"shop drawing", false, false, false, false, false, true, "Submittal"},
      {"Prints, Spec sheets", false, false, true, false, true, true, "Submittal"},
  };
  for (const Case& c : cases) {
    SubmittalData submittal;
    submittal.STYPE = c.type;
    EXPECT_EQ(submittal.GetTransmittalPrefillDrawings(), c.drawings) << c.type;
    EXPECT_EQ(submittal.GetTransmittalPrefillPlan(), c.plan) << c.type;
    EXPECT_EQ(submittal.GetTransmittalPrefillPrints(), c.prints) << c.type;
    EXPECT_EQ(submittal.GetTransmittalPrefillSample(), c.sample) << c.type;
    EXPECT_EQ(submittal.GetTransmittalPrefillSpec(), c.spec) << c.type;
    EXPECT_EQ(submittal.GetTransmittalPrefillOther(), c.other) << c.type;
    EXPECT_EQ(submittal.GetTransmittalPrefillOtherDescription(), c.otherDescription) << c.type;
    EXPECT_FALSE(submittal.GetTransmittalPrefillChangeOrder());
  }
}

TEST_F(SubmittalTest, ARevisionIsApprovedOnlyByTheTwoApprovingStatuses) {
  SubmittalRevision revision(folder_.File(), 0);
  // The first pair fixes the element type and the braced ones convert to it. The status is
  // compared without regard to case but as a whole: "approved with comments" begins like an
  // approving status and still counts as unapproved. Only the buffer is filled; no row is stored.
  for (auto [status, unapproved] : {std::pair{"approved", false},
                                    {"APPROVED AS NOTED", false},
                                    {"Approved", false},
                                    {"approved with comments", true},
                                    {"", true},
                                    {"rejected", true}}) {
    revision.Data().SRSTAT = status;
    EXPECT_EQ(revision.IsUnapproved(), unapproved) << status;
  }
}

TEST_F(SubmittalTest, TheStateTableNamesEveryState) {
  EXPECT_EQ(qzSubmittalState::StateStrList, (QStringList{"Awaiting Receipt", "Received & Unsent", "Awaiting Return",
                                                         "Returned & Not Forwarded", "Forwarded"}));
}

// ---- a transmittal to the submittal's contacts

class SubmittalTransmittal : public SubmittalTest {
 protected:
  void SetUp() override {
    SubmittalTest::SetUp();
    Submittal submittals(folder_.File(), 0);
    submittals.Initialize();
    submittals.Data() = NewSubmittal(kId);
    submittals.Data().STRSENT = true;
    submittals.Data().STRFORW = true;
    ASSERT_EQ(submittals.Insert(nullptr), vyioStatus::Success);
    // The submittal's "To" and "Forward" contacts; an RFI of the same id has
    // its own "To" contact.
    AddContact(kId, qzDocContact::Submittal, qzDocContact::ContactTo, 1, "C-TO");
    AddContact(kId, qzDocContact::Submittal, qzDocContact::ContactTo, 2, "C-TO-2");
    AddContact(kId, qzDocContact::Submittal, qzDocContact::ContactForward, 1, "C-FWD");
    AddContact(kId, qzDocContact::RequestForInformation, qzDocContact::ContactTo, 1, "C-RFI");
    // A transmittal form shows its "To" and "Cc" contacts as lists.
    transmittal_ = std::make_unique<qzDocContactDataSource>(folder_.File(), nullptr);
    transmittal_->MultiContactDataSource(qzDocContact::ContactTo);
    transmittal_->MultiContactDataSource(qzDocContact::ContactCc);
  }

  void AddContact(long document, qzDocContact::DocumentType type, qzDocContact::ContactType contactType, long sequence,
                  const char* contact) {
    DocumentContact contacts(folder_.File(), 0);
    contacts.Initialize();
    contacts.Data().DID = document;
    contacts.Data().DDTYPE = type;
    contacts.Data().DCTYPE = contactType;
    contacts.Data().DSEQ = sequence;
    contacts.Data().DCID = contact;
    ASSERT_EQ(contacts.Insert(nullptr), vyioStatus::Success);
  }

  // The submittal as a cursor positioned on it.
  std::unique_ptr<Submittal> Current() {
    auto submittal = std::make_unique<Submittal>(folder_.File(), 0);
    submittal->Data().SID = kId;
    // EXPECT, since ASSERT cannot be used in a function that returns a value. The fetch takes no
    // lock (false), which leaves the locking to the method under test.
    EXPECT_EQ(submittal->FetchEQ(false), vyioStatus::Success);
    return submittal;
  }

  // Reads through a new cursor, so the answer is what the file holds and not what the submittal
  // under test has in its buffer.
  std::pair<bool, bool> StoredFlags() {
    auto stored = Current();
    return {stored->Data().STRSENT.Value(), stored->Data().STRFORW.Value()};
  }

  static constexpr long kId = 5;
  std::unique_ptr<qzDocContactDataSource> transmittal_;
};

TEST_F(SubmittalTransmittal, ATransmittalToTheFirstContactsClearsTheirFlags) {
  struct Case {
    std::vector<CString> to;
    std::vector<CString> cc;
    bool sent;
    bool forward;
  };
  // A flag is cleared when the first contact of its type is among the transmittal's "To" or "Cc"
  // contacts: C-TO clears STRSENT, C-FWD clears STRFORW, and naming both clears both. Contacts
  // that match neither, such as C-X and C-Y, leave both set.
  const Case cases[] = {
      {{"C-TO"}, {}, false, true},       {{}, {"C-TO"}, false, true},
      {{"C-X"}, {"C-FWD"}, true, false}, {{"C-TO", "C-FWD"}, {}, false, false},
      {{"C-X"}, {"C-Y"}, true, true},    {{"C-TO-2"}, {}, true, true},  // only the first contact of the type counts
      {{"C-RFI"}, {}, true, true},                                      // another document's contact of the same id
  };
  for (const Case& c : cases) {
    auto submittal = Current();
    // Earlier cases have cleared flags in the stored row, so both are set again and written back.
    submittal->Data().STRSENT = true;
    submittal->Data().STRFORW = true;
    ASSERT_EQ(submittal->Update(nullptr), vyioStatus::Success);
    // Both lists are set every time, even when empty, so that no contact of the case before
    // remains.
    transmittal_->SetContacts(qzDocContact::ContactTo, c.to);
    transmittal_->SetContacts(qzDocContact::ContactCc, c.cc);
    EXPECT_TRUE(submittal->ModifyMainRecordBasedOnTransmittal(nullptr, transmittal_.get(), &folder_.Files()));
    EXPECT_EQ(StoredFlags(), std::pair(c.sent, c.forward));
    EXPECT_EQ(submittal->Locked(), vyioStatus::Success) << "the record is left unlocked";
  }
}

TEST_F(SubmittalTransmittal, NothingIsWrittenWhenNeitherFlagIsSet) {
  auto submittal = Current();
  submittal->Data().STRSENT = false;
  submittal->Data().STRFORW = false;
  ASSERT_EQ(submittal->Update(nullptr), vyioStatus::Success);
  transmittal_->SetContacts(qzDocContact::ContactTo, {"C-TO"});
  // No file manager is passed: with neither flag set there is nothing to clear, and the method
  // answers true without one.
  EXPECT_TRUE(submittal->ModifyMainRecordBasedOnTransmittal(nullptr, transmittal_.get(), nullptr));
  EXPECT_EQ(StoredFlags(), std::pair(false, false));
}

TEST_F(SubmittalTransmittal, ASubmittalLockedByAnotherUserKeepsItsFlagsAndBuffer) {
  // A second data file object on the same file plays the other user; the fetch with true takes the
  // lock.
  vyioDataFile other;
  ASSERT_EQ(other.OpenPrenamed(QZD.Code()), vyioStatus::Success);
  Submittal holder(other, 0);
  holder.Data().SID = kId;
  ASSERT_EQ(holder.FetchEQ(true), vyioStatus::Success);

  auto submittal = Current();
  transmittal_->SetContacts(qzDocContact::ContactTo, {"C-TO"});
  EXPECT_FALSE(submittal->ModifyMainRecordBasedOnTransmittal(nullptr, transmittal_.get(), &folder_.Files()));
  EXPECT_TRUE(submittal->Data().STRSENT.Value());
  ASSERT_EQ(holder.Unlock(), vyioStatus::Success);
  EXPECT_EQ(StoredFlags(), std::pair(true, true));
}

}  // namespace
