// A correspondence-log entry for qzCorrLog's tests: properties kept in a
// map, saved entries kept in a store shared by every entry of the test, and
// the calls made on it recorded in order.  `failOn` names a call that fails.
#pragma once

#include "business/corrlog/ICorrLogEntry.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <map>
#include <string>
#include <vector>

namespace scripted {

// The one instance is a static in `Store()` and lasts as long as the process, so what a test
// leaves here meets the next one unless it is reset.
struct EntryStore {
  std::map<long, std::map<std::string, CComVariant>> saved;
  // Taken and then raised by `New`: the first new entry is 100, the second 101.
  long nextId = 100;
  std::vector<std::string> calls;  // of every entry, "<id>:<call>"
  std::string failOn;              // a call that fails, on every entry
  bool invalid = false;            // IsValid answers invalid
  HRESULT createResult = S_OK;     // what making an entry answers
};

EntryStore& Store();

class CScriptedEntry : public CComObjectRootEx<CComSingleThreadModel>,
                       public IDispatchImpl<ICorrLogEntry>,
                       public IDispatchImpl<vyMiddleLayerBusiness::IPersistentObject> {
 public:
  VY_COM_INTERFACES(CScriptedEntry, VY_COM_ENTRY(ICorrLogEntry), VY_COM_ENTRY2(IDispatch, ICorrLogEntry),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject))

  HRESULT Call(const std::string& name) {
    // Recorded before the failure is decided, so a call that fails is in the list too, for example
    // "100:put_Subject".
    Store().calls.push_back(std::to_string(id_) + ":" + name);
    return Store().failOn == name ? E_FAIL : S_OK;
  }
  template <class T>
  HRESULT Get(const std::string& name, T* out) {
    if (!out) return E_POINTER;
    if (FAILED(Call("get_" + name))) return E_FAIL;
    // A property that was not put yet gets an empty variant here, which `Read` turns into 0 or a
    // null string.
    CComVariant value = values_[name];
    Read(value, out);
    return S_OK;
  }
  template <class T>
  HRESULT Put(const std::string& name, T value) {
    // A failing put leaves both the old value and the dirty flag as they were.
    if (FAILED(Call("put_" + name))) return E_FAIL;
    values_[name] = Make(value);
    dirty_ = true;
    return S_OK;
  }

  HRESULT get_ID(LONG* id) override {
    if (!id) return E_POINTER;
    *id = id_;
    return Call("get_ID");
  }
// The property's name serves as map key and as the end of the recorded call: `put_Subject` fills
// "Subject" and records "put_Subject", which is also the spelling `failOn` needs.
#define SCRIPTED_PROPERTY(Name, Type) \
  HRESULT get_##Name(Type* value) override { return Get(#Name, value); } \
  HRESULT put_##Name(Type value) override { return Put(#Name, value); }
  SCRIPTED_PROPERTY(JobID, LONG)
  SCRIPTED_PROPERTY(Date, DATE)
  SCRIPTED_PROPERTY(Time, DATE)
  SCRIPTED_PROPERTY(FileName, BSTR)
  SCRIPTED_PROPERTY(From, BSTR)
  SCRIPTED_PROPERTY(To, BSTR)
  SCRIPTED_PROPERTY(Cc, BSTR)
  SCRIPTED_PROPERTY(Subject, BSTR)
  SCRIPTED_PROPERTY(Status, BSTR)
  SCRIPTED_PROPERTY(DueBy, DATE)
  SCRIPTED_PROPERTY(Urgency, BSTR)
  SCRIPTED_PROPERTY(CompletedOn, DATE)
  SCRIPTED_PROPERTY(Resolution, BSTR)
  SCRIPTED_PROPERTY(Type, BSTR)
  SCRIPTED_PROPERTY(SentVia, BSTR)
  SCRIPTED_PROPERTY(Comments, BSTR)
  SCRIPTED_PROPERTY(SpecSection, BSTR)
  SCRIPTED_PROPERTY(EntryType, LONG)
  SCRIPTED_PROPERTY(Notes, BSTR)
  SCRIPTED_PROPERTY(DocumentPath, BSTR)
#undef SCRIPTED_PROPERTY
  HRESULT get_FileLinks(vyComUtils::IStringCollection**) override { return E_NOTIMPL; }
  // The file links answer E_NOTIMPL in both directions and leave no trace in the recorded calls.
  HRESULT put_FileLinks(vyComUtils::IStringCollection*) override { return E_NOTIMPL; }
  // Both edit calls are just recorded; `CancelEdit` does not bring back earlier values.
  HRESULT BeginEdit() override { return Call("BeginEdit"); }
  HRESULT CancelEdit() override { return Call("CancelEdit"); }

  // IPersistentObject
  HRESULT New() override {
    // Numbered before `Call`, so the record reads "100:New" and not "-1:New".
    id_ = Store().nextId++;
    persisted_ = false;
    dirty_ = false;
    return Call("New");
  }
  HRESULT Load(VARIANT objectId) override;
  HRESULT Save() override {
    if (FAILED(Call("Save"))) return E_FAIL;
    // Stores a copy of the map, replacing what was saved under this id. Later puts stay in the
    // entry until the next save.
    Store().saved[id_] = values_;
    persisted_ = true;
    dirty_ = false;
    return S_OK;
  }
  HRESULT Delete() override {
    if (FAILED(Call("Delete"))) return E_FAIL;
    // Takes the entry out of the store but leaves its own values and flags alone. An id that was
    // not saved is no error.
    Store().saved.erase(id_);
    return S_OK;
  }
  HRESULT IsValid(vyMiddleLayer::IValidationFailure** failure, VARIANT_BOOL* valid) override;
  HRESULT IsPersisted(VARIANT_BOOL* persisted) override {
    *persisted = persisted_ ? VARIANT_TRUE : VARIANT_FALSE;
    // The answer is written before the call is recorded, so it is set even when this call is told
    // to fail.
    return Call("IsPersisted");
  }
  HRESULT IsDirty(VARIANT_BOOL* dirty) override {
    *dirty = dirty_ ? VARIANT_TRUE : VARIANT_FALSE;
    return Call("IsDirty");
  }

 private:
  // A value of another type reads as 0 instead of being converted.
  static void Read(const CComVariant& value, LONG* out) { *out = value.vt == VT_I4 ? value.lVal : 0; }
  static void Read(const CComVariant& value, DATE* out) { *out = value.vt == VT_DATE ? value.date : 0; }
  // The caller gets a newly allocated string to free, or null when the value is not a string.
  static void Read(const CComVariant& value, BSTR* out) {
    *out = value.vt == VT_BSTR ? SysAllocStringFromQString(QStringFromBSTR(value.bstrVal)) : nullptr;
  }
  static CComVariant Make(LONG value) { return CComVariant(value); }
  // A DATE is a plain double, so the variant is tagged VT_DATE by hand; without the tag `Read`
  // would give 0 for it.
  static CComVariant Make(DATE value) {
    CComVariant made;
    made.vt = VT_DATE;
    made.date = value;
    return made;
  }
  static CComVariant Make(BSTR value) { return CComVariant(QStringFromBSTR(value)); }

  // Stays -1 until `New` or `Load` gives the entry its number.
  long id_ = -1;
  bool persisted_ = false;
  bool dirty_ = false;
  std::map<std::string, CComVariant> values_;
};

// Registers the entry class in the process for the life of the object.
class ScriptedEntryClass {
 public:
  ScriptedEntryClass();
  ~ScriptedEntryClass();

 private:
  // Names the registration made in the constructor, which the destructor revokes.
  DWORD cookie_ = 0;
};

}  // namespace scripted
