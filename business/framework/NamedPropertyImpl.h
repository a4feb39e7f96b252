// INamedProperty of a business object: any property read and written by its
// name through the class's own accessors (so their checks and rules apply),
// and the sinks told before and after a property's value or read-only state
// changes.
//
// T derives from CObjectImpl and IPersistentObjectImpl and gives
//   HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name,
//                                       VARIANT value, IValidationFailure** failure);
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/ObjectImpl.h"

#include <utility>
#include <vector>

// The interface methods check their arguments and then reach the class's accessors through the
// property's description. The Update methods are for the class's own code: they wrap the same
// write in a before and an after event, while PutProperty itself fires none. Fire hands an event
// to the sinks and drops its result, so a failing sink does not stop an update.
template <class T>
class INamedPropertyImpl : public CDualInterface<vyMiddleLayerBusiness::INamedProperty> {
 public:
  using Interface = vyMiddleLayerBusiness::INamedProperty;
  using Sink = vyMiddleLayerBusiness::IPropertyUpdateSink;

  virtual ~INamedPropertyImpl() { ReleaseEventSinks(); }

  HRESULT GetProperty(BSTR name, VARIANT_BOOL* readOnly, VARIANT* value) override {
    static constexpr char kMethod[] = "INamedPropertyImpl::GetProperty()";
    return Run(kMethod, [&] {
      // DomainProperty answers false for a null or empty name as well as an unknown one, so an
      // empty name gets 303 here, not the 301 of PutProperty. Past this test the look-up below
      // cannot give null.
      if (!Self().DomainProperty(name)) return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
      if (!readOnly || !value) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      CDomainPropertyBase* property = Self().FindDomainProperty(BstrView(name));
      *readOnly = Self().GetReadOnly() || property->IsReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
      return property->GetSpec()->InvokeGetter(&Self(), value);
    });
  }

  HRESULT PutProperty(BSTR name, VARIANT value) override {
    static constexpr char kMethod[] = "INamedPropertyImpl::PutProperty()";
    return Run(kMethod, [&] {
      // This must come before the look-up, which would answer an empty name with 303 like any
      // unknown one.
      if (SysStringLen(name) == 0) return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyName, kMethod);
      // An unknown name is a bad argument, as for GetProperty.
      if (!Self().DomainProperty(name)) return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
      if (IsEmptyValue(value)) return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyValue, kMethod);
      // The read-only state is not tested in this method; a refusal on that ground has to come
      // from the setter.
      return Self().FindDomainProperty(BstrView(name))->GetSpec()->InvokeSetter(&Self(), value);
    });
  }

  HRESULT IsValidValueForProperty(BSTR name, VARIANT value, IValidationFailure** failure,
                                  VARIANT_BOOL* valid) override {
    static constexpr char kMethod[] = "INamedPropertyImpl::IsValidValueForProperty()";
    return Run(kMethod, [&] {
      if (!failure || !valid) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *failure = nullptr;
      *valid = VARIANT_FALSE;
      if (SysStringLen(name) == 0) return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyName, kMethod);
      if (IsEmptyValue(value)) return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyValue, kMethod);
      // The verdict travels in valid and the reason in failure; the HRESULT only tells whether the
      // test could run. An unknown name is left for the class's test to answer.
      const HRESULT hr = Self().DoValidValueForPropertyTest(valid, name, value, failure);
      // Other success codes, such as S_FALSE, become S_OK, so the caller has to read valid.
      return FAILED(hr) ? hr : S_OK;
    });
  }

  // The cookie is a number of this object's own, never 0: a 32-bit cookie
  // cannot carry a 64-bit sink pointer.
  HRESULT Advise(Sink* sink, DWORD* cookie) override {
    static constexpr char kMethod[] = "INamedPropertyImpl::Advise()";
    return Run(kMethod, [&] {
      if (!cookie) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *cookie = 0;
      if (!sink) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, kMethod);
      // A sink may be advised once only; the comparison is of the interface pointers as they were
      // handed in.
      for (const auto& entry : sinks_) {
        if (entry.second.p == sink) return Report(E_INVALIDARG, vyMiddleLayerMessage::kSinkAlreadyAdvised, kMethod);
      }
      // The counter goes up before use, so the first cookie is 1. Numbers of removed sinks are not
      // filled in again: after cookies 1 and 2, removing 1 and advising anew gives 3.
      sinks_.emplace_back(++lastCookie_, CComPtr<Sink>(sink));
      *cookie = lastCookie_;
      return S_OK;
    });
  }

  HRESULT UnAdvise(DWORD cookie) override {
    static constexpr char kMethod[] = "INamedPropertyImpl::UnAdvise()";
    return Run(kMethod, [&] {
      // Cookie 0 skips the search and is answered as unknown.
      for (auto entry = sinks_.begin(); cookie != 0 && entry != sinks_.end(); ++entry) {
        if (entry->first != cookie) continue;
        // Erasing releases the reference on the sink and invalidates the iterator, so the method
        // returns at once.
        sinks_.erase(entry);
        return S_OK;
      }
      return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownCookie, kMethod);
    });
  }

  // Sets a value through the class's setter, telling the sinks before and,
  // when the write succeeded, after.
  [[nodiscard]] virtual HRESULT UpdateValue(BSTR name, VARIANT value) {
    return Run("INamedPropertyImpl::UpdateValue()", [&] {
      // The test also protects PropertyReadOnly below, which dereferences the property without
      // looking for null.
      if (!Self().DomainProperty(name)) return PutProperty(name, value);  // refused with 301 or 303
      FireBeforePropertyUpdateEvent(name, PropertyReadOnly(name), value);
      const HRESULT hr = PutProperty(name, value);
      if (FAILED(hr)) return hr;
      // The read-only state is read again, since the setter may have changed it. The value is the
      // one handed in, not one read back from the object.
      FirePropertyUpdateEvent(name, PropertyReadOnly(name), value);
      return hr;
    });
  }

  // Without a sink nobody hears the events, and the value they would carry
  // is not read.
  [[nodiscard]] virtual HRESULT UpdateReadOnlyStatus(BSTR name, bool readOnly) {
    static constexpr char kMethod[] = "INamedPropertyImpl::UpdateReadOnlyStatus()";
    return Run(kMethod, [&] {
      if (SysStringLen(name) == 0) return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyName, kMethod);
      if (!Self().DomainProperty(name)) return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
      CDomainPropertyBase* property = Self().FindDomainProperty(BstrView(name));
      if (sinks_.empty()) {
        property->SetReadOnly(readOnly);
        return S_OK;
      }
      CComVariant current;
      (void)property->GetSpec()->InvokeGetter(&Self(), &current);
      const VARIANT_BOOL r = readOnly ? VARIANT_TRUE : VARIANT_FALSE;
      // Both events carry the new read-only state with the unchanged value; the before event
      // differs only in coming ahead of SetReadOnly.
      FireBeforePropertyUpdateEvent(name, r, current);
      property->SetReadOnly(readOnly);
      FirePropertyUpdateEvent(name, r, current);
      return S_OK;
    });
  }

  [[nodiscard]] virtual HRESULT UpdateValueAndReadOnlyStatus(BSTR name, VARIANT value, bool readOnly) {
    return Run("INamedPropertyImpl::UpdateValueAndReadOnlyStatus()", [&] {
      const VARIANT_BOOL r = readOnly ? VARIANT_TRUE : VARIANT_FALSE;
      FireBeforePropertyUpdateEvent(name, r, value);
      const HRESULT hr = PutProperty(name, value);
      // A refused write leaves the read-only state as it was and fires no after event.
      if (FAILED(hr)) return hr;
      // The successful PutProperty has proved that the name is known, so the look-up cannot give
      // null.
      Self().FindDomainProperty(BstrView(name))->SetReadOnly(readOnly);
      FirePropertyUpdateEvent(name, r, value);
      return hr;
    });
  }

  virtual void FirePropertyUpdateEvent(BSTR name, VARIANT_BOOL readOnly, VARIANT value) {
    Fire("INamedPropertyImpl::FirePropertyUpdateEvent()", name, value, [&](Sink* sink) {
      (void)sink->OnPropertyUpdate(name, readOnly, value);
    });
  }
  virtual void FireBeforePropertyUpdateEvent(BSTR name, VARIANT_BOOL readOnly, VARIANT value) {
    Fire("INamedPropertyImpl::FireBeforePropertyUpdateEvent()", name, value, [&](Sink* sink) {
      // The before event has an interface of its own, asked of each sink at every event; a sink
      // without it is passed over and still gets the after event.
      CComQIPtr<vyMiddleLayerBusiness::IBeforePropertyUpdateSink> before(sink);
      if (before) (void)before->OnBeforePropertyUpdate(name, readOnly, value);
    });
  }

  // A sink that holds a reference to this object forms a cycle with it, and the destructor is then
  // not reached until this is called. The cookie counter goes on from where it was.
  void ReleaseEventSinks() { sinks_.clear(); }

 private:
  T& Self() { return static_cast<T&>(*this); }

  // VT_ERROR is how COM passes an omitted optional argument. VT_NULL is not empty in this sense
  // and goes on to the setter.
  static bool IsEmptyValue(const VARIANT& value) { return value.vt == VT_EMPTY || value.vt == VT_ERROR; }

  // The property's own flag alone, without the object's read-only state that GetProperty adds. The
  // name must be known.
  VARIANT_BOOL PropertyReadOnly(BSTR name) {
    return Self().FindDomainProperty(BstrView(name))->IsReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
  }

  // Calls `notify` for each sink in advise order; a sink may un-advise
  // itself from inside the event, so the list is read again at every step.
  template <class Notify>
  void Fire(const char* method, BSTR name, const VARIANT& value, Notify&& notify) {
    (void)Run(method, [&] {
      if (SysStringLen(name) == 0) return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyName, method);
      if (IsEmptyValue(value)) return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyValue, method);
      for (std::size_t index = 0; index < sinks_.size(); ++index) {
        // The local pointer keeps the sink alive during the call, even when it un-advises itself
        // and the list drops its reference.
        CComPtr<Sink> sink = sinks_[index].second;
        if (sink) notify(sink.p);
      }
      return S_OK;
    });
  }

  // Binds the guard to this class and interface, so that an exception in a body becomes E_ABORT
  // with message 151 under the method's text.
  template <class Body>
  HRESULT Run(const char* method, Body&& body) {
    return RunReported<T, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<Interface>(hr, id, method);
  }

  // In advise order, each entry owning a reference to its sink. Advise keeps null pointers and
  // duplicates out.
  std::vector<std::pair<DWORD, CComPtr<Sink>>> sinks_;
  DWORD lastCookie_ = 0;
};
