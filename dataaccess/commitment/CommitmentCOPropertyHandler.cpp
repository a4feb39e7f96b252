/*
 * Ties the property names of a commitment change order to its record columns and conversion
 * policies. Values of the record are declared with Column, and the two contacts go by Routed to
 * the contact handler. The text columns "CCC" and "CCNUM" are also the ones the filter translators
 * compare.
 */
#include "dataaccess/commitment/CommitmentCOPropertyHandler.h"

void CCommitmentCOPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("ID", "CCID");
  // The number is in "CCJOB" and the text in "CCJOBID", the reverse of what the property names
  // suggest, so do not swap the two columns.
  routes.Column<long_ColumnDataPolicies>("QZJobID", "CCJOB");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("JCJobID", "CCJOBID");
  routes.Column<long_ColumnDataPolicies>("CommitmentID", "CCCIND");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Commitment", "CCC");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("APVendorID", "CCCVEND");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Description", "CCDESC");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Number", "CCNUM");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("NumberSortAs", "CCSORTN");
  routes.Column<DATEAsDate_ColumnDataPolicies>("Date", "CCDATE");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ScheduleImpact", "CCSCHIM");
  routes.Column<DATEAsDate_ColumnDataPolicies>("RevisedCompletionDate", "CCRCDAT");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Scope", "CCSCOPE");
  routes.Column<DATEAsDate_ColumnDataPolicies>("SignedDate", "CCSDATE");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("MiscText", "CCMTEXT");
  routes.Column<longAsRadio_ColumnDataPolicies>("Status", "CCSTAT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("ReleaseToAccounting", "CCREACT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("ReviseCommitment", "CCRCOMM");
  routes.Column<double_ColumnDataPolicies>("Total", "CCTOTAL");
  // The date and the time of the revision are separate columns with separate policies; neither
  // route carries the other half.
  routes.Column<DATEAsDate_ColumnDataPolicies>("ReviseCommitmentDate", "CCRCOMD");
  routes.Column<DATEAsTime_ColumnDataPolicies>("ReviseCommitmentTime", "CCRCOMT");
  routes.Column<double_ColumnDataPolicies>("NotIssuedAmount", "CCNIAMT");
  routes.Column<double_ColumnDataPolicies>("PendingAmount", "CCPAMT");
  routes.Column<double_ColumnDataPolicies>("ApprovedAmount", "CCAAMT");
  routes.Column<longAsRadio_ColumnDataPolicies>("PreApprovedStatus", "CCPSTAT");
  routes.Column<longAsRadio_ColumnDataPolicies>("ActualStatus", "CCASTAT");
  // File links and notes both give "NA" as their column, so the policy alone tells these two
  // routes apart.
  routes.Column<StringCollectionAsFileLinks_ColumnDataPolicies>("FileLinks", "NA");
  routes.Column<BSTRAsNotes_ColumnDataPolicies>("Notes", "NA");
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "CCDSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "CCTSTP");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "CCOSTP");

  // Both contacts use the same handler type and the same instance number; only the property name
  // distinguishes them.
  routes.Routed<ContactHandler>("ToContact", ContactHandler::kHandlerInstance);
  routes.Routed<ContactHandler>("FromContact", ContactHandler::kHandlerInstance);
}
