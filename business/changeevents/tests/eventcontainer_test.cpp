// The saved change events as a set: the container walks the rows of the
// change-event file and hands out each as a change event of its own, finds
// one by its id, and its iterator is made only by the container.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "business/Alterwise_i.h"
#include "business/changeevents/SetWalk.h"
#include "com/bstr.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"

#include <QStringList>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using vyMiddleLayerBusiness::IPersistentObjectSet;

// The status FindObject hands out beside its HRESULT; S_OK alone does not say that the object was
// found, so the test checks both.
constexpr long kFound = vyMiddleLayerBusiness::POS_FOUND;

// Each test first writes its rows with SaveEvent and only then asks Container() for a set over
// them. Both go through the fixture's factory manager.
class EventContainer : public ChildDoublesFixture {
 protected:
  // The id is given rather than drawn, so that a test can look the event up again. A failed ASSERT
  // leaves only this helper: the test is marked failed but runs on.
  void SaveEvent(long id, const char* description) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    StoreValues(event, {{"ID", CComVariant(static_cast<LONG>(id))},
                        {"QZJobID", CComVariant(static_cast<LONG>(1))},
                        {"Description", CComVariant(Text(description))}});
    // The temporary interface pointer lives until the end of the full expression, so it still
    // holds the object while Save runs.
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  }
  // May return null when the factory makes nothing, which is why callers assert the result first.
  // The checks here are EXPECTs because ASSERT cannot be used in a function that returns a value.
  CComPtr<IPersistentObjectSet> Container() {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<IPersistentObjectSet> set;
    EXPECT_EQ(S_OK, factory->CreateObject(CLSID_ChangeEventContainer, IIDOf<IPersistentObjectSet>,
                                          reinterpret_cast<void**>(&set)));
    if (set) {
      EXPECT_EQ(S_OK, CComQIPtr<vyFactoryManager::IRequireFactoryManager>(set.p)->SetFactoryManager(FactoryManager()));
    }
    return set;
  }
  // Change events are found by id once the set runs by "ID".
  static void SortById(IPersistentObjectSet* set) {
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(set);
    ASSERT_TRUE(sorting);
    CComPtr<vyComUtils::IStringCollection> byId;
    ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &byId));
    long index = -1;
    ASSERT_EQ(S_OK, byId->Add(CComBSTR(u"ID"), &index));
    ASSERT_EQ(S_OK, sorting->put_Sort(byId));
  }
  // "<id>:<description>" of a change event.
  static QString Row(IUnknown* member) {
    // Accepts whatever interface the caller holds and asks it for IChangeEvent. An object without
    // one gives a marker text, which then shows up in the failed comparison.
    CComQIPtr<IChangeEvent> event(member);
    if (!event) return QStringLiteral("<no change event>");
    LONG id = 0;
    CComBSTR description;
    EXPECT_EQ(S_OK, event->get_ID(&id));
    EXPECT_EQ(S_OK, event->get_Description(&description));
    // Id 71 with "Lobby rework" gives "71:Lobby rework". The id goes in first and is digits only,
    // so it cannot bring in a second %2.
    return QStringLiteral("%1:%2").arg(id).arg(description.ToQString());
  }
};

TEST_F(EventContainer, WalksTheSavedEventsAndFindsOneById) {
  SaveEvent(71, "Lobby rework");
  SaveEvent(72, "Roof drains");
  CComPtr<IPersistentObjectSet> set = Container();
  ASSERT_TRUE(set);
  QStringList rows;
  ASSERT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
    rows << Row(member);
    return S_OK;
  })) << ErrorText();
  // The test claims nothing about the order of the walk, so the rows are put in text order before
  // they are compared.
  rows.sort();
  EXPECT_EQ(QStringList({QStringLiteral("71:Lobby rework"), QStringLiteral("72:Roof drains")}), rows);
  // A member is a whole change event, read-only until made writable.
  SortById(set);
  long status = -1;
  CComPtr<IPersistentObject> found;
  ASSERT_EQ(S_OK, set->FindObject(ObjectId(72), &status, &found)) << ErrorText();
  ASSERT_EQ(kFound, status);
  EXPECT_EQ(QStringLiteral("72:Roof drains"), Row(found));
  CComQIPtr<IChangeEvent> event(found.p);
  // The same setter is refused here and accepted below; what lies between is the
  // EnableObjectForWrites call.
  EXPECT_EQ(E_FAIL, event->put_Description(Text("refused")));
  // Starts as a read-only status, so qzcorosNOT_READONLY below must have been written by the call.
  QZChangeManagementObjectReadOnlyStatusEnum writable = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &writable)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, writable);
  // Only the setter's answer is tested. The event is not saved afterwards, so the new description
  // stays in memory.
  EXPECT_EQ(S_OK, event->put_Description(Text("Roof drains and gutters")));
}

TEST_F(EventContainer, OffersErrorInfoForItsOwnInterfaceAndItsIteratorOnlyThroughIt) {
  SaveEvent(73, "Stair nosings");
  CComPtr<IPersistentObjectSet> set = Container();
  ASSERT_TRUE(set);
  CComQIPtr<ISupportErrorInfo> errors(set.p);
  ASSERT_TRUE(errors);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IChangeEventContainer>));
  // S_FALSE is a success code too, so a SUCCEEDED test could not tell yes from no; the exact value
  // has to be compared.
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<IPersistentObjectSet>));
  long status = -1;
  CComPtr<IPersistentObjectIterator> at;
  ASSERT_EQ(S_OK, set->Begin(&status, &at)) << ErrorText();
  CComQIPtr<ISupportErrorInfo> iteratorErrors(at.p);
  ASSERT_TRUE(iteratorErrors);
  EXPECT_EQ(S_OK, iteratorErrors->InterfaceSupportsErrorInfo(IIDOf<IPersistentObjectIterator>));
  EXPECT_EQ(S_FALSE, iteratorErrors->InterfaceSupportsErrorInfo(IIDOf<IChangeEventContainer>));
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<IPersistentObjectIterator> made;
  // The factory that made the container refuses the iterator's class, so Begin is the way to an
  // iterator here.
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
            factory->CreateObject(CLSID_ChangeEventIterator, IIDOf<IPersistentObjectIterator>,
                                  reinterpret_cast<void**>(&made)));
}

}  // namespace
}  // namespace changeeventtest
