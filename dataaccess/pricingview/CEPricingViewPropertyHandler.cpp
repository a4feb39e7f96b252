/*
 * Maps property names to columns of two cursors. The view handler serves the view row's own
 * columns and passes "Columns" by instance number to a child handler it owns, which shares its
 * accessor but works on the view-detail cursor.
 */
#include "dataaccess/pricingview/CEPricingViewPropertyHandler.h"

void CViewDetailPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<ViewDetail_ColumnDataPolicies>("Columns", "VDNAME");
}

// The cursor is dereferenced here, so it must not be null.
CCEPricingViewPropertyHandler::CCEPricingViewPropertyHandler(CCEPricingViewAccessor* accessor,
                                                             CCEPricingViewCursor* cursor)
    : CPropertyHandler(accessor, cursor),
      viewDetail_(std::make_unique<CViewDetailPropertyHandler>(accessor, &cursor->ViewDetail())) {}

// Value 0 is this handler and 1 the detail handler; others give null, so another routed handler
// needs its own case here.
CPropertyHandlerBase* CCEPricingViewPropertyHandler::GetHandlerForRoutingValue(long value) {
  switch (value) {
    case 0: return this;
    case CViewDetailPropertyHandler::kHandlerInstance: return viewDetail_.get();
    default: return nullptr;
  }
}

void CCEPricingViewPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("ID", "VID");
  routes.Column<longAsRadio_ColumnDataPolicies>("Name", "VNAME");
  routes.Column<longAsRadio_ColumnDataPolicies>("ViewMethod", "VMETHOD");
  routes.Column<longAsRadio_ColumnDataPolicies>("ViewType", "VTYPE");
  routes.Column<short_ColumnDataPolicies>("FreezeColumn", "VFREEZE");
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "VDTSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "VTMSTP");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "VOPSTP");
  routes.Routed<CViewDetailPropertyHandler>("Columns", CViewDetailPropertyHandler::kHandlerInstance);
}
