// The numbers of change events: the next number of a job from its stored
// numbers, the sequence, the uniqueness of a number in its job, the numbers
// that a change order's family reserves, and two processes that save
// change events of one job at once.
#include "changeeventfixture.h"

#include "business/IChangeManagementFamilySharedObject.h"
#include "business/changeevents/ChangeEvent.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "core/numbers/qzsectionednumber.h"
#include "dataaccess/Alterstore_i.h"
#include "suite/vyDataConnection.h"
#include "vyDataAccess.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>
#include <set>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;

// The helpers split by what they touch: NewInJob and ProposalFor work on an event in memory, while
// SaveNumbered writes a row and Loaded reads one back into a fresh object. Tests use that split to
// tell numbers merely proposed from numbers stored.
class Numbering : public ChangeEventFixture {
 protected:
  // A new change event of the job with the given id.
  CComPtr<IChangeEvent> NewInJob(long id, long job) {
    // The event is not saved, so its number is not among the stored ones. A job of 0 leaves the
    // job unset, for tests of an event without one.
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    EXPECT_EQ(S_OK, event->put_ID(id));
    if (job > 0) {
      EXPECT_EQ(S_OK, event->put_QZJobID(job)) << ErrorText();
    }
    return event;
  }
  // Saves a change event of the job with a typed number.
  void SaveNumbered(long id, long job, const char* number) {
    CComPtr<IChangeEvent> event = NewInJob(id, job);
    // The setter already refuses a number stored in the job, so the number passed in has to be
    // free there.
    ASSERT_EQ(S_OK, event->put_Number(Text(number))) << ErrorText();
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  }
  static QString NumberOf(IChangeEvent* event) {
    CComBSTR number;
    EXPECT_EQ(S_OK, event->get_Number(&number));
    return number.ToQString();
  }
  static QString ProposalFor(IChangeEvent* event) {
    // This changes the event: the proposal is written into its number and then read back from
    // there.
    EXPECT_EQ(S_OK, event->ResetPrefilledNumber()) << ErrorText();
    return NumberOf(event);
  }
  CComPtr<IChangeEvent> Loaded(long id) {
    // A new object for each call, so its values come from the file and not from an event that a
    // test still holds.
    CComPtr<IChangeEvent> event = NewChangeEvent();
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Load(ObjectId(id))) << ErrorText();
    return event;
  }
  static short NumberLength(IChangeEvent* event) {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    // The length is asked of the property itself, so the test that needs a full column follows the
    // column's real size.
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportPropertyTypeInfo>(event)->GetPropertyTypeInfo(Text("Number"), &info));
    short length = 0;
    EXPECT_EQ(S_OK, info->get_Length(&length));
    return length;
  }
};

TEST_F(Numbering, TheNextNumberFollowsTheJobsHighestNumberBySortKey) {
  struct Case {
    std::vector<const char*> stored;
    const char* proposed;
  };
  // The highest number is found by sort key, not as text or by time of saving: 10 ranks above 9 in
  // whichever order they were saved, and A-7 ranks above 12, so A-8 follows. The step keeps
  // leading zeros, as A-009 to A-010 shows.
  const Case cases[] = {
      {{}, "1"},
      {{"9", "10"}, "11"},
      {{"10", "9"}, "11"},
      {{"A-009"}, "A-010"},
      {{"2", "A-7", "12"}, "A-8"},
  };
  // Counted up before each use, so the event of job 7 gets 101 and no two events of this test
  // share an id.
  long id = 100;
  // A job after the ones asked about, with a higher number, does not count.
  SaveNumbered(++id, 7, "500");
  // One job for each case, matched by index: a new case needs a new job here. Sharing a job would
  // let the numbers of an earlier case count in a later one.
  const long jobs[] = {1, 3, 4, 5, 6};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const long job = jobs[i];
    for (const char* number : c.stored) SaveNumbered(++id, job, number);
    CComPtr<IChangeEvent> event = NewInJob(++id, job);
    EXPECT_EQ(QString::fromLatin1(c.proposed), ProposalFor(event)) << "job " << job;
  }
}

TEST_F(Numbering, ANumberWithoutRoomForItsNextGivesNoProposal) {
  // A number as long as the column, written by another program.
  CComPtr<IChangeEvent> probe = NewInJob(9, 0);
  // The probe has no job and is used for nothing but the length of the column.
  const short length = NumberLength(probe);
  ASSERT_GT(length, 0);
  // All nines, so the next number needs one character more than the column holds: with a length of
  // 3, 999 would be followed by 1000.
  const QString longest(length, u'9');
  // The row goes straight to the data source, past the event's own setters, so the sort key has to
  // be supplied with it; the next number is looked for by that key.
  InsertRow(CLSID_ChangeEventDataSource,
            {{"ID", CComVariant(static_cast<LONG>(1))},
             {"QZJobID", CComVariant(static_cast<LONG>(1))},
             {"Number", CComVariant(longest)},
             {"NumberSortAs", CComVariant(qzSectionedNumber(longest, length).SortKey())}});
  CComPtr<IChangeEvent> next = NewInJob(2, 1);
  // The helper also expects S_OK, so a full column leaves the number empty without failing the
  // call.
  EXPECT_EQ(QString(), ProposalFor(next));
}

TEST_F(Numbering, AProposalKeepsATypedNumberUnlessForced) {
  SaveNumbered(1, 1, "4");
  CComPtr<IChangeEvent> event = NewInJob(2, 1);
  ASSERT_EQ(S_OK, event->put_Number(Text("X1")));
  // Without force a number that is already there stays; with force, below, X1 gives way to the 5
  // that follows the stored 4.
  ASSERT_EQ(S_OK, EventImplementation(event)->PrefillNumber(false));
  EXPECT_EQ(QStringLiteral("X1"), NumberOf(event));
  ASSERT_EQ(S_OK, EventImplementation(event)->PrefillNumber(true));
  EXPECT_EQ(QStringLiteral("5"), NumberOf(event));
  // No job, no proposal.
  CComPtr<IChangeEvent> jobless = NewInJob(3, 0);
  // A missing job is no error: the call succeeds and the number stays empty.
  ASSERT_EQ(S_OK, jobless->ResetPrefilledNumber());
  EXPECT_EQ(QString(), NumberOf(jobless));
}

TEST_F(Numbering, TheSortKeyFollowsTheNumberAndARefusedNumberLeavesItAlone) {
  CComPtr<IChangeEvent> event = NewInJob(1, 1);
  ASSERT_EQ(S_OK, event->put_Number(Text("7")));
  CComBSTR before;
  ASSERT_EQ(S_OK, event->get_NumberSortAs(&before));
  EXPECT_FALSE(before.ToQString().isEmpty());
  ASSERT_EQ(S_OK, event->put_Number(Text("10")));
  CComBSTR after;
  ASSERT_EQ(S_OK, event->get_NumberSortAs(&after));
  // As plain text "10" comes before "7"; the keys have to order them as numbers.
  EXPECT_LT(before.ToQString(), after.ToQString());

  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(event.p)->put_ReadOnly(VARIANT_TRUE));
  EXPECT_TRUE(FAILED(event->put_Number(Text("99"))));
  CComBSTR kept;
  ASSERT_EQ(S_OK, event->get_NumberSortAs(&kept));
  // The refused 99 must change neither field: a key without its number would sort the event in the
  // wrong place.
  EXPECT_EQ(after.ToQString(), kept.ToQString());
  EXPECT_EQ(QStringLiteral("10"), NumberOf(event));
}

TEST_F(Numbering, ANumberIsUniqueInItsJobOnly) {
  SaveNumbered(1, 1, "7");
  SaveNumbered(2, 3, "8");
  CComPtr<IChangeEvent> saved = Loaded(1);
  CComPtr<IChangeEvent> other = NewInJob(3, 1);
  struct Case {
    // Borrowed pointers: the two events above own the objects and outlive the table.
    IChangeEvent* asker;
    const char* number;
    long job;
    bool unique;
  };
  // An empty number counts as unique. 7 is taken in job 1 for another event but not for event 1,
  // which holds it itself. 8 is stored only in job 3, and so is free in job 1. The job passed in
  // decides, not the asker's own: the asker of "7" in job 3 is itself in job 1.
  const Case cases[] = {
      {other, "", 1, true},    {other, "7", 1, false}, {other, "8", 1, true},
      {other, "7", 3, true},   {saved, "7", 1, true},  {other, "a7", 1, true},
  };
  for (const Case& c : cases) {
    VARIANT_BOOL unique = VARIANT_FALSE;
    ASSERT_EQ(S_OK, EventImplementation(c.asker)->IsNumberUnique(&unique, QString::fromLatin1(c.number), c.job)) << ErrorText();
    EXPECT_EQ(c.unique, unique == VARIANT_TRUE) << c.number << " in job " << c.job;
  }
  EXPECT_EQ(E_POINTER, EventImplementation(other)->IsNumberUnique(nullptr, QStringLiteral("7"), 1));
}

TEST_F(Numbering, ATypedNumberAlreadyStoredIsRefused) {
  SaveNumbered(1, 1, "7");
  CComPtr<IChangeEvent> event = NewInJob(2, 1);
  // Refused twice over a number's life: the setter names the field in its message, while Save,
  // below, gives the bare "Duplicate Entry".
  EXPECT_EQ(E_FAIL, event->put_Number(Text("7")));
  EXPECT_EQ("Number: Duplicate Entry", ErrorText());
  // Typed while free, and stored by another user before this one saves.
  ASSERT_EQ(S_OK, event->put_Number(Text("X8")));
  // This succeeds because X8 is so far only typed in the other event, and typing a number does not
  // keep it from others.
  SaveNumbered(3, 1, "X8");
  EXPECT_EQ(E_FAIL, CComQIPtr<IPersistentObject>(event.p)->Save());
  EXPECT_EQ("Duplicate Entry", ErrorText());
  // A typed number is left as the user gave it, even though the save failed; a proposed one is
  // replaced instead, as the next test shows.
  EXPECT_EQ(QStringLiteral("X8"), NumberOf(event));
}

TEST_F(Numbering, AProposalTakenMeanwhileIsProposedAgainWhenSaved) {
  SaveNumbered(1, 1, "3");
  CComPtr<IChangeEvent> mine = NewInJob(2, 1);
  // The proposal holds nothing back: event 3 can store the same 4 before this one is saved.
  ASSERT_EQ(QStringLiteral("4"), ProposalFor(mine));
  SaveNumbered(3, 1, "4");
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(mine.p)->Save()) << ErrorText();
  // Save finds 4 taken and proposes anew from the stored numbers, now 3 and 4, so the caller must
  // read the number again after saving.
  EXPECT_EQ(QStringLiteral("5"), NumberOf(mine));
}

TEST_F(Numbering, NewEventsAreCountedInTheirJobAsTheyAreFirstSaved) {
  SaveNumbered(1, 1, "1");
  SaveNumbered(2, 3, "1");
  SaveNumbered(3, 1, "2");
  LONG sequence = 0;
  // Events 1 and 3 are in job 1 and get 1 and 2; event 2, saved between them in job 3, starts that
  // job's own count at 1.
  ASSERT_EQ(S_OK, Loaded(1)->get_Sequence(&sequence));
  EXPECT_EQ(1, sequence);
  ASSERT_EQ(S_OK, Loaded(2)->get_Sequence(&sequence));
  EXPECT_EQ(1, sequence);
  CComPtr<IChangeEvent> third = Loaded(3);
  ASSERT_EQ(S_OK, third->get_Sequence(&sequence));
  EXPECT_EQ(2, sequence);
  // The sequence is given by the numbering only.
  EXPECT_EQ(E_NOTIMPL, third->put_Sequence(9));
}

TEST_F(Numbering, ANewEventGetsItsRecordIdFromTheKeyFactory) {
  // The id is put as 0, so a positive one below must come from SetNextID.
  CComPtr<IChangeEvent> first = NewInJob(0, 0);
  CComPtr<IChangeEvent> second = NewInJob(0, 0);
  ASSERT_EQ(S_OK, EventImplementation(first)->SetNextID()) << ErrorText();
  ASSERT_EQ(S_OK, EventImplementation(second)->SetNextID()) << ErrorText();
  LONG a = 0, b = 0;
  ASSERT_EQ(S_OK, first->get_ID(&a));
  ASSERT_EQ(S_OK, second->get_ID(&b));
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
}

// ---------------------------------------------------------------------------
// A change order's family.

class FamilyNumbering : public Numbering {
 protected:
  // Made by CoCreateInstance and returned bare, with neither a number length nor a baseline; tests
  // that call it directly set both before they use its numbers.
  CComPtr<IChangeManagementFamilySharedObject> NewFamily() {
    CComPtr<IChangeManagementFamilySharedObject> family;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_ChangeManagementFamilySharedObject, nullptr, CLSCTX_ALL,
                                     IID_IChangeManagementFamilySharedObject, reinterpret_cast<void**>(&family)));
    return family;
  }
  CComPtr<IChangeEvent> Member(IUnknown* family, CComPtr<IChangeEvent> event) {
    // The event is restricted first and then given its family. It returns the same event that was
    // passed in, not a copy.
    EXPECT_EQ(S_OK, event->SetRestricted(RM_CHANGE_ORDER_RESTRICTED));
    EXPECT_EQ(S_OK, event->SetSharedObject(family));
    return event;
  }
  static QZCEReservedStatus StatusOf(IChangeManagementFamilySharedObject* family, const char* number, long id) {
    // The answer depends on who asks: the same reserved number is "for this" or "for another"
    // event according to the id.
    QZCEReservedStatus status = qzcersUNKNOWN;
    EXPECT_EQ(S_OK, family->IsCENumberReserved(Text(number), id, &status));
    return status;
  }
};

TEST_F(FamilyNumbering, AFreshFamilyKnowsNothingAndTakesItsLengthOnce) {
  CComPtr<IChangeManagementFamilySharedObject> family = NewFamily();
  ASSERT_TRUE(family);
  VARIANT_BOOL initialized = VARIANT_TRUE;
  ASSERT_EQ(S_OK, family->IsCENumberPrefillInitialized(&initialized));
  EXPECT_EQ(VARIANT_FALSE, initialized);
  CComBSTR next;
  // Until the family has a length, asking for a next number or reserving one fails, while removing
  // an unknown number succeeds and asking for its status gives qzcersUNKNOWN.
  EXPECT_EQ(E_FAIL, family->GetNextCENumberPrefill(&next));
  EXPECT_EQ(E_FAIL, family->ReserveCENumber(Text("1"), 1));
  EXPECT_EQ(S_OK, family->RemoveCENumber(Text("1"), 1));
  EXPECT_EQ(qzcersUNKNOWN, StatusOf(family, "1", 1));
  EXPECT_EQ(E_INVALIDARG, family->InitializeCENumberMaxLength(0));
  EXPECT_EQ(S_OK, family->InitializeCENumberMaxLength(10));
  // The length is fixed by the first call that succeeds. The refused 0 before it did not use up
  // that one chance.
  EXPECT_EQ(E_FAIL, family->InitializeCENumberMaxLength(12));
  EXPECT_EQ(E_INVALIDARG, family->ReserveCENumber(Text(""), 1));
}

TEST_F(FamilyNumbering, ReservationsReleasesAndTheBaseline) {
  CComPtr<IChangeManagementFamilySharedObject> family = NewFamily();
  ASSERT_EQ(S_OK, family->InitializeCENumberMaxLength(10));
  ASSERT_EQ(S_OK, family->SetBaselineCENumber(Text("10"), 5));
  VARIANT_BOOL flag = VARIANT_FALSE;
  ASSERT_EQ(S_OK, family->IsCENumberPrefillInitialized(&flag));
  EXPECT_EQ(VARIANT_TRUE, flag);
  CComBSTR next;
  ASSERT_EQ(S_OK, family->GetNextCENumberPrefill(&next));
  // The baseline is the number the family counts on from: 10, held by event 5, gives 11.
  EXPECT_EQ(QStringLiteral("11"), next.ToQString());
  ASSERT_EQ(S_OK, family->ReserveCENumber(Text("12"), 7));
  // Frees the text of the last call; by the COM rule for out parameters the callee overwrites the
  // pointer without freeing what it held.
  next.Empty();
  ASSERT_EQ(S_OK, family->GetNextCENumberPrefill(&next));
  // The next number follows the highest one reserved, so the gap at 11 is not filled.
  EXPECT_EQ(QStringLiteral("13"), next.ToQString());
  // A second reservation fails for the holder itself as well, so a caller must not reserve twice.
  EXPECT_EQ(E_FAIL, family->ReserveCENumber(Text("12"), 7));
  EXPECT_EQ(E_FAIL, family->ReserveCENumber(Text("12"), 8));
  EXPECT_EQ(qzcersRESERVED_FOR_THIS_CE, StatusOf(family, "12", 7));
  EXPECT_EQ(qzcersRESERVED_FOR_ANOTHER_CE, StatusOf(family, "12", 8));
  EXPECT_EQ(qzcersRESERVED_FOR_THIS_CE, StatusOf(family, "10", 5));

  // Only the event that holds a number can release it; event 8 is refused, and event 7 stays the
  // holder until its own release succeeds.
  EXPECT_EQ(E_FAIL, family->ReleaseCENumber(Text("12"), 8));
  EXPECT_EQ(S_OK, family->ReleaseCENumber(Text("12"), 7));
  EXPECT_EQ(qzcersRELEASED, StatusOf(family, "12", 7));
  // A released number is free for another event, here 9 after 7.
  ASSERT_EQ(S_OK, family->ReserveCENumber(Text("12"), 9));
  EXPECT_EQ(qzcersRESERVED_FOR_THIS_CE, StatusOf(family, "12", 9));

  // The baseline is never released by its own event; another event releases
  // the number only when it does not hold it.
  EXPECT_EQ(E_FAIL, family->ReleaseCENumber(Text("10"), 5));
  EXPECT_EQ(E_FAIL, family->ReleaseCENumber(Text("10"), 6));
  ASSERT_EQ(S_OK, family->IsThisCENumberTheBaseline(Text("10"), 5, &flag));
  EXPECT_EQ(VARIANT_TRUE, flag);
  // Removal goes further than release: it takes the baseline away, so the prefill counts as not
  // initialized, and the question about the baseline then fails instead of answering no.
  ASSERT_EQ(S_OK, family->RemoveCENumber(Text("10"), 5));
  ASSERT_EQ(S_OK, family->IsCENumberPrefillInitialized(&flag));
  EXPECT_EQ(VARIANT_FALSE, flag);
  EXPECT_EQ(E_FAIL, family->IsThisCENumberTheBaseline(Text("10"), 5, &flag));
}

TEST_F(FamilyNumbering, NewMembersTakeDistinctNumbersOnceTheyReserve) {
  SaveNumbered(1, 1, "10");
  CComPtr<IChangeManagementFamilySharedObject> family = NewFamily();
  CComPtr<IChangeEvent> first = Member(family, NewInJob(2, 1));
  CComPtr<IChangeEvent> second = Member(family, NewInJob(3, 1));
  // The current number is recorded before it changes, so that the reservation afterwards can tell
  // the old number from the new one.
  ASSERT_EQ(S_OK, first->RecordCurrentCENumber());
  ASSERT_EQ(QStringLiteral("11"), ProposalFor(first));
  ASSERT_EQ(S_OK, first->ReserveCurrentCENumber()) << ErrorText();
  ASSERT_EQ(S_OK, second->RecordCurrentCENumber());
  // 11 is in no stored row; it is passed over only because the first event has reserved it, so
  // each member has to reserve before the next one asks.
  EXPECT_EQ(QStringLiteral("12"), ProposalFor(second));
  ASSERT_EQ(S_OK, second->ReserveCurrentCENumber()) << ErrorText();

  // The second one's number is taken for the first, without a look at the file.
  VARIANT_BOOL unique = VARIANT_TRUE;
  ASSERT_EQ(S_OK, EventImplementation(first)->IsNumberUnique(&unique, QStringLiteral("12"), 1));
  EXPECT_EQ(VARIANT_FALSE, unique);

  // Changing the number moves the reservation.
  ASSERT_EQ(S_OK, second->RecordCurrentCENumber());
  // Recorded as 12, changed to 20 and reserved again: 20 becomes this event's and 12 is released
  // in the same step.
  ASSERT_EQ(S_OK, second->put_Number(Text("20")));
  ASSERT_EQ(S_OK, second->ReserveCurrentCENumber()) << ErrorText();
  EXPECT_EQ(qzcersRELEASED, StatusOf(family, "12", 3));
  EXPECT_EQ(qzcersRESERVED_FOR_THIS_CE, StatusOf(family, "20", 3));

  // A new member that leaves the family gives its number back.
  ASSERT_EQ(S_OK, first->AfterRemovalFromSet()) << ErrorText();
  EXPECT_EQ(qzcersRELEASED, StatusOf(family, "11", 2));
}

TEST_F(FamilyNumbering, ASavedBaselineEventJoiningMovesTheBaselineDown) {
  SaveNumbered(1, 1, "8");
  SaveNumbered(2, 1, "9");
  CComPtr<IChangeManagementFamilySharedObject> family = NewFamily();
  // Event 2 holds 9, the highest stored number of the job, which would otherwise be the one to
  // count on from.
  CComPtr<IChangeEvent> joining = Member(family, Loaded(2));
  ASSERT_EQ(S_OK, joining->ObjectAddedToMemorySet()) << ErrorText();
  EXPECT_EQ(qzcersRESERVED_FOR_THIS_CE, StatusOf(family, "9", 2));
  VARIANT_BOOL baseline = VARIANT_FALSE;
  // With 9 reserved for the member that joined, the baseline falls to the next stored number, 8 of
  // event 1.
  ASSERT_EQ(S_OK, family->IsThisCENumberTheBaseline(Text("8"), 1, &baseline));
  EXPECT_EQ(VARIANT_TRUE, baseline);
  CComPtr<IChangeEvent> fresh = Member(family, NewInJob(3, 1));
  // The proposal still goes past the reserved 9 and not merely past the baseline, which would give
  // 9 again.
  EXPECT_EQ(QStringLiteral("10"), ProposalFor(fresh));
}

TEST_F(FamilyNumbering, WithoutItsFamilyARestrictedEventRefusesToNumber) {
  CComPtr<IChangeEvent> event = NewInJob(1, 1);
  ASSERT_EQ(S_OK, event->SetRestricted(RM_CHANGE_ORDER_RESTRICTED));
  // A restricted event does not fall back on the numbers in the file: without its family it could
  // propose a number that another member has reserved.
  EXPECT_EQ(E_FAIL, event->ResetPrefilledNumber());
  EXPECT_EQ("ChangeManagement shared object was not initialized properly", ErrorText());
  EXPECT_EQ(E_FAIL, event->ReserveCurrentCENumber());
}

// ---------------------------------------------------------------------------
// Two users at once.

TEST_F(Numbering, TwoProcessesSavingInOneJobAtOnceNeverShareANumber) {
  constexpr int kEach = 12;
  const QString program = QDir(vytest::ComponentFolder()).filePath(QStringLiteral("changeevent_numberpeer"));
  QProcess peers[2];
  for (int i = 0; i < 2; ++i) {
    // The peer gets the folder, the job, its first id and how many events to save. The ids run
    // from 1000 to 1011 and from 2000 to 2011, so the processes can clash over numbers but not
    // over ids.
    peers[i].start(program, {Folder(), QStringLiteral("1"), QString::number(1000 * (i + 1)), QString::number(kEach)});
    ASSERT_TRUE(peers[i].waitForStarted(10000));
  }
  // Waiting starts only after both peers have been started, so that their saves can overlap.
  for (QProcess& peer : peers) {
    ASSERT_TRUE(peer.waitForFinished(120000));
    EXPECT_EQ(QByteArray("ok"), peer.readAllStandardOutput().trimmed()) << peer.readAllStandardError().toStdString();
  }
  // Sets drop duplicates, so 24 distinct entries from 24 events mean that no number and no
  // sequence was given twice.
  std::set<QString> numbers;
  std::set<long> sequences;
  for (int i = 0; i < 2; ++i) {
    for (long id = 1000 * (i + 1); id < 1000 * (i + 1) + kEach; ++id) {
      CComPtr<IChangeEvent> event = Loaded(id);
      numbers.insert(NumberOf(event));
      LONG sequence = 0;
      EXPECT_EQ(S_OK, event->get_Sequence(&sequence));
      sequences.insert(sequence);
    }
  }
  EXPECT_EQ(static_cast<size_t>(2 * kEach), numbers.size());
  EXPECT_EQ(static_cast<size_t>(2 * kEach), sequences.size());
  // One event without a number would still count as a distinct entry above, so the empty number is
  // ruled out separately.
  EXPECT_EQ(0u, numbers.count(QString()));
}

}  // namespace
}  // namespace changeeventtest
