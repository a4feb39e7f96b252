// Scripted doubles around the totaller: a set of members (the detail or
// add-on memory set as the totaller walks it), add-on members whose
// UpdateTotals runs a script, and a change event that hands the sets out and
// records what its sink hears.
#pragma once

#include "business/IChangeEvent.h"
#include "business/shared/ICETotaller.h"
#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <functional>
#include <vector>

namespace totalstest {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using vyMiddleLayerBusiness::IPersistentObjectSet;

inline constexpr IID kIID_IAddon = MakeGuid("806140DB-1A09-4826-A92C-538F37FC20F7");

// What a member does when asked to add its amounts.
using TotalsScript = std::function<HRESULT(ICETotals*)>;

// A member that answers IAddon and takes UpdateTotals(job, totals) by name
// (and is no change-event detail).
class FakeMember : public CComObjectRootEx<CComSingleThreadModel>, public IPersistentObject {
 public:
  VY_COM_INTERFACES(FakeMember, VY_COM_ENTRY(IPersistentObject), VY_COM_ENTRY2(IDispatch, IPersistentObject),
                    VY_COM_ENTRY_IID(kIID_IAddon, IPersistentObject))
  static CComPtr<IPersistentObject> Make(TotalsScript script, CComObject<FakeMember>** made = nullptr);

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
  HRESULT New() override { return E_NOTIMPL; }
  HRESULT Load(VARIANT) override { return E_NOTIMPL; }
  HRESULT Save() override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT IsValid(IValidationFailure**, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsPersisted(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsDirty(VARIANT_BOOL*) override { return E_NOTIMPL; }

  CComBSTR lastJob;
  TotalsScript script;
};

// A set that walks its members in order.
class FakeSet : public CComObjectRootEx<CComSingleThreadModel>, public IPersistentObjectSet {
 public:
  VY_COM_INTERFACES(FakeSet, VY_COM_ENTRY(IPersistentObjectSet), VY_COM_ENTRY2(IDispatch, IPersistentObjectSet))
  static CComPtr<IPersistentObjectSet> Make(std::vector<CComPtr<IPersistentObject>> members);

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT Find(VARIANT, long*, IPersistentObjectIterator**) override { return E_NOTIMPL; }
  HRESULT FindObject(VARIANT, long*, IPersistentObject**) override { return E_NOTIMPL; }
  HRESULT Contains(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Begin(long* status, IPersistentObjectIterator** iterator) override;
  HRESULT End(long*, IPersistentObjectIterator**) override { return E_NOTIMPL; }
  HRESULT get_ReadOnly(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_ReadOnly(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_ObjectCategory(long*) override { return E_NOTIMPL; }
  HRESULT put_ObjectCategory(long) override { return E_NOTIMPL; }

  std::vector<CComPtr<IPersistentObject>> members;
};

// The change event as the totaller sees it: its two sets, and its sink.
class FakeChangeEvent : public CComObjectRootEx<CComSingleThreadModel>,
                        public IChangeEventDetailAccess,
                        public ICETotalsSink {
 public:
  VY_COM_INTERFACES(FakeChangeEvent, VY_COM_ENTRY(IChangeEventDetailAccess), VY_COM_ENTRY(ICETotalsSink))
  static CComPtr<CComObject<FakeChangeEvent>> Make(IPersistentObjectSet* details, IPersistentObjectSet* addons);

  HRESULT GetDetailContainer(ICEDetailMemoryContainer** details) override;
  HRESULT GetAddonContainer(IAddonMemoryContainer** addons) override;
  HRESULT DetailHasDataChanged(VARIANT_BOOL) override { return S_OK; }
  HRESULT OnTotalsChange(ICETotals* totals, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) override;

  struct Heard {
    EnumCETotallerOriginator originator;
    VARIANT_BOOL newRow;
    double price;
  };
  std::vector<Heard> heard;
  CComPtr<IPersistentObjectSet> details, addons;
};

// A member that adds fixed amounts to kinds.
TotalsScript Adds(std::vector<std::pair<EnumCETotalType, double>> amounts);

}  // namespace totalstest
