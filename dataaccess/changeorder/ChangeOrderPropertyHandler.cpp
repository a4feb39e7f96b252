/*
 * Binds the change order's property names to columns of its record and to the shared contact
 * handler. Each column route pairs a name with a policy class, which decides the conversion, and a
 * column; the two contact routes carry a handler number instead.
 */
#include "dataaccess/changeorder/ChangeOrderPropertyHandler.h"

void CChangeOrderPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("ID", "COID");
  // This numeric job is what the job filter compares and the job sorts lead with; "JCJobID" below
  // is a separate text column.
  routes.Column<long_ColumnDataPolicies>("QZJobID", "COJOBID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("JCJobID", "COJOB");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Number", "CONUM");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Description", "CODESC");
  routes.Column<DATEAsDate_ColumnDataPolicies>("Date", "CODATE");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ScheduleImpact", "COSCHED");
  routes.Column<DATEAsDate_ColumnDataPolicies>("RevisedCompletionDate", "COREVDT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("EstimateTransactionDate", "COEDATE");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ContractID", "COCN");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ContractItem", "COCNI");
  routes.Column<longAsRadio_ColumnDataPolicies>("Status", "COSTAT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("ReleaseToAccounting", "COREACT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("PostApproved", "COPSTAP");
  routes.Column<double_ColumnDataPolicies>("TotalPrice", "COTPRIC");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("NumberSortAs", "COSORTN");
  // The approval moment is split over a date column and a time column, so code that sets one
  // should set the other too.
  routes.Column<DATEAsDate_ColumnDataPolicies>("PostApprovedDate", "COPADAT");
  routes.Column<DATEAsTime_ColumnDataPolicies>("PostApprovedTime", "COPATIM");
  // Both this route and the notes give "NA" as the column; only their policies distinguish them.
  routes.Column<StringCollectionAsFileLinks_ColumnDataPolicies>("FileLinks", "NA");
  routes.Column<BSTRAsNotes_ColumnDataPolicies>("Notes", "NA");
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "CODTSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "COTMSTP");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "COOPSTP");

  // Both contacts share one handler number and so one handler object, which tells them apart by
  // property name.
  routes.Routed<ContactHandler>("ToContact", ContactHandler::kHandlerInstance);
  routes.Routed<ContactHandler>("FromContact", ContactHandler::kHandlerInstance);
}
