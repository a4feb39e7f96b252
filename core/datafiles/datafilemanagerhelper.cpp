/*
 * Obtains a data-file manager from the factory manager's object factory, then gives the factory
 * manager initializers that carry this manager and, for a nonzero group, the group number. The
 * registering, lookup and creation calls work through the two stored pointers, so they need either
 * a successful Initialize or pointers supplied through the Put methods. Results travel back as
 * HRESULTs, and some missing interfaces are also reported as error info and logged.
 */
#include "core/datafiles/datafilemanagerhelper.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "suite/contacts/vyDataFileManagerInitializer.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/vyEventLogger.h"

namespace {

// The transaction-group initializer of the middle layer, by class and by the
// interface that sets its group (laid out as ITransactionGroupInitializer).
constexpr CLSID kTransactionGroupInitializerClsid = MakeGuid("5A266ED5-645B-4958-B9CB-53ED73182192");
constexpr IID kTransactionGroupInitializerIid = MakeGuid("41394774-BA5A-46FE-8613-1D55B67168C8");
const char kProductCode[] = "QZ";
const char kUnspecifiedSource[] = "Unspecified source.";

CComBSTR Latin1Bstr(const char* text) { return CComBSTR(QString::fromLatin1(text)); }

// Makes the text the failure's error info and writes it to the suite's event
// logger; answers `hr`.
HRESULT Report(HRESULT hr, const char* text) {
  // Reporting is best effort: when the error object or the logger cannot be made, that step is
  // skipped and the caller still gets its own `hr` back.
  const CComBSTR description = Latin1Bstr(text);
  CComPtr<ICreateErrorInfo> created;
  if (SUCCEEDED(CreateErrorInfo(&created))) {
    created->SetDescription(description);
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(created->QueryInterface(IIDOf<IErrorInfo>, reinterpret_cast<void**>(&info))))
      SetErrorInfo(0, info);
  }
  CLSID logger{};
  CComPtr<vyEventLogger::ILogger> log;
  if (SUCCEEDED(CLSIDFromProgID(QString::fromLatin1(vyEventLogger::kLoggerProgId), &logger)) &&
      SUCCEEDED(CoCreateInstance(logger, nullptr, CLSCTX_ALL, &log)))
    log->LogEvent(0, 1, Latin1Bstr(kUnspecifiedSource), description);
  return hr;
}

template <class I>
HRESULT Query(IUnknown* object, const IID& iid, CComPtr<I>& out) {
  // The object must not be null. On success the reference added by QueryInterface belongs to
  // `out`, which releases it.
  return object->QueryInterface(iid, reinterpret_cast<void**>(&out));
}

}  // namespace

DataFileManagerHelper::DataFileManagerHelper(short group) : group_(group) {}

DataFileManagerHelper::DataFileManagerHelper(const DataFileManagerHelper& other) = default;

DataFileManagerHelper& DataFileManagerHelper::operator=(const DataFileManagerHelper& other) = default;

DataFileManagerHelper::~DataFileManagerHelper() {
  // The flag comes from a completed Initialize, so a helper that merely received its pointers
  // through the Put methods removes no initializer.
  if (!initialized_) return;
  dataFileManager_.Release();
  if (factoryManager_)
    factoryManager_->RemoveInitializer(Latin1Bstr(vyDataFileManager::kDataFileManagerInitializerProgId));
}

CComPtr<IObjectFactory> DataFileManagerHelper::FetchObjectFactory() {
  CComPtr<IObjectFactory> factory;
  // A failed query leaves the result null, so callers need one null test for both a missing
  // factory manager and one without an object factory.
  if (factoryManager_) Query(factoryManager_, IIDOf<IObjectFactory>, factory);
  return factory;
}

void DataFileManagerHelper::PutDataFileManager(CComPtr<IDataFileManager> manager) { dataFileManager_ = manager; }

void DataFileManagerHelper::PutFactoryManager(CComPtr<IFactoryManager> manager) { factoryManager_ = manager; }

long DataFileManagerHelper::Initialize(CComPtr<IFactoryManager> factoryManager, short group) {
  // This test precedes the assignments, so a repeated call ignores its arguments: after a
  // successful call with group 31111, a call with group 5 leaves 31111 in place.
  if (initialized_) return S_OK;
  factoryManager_ = factoryManager;
  group_ = group;
  CComPtr<IObjectFactory> factory = FetchObjectFactory();
  if (!factory) return E_FAIL;

  CComPtr<IUnknown> manager;
  HRESULT hr = factory->CreateObjectByName(Latin1Bstr(vyDataFileManager::kDataFileManagerProgId), &manager);
  if (FAILED(hr)) return hr;
  // Creation by name yields a plain IUnknown, so the needed interface is queried separately. A
  // success code with a null object counts as failure.
  if (!manager || FAILED(Query(manager, IIDOf<IDataFileManager>, dataFileManager_))) return E_FAIL;

  // Both registrations use the stored data-file manager, so they must follow the query that fills
  // it.
  hr = RegisterManagerInitializer(factory);
  if (SUCCEEDED(hr) && group_ != 0) hr = RegisterTransactionGroupInitializer(factory);
  // Set last, so that after a failure a later call goes through the set-up again instead of
  // returning early.
  if (SUCCEEDED(hr)) initialized_ = true;
  return hr;
}

HRESULT DataFileManagerHelper::RegisterManagerInitializer(IObjectFactory* factory) {
  const CComBSTR progId = Latin1Bstr(vyDataFileManager::kDataFileManagerInitializerProgId);
  CComPtr<IUnknown> created;
  HRESULT hr = factory->CreateObjectByName(progId, &created);
  if (FAILED(hr)) return hr;
  if (!created) return E_FAIL;
  CComPtr<vyDataFileManager::IDataFileManagerInitializer> handOver;
  if (FAILED(hr = Query(created, IIDOf<vyDataFileManager::IDataFileManagerInitializer>, handOver))) return hr;
  // The manager is handed over before the initializer is registered, so the factory manager never
  // receives one that lacks it.
  if (FAILED(hr = handOver->putref_DataFileManager(dataFileManager_))) return hr;
  CComPtr<IObjectInitializer> initializer;
  if (FAILED(Query(created, IIDOf<IObjectInitializer>, initializer)))
    return Report(E_FAIL, "DataFileManagerHelper::Could not QI for IObjectInitializer");
  // The key must stay the ProgID that the destructor passes to RemoveInitializer.
  return factoryManager_->AddInitializer(progId, initializer);
}

HRESULT DataFileManagerHelper::RegisterTransactionGroupInitializer(IObjectFactory* factory) {
  CComPtr<vyDataFileManager::IDataFileTransactionGroup> managerGroup;
  if (FAILED(Query(dataFileManager_, IIDOf<vyDataFileManager::IDataFileTransactionGroup>, managerGroup)))
    return Report(E_FAIL, "DataFileManagerHelper::Could not QI for IDataFileTransactionGroup");
  // The same group goes to the manager here and to the initializer below. OpenFiles later passes
  // it again, so the three must agree.
  HRESULT hr = managerGroup->put_TransactionGroup(group_);
  if (FAILED(hr)) return hr;

  CComPtr<vyTransactionGroup::ITransactionGroupInitializer> groupInitializer;
  hr = factory->CreateObject(kTransactionGroupInitializerClsid, kTransactionGroupInitializerIid,
                             reinterpret_cast<void**>(&groupInitializer));
  if (FAILED(hr)) return hr;
  if (!groupInitializer) return E_FAIL;
  if (FAILED(hr = groupInitializer->put_TransactionGroup(group_))) return hr;
  CComPtr<IObjectInitializer> initializer;
  if (FAILED(Query(groupInitializer, IIDOf<IObjectInitializer>, initializer)))
    return Report(E_FAIL, "DataFileManagerHelper::Could not QI for IObjectInitializer");
  return factoryManager_->AddInitializer(Latin1Bstr(kProductCode), initializer);
}

long DataFileManagerHelper::AddDataFileReference(short first, short second, CString code, short third) {
  if (!dataFileManager_) return E_FAIL;
  const CComBSTR file(code);
  CComPtr<vyDataFileManager::IDataFileReference> known;
  HRESULT hr = dataFileManager_->GetDataFileReference(file, third, first, &known);
  // S_OK means the file is registered already. Another success code means it is not, so SUCCEEDED
  // alone could not tell the cases apart.
  if (FAILED(hr) || hr == S_OK) return hr;
  // With (1301, 0, "QZD", 0) the manager is asked for ("QZD", 0, 1301), and the work ends here
  // because `second` is 0.
  if (FAILED(hr = dataFileManager_->AddDataFileReference(file, third, first)) || second == 0) return hr;
  // A file the caller has open already is shared as it is, record-level
  // security included.
  CComPtr<vyDataFileManager::IDataFileReference> added;
  // Adding hands back no reference, so the new entry is looked up again to receive the caller's
  // file number.
  const HRESULT found = dataFileManager_->GetDataFileReference(file, third, first, &added);
  if (FAILED(found) || !added) return FAILED(found) ? found : E_FAIL;
  const HRESULT shared = added->put_FileNumber(second);
  return FAILED(shared) ? shared : hr;
}

short DataFileManagerHelper::GetFileResourceNum(const char* code, short first, short second) {
  if (!dataFileManager_ || !code) return 0;
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  // The numbers go to the manager in the order given, unlike in AddDataFileReference: a file added
  // with (1301, 0, "QZD", 0) is found with ("QZD", 0, 1301).
  if (dataFileManager_->GetDataFileReference(Latin1Bstr(code), first, second, &reference) != S_OK || !reference)
    return 0;
  short number = 0;
  return SUCCEEDED(reference->get_FileNumber(&number)) ? number : 0;
}

long DataFileManagerHelper::OpenFiles() {
  if (!dataFileManager_) return S_OK;
  CComPtr<vyDataFileManager::IDataFileTransactionGroup> managerGroup;
  if (FAILED(Query(dataFileManager_, IIDOf<vyDataFileManager::IDataFileTransactionGroup>, managerGroup)))
    return E_FAIL;
  return managerGroup->OpenFiles(group_);
}

long DataFileManagerHelper::CreateObject(const wchar_t* progId, IUnknown** object) {
  CComPtr<IObjectFactory> factory = FetchObjectFactory();
  if (!factory) return E_FAIL;
  // A null name is passed on as an empty string, leaving the answer to the factory.
  return factory->CreateObjectByName(CComBSTR(progId ? QString::fromWCharArray(progId) : QString()), object);
}

long DataFileManagerHelper::CreateObjectEx(GUID clsid, GUID iid, IUnknown** object) {
  CComPtr<IObjectFactory> factory = FetchObjectFactory();
  if (!factory) return E_FAIL;
  // The pointer stored is of the interface named by `iid`, although the parameter is typed
  // IUnknown; COM interfaces derive from it.
  return factory->CreateObject(clsid, iid, reinterpret_cast<void**>(object));
}
