// The change event's properties: 57 record columns (the Cc contacts, notes
// and file links among them) and five single contacts served by the
// document-contact handler (instance 1) that this handler owns.
#pragma once

#include "dataaccess/change/ChangeEventBookmark.h"
#include "dataaccess/framework/DatabaseAccessor.h"
#include "dataaccess/framework/DocumentColumns.h"

#include <memory>

using CChangeEventAccessor = CAdaptLockingCursorToDatabaseAccessor<CDocumentCursor, CDocumentCursor, CChangeEventBookmark,
                                                                   Document_ColumnDataAccessorPolicies<CDocumentCursor>>;

class CChangeEventPropertyHandler
    : public CPropertyHandler<CChangeEventPropertyHandler, CChangeEventAccessor, CDocumentCursor> {
 public:
  using ContactHandler = CDocumentContactPropertyHandler<CChangeEventAccessor>;

  CChangeEventPropertyHandler(CChangeEventAccessor* accessor, CDocumentCursor* cursor);

  static void DescribeRoutes(RouteBuilder& routes);
  CPropertyHandlerBase* GetHandlerForRoutingValue(long value) override;

 private:
  std::unique_ptr<ContactHandler> contacts_;
};
