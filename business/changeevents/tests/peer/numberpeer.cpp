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
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vyDataAccess.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

class NumberPeer {
 public:
  HRESULT Connect(const QString& folder) {
    vyPath::SetDataFolder(folder);
    HRESULT hr = CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_);
    if (SUCCEEDED(hr)) hr = connection_->Connect(CComBSTR(folder));
    if (SUCCEEDED(hr)) hr = CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &manager_);
    CComPtr<IObjectInitializer> initializer;
    if (SUCCEEDED(hr)) hr = CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer);
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(initializer.p);
    if (SUCCEEDED(hr)) hr = needs ? needs->put_DataConnection(connection_) : E_NOINTERFACE;
    if (SUCCEEDED(hr)) hr = manager_->AddInitializer(CComBSTR(QStringLiteral("ObjInitializer")), initializer);
    // Every object opens its files in one transaction group, as a task of the suite sets it up.
    CComPtr<IObjectInitializer> group;
    if (SUCCEEDED(hr)) hr = CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL, &group);
    if (SUCCEEDED(hr)) hr = manager_->AddInitializer(CComBSTR(QStringLiteral("TransactionGroupInitializer")), group);
    return hr;
  }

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
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) {
    std::fputs("usage: changeevent_numberpeer <folder> <job> <first id> <count>\n", stderr);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  HRESULT hr = S_OK;
  {
    NumberPeer peer;
    hr = peer.Connect(args[1]);
    const LONG job = args[2].toLong();
    const LONG first = args[3].toLong();
    for (LONG i = 0; SUCCEEDED(hr) && i < args[4].toLong(); ++i) hr = peer.SaveOne(first + i, job);
    peer.Release();
  }
  if (FAILED(hr)) {
    CComPtr<IErrorInfo> info;
    CComBSTR text;
    if (GetErrorInfo(0, &info) == S_OK && info) (void)info->GetDescription(&text);
    std::fprintf(stderr, "%s\n", text.ToQString().toUtf8().constData());
  }
  std::printf(SUCCEEDED(hr) ? "ok\n" : "failed %08x\n", static_cast<unsigned>(hr));
  std::fflush(stdout);
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : 1;
}
