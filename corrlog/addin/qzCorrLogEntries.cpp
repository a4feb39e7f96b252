// qzCorrLog's log entries: made, loaded, saved, cloned, deleted and shown
// by their log id, and kept open in the entry map.
#include "qzCorrLog.h"

#include "ReportEventLog.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "corrlog/view/EntryDetails.h"
#include "corrlog/view/Letterview_i.h"
#include "vyDataAccess.h"
#include "win/module.h"
#include "win/resources.h"

#include <array>

namespace {

constexpr HRESULT kValidationFailed = static_cast<HRESULT>(0x80440343);
constexpr HRESULT kSaveFailed = static_cast<HRESULT>(0x8044033C);
constexpr UINT kUnableToCreateEntry = 232;
constexpr int kMessageMaxLength = 260;

using vyMiddleLayerBusiness::IPersistentObject;

// A text of this module's string table (at most 259 characters).
QString ModuleString(UINT id) {
  std::array<WCHAR, kMessageMaxLength> buffer{};
  // The module is found from this function's own address because the add-in runs inside another
  // program, whose executable holds different strings.
  const HMODULE module = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&ModuleString));
  // LoadStringW returns the length without the terminator, and 0 for a missing string, which gives
  // an empty text.
  const int length = LoadStringW(module, id, buffer.data(), kMessageMaxLength);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

// Tells the user that a new entry could not be made, through Letterview's
// message service; nothing is shown when the service cannot be made.
void ShowCreationFailure(HRESULT failure) {
  CComPtr<IDisplayAFXMessage> messages;
  if (FAILED(CoCreateInstance(CLSID_DisplayAFXMessage, nullptr, CLSCTX_ALL, &messages)) || !messages) return;
  messages->DisplayHRErrorMessage(CComBSTR(ModuleString(kUnableToCreateEntry)), failure);
}

// An entry needs saving when it has edits or was never written, so a new entry without edits still
// counts. The caller must look at *hr too: if IsDirty says yes and IsPersisted then fails, the
// answer is true beside a failure code.
bool NeedsSaving(IPersistentObject* entry, HRESULT* hr) {
  VARIANT_BOOL dirty = VARIANT_FALSE;
  VARIANT_BOOL persisted = VARIANT_TRUE;
  *hr = entry->IsDirty(&dirty);
  if (SUCCEEDED(*hr)) *hr = entry->IsPersisted(&persisted);
  return dirty == VARIANT_TRUE || persisted == VARIANT_FALSE;
}

}  // namespace

// The reference is copied while the lock is held, so the caller's entry stays alive even if
// another thread removes it from the map straight afterwards.
CComPtr<IPersistentObject> CqzCorrLog::FindEntry(long logID) {
  std::lock_guard guard(lock_);
  const auto found = entries_.find(logID);
  return found == entries_.end() ? nullptr : found->second;
}

// The multimap adds an element instead of replacing one: storing id 7 twice takes two RemoveEntry
// calls to clear. Callers that may meet an open entry look with FindEntry first.
void CqzCorrLog::StoreEntry(long logID, IPersistentObject* entry) {
  std::lock_guard guard(lock_);
  entries_.emplace(logID, entry);
}

// Removes one element at most and releases the map's reference to it; an id that is not open is
// passed over.
void CqzCorrLog::RemoveEntry(long logID) {
  std::lock_guard guard(lock_);
  const auto found = entries_.find(logID);
  if (found != entries_.end()) entries_.erase(found);
}

// Makes a blank entry that is neither initialised nor stored; callers go on with New or Load.
// Success means that the entry is not null, and E_ACCESSDENIED means that there is no object
// factory to make it with.
HRESULT CqzCorrLog::CreateEntry(CComPtr<ICorrLogEntry>& entry) {
  if (!objectFactory_) return E_ACCESSDENIED;
  HRESULT hr =
      objectFactory_->CreateObject(CLSID_CorrLogEntry, IIDOf<ICorrLogEntry>, reinterpret_cast<void**>(&entry));
  if (SUCCEEDED(hr) && !entry) return E_FAIL;
  if (FAILED(hr)) return hr;
  // The entry reaches its data through the factory manager it is given;
  // without one it could be filled in but never saved or loaded.
  CComPtr<IFactoryManager> manager;
  if (suiteManager_) (void)suiteManager_->GetFactoryManager(&manager);
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(entry.p);
  if (manager && needs) hr = needs->SetFactoryManager(manager);
  // An entry that refused its manager is released, so a caller that looks only at the pointer does
  // not take it for usable.
  if (FAILED(hr)) entry.Release();
  return hr;
}

// Callers must test both results. An entry without IPersistentObject gives a success code and a
// null object, while a failing Load gives a failure code and leaves the unloaded object set.
HRESULT CqzCorrLog::_LoadLogEntry(long logID, CComPtr<IPersistentObject>& object) {
  object.Release();
  CComPtr<ICorrLogEntry> entry;
  HRESULT hr = CreateEntry(entry);
  if (FAILED(hr)) return hr;
  entry.QueryInterface(&object);
  if (!object) return hr;
  try {
    CComPtr<vyComUtils::IPairCollection> key;
    CComPtr<vyComUtils::IPair> pair;
    hr = objectFactory_->CreateObject(vyComUtils::CLSID_PairCollection, IIDOf<vyComUtils::IPairCollection>,
                                      reinterpret_cast<void**>(&key));
    if (SUCCEEDED(hr) && !key) hr = E_FAIL;
    if (SUCCEEDED(hr))
      hr = objectFactory_->CreateObject(vyComUtils::CLSID_Pair, IIDOf<vyComUtils::IPair>,
                                        reinterpret_cast<void**>(&pair));
    if (SUCCEEDED(hr) && !pair) hr = E_FAIL;
    if (FAILED(hr)) {
      object.Release();
      return hr;
    }
    // Load takes its key as a collection of name and value pairs. For log id 42 that is a single
    // pair, "ID" with the 32-bit integer 42, and the collection travels as an IDispatch variant.
    pair->put_Key(CComBSTR(QStringLiteral("ID")));
    pair->put_Value(CComVariant(static_cast<LONG>(logID)));
    long index = -1;
    key->Add(pair, &index);
    return object->Load(CComVariant(static_cast<IDispatch*>(key.p)));
  } catch (...) {
    return E_FAIL;
  }
}

// The new entry is held in the map but not saved here, so until SaveLogEntry runs, closing it
// discards it. *pid is written only on success.
HRESULT CqzCorrLog::NewLogEntry(long entryType, long* pid) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  if (!pid) return E_POINTER;
  std::lock_guard guard(lock_);
  CComPtr<ICorrLogEntry> entry;
  HRESULT hr = CreateEntry(entry);
  CComPtr<IPersistentObject> object;
  if (SUCCEEDED(hr)) hr = entry.QueryInterface(&object);
  if (SUCCEEDED(hr)) hr = object->New();
  if (FAILED(hr)) {
    ShowCreationFailure(hr);
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::NewLogEntry"));
    return hr;
  }
  // The id is read only after New has succeeded, since it is the key under which the map and the
  // caller will find the entry.
  LONG id = lid_Invalid;
  entry->get_ID(&id);
  entry->put_EntryType(entryType);
  *pid = id;
  StoreEntry(id, object);
  return S_OK;
}

HRESULT CqzCorrLog::OpenLogEntry(long logID) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  try {
    // Opening an open entry changes nothing: loading it again would add a second element for the
    // id, without the edits made to the first.
    if (FindEntry(logID)) return S_OK;
    CComPtr<IPersistentObject> object;
    const HRESULT hr = _LoadLogEntry(logID, object);
    if (SUCCEEDED(hr) && object) StoreEntry(logID, object);
    return hr;
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::OpenLogEntry"));
    return E_FAIL;
  }
}

// Gives the open entry if there is one, otherwise a newly loaded object that is not put in the
// map. Two calls for an id that is not open therefore give two separate objects, and SaveLogEntry
// sees the edits of neither; call OpenLogEntry first when edits are to be saved by id.
HRESULT CqzCorrLog::GetLogEntry(long logID, ICorrLogEntry** pip) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  if (!pip) return E_POINTER;
  *pip = nullptr;
  if (logID == lid_Invalid) return E_INVALIDARG;
  try {
    if (const auto held = FindEntry(logID)) {
      if (SUCCEEDED(held->QueryInterface(IIDOf<ICorrLogEntry>, reinterpret_cast<void**>(pip))) && *pip) return S_OK;
    }
    CComPtr<IPersistentObject> object;
    const HRESULT hr = _LoadLogEntry(logID, object);
    // An entry that did not load is not handed out as if it had.
    if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_FAIL;
    return object->QueryInterface(IIDOf<ICorrLogEntry>, reinterpret_cast<void**>(pip));
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::GetLogEntry"));
    return E_FAIL;
  }
}

// Closing does not save: unsaved edits go with the last reference. An id that is not open also
// gives S_OK.
HRESULT CqzCorrLog::CloseLogEntry(long logID) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  if (logID == lid_Invalid) return E_INVALIDARG;
  RemoveEntry(logID);
  return S_OK;
}

// A successful save also closes the entry, so its id must be opened again before further edits.
// After a failure the entry stays in the map with its edits, and the user can correct it and save
// again.
HRESULT CqzCorrLog::SaveLogEntry(long logID, long* pError, BSTR* pValidationError) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  if (logID == lid_Invalid) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  try {
    const auto entry = FindEntry(logID);
    HRESULT hr = S_OK;
    if (!entry) {
      CComPtr<IPersistentObject> loaded;
      hr = _LoadLogEntry(logID, loaded);
      if (SUCCEEDED(hr) && loaded) {
        const bool needed = NeedsSaving(loaded, &hr);
        if (SUCCEEDED(hr) && needed) hr = loaded->Save();
      }
      return hr;
    }
    // A failing IsDirty or IsPersisted is reported; the entry stays open.
    if (!NeedsSaving(entry, &hr)) {
      if (FAILED(hr)) return hr;
      RemoveEntry(logID);
      return S_OK;
    }
    if (FAILED(hr)) return hr;
    CComPtr<vyMiddleLayer::IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_TRUE;
    hr = entry->IsValid(&failure, &valid);
    // An entry that failed to answer keeps its edits in the map.
    if (FAILED(hr)) return hr;
    if (valid == VARIANT_FALSE) {
      // An invalid entry is never saved, whether or not the caller asked for
      // the reason.
      if (failure && pValidationError) failure->get_Description(pValidationError);
      if (pError) *pError = qzError_VALIDATION_ERROR;
      return kValidationFailed;
    }
    // Whatever code Save fails with, the caller receives kSaveFailed, so that is the value to test
    // for.
    hr = entry->Save();
    if (FAILED(hr)) {
      if (pError) *pError = qzError_DELETED;
      return kSaveFailed;
    }
    RemoveEntry(logID);
    return hr;
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::SaveLogEntry"));
    return E_FAIL;
  }
}

// The source may be open or only stored, and it is neither changed nor closed here; a caller that
// replaces it must close it. The clone gets its own id from New, and it is stored but not saved.
HRESULT CqzCorrLog::CloneLogEntry(long logID, long* pid) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  if (!pid) return E_POINTER;
  std::lock_guard guard(lock_);
  CComPtr<ICorrLogEntry> source;
  // GetLogEntry takes the lock again through FindEntry, which works because the mutex is
  // recursive.
  HRESULT hr = GetLogEntry(logID, &source);
  if (FAILED(hr) || !source) return FAILED(hr) ? hr : E_FAIL;
  CComPtr<ICorrLogEntry> clone;
  CComPtr<IPersistentObject> object;
  hr = CreateEntry(clone);
  if (SUCCEEDED(hr)) hr = clone.QueryInterface(&object);
  if (SUCCEEDED(hr)) hr = object->New();
  if (SUCCEEDED(hr)) hr = CopyEntry(source, clone);
  if (FAILED(hr)) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::CloneLogEntry"));
    return hr;
  }
  LONG id = lid_Invalid;
  clone->get_ID(&id);
  *pid = id;
  StoreEntry(id, object);
  return S_OK;
}

HRESULT CqzCorrLog::DeleteLogEntry(long logID) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  if (logID == lid_Invalid) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  const auto entry = FindEntry(logID);
  // Only open entries are considered, so an id that is not in the map succeeds without loading
  // anything.
  if (!entry) return S_OK;
  // Starting from true means that an entry counts as saved, and so is not deleted, unless it says
  // otherwise.
  VARIANT_BOOL persisted = VARIANT_TRUE;
  HRESULT hr = entry->IsPersisted(&persisted);
  // A saved entry is never deleted here; one never saved is.
  if (SUCCEEDED(hr) && persisted == VARIANT_FALSE) hr = entry->Delete();
  if (FAILED(hr)) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::DeleteLogEntry."));
    return hr;
  }
  RemoveEntry(logID);
  return S_OK;
}
