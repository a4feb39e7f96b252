// The claim of a job's numbers when a set writes its change events: the
// set's members of one job share one claim while the set writes them, and
// the claim ends with the write, so that the next user of the job (here a
// second process) can number and save its own change event.
#include "changeeventfixture.h"

#include "business/IChangeEventMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/testenv.h"
#include "vyDataAccess.h"

#include <QDir>
#include <QProcess>

#include <set>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;

class EventSetClaim : public ChangeEventFixture {
 protected:
  // A set in locking mode 1, as a writable change order holds it.
  CComPtr<IChangeEventMemoryContainer> NewLockingSet() {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<IChangeEventMemoryContainer> made;
    EXPECT_EQ(S_OK, factory->CreateObject(CLSID_ChangeEventMemoryContainer, IIDOf<IChangeEventMemoryContainer>,
                                          reinterpret_cast<void**>(&made)));
    EXPECT_EQ(S_OK, CComQIPtr<vyFactoryManager::IRequireFactoryManager>(made.p)->SetFactoryManager(FactoryManager()));
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(made.p)->Initialize(1));
    return made;
  }
  // A new change event of the set, numbered by its job.
  static void AddNew(IChangeEventMemoryContainer* set, long id, long job) {
    long lockStatus = 1;
    CComPtr<IPersistentObject> member;
    ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set)->AddToSet(CComVariant(), &lockStatus, &member)) << ErrorText();
    CComQIPtr<IChangeEvent> event(member.p);
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
    ASSERT_EQ(S_OK, event->put_ID(id)) << ErrorText();
    ASSERT_EQ(S_OK, event->put_QZJobID(job)) << ErrorText();
  }
  static std::set<QString> NumbersOf(IChangeEventMemoryContainer* set) {
    std::set<QString> numbers;
    EXPECT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet>(set),
                                              [&](IPersistentObject* member) {
                                                CComBSTR number;
                                                (void)CComQIPtr<IChangeEvent>(member)->get_Number(&number);
                                                numbers.insert(number.ToQString());
                                                return S_OK;
                                              }));
    return numbers;
  }
  // A second user who saves one change event of the job.
  QString PeerSaves(long job, long id) {
    QProcess peer;
    peer.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("changeevent_numberpeer")),
               {Folder(), QString::number(job), QString::number(id), QStringLiteral("1")});
    if (!peer.waitForStarted(10000) || !peer.waitForFinished(120000)) return QStringLiteral("no answer");
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed() + QString::fromUtf8(peer.readAllStandardError());
  }
};

TEST_F(EventSetClaim, NewEventsOfOneJobAreWrittenTogetherUnderDistinctNumbers) {
  CComPtr<IChangeEventMemoryContainer> set = NewLockingSet();
  AddNew(set, 71, 1);
  AddNew(set, 72, 1);
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set.p)->UpdateSet()) << ErrorText();
  EXPECT_EQ(2u, NumbersOf(set).size());
}

TEST_F(EventSetClaim, TheClaimEndsWithTheWriteSoAnotherUserCanSaveInTheJob) {
  CComPtr<IChangeEventMemoryContainer> set = NewLockingSet();
  AddNew(set, 73, 1);
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set.p)->UpdateSet()) << ErrorText();
  // The set still holds its written event.
  EXPECT_EQ(QStringLiteral("ok"), PeerSaves(1, 900));
}

TEST_F(EventSetClaim, TheClaimEndsWhenTheWriteFails) {
  CComPtr<IChangeEventMemoryContainer> set = NewLockingSet();
  // A record id that a saved event has already: its row cannot be added
  // and the whole write is rolled back.
  CComPtr<IChangeEvent> saved = NewWritableChangeEvent();
  StoreValues(saved, {{"ID", CComVariant(static_cast<LONG>(74))}, {"QZJobID", CComVariant(static_cast<LONG>(3))}});
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(saved.p)->Save()) << ErrorText();
  AddNew(set, 74, 1);
  EXPECT_TRUE(FAILED(CComQIPtr<ISupportMemorySet>(set.p)->UpdateSet()));
  EXPECT_EQ(QStringLiteral("ok"), PeerSaves(1, 901));
}

}  // namespace
}  // namespace changeeventtest
