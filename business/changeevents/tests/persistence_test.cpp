// Saving, loading, deleting and cloning a change event with its details and
// add-ons: one data-file transaction for all of them, nothing written when
// a part fails, and clones that own their children.
#include "changeeventfixture.h"
#include "childdoubles.h"
#include "dataaccess/tests/peerprocess.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEvent.h"
#include "core/records/jobrecords.h"
#include "business/changeevents/SetWalk.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"

#include <QDir>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

constexpr char kOwner[] = R"(<Contacts><ContactList><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";
constexpr char kManager[] = R"(<Contacts><ContactList><Contact Id="PM-7" Name="Site Manager"/></ContactList></Contacts>)";

// The address book knows both contacts: the event's validation asks it.
constexpr char kContacts[] = R"([contacts]
ID      | Name
OWNER-1 | Harbour Owner
PM-7    | Site Manager
)";

class Persistence : public ChildDoublesFixture {
 protected:
  void SetUp() override {
    ChildDoublesFixture::SetUp();
    ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kContacts));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }
  // A new, writable event with the id that the numbering rules would give
  // it, told to its sets as population tells them.
  CComPtr<IChangeEvent> NewEvent(long id) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    StoreValues(event, {{"ID", CComVariant(static_cast<LONG>(id))},
                      {"QZJobID", CComVariant(static_cast<LONG>(1))},
                      {"Status", CComVariant(static_cast<LONG>(CES_PENDING_1))}});
    EXPECT_EQ(S_OK, Details(event)->SetCEID(id));
    EXPECT_EQ(S_OK, Addons(event)->SetCEID(id));
    return event;
  }
  static CComPtr<ICEDetailMemoryContainer> Details(IChangeEvent* event) {
    CComPtr<ICEDetailMemoryContainer> details;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details)) << ErrorText();
    return details;
  }
  static CComPtr<IAddonMemoryContainer> Addons(IChangeEvent* event) {
    CComPtr<IAddonMemoryContainer> addons;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetAddonContainer(&addons)) << ErrorText();
    return addons;
  }
  // A new member of a child set, with the values stored as a load would.
  static CComPtr<IPersistentObject> AddNew(IUnknown* set,
                                           std::initializer_list<std::pair<const char*, CComVariant>> values) {
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set)->AddToSet(CComVariant(), &lockStatus, &member)) << ErrorText();
    if (member) StoreValues(member, values);
    return member;
  }
  // A detail of the event with that description; its id is handed out.
  static long AddDetail(IChangeEvent* event, long eventId, const char* description) {
    CComPtr<IPersistentObject> detail =
        AddNew(Details(event), {{"ChangeEventID", CComVariant(static_cast<LONG>(eventId))},
                                {"Description", CComVariant(Text(description))}});
    LONG id = 0;
    if (detail) {
      EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_ID(&id));
    }
    return id;
  }
  // An add-on of the event with that id and description.
  static void AddAddon(IChangeEvent* event, long id, const char* description) {
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(Addons(event).p)->AddToSet(CComVariant(), &lockStatus, &member));
    CComQIPtr<detailtest::ITestDetail> addon(member.p);
    ASSERT_EQ(S_OK, addon->put_ID(id));
    ASSERT_EQ(S_OK, addon->put_Description(Text(description)));
  }
  // The detail of the event with that id.
  static CComPtr<IChangeEventDetail> DetailNumbered(IChangeEvent* event, long id) {
    CComPtr<IChangeEventDetail> found;
    EXPECT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<IPersistentObjectSet>(Details(event).p),
                                              [&](IPersistentObject* member) {
                                                CComQIPtr<IChangeEventDetail> detail(member);
                                                LONG own = 0;
                                                (void)detail->get_ID(&own);
                                                if (own == id) found = detail;
                                                return S_OK;
                                              }));
    return found;
  }
  CComPtr<IChangeEvent> Loaded(long id, HRESULT expected = S_OK) {
    CComPtr<IChangeEvent> event = NewChangeEvent();
    EXPECT_EQ(expected, CComQIPtr<IPersistentObject>(event.p)->Load(ObjectId(id))) << ErrorText();
    return event;
  }
  // A saved event loaded and locked for writing.
  CComPtr<IChangeEvent> LoadedForWriting(long id) {
    CComPtr<IChangeEvent> event = Loaded(id);
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    EXPECT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
    EXPECT_EQ(qzcorosNOT_READONLY, status);
    return event;
  }
  // "<sequence>:<description>" of every detail, in set order.
  static QStringList DetailRows(IChangeEvent* event) {
    QStringList rows;
    CComQIPtr<IPersistentObjectSet> set(Details(event).p);
    EXPECT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
      CComQIPtr<IChangeEventDetail> detail(member);
      double sequence = 0;
      CComBSTR description;
      (void)detail->get_Sequence(&sequence);
      (void)detail->get_Description(&description);
      rows << QStringLiteral("%1:%2").arg(sequence).arg(description.ToQString());
      return S_OK;
    }));
    return rows;
  }
  static QStringList AddonRows(IChangeEvent* event) {
    QStringList rows;
    CComQIPtr<IPersistentObjectSet> set(Addons(event).p);
    EXPECT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
      CComQIPtr<detailtest::ITestDetail> addon(member);
      CComBSTR description;
      (void)addon->get_Description(&description);
      rows << description.ToQString();
      return S_OK;
    }));
    return rows;
  }
  static QString TextOf(IChangeEvent* event, HRESULT (IChangeEvent::*get)(BSTR*)) {
    CComBSTR text;
    EXPECT_EQ(S_OK, (event->*get)(&text));
    return text.ToQString();
  }
  static HRESULT Save(IUnknown* event) { return CComQIPtr<IPersistentObject>(event)->Save(); }
};

TEST_F(Persistence, TheEventIsSavedWithItsDetailsAddonsContactsAndNotesAndLoadedBackEqual) {
  {
    CComPtr<IChangeEvent> event = NewEvent(41);
    ASSERT_EQ(S_OK, event->put_Description(Text("Extra footing")));
    ASSERT_EQ(S_OK, event->put_ToContact(Text(kOwner)));
    ASSERT_EQ(S_OK, event->put_FromContact(Text(kManager)));
    // A new row takes its notes once it exists: the save writes them after it.
    ASSERT_EQ(S_OK, event->put_Notes(Text("Seen on site")));
    AddDetail(event, 41, "Excavate");
    AddDetail(event, 41, "Pour");
    AddAddon(event, 901, "Markup");
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
    // The report totals follow the rows, then the totaller takes its totals
    // as the initial ones.
    EXPECT_LT(Journal().indexOf(QStringLiteral("report totals 41")), Journal().indexOf(QStringLiteral("initial totals")));
    VARIANT_BOOL dirty = VARIANT_TRUE;
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->IsDirty(&dirty));
    EXPECT_EQ(VARIANT_FALSE, dirty);
  }
  CComPtr<IChangeEvent> loaded = Loaded(41);
  EXPECT_EQ(QStringLiteral("Extra footing"), TextOf(loaded, &IChangeEvent::get_Description));
  EXPECT_TRUE(TextOf(loaded, &IChangeEvent::get_ToContact).contains(QStringLiteral("OWNER-1")));
  EXPECT_TRUE(TextOf(loaded, &IChangeEvent::get_FromContact).contains(QStringLiteral("PM-7")));
  EXPECT_EQ(QStringLiteral("Seen on site"), TextOf(loaded, &IChangeEvent::get_Notes));
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate"), QStringLiteral("2:Pour")}), DetailRows(loaded));
  EXPECT_EQ(QStringList({QStringLiteral("Markup")}), AddonRows(loaded));
  // Loaded and unchanged, and read-only until made writable.
  VARIANT_BOOL dirty = VARIANT_TRUE;
  EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(loaded.p)->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  EXPECT_EQ(E_FAIL, loaded->put_Description(Text("refused")));
}

TEST_F(Persistence, AChangedDetailMakesTheEventDirtyAndIsSavedWithIt) {
  {
    CComPtr<IChangeEvent> event = NewEvent(42);
    AddDetail(event, 42, "Excavate");
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  {
    CComPtr<IChangeEvent> event = LoadedForWriting(42);
    AddDetail(event, 42, "Backfill");
    VARIANT_BOOL dirty = VARIANT_FALSE;
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->IsDirty(&dirty));
    EXPECT_EQ(VARIANT_TRUE, dirty);
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate"), QStringLiteral("2:Backfill")}), DetailRows(Loaded(42)));
}

// A part that cannot be written fails the whole save: neither the event nor
// any detail or add-on is written, no row stays locked, and once the part
// is mended the next save writes everything, the parts written before the
// failure included.
TEST_F(Persistence, APartThatCannotBeSavedWritesNothingAndTheNextSaveWritesAll) {
  struct Case {
    const char* what;
    bool addonClashes;  // else a detail clashes
    const char* failure;
    long other, event, addon;
    long peerEvent, peerDetails[2];
  } cases[] = {
      {"a detail", false, "Details were not saved", 50, 41, 0, 61, {9001, 9002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    long taken = 0;
    {
      CComPtr<IChangeEvent> other = NewEvent(c.other);
      taken = AddDetail(other, c.other, "Existing");
      if (c.addonClashes) AddAddon(other, c.addon, "Markup");
      ASSERT_EQ(S_OK, Save(other)) << ErrorText();
    }
    CComPtr<IChangeEvent> event = NewEvent(c.event);
    AddDetail(event, c.event, "First");
    // The part takes the key of a row on file: it cannot be added, after
    // the event's row and the first detail were written.
    if (c.addonClashes) {
      AddAddon(event, c.addon, "Clash");
    } else {
      AddNew(Details(event), {{"ID", CComVariant(static_cast<LONG>(taken))},
                              {"ChangeEventID", CComVariant(static_cast<LONG>(c.event))}});
    }
    EXPECT_TRUE(FAILED(Save(event)));
    EXPECT_NE(std::string::npos, ErrorText().find(c.failure)) << ErrorText();
    Loaded(c.event, E_FAIL);
    EXPECT_EQ(QStringList({QStringLiteral("1:Existing")}), DetailRows(Loaded(c.other)));

    // Neither the rows on file nor the rows that another user writes now,
    // in the places of the rows the save rolled back, are left locked.
    const QString detailSource = QStringLiteral("openprogid Brackwater.ChangeManagement.ChangeEventDetailDataSource ");
    const std::pair<QString, long> rows[] = {{detailSource, taken},
                                             {QStringLiteral("openevents "), -c.peerEvent},
                                             {detailSource, -c.peerDetails[0]},
                                             {detailSource, -c.peerDetails[1]}};
    for (const auto& [open, id] : rows) {
      SCOPED_TRACE(id);
      addontest::Peer peer;
      ASSERT_TRUE(peer.Started());
      ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(open + Folder()));
      if (id < 0) {
        ASSERT_EQ(QStringLiteral("ok 0"),
                  peer.Ask(QStringLiteral("insert %1").arg(-id)));
      }
      ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find %1").arg(id < 0 ? -id : id)));
      EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
    }

    // Without the clash the event is saved with its detail.
    CComPtr<IUnknown> clashing;
    if (c.addonClashes) {
      clashing = Addons(event).p;
    } else {
      clashing = Details(event).p;
    }
    CComQIPtr<IPersistentObjectSet> set(clashing.p);
    CComPtr<IPersistentObject> last;
    ASSERT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
      last = member;
      return S_OK;
    }));
    ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set.p)->RemoveFromSet(last));
    EXPECT_EQ(S_OK, Save(event)) << ErrorText();
    EXPECT_EQ(QStringList({QStringLiteral("1:First")}), DetailRows(Loaded(c.event)));
  }
}

TEST_F(Persistence, DetailsAddedThroughTheSetAreSavedUnderTheirEvent) {
  {
    CComPtr<IChangeEvent> event = NewEvent(47);
    // A client adds a detail to the set and fills it: the set gives it the
    // event's id.
    CComPtr<IPersistentObject> added = AddNew(Details(event), {{"Description", CComVariant(Text("Excavate"))}});
    ASSERT_TRUE(added);
    LONG owner = 0;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(added.p)->get_ChangeEventID(&owner));
    EXPECT_EQ(47, owner);
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  {
    CComPtr<IChangeEvent> event = LoadedForWriting(47);
    AddNew(Details(event), {{"Description", CComVariant(Text("Backfill"))}});
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate"), QStringLiteral("2:Backfill")}), DetailRows(Loaded(47)));
}

TEST_F(Persistence, ASaveWithoutATransactionGroupWritesNothing) {
  CComPtr<IChangeEvent> event = NewEvent(43);
  CComQIPtr<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> grouped(event.p);
  CChangeEvent* self = nullptr;
  ASSERT_EQ(S_OK, event->QueryInterface(CLSID_ChangeEvent, reinterpret_cast<void**>(&self)));
  self->ReleaseTransactionGroupInitializer();
  EXPECT_EQ(E_FAIL, Save(event));
  Loaded(43, E_FAIL);
}

TEST_F(Persistence, DeletingRemovesTheChildrenAndTheReportTotalsBeforeTheRow) {
  {
    CComPtr<IChangeEvent> event = NewEvent(44);
    AddAddon(event, 902, "Markup");
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  CComPtr<IChangeEvent> event = LoadedForWriting(44);
  Journal().clear();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Delete()) << ErrorText();
  EXPECT_EQ(QStringList({QStringLiteral("report totals dropped 44")}), Journal().filter(QStringLiteral("report")));
  event.Release();
  Loaded(44, E_FAIL);
  // No add-on of the event is left on file.
  CComPtr<IChangeEvent> fresh = NewEvent(44);
  CComQIPtr<ISupportMemorySet> addons(Addons(fresh).p);
  long refused = 0;
  ASSERT_EQ(S_OK, addons->LoadSet(0, nullptr, nullptr, &refused));
  EXPECT_EQ(QStringList(), AddonRows(fresh));
}

TEST_F(Persistence, ADeleteThatADetailRefusesRemovesNothing) {
  {
    CComPtr<IChangeEvent> event = NewEvent(45);
    const long detail = AddDetail(event, 45, "Excavate");
    ASSERT_NE(0, detail);
    // A value that its transaction handler has to take back on a delete.
    StoreValues(DetailNumbered(event, detail), {{"LaborCostAmount", CComVariant(40.0)}});
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  CComPtr<IChangeEvent> event = LoadedForWriting(45);
  // A detail that cannot queue the reversal of its transactions stops the
  // delete: the rows already removed come back, and the detail is a member
  // of the event again, not one that the next save deletes.
  HandlerStoreResult() = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, CComQIPtr<IPersistentObject>(event.p)->Delete());
  HandlerStoreResult() = S_OK;
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate")}), DetailRows(Loaded(45)));
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate")}), DetailRows(event));
  ASSERT_EQ(S_OK, event->put_Description(Text("Kept")));
  ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate")}), DetailRows(Loaded(45)));

  // Once its handler takes the reversal, the event goes with its detail.
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Delete()) << ErrorText();
  event.Release();
  Loaded(45, E_FAIL);
}

TEST_F(Persistence, AClonedEventOwnsItsOwnTotallerAndChildSets) {
  CComPtr<IChangeEvent> event = NewEvent(46);
  AddDetail(event, 46, "Excavate");
  AddAddon(event, 903, "Markup");
  Journal().clear();
  CComPtr<IUnknown> copy;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::ISupportCloning>(event.p)->Clone(&copy)) << ErrorText();
  EXPECT_EQ(QStringList({QStringLiteral("totaller cloned"), QStringLiteral("handler cloned"), QStringLiteral("add-ons cloned")}),
            Journal().filter(QStringLiteral("cloned")));
  CComQIPtr<IChangeEvent> clone(copy.p);
  ASSERT_TRUE(clone);
  CComPtr<ICEDetailMemoryContainer> cloneDetails = Details(clone);
  EXPECT_FALSE(cloneDetails.IsEqualObject(Details(event)));
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate")}), DetailRows(clone));
  // A detail removed from the clone stays with the event.
  CComQIPtr<IPersistentObjectSet> set(cloneDetails.p);
  CComPtr<IPersistentObject> first;
  ASSERT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
    first = member;
    return S_FALSE;
  }));
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(cloneDetails.p)->RemoveFromSet(first));
  EXPECT_EQ(QStringList(), DetailRows(clone));
  EXPECT_EQ(QStringList({QStringLiteral("1:Excavate")}), DetailRows(event));
}

TEST_F(Persistence, AFailedDetailSaveWritesNeitherTheEventNorAnyDetailAndHoldsNoLock) {
  long taken = 0;
  {
    CComPtr<IChangeEvent> other = NewEvent(50);
    taken = AddDetail(other, 50, "Existing");
    ASSERT_EQ(S_OK, Save(other)) << ErrorText();
  }
  CComPtr<IChangeEvent> event = NewEvent(41);
  AddDetail(event, 41, "First");
  // The second detail takes the key of a detail on file: its row cannot be
  // added, after the event's row and the first detail were written.
  CComPtr<IPersistentObject> clash = AddNew(Details(event), {{"ID", CComVariant(static_cast<LONG>(taken))},
                                                             {"ChangeEventID", CComVariant(static_cast<LONG>(41))}});
  EXPECT_TRUE(FAILED(Save(event)));
  EXPECT_NE(std::string::npos, ErrorText().find("Details were not saved")) << ErrorText();

  Loaded(41, E_FAIL);
  EXPECT_EQ(QStringList({QStringLiteral("1:Existing")}), DetailRows(Loaded(50)));
  // Neither the event's file nor the detail on file is left locked.
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"),
            peer.Ask(QStringLiteral("openprogid Brackwater.ChangeManagement.ChangeEventDetailDataSource ") + Folder()));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find %1").arg(taken)));
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("unlock")));
  // The event can be saved once the clash is gone.
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(Details(event).p)->RemoveFromSet(clash));
  EXPECT_EQ(S_OK, Save(event)) << ErrorText();
  EXPECT_EQ(QStringList({QStringLiteral("1:First")}), DetailRows(Loaded(41)));
}

// ---------------------------------------------------------------------------
// The locks of the child rows, taken again.

TEST_F(Persistence, AChildRowAnotherUserTookMeanwhileFailsTheRelock) {
  long detailId = 0;
  {
    CComPtr<IChangeEvent> event = NewEvent(43);
    detailId = AddDetail(event, 43, "Footings");
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  CComPtr<IChangeEvent> event = LoadedForWriting(43);
  EXPECT_EQ(E_POINTER, event->RelockContainedSets(nullptr));
  VARIANT_BOOL locked = VARIANT_FALSE;
  ASSERT_EQ(S_OK, event->RelockContainedSets(&locked)) << ErrorText();
  EXPECT_EQ(VARIANT_TRUE, locked);

  // The set's lock of the detail goes, and another user takes the row.
  CComPtr<ICEDetailMemoryContainer> details = Details(event);
  UnlockInSet(details, detailId);
  addontest::Peer peer;
  ASSERT_EQ(QStringLiteral("ok 0"),
            LockElsewhere(peer, "openprogid Brackwater.ChangeManagement.ChangeEventDetailDataSource", detailId));

  ASSERT_EQ(S_OK, event->RelockContainedSets(&locked)) << ErrorText();
  EXPECT_EQ(VARIANT_FALSE, locked);
  // Once the other user lets go, the row is taken again.
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("unlock")));
  CComPtr<IPersistentObject> detail;
  ASSERT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<IPersistentObjectSet>(details.p), [&](IPersistentObject* member) {
    detail = member;
    return S_FALSE;
  }));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->put_ReadOnly(VARIANT_FALSE));
  ASSERT_EQ(S_OK, event->RelockContainedSets(&locked));
  EXPECT_EQ(VARIANT_TRUE, locked);
}

// ---------------------------------------------------------------------------
// The job's contact list.

class JobContacts : public Persistence {
 protected:
  void SetUp() override {
    Persistence::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyJobContactList.so"))));
    // Job 1 is on file in the master file; job 5 is not.
    vyioDataFile master;
    ASSERT_EQ(vyioStatus::Success, master.OpenOrCreatePrenamed(QStringLiteral("QZM")));
    Job jobs(master, 0);
    jobs.Data().JID = 1;
    ASSERT_EQ(vyioStatus::Success, jobs.Insert(nullptr));
  }
  // The contact ids of the job's list, in line order, as the master file holds them.
  static QStringList ListOf(long job) {
    vyioDataFile master;
    EXPECT_EQ(vyioStatus::Success, master.OpenOrCreatePrenamed(QStringLiteral("QZM")));
    JobContact list(master, 0);
    list.Data().JCLJID = job;
    list.Data().JCLID = 0;
    QStringList ids;
    for (auto status = list.FetchGE(false); status == vyioStatus::Success && list.Data().JCLJID.Value() == job;
         status = list.FetchNext(false)) {
      ids << list.Data().JCLCNID.Value();
    }
    return ids;
  }
};

constexpr char kBoth[] =
    R"(<Contacts><ContactList><Contact Id="PM-7" Name="Site Manager"/><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";

TEST_F(JobContacts, TheSavedEventsContactsJoinItsJobsListOnceEach) {
  {
    CComPtr<IChangeEvent> event = NewEvent(41);
    ASSERT_EQ(S_OK, event->put_ToContact(Text(kOwner)));
    ASSERT_EQ(S_OK, event->put_FromContact(Text(kManager)));
    ASSERT_EQ(S_OK, event->put_CcContacts(Text(kBoth)));
    AddDetail(event, 41, "Footings");
    ASSERT_EQ(S_OK, Save(event)) << ErrorText();
  }
  EXPECT_EQ(QStringList(), ListOf(1));
  CComPtr<IChangeEvent> loaded = Loaded(41);
  ASSERT_EQ(S_OK, loaded->UpdateJobContactList()) << ErrorText();
  const QStringList listed = {QStringLiteral("OWNER-1"), QStringLiteral("PM-7")};
  EXPECT_EQ(listed, ListOf(1));
  ASSERT_EQ(S_OK, loaded->UpdateJobContactList()) << ErrorText();
  EXPECT_EQ(listed, ListOf(1));
}

TEST_F(JobContacts, AContactWithoutAnIdIsLeftOutAndNoContactsAskNothingOfTheList) {
  constexpr char kNoId[] =
      R"(<Contacts><ContactList><Contact Id="" Name="Nobody"/><Contact Id="PM-7" Name="Site Manager"/></ContactList></Contacts>)";
  struct Case {
    const char* what;
    long job;
    const char* misc;
    HRESULT result;
    const char* text;   // the error reported, or ""
    QStringList listed;  // job 1's list afterwards
  };
  const Case cases[] = {
      {"an id and none", 1, kNoId, S_OK, "", {QStringLiteral("PM-7")}},
      {"a job not on file, no contacts", 5, "", S_OK, "", {QStringLiteral("PM-7")}},
      {"a job not on file", 5, kNoId, E_FAIL,
       "CChangeEvent::AddContactsToJobContactCollection - Failed to add contacts to job contact list.",
       {QStringLiteral("PM-7")}},
      {"no job", 0, kNoId, E_INVALIDARG, "CChangeEvent::_CreateAndLoadJobObjectForJCL - Failed to create load job.",
       {QStringLiteral("PM-7")}},
  };
  long id = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CComPtr<IChangeEvent> event = NewEvent(++id);
    StoreValues(event, {{"QZJobID", CComVariant(static_cast<LONG>(c.job))}, {"MiscContact", CComVariant(Text(c.misc))}});
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.result, event->UpdateJobContactList());
    EXPECT_EQ(c.text, ErrorText());
    EXPECT_EQ(c.listed, ListOf(1));
  }
  EXPECT_EQ(E_POINTER, NewEvent(++id)->AddContactsToJobContactCollection(nullptr));
}

}  // namespace
}  // namespace changeeventtest
