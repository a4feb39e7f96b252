// The job-cost and contract look-ups that the change-management business
// objects share: does an extra, cost code, category, contract or contract item
// exist; the job's billing method, dual-job and change-order-method answers;
// the contract's and the item's flags.  The derived object gives the values
// asked about and its factory; the helper makes the outside containers through
// that factory for one look-up, and keeps the last contract, contract item and
// job it found.
#pragma once

#include "com/ptr.h"
#include "com/types.h"
#include "com/variant.h"

#include <initializer_list>

namespace vyComUtils {
struct IStringCollection;
struct IPairCollection;
}  // namespace vyComUtils
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}
namespace vyMiddleLayer {
using vyMiddleLayerBusiness::IPersistentObjectSet;
}
class CContactsXML;

class ChangeManagementValidationHelper {
 public:
  ChangeManagementValidationHelper();
  virtual ~ChangeManagementValidationHelper();
  ChangeManagementValidationHelper(const ChangeManagementValidationHelper&) = delete;
  ChangeManagementValidationHelper& operator=(const ChangeManagementValidationHelper&) = delete;

  // Drops the three containers; the cached contract, item and job stay.
  virtual void ReleaseLookupContainers();
  // The values the derived object is asked about.
  [[nodiscard]] virtual HRESULT GetContract(BSTR* contract) = 0;
  [[nodiscard]] virtual HRESULT GetJCJobID(BSTR* jcJobId) = 0;
  [[nodiscard]] virtual HRESULT GetQZJobID(long* jobIndex) = 0;
  // The suite's object factory the derived object holds (borrowed).
  virtual IUnknown* GetObjectFactory() = 0;
  // Without an extra or cost code of its own the object leaves the value.
  [[nodiscard]] virtual HRESULT GetExtra(BSTR* extra);
  [[nodiscard]] virtual HRESULT GetCostCode(BSTR* costCode);

  // Look-ups on the job-cost codes: an empty text exists; a value that is
  // no text does not (the extra is always taken as text).
  [[nodiscard]] HRESULT DoesExtraExist(VARIANT extra, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT DoesCostCodeExist(VARIANT costCode, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT DoesCategoryExist(VARIANT category, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT DoesSTDCostCodeExist(VARIANT costCode, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT DoesSTDCategoryExist(VARIANT category, VARIANT_BOOL* exists);

  // Look-ups on the job; a job index below 1 gives no job and S_OK.
  [[nodiscard]] HRESULT GetJobObject(IUnknown** job);
  [[nodiscard]] HRESULT GetJobObject(IUnknown** job, long* jobIndex);
  [[nodiscard]] HRESULT GetJobBillingMethod(long* method);
  [[nodiscard]] HRESULT IsJobDual(VARIANT_BOOL* dual, long* jobIndex);
  [[nodiscard]] HRESULT IsJobUsingNewCOMethod(VARIANT_BOOL* uses, long* jobIndex);
  // A parent's job object becomes the cached job unless one is cached.
  [[nodiscard]] HRESULT _ShareJobObject(IUnknown* job);

  // Look-ups on contracts and contract items.
  static bool IsContractsInstalled();
  [[nodiscard]] HRESULT GetContractContainer(IUnknown** container);
  [[nodiscard]] HRESULT GetContractItemContainer(IUnknown** container);
  [[nodiscard]] HRESULT GetContractObject(IUnknown** contract, VARIANT_BOOL* exists, BSTR contractId, bool reload);
  [[nodiscard]] HRESULT GetContractItemObject(IUnknown** item, VARIANT_BOOL* exists, BSTR itemId, bool reload);
  [[nodiscard]] HRESULT DoesContractExist(VARIANT_BOOL* exists, BSTR contractId);
  [[nodiscard]] HRESULT DoesContractItemExist(VARIANT_BOOL* exists, BSTR itemId);
  [[nodiscard]] HRESULT IsContractInUse(VARIANT_BOOL* inUse, BSTR contractId);
  [[nodiscard]] HRESULT IsContractUsingNewCOMethod(VARIANT_BOOL* uses, BSTR contractId);
  [[nodiscard]] HRESULT GetContractItemBillingType(BSTR itemId, long* billingType);
  [[nodiscard]] HRESULT GetContractItemUnitPrice(BSTR itemId, double* unitPrice);
  [[nodiscard]] HRESULT IsJobValidOnContractItem(VARIANT_BOOL* valid, BSTR itemId);

  // Adds the id of every readable contact with an id to the collection.
  [[nodiscard]] static HRESULT _AddContactIDToJCLCollection(CContactsXML& contacts,
                                                           vyComUtils::IStringCollection* ids);

 private:
  [[nodiscard]] HRESULT CreateByProgId(const char* progId, IUnknown** made);
  [[nodiscard]] HRESULT CreateByClsid(const CLSID& clsid, const IID& iid, void** made);
  [[nodiscard]] HRESULT SortedContainer(const char* progId, std::initializer_list<const char*> sort,
                                        IUnknown** container);
  [[nodiscard]] HRESULT JobCostJobOfJob(BSTR* jcJobId, bool* found);
  [[nodiscard]] HRESULT ContainerContains(IUnknown* container, vyComUtils::IPairCollection* key, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT FindJob(long jobIndex, IUnknown** job);
  [[nodiscard]] HRESULT _CheckJobCostCodeList(VARIANT costCode, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT _CheckJobCategoryList(VARIANT category, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT _CheckSTDCostCodeList(VARIANT costCode, VARIANT_BOOL* exists, VARIANT_BOOL jobRule);
  [[nodiscard]] HRESULT _CheckSTDCategoryList(VARIANT category, VARIANT_BOOL* exists, VARIANT_BOOL jobRule);
  [[nodiscard]] HRESULT _CreatePairCollectionForSTDCostCode(IUnknown** collection, BSTR* costCode);
  [[nodiscard]] HRESULT CategoryAllowedOnJob(const VARIANT& category, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT StandardCostCodeResolvesForJob(vyMiddleLayer::IPersistentObjectSet* container,
                                                       const VARIANT& costCode, VARIANT_BOOL* exists);

  CComPtr<IUnknown> cachedContract_;
  CComPtr<IUnknown> contractContainer_;
  CComPtr<IUnknown> cachedContractItem_;
  CComPtr<IUnknown> contractItemContainer_;
  CComPtr<IUnknown> cachedJob_;
  CComPtr<IUnknown> jobContainer_;
};
