// The property handler of a document data source: its record's columns, and
// the contact properties that it routes to the document-contact handler it
// owns (routing value 1).  A class H derives from it and describes its routes
// (DescribeRoutes); Accessor is its data source's locking accessor over the
// document cursor, with bookmarks of class Bookmark.
#pragma once

#include "dataaccess/framework/DatabaseAccessor.h"
#include "dataaccess/framework/DocumentColumns.h"

#include <memory>

template <class Bookmark>
using CDocumentAccessor = CAdaptLockingCursorToDatabaseAccessor<CDocumentCursor, CDocumentCursor, Bookmark,
                                                                Document_ColumnDataAccessorPolicies<CDocumentCursor>>;

template <class H, class Accessor>
class CDocumentPropertyHandler : public CPropertyHandler<H, Accessor, CDocumentCursor> {
 public:
  using ContactHandler = CDocumentContactPropertyHandler<Accessor>;

  CDocumentPropertyHandler(Accessor* accessor, CDocumentCursor* cursor)
      : CPropertyHandler<H, Accessor, CDocumentCursor>(accessor, cursor),
        contacts_(std::make_unique<ContactHandler>(accessor, cursor)) {}

  CPropertyHandlerBase* GetHandlerForRoutingValue(long value) override {
    switch (value) {
      case 0: return this;
      case ContactHandler::kHandlerInstance: return contacts_.get();
      default: return nullptr;
    }
  }

 private:
  std::unique_ptr<ContactHandler> contacts_;
};
