// A memory set of the test add-on class over the real add-on data source:
// loading with a row that another process holds locked, adding, deleting on
// update, the update in one transaction, locking and relocking, the
// bookkeeping put back after a failed update, and the set's validity test.
#include "addonmemorycontainer.h"
#include "containerfixture.h"
#include "peerprocess.h"

#include "business/framework/MiddleLayerMessages.h"

#include <vector>

namespace containertest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;
using vyMemorySet::kLocked;
using vyMemorySet::kNotLocked;

// Drives one container through its set interface and checks the outcome twice, in the members held
// in memory and in the rows read back from the file. The tests seed rows, load them with locking
// mode 0 or 1, change, add or mark members, and then call UpdateSet. Locks are checked with a
// second process that tries to take the same rows. Container and set pointer are two views of one
// object, made anew for each test, and most helpers look members up in the set, so they need a
// load first.
class MemorySet : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    TestAddonMemoryContainer* made = nullptr;
    ASSERT_EQ(S_OK, TestAddonMemoryContainer::CreateInstance(&made));
    // CreateInstance hands over an object nobody holds yet, as in ATL, so container_ takes the
    // first reference before any other call is made on it.
    container_ = made;
    ASSERT_EQ(S_OK, container_->SetFactoryManager(FactoryManager()));
    // The cast adds no reference: set_ is good for as long as container_ holds the object, which
    // is why TearDown clears it before the release.
    set_ = static_cast<ISupportMemorySet*>(container_.p);
  }
  void TearDown() override {
    set_ = nullptr;
    // The container goes before the base fixture is torn down, so it does not outlive what the
    // fixture set up for it.
    container_.Release();
    ContainerTest::TearDown();
  }

  // Loads every row; answers the set's lock status.
  long Load(long lockingMode) {
    long status = -1;
    // EXPECT and not ASSERT, here and in the helpers below, because a gtest ASSERT returns without
    // a value and so cannot stand in a function that answers one.
    EXPECT_EQ(S_OK, set_->LoadSet(lockingMode, nullptr, nullptr, &status));
    return status;
  }
  long Count() {
    long count = -1;
    EXPECT_EQ(S_OK, container_->GetMemorySet()->get_Count(&count));
    return count;
  }
  CComPtr<IPersistentObject> Member(long id) {
    long status = -1;
    CComPtr<IPersistentObject> member;
    // A miss is told by the status and not by the HRESULT, so both are checked; the id is added to
    // the failure text because many callers loop over ids.
    EXPECT_EQ(S_OK, container_->FindObject(ObjectId(id), &status, &member));
    EXPECT_EQ(vyMiddleLayerBusiness::POS_FOUND, status) << id;
    return member;
  }
  static CTestAddon* Implementation(IPersistentObject* member) {
    CTestAddon* object = nullptr;
    // The answer is a plain pointer. Callers use it within the statement that fetched the member,
    // while that reference is still held.
    EXPECT_EQ(S_OK, GetObjectFromInterface(member, &object));
    return object;
  }
  static HRESULT Describe(IPersistentObject* member, const char* text) {
    // The HRESULT goes back unchecked, since some tests expect the setter to refuse, as it does
    // for a read-only member.
    return CComQIPtr<ITestAddon>(member)->put_Description(CComBSTR(QString::fromUtf8(text)));
  }
  static bool ReadOnly(IPersistentObject* member) {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(member)->get_ReadOnly(&readOnly));
    return readOnly == VARIANT_TRUE;
  }
  static bool Dirty(IPersistentObject* member) {
    VARIANT_BOOL dirty = VARIANT_FALSE;
    EXPECT_EQ(S_OK, member->IsDirty(&dirty));
    return dirty == VARIANT_TRUE;
  }
  // The ids the file holds, and the description of one row, read afresh.
  std::vector<long> StoredIds() const {
    std::vector<long> ids;
    for (const addontest::Addon& addon : Stored()) ids.push_back(addon.id);
    return ids;
  }
  QString StoredDescription(long id) {
    CComPtr<vyMiddleLayerDataAccess::IDataSource> reader = OpenSource();
    // A missing row answers "(none)", so a deleted row cannot pass for one with no description.
    if (!Find(reader, id)) return QStringLiteral("(none)");
    CComVariant description = Get(reader, "Description");
    // Anything but a string, such as a null column, becomes a null QString. Qt compares null and
    // empty strings as equal, so the tests' comparison with QString() accepts both.
    return description.vt == VT_BSTR ? QString::fromUtf16(reinterpret_cast<const char16_t*>(description.bstrVal))
                                     : QString();
  }
  // A second user's lock of one row, in a process of its own.
  static QString PeerLock(addontest::Peer& peer, long id) {
    // The peer must have been sent "open" beforehand. Any answer to "find" other than "ok 0 1" is
    // returned as it stands and no lock is tried, so a row that was not found also fails the
    // caller's comparison with "ok 0".
    const QString found = peer.Ask(QStringLiteral("find %1").arg(id));
    return found == QStringLiteral("ok 0 1") ? peer.Ask(QStringLiteral("lock")) : found;
  }

  CComPtr<TestAddonMemoryContainer> container_;
  // Borrowed from container_, not counted.
  ISupportMemorySet* set_ = nullptr;
};

TEST_F(MemorySet, ARowLockedByAnotherProcessMakesOnlyItsMemberReadOnly) {
  Seed(5, 1, 1);
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("open ") + Folder()));
  // The peer's lock has to be in place before the load, because the load is what discovers it and
  // makes the member read-only.
  ASSERT_EQ(QStringLiteral("ok 0"), PeerLock(peer, 3));

  // One refused row is enough for kNotLocked, although the other four are locked: the status
  // speaks for the set as a whole, and LockedKeys tells how many rows it really holds.
  EXPECT_EQ(kNotLocked, Load(1));
  ASSERT_EQ(5, Count());
  for (long id = 1; id <= 5; ++id) EXPECT_EQ(id == 3, ReadOnly(Member(id))) << id;
  EXPECT_EQ(4u, container_->LockedKeys().size());
  // The read-only member is counted as added like the others.
  EXPECT_EQ(5, container_->added);
  // The set holds the other rows: the second user cannot take them.
  EXPECT_NE(QStringLiteral("ok 0"), PeerLock(peer, 2));
  EXPECT_EQ(E_FAIL, Describe(Member(3), "Mine"));
}

TEST_F(MemorySet, AddedMembersAreWrittenAndMarkedOnesDeletedByTheUpdate) {
  Seed(3, 1, 1);
  // Mode 0 answers kLocked too, so this status does not prove that row locks are held; the relock
  // test shows that such a set has none to take again.
  EXPECT_EQ(kLocked, Load(0));
  long status = -1;
  CComPtr<IPersistentObject> added;
  // An empty key makes a new object, while a key with an id, as further down, brings in the stored
  // row.
  ASSERT_EQ(S_OK, set_->AddToSet(CComVariant(), &status, &added));
  EXPECT_EQ(kLocked, status);
  CComQIPtr<ITestAddon> addon(added.p);
  // The new object gets its id from the test; 10 lies outside the seeded 1 to 3 and is what the
  // stored ids are checked for.
  ASSERT_EQ(S_OK, addon->put_ID(10));
  ASSERT_EQ(S_OK, addon->put_QZJobID(1));
  ASSERT_EQ(S_OK, addon->put_ChangeEventID(1));
  ASSERT_EQ(S_OK, Describe(added, "New"));
  // Held here because a member marked for deletion leaves the set and can no longer be looked up
  // by its id.
  CComPtr<IPersistentObject> second = Member(2);
  ASSERT_EQ(S_OK, set_->DeleteOnUpdate(second));
  // Three loaded, one added, one marked: 3 + 1 - 1 = 3. The row of the marked member stays in the
  // file until the update.
  EXPECT_EQ(3, Count());
  EXPECT_EQ(E_FAIL, set_->DeleteOnUpdate(second));  // no longer a member

  ASSERT_EQ(S_OK, set_->UpdateSet());
  EXPECT_EQ((std::vector<long>{1, 3, 10}), StoredIds());
  EXPECT_EQ(QStringLiteral("New"), StoredDescription(10));
  EXPECT_TRUE(container_->WasUpdated());
  long marked = -1;
  ASSERT_EQ(S_OK, container_->DeletionList()->get_Count(&marked));
  // A successful update empties the deletion list, so a later update does not try the same
  // deletion again.
  EXPECT_EQ(0, marked);

  // A row joins by its id; a deleted one is not found.
  CComPtr<IPersistentObject> again;
  EXPECT_EQ(kObjectRowNotFound, set_->AddToSet(ObjectId(2), &status, &again));
  // Removing takes the member out of the set and leaves its row alone, unlike DeleteOnUpdate; that
  // is why id 3 can be added again below. The count goes from 3 to 2 and back to 3.
  ASSERT_EQ(S_OK, set_->RemoveFromSet(Member(3)));
  EXPECT_EQ(2, Count());
  ASSERT_EQ(S_OK, set_->AddToSet(ObjectId(3), &status, &again));
  EXPECT_EQ(3, Count());
}

TEST_F(MemorySet, AMemberPutBackAfterDeleteOnUpdateIsNotDeleted) {
  Seed(2, 1, 1);
  Load(0);
  CComPtr<IPersistentObject> first = Member(1);
  ASSERT_EQ(S_OK, set_->DeleteOnUpdate(first));
  long status = -1;
  // Joining the set again must also take the object off the deletion list, or the update would
  // still delete row 1.
  ASSERT_EQ(S_OK, set_->AddObjectToSet(first, &status));
  ASSERT_EQ(S_OK, set_->UpdateSet());
  EXPECT_EQ((std::vector<long>{1, 2}), StoredIds());
}

TEST_F(MemorySet, OneFailingMemberWritesNothingOfAnyAndTheUpdateCanBeRepeated) {
  Seed(3, 1, 1);
  Load(0);
  long status = -1;
  CComPtr<IPersistentObject> added;
  ASSERT_EQ(S_OK, set_->AddToSet(CComVariant(), &status, &added));
  ASSERT_EQ(S_OK, CComQIPtr<ITestAddon>(added.p)->put_ID(20));
  ASSERT_EQ(S_OK, Describe(added, "New"));
  const char* texts[] = {"One", "Two", "Three"};
  // All three are described before member 2 is marked, since Member finds nothing once it has left
  // the set.
  for (long id = 1; id <= 3; ++id) ASSERT_EQ(S_OK, Describe(Member(id), texts[id - 1]));
  ASSERT_EQ(S_OK, set_->DeleteOnUpdate(Member(2)));
  // The update now has an insert (20), changes (1 and 3), a deletion (2) and one save that fails,
  // so each kind of write has to be undone or held back.
  Implementation(Member(3))->saveResult = E_FAIL;

  EXPECT_EQ(E_FAIL, set_->UpdateSet());
  // Neither the insert of 20 nor the deletion of 2 is left in the file.
  EXPECT_EQ((std::vector<long>{1, 2, 3}), StoredIds());
  for (long id = 1; id <= 3; ++id) EXPECT_EQ(QString(), StoredDescription(id)) << id;
  EXPECT_FALSE(container_->WasUpdated());
  // The members are as they were before: the next update writes them all.
  VARIANT_BOOL persisted = VARIANT_TRUE;
  ASSERT_EQ(S_OK, added->IsPersisted(&persisted));
  // The flag starts out true, the opposite of what is expected, so a call that leaves it unwritten
  // fails the check. Were the added object to count as stored after the rollback, the next update
  // would not insert it.
  EXPECT_EQ(VARIANT_FALSE, persisted);
  // The dirty flag has to survive the failure, because clean members are not written and the
  // change would be lost on the repeat.
  EXPECT_TRUE(Dirty(Member(1)));

  // With the cause gone, the same call is repeated without marking or changing anything again, and
  // it must finish all of the earlier work.
  Implementation(Member(3))->saveResult = S_OK;
  ASSERT_EQ(S_OK, set_->UpdateSet());
  EXPECT_EQ((std::vector<long>{1, 3, 20}), StoredIds());
  EXPECT_EQ(QStringLiteral("One"), StoredDescription(1));
  EXPECT_EQ(QStringLiteral("Three"), StoredDescription(3));
  EXPECT_EQ(QStringLiteral("New"), StoredDescription(20));
  EXPECT_FALSE(Dirty(Member(1)));
}

TEST_F(MemorySet, ASkippedMemberIsNotWrittenAndCleanMembersAreLeftAlone) {
  Seed(3, 1, 1);
  Load(0);
  ASSERT_EQ(S_OK, Describe(Member(1), "One"));
  ASSERT_EQ(S_OK, Describe(Member(2), "Two"));
  // The skip is keyed by member id. It is no failure: the update answers S_OK and writes member 1,
  // while member 2 keeps its change and stays dirty.
  container_->skippedSaves = {2};
  ASSERT_EQ(S_OK, set_->UpdateSet());
  EXPECT_EQ(QStringLiteral("One"), StoredDescription(1));
  EXPECT_EQ(QString(), StoredDescription(2));
  EXPECT_TRUE(Dirty(Member(2)));
  EXPECT_TRUE(container_->WasUpdated());
  // Nothing left to write: the update goes through and writes nothing.
  container_->skippedSaves.clear();
  ASSERT_EQ(S_OK, Describe(Member(2), "Two"));
  ASSERT_EQ(S_OK, set_->UpdateSet());
  ASSERT_EQ(S_OK, set_->UpdateSet());
  EXPECT_EQ(QStringLiteral("Two"), StoredDescription(2));
}

TEST_F(MemorySet, ALoadWithASortAndAFilterGivesTheDataSourceItsOwnBack) {
  Seed(8, 1, 4);
  long status = -1;
  // Eight rows go round four change events, so event 2 falls to ids 2 and 6 (2 + 4).
  ASSERT_EQ(S_OK, set_->LoadSet(0, Filter({{"ChangeEventID", 0, CComVariant(2L)}}),
                                Sort({"ChangeEventID", "Sequence"}), &status));
  EXPECT_EQ(kLocked, status);
  EXPECT_EQ(2, Count());  // ids 2 and 6
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(container_->DataSource().p);
  CComPtr<vyComUtils::IStringCollection> sort;
  ASSERT_EQ(S_OK, sorting->get_Sort(&sort));
  CComBSTR first;
  // Item counts from 0. The data source's sort begins with ID again, not with the ChangeEventID
  // the load asked for.
  ASSERT_EQ(S_OK, sort->Item(0, &first));
  EXPECT_EQ(QStringLiteral("ID"), first.ToQString());
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayer::ISupportFiltering>(container_->DataSource().p)->get_Filter(&filter));
  // A null filter means that the load's filter was taken off again; left in place, it would hide
  // rows from later searches.
  EXPECT_FALSE(filter);
  // A filter that matches no row gives an empty set.
  ASSERT_EQ(S_OK, set_->LoadSet(0, Filter({{"ChangeEventID", 0, CComVariant(9L)}}), nullptr, &status));
  EXPECT_EQ(kLocked, status);
  // The second load replaces the members of the first, two before and none now, and an empty set
  // still answers kLocked.
  EXPECT_EQ(0, Count());
}

TEST_F(MemorySet, AFailedDeletionPutsTheLockSetAndTheDeletionListBack) {
  Seed(4, 1, 1);
  EXPECT_EQ(kLocked, Load(1));
  ASSERT_EQ(4u, container_->LockedKeys().size());
  // Kept for the IsPersisted check after the failure, when the set can no longer find it.
  CComPtr<IPersistentObject> second = Member(2);
  ASSERT_EQ(S_OK, set_->DeleteOnUpdate(second));
  ASSERT_EQ(S_OK, set_->DeleteOnUpdate(Member(3)));
  // Two rows are marked and one deletion fails, so whatever the deletion of row 2 changed in the
  // file, the locks and the list has to be put back as well.
  container_->failingDeletes = {3};

  EXPECT_EQ(E_FAIL, set_->UpdateSet());
  EXPECT_EQ((std::vector<long>{1, 2, 3, 4}), StoredIds());
  // Without the restored lock entries the container would take rows it still has to delete for
  // unlocked ones.
  EXPECT_EQ(4u, container_->LockedKeys().size());
  long marked = -1;
  ASSERT_EQ(S_OK, container_->DeletionList()->get_Count(&marked));
  EXPECT_EQ(2, marked);
  VARIANT_BOOL persisted = VARIANT_FALSE;
  ASSERT_EQ(S_OK, second->IsPersisted(&persisted));
  // Still marked for deletion, but its row exists, so the object must go on counting as stored for
  // the repeat to delete it.
  EXPECT_EQ(VARIANT_TRUE, persisted);

  container_->failingDeletes.clear();
  ASSERT_EQ(S_OK, set_->UpdateSet());
  EXPECT_EQ((std::vector<long>{1, 4}), StoredIds());
  // Four locks less the two deleted rows leave two.
  EXPECT_EQ(2u, container_->LockedKeys().size());
}

TEST_F(MemorySet, RelockTakesTheRowsAgainAndMarksTheOnesLostToAnotherUser) {
  Seed(3, 1, 1);
  Load(0);
  long status = -1;
  ASSERT_EQ(S_OK, set_->RelockSet(&status));
  EXPECT_EQ(kNotLocked, status);  // a set without locks has none to take again

  Load(1);
  ASSERT_EQ(S_OK, set_->RelockSet(&status));
  EXPECT_EQ(kLocked, status);
  // The set's lock of row 2 goes, and another user takes the row.
  VARIANT_BOOL found = VARIANT_FALSE;
  // Finding the row makes it the data source's current one, and UnlockRow then releases that row.
  // This goes past the container, which still counts row 2 as its own until the next relock.
  ASSERT_EQ(S_OK, container_->DataSource()->FindRowEQ(ObjectId(2), &found));
  ASSERT_EQ(VARIANT_TRUE, found);
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking>(container_->DataSource().p)->UnlockRow());
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("open ") + Folder()));
  // This succeeds because the set's lock is gone; in the first test the same request for a row the
  // set holds is refused.
  ASSERT_EQ(QStringLiteral("ok 0"), PeerLock(peer, 2));

  ASSERT_EQ(S_OK, set_->RelockSet(&status));
  // The relock itself answers S_OK. The loss shows in the status, in the member's read-only flag
  // and in the lock count, which drops from 3 to 2.
  EXPECT_EQ(kNotLocked, status);
  EXPECT_TRUE(ReadOnly(Member(2)));
  EXPECT_FALSE(ReadOnly(Member(1)));
  EXPECT_EQ(2u, container_->LockedKeys().size());
  // Its read-only flag cleared by a client, the member is still not written.
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(Member(2).p)->put_ReadOnly(VARIANT_FALSE));
  ASSERT_EQ(S_OK, Describe(Member(2), "Taken"));
  // The member took the change, its flag being off, so it is the update that refuses here: a lost
  // lock counts even when the flag says otherwise.
  EXPECT_EQ(E_FAIL, set_->UpdateSet());
  EXPECT_EQ(QString(), StoredDescription(2));
}

TEST_F(MemorySet, AnInvalidSetIsReportedWithItsFailureTextAndNothingIsWritten) {
  Seed(2, 1, 1);
  Load(0);
  // A pending change gives the update something to write, so the unchanged row at the end shows
  // that the validity test comes before the writing.
  ASSERT_EQ(S_OK, Describe(Member(1), "Changed"));
  container_->invalidProperty = QStringLiteral("Sequence");
  container_->invalidDescription = QStringLiteral("Sequences repeat.");
  EXPECT_EQ(E_FAIL, set_->UpdateSet());
  // The text is put together from property and description as "property: description"; without a
  // property, as below, the description stands alone.
  EXPECT_EQ(QStringLiteral("Sequence: Sequences repeat."), addontest::TakeErrorDescription());
  container_->invalidProperty.clear();
  EXPECT_EQ(E_FAIL, set_->UpdateSet());
  EXPECT_EQ(QStringLiteral("Sequences repeat."), addontest::TakeErrorDescription());
  EXPECT_EQ(QString(), StoredDescription(1));

  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  // An invalid set is not a failed call: S_OK comes with valid false and a failure object that
  // carries the text.
  ASSERT_EQ(S_OK, set_->IsValidSet(&failure, &valid));
  EXPECT_EQ(VARIANT_FALSE, valid);
  ASSERT_TRUE(failure);
  CComBSTR description;
  ASSERT_EQ(S_OK, failure->get_Description(&description));
  EXPECT_EQ(QStringLiteral("Sequences repeat."), description.ToQString());
  EXPECT_EQ(E_POINTER, set_->IsValidSet(nullptr, &valid));
}

TEST_F(MemorySet, ASetMustBeInitializedWithModeZeroOrOne) {
  EXPECT_EQ(S_OK, set_->ClearSet());  // never initialized: nothing to clear
  // Clearing must not open a data source just to find that there is nothing to clear.
  EXPECT_FALSE(container_->HoldsDataSource());
  long status = -1;
  CComPtr<IPersistentObject> object;
  EXPECT_EQ(E_FAIL, set_->AddToSet(CComVariant(), &status, &object));
  // The error text is taken right after the failing call, before another failure can replace it.
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kSetNotInitialized), addontest::TakeErrorDescription());
  ASSERT_EQ(S_OK, set_->Initialize(0));
  EXPECT_EQ(E_FAIL, set_->Initialize(2));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kBadMemorySetArgument), addontest::TakeErrorDescription());
  // The update is refused here, although Initialize(0) had gone through before the bad mode was
  // tried.
  EXPECT_EQ(E_FAIL, set_->UpdateSet());
  EXPECT_EQ(E_POINTER, set_->LoadSet(0, nullptr, nullptr, nullptr));
  EXPECT_EQ(E_POINTER, set_->RelockSet(nullptr));
}

TEST_F(MemorySet, AReadOnlySetTakesCleanObjectsAsReadOnlyAndRefusesChanges) {
  Seed(2, 1, 1);
  // The flag has to be set before the load: once the set holds members it can no longer be
  // changed, as the next calls show.
  ASSERT_EQ(S_OK, container_->put_ReadOnly(VARIANT_TRUE));
  Load(0);
  EXPECT_TRUE(ReadOnly(Member(1)));
  EXPECT_EQ(E_FAIL, container_->put_ReadOnly(VARIANT_FALSE));
  EXPECT_EQ(addontest::MiddleLayerText(vyMiddleLayerMessage::kSetHoldsMembersReadOnly),
            addontest::TakeErrorDescription());
  EXPECT_EQ(E_FAIL, container_->put_ObjectCategory(1));
  long status = -1;
  CComPtr<IPersistentObject> object;
  EXPECT_EQ(E_FAIL, set_->AddToSet(CComVariant(), &status, &object));
  EXPECT_EQ(E_FAIL, set_->DeleteOnUpdate(Member(1)));
  EXPECT_EQ(E_FAIL, set_->UpdateSet());
  // An object from outside the set: clean, it joins read-only.
  TestAddon* made = nullptr;
  ASSERT_EQ(S_OK, TestAddon::CreateInstance(&made));
  // Takes the first reference before the object is set up and loaded; factory manager and
  // connection are given before Load, which reads the row.
  CComPtr<IPersistentObject> outsider(made);
  ASSERT_EQ(S_OK, made->SetFactoryManager(FactoryManager()));
  ASSERT_EQ(S_OK, made->put_DataConnection(Connection()));
  ASSERT_EQ(S_OK, outsider->Load(ObjectId(2)));
  // The outsider is a second object for row 2, so the set's own member with that key leaves first.
  ASSERT_EQ(S_OK, set_->RemoveFromSet(Member(2)));
  ASSERT_EQ(S_OK, set_->AddObjectToSet(outsider, &status));
  EXPECT_TRUE(ReadOnly(outsider));
  // A changed one is refused.
  ASSERT_EQ(S_OK, set_->RemoveFromSet(outsider));
  // Joining made the object read-only, and a read-only object refuses a change. The flag is
  // cleared so that it can become dirty.
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(outsider.p)->put_ReadOnly(VARIANT_FALSE));
  ASSERT_EQ(S_OK, Describe(outsider, "Changed"));
  EXPECT_EQ(E_FAIL, set_->AddObjectToSet(outsider, &status));
}

TEST_F(MemorySet, TheContainerFindsAndPlacesItsMembers) {
  Seed(5, 1, 1);
  Load(0);
  VARIANT_BOOL contains = VARIANT_FALSE;
  ASSERT_EQ(S_OK, container_->Contains(ObjectId(4), &contains));
  EXPECT_EQ(VARIANT_TRUE, contains);
  ASSERT_EQ(S_OK, container_->Contains(ObjectId(9), &contains));
  EXPECT_EQ(VARIANT_FALSE, contains);
  long status = -1;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  ASSERT_EQ(S_OK, container_->Find(ObjectId(9), &status, &iterator));
  // A key that is not there is a status, not an error, and the call answers S_OK.
  EXPECT_EQ(vyMiddleLayerBusiness::POS_NOT_FOUND, status);
  ASSERT_EQ(S_OK, container_->End(&status, &iterator));
  // End stands on the last member, not behind it, so the iterator can be read.
  EXPECT_EQ(5, IdOf(iterator));
  double position = -1;
  ASSERT_EQ(S_OK, container_->GetRelativePosition(iterator, &position));
  // The position is the index divided by the count less one. With five members the last gives 4/4
  // = 1.0, id 2 gives 1/4 = 0.25, and going back, 0.5 * 4 = 2 is the third member, id 3.
  EXPECT_DOUBLE_EQ(1.0, position);
  // The pointer is emptied before its address is passed on again; writing over a held reference
  // would leak it.
  iterator.Release();
  ASSERT_EQ(S_OK, container_->Find(ObjectId(2), &status, &iterator));
  ASSERT_EQ(S_OK, container_->GetRelativePosition(iterator, &position));
  EXPECT_DOUBLE_EQ(0.25, position);
  iterator.Release();
  position = 0.5;
  ASSERT_EQ(S_OK, container_->SetRelativePosition(&position, &iterator));
  EXPECT_EQ(3, IdOf(iterator));
  position = 1.5;
  // Positions run from 0 to 1, and 1.5 is refused rather than cut to the end.
  EXPECT_EQ(E_INVALIDARG, container_->SetRelativePosition(&position, &iterator));
  iterator.Release();
  ASSERT_EQ(S_OK, container_->FindGE(ObjectId(3), &iterator));
  // An exact match counts as "greater or equal", so the answer is 3 itself and not 4.
  EXPECT_EQ(3, IdOf(iterator));
  iterator.Release();
  // Nothing lies beyond the last id. S_FALSE is still a success code, so a caller has to compare
  // with S_OK or look at the iterator.
  EXPECT_EQ(S_FALSE, container_->FindGT(ObjectId(5), &iterator));
  EXPECT_FALSE(iterator);
}

TEST(MemorySetKey, ValuesCompareByValueWithNullFirst) {
  // As with strcmp, the sign of the answer counts and not its size, so the checks compare it with
  // 0.
  auto compare = [](const VARIANT& left, const VARIANT& right) { return CompareKeyValues(left, right); };
  CComVariant one(1L);
  CComVariant oneReal(1.0);
  CComVariant two(2L);
  CComVariant null;
  // A default CComVariant is VT_EMPTY, so the type is set by hand to get a database null.
  null.vt = VT_NULL;
  EXPECT_EQ(0, compare(one, oneReal));  // an id given as VT_I4 finds one stored as VT_R8
  EXPECT_LT(compare(one, two), 0);
  EXPECT_GT(compare(two, oneReal), 0);
  EXPECT_EQ(0, compare(null, null));
  EXPECT_LT(compare(null, one), 0);
  EXPECT_GT(compare(one, null), 0);
}

}  // namespace
}  // namespace containertest
