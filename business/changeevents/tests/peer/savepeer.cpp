// Savers of whole change events, each in a process of its own, for the
// crash-safety tests: each event of job 1 gets a description, a contact,
// 20 details and an amount add-on whose cost goes to job costing as a
// pending estimate, through job-cost and contract transaction managers the
// saver makes itself.
//
// The program is a server of savers, so that a test can kill many of them
// without paying each time for a process start and the loading of every
// server library: it loads the libraries once, prints "ready", and for
// each line "save" on its input forks a saver and prints "saver <pid>".  A
// saver connects to the data folder (the program's argument) only after
// the fork, so that no connection, data file or lock is shared with the
// server; it then saves one event after another until it is killed,
// printing "saving <id>" just before each save and "saved <id>" after it
// ("failed <hresult>" when one fails).  When the saver is gone the server
// prints "ended <pid> <signal or 0>".  At the end of its input the server
// prints "ok" (or "failed <hresult>").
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

#include "win/module.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <QDir>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // The lines go in with the totals held, and are totalled once after.
    if (SUCCEEDED(hr)) hr = event->SuspendTotaling(VARIANT_TRUE);
    if (SUCCEEDED(hr)) hr = AddChildren(event);
    if (SUCCEEDED(hr)) hr = event->SuspendTotaling(VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = event->UpdateTotals();
    if (SUCCEEDED(hr)) hr = event->SetTransactionManagers(jobCost_, contracts_);
    if (SUCCEEDED(hr)) hr = event->ProposeEstimateStatus(CEES_PENDING);
    if (SUCCEEDED(hr)) hr = event->ProposeEstimateSendDate(savepeer::kSendDate, CComVariant(true));
    LONG id = 0;
    if (SUCCEEDED(hr)) hr = event->get_ID(&id);
    if (FAILED(hr)) return hr;
    Say("saving", id);
    hr = CComQIPtr<IPersistentObject>(event.p)->Save();
    if (SUCCEEDED(hr)) Say("saved", id);
    return hr;
  }

 private:
  static void Say(const char* what, LONG id) {
    std::printf("%s %ld\n", what, static_cast<long>(id));
    std::fflush(stdout);
  }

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

// The server libraries a saver uses, loaded once by the server and kept.
constexpr const char* kServers[] = {"VYOrmoSuiteManager", "vyComUtils", "vyEventLogger", "vyMiddleLayer",
                                    "vyMiddleLayerErrors", "vyDataFileManager", "vyKeyFactory", "Costrail",
                                    "Costledge", "Pactrail", "Phrasebank", "Alterstore", "Alterwise",
                                    "vyAddressBook"};

HRESULT LoadServers() {
  for (const char* server : kServers) {
    if (!LoadLibraryA(server)) return E_FAIL;
  }
  return S_OK;
}

// A fork copies only the calling thread: the server must have no other.
bool SingleThreaded() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1; }

// Ends the calling process when its parent ends, so that no saver (nor the
// server) outlives a test that was killed.  False when the parent is gone
// already.
bool EndWithParent(pid_t parent) { return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent; }

// The saver's life: it never returns.  Its end skips the exit handlers,
// which belong to the server.
[[noreturn]] void RunSaver(const QString& folder, pid_t server) {
  if (!EndWithParent(server)) _exit(1);
  SavePeer peer;
  HRESULT hr = peer.Connect(folder);
  while (SUCCEEDED(hr)) hr = peer.SaveOne();
  std::printf("failed %08x\n", static_cast<unsigned>(hr));
  std::fflush(stdout);
  _exit(1);
}

// Forks one saver and waits until it is gone.
HRESULT ServeOne(const QString& folder) {
  if (!SingleThreaded()) return E_UNEXPECTED;
  std::fflush(stdout);
  const pid_t server = getpid();
  const pid_t saver = fork();
  if (saver < 0) return E_FAIL;
  if (saver == 0) RunSaver(folder, server);
  std::printf("saver %ld\n", static_cast<long>(saver));
  std::fflush(stdout);
  int status = 0;
  while (waitpid(saver, &status, 0) < 0) {
    if (errno != EINTR) return E_FAIL;
  }
  std::printf("ended %ld %d\n", static_cast<long>(saver), WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  std::fflush(stdout);
  return S_OK;
}

HRESULT Serve(const QString& folder) {
  if (!EndWithParent(getppid())) return E_FAIL;
  HRESULT hr = LoadServers();
  if (FAILED(hr)) return hr;
  std::puts("ready");
  std::fflush(stdout);
  char line[64];
  while (SUCCEEDED(hr) && std::fgets(line, sizeof line, stdin)) {
    hr = std::string(line) == "save\n" ? ServeOne(folder) : E_INVALIDARG;
  }
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  return peersession::Main(argc, argv, 1, "changeevent_savepeer <folder>",
                           [](const QStringList& args) { return Serve(args[1]); });
}
