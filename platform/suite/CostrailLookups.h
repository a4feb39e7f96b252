// The job-cost application's look-up objects: jobs, cost codes, categories,
// extras, standard cost codes and categories, commitment items, the category
// check and the tax-group list, with the containers that find them.  Each
// object loads by a key (IPersistentObject::Load with a pair collection of
// key names and values) and fails when nothing matches; each container
// finds its objects by key, sorts by key names and answers whether it holds
// a pair collection of key values (IPersistentObjectSet, ISupportSorting,
// ISupportFiltering).  Cost types: 1 labor, 2 material, 3 subcontract,
// 4 equipment, 5 overhead, 6 other.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyStringCollection.h"

namespace Costrail {

// What a job-cost object answers when a load finds nothing.
inline constexpr HRESULT kJCNotFound = static_cast<HRESULT>(0x80440334u);

// Flags of a check.
enum CategoryCheckFlags : long {
  CategoryOnJob = 1,       // the job's cost code has the category
  CategoryNotValid = 2,    // the category may not be used there
  CategoryStandard = 4,    // the category is a standard category
};
enum CodeCheckFlags : long {
  CodeRefused = 0x2,       // the code may not be used there
  CodeNotFound = 0x10,     // no such code
  CodeRestricted = 0x8000, // the user may not see the record
};

// Checks the job-cost codes typed into a form: whether an extra, a cost
// code, a commitment or a category may be used there.
struct IJCCategoryCheck : IDispatch {
  // An extra of the job (refused and not found when the job lacks it; no
  // extra is always good).
  virtual HRESULT CheckExtra(BSTR job, BSTR extra, long* flags) = 0;
  // A cost code of the job's extra (refused and not found when it lacks it).
  virtual HRESULT CheckCostCode(BSTR job, BSTR extra, BSTR costCode, long* flags) = 0;
  // A commitment, of the vendor when one is given: not found (and refused)
  // when there is none, refused when it is another vendor's.
  virtual HRESULT CheckCommitment(BSTR commitment, BSTR vendor, long reserved, long* flags) = 0;
  // `allowStandard`: a standard category counts as valid for a cost code
  // of the job that lacks it.
  virtual HRESULT Check(BSTR job, BSTR extra, BSTR costCode, BSTR category, VARIANT_BOOL allowStandard,
                        long* flags) = 0;
};

// The job-cost lists behind the lookups' find buttons: each shows a list of
// codes over the job-cost data to pick from.  `selection` carries the text
// of the field in and the code picked out (empty when nothing was picked).
struct IJCListWindow : IDispatch {
  virtual HRESULT ExtraList(BSTR job, BSTR* selection) = 0;
  virtual HRESULT CostCodeList(BSTR job, BSTR extra, long reserved, BSTR* selection) = 0;
  virtual HRESULT CategoryList(BSTR job, BSTR extra, BSTR costCode, BSTR* selection) = 0;
  virtual HRESULT CommitmentList(long reserved, BSTR vendor, long openOnly, long reserved2, long committedOnly,
                                 BSTR* selection) = 0;
};

// The tax groups of payables, with their rates in percent.
struct IJCTaxGroupList : IDispatch {
  // Reads the groups; 0x8044033A (and an empty list) when there are none.
  virtual HRESULT Load() = 0;
  virtual HRESULT get_Count(long* count) = 0;
  // The group at a zero-based index; E_INVALIDARG outside the list.
  virtual HRESULT Item(long index, BSTR* name, double* rate) = 0;
  // The part of a tax that is not costed to the job, in cents, for an
  // amount and its tax in cents: the tax times the group's non-costed share,
  // rounded to the cent.  E_INVALIDARG for an unknown group.
  virtual HRESULT GetNonCostedTax(BSTR group, long amountCents, long taxCents, long* nonCostedCents) = 0;
  // The name of the group at a zero-based index; E_INVALIDARG outside the list.
  virtual HRESULT GroupName(long index, BSTR* name) = 0;
};

struct IJCJob : IDispatch {
  virtual HRESULT get_JobIndex(long* value) = 0;
  virtual HRESULT get_JobID(BSTR* value) = 0;
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT get_BillingMethod(long* value) = 0;
  virtual HRESULT get_ContactID(BSTR* value) = 0;
  virtual HRESULT get_BillingLevel(long* value) = 0;
  // Whether the job is a dual job.
  virtual HRESULT IsDualJob(VARIANT_BOOL* dual) = 0;
  // Whether the job uses the new change-order method.
  virtual HRESULT IsUsingNewCOMethod(VARIANT_BOOL* used) = 0;
  // Whether the job has a purchase order of the payables vendor.
  virtual HRESULT HasPurchaseOrder(BSTR vendor, VARIANT_BOOL* has) = 0;
  // Whether the job has a subcontract of the payables vendor.
  virtual HRESULT HasSubcontract(BSTR vendor, VARIANT_BOOL* has) = 0;
  // Adds each contact id the job's contact list lacks; E_INVALIDARG for none.
  virtual HRESULT AddContacts(vyComUtils::IStringCollection* contactIds) = 0;
  // The tax group of a cost type (1 to 6; E_INVALIDARG otherwise).
  virtual HRESULT get_TaxGroup(long costType, BSTR* group) = 0;
  // The revised completion date (0: none).
  virtual HRESULT get_RevisedCompletionDate(DATE* date) = 0;
  // Changes it; IPersistentObject::Save writes it.
  virtual HRESULT put_RevisedCompletionDate(DATE date) = 0;
  // The job's contacts that its documents are sent to and from ("" for none).
  virtual HRESULT get_ToContactID(BSTR* value) = 0;
  virtual HRESULT get_FromContactID(BSTR* value) = 0;
};

struct IJCCostCode : IDispatch {
  virtual HRESULT get_JobID(BSTR* value) = 0;
  virtual HRESULT get_ExtraID(BSTR* value) = 0;
  virtual HRESULT get_CostCodeID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_ProductionUnits(BSTR* value) = 0;
  virtual HRESULT get_UnitOfMeasure(BSTR* value) = 0;
  virtual HRESULT get_CostType(long* value) = 0;
};

struct IJCCategory : IDispatch {
  virtual HRESULT get_JobID(BSTR* value) = 0;
  virtual HRESULT get_ExtraID(BSTR* value) = 0;
  virtual HRESULT get_CostCodeID(BSTR* value) = 0;
  virtual HRESULT get_CategoryID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_UnitOfMeasure(BSTR* value) = 0;
  virtual HRESULT get_CostType(long* value) = 0;
};

struct IJCExtra : IDispatch {
  virtual HRESULT get_JobID(BSTR* value) = 0;
  virtual HRESULT get_ExtraID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
};

struct IJCSTDCostCode : IDispatch {
  virtual HRESULT get_STDCostCodeID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_ProductionUnits(BSTR* value) = 0;
  // The job's cost code of this code for a job and extra; 0x8044033C when the job has none.
  virtual HRESULT GetJobCostCode(BSTR job, BSTR extra, IDispatch** costCode) = 0;
};

struct IJCSTDCategory : IDispatch {
  virtual HRESULT get_STDCategoryID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_UnitOfMeasure(BSTR* value) = 0;
  virtual HRESULT get_CostType(long* value) = 0;
  // Adds this category to a job's cost code (kept when it is there); 0x8044033C when the job has no such cost code.
  virtual HRESULT AddToJob(BSTR job, BSTR extra, BSTR costCode) = 0;
};

// The standard categories as a set of objects read by property name
// ("STDCategoryID", "STDCategoryDescription", "STDCategoryCostType").
struct IJCSTDCategorySource : IDispatch {
  // The set through the interface `iid` (that of IPersistentObjectSet).
  virtual HRESULT GetObjectSet(const IID& iid, IUnknown** set) = 0;
};

struct IJCCommitmentItem : IDispatch {
  virtual HRESULT get_CommitmentID(BSTR* value) = 0;
  virtual HRESULT get_ItemNumber(short* value) = 0;
  virtual HRESULT get_ItemID(long* value) = 0;
  virtual HRESULT get_JobID(BSTR* value) = 0;
  virtual HRESULT get_ExtraID(BSTR* value) = 0;
  virtual HRESULT get_CostCodeID(BSTR* value) = 0;
  virtual HRESULT get_CategoryID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_TaxGroup(BSTR* value) = 0;
  virtual HRESULT get_UnitCost(double* value) = 0;
  virtual HRESULT get_UnitDescription(BSTR* value) = 0;
  virtual HRESULT get_CCOIndex(long* value) = 0;
};

}  // namespace Costrail

template <> inline constexpr IID IIDOf<Costrail::IJCCategoryCheck> = MakeGuid("43662004-5B72-479A-9873-7FD84E9C34C0");
template <> inline constexpr IID IIDOf<Costrail::IJCListWindow> = MakeGuid("49DC4D59-8FBA-4E15-AA60-9D3D13604EB2");
template <> inline constexpr IID IIDOf<Costrail::IJCTaxGroupList> = MakeGuid("9E49639A-BA25-42D8-B846-9BD3AD073BEC");
template <> inline constexpr IID IIDOf<Costrail::IJCJob> = MakeGuid("EFF472E7-833D-48B4-8237-DE1DFFBF880C");
template <> inline constexpr IID IIDOf<Costrail::IJCCostCode> = MakeGuid("304232C3-2FCB-48A3-B864-0FE97B1F4887");
template <> inline constexpr IID IIDOf<Costrail::IJCCategory> = MakeGuid("AA87521D-4358-4B60-9BF3-56CCFA900984");
template <> inline constexpr IID IIDOf<Costrail::IJCExtra> = MakeGuid("E04BD681-F97E-41DD-BD20-55664307B6C3");
template <> inline constexpr IID IIDOf<Costrail::IJCSTDCostCode> = MakeGuid("40258F77-94EF-4D5B-A6A2-47BBA84EFF88");
template <> inline constexpr IID IIDOf<Costrail::IJCSTDCategory> = MakeGuid("0A192CCE-05BC-4ADE-A863-57B1414E6705");
template <> inline constexpr IID IIDOf<Costrail::IJCSTDCategorySource> = MakeGuid("AC8AD5BA-4C3B-4967-A9EA-86733C03F343");
template <> inline constexpr IID IIDOf<Costrail::IJCCommitmentItem> = MakeGuid("49CCA799-134E-4181-B811-32DA7442C518");

namespace Costrail {
inline constexpr CLSID CLSID_JCJob = MakeGuid("A177C7FC-FBF5-4011-A81F-61BD283239AD");
inline constexpr char kJCJobProgId[] = "Costrail.JCJob";
inline constexpr CLSID CLSID_JCCostCode = MakeGuid("379AA9B4-B52E-4DFC-9185-CDA75765DC1D");
inline constexpr char kJCCostCodeProgId[] = "Costrail.JCCostCode";
inline constexpr CLSID CLSID_JCCategory = MakeGuid("2C9235F5-1F6E-455A-A9EA-11CE7E7ACE68");
inline constexpr char kJCCategoryProgId[] = "Costrail.JCCategory";
inline constexpr CLSID CLSID_JCExtra = MakeGuid("D77668DC-CDBF-4390-9C98-7CC54391ECFC");
inline constexpr char kJCExtraProgId[] = "Costrail.JCExtra";
inline constexpr CLSID CLSID_JCSTDCostCode = MakeGuid("89CE5198-63CC-4032-AB45-0075385C76B4");
inline constexpr char kJCSTDCostCodeProgId[] = "Costrail.JCSTDCostCode";
inline constexpr CLSID CLSID_JCSTDCategory = MakeGuid("3125EB95-333C-4D41-91F5-FEB39A2B6C6E");
inline constexpr char kJCSTDCategoryProgId[] = "Costrail.JCSTDCategory";
inline constexpr CLSID CLSID_JCCommitmentItem = MakeGuid("5C5022FD-379D-4D82-9488-AC5A45FA6163");
inline constexpr char kJCCommitmentItemProgId[] = "Costrail.JCCommitmentItem";
inline constexpr CLSID CLSID_JCJobContainer = MakeGuid("592239C1-DC86-4757-BC88-83340D567B14");
inline constexpr char kJCJobContainerProgId[] = "Costrail.JCJobContainer";
inline constexpr CLSID CLSID_JCCostCodeContainer = MakeGuid("CB548EFA-171A-4CAF-926D-B0BCB5187C99");
inline constexpr char kJCCostCodeContainerProgId[] = "Costrail.JCCostCodeContainer";
inline constexpr CLSID CLSID_JCCategoryContainer = MakeGuid("9487FB8C-F9E1-4A1E-8F09-6FD02669C051");
inline constexpr char kJCCategoryContainerProgId[] = "Costrail.JCCategoryContainer";
inline constexpr CLSID CLSID_JCExtraContainer = MakeGuid("9C0390FA-C477-46AE-BBB2-902B9823638C");
inline constexpr char kJCExtraContainerProgId[] = "Costrail.JCExtraContainer";
inline constexpr CLSID CLSID_JCSTDCostCodeContainer = MakeGuid("DC53B66A-57B0-4845-B53C-2AA695C2E309");
inline constexpr char kJCSTDCostCodeContainerProgId[] = "Costrail.JCSTDCostCodeContainer";
inline constexpr CLSID CLSID_JCSTDCategoryContainer = MakeGuid("0A39F540-086C-4F36-93A0-F02B87272B3C");
inline constexpr char kJCSTDCategoryContainerProgId[] = "Costrail.JCSTDCategoryContainer";
inline constexpr CLSID CLSID_JCSTDCategorySource = MakeGuid("0ED0FBF9-920D-4E16-BC48-CB7E8A273411");
inline constexpr char kJCSTDCategorySourceProgId[] = "Costrail.JCSTDCategorySource";
// The extras, standard categories and standard cost codes as the lookups' sets.
inline constexpr CLSID CLSID_JCExtraSet = MakeGuid("E10F0171-A7EE-4963-9E41-59E1869C8E4F");
inline constexpr char kJCExtraSetProgId[] = "Costrail.JCExtraSet";
inline constexpr CLSID CLSID_JCSTDCategorySet = MakeGuid("64E3A558-307E-4BC3-8EFC-9DCC974F3A54");
inline constexpr char kJCSTDCategorySetProgId[] = "Costrail.JCSTDCategorySet";
inline constexpr CLSID CLSID_JCSTDCostCodeSet = MakeGuid("CEF24732-2033-4C7F-B1B5-AB4EC1A22D31");
inline constexpr char kJCSTDCostCodeSetProgId[] = "Costrail.JCSTDCostCodeSet";
inline constexpr CLSID CLSID_JCCommitmentContainer = MakeGuid("C0AEB717-32B0-4B15-A7BB-A23936369F2E");
inline constexpr char kJCCommitmentContainerProgId[] = "Costrail.JCCommitmentContainer";
inline constexpr CLSID CLSID_JCCommitmentItemContainer = MakeGuid("3DC1C927-6019-4583-9A19-909839F9BB21");
inline constexpr char kJCCommitmentItemContainerProgId[] = "Costrail.JCCommitmentItemContainer";
inline constexpr CLSID CLSID_JCCategoryCheck = MakeGuid("FFACFFA4-138A-479E-994C-37925FF26ABB");
inline constexpr char kJCCategoryCheckProgId[] = "Costrail.JCCategoryCheck";
inline constexpr CLSID CLSID_JCListWindow = MakeGuid("3CFC9270-F116-4983-8BB9-05534DA53AFF");
inline constexpr char kJCListWindowProgId[] = "Costrail.JCListWindow";
inline constexpr CLSID CLSID_JCTaxGroupList = MakeGuid("3E250CD4-B0FC-4700-B0A7-1C1BC494384E");
inline constexpr char kJCTaxGroupListProgId[] = "Costrail.JCTaxGroupList";
}  // namespace Costrail

VY_DISPATCH_TABLE(Costrail::IJCCategoryCheck, DispMethod<&Costrail::IJCCategoryCheck::Check>("Check", 1),
                  DispMethod<&Costrail::IJCCategoryCheck::CheckExtra>("CheckExtra", 2),
                  DispMethod<&Costrail::IJCCategoryCheck::CheckCostCode>("CheckCostCode", 3),
                  DispMethod<&Costrail::IJCCategoryCheck::CheckCommitment>("CheckCommitment", 4))
VY_DISPATCH_TABLE(Costrail::IJCListWindow)
VY_DISPATCH_TABLE(Costrail::IJCTaxGroupList,
                  DispMethod<&Costrail::IJCTaxGroupList::Load>("Load", 1),
                  DispGet<&Costrail::IJCTaxGroupList::get_Count>("Count", 2))

VY_DISPATCH_TABLE(Costrail::IJCJob,
                  DispGet<&Costrail::IJCJob::get_JobIndex>("JobIndex", 1),
                  DispGet<&Costrail::IJCJob::get_JobID>("JobID", 2),
                  DispGet<&Costrail::IJCJob::get_Name>("Name", 3),
                  DispGet<&Costrail::IJCJob::get_BillingMethod>("BillingMethod", 4),
                  DispGet<&Costrail::IJCJob::get_ContactID>("ContactID", 5),
                  DispGet<&Costrail::IJCJob::get_BillingLevel>("BillingLevel", 6),
                  DispGet<&Costrail::IJCJob::get_ToContactID>("ToContactID", 7),
                  DispGet<&Costrail::IJCJob::get_FromContactID>("FromContactID", 8))

VY_DISPATCH_TABLE(Costrail::IJCCostCode,
                  DispGet<&Costrail::IJCCostCode::get_JobID>("JobID", 1),
                  DispGet<&Costrail::IJCCostCode::get_ExtraID>("ExtraID", 2),
                  DispGet<&Costrail::IJCCostCode::get_CostCodeID>("CostCodeID", 3),
                  DispGet<&Costrail::IJCCostCode::get_Description>("Description", 4),
                  DispGet<&Costrail::IJCCostCode::get_ProductionUnits>("ProductionUnits", 5),
                  DispGet<&Costrail::IJCCostCode::get_UnitOfMeasure>("UnitOfMeasure", 6),
                  DispGet<&Costrail::IJCCostCode::get_CostType>("CostType", 7),
                  DispGet<&Costrail::IJCCostCode::get_Description>("CostCodeDescription", 8))

VY_DISPATCH_TABLE(Costrail::IJCCategory,
                  DispGet<&Costrail::IJCCategory::get_JobID>("JobID", 1),
                  DispGet<&Costrail::IJCCategory::get_ExtraID>("ExtraID", 2),
                  DispGet<&Costrail::IJCCategory::get_CostCodeID>("CostCodeID", 3),
                  DispGet<&Costrail::IJCCategory::get_CategoryID>("CategoryID", 4),
                  DispGet<&Costrail::IJCCategory::get_Description>("Description", 5),
                  DispGet<&Costrail::IJCCategory::get_UnitOfMeasure>("UnitOfMeasure", 6),
                  DispGet<&Costrail::IJCCategory::get_CostType>("CostType", 7),
                  DispGet<&Costrail::IJCCategory::get_Description>("CategoryDescription", 8))

VY_DISPATCH_TABLE(Costrail::IJCExtra,
                  DispGet<&Costrail::IJCExtra::get_JobID>("JobID", 1),
                  DispGet<&Costrail::IJCExtra::get_ExtraID>("ExtraID", 2),
                  DispGet<&Costrail::IJCExtra::get_Description>("Description", 3),
                  DispGet<&Costrail::IJCExtra::get_Description>("ExtraDescription", 4))

VY_DISPATCH_TABLE(Costrail::IJCSTDCostCode,
                  DispGet<&Costrail::IJCSTDCostCode::get_STDCostCodeID>("STDCostCodeID", 1),
                  DispGet<&Costrail::IJCSTDCostCode::get_Description>("Description", 2),
                  DispGet<&Costrail::IJCSTDCostCode::get_ProductionUnits>("ProductionUnits", 3),
                  DispGet<&Costrail::IJCSTDCostCode::get_Description>("STDCostCodeDescription", 4))

VY_DISPATCH_TABLE(Costrail::IJCSTDCategory,
                  DispGet<&Costrail::IJCSTDCategory::get_STDCategoryID>("STDCategoryID", 1),
                  DispGet<&Costrail::IJCSTDCategory::get_Description>("Description", 2),
                  DispGet<&Costrail::IJCSTDCategory::get_UnitOfMeasure>("UnitOfMeasure", 3),
                  DispGet<&Costrail::IJCSTDCategory::get_CostType>("CostType", 4),
                  DispGet<&Costrail::IJCSTDCategory::get_Description>("STDCategoryDescription", 5))

VY_DISPATCH_TABLE(Costrail::IJCSTDCategorySource)

VY_DISPATCH_TABLE(Costrail::IJCCommitmentItem,
                  DispGet<&Costrail::IJCCommitmentItem::get_CommitmentID>("CommitmentID", 1),
                  DispGet<&Costrail::IJCCommitmentItem::get_ItemNumber>("ItemNumber", 2),
                  DispGet<&Costrail::IJCCommitmentItem::get_ItemID>("ItemID", 3),
                  DispGet<&Costrail::IJCCommitmentItem::get_JobID>("JobID", 4),
                  DispGet<&Costrail::IJCCommitmentItem::get_ExtraID>("ExtraID", 5),
                  DispGet<&Costrail::IJCCommitmentItem::get_CostCodeID>("CostCodeID", 6),
                  DispGet<&Costrail::IJCCommitmentItem::get_CategoryID>("CategoryID", 7),
                  DispGet<&Costrail::IJCCommitmentItem::get_Description>("Description", 8),
                  DispGet<&Costrail::IJCCommitmentItem::get_TaxGroup>("TaxGroup", 9),
                  DispGet<&Costrail::IJCCommitmentItem::get_UnitCost>("UnitCost", 10),
                  DispGet<&Costrail::IJCCommitmentItem::get_UnitDescription>("UnitDescription", 11),
                  DispGet<&Costrail::IJCCommitmentItem::get_CCOIndex>("CCOIndex", 12))

