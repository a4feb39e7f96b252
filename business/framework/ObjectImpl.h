// The persistence core of a business object: its domain properties, its
// persistence flags and state, and the moves of property values between the
// object and a row of the data source of class DataSource, which is made
// afresh for every load, save and delete.
//
// The business class T derives from it and gives:
//   static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();
//   IFactoryManager* GetFactoryManager();     (IRequireFactoryManagerImpl)
//   IDataConnection* DataConnection();         (IRequireDataConnectionImpl)
//   HRESULT put_DataConnection(IDataConnection*);
//   the reports of vyLogComErrorImpl, and IPersistentObjectImpl<T>'s
//   DoObjectIsValidTest, MoveDataSourceToThisObject and
//   PutPropertiesToDataSource.
// A class whose objects have the custom fields its data source defines, as
// properties beside its builder's, says so:
//   static constexpr bool kCustomFields = true;
#pragma once

#include "business/framework/DataSourceProxy.h"
#include "business/framework/DomainProperty.h"
#include "business/framework/MethodGuard.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "com/atlbase.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/safearray.h"
#include "suite/vyComUtils.h"

#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vyObjectImpl {

// Whether the date text of the date stamps and the time text of the time
// stamps agree entry by entry (the operator is not compared).  No stored
// stamps (the object was read with the check off) count as unchanged.
bool SameTimestamps(const VARIANT& stored, const VARIANT& current);

// The text of a failure: "Name: description", or the description alone.
QString FailureText(IValidationFailure* failure, bool withPropertyName);

}  // namespace vyObjectImpl

template <class T, const CLSID* DataSource>
class CObjectImpl : public CDataSourceProxyOwner {
 public:
  using IDataSource = vyMiddleLayerDataAccess::IDataSource;

  CObjectImpl() { VariantInit(&timestamps_); }
  virtual ~CObjectImpl() {
    byPosition_.clear();
    properties_.clear();
    VariantClear(&timestamps_);
  }
  CObjectImpl(const CObjectImpl&) = delete;
  CObjectImpl& operator=(const CObjectImpl&) = delete;

  // A new data source of the class's CLSID from the object's factory
  // manager, on the object's connection, opened, held by `out`.
  [[nodiscard]] virtual HRESULT CreateDataSource(CDataSourceProxy* out) {
    static constexpr char kMethod[] = "CObjectImpl::CreateDataSource()";
    try {
      CComQIPtr<IObjectFactory> factory(Self().GetFactoryManager());
      CComPtr<IDataSource> source;
      if (!factory || FAILED(factory->CreateObject(*DataSource, IIDOf<IDataSource>, reinterpret_cast<void**>(&source))) ||
          !source) {
        return Report(E_FAIL, vyMiddleLayerMessage::kDataSourceNotCreated, kMethod);
      }
      CComQIPtr<vyDataConnection::IRequireDataConnection> taker(source.p);
      if (!taker) return Report(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, kMethod);
      if (Self().DataConnection()) {
        (void)taker->put_DataConnection(Self().DataConnection());
      } else {
        CComPtr<IDataConnection> connection;
        if (SUCCEEDED(taker->get_DataConnection(&connection)) && connection) {
          (void)Self().put_DataConnection(connection);
        }
      }
      out->Hold(source);
      // A data source answers rows only once open; the holder closes it.
      return source->Open();
    } catch (const vyMiddleLayerException& carried) {
      return carried.Result();
    } catch (...) {
      return Report(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
    }
  }

  virtual void AddDomainProperty(const CComBSTR& name, CDomainPropertyBase* property) {
    properties_[name] = CCountedPtr<CDomainPropertyBase>(property);
  }
  // The object's properties, made from the class's property descriptions on
  // first use, and its custom fields' after them.
  virtual CDomainPropertyMap& DomainProperties() {
    if (!mapBuilt_) {
      const CDomainPropertySpecMapInfo& info = T::GetDomainPropertySpecMap();
      customFieldCount_ = info.customFieldCount;
      positions_ = &PositionsOfProperties();
      byPosition_.reserve(info.specs.size());
      for (const auto& [name, spec] : info.specs) AddDomainProperty(name, NewProperty(*spec));
      mapBuilt_ = true;
      if constexpr (HasCustomFields()) AddClassCustomFields();
    }
    return properties_;
  }
  virtual const std::vector<CComBSTR>& KeyPropertyNames() const { return T::GetDomainPropertySpecMap().keyNames; }
  // The property of that name; null for a name the object does not have.
  virtual CDomainPropertyBase* GetDomainProperty(const CComBSTR& name) { return FindDomainProperty(BstrView(name)); }
  // The same for a name held anywhere: no BSTR is made for the look-up of a
  // property of the class's builder.  The map's order matches a name only
  // when the texts are the same, so an exact look-up by hash finds what a
  // search of the map would.
  CDomainPropertyBase* FindDomainProperty(QStringView name) {
    (void)DomainProperties();  // sets positions_
    const auto found = positions_->find(std::u16string_view(name.utf16(), static_cast<size_t>(name.size())));
    if (found != positions_->end() && found->second < byPosition_.size()) return byPosition_[found->second];
    if (customFieldCount_ == 0) return nullptr;
    const auto custom = properties_.find(CComBSTR(name.toString()));
    return custom == properties_.end() ? nullptr : custom->second.Get();
  }
  // False for a null or empty name.
  virtual bool DomainProperty(BSTR name) {
    try {
      return SysStringLen(name) > 0 && FindDomainProperty(BstrView(name)) != nullptr;
    } catch (...) {
      (void)Report(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, "CObjectImpl::DomainProperty()");
      return false;
    }
  }
  // Whether a property's description shares an access bit with the object.
  bool Accessible(const CDomainPropertyBase& property) const {
    return (property.GetSpec()->GetAccessMask() & accessMask_) != 0;
  }

  // The class's count of custom fields, known once the properties are made.
  virtual long CustomFieldCount() {
    (void)DomainProperties();
    return customFieldCount_;
  }
  static CComBSTR CustomFieldName(long index) {
    return CComBSTR(QStringLiteral("CustomFieldIndex%1").arg(index));
  }

  // A property description for a custom field of data-file type code `type`, without
  // accessors; E_FAIL with message 160 for a type no property can hold.
  [[nodiscard]] virtual HRESULT CreateDomainPropertySpec(long type, CDomainPropertySpecBase** out) {
    static constexpr char kMethod[] = "CObjectImpl::CreateDomainPropertySpec()";
    if (!out) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
    *out = nullptr;
    const long flags = vyPropertyPass::kBuilderDefault;
    switch (type) {
      case 1: case 2: case 3: *out = new CDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(flags); break;
      case 4: case 13: case 14: case 15: case 19: *out = new CDomainPropertySpec<T, long_DomainPropertyPolicies>(flags); break;
      case 5: case 16: case 17: case 18: *out = new CDomainPropertySpec<T, short_DomainPropertyPolicies>(flags); break;
      case 7: *out = new CDomainPropertySpec<T, float_DomainPropertyPolicies>(flags); break;
      case 8: *out = new CDomainPropertySpec<T, double_DomainPropertyPolicies>(flags); break;
      case 9: *out = new CDomainPropertySpec<T, CURRENCY_DomainPropertyPolicies>(flags); break;
      case 10: *out = new CDomainPropertySpec<T, VARIANT_BOOL_DomainPropertyPolicies>(flags); break;
      case 11: case 12: *out = new CDomainPropertySpec<T, DATE_DomainPropertyPolicies>(flags); break;
      default: return Report(E_FAIL, vyMiddleLayerMessage::kUnsupportedCustomFieldType, kMethod);
    }
    return S_OK;
  }

  // One property description per custom field that the data source defines,
  // added to `map` under CustomFieldName(index), without accessors and
  // outside the property passes, with the access mask given; `count` gets the
  // data source's count of fields.  A definition that cannot be read is
  // reported (message 453) and its field left out; a field without one, or of
  // a type no property holds, is left out too.
  [[nodiscard]] virtual HRESULT AddCustomFieldsToDomainPropertySpecs(CDomainPropertySpecMap& map, long accessMask,
                                                                     long* count) {
    static constexpr char kMethod[] = "CObjectImpl::AddCustomFieldsToDomainPropertySpecs()";
    if (!count) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
    *count = 0;
    return RunReported<T, vyMiddleLayerBusiness::IPersistentObject>(kMethod, [&] {
      CDataSourceProxy source(*this);
      ThrowIfFailed(CreateDataSource(&source));
      CComQIPtr<vyMiddleLayerDataAccess::ICustomFields> fields(source.Get());
      if (!fields) return Report(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, kMethod);
      ThrowIfFailed(fields->get_Count(count));
      for (long index = 0; index < *count; ++index) {
        CComPtr<vyMiddleLayerDataAccess::ICustomFieldDefinition> definition;
        if (const HRESULT hr = fields->GetDefinition(index, &definition); FAILED(hr)) {
          (void)Report(hr, vyMiddleLayerMessage::kCloneNotCreated, kMethod);
          continue;
        }
        long type = 0;
        CDomainPropertySpecBase* spec = nullptr;
        if (!definition || FAILED(definition->get_FieldType(&type)) || FAILED(CreateDomainPropertySpec(type, &spec))) {
          continue;
        }
        spec->SetFlags(0);
        spec->SetAccessMask(accessMask);
        map[CustomFieldName(index)] = CCountedPtr<CDomainPropertySpecBase>(spec);
      }
      return S_OK;
    });
  }

  // Marks the class's custom fields for building again: the next object
  // whose properties are made asks the data source for them anew, and every
  // data source of the class routes its properties anew.
  void SetCustomFieldsAdded(bool added) {
    CustomFieldSpecs().added = added;
    if (!added) return;
    CDataSourceProxy source(*this);
    if (SUCCEEDED(CreateDataSource(&source)) && source) (void)source->RefreshCustomFields();
  }

  // Reads each custom field the object may reach from the data source's
  // current row, without marking it dirty; the first failure ends the walk.
  [[nodiscard]] virtual HRESULT GetCustomFieldsFromDataSource(IDataSource* ds) {
    static constexpr char kMethod[] = "CObjectImpl::GetCustomFieldsFromDataSource()";
    return WalkCustomFields(ds, kMethod, [](vyMiddleLayerDataAccess::ICustomFields* fields, long index,
                                            CDomainPropertyBase& property) {
      CComVariant value;
      const HRESULT hr = fields->GetValue(index, &value);
      if (SUCCEEDED(hr)) property.PutValue(value, false);
      return hr;
    });
  }
  // Writes each changed custom field the object may reach to the data
  // source's current row; the first failure ends the walk.
  [[nodiscard]] virtual HRESULT PutCustomFieldsToDataSource(IDataSource* ds) {
    static constexpr char kMethod[] = "CObjectImpl::PutCustomFieldsToDataSource()";
    return WalkCustomFields(ds, kMethod, [](vyMiddleLayerDataAccess::ICustomFields* fields, long index,
                                            CDomainPropertyBase& property) {
      return property.IsDirty() ? fields->PutValue(index, property.StoredValue()) : S_OK;
    });
  }

  [[nodiscard]] virtual HRESULT ValidateObjectBeforeSave() {
    static constexpr char kMethod[] = "CObjectImpl::ValidateObjectBeforeSave()";
    return RunReported<T, vyMiddleLayerBusiness::IPersistentObject>(kMethod, [&] {
      if (GetReadOnly()) return Report(E_FAIL, vyMiddleLayerMessage::kObjectReadOnly, kMethod);
      if (GetObjectState() == 0) return Report(E_FAIL, vyMiddleLayerMessage::kNeitherNewNorLoaded, kMethod);
      if (!(TrustValidatedFlag() && GetValidated())) {
        VARIANT_BOOL valid = VARIANT_FALSE;
        CComPtr<IValidationFailure> failure;
        const HRESULT hr = Self().DoObjectIsValidTest(&valid, &failure);
        if (FAILED(hr)) return hr;
        if (valid != VARIANT_TRUE) {
          return T::template ReportError<vyMiddleLayerBusiness::IPersistentObject>(
              E_FAIL, vyObjectImpl::FailureText(failure, true), kMethod);
        }
      }
      return BeforeSave();
    });
  }

  [[nodiscard]] virtual HRESULT LoadFromCurrentDataSourceRow(IDataSource* ds) {
    if (!ds) return E_INVALIDARG;
    return RunReported<T, vyMiddleLayerBusiness::IPersistentObject>("CObjectImpl::LoadFromCurrentDataSourceRow()", [&] {
      ResetOperationFlags();
      SetValidated(false);
      ThrowIfFailed(GetPropertiesFromDataSource(ds, vyPropertyPass::kLoadMask));
      ThrowIfFailed(GetPropertiesFromDataSource(ds, vyPropertyPass::kRead));
      ThrowIfFailed(GetCustomFieldsFromDataSource(ds));
      ThrowIfFailed(GetTimestampsFromDataSource(ds, nullptr));
      ThrowIfFailed(TakeConnectionOf(ds));
      SetPersisted(true);
      ThrowIfFailed(AfterObjectPopulated());
      SetObjectState(1);
      return S_OK;
    });
  }

  [[nodiscard]] virtual HRESULT SaveToCurrentDataSourceRow(IDataSource* ds) {
    if (!ds) return E_INVALIDARG;
    return RunReported<T, vyMiddleLayerBusiness::IPersistentObject>("CObjectImpl::SaveToCurrentDataSourceRow()", [&] {
      ResetOperationFlags();
      const bool update = GetPersisted();
      if (update) {
        ThrowIfFailed(Self().MoveDataSourceToThisObject(ds));
        ThrowIfFailed(CheckConcurrency(ds));
      } else {
        ThrowIfFailed(ds->AddNewRow());
      }
      // A value the data source refuses fails the save before the row is
      // written, so that no change is lost while the save reports success.
      ThrowIfFailed(Self().PutPropertiesToDataSource(ds, vyPropertyPass::kSaveMask));
      ThrowIfFailed(Self().PutPropertiesToDataSource(ds, vyPropertyPass::kWrite));
      ThrowIfFailed(PutCustomFieldsToDataSource(ds));
      ThrowIfFailed(ds->SaveRow());
      ThrowIfFailed(AfterSave(update, ds));
      SetWasPersisted(GetPersisted());
      SetPersisted(true);
      for (auto& [name, property] : DomainProperties()) {
        property->SetWasDirty(property->IsDirty());
        property->SetDirty(false);
      }
      ShowStoredAmounts(ds);
      ThrowIfFailed(GetTimestampsFromDataSource(ds, nullptr));
      SetSaved(true);
      return S_OK;
    });
  }

  [[nodiscard]] virtual HRESULT DeleteFromCurrentDataSourceRow(IDataSource* ds) {
    static constexpr char kMethod[] = "CObjectImpl::DeleteFromCurrentDataSourceRow()";
    if (!ds) return E_INVALIDARG;
    return RunReported<T, vyMiddleLayerBusiness::IPersistentObject>(kMethod, [&] {
      if (GetReadOnly()) return Report(E_FAIL, vyMiddleLayerMessage::kObjectReadOnly, kMethod);
      ResetOperationFlags();
      if (GetPersisted()) {
        ThrowIfFailed(BeforeDelete());
        ThrowIfFailed(Self().MoveDataSourceToThisObject(ds));
        ThrowIfFailed(ds->DeleteRow());
      }
      SetWasPersisted(GetPersisted());
      SetPersisted(false);
      SetDeleted(true);
      return S_OK;
    });
  }

  // A column stores an amount rounded to its decimals: the amounts just
  // written are read back from the row, so that the object shows what was
  // stored (0.13, not the 0.125 it was given).  The row is written by now:
  // a row that cannot be found again, or a value that cannot be read,
  // leaves the value the object had.
  void ShowStoredAmounts(IDataSource* ds) {
    std::vector<std::pair<CComBSTR, CDomainPropertyBase*>> amounts;
    for (auto& [name, property] : DomainProperties()) {
      const long flags = property->GetSpec()->GetFlags();
      const bool readBack = (flags & vyPropertyPass::kWrite) != 0 && (flags & vyPropertyPass::kRead) != 0;
      if (readBack && property->WasDirty() && property->StoredValue().vt == VT_R8 && Accessible(*property)) {
        amounts.emplace_back(name, property.Get());
      }
    }
    if (amounts.empty() || !StandsOnOwnRow(ds)) return;
    for (const auto& [name, property] : amounts) {
      CComVariant stored;
      if (SUCCEEDED(ds->GetColumnValue(name, &stored)) && SUCCEEDED(stored.ChangeType(VT_R8))) {
        property->PutValue(stored, false);
      }
    }
  }
  // Moves the data source to the object's row, and makes sure it is that
  // row: each key column holds the object's key value.  The data source
  // that has just written the row stands on it already.
  bool StandsOnOwnRow(IDataSource* ds) {
    if (CurrentRowHoldsOwnKey(ds)) return true;
    VARIANT_BOOL found = VARIANT_FALSE;
    try {
      CComPtr<vyComUtils::IPairCollection> key = KeyPairs();
      CComQIPtr<IDispatch> keyDispatch(key.p);
      if (FAILED(ds->FindRowEQ(CComVariant(keyDispatch.p), &found)) || found != VARIANT_TRUE) return false;
    } catch (const std::runtime_error&) {
      return false;
    }
    return CurrentRowHoldsOwnKey(ds);
  }
  bool CurrentRowHoldsOwnKey(IDataSource* ds) {
    const auto& names = KeyPropertyNames();
    if (names.empty()) return false;
    for (const CComBSTR& name : names) {
      CComVariant onRow;
      const CDomainPropertyBase* property = FindDomainProperty(BstrView(name));
      if (!property || FAILED(ds->GetColumnValue(name, &onRow))) return false;
      if (VarCmp(&onRow, const_cast<VARIANT*>(&property->StoredValue()), 0, 0) != VARCMP_EQ) return false;
    }
    return true;
  }

  // Class hooks.
  [[nodiscard]] virtual HRESULT AfterObjectPopulated() { return S_OK; }
  [[nodiscard]] virtual HRESULT BeforeSave() { return S_OK; }
  [[nodiscard]] virtual HRESULT AfterSave(bool /*wasUpdate*/, IDataSource*) { return S_OK; }
  [[nodiscard]] virtual HRESULT BeforeDelete() { return S_OK; }
  virtual bool TrustValidatedFlag() { return false; }

  // A new object of the same class, prepared by the factory manager, with
  // this one's connection, stamps, flags (not Validated: the copy must be
  // tested again) and properties.
  [[nodiscard]] virtual HRESULT CloneObject(IUnknown** out) {
    static constexpr char kMethod[] = "CObjectImpl::CloneObject()";
    if (!out) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
    *out = nullptr;
    return RunReported<T, vyMiddleLayerBusiness::IPersistentObject>(kMethod, [&] {
      CComObject<T>* made = nullptr;
      HRESULT hr = CComObject<T>::CreateInstance(&made);
      if (FAILED(hr) || !made) return Report(FAILED(hr) ? hr : E_OUTOFMEMORY, vyMiddleLayerMessage::kCloneNotCreated, kMethod);
      CComPtr<CComObject<T>> clone(made);
      CComQIPtr<vyFactoryManager::IObjectInitializer> initializer(Self().GetFactoryManager());
      if (!initializer) return Report(E_FAIL, vyMiddleLayerMessage::kNoObjectInitialisation, kMethod);
      if (FAILED(initializer->InitObject(clone->GetUnknown()))) {
        return Report(E_FAIL, vyMiddleLayerMessage::kCloneNotInitialised, kMethod);
      }
      CopyStateTo(*clone);
      hr = AfterClone(clone);
      if (FAILED(hr)) return hr;
      *out = clone->GetUnknown();
      (*out)->AddRef();
      return S_OK;
    });
  }
  // Class hook after a clone was made.
  [[nodiscard]] virtual HRESULT AfterClone(T* /*clone*/) { return S_OK; }

  virtual void SetPersisted(bool v) { persisted_ = v; }
  virtual bool GetPersisted() const { return persisted_; }
  virtual bool GetWasPersisted() const { return wasPersisted_; }
  virtual void SetWasPersisted(bool v) { wasPersisted_ = v; }
  virtual bool GetSaved() const { return saved_; }
  virtual void SetSaved(bool v) { saved_ = v; }
  virtual bool GetDeleted() const { return deleted_; }
  virtual void SetDeleted(bool v) { deleted_ = v; }
  virtual long GetObjectState() const { return objectState_; }
  virtual void SetObjectState(long v) { objectState_ = v; }
  virtual bool GetReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool v) { readOnly_ = v; }
  virtual long GetAccessMask() const { return accessMask_; }
  virtual void SetAccessMask(long v) { accessMask_ = v; }
  virtual void SetValidated(bool v) { validated_ = v; }
  virtual bool GetValidated() const { return validated_; }

  // Reads the properties of one pass (flags AND 5 equal to `pass`) that the
  // object may reach, without marking them dirty.
  [[nodiscard]] virtual HRESULT GetPropertiesFromDataSource(IDataSource* ds, long pass) {
    for (auto& [name, property] : DomainProperties()) {
      if ((property->GetSpec()->GetFlags() & vyPropertyPass::kLoadMask) != pass || !Accessible(*property)) continue;
      CComVariant value;
      const HRESULT hr = ds->GetColumnValue(name, &value);
      if (FAILED(hr)) return hr;
      property->PutValue(value, false);
    }
    return S_OK;
  }
  // Into `target`, or the object's own stamps when it is null.
  [[nodiscard]] virtual HRESULT GetTimestampsFromDataSource(IDataSource* ds, VARIANT* target) {
    VARIANT* into = target ? target : &timestamps_;
    VariantClear(into);
    return ConcurrencyCheckingEnabled() ? ds->GetTimestamps(into) : S_OK;
  }
  // kConcurrencyConflict when the row's stamps changed since it was read.
  [[nodiscard]] virtual HRESULT CheckConcurrency(IDataSource* ds) {
    if (!ConcurrencyCheckingEnabled()) return S_OK;
    CComVariant current;
    const HRESULT hr = GetTimestampsFromDataSource(ds, &current);
    if (FAILED(hr)) return hr;
    return vyObjectImpl::SameTimestamps(timestamps_, current) ? S_OK : kConcurrencyConflict;
  }
  virtual void ResetOperationFlags() {
    saved_ = deleted_ = wasPersisted_ = false;
    for (auto& [name, property] : DomainProperties()) property->SetWasDirty(false);
  }
  virtual bool ConcurrencyCheckingEnabled() {
    CComPtr<vyMiddleLayerBusiness::IConcurrency> concurrency;
    if (FAILED(Self().GetUnknown()->QueryInterface(IIDOf<vyMiddleLayerBusiness::IConcurrency>,
                                                   reinterpret_cast<void**>(&concurrency)))) {
      return false;
    }
    long mode = 0;
    return SUCCEEDED(concurrency->GetConcurrencyMode(&mode)) && mode == 1;
  }

  // What IConcurrency asks of the object.
  void MarkAllDomainPropertiesDirty() {
    for (auto& [name, property] : DomainProperties()) property->SetDirty(true);
  }
  // The object id: a pair collection of the key properties' names and
  // stored values, in key order.  A pair or collection that cannot be made
  // or filled throws (answered as E_ABORT with message 151).
  CComPtr<vyComUtils::IPairCollection> KeyPairs() {
    const auto check = [](HRESULT hr) {
      if (FAILED(hr)) throw std::runtime_error("the object id could not be built");
    };
    CComPtr<vyComUtils::IPairCollection> pairs;
    CComPtr<vyComUtils::IPair> pair;
    check(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
    check(CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    for (const CComBSTR& name : KeyPropertyNames()) {
      check(pair->Reset());
      check(pair->put_Key(name.m_str));
      CComVariant value;
      if (CDomainPropertyBase* property = GetDomainProperty(name)) (void)property->GetValue(&value);
      check(pair->put_Value(value));
      long index = -1;
      check(pairs->Add(pair, &index));
    }
    return pairs;
  }

  // What a save or a delete changes in the object, kept before a memory
  // set writes it: when the set's transaction is rolled back, the object
  // is put back as it was, so that it is saved again next time.
  struct PersistenceState {
    bool persisted = false;
    bool wasPersisted = false;
    bool saved = false;
    bool deleted = false;
    long objectState = 0;
    std::vector<std::pair<bool, bool>> dirtyAndWasDirty;  // in the property map's order
    CComVariant timestamps;
  };
  PersistenceState KeepPersistenceState() {
    PersistenceState kept{persisted_, wasPersisted_, saved_, deleted_, objectState_, {}, {}};
    for (auto& [name, property] : DomainProperties()) {
      kept.dirtyAndWasDirty.emplace_back(property->IsDirty(), property->WasDirty());
    }
    ThrowIfFailed(VariantCopy(&kept.timestamps, &timestamps_));
    return kept;
  }
  void RestorePersistenceState(const PersistenceState& kept) {
    persisted_ = kept.persisted;
    wasPersisted_ = kept.wasPersisted;
    saved_ = kept.saved;
    deleted_ = kept.deleted;
    objectState_ = kept.objectState;
    auto flags = kept.dirtyAndWasDirty.begin();
    for (auto& [name, property] : DomainProperties()) {
      if (flags == kept.dirtyAndWasDirty.end()) break;
      property->SetDirty(flags->first);
      property->SetWasDirty(flags->second);
      ++flags;
    }
    ThrowIfFailed(VariantCopy(&timestamps_, &kept.timestamps));
  }

  // A property's stored value (for the object validators).
  HRESULT GetDomainPropertyValue(const QString& name, VARIANT* value) {
    CDomainPropertyBase* property = FindDomainProperty(name);
    return property ? property->GetValue(value) : E_INVALIDARG;
  }

 protected:
  [[nodiscard]] HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<vyMiddleLayerBusiness::IPersistentObject>(hr, id, method);
  }

 private:
  using PropertyPositions = std::unordered_map<std::u16string_view, size_t>;

  // The custom fields of the class: made once per process by the first
  // object that reaches a data source, and again after
  // SetCustomFieldsAdded(true).  Descriptions made before stay alive: the
  // properties of the objects made with them still describe themselves by
  // them.
  struct ClassCustomFields {
    bool built = false;
    bool added = false;
    long count = 0;
    CDomainPropertySpecMap specs;
    std::vector<CDomainPropertySpecMap> retired;
  };
  static ClassCustomFields& CustomFieldSpecs() {
    static ClassCustomFields fields;
    return fields;
  }
  static constexpr bool HasCustomFields() {
    if constexpr (requires { T::kCustomFields; }) {
      return T::kCustomFields;
    } else {
      return false;
    }
  }

  T& Self() { return static_cast<T&>(*this); }

  CDomainPropertyBase* NewProperty(CDomainPropertySpecBase& spec) {
    CDomainPropertyBase* made = spec.NewDomainProperty();
    if (!made) throw vyMiddleLayerException(E_OUTOFMEMORY);
    byPosition_.push_back(made);
    return made;
  }

  // Adds the class's custom-field properties, asking the data source for
  // them first when the class has none yet (or they were marked added).  An
  // object that cannot reach a data source yet leaves that to a later one.
  void AddClassCustomFields() {
    ClassCustomFields& custom = CustomFieldSpecs();
    if ((!custom.built || custom.added) && Self().GetFactoryManager()) {
      CDomainPropertySpecMap made;
      long count = 0;
      if (SUCCEEDED(AddCustomFieldsToDomainPropertySpecs(made, kDefaultAccessMask, &count))) {
        custom.retired.push_back(std::exchange(custom.specs, std::move(made)));
        custom.count = count;
        custom.built = true;
        custom.added = false;
      }
    }
    customFieldCount_ += custom.count;
    for (const auto& [name, spec] : custom.specs) {
      CDomainPropertyBase* property = spec->NewDomainProperty();
      if (!property) throw vyMiddleLayerException(E_OUTOFMEMORY);
      AddDomainProperty(name, property);
    }
  }

  // Runs `step` on each custom field the object may reach, in index order,
  // through the data source's custom-field interface; nothing without custom
  // fields.
  template <class Step>
  HRESULT WalkCustomFields(IDataSource* ds, const char* method, Step&& step) {
    return RunReported<T, vyMiddleLayerBusiness::IPersistentObject>(method, [&] {
      const long count = CustomFieldCount();
      if (count == 0) return S_OK;
      CComQIPtr<vyMiddleLayerDataAccess::ICustomFields> fields(ds);
      if (!fields) return Report(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, method);
      for (long index = 0; index < count; ++index) {
        CDomainPropertyBase* property = GetDomainProperty(CustomFieldName(index));
        if (!property || !Accessible(*property)) continue;
        if (const HRESULT hr = step(fields.p, index, *property); FAILED(hr)) return hr;
      }
      return S_OK;
    });
  }

  // Where each property of the class comes in its description map, and so
  // in the order the object's properties are made.
  static const PropertyPositions& PositionsOfProperties() {
    static const PropertyPositions positions = [] {
      PropertyPositions made;
      for (const auto& [key, spec] : T::GetDomainPropertySpecMap().specs) {
        const QStringView text = BstrView(key.m_str);
        made.emplace(std::u16string_view(text.utf16(), static_cast<size_t>(text.size())), made.size());
      }
      return made;
    }();
    return positions;
  }

  void CopyStateTo(T& clone) {
    CObjectImpl& target = clone;
    // Made in process, the clone has the services only of the initializers
    // that give them; without a factory manager it could not persist.
    if (!clone.GetFactoryManager()) (void)clone.SetFactoryManager(Self().GetFactoryManager());
    if (Self().DataConnection() && Self().DataConnection() != clone.DataConnection()) {
      (void)clone.put_DataConnection(Self().DataConnection());
    }
    ThrowIfFailed(VariantCopy(&target.timestamps_, &timestamps_));
    target.SetPersisted(GetPersisted());
    target.SetWasPersisted(GetWasPersisted());
    target.SetSaved(GetSaved());
    target.SetDeleted(GetDeleted());
    target.SetObjectState(GetObjectState());
    target.SetReadOnly(GetReadOnly());
    target.SetAccessMask(GetAccessMask());
    for (auto& [name, property] : DomainProperties()) {
      if (CDomainPropertyBase* copy = target.GetDomainProperty(name)) property->CopyTo(copy);
    }
  }

  // The object takes the data source's connection when it has another.
  HRESULT TakeConnectionOf(IDataSource* ds) {
    CComQIPtr<vyDataConnection::IRequireDataConnection> giver(ds);
    if (!giver) return S_OK;
    CComPtr<IDataConnection> connection;
    const HRESULT hr = giver->get_DataConnection(&connection);
    if (FAILED(hr)) return hr;
    if (connection.p == Self().DataConnection()) return S_OK;
    return Self().put_DataConnection(connection);
  }

  bool persisted_ = false;
  bool wasPersisted_ = false;
  CDomainPropertyMap properties_;
  const PropertyPositions* positions_ = nullptr;   // the class's, set with the map
  std::vector<CDomainPropertyBase*> byPosition_;  // the map's own, in the class's order
  bool mapBuilt_ = false;
  VARIANT timestamps_;
  long objectState_ = 0;
  bool readOnly_ = false;
  long accessMask_ = kDefaultAccessMask;
  bool validated_ = false;
  long customFieldCount_ = 0;
  bool saved_ = false;
  bool deleted_ = false;
};
