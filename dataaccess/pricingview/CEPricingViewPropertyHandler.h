// The pricing view's properties: the columns of the view row, and "Columns",
// the view's grid columns as one view-detail columns XML, served by the
// view-detail handler (instance 1) over the view-detail cursor.
#pragma once

#include "dataaccess/framework/DatabaseAccessor.h"
#include "dataaccess/framework/PropertyHandler.h"
#include "dataaccess/pricingview/CEPricingViewBookmark.h"
#include "dataaccess/pricingview/CEPricingViewCursor.h"

#include <memory>

// The plain accessor: pricing views are written without row locks of the
// caller's.
using CCEPricingViewAccessor = CAdaptCursorToDatabaseAccessor<vyioCursor, vyioCursor, CCEPricingViewBookmark>;

class CViewDetailPropertyHandler
    : public CPropertyHandler<CViewDetailPropertyHandler, CCEPricingViewAccessor, vyioCursor> {
 public:
  static constexpr long kHandlerInstance = 1;
  using CPropertyHandler::CPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};

class CCEPricingViewPropertyHandler
    : public CPropertyHandler<CCEPricingViewPropertyHandler, CCEPricingViewAccessor, CCEPricingViewCursor> {
 public:
  CCEPricingViewPropertyHandler(CCEPricingViewAccessor* accessor, CCEPricingViewCursor* cursor);

  static void DescribeRoutes(RouteBuilder& routes);
  CPropertyHandlerBase* GetHandlerForRoutingValue(long value) override;

 private:
  std::unique_ptr<CViewDetailPropertyHandler> viewDetail_;
};
