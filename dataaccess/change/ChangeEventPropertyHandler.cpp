/*
 * Binds the change event's property names to record columns and contact handlers. DescribeRoutes
 * is static and has no object at hand, so a contact route stores only a handler number, which
 * GetHandlerForRoutingValue turns into the handler belonging to one particular object. Column
 * routes name a policy class and a column; the policy fixes how the value is converted, so it has
 * to suit both the property's type and the column.
 */
#include "dataaccess/change/ChangeEventPropertyHandler.h"

// The contact handler is given the same accessor and cursor as this handler, so both work on the
// same record. It is held by unique_ptr and goes away with this object.
CChangeEventPropertyHandler::CChangeEventPropertyHandler(CChangeEventAccessor* accessor, CDocumentCursor* cursor)
    : CPropertyHandler(accessor, cursor), contacts_(std::make_unique<ContactHandler>(accessor, cursor)) {}

// Number 0 is this handler and kHandlerInstance the contact handler; other numbers give null. The
// pointers are borrowed: the caller must not delete them or keep them beyond this object's life.
CPropertyHandlerBase* CChangeEventPropertyHandler::GetHandlerForRoutingValue(long value) {
  switch (value) {
    case 0: return this;
    case ContactHandler::kHandlerInstance: return contacts_.get();
    default: return nullptr;
  }
}

void CChangeEventPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("ID", "CEID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("FormType", "CETYPE");
  // The job appears twice, as a number here and as text in CEJOB under "JCJobID". The change-event
  // filters compare the number, and they name CEJOBID, CECNT, CECOID and CESTAT themselves, so a
  // renamed column must be changed there too.
  routes.Column<long_ColumnDataPolicies>("QZJobID", "CEJOBID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Contract", "CECNT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ContractItem", "CECNI");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("JCJobID", "CEJOB");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Extra", "CEEXTRA");
  routes.Column<long_ColumnDataPolicies>("ChangeOrderID", "CECOID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Number", "CENUM");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("NumberSortAs", "CESORTN");
  routes.Column<long_ColumnDataPolicies>("Sequence", "CESEQ");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Description", "CEDESC");
  routes.Column<DATEAsDate_ColumnDataPolicies>("Date", "CEDATE");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Source", "CESRC");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("SourceNumber", "CESRCNM");
  routes.Column<long_ColumnDataPolicies>("RFIID", "CERFIID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ScheduleImpact", "CESCDIM");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Scope", "CESCOPE");
  // CESTAT, CEPSTAT, CETST and CEPTST differ by a letter or two and share one policy. A slip
  // between them still names an existing column and would tie the property to another status.
  routes.Column<longAsRadio_ColumnDataPolicies>("Status", "CESTAT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("ActualRevenueSentDate", "CESVDT");
  routes.Column<longAsRadio_ColumnDataPolicies>("PrelinkRevenueStatus", "CEPSTAT");
  routes.Column<longAsRadio_ColumnDataPolicies>("ActualRevenueStatus", "CETST");
  routes.Column<longAsRadio_ColumnDataPolicies>("PreApprovedRevenueStatus", "CEPTST");
  routes.Column<longAsRadio_ColumnDataPolicies>("PricingMethod", "CEPRMET");
  routes.Column<double_ColumnDataPolicies>("TotalEstimate", "CETOTES");
  routes.Column<double_ColumnDataPolicies>("TotalPrice", "CETOTPR");
  routes.Column<double_ColumnDataPolicies>("NotIssuedPrice", "CENIPR");
  routes.Column<double_ColumnDataPolicies>("Pending_1_Price", "CEP1PR");
  routes.Column<double_ColumnDataPolicies>("Pending_2_Price", "CEP2PR");
  routes.Column<double_ColumnDataPolicies>("Pending_3_Price", "CEP3PR");
  routes.Column<double_ColumnDataPolicies>("ApprovedPrice", "CEAPPR");
  routes.Column<double_ColumnDataPolicies>("SubtotalPrice", "CESPR");
  routes.Column<DATEAsDate_ColumnDataPolicies>("ResponseDueDate", "CEDUEDT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Urgency", "CEURGEN");
  // CESTDT is one letter short of CEESTDT, the estimate's sent date below; both are dates, so a
  // mix-up would not show in the type.
  routes.Column<DATEAsDate_ColumnDataPolicies>("StartedOnDate", "CESTDT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Reason", "CERFC");
  routes.Column<DATEAsDate_ColumnDataPolicies>("ProceedOrApprovalDate", "CEAPDT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("CompletionDate", "CECMPDT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Internal", "CEINTRN");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("SpecSection", "CESS");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("WorkOrder", "CEREF");
  routes.Column<longAsRadio_ColumnDataPolicies>("ActualEstimateStatus", "CEESTST");
  routes.Column<DATEAsDate_ColumnDataPolicies>("ActualEstimateSentDate", "CEESTDT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("PrelinkEstimateSentDate", "CEPESDT");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("MiscCheckBox", "CEMBOX");
  routes.Column<DATEAsDate_ColumnDataPolicies>("MiscDate", "CEMDT");
  routes.Column<BSTRAsText_ColumnDataPolicies>("MiscText", "CEMTXT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("MiscList", "CEMLST");
  routes.Column<double_ColumnDataPolicies>("MiscAmount", "CEMAMT");
  routes.Column<BSTRAsText_ColumnDataPolicies>("EstimatePath", "CEEPATH");
  // Uses the same column as "Number", so both names reach one stored value, and a change of column
  // or policy must be made to both routes.
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("ChangeOrderNumber", "CENUM");
  // The Cc contacts are a column route with a policy of their own, so they do not pass through the
  // contact handler as the single contacts below do.
  routes.Column<DocumentContact_ColumnDataPolicies<CChangeEventAccessor, CDocumentCursor, qzDocContact::ContactCc>>(
      "CcContacts", "CECC");
  // File links and notes both give "NA" as their column, so the name cannot tell them apart; the
  // policy class makes the difference.
  routes.Column<StringCollectionAsFileLinks_ColumnDataPolicies>("FileLinks", "NA");
  routes.Column<BSTRAsNotes_ColumnDataPolicies>("Notes", "NA");
  // The stamp's date and time are separate columns, each with its own policy, so the full moment
  // takes both properties.
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "CEDTSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "CETMSTP");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "CEOPSTP");

  // All five routes carry the same handler number, so one contact handler serves them and only the
  // property name tells it which contact is meant. A number used here needs a case in
  // GetHandlerForRoutingValue, or the lookup gives null.
  routes.Routed<ContactHandler>("ToContact", ContactHandler::kHandlerInstance);
  routes.Routed<ContactHandler>("FromContact", ContactHandler::kHandlerInstance);
  routes.Routed<ContactHandler>("MiscContact", ContactHandler::kHandlerInstance);
  routes.Routed<ContactHandler>("InitiatedByContact", ContactHandler::kHandlerInstance);
  routes.Routed<ContactHandler>("ApprovalGivenByContact", ContactHandler::kHandlerInstance);
}
