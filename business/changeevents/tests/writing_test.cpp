// How a change event becomes writable: a new one at once; a saved one by
// locking its row, which a second user then cannot; a user without the
// approved-and-posted right not at all; a limited one never.
#include "changeeventfixture.h"
#include "childdoubles.h"
#include "dataaccess/tests/peerprocess.h"

#include "business/addons/IAddon.h"
#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEvent.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyFactoryManager.h"
#include "vyDataAccess.h"
#include "vycommon/status.h"

namespace changeeventtest {
namespace {

// A security manager that answers every right with one scripted answer.
class ScriptedSecurity : public CComObjectRootEx<CComSingleThreadModel>,
                         public IDispatchImpl<vyAuthInterfaces::ISecurity> {
 public:
  VY_COM_INTERFACES(ScriptedSecurity, VY_COM_ENTRY(vyAuthInterfaces::ISecurity),
                    VY_COM_ENTRY2(IDispatch, vyAuthInterfaces::ISecurity))
  HRESULT HasAccess(BSTR right, BSTR, VARIANT_BOOL* allowed) override {
    // Keeps the name of the right for the test to check; a second question overwrites the first.
    asked = CComBSTR(right).ToQString();
    *allowed = answer;
    return S_OK;
  }
  HRESULT get_UserName(BSTR* name) override {
    *name = SysAllocString(u"tester");
    return S_OK;
  }
  VARIANT_BOOL answer = VARIANT_FALSE;
  QString asked;
};

// What the change-event data source of a test answers when the event
// opens it to lock its row.
struct RowScript {
  HRESULT open = S_OK;
  VARIANT_BOOL found = VARIANT_TRUE;
  HRESULT lock = S_OK;
  // Not an answer but a record: the last mode put on the source, 0 if none was put since the
  // script was last replaced.
  long lockingMode = 0;
};

// One script for the whole process, because the event creates its data source through the class id
// and the test never holds a pointer to it. Its content lasts from one test to the next, so a test
// sets it before relying on it.
RowScript& Script() {
  static RowScript script;
  return script;
}

// A data source without a file. It reads Script() at the moment of each call, so a new script also
// changes what an already created source answers. An unexpected use of the E_NOTIMPL calls shows
// up as a failure.
class CScriptedRowSource : public CComObjectRootEx<CComSingleThreadModel>,
                           public IDispatchImpl<vyMiddleLayerDataAccess::IDataSource>,
                           public IDispatchImpl<vyMiddleLayerDataAccess::ISupportLocking> {
 public:
  VY_COM_INTERFACES(CScriptedRowSource, VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSource),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerDataAccess::IDataSource),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::ISupportLocking))
  static HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) {
    // ATL creates the object with a reference count of zero. The held pointer takes the first
    // reference, so a failed QueryInterface destroys the object on return, and a successful one
    // leaves the caller with the only reference.
    CComObject<CScriptedRowSource>* made = nullptr;
    const HRESULT hr = CComObject<CScriptedRowSource>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    CComPtr<IUnknown> held(made->GetUnknown());
    return held->QueryInterface(iid, out);
  }
  HRESULT Open() override { return Script().open; }
  HRESULT Close() override { return S_OK; }
  HRESULT FindRowEQ(VARIANT, VARIANT_BOOL* found) override {
    *found = Script().found;
    return S_OK;
  }
  HRESULT LockRow() override { return Script().lock; }
  HRESULT put_LockingMode(long mode) override {
    Script().lockingMode = mode;
    return S_OK;
  }
  // Not asked for by a lock.
  HRESULT AddNewRow() override { return E_NOTIMPL; }
  HRESULT SaveRow() override { return E_NOTIMPL; }
  HRESULT DeleteRow() override { return E_NOTIMPL; }
  HRESULT SetColumnValue(BSTR, VARIANT) override { return E_NOTIMPL; }
  HRESULT GetColumnValue(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Contains(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetTimestamps(VARIANT*) override { return E_NOTIMPL; }
  HRESULT Advise(vyMiddleLayerDataAccess::IDataSourceEvents*, long*) override { return E_NOTIMPL; }
  HRESULT UnAdvise(long) override { return E_NOTIMPL; }
  HRESULT IsOpened(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT RefreshCustomFields() override { return E_NOTIMPL; }
  HRESULT UnlockRow() override { return S_OK; }
  HRESULT IsLocked(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_LockingMode(long*) override { return E_NOTIMPL; }
};

// A value no answer has, to see that the status is left as it was.
constexpr auto kUnanswered = static_cast<QZChangeManagementObjectReadOnlyStatusEnum>(99);

// Tests of a saved event work on one row, id 31: SaveEvent writes it and lets its event go, Loaded
// reads it into a new object, and the test asks that object to become writable and checks the
// status and the read-only flag.
class Writing : public ChangeEventFixture {
 protected:
  // Asks for the class id as if it were an interface, which yields the C++ object itself and so
  // the members that IChangeEvent does not offer. The raw pointer is good only while the caller
  // holds the event.
  static CChangeEvent* Implementation(IUnknown* event) {
    void* self = nullptr;
    EXPECT_EQ(S_OK, event->QueryInterface(CLSID_ChangeEvent, &self));
    return static_cast<CChangeEvent*>(self);
  }
  // Puts the value straight into the named property, past the setters of IChangeEvent and their
  // rules.
  static void StoreDirect(IUnknown* event, const char* name, const CComVariant& value) {
    Implementation(event)->GetDomainProperty(Text(name))->PutValue(value, true);
  }
  // A change event saved with id 31 and the given status.
  void SaveEvent(EnumCEStatusType status = CES_PENDING_1) {
    // The event is released on return, so the test does not start with an object that holds the
    // row. An ASSERT that fails here ends only this helper; the calling test runs on.
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    StoreDirect(event, "ID", CComVariant(static_cast<LONG>(31)));
    StoreDirect(event, "QZJobID", CComVariant(static_cast<LONG>(1)));
    StoreDirect(event, "Status", CComVariant(static_cast<LONG>(status)));
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->Save()) << ErrorText();
  }
  // Gives a new object at each call, so two of them can compete for the same row.
  CComPtr<IChangeEvent> Loaded() {
    CComPtr<IChangeEvent> event = NewChangeEvent();
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->Load(ObjectId(31))) << ErrorText();
    return event;
  }
  static bool IsReadOnly(IUnknown* event) {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(event)->get_ReadOnly(&readOnly));
    return readOnly == VARIANT_TRUE;
  }
  // Asked to lock, the saved event answers that another user has it in use
  // and stays read-only.
  static void ExpectInUse(IChangeEvent* event) {
    QZChangeManagementObjectReadOnlyStatusEnum status = kUnanswered;
    // A refusal is not an error: the call returns S_OK and only the status tells why the event
    // stayed read-only.
    ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
    EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, status);
    EXPECT_TRUE(IsReadOnly(event));
    EXPECT_EQ(E_FAIL, event->put_Description(Text("refused")));
  }
};

TEST_F(Writing, ANewEventIsWritableAtOnce) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  // Made read-only first, so that the event is writable afterwards because of the call and not
  // from its creation.
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(event.p)->put_ReadOnly(VARIANT_TRUE));
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  EXPECT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_FALSE(IsReadOnly(event));
  EXPECT_EQ(S_OK, event->put_Description(Text("now writable")));
}

TEST_F(Writing, ASavedEventLocksItsRowAndKeepsTheLockWhenAskedAgain) {
  SaveEvent();
  CComPtr<IChangeEvent> event = Loaded();
  QZChangeManagementObjectReadOnlyStatusEnum status = kUnanswered;
  ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_EQ(S_OK, event->put_Description(Text("mine")));
  // A second call on an event that is already writable returns S_OK without writing a status, so
  // the sentinel survives. A caller must not read the status as a fresh answer in that case.
  status = kUnanswered;
  EXPECT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(kUnanswered, status);

  // Another process cannot lock the row while the event holds it.
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("openevents ") + Folder()));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 31")));
  EXPECT_NE(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
  // The lock lives as long as the event: letting the event go, with no save, frees the row for the
  // process that was just refused.
  event.Release();
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
}

TEST_F(Writing, ARowHeldByAnotherProcessLeavesTheEventReadOnlyUntilThatProcessEnds) {
  SaveEvent();
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("openevents ") + Folder()));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 31")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));

  CComPtr<IChangeEvent> event = Loaded();
  ExpectInUse(event);

  // The process ends without unlocking, and its lock goes with it. The check uses a newly loaded
  // event, not the refused one.
  peer.Kill();
  CComPtr<IChangeEvent> later = Loaded();
  QZChangeManagementObjectReadOnlyStatusEnum status = kUnanswered;
  ASSERT_EQ(S_OK, later->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_FALSE(IsReadOnly(later));
}

// To become writable an event must lock its children as well as its own row. The test saves an
// event with one addon and one detail, has another process hold the addon's row and then the
// detail's, and expects the same in-use answer for both.
TEST_F(Writing, AChildHeldByAnotherProcessLeavesTheEventReadOnlyThoughItsRowWasFree) {
  LONG addonId = 0;
  LONG detailId = 0;
  {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    StoreDirect(event, "ID", CComVariant(static_cast<LONG>(31)));
    StoreDirect(event, "QZJobID", CComVariant(static_cast<LONG>(1)));
    CComPtr<IAddonMemoryContainer> addons;
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event.p)->GetAddonContainer(&addons));
    ASSERT_EQ(S_OK, addons->SetCEID(31));
    CComPtr<IAddon> addon;
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    ASSERT_EQ(S_OK, factory->CreateObject(CLSID_Addon, IIDOf<IAddon>, reinterpret_cast<void**>(&addon)));
    ASSERT_EQ(S_OK, CComQIPtr<vyFactoryManager::IRequireFactoryManager>(addon.p)->SetFactoryManager(FactoryManager()));
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> member(addon.p);
    ASSERT_EQ(S_OK, member->New()) << ErrorText();
    long lockStatus = 0;
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::ISupportMemorySet>(addons.p)->AddObjectToSet(member, &lockStatus)) << ErrorText();
    ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT)) << ErrorText();
    ASSERT_EQ(S_OK, addon->put_Price(10.0));
    ASSERT_EQ(S_OK, addon->get_ID(&addonId));
    CComPtr<ICEDetailMemoryContainer> details;
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event.p)->GetDetailContainer(&details));
    ASSERT_EQ(S_OK, details->SetCEID(31));
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> detail;
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus, &detail));
    StoreValues(detail, {{"ChangeEventID", CComVariant(static_cast<LONG>(31))}});
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_ID(&detailId));
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->Save()) << ErrorText();
  }
  // Each entry pairs the command that opens a child's file with the id of the row to hold in it:
  // the short form for the addon, the form with a class name for the detail.
  const std::pair<const char*, LONG> held[] = {
      {"open", addonId}, {"openprogid Brackwater.ChangeManagement.ChangeEventDetailDataSource", detailId}};
  for (const auto& [open, id] : held) {
    SCOPED_TRACE(open);
    addontest::Peer peer;
    ASSERT_TRUE(peer.Started());
    ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QString::fromLatin1(open) + u' ' + Folder()));
    ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find %1").arg(id)));
    ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));

    ExpectInUse(Loaded());
    // The event's own row is not kept locked by an event that cannot be written.
    EXPECT_EQ(QStringLiteral("ok 0"), LockElsewhere("openevents", 31));
  }
}

TEST_F(Writing, TheAnswerOfTheRowLockGivesTheStatus) {
  // Two different codes must both count as held by another user: this one and the data layer's own
  // record-locked status, converted to an HRESULT. A different failure, such as E_FAIL, gives the
  // general read-only status instead.
  constexpr HRESULT kHeldElsewhere = static_cast<HRESULT>(0x80440338u);
  const HRESULT recordLocked = vyioStatus::ConvertToHRESULT(vyioStatus::RecordLocked);
  struct Case {
    const char* what;
    // The cases below fill the first three members, open, found and lock; lockingMode keeps its
    // default of 0.
    RowScript script;
    HRESULT result;
    QZChangeManagementObjectReadOnlyStatusEnum status;
    bool readOnly;
  } cases[] = {
      {"a free row", {S_OK, VARIANT_TRUE, S_OK}, S_OK, qzcorosNOT_READONLY, false},
      {"a row another user holds", {S_OK, VARIANT_TRUE, kHeldElsewhere}, S_OK, qzcorosREADONLY_RECORD_IN_USE, true},
      {"a record the data layer finds locked", {S_OK, VARIANT_TRUE, recordLocked}, S_OK, qzcorosREADONLY_RECORD_IN_USE,
       true},
      {"a lock that fails otherwise", {S_OK, VARIANT_TRUE, E_FAIL}, S_OK, qzcorosREADONLY_OTHER, true},
      {"a row that is gone", {S_OK, VARIANT_FALSE, S_OK}, E_FAIL, kUnanswered, true},
      {"a file that cannot be opened", {E_ACCESSDENIED, VARIANT_TRUE, S_OK}, E_ACCESSDENIED, kUnanswered, true},
  };
  SaveEvent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded before the override is in place, so the load reads the real file and only the lock
    // meets the scripted source. The override ends with the round, before the next event is
    // loaded.
    CComPtr<IChangeEvent> event = Loaded();
    ClassOverride scripted(CLSID_ChangeEventDataSource, &CScriptedRowSource::CreateInstance);
    Script() = c.script;
    QZChangeManagementObjectReadOnlyStatusEnum status = kUnanswered;
    // A row that is gone shows the split: Open gives S_OK, found is false, and the call returns
    // E_FAIL with the status still 99. A refused lock instead returns S_OK and puts the reason in
    // the status.
    EXPECT_EQ(c.result, event->EnableObjectForWrites(VARIANT_TRUE, &status));
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.readOnly, IsReadOnly(event));
    // Only a lock that holds keeps its row locked for the event's saves.
    EXPECT_EQ(c.readOnly ? 0 : 1, Script().lockingMode);
    // A refusal keeps nothing that would pass for a lock on the next call.
    Script() = RowScript{};
    status = kUnanswered;
    // The default script describes a free row. The five refused events now lock it, while the
    // event from the free-row case is already writable.
    EXPECT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status));
    EXPECT_FALSE(IsReadOnly(event));
    // After the free-row case the second call leaves the status unanswered, so a fresh status and
    // lock are expected only after a refusal.
    if (c.readOnly) {
      EXPECT_EQ(qzcorosNOT_READONLY, status);
      EXPECT_EQ(1, Script().lockingMode);
    }
  }
}

TEST_F(Writing, AnEventWhoseRowIsGoneStaysReadOnlyAndLocksOnTheNextTry) {
  SaveEvent();
  CComPtr<IChangeEvent> event = Loaded();
  // Changes the id in memory only. SaveEvent wrote row 31 and no row 99, so the lock finds nothing
  // and the call fails.
  StoreDirect(event, "ID", CComVariant(static_cast<LONG>(99)));
  QZChangeManagementObjectReadOnlyStatusEnum status = kUnanswered;
  EXPECT_EQ(E_FAIL, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_TRUE(IsReadOnly(event));
  StoreDirect(event, "ID", CComVariant(static_cast<LONG>(31)));
  ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
}

TEST_F(Writing, WithoutLockingASavedEventOnlyBecomesWritable) {
  SaveEvent();
  CComPtr<IChangeEvent> first = Loaded();
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, first->EnableObjectForWrites(VARIANT_FALSE, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  // The first event is still alive and writable here. That the second one can lock row 31 proves
  // that the first took no lock, so writing without locking does not keep other writers out.
  CComPtr<IChangeEvent> second = Loaded();
  ASSERT_EQ(S_OK, second->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
}

TEST_F(Writing, AnApprovedAndPostedEventNeedsTheRight) {
  SaveEvent(CES_APPROVED_POSTED);
  CComPtr<IChangeEvent> event = Loaded();
  CComObject<ScriptedSecurity>* security = nullptr;
  ASSERT_EQ(S_OK, CComObject<ScriptedSecurity>::CreateInstance(&security));
  CComPtr<vyAuthInterfaces::ISecurity> held(security);
  ASSERT_EQ(S_OK, CComQIPtr<vyAuthInterfaces::IRequireSecurity>(event.p)->SetSecurityManager(held));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(event.p)->put_ReadOnly(VARIANT_TRUE));
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(qzcorosREADONLY_FUNCTION_SECURITY, status);
  // The number is that of kChangeRequestToApprovedTask in the change order's header.
  EXPECT_EQ(QStringLiteral("QZ:15206"), security->asked);
  EXPECT_TRUE(IsReadOnly(event));
  // The right is asked for again at the next call: the earlier refusal is not remembered, and the
  // same event becomes writable.
  security->answer = VARIANT_TRUE;
  ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_FALSE(IsReadOnly(event));
}

TEST_F(Writing, ALimitedEventOrNoAnswerPointerIsRefused) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  EXPECT_EQ(E_POINTER, event->EnableObjectForWrites(VARIANT_TRUE, nullptr));
  Implementation(event)->SetAccessMask(kChangeEventLimitedState);
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  // Unlike a missing right or a held row, a limited event is a failure of the call itself, with
  // the reason in the error text and not in the status.
  EXPECT_EQ(E_FAIL, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(QStringLiteral("CChangeEvent::EnableObjectForWrites - Limited change event objects can not be RDWR."),
            QString::fromStdString(ErrorText()));
}

TEST_F(Writing, MakingTheEventReadOnlyLocksEveryProperty) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  ASSERT_EQ(S_OK, Implementation(event)->_SetObjectandPropertiesReadOnly());
  EXPECT_TRUE(IsReadOnly(event));
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(event.p);
  for (const char* name : {"Description", "Notes", "ChangeOrderNumber", "ID"}) {
    // Starts unlocked, so GetProperty has to report the lock for the check to pass.
    VARIANT_BOOL locked = VARIANT_FALSE;
    CComVariant value;
    ASSERT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
    EXPECT_EQ(VARIANT_TRUE, locked) << name;
  }
  EXPECT_EQ(E_POINTER, event->PrefillContract(nullptr));
}

}  // namespace
}  // namespace changeeventtest
