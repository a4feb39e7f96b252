// Helpers of the detail's pricing, coding and validation tests: the
// detail's implementation, values stored without rules, and a recording
// totaller that stands in for the change event's.
#pragma once

#include "changeeventfixture.h"

#include "business/shared/ICETotaller.h"
#include "business/changeevents/ChangeEventDetail.h"
#include "core/suite/qzjcapcontrols.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <map>

namespace changeeventtest {

// The pricing methods the detail tests price lines by.
inline constexpr LONG kTimeAndMaterial = CE_PRICINGMETHODTYPE_TIMEANDMATERIAL;
inline constexpr LONG kLumpSum = CE_PRICINGMETHODTYPE_LUMPSUM;

inline CChangeEventDetail* DetailObject(IUnknown* detail) {
  void* self = nullptr;
  EXPECT_EQ(S_OK, detail->QueryInterface(CLSID_ChangeEventDetail, &self));
  return static_cast<CChangeEventDetail*>(self);
}

// The fixture of the detail's rules: the job-cost controls that the rules
// read are let go at the end of each test, as the host lets them go at the
// end of its session, before the libraries behind them are unloaded.
class DetailRulesFixture : public ChangeEventFixture {
 protected:
  void TearDown() override {
    qzJCControls::DeleteInstance();
    ChangeEventFixture::TearDown();
  }
};

// Makes a created detail a new amount line, as the detail set does.
inline void MakeNew(IUnknown* detail) {
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(detail);
  ASSERT_TRUE(persistent);
  ASSERT_EQ(S_OK, persistent->New()) << ErrorText();
}

// Stores values as loading would: no rules, no events, the object state kept.
inline void Store(IUnknown* detail, std::initializer_list<std::pair<const char*, CComVariant>> values) {
  CChangeEventDetail* object = DetailObject(detail);
  for (const auto& [name, value] : values) {
    CDomainPropertyBase* property = object->GetDomainProperty(Text(name));
    ASSERT_NE(nullptr, property) << name;
    property->PutValue(value, true);
  }
}

inline double Amount(IUnknown* detail, const char* name) {
  CComVariant value;
  EXPECT_EQ(S_OK, DetailObject(detail)->GetDomainPropertyValue(QString::fromLatin1(name), &value));
  EXPECT_EQ(S_OK, value.ChangeType(VT_R8)) << name;
  return value.dblVal;
}

inline QString TextValue(IUnknown* detail, const char* name) {
  CComVariant value;
  EXPECT_EQ(S_OK, DetailObject(detail)->GetDomainPropertyValue(QString::fromLatin1(name), &value));
  return value.vt == VT_BSTR ? CComBSTR(value.bstrVal).ToQString() : QString();
}

inline bool FlagSet(IUnknown* detail, const char* name) {
  CComVariant value;
  EXPECT_EQ(S_OK, DetailObject(detail)->GetDomainPropertyValue(QString::fromLatin1(name), &value));
  return value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
}

// The change event's totaller as far as a detail calls it: counted
// suspension, totals by kind, and the recalculations it was asked for.
class RecordingTotaller final : public ICETotaller, public ICETotals {
 public:
  virtual ~RecordingTotaller() = default;
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IIDOf<IUnknown> || iid == IIDOf<IDispatch> || iid == IIDOf<ICETotaller>) {
      *out = static_cast<ICETotaller*>(this);
    } else if (iid == IIDOf<ICETotals>) {
      *out = static_cast<ICETotals*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Reached only through its interface.
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) override {
    if (suspended_ > 0) return S_OK;
    ++recalculations;
    lastOriginator = originator;
    lastNewRow = newRow;
    return S_OK;
  }
  HRESULT Suspend(VARIANT_BOOL suspend) override {
    if (suspend == VARIANT_TRUE) {
      ++suspended_;
    } else if (suspended_ > 0) {
      --suspended_;
    }
    return S_OK;
  }
  HRESULT IsSuspended(VARIANT_BOOL* suspended) override {
    if (!suspended) return E_POINTER;
    *suspended = suspended_ > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT SetContainerAccess(IChangeEventDetailAccess*) override { return S_OK; }
  HRESULT ReleaseContainers() override { return S_OK; }
  HRESULT AddSink(ICETotalsSink*) override { return S_OK; }
  HRESULT RemoveSink(ICETotalsSink*) override { return S_OK; }
  HRESULT SetChangeEventID(LONG) override { return S_OK; }
  HRESULT SetJCJobID(BSTR) override { return S_OK; }
  HRESULT UpdateInitialTotals() override { return S_OK; }

  HRESULT GetTotal(EnumCETotalType kind, double* total) override {
    if (!total) return E_POINTER;
    *total = totals[kind];
    return S_OK;
  }
  HRESULT GetInitialTotal(EnumCETotalType, double* total) override {
    if (!total) return E_POINTER;
    *total = 0.0;
    return S_OK;
  }
  HRESULT IncrementTotal(EnumCETotalType kind, double amount) override {
    totals[kind] += amount;
    return S_OK;
  }
  HRESULT SetTotal(EnumCETotalType kind, double total) override {
    totals[kind] = total;
    return S_OK;
  }
  HRESULT Refresh() override { return S_OK; }

  bool Suspended() const { return suspended_ > 0; }

  std::map<EnumCETotalType, double> totals;
  int recalculations = 0;
  EnumCETotallerOriginator lastOriginator = CETO_OTHER;
  VARIANT_BOOL lastNewRow = VARIANT_FALSE;

 private:
  ULONG references_ = 0;
  int suspended_ = 0;
};

inline CComPtr<RecordingTotaller> NewTotaller() { return CComPtr<RecordingTotaller>(new RecordingTotaller); }

}  // namespace changeeventtest
