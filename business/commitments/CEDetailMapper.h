// The change-event-detail mapper: turns change-event details into prefill
// records of new commitment change-order details, with values from the
// detail, from its change event (its pricing method and change order) and,
// for lump-sum change events, from the job-cost commitment the detail names.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/commitments/ICCODPrefiller.h"
#include "business/framework/ServiceImpl.h"
#include "suite/vyObjectFactory.h"
#include "vyComErrorImpl.h"

#include <vector>

// Forward declarations are enough here, since the class uses these two types only through
// pointers.
struct ILightChangeEvent;
struct ILightChangeOrder;

// Both dual interfaces bring their own IDispatch, so a request for IDispatch is answered through
// ICEDtoCCODMapper. The single-thread model does not guard the reference count against use from
// several threads.
class CCEDtoCCODMapper : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CCEDtoCCODMapper, &CLSID_CEDtoCCODMapper>,
                         public ISupportErrorInfo,
                         public CDualInterface<ICEDtoCCODMapper>,
                         public CDualInterface<ICCODPrefiller>,
                         public vyLogComErrorImpl<CCEDtoCCODMapper> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEDtoCCODMapper";
  VY_COM_INTERFACES(CCEDtoCCODMapper, VY_COM_ENTRY(ICEDtoCCODMapper), VY_COM_ENTRY2(IDispatch, ICEDtoCCODMapper),
                    VY_COM_ENTRY(ICCODPrefiller), VY_COM_ENTRY(ISupportErrorInfo))
  VY_MULTI_DISPATCH_ONLY(CCEDtoCCODMapper, ICEDtoCCODMapper, ICCODPrefiller)
  VY_SUPPORTS_ERROR_INFO_FOR(ICEDtoCCODMapper)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  HRESULT Clear() override;
  HRESULT SetObjectFactory(IUnknown* objectFactory) override;
  HRESULT AddChangeEventDetail(IChangeEventDetail* detail) override;
  HRESULT GetCount(long* count) override;
  HRESULT GetCCODPrefill(long index, vyComUtils::IPairCollection** prefills) override;

 protected:
  // Virtual so that a derived class can supply the commitment. S_OK with a null pointer is a valid
  // answer and means that there are no commitment values to use.
  [[nodiscard]] virtual HRESULT _FetchCommitment(BSTR commitmentId, IUnknown** commitment);

 private:
  [[nodiscard]] HRESULT _FetchChangeEvent(long changeEventId, ILightChangeEvent** event);
  [[nodiscard]] HRESULT _FetchChangeOrder(long changeOrderId, ILightChangeOrder** order);
  [[nodiscard]] HRESULT _GetCCODPrefill(IChangeEventDetail* detail, ILightChangeEvent* event,
                                        vyComUtils::IPairCollection** record);

  // A detail's position is the index that GetCCODPrefill takes. The references are held until
  // Clear or until the mapper goes away.
  std::vector<CComPtr<IChangeEventDetail>> details_;
  // Needed to load change events and change orders, but not commitments.
  CComPtr<IObjectFactory> factory_;
};
