// The add-on data source's properties: every one a column of the add-on
// table, with no sub-handler and no custom fields.
#pragma once

#include "dataaccess/addon/AddonBookmark.h"
#include "dataaccess/framework/DatabaseAccessor.h"
#include "dataaccess/framework/PropertyHandler.h"

using CAddonAccessor = CAdaptLockingCursorToDatabaseAccessor<vyioCursor, vyioCursor, CAddonBookmark>;

class CAddonPropertyHandler : public CPropertyHandler<CAddonPropertyHandler, CAddonAccessor, vyioCursor> {
 public:
  using CPropertyHandler::CPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};
