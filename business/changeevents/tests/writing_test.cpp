// How a change event becomes writable: a new one at once; a saved one by
// locking its row, which a second user then cannot; a user without the
// approved-and-posted right not at all; a limited one never.
#include "changeeventfixture.h"
#include "childdoubles.h"
#include "dataaccess/tests/peerprocess.h"

#include "business/addons/IAddon.h"
#include "business/changeevents/ChangeEvent.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyFactoryManager.h"

namespace changeeventtest {
namespace {

// A security manager that answers every right with one scripted answer.
class ScriptedSecurity : public CComObjectRootEx<CComSingleThreadModel>,
                         public IDispatchImpl<vyAuthInterfaces::ISecurity> {
 public:
  VY_COM_INTERFACES(ScriptedSecurity, VY_COM_ENTRY(vyAuthInterfaces::ISecurity),
                    VY_COM_ENTRY2(IDispatch, vyAuthInterfaces::ISecurity))
  HRESULT HasAccess(BSTR right, BSTR, VARIANT_BOOL* allowed) override {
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

// A value no answer has, to see that the status is left as it was.
constexpr auto kUnanswered = static_cast<QZChangeManagementObjectReadOnlyStatusEnum>(99);

class Writing : public ChangeEventFixture {
 protected:
  static CChangeEvent* Implementation(IUnknown* event) {
    void* self = nullptr;
    EXPECT_EQ(S_OK, event->QueryInterface(CLSID_ChangeEvent, &self));
    return static_cast<CChangeEvent*>(self);
  }
  static void StoreDirect(IUnknown* event, const char* name, const CComVariant& value) {
    Implementation(event)->GetDomainProperty(Text(name))->PutValue(value, true);
  }
  // A change event saved with id 31 and the given status.
  void SaveEvent(EnumCEStatusType status = CES_PENDING_1) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    StoreDirect(event, "ID", CComVariant(static_cast<LONG>(31)));
    StoreDirect(event, "QZJobID", CComVariant(static_cast<LONG>(1)));
    StoreDirect(event, "Status", CComVariant(static_cast<LONG>(status)));
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->Save()) << ErrorText();
  }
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
};

TEST_F(Writing, ANewEventIsWritableAtOnce) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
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
  status = kUnanswered;
  EXPECT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(kUnanswered, status);

  // Another process cannot lock the row while the event holds it.
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("openevents ") + Folder()));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 31")));
  EXPECT_NE(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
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
  QZChangeManagementObjectReadOnlyStatusEnum status = kUnanswered;
  ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
  EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, status);
  EXPECT_TRUE(IsReadOnly(event));
  EXPECT_EQ(E_FAIL, event->put_Description(Text("refused")));

  peer.Kill();
  CComPtr<IChangeEvent> later = Loaded();
  ASSERT_EQ(S_OK, later->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_FALSE(IsReadOnly(later));
}

TEST_F(Writing, AChildHeldByAnotherProcessLeavesTheEventReadOnlyThoughItsRowWasFree) {
  LONG addonId = 0;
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
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->Save()) << ErrorText();
  }
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("open ") + Folder()));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find %1").arg(addonId)));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));

  CComPtr<IChangeEvent> event = Loaded();
  QZChangeManagementObjectReadOnlyStatusEnum status = kUnanswered;
  ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
  EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, status);
  EXPECT_TRUE(IsReadOnly(event));
  // The event's own row is not kept locked by an event that cannot be written.
  addontest::Peer second;
  ASSERT_TRUE(second.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), second.Ask(QStringLiteral("openevents ") + Folder()));
  ASSERT_EQ(QStringLiteral("ok 0 1"), second.Ask(QStringLiteral("find 31")));
  EXPECT_EQ(QStringLiteral("ok 0"), second.Ask(QStringLiteral("lock")));
}

TEST_F(Writing, AnEventWhoseRowIsGoneStaysReadOnlyAndLocksOnTheNextTry) {
  SaveEvent();
  CComPtr<IChangeEvent> event = Loaded();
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
  EXPECT_EQ(QStringLiteral("QZ:15206"), security->asked);
  EXPECT_TRUE(IsReadOnly(event));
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
    VARIANT_BOOL locked = VARIANT_FALSE;
    CComVariant value;
    ASSERT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
    EXPECT_EQ(VARIANT_TRUE, locked) << name;
  }
  EXPECT_EQ(E_POINTER, event->PrefillContract(nullptr));
}

}  // namespace
}  // namespace changeeventtest
