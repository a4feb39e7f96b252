/*
 * Maps the property names of a change-event detail to columns, with a policy class per route for
 * the value's type. DescribeRoutes writes the single properties out one by one and takes forty-two
 * more from kCostTypes, where six cost types meet seven fields. The two contact properties name no
 * column and go to a sub-handler instead. Sorts and filters refer to some of these properties by
 * name, so the spellings must agree.
 */
#include "dataaccess/change/ChangeEventDetailPropertyHandler.h"

#include <string>

namespace {

// A cost type's word and its seven columns, in the order Category, Quantity,
// UnitOfMeasure, UnitPrice, PriceAmount, UnitCost, CostAmount.  The columns
// follow no one pattern (Other and Overhead end in "PAM" and "CAM").
struct CostType {
  // Becomes the first part of a property name, so its spelling is visible to callers: "Labor" and
  // "UnitCost" give "LaborUnitCost".
  const char* word;
  // Position is the only tie between a column and its field. UnitPrice (3) and UnitCost (5) are
  // both double, so swapping their columns would still compile and would exchange the two values
  // unnoticed.
  const char* columns[7];
};

// The columns are spelled out because they can't be formed from the word: the price amount of
// Labor is CDLPAMT, that of Other CDOTPAM. A new row gains its seven routes through the loop in
// DescribeRoutes, but not its User flags, which are listed there by hand.
constexpr CostType kCostTypes[] = {
    {"Labor", {"CDLCAT", "CDLQT", "CDLUOM", "CDLPPU", "CDLPAMT", "CDLCPU", "CDLCAMT"}},
    {"Material", {"CDMCAT", "CDMQT", "CDMUOM", "CDMPPU", "CDMPAMT", "CDMCPU", "CDMCAMT"}},
    {"Equipment", {"CDECAT", "CDEQT", "CDEUOM", "CDEPPU", "CDEPAMT", "CDECPU", "CDECAMT"}},
    {"Subcontract", {"CDSCAT", "CDSQT", "CDSUOM", "CDSPPU", "CDSPAMT", "CDSCPU", "CDSCAMT"}},
    {"Other", {"CDOTCAT", "CDOTQT", "CDOTUOM", "CDOTPPU", "CDOTPAM", "CDOTCPU", "CDOTCAM"}},
    {"Overhead", {"CDOVCAT", "CDOVQT", "CDOVUOM", "CDOVPPU", "CDOVPAM", "CDOVCPU", "CDOVCAM"}},
};

void DescribeCostType(const CostType& type, CChangeEventDetailPropertyHandler::RouteBuilder& routes) {
  const auto name = [&](const char* field) { return std::string(type.word) + field; };
  // The joined name is a temporary that ends with this statement, so its pointer is good only
  // during the call; the column names are literals and last for the whole run.
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>(name("Category").c_str(), type.columns[0]);
  routes.Column<double_ColumnDataPolicies>(name("Quantity").c_str(), type.columns[1]);
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>(name("UnitOfMeasure").c_str(), type.columns[2]);
  routes.Column<double_ColumnDataPolicies>(name("UnitPrice").c_str(), type.columns[3]);
  routes.Column<double_ColumnDataPolicies>(name("PriceAmount").c_str(), type.columns[4]);
  routes.Column<double_ColumnDataPolicies>(name("UnitCost").c_str(), type.columns[5]);
  routes.Column<double_ColumnDataPolicies>(name("CostAmount").c_str(), type.columns[6]);
}

}  // namespace

void CChangeEventDetailPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("QZJobID", "CDJOBID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("JCJobID", "CDJOB");
  // CDCEID is also the data source's parent column and the one the ChangeEventID filter compares
  // as a number.
  routes.Column<long_ColumnDataPolicies>("ChangeEventID", "CDCEID");
  routes.Column<long_ColumnDataPolicies>("ID", "CDID");
  routes.Column<double_ColumnDataPolicies>("Sequence", "CDSEQ");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Contract", "CDCN");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ContractItem", "CDCNI");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UnitPriceContractItem", "CDUPCI");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Extra", "CDEXTRA");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("CostCode", "CDCTCD");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Category", "CDCAT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("SpecSection", "CDSS");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Number", "CDNUM");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Description", "CDDESC");
  routes.Column<longAsCombo_ColumnDataPolicies>("DetailType", "CDTYPE");
  routes.Column<DATEAsDate_ColumnDataPolicies>("Date", "CDDT");
  routes.Column<double_ColumnDataPolicies>("Quantity", "CDQT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("UnitOfMeasure", "CDUOM");
  routes.Column<double_ColumnDataPolicies>("ProductionUnits", "CDPU");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ProductionUnitDescription", "CDPUDS");
  // Adds the prefixed properties beside the plain ones: LaborQuantity is on CDLQT, while Quantity
  // above is on CDQT.
  for (const CostType& type : kCostTypes) DescribeCostType(type, routes);
  routes.Column<double_ColumnDataPolicies>("TotalAmount", "CDTAMT");
  routes.Column<double_ColumnDataPolicies>("TotalCost", "CDTCST");
  routes.Column<double_ColumnDataPolicies>("UnitPrice", "CDUPRC");
  routes.Column<double_ColumnDataPolicies>("Price", "CDAMT");
  routes.Column<double_ColumnDataPolicies>("UnitCost", "CDUCST");
  routes.Column<double_ColumnDataPolicies>("CostAmount", "CDCSTAM");
  routes.Column<DATEAsDate_ColumnDataPolicies>("QuoteRequestDate", "CDQRDT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("QuoteDueDate", "CDQDDT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("QuoteNumber", "CDQNUM");
  routes.Column<DATEAsDate_ColumnDataPolicies>("QuoteDate", "CDQDT");
  routes.Column<double_ColumnDataPolicies>("QuoteAmount", "CDQAMT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("QuoteReceivedDate", "CDQRCDT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ScheduleImpact", "CDSCHIM");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("NoImpact", "CDNOIM");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("APVendorID", "CDVEND");
  // The doubled t is part of the public name: the sort map and the filter template use the same
  // spelling, so changing it here alone would break the match.
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("CommittmentNumber", "CDCMNUM");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Comments", "CDCMNTS");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("MiscCheckbox", "CDMBOX");
  routes.Column<DATEAsDate_ColumnDataPolicies>("MiscDate", "CDMDT");
  routes.Column<BSTRAsText_ColumnDataPolicies>("MiscText", "CDMTXT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("MiscList", "CDMLST");
  routes.Column<double_ColumnDataPolicies>("MiscAmount", "CDMAMT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserPrice", "CDUA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserCostAmount", "CDUCA");
  // From here the flags run in price and cost pairs, one pair per cost type. The price column
  // carries no letter for price: UserLaborPriceAmount is CDULA, its cost partner CDULCA.
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserLaborPriceAmount", "CDULA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserLaborCostAmount", "CDULCA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserMaterialPriceAmount", "CDUMA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserMaterialCostAmount", "CDUMCA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserEquipmentPriceAmount", "CDUEA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserEquipmentCostAmount", "CDUECA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserSubcontractPriceAmount", "CDUSA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserSubcontractCostAmount", "CDUSCA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserOtherPriceAmount", "CDUOTA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserOtherCostAmount", "CDUOTCA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserOverheadPriceAmount", "CDUOVA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserOverheadCostAmount", "CDUOVCA");
  routes.Column<long_ColumnDataPolicies>("CommitmentCOIndex", "CDCCOID");
  routes.Column<long_ColumnDataPolicies>("CommitmentCODetailIndex", "CDCCODI");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("PhaseCodeItem", "CDPHITM");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("CommitmentCONumber", "CDNUM");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "CDOPSTP");
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "CDDTSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "CDTMSTP");

  // Both contacts are given the same handler instance, so only the property name sets the two
  // routes apart.
  routes.Routed<ContactHandler>("MiscContact", ContactHandler::kHandlerInstance);
  routes.Routed<ContactHandler>("VendorContact", ContactHandler::kHandlerInstance);
}
