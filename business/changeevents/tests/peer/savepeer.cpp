// A user who saves whole change events, in a process of its own, for the
// crash-safety tests: each event of job 1 gets a description, a contact,
// 20 details and an amount add-on whose cost goes to job costing as a
// pending estimate, through job-cost and contract transaction managers the
// peer makes itself.  Its arguments: the data folder and how many events
// to save (0: until it is killed).  It prints "ready" once connected,
// "saved <id>" after each save, and at the end "ok" or "failed <hresult>".
//
// The registry and module paths come from the environment of the test that
// starts it, whose registrations it uses.

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEvent.h"
#include "business/addons/IAddon.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "peersession.h"
#include "savepeerevent.h"
#include "suite/Costledge.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vyDataAccess.h"

#include <cstdio>

namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;

CComBSTR Text(const char* text) { return CComBSTR(QString::fromUtf8(text)); }

class SavePeer {
 public:
  HRESULT Connect(const QString& folder) {
    HRESULT hr = peersession::Connect(folder, connection_, manager_);
    // The caller's own transaction managers, made outside the factory.
    if (SUCCEEDED(hr)) hr = MakeManager(Costledge::CLSID_JCTransactionManager, jobCost_);
    if (SUCCEEDED(hr)) hr = MakeManager(Costledge::CLSID_CNTransactionManager, contracts_);
    return hr;
  }

  HRESULT SaveOne() {
    CComPtr<IChangeEvent> event;
    HRESULT hr = NewEvent(event);
    if (SUCCEEDED(hr)) hr = event->put_QZJobID(savepeer::kJob);
    if (SUCCEEDED(hr)) hr = event->put_Description(Text(savepeer::kDescription));
    if (SUCCEEDED(hr)) hr = event->put_ToContact(Text(savepeer::kContact));
    if (SUCCEEDED(hr)) hr = AddChildren(event);
    if (SUCCEEDED(hr)) hr = event->SetTransactionManagers(jobCost_, contracts_);
    if (SUCCEEDED(hr)) hr = event->ProposeEstimateStatus(CEES_PENDING);
    if (SUCCEEDED(hr)) hr = event->ProposeEstimateSendDate(savepeer::kSendDate, CComVariant(true));
    LONG id = 0;
    if (SUCCEEDED(hr)) hr = event->get_ID(&id);
    if (SUCCEEDED(hr)) hr = CComQIPtr<IPersistentObject>(event.p)->Save();
    if (SUCCEEDED(hr)) {
      std::printf("saved %ld\n", static_cast<long>(id));
      std::fflush(stdout);
    }
    return hr;
  }

  void Release() {
    jobCost_.Release();
    contracts_.Release();
    manager_.Release();
    connection_.Release();
  }

 private:
  HRESULT MakeManager(const CLSID& clsid, CComPtr<IUnknown>& made) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &made);
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(made.p);
    if (SUCCEEDED(hr)) hr = needs ? needs->put_DataConnection(connection_) : E_NOINTERFACE;
    return hr;
  }

  HRESULT NewEvent(CComPtr<IChangeEvent>& event) {
    CComQIPtr<IObjectFactory> factory(manager_.p);
    HRESULT hr = factory->CreateObject(CLSID_ChangeEvent, IIDOf<IChangeEvent>, reinterpret_cast<void**>(&event));
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(event.p);
    if (SUCCEEDED(hr)) hr = needs->SetFactoryManager(manager_);
    if (SUCCEEDED(hr)) hr = CComQIPtr<IPersistentObject>(event.p)->New();
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    if (SUCCEEDED(hr)) hr = event->EnableObjectForWrites(VARIANT_TRUE, &status);
    return hr;
  }

  static HRESULT AddToSet(IUnknown* set, CComPtr<IPersistentObject>& member) {
    long lockStatus = 0;
    return CComQIPtr<ISupportMemorySet>(set)->AddToSet(CComVariant(), &lockStatus, &member);
  }

  static HRESULT AddChildren(IChangeEvent* event) {
    CComQIPtr<IChangeEventDetailAccess> access(event);
    CComPtr<ICEDetailMemoryContainer> details;
    CComPtr<IAddonMemoryContainer> addons;
    HRESULT hr = access->GetDetailContainer(&details);
    if (SUCCEEDED(hr)) hr = access->GetAddonContainer(&addons);
    for (int i = 0; SUCCEEDED(hr) && i < savepeer::kDetails; ++i) {
      CComPtr<IPersistentObject> detail;
      hr = AddToSet(details, detail);
    }
    CComPtr<IPersistentObject> member;
    if (SUCCEEDED(hr)) hr = AddToSet(addons, member);
    CComQIPtr<IAddon> addon(member.p);
    if (SUCCEEDED(hr)) hr = addon ? addon->put_AddonType(AT_AMOUNT) : E_NOINTERFACE;
    if (SUCCEEDED(hr)) hr = addon->put_Description(Text("Markup"));
    if (SUCCEEDED(hr)) hr = addon->put_CostCode(Text(savepeer::kCostCode));
    if (SUCCEEDED(hr)) hr = addon->put_Price(savepeer::kPrice);
    if (SUCCEEDED(hr)) hr = addon->put_CostAmount(savepeer::kCost);
    return hr;
  }

  CComPtr<IDataConnection> connection_;
  CComPtr<IFactoryManager> manager_;
  CComPtr<IUnknown> jobCost_;
  CComPtr<IUnknown> contracts_;
};

}  // namespace

int main(int argc, char** argv) {
  return peersession::Main(argc, argv, 2, "changeevent_savepeer <folder> <count, 0 for no end>",
                           [](const QStringList& args) {
                             SavePeer peer;
                             HRESULT hr = peer.Connect(args[1]);
                             if (SUCCEEDED(hr)) std::puts("ready");
                             std::fflush(stdout);
                             const long count = args[2].toLong();
                             for (long i = 0; SUCCEEDED(hr) && (count == 0 || i < count); ++i) hr = peer.SaveOne();
                             peer.Release();
                             return hr;
                           });
}
