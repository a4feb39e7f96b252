// The members of IChangeEventDetail whose rules are not built yet (amounts
// and totals, job-cost coding, vendor and commitment, status, estimates and
// transactions): each answers E_NOTIMPL and changes nothing.
#include "business/changeevents/ChangeEventDetail.h"

HRESULT CChangeEventDetail::put_ChangeEventID(LONG) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_QZJobID(LONG) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_ContractItem(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_Extra(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_CostCode(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_Category(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SpecSection(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_Description(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_Quantity(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_ProductionUnits(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_ProductionUnitDescription(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_LaborCategory(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_LaborQuantity(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_LaborUnitPrice(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_LaborPriceAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_LaborUnitCost(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_LaborCostAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_MaterialCategory(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_MaterialQuantity(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_MaterialUnitPrice(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_MaterialPriceAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_MaterialUnitCost(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_MaterialCostAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_EquipmentCategory(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_EquipmentQuantity(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_EquipmentUnitPrice(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_EquipmentPriceAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_EquipmentUnitCost(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_EquipmentCostAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SubcontractCategory(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SubcontractQuantity(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SubcontractUnitPrice(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SubcontractPriceAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SubcontractUnitCost(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SubcontractCostAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OtherCategory(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OtherQuantity(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OtherUnitPrice(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OtherPriceAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OtherUnitCost(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OtherCostAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OverheadCategory(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OverheadQuantity(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OverheadUnitPrice(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OverheadPriceAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OverheadUnitCost(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_OverheadCostAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_UnitPrice(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_Price(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_UnitCost(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_CostAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_QuoteAmount(double) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_CommittmentNumber(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_VendorContact(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_PricingMethod(EnumCEPricingMethodType) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_PhaseCodeItem(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::UpdateTotals(BSTR, ICETotals**) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::SetDetailReadOnly(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::SetTotaller(ICETotaller*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::SetTransactionHandler(ICETransactionHandler*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::IsEstimateComplete(LONG, IValidationFailure**, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PopulateTransactionMap(EnumTransactionPopuateFor) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::IsRevenueComplete(VARIANT_BOOL, VARIANT_BOOL, IValidationFailure**, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::AddContactsToJobContactCollection(IUnknown*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoEstimatesExist(LONG, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::WillPrefilledEstimateBeComplete(VARIANT_BOOL, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::WillPrefilledEstimatesExist(LONG, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PrefillEstimate() { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PrefillProperty(BSTR, VARIANT) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::IsTransactionRow(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::ReverseTransactionData() { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesJobHavePOorSubcontract(VARIANT_BOOL*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesTMPriceDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesTMCostDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesLSCostDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesLSPriceDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesCommitmentMatchVendor(BSTR, BSTR, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesLSUnitPriceDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesTMUnitPriceDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesLSUnitCostDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesTMUnitCostDataExist(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PrefillCommitmentNumber() { return E_NOTIMPL; }
HRESULT CChangeEventDetail::ResetContractItemReadOnlyStatus() { return E_NOTIMPL; }
HRESULT CChangeEventDetail::GetLightChangeEvent(ILightChangeEvent**) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::GetLightChangeOrder(ILightChangeOrder**) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::GetChangeEventNumberFromID(LONG, BSTR*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::RemoveCommitmentCOLink(ICommitmentCODetail**) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::ValidateContractItemForPrefill(VARIANT, EnumQZCIValidation*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PrefillFromUnitPriceContractItem(VARIANT) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::get_PricingMethod(EnumCEPricingMethodType*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::get_CommitmentCONumber(BSTR*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_UnitPriceContractItem(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_HaveEstimatesBeenSent(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_HasRevenueBeenSent(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_CEStatus(EnumCEStatusType) { return E_NOTIMPL; }
