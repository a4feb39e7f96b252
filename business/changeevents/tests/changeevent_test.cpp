// The change event as its callers reach it: made by the factory manager of a
// data folder with job-cost data, every property read and written through
// IChangeEvent under the object state and the pre-put checks, saved and read
// back through the change-event data source.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "business/changeevents/ChangeEvent.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/CostrailLookups.h"
#include "suite/dataaccess/vyStringCollection.h"

namespace changeeventtest {
namespace {

using ChangeEvent = ChangeEventFixture;

// What these tests expect when a check turns a call away, for a read the object's state forbids as
// well as for a put to something read-only.
constexpr HRESULT kRefused = E_FAIL;

// The implementation behind an interface pointer, through the class's CLSID.
CChangeEvent* Implementation(IUnknown* event) {
  // The query by CLSID adds no reference, so the pointer is borrowed: it must not be released, and
  // it lasts only as long as the caller's own reference to the event. The cast back from void*
  // holds because the query stores the class's own pointer.
  void* self = nullptr;
  EXPECT_EQ(S_OK, event->QueryInterface(CLSID_ChangeEvent, &self));
  return static_cast<CChangeEvent*>(self);
}

// Writes past the setters and their pre-put check, straight into the property; the `true` marks
// the value changed, so that a later Save writes it. The ASSERT leaves only this helper: the
// calling test runs on after a name that is not found.
void StoreDirect(IUnknown* event, const char* name, const CComVariant& value) {
  CDomainPropertyBase* property = Implementation(event)->GetDomainProperty(Text(name));
  ASSERT_NE(nullptr, property) << name;
  property->PutValue(value, true);
}

// Uses EXPECT and not ASSERT because ASSERT can only return from a void function. A failing getter
// is therefore recorded, and the text read so far is still returned for the caller's comparison.
QString Read(IChangeEvent* event, HRESULT (IChangeEvent::*get)(BSTR*)) {
  CComBSTR value;
  EXPECT_EQ(S_OK, (event->*get)(&value));
  return value.ToQString();
}

// One row drives a write and a read through member pointers. `name` serves both as the label of a
// failure and as the text that is written.
struct TextProperty {
  const char* name;
  HRESULT (IChangeEvent::*get)(BSTR*);
  HRESULT (IChangeEvent::*put)(BSTR);
};

// Each row's setter has to accept the property's own name as its value on a writable event, since
// the round-trip test writes just that. A property whose setter refuses free text does not fit in
// this table.
const TextProperty kTextProperties[] = {
    {"FormType", &IChangeEvent::get_FormType, &IChangeEvent::put_FormType},
    {"Description", &IChangeEvent::get_Description, &IChangeEvent::put_Description},
    {"Source", &IChangeEvent::get_Source, &IChangeEvent::put_Source},
    {"SourceNumber", &IChangeEvent::get_SourceNumber, &IChangeEvent::put_SourceNumber},
    {"ScheduleImpact", &IChangeEvent::get_ScheduleImpact, &IChangeEvent::put_ScheduleImpact},
    {"Scope", &IChangeEvent::get_Scope, &IChangeEvent::put_Scope},
    {"Reason", &IChangeEvent::get_Reason, &IChangeEvent::put_Reason},
    {"SpecSection", &IChangeEvent::get_SpecSection, &IChangeEvent::put_SpecSection},
    {"WorkOrder", &IChangeEvent::get_WorkOrder, &IChangeEvent::put_WorkOrder},
    {"MiscList", &IChangeEvent::get_MiscList, &IChangeEvent::put_MiscList},
    {"MiscText", &IChangeEvent::get_MiscText, &IChangeEvent::put_MiscText},
    {"JCJobID", &IChangeEvent::get_JCJobID, &IChangeEvent::put_JCJobID},
    {"NumberSortAs", &IChangeEvent::get_NumberSortAs, &IChangeEvent::put_NumberSortAs},
    {"EstimatePath", &IChangeEvent::get_EstimatePath, &IChangeEvent::put_EstimatePath},
    {"Notes", &IChangeEvent::get_Notes, &IChangeEvent::put_Notes},
};

TEST_F(ChangeEvent, IsMadeByTheFactoryManagerAndAnswersEveryGetterBeforeAnyLoad) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  ASSERT_TRUE(event);
  for (const TextProperty& p : kTextProperties) EXPECT_EQ(QString(), Read(event, p.get)) << p.name;
  // The out values start at something other than the expected answer (-1 against 0, CES_VOIDED
  // against CES_UNKNOWN), so a getter that returns S_OK without writing its result fails here.
  LONG id = -1;
  EXPECT_EQ(S_OK, event->get_ID(&id));
  EXPECT_EQ(0, id);
  EnumCEStatusType status = CES_VOIDED;
  EXPECT_EQ(S_OK, event->get_Status(&status));
  EXPECT_EQ(CES_UNKNOWN, status);
  EXPECT_EQ(E_POINTER, event->get_Description(nullptr));
}

TEST_F(ChangeEvent, PlainPropertiesAreWrittenAndReadThroughTheInterface) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  // Every property gets a different text, so a getter wired to a property written earlier in the
  // loop gives the wrong name and fails. The ASSERT stops at the first refused put, as the read
  // after it would mean nothing.
  for (const TextProperty& p : kTextProperties) {
    ASSERT_EQ(S_OK, (event.p->*p.put)(Text(p.name))) << p.name;
    EXPECT_EQ(QString::fromLatin1(p.name), Read(event, p.get)) << p.name;
  }
  // A DATE counts days, with the time as the fraction: the .5 is noon, and reading back 45000.5
  // shows that the time of day is kept as well as the day.
  EXPECT_EQ(S_OK, event->put_Date(45000.5));
  EXPECT_EQ(S_OK, event->put_MiscAmount(12.25));
  // The totals come from the totaller: a client cannot type them.
  EXPECT_EQ(E_FAIL, event->put_TotalPrice(99.5));
  EXPECT_EQ(S_OK, event->put_Internal(VARIANT_TRUE));
  EXPECT_EQ(S_OK, event->put_RFIID(17));
  DATE date = 0;
  double amount = 0, price = 0;
  VARIANT_BOOL internal = VARIANT_FALSE;
  LONG rfi = 0;
  EXPECT_EQ(S_OK, event->get_Date(&date));
  EXPECT_EQ(S_OK, event->get_MiscAmount(&amount));
  EXPECT_EQ(S_OK, event->get_TotalPrice(&price));
  EXPECT_EQ(S_OK, event->get_Internal(&internal));
  EXPECT_EQ(S_OK, event->get_RFIID(&rfi));
  EXPECT_DOUBLE_EQ(45000.5, date);
  EXPECT_DOUBLE_EQ(12.25, amount);
  // The refused 99.5 must leave no trace: the getter succeeds and the total still has its starting
  // value of zero.
  EXPECT_DOUBLE_EQ(0.0, price);
  EXPECT_EQ(VARIANT_TRUE, internal);
  EXPECT_EQ(17, rfi);
}

TEST_F(ChangeEvent, ValuesOnlyTheTransactionsAndTheNumberingWriteAreRefusedUnchanged) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  // Sequence is seeded with 4 because the property has no working setter. A value other than zero
  // tells "left unchanged" apart from "reset to the default" after the refused put of 9.
  PutDirect(event, {{"Sequence", CComVariant(static_cast<LONG>(4))}});
  EXPECT_EQ(E_NOTIMPL, event->put_Sequence(9));
  EXPECT_EQ(E_NOTIMPL, event->put_ActualRevenueStatus(CES_APPROVED_POSTED));
  EXPECT_EQ(E_NOTIMPL, event->put_EstimateTransactionsSent(3));
  LONG sequence = 0, sent = -1;
  EXPECT_EQ(S_OK, event->get_Sequence(&sequence));
  EXPECT_EQ(4, sequence);
  EXPECT_EQ(S_OK, event->get_EstimateTransactionsSent(&sent));
  EXPECT_EQ(0, sent);
  // This getter accepts a null out pointer and answers S_OK, unlike get_Description, which answers
  // E_POINTER.
  EXPECT_EQ(S_OK, event->get_EstimateTransactionsSent(nullptr));
}

TEST_F(ChangeEvent, APutThePrePutCheckRefusesLeavesTheValue) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  ASSERT_EQ(S_OK, event->put_Description(Text("before")));
  CComQIPtr<vyMiddleLayerBusiness::IObjectInfo> info(event.p);
  // Two separate locks are tried in turn: first the read-only flag of the whole object, then that
  // of the single property. The object's flag is cleared in between, so the second refusal can
  // come only from the property's own status.
  ASSERT_EQ(S_OK, info->put_ReadOnly(VARIANT_TRUE));
  EXPECT_EQ(kRefused, event->put_Description(Text("after")));
  EXPECT_EQ(QStringLiteral("before"), Read(event, &IChangeEvent::get_Description));
  ASSERT_EQ(S_OK, info->put_ReadOnly(VARIANT_FALSE));
  ASSERT_EQ(S_OK, Implementation(event)->UpdateReadOnlyStatus(Text("Description"), true));
  EXPECT_EQ(kRefused, event->put_Description(Text("after")));
  EXPECT_EQ(QStringLiteral("before"), Read(event, &IChangeEvent::get_Description));
}

TEST_F(ChangeEvent, TheObjectStateOpensTheContactsOnlyToTheFullObject) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  CChangeEvent* self = Implementation(event);
  CComBSTR notes;
  // The three masks open the event step by step. With the limited bit Notes is refused while
  // Description can be read; with the limited state Notes can be read but the child containers are
  // refused; with the full state Notes can be written too.
  self->SetAccessMask(kChangeEventLimitedBit);
  EXPECT_EQ(kRefused, event->get_Notes(&notes));
  EXPECT_EQ(S_OK, event->get_Description(&notes));
  self->SetAccessMask(kChangeEventLimitedState);
  EXPECT_EQ(S_OK, event->get_Notes(&notes));
  CComQIPtr<IChangeEventDetailAccess> access(event.p);
  // A non-null marker that is never dereferenced: the null check after the call proves that a
  // refused request clears the out pointer and does not leave the caller's old value in it.
  ICEDetailMemoryContainer* details = reinterpret_cast<ICEDetailMemoryContainer*>(1);
  EXPECT_EQ(E_FAIL, access->GetDetailContainer(&details));
  EXPECT_EQ(nullptr, details);
  IAddonMemoryContainer* addons = nullptr;
  EXPECT_EQ(E_FAIL, access->GetAddonContainer(&addons));
  // The event is still in the limited state here, so E_POINTER in place of E_FAIL shows that a
  // null out pointer is answered ahead of the state's refusal.
  EXPECT_EQ(E_POINTER, access->GetDetailContainer(nullptr));
  self->SetAccessMask(kChangeEventFullState);
  EXPECT_EQ(S_OK, event->get_Notes(&notes));
  EXPECT_EQ(S_OK, event->put_Notes(Text("open")));
}

TEST_F(ChangeEvent, TheFileLinksAreAStringCollection) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  CComPtr<vyComUtils::IStringCollection> links;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &links));
  long index = -1;
  ASSERT_EQ(S_OK, links->Add(Text("/plans/a.pdf"), &index));
  ASSERT_EQ(S_OK, event->put_FileLinks(links));
  // The getter hands out a counted reference, which this smart pointer releases. The test compares
  // the content by its count and does not require the same collection object back.
  CComPtr<vyComUtils::IStringCollection> read;
  ASSERT_EQ(S_OK, event->get_FileLinks(&read));
  ASSERT_TRUE(read);
  long count = 0;
  EXPECT_EQ(S_OK, read->get_Count(&count));
  EXPECT_EQ(1, count);
}

TEST_F(ChangeEvent, SavedPropertiesAreReadBackByANewEvent) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(event.p);
  // The id, job and status have setters with rules of their own: stored
  // here as a load would store them, marked changed.
  StoreDirect(event, "ID", CComVariant(static_cast<LONG>(7)));
  StoreDirect(event, "QZJobID", CComVariant(static_cast<LONG>(1)));
  StoreDirect(event, "Status", CComVariant(static_cast<LONG>(CES_PENDING_1)));
  ASSERT_EQ(S_OK, event->put_JCJobID(Text("J-100")));
  ASSERT_EQ(S_OK, event->put_Description(Text("Extra footing")));
  ASSERT_EQ(S_OK, event->put_MiscAmount(150.75));
  // The first save has to come before the notes are put; the second then writes them to the record
  // that already exists under ID 7.
  ASSERT_EQ(S_OK, persistent->Save()) << ErrorText();
  // Notes belong to a saved record.
  ASSERT_EQ(S_OK, event->put_Notes(Text("Seen on site")));
  ASSERT_EQ(S_OK, persistent->Save()) << ErrorText();

  // A second event is loaded by the stored ID, so the values compared below come from the data
  // source and not from the memory of the event that was saved.
  CComPtr<IChangeEvent> loaded = NewChangeEvent();
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(loaded.p)->Load(ObjectId(7)));
  LONG job = 0;
  EnumCEStatusType status = CES_UNKNOWN;
  double amount = 0;
  EXPECT_EQ(S_OK, loaded->get_QZJobID(&job));
  EXPECT_EQ(S_OK, loaded->get_Status(&status));
  EXPECT_EQ(S_OK, loaded->get_MiscAmount(&amount));
  EXPECT_EQ(1, job);
  EXPECT_EQ(CES_PENDING_1, status);
  EXPECT_DOUBLE_EQ(150.75, amount);
  EXPECT_EQ(QStringLiteral("J-100"), Read(loaded, &IChangeEvent::get_JCJobID));
  EXPECT_EQ(QStringLiteral("Extra footing"), Read(loaded, &IChangeEvent::get_Description));
  EXPECT_EQ(QStringLiteral("Seen on site"), Read(loaded, &IChangeEvent::get_Notes));
}

TEST_F(ChangeEvent, AnswersItsOwnClassIdWithoutAReferenceAndErrorInfoOnlyForIChangeEvent) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  // AddRef returns the count after adding, so one less is the count before the call: with one
  // holder it returns 2 and `before` is 1. The Release at once undoes the probe, which leaves the
  // query by CLSID as the only thing that could change the count.
  const ULONG before = event.p->AddRef() - 1;
  event.p->Release();
  void* self = nullptr;
  EXPECT_EQ(S_OK, event->QueryInterface(CLSID_ChangeEvent, &self));
  EXPECT_NE(nullptr, self);
  const ULONG after = event.p->AddRef() - 1;
  event.p->Release();
  EXPECT_EQ(before, after);
  CComQIPtr<ISupportErrorInfo> errors(event.p);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IChangeEvent>));
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyMiddleLayerBusiness::IPersistentObject>));
}

TEST_F(ChangeEvent, TheRestrictedModeLocksTheJobAndInAChangeOrderTheContract) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(event.p);
  // Reads the lock as a client sees it: GetProperty gives the read-only flag along with the value,
  // and the value is ignored here.
  const auto readOnly = [&](const char* name) {
    VARIANT_BOOL locked = VARIANT_FALSE;
    CComVariant value;
    EXPECT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value));
    return locked == VARIANT_TRUE;
  };
  // The mode is set first and then applied to the properties by DoRestrictedModeUpdate; the pair
  // is repeated for each mode.
  EXPECT_EQ(S_OK, event->SetRestricted(RM_RFI_RESTRICTED));
  EXPECT_EQ(S_OK, event->DoRestrictedModeUpdate());
  EXPECT_TRUE(readOnly("QZJobID"));
  // Contract has to be open at this point, or its lock further down would not show that the
  // change-order mode caused it.
  EXPECT_FALSE(readOnly("Contract"));
  EXPECT_EQ(S_OK, event->SetRestricted(RM_CHANGE_ORDER_RESTRICTED));
  EXPECT_EQ(S_OK, event->DoRestrictedModeUpdate());
  EXPECT_TRUE(readOnly("Contract"));
  EnumRestrictedModeType mode = RM_UNKNOWN;
  EXPECT_EQ(S_OK, event->GetRestricted(&mode));
  EXPECT_EQ(RM_CHANGE_ORDER_RESTRICTED, mode);
}

TEST_F(ChangeEvent, TheApprovalDateIsStoredEvenWhenTheCheckRefusesIt) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(event.p)->put_ReadOnly(VARIANT_TRUE));
  // Unlike a plain put, which returns the check's failure before it stores anything, this setter
  // answers S_OK on a read-only event and keeps the new date.
  EXPECT_EQ(S_OK, event->put_ProceedOrApprovalDate(45100));
  DATE date = 0;
  EXPECT_EQ(S_OK, event->get_ProceedOrApprovalDate(&date));
  EXPECT_DOUBLE_EQ(45100, date);
}

TEST_F(ChangeEvent, DetailDataMakesThePricingMethodReadOnly) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  CComQIPtr<IChangeEventDetailAccess> access(event.p);
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(event.p);
  VARIANT_BOOL locked = VARIANT_FALSE;
  CComVariant value;
  ASSERT_EQ(S_OK, access->DetailHasDataChanged(VARIANT_TRUE));
  ASSERT_EQ(S_OK, named->GetProperty(Text("PricingMethod"), &locked, &value));
  EXPECT_EQ(VARIANT_TRUE, locked);
  // The lock follows the flag in both directions: once the details report no data, the pricing
  // method can be changed again.
  ASSERT_EQ(S_OK, access->DetailHasDataChanged(VARIANT_FALSE));
  ASSERT_EQ(S_OK, named->GetProperty(Text("PricingMethod"), &locked, &value));
  EXPECT_EQ(VARIANT_FALSE, locked);
}

TEST_F(ChangeEvent, TakesAJobOrAnyOtherSharedObjectButNotNone) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  EXPECT_EQ(E_INVALIDARG, event->SetSharedObject(nullptr));
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<IUnknown> job;
  ASSERT_EQ(S_OK, factory->CreateObject(Costrail::CLSID_JCJob, IIDOf<Costrail::IJCJob>, reinterpret_cast<void**>(&job)));
  EXPECT_EQ(S_OK, event->SetSharedObject(job));
  // The factory manager stands for any object that is not a job: it is accepted with S_OK, and
  // only null is refused.
  EXPECT_EQ(S_OK, event->SetSharedObject(FactoryManager()));
}

TEST_F(ChangeEvent, NamesAreLookedUpInTheInterfacesInTableOrder) {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  ASSERT_EQ(S_OK, event->put_Description(Text("by name")));
  CComQIPtr<IDispatch> dispatch(event.p);
  const auto idOf = [&](const char16_t* name) {
    // GetIDsOfNames takes non-const strings, hence the cast; the literal itself must not be
    // written to.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    return id;
  };
  const DISPID description = idOf(u"Description");
  // A DISPID packs the interface's place in the table into the high 16 bits and the member's
  // number into the low 16. Description is member 6 of interface 1, so its id is 1 * 65536 + 6 =
  // 65542. Moving an interface within the table changes the ids of its members.
  EXPECT_EQ(1, description >> 16);  // IChangeEvent
  EXPECT_EQ(6, description & 0xFFFF);
  EXPECT_EQ(7, idOf(u"PutProperty") >> 16);  // INamedProperty
  EXPECT_EQ(10, idOf(u"Clone") >> 16);       // ISupportCloning
  DISPPARAMS none{};
  CComVariant result;
  ASSERT_EQ(S_OK, dispatch->Invoke(description, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
  EXPECT_EQ(QStringLiteral("by name"), CComBSTR(result.bstrVal).ToQString());
  // The id is put together by hand as interface 14, member 6 (14 * 65536 + 6 = 917510). It keeps
  // Description's member number, so the error shows that Invoke heeds the interface half and does
  // not fall back to IChangeEvent.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
            dispatch->Invoke(14 << 16 | 6, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
}

}  // namespace
}  // namespace changeeventtest
