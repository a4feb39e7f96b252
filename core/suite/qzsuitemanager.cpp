/*
 * Shares one suite object factory among counted users. The first CreateFactory builds the suite
 * manager, data connection and initializer and takes the factory from them, or SetFactoryManager
 * adopts one made elsewhere; later calls only raise the count. The last DeleteFactory removes the
 * registered initializers, then releases the factory and the library's other kept suite objects.
 * The remaining methods reach the factory manager through the factory, so they depend on one being
 * held.
 */
#include "core/suite/qzsuitemanager.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "core/suite/qzsuitekept.h"
#include "mfc/vyapp.h"
#include "suite/Costrail.h"
#include "suite/options.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <string>

namespace {

const char kSuiteManagerNotCreated[] = "The accounting Suite Manager was not created. We can not run QZ";
const char kAddressBookInitializer[] = "Brackwater.AddressBook.ABInitializer";
const char kJobCostInitializer[] = "Costvane.JCGlobalInitializer";
// Lies in the range that qzErrorDescription looks up in the suite's strings: its low word 0x0332
// asks for string 818.
constexpr HRESULT kJobCostFileMissing = static_cast<HRESULT>(0x80440332u);

CComBSTR bstr(const char* text) { return CComBSTR(QString::fromLatin1(text)); }

// Answers E_FAIL for a call that succeeded without giving an object (the
// call's answer is taken first: `hr = call; hr = objectResult(hr, object)`).
HRESULT objectResult(HRESULT hr, const void* object) { return FAILED(hr) ? hr : object ? S_OK : E_FAIL; }

// The suite's objects, made by CreateFactory; they live as long as the object
// factory that comes out of them.
struct SuiteObjects {
  CComPtr<vyOrmoSuiteManager::ISuiteManager> suite;
  CComPtr<IObjectFactory> suiteFactory;
  CComPtr<IDataConnection> connection;
  CComPtr<IObjectInitializer> initializer;
  // Not filled by Make; CreateFactory gets it from the suite manager afterwards.
  CComPtr<IFactoryManager> manager;

  // Each step runs only while hr is a success, so the first failure falls through to the return.
  // Without `connect` the data connection is still made and given to the suite, but Connect is not
  // called on it.
  HRESULT Make(bool connect) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(QString::fromLatin1(vyOrmoSuiteManager::kSuiteManagerProgId), &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &suite);
    if (SUCCEEDED(hr)) hr = objectResult(hr, suite);
    if (SUCCEEDED(hr)) hr = suite.QueryInterface(&suiteFactory);
    if (SUCCEEDED(hr)) hr = suite->InitializeSecurity();
    if (SUCCEEDED(hr))
      hr = suiteFactory->CreateObject(vyDataConnection::CLSID_DataConnection, IIDOf<IDataConnection>,
                                      reinterpret_cast<void**>(&connection));
    if (SUCCEEDED(hr)) hr = objectResult(hr, connection);
    if (SUCCEEDED(hr) && connect) hr = connection->Connect(CComBSTR(vyPath::DataFolder(QString())));
    if (SUCCEEDED(hr)) hr = suite->put_DataConnection(connection);
    if (SUCCEEDED(hr)) hr = MakeInitializer();
    return hr;
  }

 private:
  HRESULT MakeInitializer() {
    CComPtr<vyOrmoObjInitializer::IObjInitializer> made;
    HRESULT hr = suiteFactory->CreateObject(vyOrmoObjInitializer::CLSID_ObjInitializer,
                                            IIDOf<vyOrmoObjInitializer::IObjInitializer>,
                                            reinterpret_cast<void**>(&made));
    hr = objectResult(hr, made);
    if (SUCCEEDED(hr)) hr = made->put_ClientID(bstr(qzVYOrmoSuiteManager::kClientId));
    if (SUCCEEDED(hr)) hr = made.QueryInterface(&initializer);
    return hr;
  }
};

// Asks the held factory for its manager interface; null when no factory is held or it lacks that
// interface.
CComPtr<IFactoryManager> factoryManager() {
  CComQIPtr<IFactoryManager> manager(qzVYOrmoSuiteManager::m_spObjectFactory.p);
  return manager;
}

// Whether the running application is the module's (product code "QZ").
bool applicationIsQZ() {
  const auto* app = dynamic_cast<const vyComApp*>(AfxGetApp());
  return app && app->ShortCode().compare(QStringLiteral("QZ"), Qt::CaseInsensitive) == 0;
}

// Must stay above the references below that bind to them: statics of one file are made in the
// order of their definitions.
qzSuiteKept<CComPtr<IObjectFactory>> keptObjectFactory;
qzSuiteKept<CComPtr<IDataFileResolver>> keptDataFileResolver;

}  // namespace

// Users of the held factory; DeleteFactory tears down when the last one leaves.
short qzVYOrmoSuiteManager::m_refCount = 0;
CComPtr<IObjectFactory>& qzVYOrmoSuiteManager::m_spObjectFactory = keptObjectFactory.Get();
CComPtr<IDataFileResolver>& qzVYOrmoSuiteManager::m_spDataFileResolver = keptDataFileResolver.Get();
// Whether this class registers and removes the address-book and job-cost initializers itself.
// False for an adopted factory and after AddInitializer answered S_FALSE; TearDown sets it back to
// true.
bool qzVYOrmoSuiteManager::m_bAddInitializer = true;
// Creating and initializing are tracked apart, so that a failed Initialize() can be tried again
// without making a second object.
bool qzVYOrmoSuiteManager::m_bJCGLobalObjectCreated = false;
bool qzVYOrmoSuiteManager::m_bJCGlobalObjectInitialized = false;
const char* const qzVYOrmoSuiteManager::kClientId = "{FD4C925D-640C-4080-8139-3EED1BFF1733}";

qzVYOrmoSuiteManager::~qzVYOrmoSuiteManager() = default;

// `connect` matters only to the call that makes the factory. A failure throws a std::string before
// the factory or count is set, so that caller owes no DeleteFactory. Two successful calls from
// empty give a count of 2: the first DeleteFactory leaves 1, the second tears down.
CComPtr<IObjectFactory> qzVYOrmoSuiteManager::CreateFactory(bool connect) {
  if (m_spObjectFactory) {
    ++m_refCount;
  } else {
    SuiteObjects objects;
    if (FAILED(objects.Make(connect)) || FAILED(objects.suite->GetFactoryManager(&objects.manager)) ||
        !objects.manager)
      throw std::string(kSuiteManagerNotCreated);
    CComQIPtr<IObjectFactory> factory(objects.manager.p);
    const HRESULT added = factory ? objects.manager->AddInitializer(bstr(kAddressBookInitializer), objects.initializer)
                                  : E_NOINTERFACE;
    if (FAILED(added)) throw std::string(kSuiteManagerNotCreated);
    // S_FALSE is a success code and passes the check above, but it leaves the initializers out of
    // this class's hands.
    m_bAddInitializer = added != S_FALSE;
    m_spObjectFactory = factory;
    m_refCount = 1;
  }
  // The result is dropped: the factory is usable without a resolver, and the next CreateFactory
  // tries again if none is held.
  _InitializeDataFileResolver();
  return m_spObjectFactory;
}

// Adds no user to the count, and gives null while no factory is held.
CComPtr<IObjectFactory> qzVYOrmoSuiteManager::GetFactory() { return m_spObjectFactory; }

// With a factory already held, `manager` is ignored, yet the caller is counted and owes a
// DeleteFactory.
void qzVYOrmoSuiteManager::SetFactoryManager(CComPtr<IFactoryManager>& manager) {
  if (m_spObjectFactory) {
    ++m_refCount;
    return;
  }
  CComQIPtr<IObjectFactory> factory(manager.p);
  if (!factory) return;  // nothing to adopt: no user is counted
  m_spObjectFactory = factory;
  m_bAddInitializer = false;
  m_refCount = 1;
}

void qzVYOrmoSuiteManager::DeleteFactory() {
  if (m_refCount > 1) {
    --m_refCount;
    return;
  }
  // Calls beyond the last user do nothing.
  if (m_refCount <= 0) return;
  // Zeroed first, so a DeleteFactory reached from within the teardown returns at once.
  m_refCount = 0;
  TearDown();
  // Comes after the teardown because COM can unload only servers whose objects have been released.
  if (applicationIsQZ()) CoFreeUnusedLibraries();
}

void qzVYOrmoSuiteManager::TearDown() {
  if (m_bAddInitializer) {
    if (CComPtr<IFactoryManager> manager = factoryManager()) {
      manager->RemoveInitializer(bstr(kAddressBookInitializer));
      if (m_bJCGlobalObjectInitialized && SUCCEEDED(manager->RemoveInitializer(bstr(kJobCostInitializer)))) {
        m_bJCGLobalObjectCreated = false;
        m_bJCGlobalObjectInitialized = false;
      }
    }
  }
  // Has to precede the release of the factory, through which the resolver's initializer is
  // removed.
  _ReleaseDataFileResolver();
  m_spObjectFactory.Release();
  m_bAddInitializer = true;
  // What the library kept of the suite's objects (the key factory, the
  // job-cost controls, ...) goes with the suite, while COM still has
  // the servers that made it.
  qzSuiteKeptBase::ReleaseAll();
}

long qzVYOrmoSuiteManager::CloneFactoryManager(IFactoryManager** clone) {
  CComPtr<IFactoryManager> manager = factoryManager();
  if (!manager) return E_FAIL;
  return manager->Clone(clone);
}

// On failure `services` keeps its old value; a missing initializer counts as a failure even when
// the manager answered success.
long qzVYOrmoSuiteManager::ObjectServices(CComPtr<IUnknown>& services) {
  CComPtr<IFactoryManager> manager = factoryManager();
  if (!manager) return E_FAIL;
  CComPtr<IObjectInitializer> initializer;
  HRESULT hr = manager->GetInitializer(bstr(vyOrmoObjInitializer::kObjInitializerProgId), &initializer);
  if (FAILED(hr)) return hr;
  if (!initializer) return E_FAIL;
  CComPtr<vyOrmoObjInitializer::IObjInitializerServices> found;
  hr = initializer.QueryInterface(&found);
  if (SUCCEEDED(hr)) services = found.p;
  return hr;
}

long qzVYOrmoSuiteManager::GetDataConnection(CComPtr<IDataConnection>& connection) {
  if (!m_spObjectFactory) {
    try {
      // A factory made here counts as one user, and its data connection is not opened. The
      // exception becomes an HRESULT for the caller.
      CreateFactory(false);
    } catch (const std::string&) {
      return E_FAIL;
    }
  }
  CComPtr<IUnknown> services;
  const HRESULT hr = ObjectServices(services);
  if (FAILED(hr)) return hr;
  // Needs no null check: ObjectServices succeeds only after a query for this same interface.
  CComQIPtr<vyOrmoObjInitializer::IObjInitializerServices> asked(services.p);
  return asked->get_DataConnection(&connection);
}

// Unlike GetDataConnection, makes no factory: without one the answer is E_FAIL.
long qzVYOrmoSuiteManager::GetSecurityManager(CComPtr<ISecurity>& security) {
  CComPtr<IUnknown> services;
  const HRESULT hr = ObjectServices(services);
  if (FAILED(hr)) return hr;
  CComQIPtr<vyOrmoObjInitializer::IObjInitializerServices> asked(services.p);
  return asked->get_SecurityManager(&security);
}

long qzVYOrmoSuiteManager::InitializeJCGlobalInitializer() {
  if (xa_appl_installed("JC") != 1) return E_FAIL;
  if (!xio_file_exists(QString::fromLatin1(Costrail::kJobCostFileCode), 1)) return kJobCostFileMissing;
  CComPtr<IFactoryManager> manager = factoryManager();
  HRESULT result = S_OK;
  if (!m_bJCGLobalObjectCreated) {
    if (!m_spObjectFactory) return E_FAIL;
    CComPtr<IObjectInitializer> created;
    HRESULT hr = m_spObjectFactory->CreateObject(Costrail::CLSID_JCGlobalInitializer, IIDOf<IObjectInitializer>,
                                                 reinterpret_cast<void**>(&created));
    hr = objectResult(hr, created);
    if (FAILED(hr)) return hr;
    if (manager && m_bAddInitializer) {
      result = manager->AddInitializer(bstr(kJobCostInitializer), created);
      // S_FALSE also skips the Initialize() step below and is what the caller gets back.
      if (result == S_FALSE) m_bAddInitializer = false;
    }
    m_bJCGLobalObjectCreated = true;
  }
  if (m_bAddInitializer && m_bJCGLobalObjectCreated && !m_bJCGlobalObjectInitialized) {
    CComPtr<IObjectInitializer> registered;
    // Fetched from the manager rather than taken from `created`, which is gone when a later call
    // retries the initialization.
    if (manager) manager->GetInitializer(bstr(kJobCostInitializer), &registered);
    CComQIPtr<Costrail::IJCGlobalInitializer> jobCost(registered.p);
    if (!jobCost) return E_FAIL;
    const HRESULT hr = jobCost->Initialize();
    if (FAILED(hr)) return hr;
    m_bJCGlobalObjectInitialized = true;
  }
  return result;
}

long qzVYOrmoSuiteManager::_InitializeDataFileResolver() {
  if (m_spDataFileResolver) return S_OK;
  if (!m_spObjectFactory) return E_FAIL;
  CComPtr<IUnknown> resolver;
  HRESULT hr = m_spObjectFactory->CreateObjectByName(bstr(vyDataFileResolver::kResolverProgId), &resolver);
  hr = objectResult(hr, resolver);
  // Fills the shared member before the initializer exists, so a later failure has to release it
  // again or the next call would take the resolver as ready.
  if (SUCCEEDED(hr)) hr = resolver.QueryInterface(&m_spDataFileResolver);
  CComPtr<IUnknown> initializer;
  if (SUCCEEDED(hr))
    hr = m_spObjectFactory->CreateObjectByName(bstr(vyDataFileResolver::kResolverInitializerProgId), &initializer);
  if (SUCCEEDED(hr)) hr = objectResult(hr, initializer);
  if (SUCCEEDED(hr)) {
    CComQIPtr<vyDataFileResolver::IDataFileResolverInitializer> taker(initializer.p);
    if (taker) taker->put_Resolver(m_spDataFileResolver);
    CComQIPtr<IObjectInitializer> asInitializer(initializer.p);
    CComPtr<IFactoryManager> manager = factoryManager();
    // Without a manager there is nowhere to register, and the resolver is kept all the same.
    hr = !asInitializer ? E_FAIL
         : manager      ? manager->AddInitializer(bstr(vyDataFileResolver::kResolverInitializerProgId), asInitializer)
                        : S_OK;
  }
  if (FAILED(hr)) _ReleaseDataFileResolver();
  return hr;
}

void qzVYOrmoSuiteManager::_ReleaseDataFileResolver() {
  // Only a resolver this class made has an initializer that it added.
  if (!m_spDataFileResolver) return;
  m_spDataFileResolver.Release();
  if (CComPtr<IFactoryManager> manager = factoryManager())
    manager->RemoveInitializer(bstr(vyDataFileResolver::kResolverInitializerProgId));
}
