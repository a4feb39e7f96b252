// The change-event detail's interface of Alterwise's type library:
// IChangeEventDetail (dual), with the class's identity.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyValidationFailure.h"

// Declares the contract through which one change-event line is read, edited, prefilled, checked
// and totalled, and publishes that contract to two kinds of caller. Compiled C++ callers go
// straight through the vtable, so the declaration order below is binding. Late-bound callers give
// a name or numeric id, and the dispatch table maps it to a pointer to the same member, so both
// paths end in one implementation. The interface itself holds no state; whatever the setters,
// prefill calls and attached helper objects change lives in the implementing object. Ids follow
// declaration order, one per property or method, which keeps the two halves easy to compare.
struct ICETotals;
// Forward declarations are enough here because the signatures use these types only as pointers.
// Code that calls through one of the pointers, or converts it to another interface, needs the full
// definition.
struct ICETotaller;
struct ICETransactionHandler;
struct ILightChangeEvent;
struct ILightChangeOrder;
struct ICommitmentCODetail;

// A binary contract: IDispatch supplies the first seven vtable slots (three from IUnknown, four of
// its own), and each method below takes the next one. Inserting, removing or reordering a line
// shifts every later slot, and callers built against the old layout would then run the wrong
// method without a compile or link error. No virtual destructor is declared, so an object is let
// go through Release and not by deleting this pointer. A concrete class must implement every
// method here as well as those of IDispatch.
struct IChangeEventDetail : IDispatch {
  // The first slot after IDispatch, number 7 counting from zero, with its setter in slot 8. The
  // table gives both halves of a property the same id, here 0x1, and in Automation the flags
  // passed to Invoke tell a read from a write. Getters return their value through the pointer and
  // use the HRESULT for success or failure, so check the HRESULT before using the value.
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_ChangeEventID(LONG* v) = 0;
  virtual HRESULT put_ChangeEventID(LONG v) = 0;
  // A double and not a LONG, so a value such as 1.5 can stand between 1 and 2 without changing
  // either neighbour. Code that copies it through an integer would lose that position.
  virtual HRESULT get_Sequence(double* v) = 0;
  virtual HRESULT put_Sequence(double v) = 0;
  // This job key is numeric, while JCJobID below is a string. They are separate properties with
  // separate ids, 0x4 and 0x7, and one can't be passed where the other is expected.
  virtual HRESULT get_QZJobID(LONG* v) = 0;
  virtual HRESULT put_QZJobID(LONG v) = 0;
  // Under the COM rules for BSTR, a string returned by a getter belongs to the caller, who frees
  // it with SysFreeString. A string given to a setter stays the caller's, so an implementation
  // that keeps it needs its own copy. The same holds for every BSTR property below.
  virtual HRESULT get_Contract(BSTR* v) = 0;
  virtual HRESULT put_Contract(BSTR v) = 0;
  virtual HRESULT get_ContractItem(BSTR* v) = 0;
  virtual HRESULT put_ContractItem(BSTR v) = 0;
  // The string job key. UpdateTotals takes its job argument in this same BSTR form, not as the
  // LONG used by QZJobID.
  virtual HRESULT get_JCJobID(BSTR* v) = 0;
  virtual HRESULT put_JCJobID(BSTR v) = 0;
  virtual HRESULT get_Extra(BSTR* v) = 0;
  virtual HRESULT put_Extra(BSTR v) = 0;
  virtual HRESULT get_CostCode(BSTR* v) = 0;
  virtual HRESULT put_CostCode(BSTR v) = 0;
  virtual HRESULT get_Category(BSTR* v) = 0;
  virtual HRESULT put_Category(BSTR v) = 0;
  virtual HRESULT get_SpecSection(BSTR* v) = 0;
  virtual HRESULT put_SpecSection(BSTR v) = 0;
  virtual HRESULT get_Number(BSTR* v) = 0;
  virtual HRESULT put_Number(BSTR v) = 0;
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT put_Description(BSTR v) = 0;
  // An enum-typed property. Its table entry has no ResultAs override, unlike those of the date and
  // boolean getters.
  virtual HRESULT get_DetailType(EnumDetailType* v) = 0;
  virtual HRESULT put_DetailType(EnumDetailType v) = 0;
  // DATE is a typedef for double that counts days from 30 December 1899, with the time of day as
  // the fraction: 1.5 is noon on 31 December 1899. Zero is therefore a real date and not a null.
  // Since C++ can't tell DATE from double, the getter's table entry adds ResultAs(VT_DATE);
  // without the override, the type alone can't mark the result as a date.
  virtual HRESULT get_Date(DATE* v) = 0;
  virtual HRESULT put_Date(DATE v) = 0;
  virtual HRESULT get_Quantity(double* v) = 0;
  virtual HRESULT put_Quantity(double v) = 0;
  virtual HRESULT get_UnitOfMeasure(BSTR* v) = 0;
  virtual HRESULT put_UnitOfMeasure(BSTR v) = 0;
  virtual HRESULT get_ProductionUnits(double* v) = 0;
  virtual HRESULT put_ProductionUnits(double v) = 0;
  virtual HRESULT get_ProductionUnitDescription(BSTR* v) = 0;
  virtual HRESULT put_ProductionUnitDescription(BSTR v) = 0;
  // Starts the first of six cost groups: Labor, Material, Equipment, Subcontract, Other and
  // Overhead. Each has the same seven properties in the same order: category, quantity, unit of
  // measure, unit price, price amount, unit cost, cost amount. Labor holds ids 0x14 to 0x1A and
  // every later group starts seven higher.
  virtual HRESULT get_LaborCategory(BSTR* v) = 0;
  virtual HRESULT put_LaborCategory(BSTR v) = 0;
  virtual HRESULT get_LaborQuantity(double* v) = 0;
  virtual HRESULT put_LaborQuantity(double v) = 0;
  virtual HRESULT get_LaborUnitOfMeasure(BSTR* v) = 0;
  virtual HRESULT put_LaborUnitOfMeasure(BSTR v) = 0;
  // Within a group the two price properties come before the two cost properties. All four are
  // doubles with identical signatures, so a swapped pair still compiles and shows up only as price
  // and cost figures trading places.
  virtual HRESULT get_LaborUnitPrice(double* v) = 0;
  virtual HRESULT put_LaborUnitPrice(double v) = 0;
  virtual HRESULT get_LaborPriceAmount(double* v) = 0;
  virtual HRESULT put_LaborPriceAmount(double v) = 0;
  virtual HRESULT get_LaborUnitCost(double* v) = 0;
  virtual HRESULT put_LaborUnitCost(double v) = 0;
  virtual HRESULT get_LaborCostAmount(double* v) = 0;
  virtual HRESULT put_LaborCostAmount(double v) = 0;
  // Material repeats the Labor pattern seven ids higher: LaborPriceAmount is 0x18, so
  // MaterialPriceAmount is 0x18 + 7 = 0x1F. In the vtable the distance is fourteen slots, since
  // each property takes two.
  virtual HRESULT get_MaterialCategory(BSTR* v) = 0;
  virtual HRESULT put_MaterialCategory(BSTR v) = 0;
  virtual HRESULT get_MaterialQuantity(double* v) = 0;
  virtual HRESULT put_MaterialQuantity(double v) = 0;
  virtual HRESULT get_MaterialUnitOfMeasure(BSTR* v) = 0;
  virtual HRESULT put_MaterialUnitOfMeasure(BSTR v) = 0;
  virtual HRESULT get_MaterialUnitPrice(double* v) = 0;
  virtual HRESULT put_MaterialUnitPrice(double v) = 0;
  virtual HRESULT get_MaterialPriceAmount(double* v) = 0;
  virtual HRESULT put_MaterialPriceAmount(double v) = 0;
  virtual HRESULT get_MaterialUnitCost(double* v) = 0;
  virtual HRESULT put_MaterialUnitCost(double v) = 0;
  virtual HRESULT get_MaterialCostAmount(double* v) = 0;
  virtual HRESULT put_MaterialCostAmount(double v) = 0;
  virtual HRESULT get_EquipmentCategory(BSTR* v) = 0;
  virtual HRESULT put_EquipmentCategory(BSTR v) = 0;
  virtual HRESULT get_EquipmentQuantity(double* v) = 0;
  virtual HRESULT put_EquipmentQuantity(double v) = 0;
  virtual HRESULT get_EquipmentUnitOfMeasure(BSTR* v) = 0;
  virtual HRESULT put_EquipmentUnitOfMeasure(BSTR v) = 0;
  virtual HRESULT get_EquipmentUnitPrice(double* v) = 0;
  virtual HRESULT put_EquipmentUnitPrice(double v) = 0;
  virtual HRESULT get_EquipmentPriceAmount(double* v) = 0;
  virtual HRESULT put_EquipmentPriceAmount(double v) = 0;
  virtual HRESULT get_EquipmentUnitCost(double* v) = 0;
  virtual HRESULT put_EquipmentUnitCost(double v) = 0;
  virtual HRESULT get_EquipmentCostAmount(double* v) = 0;
  virtual HRESULT put_EquipmentCostAmount(double v) = 0;
  // The fourth group, three steps after Labor, so its first id is 0x14 + 3 * 7 = 0x29. A property
  // added inside one group would break this even spacing and move every slot after it.
  virtual HRESULT get_SubcontractCategory(BSTR* v) = 0;
  virtual HRESULT put_SubcontractCategory(BSTR v) = 0;
  virtual HRESULT get_SubcontractQuantity(double* v) = 0;
  virtual HRESULT put_SubcontractQuantity(double v) = 0;
  virtual HRESULT get_SubcontractUnitOfMeasure(BSTR* v) = 0;
  virtual HRESULT put_SubcontractUnitOfMeasure(BSTR v) = 0;
  virtual HRESULT get_SubcontractUnitPrice(double* v) = 0;
  virtual HRESULT put_SubcontractUnitPrice(double v) = 0;
  virtual HRESULT get_SubcontractPriceAmount(double* v) = 0;
  virtual HRESULT put_SubcontractPriceAmount(double v) = 0;
  virtual HRESULT get_SubcontractUnitCost(double* v) = 0;
  virtual HRESULT put_SubcontractUnitCost(double v) = 0;
  virtual HRESULT get_SubcontractCostAmount(double* v) = 0;
  virtual HRESULT put_SubcontractCostAmount(double v) = 0;
  virtual HRESULT get_OtherCategory(BSTR* v) = 0;
  virtual HRESULT put_OtherCategory(BSTR v) = 0;
  virtual HRESULT get_OtherQuantity(double* v) = 0;
  virtual HRESULT put_OtherQuantity(double v) = 0;
  virtual HRESULT get_OtherUnitOfMeasure(BSTR* v) = 0;
  virtual HRESULT put_OtherUnitOfMeasure(BSTR v) = 0;
  virtual HRESULT get_OtherUnitPrice(double* v) = 0;
  virtual HRESULT put_OtherUnitPrice(double v) = 0;
  virtual HRESULT get_OtherPriceAmount(double* v) = 0;
  virtual HRESULT put_OtherPriceAmount(double v) = 0;
  virtual HRESULT get_OtherUnitCost(double* v) = 0;
  virtual HRESULT put_OtherUnitCost(double v) = 0;
  virtual HRESULT get_OtherCostAmount(double* v) = 0;
  virtual HRESULT put_OtherCostAmount(double v) = 0;
  // The last of the six groups, ids 0x37 to 0x3D. For example, OverheadPriceAmount is 0x18 + 5 * 7
  // = 0x3B.
  virtual HRESULT get_OverheadCategory(BSTR* v) = 0;
  virtual HRESULT put_OverheadCategory(BSTR v) = 0;
  virtual HRESULT get_OverheadQuantity(double* v) = 0;
  virtual HRESULT put_OverheadQuantity(double v) = 0;
  virtual HRESULT get_OverheadUnitOfMeasure(BSTR* v) = 0;
  virtual HRESULT put_OverheadUnitOfMeasure(BSTR v) = 0;
  virtual HRESULT get_OverheadUnitPrice(double* v) = 0;
  virtual HRESULT put_OverheadUnitPrice(double v) = 0;
  virtual HRESULT get_OverheadPriceAmount(double* v) = 0;
  virtual HRESULT put_OverheadPriceAmount(double v) = 0;
  virtual HRESULT get_OverheadUnitCost(double* v) = 0;
  virtual HRESULT put_OverheadUnitCost(double v) = 0;
  virtual HRESULT get_OverheadCostAmount(double* v) = 0;
  virtual HRESULT put_OverheadCostAmount(double v) = 0;
  // TotalAmount and TotalCost both have setters, so a caller can write them directly. The
  // interface alone doesn't guarantee that they equal the sum of the six groups at a given moment.
  virtual HRESULT get_TotalAmount(double* v) = 0;
  virtual HRESULT put_TotalAmount(double v) = 0;
  virtual HRESULT get_TotalCost(double* v) = 0;
  virtual HRESULT put_TotalCost(double v) = 0;
  // Unit price, price, unit cost and cost for the line as a whole, apart from the per-group
  // figures above. The names are not quite parallel to the groups: the price here is plain Price,
  // while the cost keeps the longer form CostAmount. This matters to late-bound callers, who look
  // properties up by name.
  virtual HRESULT get_UnitPrice(double* v) = 0;
  virtual HRESULT put_UnitPrice(double v) = 0;
  virtual HRESULT get_Price(double* v) = 0;
  virtual HRESULT put_Price(double v) = 0;
  virtual HRESULT get_UnitCost(double* v) = 0;
  virtual HRESULT put_UnitCost(double v) = 0;
  virtual HRESULT get_CostAmount(double* v) = 0;
  virtual HRESULT put_CostAmount(double v) = 0;
  // The four quote dates (request, due, quote and received) each carry ResultAs(VT_DATE) in the
  // table. QuoteAmount sits among them with the same underlying C++ type but no override, because
  // it is a plain number.
  virtual HRESULT get_QuoteRequestDate(DATE* v) = 0;
  virtual HRESULT put_QuoteRequestDate(DATE v) = 0;
  virtual HRESULT get_QuoteDueDate(DATE* v) = 0;
  virtual HRESULT put_QuoteDueDate(DATE v) = 0;
  virtual HRESULT get_QuoteNumber(BSTR* v) = 0;
  virtual HRESULT put_QuoteNumber(BSTR v) = 0;
  virtual HRESULT get_QuoteDate(DATE* v) = 0;
  virtual HRESULT put_QuoteDate(DATE v) = 0;
  virtual HRESULT get_QuoteAmount(double* v) = 0;
  virtual HRESULT put_QuoteAmount(double v) = 0;
  virtual HRESULT get_QuoteReceivedDate(DATE* v) = 0;
  virtual HRESULT put_QuoteReceivedDate(DATE v) = 0;
  virtual HRESULT get_ScheduleImpact(BSTR* v) = 0;
  virtual HRESULT put_ScheduleImpact(BSTR v) = 0;
  // VARIANT_BOOL is a 16-bit short in which true is -1 (VARIANT_TRUE), not 1. Comparing a returned
  // value with TRUE fails even when the answer is yes, so compare with VARIANT_FALSE or test for
  // nonzero. The type is indistinguishable from short in a template, which is why every boolean
  // result in the table is marked ResultAs(VT_BOOL).
  virtual HRESULT get_NoImpact(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_NoImpact(VARIANT_BOOL v) = 0;
  // The double t is part of the published contract: the table registers this exact string under id
  // 0x4C, and a late-bound caller must use it. PrefillCommitmentNumber and the CommitmentCO
  // members are spelled with one t, so a text search for one spelling misses the other.
  virtual HRESULT get_CommittmentNumber(BSTR* v) = 0;
  virtual HRESULT put_CommittmentNumber(BSTR v) = 0;
  virtual HRESULT get_Comments(BSTR* v) = 0;
  virtual HRESULT put_Comments(BSTR v) = 0;
  // Five general-purpose values follow, with the types boolean, date, string, string and double.
  // MiscList is a single BSTR, not an array. MiscContact is declared much later, at id 0x67, so it
  // is not next to these in either the vtable or the table.
  virtual HRESULT get_MiscCheckBox(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_MiscCheckBox(VARIANT_BOOL v) = 0;
  virtual HRESULT get_MiscDate(DATE* v) = 0;
  virtual HRESULT put_MiscDate(DATE v) = 0;
  virtual HRESULT get_MiscText(BSTR* v) = 0;
  virtual HRESULT put_MiscText(BSTR v) = 0;
  virtual HRESULT get_MiscList(BSTR* v) = 0;
  virtual HRESULT put_MiscList(BSTR v) = 0;
  virtual HRESULT get_MiscAmount(double* v) = 0;
  virtual HRESULT put_MiscAmount(double v) = 0;
  // Fourteen flags follow, in pairs of price then cost. The first pair lines up by name with Price
  // and CostAmount of the whole line, the other six with the PriceAmount and CostAmount of each
  // group. Quantities, unit prices and unit costs have no flag of this kind.
  virtual HRESULT get_UserPrice(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserPrice(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserCostAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserCostAmount(VARIANT_BOOL v) = 0;
  // The group flags keep the order of the cost groups but step by two ids, not seven. Labor has
  // 0x55 and 0x56, so Subcontract, three groups on, has 0x5B and 0x5C.
  virtual HRESULT get_UserLaborPriceAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserLaborPriceAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserLaborCostAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserLaborCostAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserMaterialPriceAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserMaterialPriceAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserMaterialCostAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserMaterialCostAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserEquipmentPriceAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserEquipmentPriceAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserEquipmentCostAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserEquipmentCostAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserSubcontractPriceAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserSubcontractPriceAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserSubcontractCostAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserSubcontractCostAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserOtherPriceAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserOtherPriceAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserOtherCostAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserOtherCostAmount(VARIANT_BOOL v) = 0;
  virtual HRESULT get_UserOverheadPriceAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserOverheadPriceAmount(VARIANT_BOOL v) = 0;
  // Ends the unbroken run of read/write properties, ids 0x1 to 0x60. Up to here the getter of id n
  // sits in slot 7 + 2 * (n - 1), so this one, id 96, is in slot 197. From the next method on,
  // some members take one slot and others two, and the formula no longer holds.
  virtual HRESULT get_UserOverheadCostAmount(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_UserOverheadCostAmount(VARIANT_BOOL v) = 0;
  // Takes slot 199 and would be id 0x61, but the table goes from 0x60 to 0x62, so this method is
  // reached through the vtable. The totals object comes back through an out pointer, and under COM
  // rules the caller owns that reference and releases it.
  virtual HRESULT UpdateTotals(BSTR jcJob, ICETotals** totals) = 0;
  // Write-only: there is no matching getter, so a caller can't ask this interface for the current
  // read-only state. Pass VARIANT_TRUE or VARIANT_FALSE, so that an implementation comparing
  // against VARIANT_TRUE sees -1 and not 1.
  virtual HRESULT SetDetailReadOnly(VARIANT_BOOL readOnly) = 0;
  // Attaches a helper object. The caller keeps its own reference, and an implementation that
  // stores the pointer beyond the call must AddRef it and release it later. When both sides hold
  // references to each other, neither count reaches zero until one link is cut. The table has no
  // entry for this method.
  virtual HRESULT SetTotaller(ICETotaller* totaller) = 0;
  // Follows the same ownership rule as SetTotaller and is likewise callable only through the
  // vtable; id 0x64 is skipped in the table.
  virtual HRESULT SetTransactionHandler(ICETransactionHandler* handler) = 0;
  // Gives three separate results: the HRESULT says whether the check ran, complete holds the
  // answer, and failure can carry a validation object that the caller must release when it is not
  // null. Start failure at null so that the release test is meaningful on every path. With two out
  // values it has no table entry.
  virtual HRESULT IsEstimateComplete(LONG categoryUsage, IValidationFailure** failure, VARIANT_BOOL* complete) = 0;
  // Returns only an HRESULT, so the filled map is not handed back to the caller. The purpose enum
  // is the one input, and everything else has to come from the object or what is attached to it.
  virtual HRESULT PopulateTransactionMap(EnumTransactionPopuateFor purpose) = 0;
  // Properties resume here for two contacts, ids 0x67 and 0x68, after the block of methods. They
  // can't be moved up to join the other Misc values without shifting every slot in between.
  virtual HRESULT get_MiscContact(BSTR* v) = 0;
  virtual HRESULT put_MiscContact(BSTR v) = 0;
  virtual HRESULT get_VendorContact(BSTR* v) = 0;
  virtual HRESULT put_VendorContact(BSTR v) = 0;
  // The counterpart of IsEstimateComplete with the same pair of out values, but its inputs are two
  // flags of the same type side by side. Swapping cost code and contract item compiles silently
  // and applies each requirement to the wrong field. It is also left out of the table, at id 0x69.
  virtual HRESULT IsRevenueComplete(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired, IValidationFailure** failure, VARIANT_BOOL* complete) = 0;
  // Accepts a bare IUnknown, so the signature doesn't enforce that the object is a job. An
  // implementation has to use QueryInterface to reach a usable interface, and a wrong object shows
  // up only at run time.
  virtual HRESULT AddContactsToJobContactCollection(IUnknown* job) = 0;
  // Asks about the estimates as they stand, while the two Will... methods after it ask about the
  // outcome of a prefill. Its argument is a LONG, the same kind that IsEstimateComplete takes.
  virtual HRESULT DoEstimatesExist(LONG categoryUsage, VARIANT_BOOL* exist) = 0;
  // Takes a 16-bit VARIANT_BOOL, whereas its neighbours take a LONG. Passing a LONG here compiles
  // but narrows: 65536 becomes 0 and reads as false. Convert explicitly to VARIANT_TRUE or
  // VARIANT_FALSE.
  virtual HRESULT WillPrefilledEstimateBeComplete(VARIANT_BOOL usingCategories, VARIANT_BOOL* complete) = 0;
  virtual HRESULT WillPrefilledEstimatesExist(LONG trackingUnits, VARIANT_BOOL* exist) = 0;
  // Has no arguments and no out value, so the caller can't steer it at the call. Set the
  // properties it should work from beforehand, and read the outcome back through the getters.
  virtual HRESULT PrefillEstimate() = 0;
  // Addresses a property by string, so a misspelled name gets past the compiler. The VARIANT is
  // passed by value, but a string or object inside it still belongs to the caller, and the callee
  // must not clear it.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT IsTransactionRow(VARIANT_BOOL* row) = 0;
  // Takes no input and reports only success or failure, so any change it makes is seen by reading
  // the properties again. Don't assume that a second call is harmless: nothing in the signature
  // says that it is.
  virtual HRESULT ReverseTransactionData() = 0;
  // Answers two questions in one call, purchase order first and subcontract second. Both out
  // pointers have the same type, so exchanging them compiles and reverses the answers. With two
  // results it has no table entry, and id 0x72 is skipped.
  virtual HRESULT DoesJobHavePOorSubcontract(VARIANT_BOOL* purchaseOrder, VARIANT_BOOL* subcontract) = 0;
  // One of eight existence queries with identical signatures. The first four run TM price, TM
  // cost, LS cost, LS price, so the order turns round halfway. Putting them into a neater order
  // would compile, yet existing callers would get the answer to another question.
  virtual HRESULT DoesTMPriceDataExist(VARIANT_BOOL* exist) = 0;
  virtual HRESULT DoesTMCostDataExist(VARIANT_BOOL* exist) = 0;
  virtual HRESULT DoesLSCostDataExist(VARIANT_BOOL* exist) = 0;
  virtual HRESULT DoesLSPriceDataExist(VARIANT_BOOL* exist) = 0;
  // Both inputs are BSTRs, commitment first and vendor contact second, so a swap isn't caught by
  // the compiler and could look like an ordinary mismatch. Test the HRESULT before treating
  // VARIANT_FALSE as a real no.
  virtual HRESULT DoesCommitmentMatchVendor(BSTR commitment, BSTR vendorContact, VARIANT_BOOL* matches) = 0;
  // Has exactly the signature of PrefillProperty but its own slot and id (0x78 against 0x6F). The
  // two are separate entry points, so choose by intent and don't treat them as interchangeable.
  virtual HRESULT UpdatePropertyValue(BSTR name, VARIANT value) = 0;
  // The four unit price and unit cost queries alternate LS then TM, unlike the first four. The ids
  // follow the same order, 0x79 to 0x7C, so check the name and not the position when wiring one
  // up.
  virtual HRESULT DoesLSUnitPriceDataExist(VARIANT_BOOL* exist) = 0;
  virtual HRESULT DoesTMUnitPriceDataExist(VARIANT_BOOL* exist) = 0;
  virtual HRESULT DoesLSUnitCostDataExist(VARIANT_BOOL* exist) = 0;
  virtual HRESULT DoesTMUnitCostDataExist(VARIANT_BOOL* exist) = 0;
  // Readable as well as writable, so a caller that turns it off around a batch of edits can save
  // the old value and put that back, which keeps nested callers from switching it on too early.
  virtual HRESULT get_bDoTotalling(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_bDoTotalling(VARIANT_BOOL v) = 0;
  // Takes any COM object through IUnknown, with the same lifetime rule as SetTotaller: an
  // implementation that keeps it needs its own reference. Unlike SetTotaller, it is in the table,
  // under id 0x7E.
  virtual HRESULT SetSharedObject(IUnknown* shared) = 0;
  virtual HRESULT get_PricingMethod(EnumCEPricingMethodType* v) = 0;
  virtual HRESULT put_PricingMethod(EnumCEPricingMethodType v) = 0;
  // The argument lets one method both set and clear the dirty mark. No getter goes with it, so a
  // caller can't use this interface to save the state and restore it later.
  virtual HRESULT SetObjectDirty(VARIANT_BOOL dirty) = 0;
  virtual HRESULT get_APVendorID(BSTR* v) = 0;
  virtual HRESULT put_APVendorID(BSTR v) = 0;
  virtual HRESULT PrefillCommitmentNumber() = 0;
  // Takes no target value, so the resulting status is decided by the implementation. That differs
  // from SetDetailReadOnly, where the caller supplies the state.
  virtual HRESULT ResetContractItemReadOnlyStatus() = 0;
  // The two commitment links are stored as LONG indexes with both getter and setter, while
  // CommitmentCONumber further down is a string. An index and a number are not interchangeable,
  // even when the number's text is all digits.
  virtual HRESULT get_CommitmentCOIndex(LONG* v) = 0;
  virtual HRESULT put_CommitmentCOIndex(LONG v) = 0;
  virtual HRESULT get_CommitmentCODetailIndex(LONG* v) = 0;
  virtual HRESULT put_CommitmentCODetailIndex(LONG v) = 0;
  // This and the next method hand out interface pointers, which the caller must release under COM
  // rules. Neither is in the table: ids 0x86 and 0x87 are skipped, and late-bound callers go from
  // 0x85 to 0x88.
  virtual HRESULT GetLightChangeEvent(ILightChangeEvent** event) = 0;
  virtual HRESULT GetLightChangeOrder(ILightChangeOrder** order) = 0;
  // Looks up by the id passed in, not by the detail's own ChangeEventID, so it can be asked about
  // another event. The returned string is the caller's to free.
  virtual HRESULT GetChangeEventNumberFromID(LONG id, BSTR* number) = 0;
  // The only property here with a getter and no setter. It takes one slot and has one table entry,
  // so a late-bound caller has nothing to assign to under id 0x89.
  virtual HRESULT get_CommitmentCONumber(BSTR* v) = 0;
  // Works in two directions at once: the call acts on the link and also passes a detail object
  // back through the out pointer. The caller owns that reference, so ignoring the result leaks it
  // when it is not null. Id 0x8A has no table entry.
  virtual HRESULT RemoveCommitmentCOLink(ICommitmentCODetail** detail) = 0;
  // The verdict is an enum delivered through the out pointer, separate from the HRESULT, so a
  // successful call is not by itself an approval of the item. It takes a VARIANT, not the BSTR of
  // the ContractItem property, and is reached through the vtable only.
  virtual HRESULT ValidateContractItemForPrefill(VARIANT contractItem, EnumQZCIValidation* validation) = 0;
  // Takes the same VARIANT as the validation method above, so one value can be checked and then
  // used. Nothing in the signature ties the two calls together, and late-bound callers can reach
  // only this one, under id 0x8C.
  virtual HRESULT PrefillFromUnitPriceContractItem(VARIANT contractItem) = 0;
  // The last property, slots 250 and 251, id 0x8D. Adding after it leaves all existing slots
  // alone, and the numbering would continue at 0x8E. A published COM interface is normally
  // extended through a new interface with its own IID, because an old object asked for this IID
  // would lack the added slots.
  virtual HRESULT get_PhaseCodeItem(BSTR* v) = 0;
  virtual HRESULT put_PhaseCodeItem(BSTR v) = 0;
};

// Ties the C++ type to its interface id, so generic code can ask for IIDOf of a type and not pass
// the GUID separately. The specialization must be visible before its first use in a source file,
// and inline lets several source files include it without duplicate definitions. Changing the
// value makes QueryInterface calls from existing clients miss this interface.
template <> inline constexpr IID IIDOf<IChangeEventDetail> = MakeGuid("EA9BF30C-7FCF-42C9-BA6E-1B406D6722AC");

// Connects names and ids to members, so name, id and member pointer must agree on each row; a
// wrong pointer with a matching signature compiles and misroutes calls. Ids are given explicitly,
// so row order doesn't number them. Ten ids are skipped (0x61, 0x63 to 0x65, 0x69, 0x72, 0x86,
// 0x87, 0x8A, 0x8B), each at the position of a vtable-only method, so they are not free for new
// members. Give every new DATE or VARIANT_BOOL result its ResultAs, as the existing rows do.
VY_DISPATCH_TABLE(IChangeEventDetail,
    DispGet<&IChangeEventDetail::get_ID>("ID", 0x1),
    DispPut<&IChangeEventDetail::put_ID>("ID", 0x1),
    DispGet<&IChangeEventDetail::get_ChangeEventID>("ChangeEventID", 0x2),
    DispPut<&IChangeEventDetail::put_ChangeEventID>("ChangeEventID", 0x2),
    DispGet<&IChangeEventDetail::get_Sequence>("Sequence", 0x3),
    DispPut<&IChangeEventDetail::put_Sequence>("Sequence", 0x3),
    DispGet<&IChangeEventDetail::get_QZJobID>("QZJobID", 0x4),
    DispPut<&IChangeEventDetail::put_QZJobID>("QZJobID", 0x4),
    DispGet<&IChangeEventDetail::get_Contract>("Contract", 0x5),
    DispPut<&IChangeEventDetail::put_Contract>("Contract", 0x5),
    DispGet<&IChangeEventDetail::get_ContractItem>("ContractItem", 0x6),
    DispPut<&IChangeEventDetail::put_ContractItem>("ContractItem", 0x6),
    DispGet<&IChangeEventDetail::get_JCJobID>("JCJobID", 0x7),
    DispPut<&IChangeEventDetail::put_JCJobID>("JCJobID", 0x7),
    DispGet<&IChangeEventDetail::get_Extra>("Extra", 0x8),
    DispPut<&IChangeEventDetail::put_Extra>("Extra", 0x8),
    DispGet<&IChangeEventDetail::get_CostCode>("CostCode", 0x9),
    DispPut<&IChangeEventDetail::put_CostCode>("CostCode", 0x9),
    DispGet<&IChangeEventDetail::get_Category>("Category", 0xA),
    DispPut<&IChangeEventDetail::put_Category>("Category", 0xA),
    DispGet<&IChangeEventDetail::get_SpecSection>("SpecSection", 0xB),
    DispPut<&IChangeEventDetail::put_SpecSection>("SpecSection", 0xB),
    DispGet<&IChangeEventDetail::get_Number>("Number", 0xC),
    DispPut<&IChangeEventDetail::put_Number>("Number", 0xC),
    DispGet<&IChangeEventDetail::get_Description>("Description", 0xD),
    DispPut<&IChangeEventDetail::put_Description>("Description", 0xD),
    DispGet<&IChangeEventDetail::get_DetailType>("DetailType", 0xE),
    DispPut<&IChangeEventDetail::put_DetailType>("DetailType", 0xE),
    DispGet<&IChangeEventDetail::get_Date>("Date", 0xF).ResultAs(VT_DATE),
    DispPut<&IChangeEventDetail::put_Date>("Date", 0xF),
    DispGet<&IChangeEventDetail::get_Quantity>("Quantity", 0x10),
    DispPut<&IChangeEventDetail::put_Quantity>("Quantity", 0x10),
    DispGet<&IChangeEventDetail::get_UnitOfMeasure>("UnitOfMeasure", 0x11),
    DispPut<&IChangeEventDetail::put_UnitOfMeasure>("UnitOfMeasure", 0x11),
    DispGet<&IChangeEventDetail::get_ProductionUnits>("ProductionUnits", 0x12),
    DispPut<&IChangeEventDetail::put_ProductionUnits>("ProductionUnits", 0x12),
    DispGet<&IChangeEventDetail::get_ProductionUnitDescription>("ProductionUnitDescription", 0x13),
    DispPut<&IChangeEventDetail::put_ProductionUnitDescription>("ProductionUnitDescription", 0x13),
    DispGet<&IChangeEventDetail::get_LaborCategory>("LaborCategory", 0x14),
    DispPut<&IChangeEventDetail::put_LaborCategory>("LaborCategory", 0x14),
    DispGet<&IChangeEventDetail::get_LaborQuantity>("LaborQuantity", 0x15),
    DispPut<&IChangeEventDetail::put_LaborQuantity>("LaborQuantity", 0x15),
    DispGet<&IChangeEventDetail::get_LaborUnitOfMeasure>("LaborUnitOfMeasure", 0x16),
    DispPut<&IChangeEventDetail::put_LaborUnitOfMeasure>("LaborUnitOfMeasure", 0x16),
    DispGet<&IChangeEventDetail::get_LaborUnitPrice>("LaborUnitPrice", 0x17),
    DispPut<&IChangeEventDetail::put_LaborUnitPrice>("LaborUnitPrice", 0x17),
    DispGet<&IChangeEventDetail::get_LaborPriceAmount>("LaborPriceAmount", 0x18),
    DispPut<&IChangeEventDetail::put_LaborPriceAmount>("LaborPriceAmount", 0x18),
    DispGet<&IChangeEventDetail::get_LaborUnitCost>("LaborUnitCost", 0x19),
    DispPut<&IChangeEventDetail::put_LaborUnitCost>("LaborUnitCost", 0x19),
    DispGet<&IChangeEventDetail::get_LaborCostAmount>("LaborCostAmount", 0x1A),
    DispPut<&IChangeEventDetail::put_LaborCostAmount>("LaborCostAmount", 0x1A),
    DispGet<&IChangeEventDetail::get_MaterialCategory>("MaterialCategory", 0x1B),
    DispPut<&IChangeEventDetail::put_MaterialCategory>("MaterialCategory", 0x1B),
    DispGet<&IChangeEventDetail::get_MaterialQuantity>("MaterialQuantity", 0x1C),
    DispPut<&IChangeEventDetail::put_MaterialQuantity>("MaterialQuantity", 0x1C),
    DispGet<&IChangeEventDetail::get_MaterialUnitOfMeasure>("MaterialUnitOfMeasure", 0x1D),
    DispPut<&IChangeEventDetail::put_MaterialUnitOfMeasure>("MaterialUnitOfMeasure", 0x1D),
    DispGet<&IChangeEventDetail::get_MaterialUnitPrice>("MaterialUnitPrice", 0x1E),
    DispPut<&IChangeEventDetail::put_MaterialUnitPrice>("MaterialUnitPrice", 0x1E),
    DispGet<&IChangeEventDetail::get_MaterialPriceAmount>("MaterialPriceAmount", 0x1F),
    DispPut<&IChangeEventDetail::put_MaterialPriceAmount>("MaterialPriceAmount", 0x1F),
    DispGet<&IChangeEventDetail::get_MaterialUnitCost>("MaterialUnitCost", 0x20),
    DispPut<&IChangeEventDetail::put_MaterialUnitCost>("MaterialUnitCost", 0x20),
    DispGet<&IChangeEventDetail::get_MaterialCostAmount>("MaterialCostAmount", 0x21),
    DispPut<&IChangeEventDetail::put_MaterialCostAmount>("MaterialCostAmount", 0x21),
    DispGet<&IChangeEventDetail::get_EquipmentCategory>("EquipmentCategory", 0x22),
    DispPut<&IChangeEventDetail::put_EquipmentCategory>("EquipmentCategory", 0x22),
    DispGet<&IChangeEventDetail::get_EquipmentQuantity>("EquipmentQuantity", 0x23),
    DispPut<&IChangeEventDetail::put_EquipmentQuantity>("EquipmentQuantity", 0x23),
    DispGet<&IChangeEventDetail::get_EquipmentUnitOfMeasure>("EquipmentUnitOfMeasure", 0x24),
    DispPut<&IChangeEventDetail::put_EquipmentUnitOfMeasure>("EquipmentUnitOfMeasure", 0x24),
    DispGet<&IChangeEventDetail::get_EquipmentUnitPrice>("EquipmentUnitPrice", 0x25),
    DispPut<&IChangeEventDetail::put_EquipmentUnitPrice>("EquipmentUnitPrice", 0x25),
    DispGet<&IChangeEventDetail::get_EquipmentPriceAmount>("EquipmentPriceAmount", 0x26),
    DispPut<&IChangeEventDetail::put_EquipmentPriceAmount>("EquipmentPriceAmount", 0x26),
    DispGet<&IChangeEventDetail::get_EquipmentUnitCost>("EquipmentUnitCost", 0x27),
    DispPut<&IChangeEventDetail::put_EquipmentUnitCost>("EquipmentUnitCost", 0x27),
    DispGet<&IChangeEventDetail::get_EquipmentCostAmount>("EquipmentCostAmount", 0x28),
    DispPut<&IChangeEventDetail::put_EquipmentCostAmount>("EquipmentCostAmount", 0x28),
    DispGet<&IChangeEventDetail::get_SubcontractCategory>("SubcontractCategory", 0x29),
    DispPut<&IChangeEventDetail::put_SubcontractCategory>("SubcontractCategory", 0x29),
    DispGet<&IChangeEventDetail::get_SubcontractQuantity>("SubcontractQuantity", 0x2A),
    DispPut<&IChangeEventDetail::put_SubcontractQuantity>("SubcontractQuantity", 0x2A),
    DispGet<&IChangeEventDetail::get_SubcontractUnitOfMeasure>("SubcontractUnitOfMeasure", 0x2B),
    DispPut<&IChangeEventDetail::put_SubcontractUnitOfMeasure>("SubcontractUnitOfMeasure", 0x2B),
    DispGet<&IChangeEventDetail::get_SubcontractUnitPrice>("SubcontractUnitPrice", 0x2C),
    DispPut<&IChangeEventDetail::put_SubcontractUnitPrice>("SubcontractUnitPrice", 0x2C),
    DispGet<&IChangeEventDetail::get_SubcontractPriceAmount>("SubcontractPriceAmount", 0x2D),
    DispPut<&IChangeEventDetail::put_SubcontractPriceAmount>("SubcontractPriceAmount", 0x2D),
    DispGet<&IChangeEventDetail::get_SubcontractUnitCost>("SubcontractUnitCost", 0x2E),
    DispPut<&IChangeEventDetail::put_SubcontractUnitCost>("SubcontractUnitCost", 0x2E),
    DispGet<&IChangeEventDetail::get_SubcontractCostAmount>("SubcontractCostAmount", 0x2F),
    DispPut<&IChangeEventDetail::put_SubcontractCostAmount>("SubcontractCostAmount", 0x2F),
    DispGet<&IChangeEventDetail::get_OtherCategory>("OtherCategory", 0x30),
    DispPut<&IChangeEventDetail::put_OtherCategory>("OtherCategory", 0x30),
    DispGet<&IChangeEventDetail::get_OtherQuantity>("OtherQuantity", 0x31),
    DispPut<&IChangeEventDetail::put_OtherQuantity>("OtherQuantity", 0x31),
    DispGet<&IChangeEventDetail::get_OtherUnitOfMeasure>("OtherUnitOfMeasure", 0x32),
    DispPut<&IChangeEventDetail::put_OtherUnitOfMeasure>("OtherUnitOfMeasure", 0x32),
    DispGet<&IChangeEventDetail::get_OtherUnitPrice>("OtherUnitPrice", 0x33),
    DispPut<&IChangeEventDetail::put_OtherUnitPrice>("OtherUnitPrice", 0x33),
    DispGet<&IChangeEventDetail::get_OtherPriceAmount>("OtherPriceAmount", 0x34),
    DispPut<&IChangeEventDetail::put_OtherPriceAmount>("OtherPriceAmount", 0x34),
    DispGet<&IChangeEventDetail::get_OtherUnitCost>("OtherUnitCost", 0x35),
    DispPut<&IChangeEventDetail::put_OtherUnitCost>("OtherUnitCost", 0x35),
    DispGet<&IChangeEventDetail::get_OtherCostAmount>("OtherCostAmount", 0x36),
    DispPut<&IChangeEventDetail::put_OtherCostAmount>("OtherCostAmount", 0x36),
    DispGet<&IChangeEventDetail::get_OverheadCategory>("OverheadCategory", 0x37),
    DispPut<&IChangeEventDetail::put_OverheadCategory>("OverheadCategory", 0x37),
    DispGet<&IChangeEventDetail::get_OverheadQuantity>("OverheadQuantity", 0x38),
    DispPut<&IChangeEventDetail::put_OverheadQuantity>("OverheadQuantity", 0x38),
    DispGet<&IChangeEventDetail::get_OverheadUnitOfMeasure>("OverheadUnitOfMeasure", 0x39),
    DispPut<&IChangeEventDetail::put_OverheadUnitOfMeasure>("OverheadUnitOfMeasure", 0x39),
    DispGet<&IChangeEventDetail::get_OverheadUnitPrice>("OverheadUnitPrice", 0x3A),
    DispPut<&IChangeEventDetail::put_OverheadUnitPrice>("OverheadUnitPrice", 0x3A),
    DispGet<&IChangeEventDetail::get_OverheadPriceAmount>("OverheadPriceAmount", 0x3B),
    DispPut<&IChangeEventDetail::put_OverheadPriceAmount>("OverheadPriceAmount", 0x3B),
    DispGet<&IChangeEventDetail::get_OverheadUnitCost>("OverheadUnitCost", 0x3C),
    DispPut<&IChangeEventDetail::put_OverheadUnitCost>("OverheadUnitCost", 0x3C),
    DispGet<&IChangeEventDetail::get_OverheadCostAmount>("OverheadCostAmount", 0x3D),
    DispPut<&IChangeEventDetail::put_OverheadCostAmount>("OverheadCostAmount", 0x3D),
    DispGet<&IChangeEventDetail::get_TotalAmount>("TotalAmount", 0x3E),
    DispPut<&IChangeEventDetail::put_TotalAmount>("TotalAmount", 0x3E),
    DispGet<&IChangeEventDetail::get_TotalCost>("TotalCost", 0x3F),
    DispPut<&IChangeEventDetail::put_TotalCost>("TotalCost", 0x3F),
    DispGet<&IChangeEventDetail::get_UnitPrice>("UnitPrice", 0x40),
    DispPut<&IChangeEventDetail::put_UnitPrice>("UnitPrice", 0x40),
    DispGet<&IChangeEventDetail::get_Price>("Price", 0x41),
    DispPut<&IChangeEventDetail::put_Price>("Price", 0x41),
    DispGet<&IChangeEventDetail::get_UnitCost>("UnitCost", 0x42),
    DispPut<&IChangeEventDetail::put_UnitCost>("UnitCost", 0x42),
    DispGet<&IChangeEventDetail::get_CostAmount>("CostAmount", 0x43),
    DispPut<&IChangeEventDetail::put_CostAmount>("CostAmount", 0x43),
    DispGet<&IChangeEventDetail::get_QuoteRequestDate>("QuoteRequestDate", 0x44).ResultAs(VT_DATE),
    DispPut<&IChangeEventDetail::put_QuoteRequestDate>("QuoteRequestDate", 0x44),
    DispGet<&IChangeEventDetail::get_QuoteDueDate>("QuoteDueDate", 0x45).ResultAs(VT_DATE),
    DispPut<&IChangeEventDetail::put_QuoteDueDate>("QuoteDueDate", 0x45),
    DispGet<&IChangeEventDetail::get_QuoteNumber>("QuoteNumber", 0x46),
    DispPut<&IChangeEventDetail::put_QuoteNumber>("QuoteNumber", 0x46),
    DispGet<&IChangeEventDetail::get_QuoteDate>("QuoteDate", 0x47).ResultAs(VT_DATE),
    DispPut<&IChangeEventDetail::put_QuoteDate>("QuoteDate", 0x47),
    DispGet<&IChangeEventDetail::get_QuoteAmount>("QuoteAmount", 0x48),
    DispPut<&IChangeEventDetail::put_QuoteAmount>("QuoteAmount", 0x48),
    DispGet<&IChangeEventDetail::get_QuoteReceivedDate>("QuoteReceivedDate", 0x49).ResultAs(VT_DATE),
    DispPut<&IChangeEventDetail::put_QuoteReceivedDate>("QuoteReceivedDate", 0x49),
    DispGet<&IChangeEventDetail::get_ScheduleImpact>("ScheduleImpact", 0x4A),
    DispPut<&IChangeEventDetail::put_ScheduleImpact>("ScheduleImpact", 0x4A),
    DispGet<&IChangeEventDetail::get_NoImpact>("NoImpact", 0x4B).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_NoImpact>("NoImpact", 0x4B),
    DispGet<&IChangeEventDetail::get_CommittmentNumber>("CommittmentNumber", 0x4C),
    DispPut<&IChangeEventDetail::put_CommittmentNumber>("CommittmentNumber", 0x4C),
    DispGet<&IChangeEventDetail::get_Comments>("Comments", 0x4D),
    DispPut<&IChangeEventDetail::put_Comments>("Comments", 0x4D),
    DispGet<&IChangeEventDetail::get_MiscCheckBox>("MiscCheckBox", 0x4E).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_MiscCheckBox>("MiscCheckBox", 0x4E),
    DispGet<&IChangeEventDetail::get_MiscDate>("MiscDate", 0x4F).ResultAs(VT_DATE),
    DispPut<&IChangeEventDetail::put_MiscDate>("MiscDate", 0x4F),
    DispGet<&IChangeEventDetail::get_MiscText>("MiscText", 0x50),
    DispPut<&IChangeEventDetail::put_MiscText>("MiscText", 0x50),
    DispGet<&IChangeEventDetail::get_MiscList>("MiscList", 0x51),
    DispPut<&IChangeEventDetail::put_MiscList>("MiscList", 0x51),
    DispGet<&IChangeEventDetail::get_MiscAmount>("MiscAmount", 0x52),
    DispPut<&IChangeEventDetail::put_MiscAmount>("MiscAmount", 0x52),
    DispGet<&IChangeEventDetail::get_UserPrice>("UserPrice", 0x53).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserPrice>("UserPrice", 0x53),
    DispGet<&IChangeEventDetail::get_UserCostAmount>("UserCostAmount", 0x54).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserCostAmount>("UserCostAmount", 0x54),
    DispGet<&IChangeEventDetail::get_UserLaborPriceAmount>("UserLaborPriceAmount", 0x55).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserLaborPriceAmount>("UserLaborPriceAmount", 0x55),
    DispGet<&IChangeEventDetail::get_UserLaborCostAmount>("UserLaborCostAmount", 0x56).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserLaborCostAmount>("UserLaborCostAmount", 0x56),
    DispGet<&IChangeEventDetail::get_UserMaterialPriceAmount>("UserMaterialPriceAmount", 0x57).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserMaterialPriceAmount>("UserMaterialPriceAmount", 0x57),
    DispGet<&IChangeEventDetail::get_UserMaterialCostAmount>("UserMaterialCostAmount", 0x58).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserMaterialCostAmount>("UserMaterialCostAmount", 0x58),
    DispGet<&IChangeEventDetail::get_UserEquipmentPriceAmount>("UserEquipmentPriceAmount", 0x59).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserEquipmentPriceAmount>("UserEquipmentPriceAmount", 0x59),
    DispGet<&IChangeEventDetail::get_UserEquipmentCostAmount>("UserEquipmentCostAmount", 0x5A).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserEquipmentCostAmount>("UserEquipmentCostAmount", 0x5A),
    DispGet<&IChangeEventDetail::get_UserSubcontractPriceAmount>("UserSubcontractPriceAmount", 0x5B).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserSubcontractPriceAmount>("UserSubcontractPriceAmount", 0x5B),
    DispGet<&IChangeEventDetail::get_UserSubcontractCostAmount>("UserSubcontractCostAmount", 0x5C).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserSubcontractCostAmount>("UserSubcontractCostAmount", 0x5C),
    DispGet<&IChangeEventDetail::get_UserOtherPriceAmount>("UserOtherPriceAmount", 0x5D).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserOtherPriceAmount>("UserOtherPriceAmount", 0x5D),
    DispGet<&IChangeEventDetail::get_UserOtherCostAmount>("UserOtherCostAmount", 0x5E).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserOtherCostAmount>("UserOtherCostAmount", 0x5E),
    DispGet<&IChangeEventDetail::get_UserOverheadPriceAmount>("UserOverheadPriceAmount", 0x5F).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserOverheadPriceAmount>("UserOverheadPriceAmount", 0x5F),
    DispGet<&IChangeEventDetail::get_UserOverheadCostAmount>("UserOverheadCostAmount", 0x60).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_UserOverheadCostAmount>("UserOverheadCostAmount", 0x60),
    DispMethod<&IChangeEventDetail::SetDetailReadOnly>("SetDetailReadOnly", 0x62),
    DispMethod<&IChangeEventDetail::PopulateTransactionMap>("PopulateTransactionMap", 0x66),
    DispGet<&IChangeEventDetail::get_MiscContact>("MiscContact", 0x67),
    DispPut<&IChangeEventDetail::put_MiscContact>("MiscContact", 0x67),
    DispGet<&IChangeEventDetail::get_VendorContact>("VendorContact", 0x68),
    DispPut<&IChangeEventDetail::put_VendorContact>("VendorContact", 0x68),
    DispMethod<&IChangeEventDetail::AddContactsToJobContactCollection>("AddContactsToJobContactCollection", 0x6A),
    DispMethod<&IChangeEventDetail::DoEstimatesExist>("DoEstimatesExist", 0x6B).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::WillPrefilledEstimateBeComplete>("WillPrefilledEstimateBeComplete", 0x6C).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::WillPrefilledEstimatesExist>("WillPrefilledEstimatesExist", 0x6D).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::PrefillEstimate>("PrefillEstimate", 0x6E),
    DispMethod<&IChangeEventDetail::PrefillProperty>("PrefillProperty", 0x6F),
    DispMethod<&IChangeEventDetail::IsTransactionRow>("IsTransactionRow", 0x70).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::ReverseTransactionData>("ReverseTransactionData", 0x71),
    DispMethod<&IChangeEventDetail::DoesTMPriceDataExist>("DoesTMPriceDataExist", 0x73).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::DoesTMCostDataExist>("DoesTMCostDataExist", 0x74).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::DoesLSCostDataExist>("DoesLSCostDataExist", 0x75).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::DoesLSPriceDataExist>("DoesLSPriceDataExist", 0x76).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::DoesCommitmentMatchVendor>("DoesCommitmentMatchVendor", 0x77).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::UpdatePropertyValue>("UpdatePropertyValue", 0x78),
    DispMethod<&IChangeEventDetail::DoesLSUnitPriceDataExist>("DoesLSUnitPriceDataExist", 0x79).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::DoesTMUnitPriceDataExist>("DoesTMUnitPriceDataExist", 0x7A).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::DoesLSUnitCostDataExist>("DoesLSUnitCostDataExist", 0x7B).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventDetail::DoesTMUnitCostDataExist>("DoesTMUnitCostDataExist", 0x7C).ResultAs(VT_BOOL),
    DispGet<&IChangeEventDetail::get_bDoTotalling>("bDoTotalling", 0x7D).ResultAs(VT_BOOL),
    DispPut<&IChangeEventDetail::put_bDoTotalling>("bDoTotalling", 0x7D),
    DispMethod<&IChangeEventDetail::SetSharedObject>("SetSharedObject", 0x7E),
    DispGet<&IChangeEventDetail::get_PricingMethod>("PricingMethod", 0x7F),
    DispPut<&IChangeEventDetail::put_PricingMethod>("PricingMethod", 0x7F),
    DispMethod<&IChangeEventDetail::SetObjectDirty>("SetObjectDirty", 0x80),
    DispGet<&IChangeEventDetail::get_APVendorID>("APVendorID", 0x81),
    DispPut<&IChangeEventDetail::put_APVendorID>("APVendorID", 0x81),
    DispMethod<&IChangeEventDetail::PrefillCommitmentNumber>("PrefillCommitmentNumber", 0x82),
    DispMethod<&IChangeEventDetail::ResetContractItemReadOnlyStatus>("ResetContractItemReadOnlyStatus", 0x83),
    DispGet<&IChangeEventDetail::get_CommitmentCOIndex>("CommitmentCOIndex", 0x84),
    DispPut<&IChangeEventDetail::put_CommitmentCOIndex>("CommitmentCOIndex", 0x84),
    DispGet<&IChangeEventDetail::get_CommitmentCODetailIndex>("CommitmentCODetailIndex", 0x85),
    DispPut<&IChangeEventDetail::put_CommitmentCODetailIndex>("CommitmentCODetailIndex", 0x85),
    DispMethod<&IChangeEventDetail::GetChangeEventNumberFromID>("GetChangeEventNumberFromID", 0x88),
    DispGet<&IChangeEventDetail::get_CommitmentCONumber>("CommitmentCONumber", 0x89),
    DispMethod<&IChangeEventDetail::PrefillFromUnitPriceContractItem>("PrefillFromUnitPriceContractItem", 0x8C),
    DispGet<&IChangeEventDetail::get_PhaseCodeItem>("PhaseCodeItem", 0x8D),
    DispPut<&IChangeEventDetail::put_PhaseCodeItem>("PhaseCodeItem", 0x8D))

inline constexpr CLSID CLSID_ChangeEventDetail = MakeGuid("67730100-9787-4245-B416-847C05239B18");
// The own interface of Alterstore's change-event-detail data source, as the
// detail asks for it.
inline constexpr IID IID_IChangeEventDetailDataSource = MakeGuid("3B161680-4454-4EC7-97A6-2921A6046FA5");
