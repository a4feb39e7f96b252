/*
 * Ties the property names of a commitment change-order detail to the record columns that hold
 * them, each with the policy that fits the column's type. Plain values are declared with Column,
 * while the contact is handed by Routed to a handler of its own. The filter translators name the
 * same columns directly, so a renamed column has to change in both places.
 */
#include "dataaccess/commitment/CommitmentCODetailPropertyHandler.h"

// The method is static and works only on the builder it is given, so the routes cannot depend on
// the state of one handler.
void CCommitmentCODetailPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("ID", "CCDID");
  routes.Column<long_ColumnDataPolicies>("CommitmentCOID", "CCDCCID");
  routes.Column<long_ColumnDataPolicies>("ChangeRequestID", "CCDCRID");
  routes.Column<long_ColumnDataPolicies>("ChangeRequestDetailID", "CCDCDID");
  routes.Column<long_ColumnDataPolicies>("ChangeOrderID", "CCDCOID");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Description", "CCDDESC");
  routes.Column<double_ColumnDataPolicies>("Units", "CCDUNIT");
  routes.Column<double_ColumnDataPolicies>("UnitCost", "CCDUNCT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("UnitDescription", "CCDUNTD");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("TaxGroup", "CCDTAXG");
  routes.Column<double_ColumnDataPolicies>("PreTaxAmount", "CCDPTAX");
  routes.Column<double_ColumnDataPolicies>("Tax", "CCDTAX");
  routes.Column<double_ColumnDataPolicies>("Amount", "CCDAMT");
  // The job appears twice: as a number in "CCDJID" and as text in "CCDJOB". The column names are
  // close, so check the policy as well when editing either.
  routes.Column<long_ColumnDataPolicies>("QZJobID", "CCDJID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("JCJobID", "CCDJOB");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Extra", "CCDEXTR");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("CostCode", "CCDCTCD");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Category", "CCDCAT");
  // The item is held both by its id, a long, and by "CommitmentItem", a short in another column.
  routes.Column<long_ColumnDataPolicies>("CommitmentItemID", "CCDCIID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Commitment", "CCDC");
  routes.Column<short_ColumnDataPolicies>("CommitmentItem", "CCDCI");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ReferenceNumber", "CCDREF");
  routes.Column<DATEAsDate_ColumnDataPolicies>("PriceDate", "CCDPRDT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Source", "CCDSRC");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("SourceNumber", "CCDSRCN");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Reason", "CCDREAS");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("BackCharge", "CCDMCB");
  routes.Column<BSTRAsText_ColumnDataPolicies>("MiscText", "CCDMTXT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("MiscDate", "CCDMDAT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("MiscList", "CCDMLST");
  routes.Column<double_ColumnDataPolicies>("MiscAmount", "CCDMAMT");
  routes.Column<double_ColumnDataPolicies>("LastUsedNonCostedTax", "CCDLNCT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserPreTaxAmount", "CCDUPTA");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("UserAmount", "CCDUAMT");
  // This name and the next are aliases of "SourceNumber": all three lead to "CCDSRCN", so they
  // cannot hold different values in one row.
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ChangeRequestNumber", "CCDSRCN");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ChangeOrderNumber", "CCDSRCN");
  // Both link flags are routed to "CCDUAMT", the column of "UserAmount", and so share its stored
  // value.
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("CILinkExists", "CCDUAMT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("CRLinkExists", "CCDUAMT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "CCDOSTP");
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "CCDDSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "CCDTSTP");

  routes.Routed<ContactHandler>("MiscContact", ContactHandler::kHandlerInstance);
}
