// Domain properties: the description of a business class's property (its
// property description, shared by the class's objects) and the value each object holds for
// it, with its dirty, was-dirty and read-only flags.
#pragma once

#include "business/framework/CountedPtr.h"
#include "business/framework/DomainPropertyPolicies.h"
#include "com/bstrorder.h"
#include "vyMiddleLayerException.h"

#include <map>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class CDomainPropertyBase;

// The pass flags of a property description.
namespace vyPropertyPass {
constexpr long kRead = 1;        // read from the data source on load
constexpr long kWrite = 2;       // written to the data source on save
constexpr long kFirstPass = 4;   // taken before the other properties
constexpr long kBuilderDefault = kRead | kWrite;
constexpr long kLoadMask = kRead | kFirstPass;
constexpr long kSaveMask = kWrite | kFirstPass;
}  // namespace vyPropertyPass

constexpr long kDefaultAccessMask = 0x8000;

class CDomainPropertySpecBase {
 public:
  explicit CDomainPropertySpecBase(long flags) : flags_(flags) {}
  virtual ~CDomainPropertySpecBase() = default;
  CDomainPropertySpecBase(const CDomainPropertySpecBase&) = delete;
  CDomainPropertySpecBase& operator=(const CDomainPropertySpecBase&) = delete;

  virtual VARTYPE GetVarType() const = 0;
  // A new property bound to this property description; null when memory runs out.
  virtual CDomainPropertyBase* NewDomainProperty() = 0;
  // Calls the class's getter on `object` (a property description without one leaves `out`).
  [[nodiscard]] virtual HRESULT InvokeGetter(void* object, VARIANT* out) = 0;
  // Calls the class's setter with `value` changed to the property description's type;
  // DISP_E_TYPEMISMATCH when it cannot be.
  [[nodiscard]] virtual HRESULT InvokeSetter(void* object, VARIANT value) = 0;
  virtual bool HasGetter() const = 0;
  virtual bool HasSetter() const = 0;

  virtual void SetFlags(long flags) { flags_ = flags; }
  virtual long GetFlags() const { return flags_; }
  virtual void SetAccessMask(long mask) { accessMask_ = mask; }
  virtual long GetAccessMask() const { return accessMask_; }

 private:
  long flags_;
  long accessMask_ = kDefaultAccessMask;
};

class CDomainPropertyBase {
 public:
  explicit CDomainPropertyBase(CDomainPropertySpecBase* spec) : spec_(spec) { VariantInit(&value_); }
  virtual ~CDomainPropertyBase() { VariantClear(&value_); }
  CDomainPropertyBase(const CDomainPropertyBase&) = delete;
  CDomainPropertyBase& operator=(const CDomainPropertyBase&) = delete;

  virtual CDomainPropertySpecBase* GetSpec() const { return spec_; }
  virtual void SetDirty(bool dirty) { dirty_ = dirty; }
  virtual bool IsDirty() const { return dirty_; }
  virtual void SetWasDirty(bool wasDirty) { wasDirty_ = wasDirty; }
  virtual bool WasDirty() const { return wasDirty_; }
  virtual void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  virtual bool IsReadOnly() const { return readOnly_; }

  [[nodiscard]] virtual HRESULT GetValue(VARIANT* out) const {
    VariantClear(out);
    return VariantCopy(out, &value_);
  }
  // Stores `v` with its own type; a copy that fails leaves VT_ERROR with
  // the failure code and throws it.
  virtual void PutValue(const VARIANT& v, bool markDirty) {
    if (markDirty) dirty_ = true;
    CopyIn(v);
  }
  // Back to the typed empty value of the property description.
  virtual void ResetValue() {
    VariantClear(&value_);
    if (spec_) (void)VariantChangeType(&value_, &value_, 0, spec_->GetVarType());
  }
  virtual void CopyTo(CDomainPropertyBase* target) const {
    if (target == this) return;
    target->CopyIn(value_);
    target->dirty_ = dirty_;
    target->wasDirty_ = wasDirty_;
    target->readOnly_ = readOnly_;
  }

  const VARIANT& StoredValue() const { return value_; }

 protected:
  VARIANT& MutableValue() { return value_; }
  void CopyIn(const VARIANT& v) {
    if (&v == &value_) return;
    const HRESULT hr = VariantCopy(&value_, &v);
    if (FAILED(hr)) {
      VariantClear(&value_);
      value_.vt = VT_ERROR;
      value_.scode = hr;
      throw vyMiddleLayerException(hr);
    }
  }

 private:
  CDomainPropertySpecBase* spec_;
  VARIANT value_;
  bool dirty_ = false;
  bool wasDirty_ = false;
  bool readOnly_ = false;
};

// The value of `stored` as the policy's type: a value of another type is
// changed to it first, and one that cannot be (VT_NULL, text that is no
// number) reads as the typed empty value.  Text comes as a new copy.
template <class Policy>
typename Policy::Value ReadTyped(const VARIANT& stored) {
  // A date out of the range of VT_DATE is kept under its source type.
  if (stored.vt == Policy::kVarType || stored.vt == Policy::kSourceType) return Policy::Read(stored);
  VARIANT changed;
  VariantInit(&changed);
  if (FAILED(VariantChangeType(&changed, &stored, 0, Policy::kVarType))) {
    VariantClear(&changed);
    (void)VariantChangeType(&changed, &changed, 0, Policy::kVarType);
  }
  typename Policy::Value value = Policy::Read(changed);
  VariantClear(&changed);
  return value;
}

// Error info saying that a date was refused; answers DISP_E_OVERFLOW.
[[nodiscard]] HRESULT RefuseDateOutOfRange();

template <class Policy>
class CDomainProperty : public CDomainPropertyBase {
 public:
  using V = typename Policy::Value;

  explicit CDomainProperty(CDomainPropertySpecBase* spec) : CDomainPropertyBase(spec) { ResetValue(); }

  // Always S_OK; text comes as a new copy the caller frees.
  virtual HRESULT GetTypedValue(V* out) const {
    *out = ReadTyped<Policy>(StoredValue());
    return S_OK;
  }
  // A date outside the dates a DATE can name (NaN, infinity, before the
  // year 100 or after 9999) is refused and changes nothing.
  virtual HRESULT PutTypedValue(V x, bool markDirty) {
    if constexpr (Policy::kVarType == VT_DATE) {
      if (!VyPartsFromDate(x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return RefuseDateOutOfRange();
    }
    if (markDirty) SetDirty(true);
    Policy::ToVariant(x, &MutableValue());
    return S_OK;
  }
};

// A property that also keeps its baseline: its value before the first
// change not yet saved.
template <class Policy>
class QZDomainProperty : public CDomainProperty<Policy> {
  using Base = CDomainProperty<Policy>;

 public:
  using V = typename Base::V;

  explicit QZDomainProperty(CDomainPropertySpecBase* spec) : Base(spec) {
    VariantInit(&baseline_);
    if (spec) (void)VariantChangeType(&baseline_, &baseline_, 0, spec->GetVarType());
  }
  ~QZDomainProperty() override { VariantClear(&baseline_); }

  void PutValue(const VARIANT& v, bool markDirty) override {
    if (markDirty && !this->IsDirty()) (void)VariantCopy(&baseline_, &this->StoredValue());
    if (!markDirty && &v != &baseline_) (void)VariantCopy(&baseline_, &v);
    Base::PutValue(v, markDirty);
  }
  HRESULT PutTypedValue(V x, bool markDirty) override {
    if (!this->IsDirty()) (void)VariantCopy(&baseline_, &this->StoredValue());
    return Base::PutTypedValue(x, markDirty);
  }
  void CopyTo(CDomainPropertyBase* target) const override {
    Base::CopyTo(target);
    auto* same = dynamic_cast<QZDomainProperty*>(target);
    if (!same || same == this) return;
    (void)VariantCopy(&same->baseline_, this->IsDirty() ? &baseline_ : &this->StoredValue());
  }
  // Always S_OK: the baseline while the property is dirty, else the value.
  HRESULT GetBaselineValue(V* out) const {
    *out = ReadTyped<Policy>(this->IsDirty() ? baseline_ : this->StoredValue());
    return S_OK;
  }

 private:
  VARIANT baseline_;
};

template <class Policy, class = void>
struct KeepsBaseline : std::false_type {};
template <class Policy>
struct KeepsBaseline<Policy, std::void_t<decltype(Policy::kKeepsBaseline)>> : std::bool_constant<Policy::kKeepsBaseline> {};

// The property description of a property of class T under policy Policy.
template <class T, class Policy>
class CDomainPropertySpec : public CDomainPropertySpecBase {
 public:
  using V = typename Policy::Value;
  using Getter = HRESULT (T::*)(V*);
  using Setter = HRESULT (T::*)(V);
  using Property = std::conditional_t<KeepsBaseline<Policy>::value, QZDomainProperty<Policy>, CDomainProperty<Policy>>;

  using CDomainPropertySpecBase::CDomainPropertySpecBase;

  VARTYPE GetVarType() const override { return Policy::kVarType; }
  CDomainPropertyBase* NewDomainProperty() override { return new (std::nothrow) Property(this); }
  bool HasGetter() const override { return getter_ != nullptr; }
  bool HasSetter() const override { return setter_ != nullptr; }

  HRESULT InvokeGetter(void* object, VARIANT* out) override {
    if (!getter_) return S_OK;
    VariantClear(out);
    V typed{};
    const HRESULT hr = (static_cast<T*>(object)->*getter_)(&typed);
    // A refused read leaves the typed empty value.
    if (SUCCEEDED(hr)) Policy::Adopt(typed, out);
    else (void)VariantChangeType(out, out, 0, Policy::kVarType);
    return hr;
  }
  HRESULT InvokeSetter(void* object, VARIANT value) override {
    if (!setter_) return S_OK;
    VARIANT typedValue;
    VariantInit(&typedValue);
    if (FAILED(VariantChangeType(&typedValue, &value, 0, Policy::kVarType))) return DISP_E_TYPEMISMATCH;
    V typed = Policy::Read(typedValue);
    VariantClear(&typedValue);
    const HRESULT hr = (static_cast<T*>(object)->*setter_)(typed);
    Policy::Free(typed);
    return hr;
  }

  void SetGetter(Getter getter) { getter_ = getter; }
  void SetSetter(Setter setter) { setter_ = setter; }

 private:
  Getter getter_ = nullptr;
  Setter setter_ = nullptr;
};

// A class's properties by name, ordered by VarBstrCmp (exact in case), and
// found by a name held anywhere, without making a BSTR.
using CDomainPropertySpecMap = std::map<CComBSTR, CCountedPtr<CDomainPropertySpecBase>, CComBSTRLess>;
using CDomainPropertyMap = std::map<CComBSTR, CCountedPtr<CDomainPropertyBase>, CComBSTRLess>;

// What a class's builder hands out: its property description map, its key properties in
// the builder's order and its custom-field count.
struct CDomainPropertySpecMapInfo {
  CDomainPropertySpecMap specs;
  std::vector<CComBSTR> keyNames;
  long customFieldCount = 0;
};

// Adds a property description of T under `name` with the builder's flags (3), the access
// mask and the accessors; answers the property description for further settings.
template <class T, class Policy>
CDomainPropertySpec<T, Policy>& AddDomainPropertySpec(CDomainPropertySpecMap& map, const char* name,
                                                      typename CDomainPropertySpec<T, Policy>::Getter getter,
                                                      typename CDomainPropertySpec<T, Policy>::Setter setter,
                                                      long accessMask = kDefaultAccessMask) {
  auto* spec = new CDomainPropertySpec<T, Policy>(vyPropertyPass::kBuilderDefault);
  map[CComBSTR(QString::fromUtf8(name))] = CCountedPtr<CDomainPropertySpecBase>(spec);
  spec->SetAccessMask(accessMask);
  spec->SetGetter(getter);
  spec->SetSetter(setter);
  return *spec;
}
