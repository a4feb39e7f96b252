// The commitment-item mapper: turns job-cost commitment items into prefill
// records of new commitment change-order details.  A caller adds items (by
// commitment and item number, by a list of numbers, or as objects it holds)
// and reads one record per item through ICCODPrefiller.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/commitments/ICCODPrefiller.h"
#include "business/framework/ServiceImpl.h"
#include "vyComErrorImpl.h"

#include <utility>
#include <vector>

// CComSingleThreadModel counts references without interlocked arithmetic, so the object must stay
// in the apartment that created it. Items go in through ICItoCCODMapper and records come out
// through ICCODPrefiller, both on this one instance.
class CCItoCCODMapper : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CCItoCCODMapper, &CLSID_CItoCCODMapper>,
                        public ISupportErrorInfo,
                        public CDualInterface<ICItoCCODMapper>,
                        public CDualInterface<ICCODPrefiller>,
                        public vyLogComErrorImpl<CCItoCCODMapper> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CItoCCODMapper";
  // Both dual interfaces derive from IDispatch, so a query for IDispatch must name one of them:
  // ICItoCCODMapper. Their dispids overlap, since AddCommitmentItem and GetCount are both 1.
  VY_COM_INTERFACES(CCItoCCODMapper, VY_COM_ENTRY(ICItoCCODMapper), VY_COM_ENTRY2(IDispatch, ICItoCCODMapper),
                    VY_COM_ENTRY(ICCODPrefiller), VY_COM_ENTRY(ISupportErrorInfo))
  VY_MULTI_DISPATCH_ONLY(CCItoCCODMapper, ICItoCCODMapper, ICCODPrefiller)
  VY_SUPPORTS_ERROR_INFO_FOR(ICItoCCODMapper)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  HRESULT AddCommitmentItem(BSTR commitmentId, short itemNumber) override;
  HRESULT AddCommitmentItems(BSTR commitmentId, vyComUtils::IPairCollection* itemNumbers) override;
  HRESULT Clear() override;
  HRESULT AddMemoryCommitmentItem(IUnknown* item) override;
  HRESULT GetCount(long* count) override;
  // By the COM rule for out parameters, the caller owns the reference placed in prefills and must
  // release it.
  HRESULT GetCCODPrefill(long index, vyComUtils::IPairCollection** prefills) override;

 protected:
  // Virtual and protected, so a derived class can replace the job lookup.
  [[nodiscard]] virtual HRESULT _GetQZJobFromJCJob(BSTR jcJobId, long* jobIndex);

 private:
  [[nodiscard]] HRESULT _FetchCommitmentItem(BSTR commitmentId, short itemNumber, IUnknown** item);
  [[nodiscard]] HRESULT _GetCommitmentItemContainer(IUnknown** container);
  [[nodiscard]] HRESULT _GetJobContainer(IUnknown** container);
  [[nodiscard]] HRESULT _GetCCODPrefill(IUnknown* item, const QString& commitmentId,
                                        vyComUtils::IPairCollection** record);

  // The CComBSTR frees its string and the CComPtr holds a reference, so removing an entry releases
  // both.
  std::vector<std::pair<CComBSTR, CComPtr<IUnknown>>> entries_;
  // Starts null, and its reference is dropped at the latest when the mapper is destroyed.
  CComPtr<IUnknown> commitmentItems_;
  CComPtr<IUnknown> jobs_;
};
