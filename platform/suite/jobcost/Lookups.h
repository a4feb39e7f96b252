// The job-cost application's look-up objects and containers (see
// suite/CostrailLookups.h).
#pragma once

#include "com/atlbase.h"
#include "suite/CostrailLookups.h"
#include "suite/jobcost/JobCost.h"
#include "suite/lookup/rowcontainer.h"
#include "suite/registration.h"

// Presents one row of the jobs table as a COM object. Simple getters read a column of the row held
// in binding_, and the longer methods are in Lookups.cpp. PersistentRowImpl takes the class itself
// as its template argument and so can reach its Rows() and Binding(); the other row classes below
// are built the same way.
class CJCJob : public CComObjectRootEx<CComSingleThreadModel>,
               public CComCoClass<CJCJob, &Costrail::CLSID_JCJob>,
               public IDispatchImpl<Costrail::IJCJob>,
               public vysuite::lookup::PersistentRowImpl<CJCJob>,
               public vysuite::RequireDataConnectionImpl {
 public:
  // The commitment questions and AddContacts search or write other tables through the data
  // connection, which is why the map offers IRequireDataConnection beside the job's own interface.
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCJob, Costrail::kJCJobProgId, "Job Cost Job")
  VY_COM_INTERFACES(CJCJob, VY_COM_ENTRY(Costrail::IJCJob), VY_COM_ENTRY2(IDispatch, Costrail::IJCJob),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // A local static is built once, at the first call, and shared by all jobs. It names the table,
    // the ProgID and VYIO_E_NO_SUCH_ROW, and is the only descriptor here with a fourth value, the
    // JobIndex column.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kJobs, Costrail::kJCJobProgId, VYIO_E_NO_SUCH_ROW,
                                                "JobIndex"};
    return rows;
  }
  // Hands out the binding itself and not a copy, so a change made through it shows in what the
  // getters read.
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  // JobIndex is the number AddContacts puts into the contact rows, whereas commitments, extras and
  // cost codes are searched by the text JobID.
  HRESULT get_JobIndex(long* value) override { return binding_.GetLong(value, "JobIndex"); }
  // By the COM rule for returned strings, the caller owns the BSTR and frees it. This holds for
  // the other text getters too.
  HRESULT get_JobID(BSTR* value) override { return binding_.GetText(value, "JobID"); }
  HRESULT get_Name(BSTR* value) override { return binding_.GetText(value, "Name"); }
  HRESULT get_BillingMethod(long* value) override { return binding_.GetLong(value, "BillingMethod"); }
  HRESULT get_ContactID(BSTR* value) override { return binding_.GetText(value, "ContactID"); }
  HRESULT get_BillingLevel(long* value) override { return binding_.GetLong(value, "BillingLevel"); }
  // This flag and the next are stored in the job row itself, in the columns Dual and NewCOMethod;
  // no other table is asked.
  HRESULT IsDualJob(VARIANT_BOOL* dual) override;
  HRESULT IsUsingNewCOMethod(VARIANT_BOOL* used) override;
  // Asks about one vendor on the loaded job. Without a loaded job it fails with E_UNEXPECTED and
  // leaves VARIANT_FALSE in has.
  HRESULT HasPurchaseOrder(BSTR vendor, VARIANT_BOOL* has) override;
  HRESULT HasSubcontract(BSTR vendor, VARIANT_BOOL* has) override;
  // Adds to the contact list and removes nothing from it. An empty collection succeeds without a
  // write; a null one is refused with E_INVALIDARG.
  HRESULT AddContacts(vyComUtils::IStringCollection* contactIds) override;
  // costType runs from 1 to 6; the job row keeps a separate group for each of them.
  HRESULT get_TaxGroup(long costType, BSTR* group) override;
  // A DATE is a floating-point count of days, so the getter goes through GetReal and the setter
  // through FromReal.
  HRESULT get_RevisedCompletionDate(DATE* date) override;
  // The only property setter in these row classes that accepts a value. It needs a loaded job.
  HRESULT put_RevisedCompletionDate(DATE date) override;
  HRESULT get_ToContactID(BSTR* value) override { return binding_.GetText(value, "ToContactID"); }
  HRESULT get_FromContactID(BSTR* value) override { return binding_.GetText(value, "FromContactID"); }

 private:
  // Shared by HasPurchaseOrder and HasSubcontract; type is the Costrail commitment constant to
  // look for in the Type column.
  HRESULT HasCommitment(BSTR vendor, long type, VARIANT_BOOL* has);

  // Initialised through the Rows() call, so the descriptor is sure to exist by the time an object
  // is constructed.
  vysuite::lookup::RowBinding binding_{Rows()};
};

// One cost code of a job, read-only through its getters. CJCSTDCostCode::GetJobCostCode makes
// these objects as well, either from a row it found or from one it has just written.
class CJCCostCode : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CJCCostCode, &Costrail::CLSID_JCCostCode>,
                    public IDispatchImpl<Costrail::IJCCostCode>,
                    public vysuite::lookup::PersistentRowImpl<CJCCostCode>,
                    public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCCostCode, Costrail::kJCCostCodeProgId, "Job Cost Cost Code")
  VY_COM_INTERFACES(CJCCostCode, VY_COM_ENTRY(Costrail::IJCCostCode), VY_COM_ENTRY2(IDispatch, Costrail::IJCCostCode),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // Gives kJCNotFound where jobs give VYIO_E_NO_SUCH_ROW, so code that handles several kinds of
    // row must not test for just one of the two.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kCostCodes, Costrail::kJCCostCodeProgId,
                                                Costrail::kJCNotFound};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  // JobID, ExtraID and CostCodeID together pick out a cost code; the searches in Lookups.cpp use
  // all three, so the same code may occur under several jobs or extras.
  HRESULT get_JobID(BSTR* value) override { return binding_.GetText(value, "JobID"); }
  HRESULT get_ExtraID(BSTR* value) override { return binding_.GetText(value, "ExtraID"); }
  HRESULT get_CostCodeID(BSTR* value) override { return binding_.GetText(value, "CostCodeID"); }
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }
  // Production units are text here and not a quantity. A code made from a standard one takes them
  // over from it.
  HRESULT get_ProductionUnits(BSTR* value) override { return binding_.GetText(value, "ProductionUnits"); }
  // AddToJob of the standard cost code copies neither this column nor CostType, so the row it has
  // just written holds no value for them.
  HRESULT get_UnitOfMeasure(BSTR* value) override { return binding_.GetText(value, "UnitOfMeasure"); }
  HRESULT get_CostType(long* value) override { return binding_.GetLong(value, "CostType"); }

 private:
  vysuite::lookup::RowBinding binding_{Rows()};
};

// One category below a cost code of a job. Rows of this table are also written by
// CJCSTDCategory::AddToJob and searched by CJCCategoryCheck::Check.
class CJCCategory : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CJCCategory, &Costrail::CLSID_JCCategory>,
                    public IDispatchImpl<Costrail::IJCCategory>,
                    public vysuite::lookup::PersistentRowImpl<CJCCategory>,
                    public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCCategory, Costrail::kJCCategoryProgId, "Job Cost Category")
  VY_COM_INTERFACES(CJCCategory, VY_COM_ENTRY(Costrail::IJCCategory), VY_COM_ENTRY2(IDispatch, Costrail::IJCCategory),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // The table named here is the job's own category table; the standard categories have a
    // separate one and their own class.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kCategories, Costrail::kJCCategoryProgId,
                                                Costrail::kJCNotFound};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  // The key has four parts, from JobID to CategoryID. Its first three are those of the cost code
  // the category belongs to.
  HRESULT get_JobID(BSTR* value) override { return binding_.GetText(value, "JobID"); }
  HRESULT get_ExtraID(BSTR* value) override { return binding_.GetText(value, "ExtraID"); }
  HRESULT get_CostCodeID(BSTR* value) override { return binding_.GetText(value, "CostCodeID"); }
  HRESULT get_CategoryID(BSTR* value) override { return binding_.GetText(value, "CategoryID"); }
  // Description, unit and cost type are the job's own copies. A later change to the standard
  // category does not reach them, since AddToJob leaves an existing category alone.
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }
  HRESULT get_UnitOfMeasure(BSTR* value) override { return binding_.GetText(value, "UnitOfMeasure"); }
  HRESULT get_CostType(long* value) override { return binding_.GetLong(value, "CostType"); }

 private:
  vysuite::lookup::RowBinding binding_{Rows()};
};

// One extra of a job. Other rows refer to it by JobID and ExtraID together, and the code here
// treats the extra as optional.
class CJCExtra : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CJCExtra, &Costrail::CLSID_JCExtra>,
                 public IDispatchImpl<Costrail::IJCExtra>,
                 public vysuite::lookup::PersistentRowImpl<CJCExtra>,
                 public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCExtra, Costrail::kJCExtraProgId, "Job Cost Extra")
  VY_COM_INTERFACES(CJCExtra, VY_COM_ENTRY(Costrail::IJCExtra), VY_COM_ENTRY2(IDispatch, Costrail::IJCExtra),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // Extras share kJCNotFound with cost codes and categories.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kExtras, Costrail::kJCExtraProgId, Costrail::kJCNotFound};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  // An ExtraID means something only together with this JobID, which is why CheckExtra searches by
  // both.
  HRESULT get_JobID(BSTR* value) override { return binding_.GetText(value, "JobID"); }
  HRESULT get_ExtraID(BSTR* value) override { return binding_.GetText(value, "ExtraID"); }
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }

 private:
  vysuite::lookup::RowBinding binding_{Rows()};
};

// One standard cost code, independent of any job: its row has no job or extra columns among the
// getters. GetJobCostCode leads from it to the matching cost code of a job.
class CJCSTDCostCode : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CJCSTDCostCode, &Costrail::CLSID_JCSTDCostCode>,
                       public IDispatchImpl<Costrail::IJCSTDCostCode>,
                       public vysuite::lookup::PersistentRowImpl<CJCSTDCostCode>,
                       public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCSTDCostCode, Costrail::kJCSTDCostCodeProgId,
                              "Job Cost Standard Cost Code")
  VY_COM_INTERFACES(CJCSTDCostCode, VY_COM_ENTRY(Costrail::IJCSTDCostCode),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCSTDCostCode),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // Reads the standard table, while GetJobCostCode searches and writes the job's table,
    // kCostCodes. The two must not be mixed up when a column is added.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kStdCostCodes, Costrail::kJCSTDCostCodeProgId,
                                                Costrail::kJCNotFound};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  // This ID becomes the CostCodeID on the job, so a standard code and its copy on a job are
  // matched by equal IDs.
  HRESULT get_STDCostCodeID(BSTR* value) override { return binding_.GetText(value, "STDCostCodeID"); }
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }
  // Copied to the job's cost code along with the description and the group flag, but only when the
  // code is first added.
  HRESULT get_ProductionUnits(BSTR* value) override { return binding_.GetText(value, "ProductionUnits"); }
  // The job's cost code of this standard code, added to the job when it
  // lacks it.
  HRESULT GetJobCostCode(BSTR job, BSTR extra, IDispatch** costCode) override;

 private:
  // Called by GetJobCostCode once a row is loaded and the job is found to lack the code. It
  // repeats neither check, so another caller would have to make them first.
  HRESULT AddToJob(BSTR job, BSTR extra, IDispatch** costCode);

  vysuite::lookup::RowBinding binding_{Rows()};
};

// Its properties read by name as well: "STDCategoryID",
// "STDCategoryDescription" and "STDCategoryCostType" (read-only).
class CJCSTDCategory : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CJCSTDCategory, &Costrail::CLSID_JCSTDCategory>,
                       public IDispatchImpl<Costrail::IJCSTDCategory>,
                       public IDispatchImpl<vyMiddleLayerBusiness::INamedProperty>,
                       public vysuite::lookup::PersistentRowImpl<CJCSTDCategory>,
                       public vysuite::RequireDataConnectionImpl {
 public:
  // Two of the base classes bring in IDispatch, here and through INamedProperty, so the map has to
  // say which one answers for it: IJCSTDCategory.
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCSTDCategory, Costrail::kJCSTDCategoryProgId,
                              "Job Cost Standard Category")
  VY_COM_INTERFACES(CJCSTDCategory, VY_COM_ENTRY(Costrail::IJCSTDCategory),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCSTDCategory),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // Its rows are also what Check searches, by STDCategoryID alone, to set CategoryStandard.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kStdCategories, Costrail::kJCSTDCategoryProgId,
                                                Costrail::kJCNotFound};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  // The same value is served by GetProperty under the name STDCategoryID.
  HRESULT get_STDCategoryID(BSTR* value) override { return binding_.GetText(value, "STDCategoryID"); }
  // By name this column is asked for as STDCategoryDescription and not as Description, which
  // GetProperty refuses.
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }
  // Not among the named properties, but copied to the job's category by AddToJob.
  HRESULT get_UnitOfMeasure(BSTR* value) override { return binding_.GetText(value, "UnitOfMeasure"); }
  HRESULT get_CostType(long* value) override { return binding_.GetLong(value, "CostType"); }
  // Returns no object, unlike GetJobCostCode of the cost code. The job must already have the cost
  // code, or the call fails with VYIO_E_NO_SUCH_ROW.
  HRESULT AddToJob(BSTR job, BSTR extra, BSTR costCode) override;

  // An unknown name gives DISP_E_UNKNOWNNAME and leaves both results unwritten. For a known name
  // readOnly is VARIANT_TRUE.
  HRESULT GetProperty(BSTR name, VARIANT_BOOL* readOnly, VARIANT* value) override;
  // Fails with E_ACCESSDENIED in all cases, which agrees with the read-only answer of GetProperty.
  HRESULT PutProperty(BSTR name, VARIANT value) override;
  // Answers VARIANT_FALSE for any name and value. The call itself succeeds, so the caller has to
  // look at valid and not at the HRESULT.
  HRESULT IsValidValueForProperty(BSTR name, VARIANT value, vyMiddleLayer::IValidationFailure** failure,
                                  VARIANT_BOOL* valid) override;
  // Property change notices are not offered, so a caller has to cope with E_NOTIMPL here and in
  // UnAdvise and cannot wait for updates.
  HRESULT Advise(vyMiddleLayerBusiness::IPropertyUpdateSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT UnAdvise(DWORD) override { return E_NOTIMPL; }

 private:
  vysuite::lookup::RowBinding binding_{Rows()};
};

// One item of a commitment, with the job codes it is charged to, its tax group and its unit price.
// It only reads its row and has no methods that search other tables.
class CJCCommitmentItem : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CJCCommitmentItem, &Costrail::CLSID_JCCommitmentItem>,
                          public IDispatchImpl<Costrail::IJCCommitmentItem>,
                          public vysuite::lookup::PersistentRowImpl<CJCCommitmentItem>,
                          public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCCommitmentItem, Costrail::kJCCommitmentItemProgId,
                              "Job Cost Commitment Item")
  VY_COM_INTERFACES(CJCCommitmentItem, VY_COM_ENTRY(Costrail::IJCCommitmentItem),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCCommitmentItem),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // Like jobs, and unlike the cost code, category and extra classes, this one gives
    // VYIO_E_NO_SUCH_ROW.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kCommitmentItems, Costrail::kJCCommitmentItemProgId,
                                                VYIO_E_NO_SUCH_ROW};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  HRESULT get_CommitmentID(BSTR* value) override { return binding_.GetText(value, "CommitmentID"); }
  // The item number is a short in the interface and is read with GetShort; ItemID is a separate
  // column and a long.
  HRESULT get_ItemNumber(short* value) override { return binding_.GetShort(value, "ItemNumber"); }
  HRESULT get_ItemID(long* value) override { return binding_.GetLong(value, "ItemID"); }
  // JobID, ExtraID, CostCodeID and CategoryID are the same four columns that identify a category
  // on a job.
  HRESULT get_JobID(BSTR* value) override { return binding_.GetText(value, "JobID"); }
  HRESULT get_ExtraID(BSTR* value) override { return binding_.GetText(value, "ExtraID"); }
  HRESULT get_CostCodeID(BSTR* value) override { return binding_.GetText(value, "CostCodeID"); }
  HRESULT get_CategoryID(BSTR* value) override { return binding_.GetText(value, "CategoryID"); }
  HRESULT get_Description(BSTR* value) override { return binding_.GetText(value, "Description"); }
  // A single group for the item, whereas a job keeps one for each cost type.
  HRESULT get_TaxGroup(BSTR* value) override { return binding_.GetText(value, "TaxGroup"); }
  // The cost is a double, unlike the tax amounts of CJCTaxGroupList, which are whole cents.
  HRESULT get_UnitCost(double* value) override { return binding_.GetReal(value, "UnitCost"); }
  HRESULT get_UnitDescription(BSTR* value) override { return binding_.GetText(value, "UnitDescription"); }
  HRESULT get_CCOIndex(long* value) override { return binding_.GetLong(value, "CCOIndex"); }

 private:
  vysuite::lookup::RowBinding binding_{Rows()};
};

using CJCJobContainer =
    vysuite::lookup::CRowContainer<CJCJob, &Costrail::CLSID_JCJobContainer, Costrail::kJCJobContainerProgId>;

using CJCCostCodeContainer = vysuite::lookup::CRowContainer<CJCCostCode, &Costrail::CLSID_JCCostCodeContainer,
                                                            Costrail::kJCCostCodeContainerProgId>;

using CJCCategoryContainer = vysuite::lookup::CRowContainer<CJCCategory, &Costrail::CLSID_JCCategoryContainer,
                                                            Costrail::kJCCategoryContainerProgId>;

using CJCExtraContainer =
    vysuite::lookup::CRowContainer<CJCExtra, &Costrail::CLSID_JCExtraContainer, Costrail::kJCExtraContainerProgId>;

using CJCSTDCostCodeContainer = vysuite::lookup::CRowContainer<CJCSTDCostCode, &Costrail::CLSID_JCSTDCostCodeContainer,
                                                               Costrail::kJCSTDCostCodeContainerProgId>;

using CJCSTDCategoryContainer = vysuite::lookup::CRowContainer<CJCSTDCategory, &Costrail::CLSID_JCSTDCategoryContainer,
                                                               Costrail::kJCSTDCategoryContainerProgId>;

using CJCExtraSet =
    vysuite::lookup::CRowContainer<CJCExtra, &Costrail::CLSID_JCExtraSet, Costrail::kJCExtraSetProgId>;

using CJCSTDCategorySet = vysuite::lookup::CRowContainer<CJCSTDCategory, &Costrail::CLSID_JCSTDCategorySet,
                                                         Costrail::kJCSTDCategorySetProgId>;

using CJCSTDCostCodeSet = vysuite::lookup::CRowContainer<CJCSTDCostCode, &Costrail::CLSID_JCSTDCostCodeSet,
                                                         Costrail::kJCSTDCostCodeSetProgId>;

using CJCCommitmentContainer = vysuite::lookup::CRowContainer<CJCCommitment, &Costrail::CLSID_JCCommitmentContainer,
                                                              Costrail::kJCCommitmentContainerProgId>;

using CJCCommitmentItemContainer =
    vysuite::lookup::CRowContainer<CJCCommitmentItem, &Costrail::CLSID_JCCommitmentItemContainer,
                                   Costrail::kJCCommitmentItemContainerProgId>;

// The standard categories for those who read objects by property name: its
// set is a standard-category container.
class CJCSTDCategorySource : public CComObjectRootEx<CComSingleThreadModel>,
                             public CComCoClass<CJCSTDCategorySource, &Costrail::CLSID_JCSTDCategorySource>,
                             public IDispatchImpl<Costrail::IJCSTDCategorySource>,
                             public vysuite::RequireDataConnectionImpl {
 public:
  // Holds no row and no binding. Its only state is the connection, which GetObjectSet passes on to
  // the new container it makes on each call.
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCSTDCategorySource, Costrail::kJCSTDCategorySourceProgId,
                              "Job Cost Standard Category Source")
  VY_COM_INTERFACES(CJCSTDCategorySource, VY_COM_ENTRY(Costrail::IJCSTDCategorySource),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCSTDCategorySource),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT GetObjectSet(const IID& iid, IUnknown** set) override;
};

// The codes it checks are those the user may read (securedrows.h).
class CJCCategoryCheck : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CJCCategoryCheck, &Costrail::CLSID_JCCategoryCheck>,
                         public IDispatchImpl<Costrail::IJCCategoryCheck>,
                         public vysuite::RequireDataConnectionImpl,
                         public vysuite::lookup::RequireDataFileManagerImpl {
 public:
  // Besides the connection this class takes a data file manager, which readable needs to pick out
  // the rows the user may read.
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCCategoryCheck, Costrail::kJCCategoryCheckProgId,
                              "Job Cost Category Check")
  VY_COM_INTERFACES(CJCCategoryCheck, VY_COM_ENTRY(Costrail::IJCCategoryCheck),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCCategoryCheck),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager))

  HRESULT CheckExtra(BSTR job, BSTR extra, long* flags) override;
  // The extra is part of the search even when it is empty, so a code that exists only under an
  // extra is not looked for under the job as a whole.
  HRESULT CheckCostCode(BSTR job, BSTR extra, BSTR costCode, long* flags) override;
  // A wrong vendor gives CodeRefused without CodeNotFound, so the caller can word the two cases
  // differently. The reserved argument is ignored.
  HRESULT CheckCommitment(BSTR commitment, BSTR vendor, long reserved, long* flags) override;
  // Reports in flags and keeps the HRESULT for failures of the search: a category that may not be
  // used still returns S_OK, with CategoryNotValid set.
  HRESULT Check(BSTR job, BSTR extra, BSTR costCode, BSTR category, VARIANT_BOOL allowStandard, long* flags) override;
};

// Keeps the tax groups of one Load in memory and serves them by index. The callers are expected to
// call Load first and then walk from 0 to the count less one.
class CJCTaxGroupList : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CJCTaxGroupList, &Costrail::CLSID_JCTaxGroupList>,
                        public IDispatchImpl<Costrail::IJCTaxGroupList>,
                        public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCTaxGroupList, Costrail::kJCTaxGroupListProgId,
                              "Job Cost Tax Group List")
  VY_COM_INTERFACES(CJCTaxGroupList, VY_COM_ENTRY(Costrail::IJCTaxGroupList),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCTaxGroupList),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT Load() override;
  // Counts the rows in memory and does not ask the store, so it is 0 before Load and does not
  // follow later changes to the table.
  HRESULT get_Count(long* count) override;
  // name receives the TaxGroupID, the value GetNonCostedTax expects as its group, and not the text
  // from GroupName.
  HRESULT Item(long index, BSTR* name, double* rate) override;
  // Works out the part of taxCents that the group marks as not costed, rounded to whole cents.
  // amountCents does not affect it.
  HRESULT GetNonCostedTax(BSTR group, long amountCents, long taxCents, long* nonCostedCents) override;
  // Takes the same index as Item and answers the Name column of that row.
  HRESULT GroupName(long index, BSTR* name) override;

 private:
  // Replaced as a whole by Load and only read by get_Count, Item and GroupName, so their indexes
  // agree until the next Load.
  std::vector<vysuite::jc::Row> groups_;
};
