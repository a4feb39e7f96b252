// A second user who saves change events, in a process of its own, for the
// numbering tests across processes.  Its arguments: the data folder, the
// job, the first record id and how many change events to save.  Each event
// is made new and writable, given its id and the job, which proposes the job's next
// number, and saved.  It prints "ok" when every save succeeded, else "failed <hresult>".
//
// The registry and module paths come from the environment of the test that
// starts it, whose registrations it uses.

#include "business/IChangeEvent.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "peersession.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vyDataAccess.h"

namespace {

class NumberPeer {
 public:
  HRESULT Connect(const QString& folder) { return peersession::Connect(folder, connection_, manager_); }

  HRESULT SaveOne(LONG id, LONG job) {
    CComQIPtr<IObjectFactory> factory(manager_.p);
    CComPtr<IChangeEvent> event;
    HRESULT hr = factory->CreateObject(CLSID_ChangeEvent, IIDOf<IChangeEvent>, reinterpret_cast<void**>(&event));
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(event.p);
    if (SUCCEEDED(hr)) hr = needs->SetFactoryManager(manager_);
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(event.p);
    if (SUCCEEDED(hr)) hr = persistent->New();
    // A new event is read-only until it is made writable.
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    if (SUCCEEDED(hr)) hr = event->EnableObjectForWrites(VARIANT_TRUE, &status);
    // A new job proposes the job's next number.
    if (SUCCEEDED(hr)) hr = event->put_ID(id);
    if (SUCCEEDED(hr)) hr = event->put_QZJobID(job);
    if (SUCCEEDED(hr)) hr = persistent->Save();
    return hr;
  }

  void Release() {
    manager_.Release();
    connection_.Release();
  }

 private:
  CComPtr<IDataConnection> connection_;
  CComPtr<IFactoryManager> manager_;
};

}  // namespace

int main(int argc, char** argv) {
  return peersession::Main(argc, argv, 4, "changeevent_numberpeer <folder> <job> <first id> <count>",
                           [](const QStringList& args) {
                             NumberPeer peer;
                             HRESULT hr = peer.Connect(args[1]);
                             const LONG job = args[2].toLong();
                             const LONG first = args[3].toLong();
                             for (LONG i = 0; SUCCEEDED(hr) && i < args[4].toLong(); ++i) hr = peer.SaveOne(first + i, job);
                             peer.Release();
                             return hr;
                           });
}
