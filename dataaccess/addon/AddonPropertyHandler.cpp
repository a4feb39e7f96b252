/*
 * Ties the add-on's property names to table columns, each with a policy class that fixes the type
 * the value is handled as. DescribeRoutes only fills the builder it is given and keeps no state of
 * its own. In each route the public name, the column and the policy have to agree.
 */
#include "dataaccess/addon/AddonPropertyHandler.h"

void CAddonPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("ID", "AINDEX");
  routes.Column<long_ColumnDataPolicies>("QZJobID", "AJOBID");
  // AJOBID and ACEID are also the columns the add-on filter translators compare by number, so a
  // renamed column has to change there too.
  routes.Column<long_ColumnDataPolicies>("ChangeEventID", "ACEID");
  routes.Column<double_ColumnDataPolicies>("Sequence", "ASEQ");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Contract", "ACN");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ContractItem", "ACNI");
  // This job id is text, unlike the numeric QZJobID above, so the two can't stand in for each
  // other.
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("JCJobID", "AJOB");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Extra", "AEXTRA");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("CostCode", "ACSTCOD");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Category", "ACAT");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Description", "ADESC");
  routes.Column<longAsCombo_ColumnDataPolicies>("AddonType", "ATYPE");
  routes.Column<double_ColumnDataPolicies>("Percentage", "APCT");
  routes.Column<double_ColumnDataPolicies>("Price", "AAMT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Labor", "ALABOR");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Material", "AMAT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Equipment", "AEQ");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Subcontract", "ASUB");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Other", "AOT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Overhead", "AOV");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Cumulate", "ACUMUL");
  routes.Column<double_ColumnDataPolicies>("CostPercentage", "ACTPCT");
  routes.Column<double_ColumnDataPolicies>("CostAmount", "ACTAMT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("ExcludeFromContract", "AEFCN");
  routes.Column<double_ColumnDataPolicies>("Base", "ABASE");
  routes.Column<double_ColumnDataPolicies>("CostBase", "ACBASE");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserBase", "AUB");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserCostBase", "AUCB");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserPrice", "AUA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserCostAmount", "AUCA");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "AOPSTP");
  // The day and the time of day are kept in two columns, so the stamps need two different
  // policies.
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "ADTSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "ATMSTP");
}
