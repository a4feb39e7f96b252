// What the document data sources share on top of the column machinery: the
// type information of their columns (contact-names columns and the contact
// properties describe themselves specially) and the document-contact
// handler, the second property handler (instance 1) of every document data
// source, which serves one contact kind per property.
#pragma once

#include "dataaccess/framework/ColumnAccess.h"
#include "dataaccess/framework/DocumentCursor.h"
#include "dataaccess/framework/PropertyHandler.h"

// The type information of a column of a document cursor's record: a
// contact-names column is long text of the contact field type; the contact
// column "DCID" is that of the contact table; any other as a plain cursor's.
HRESULT FillDocumentColumnTypeInfo(vyioCursor& cursor, IDataConnection* connection,
                                   const CPropertyColumnDataSpecBase& spec, vyMiddleLayer::IPropertyTypeInfo* info);

// The column operations over a document cursor: those of a plain cursor but
// for the type information.
template <class Cursor>
struct Document_ColumnDataAccessorPolicies : vyioCursor_ColumnDataAccessorPolicies {
  static HRESULT GetColumnTypeInfo(vyioCursor& cursor, IDataConnection* connection,
                                   const CPropertyColumnDataSpecBase& spec, vyMiddleLayer::IPropertyTypeInfo* info) {
    return FillDocumentColumnTypeInfo(cursor, connection, spec, info);
  }
};

// The contacts of a document, one property for each single-contact kind.  The
// Cc contacts (kind 2) are served by each class's own column instead.
template <class Accessor>
class CDocumentContactPropertyHandler
    : public CPropertyHandler<CDocumentContactPropertyHandler<Accessor>, Accessor, CDocumentCursor> {
  using Base = CPropertyHandler<CDocumentContactPropertyHandler<Accessor>, Accessor, CDocumentCursor>;
  template <long Kind>
  using Contact = DocumentContact_ColumnDataPolicies<Accessor, CDocumentCursor, Kind>;

 public:
  static constexpr long kHandlerInstance = 1;

  using Base::Base;

  static void DescribeRoutes(typename Base::RouteBuilder& routes) {
    routes.template Column<Contact<qzDocContact::ContactTo>>("ToContact", "DCID");
    routes.template Column<Contact<qzDocContact::ContactFrom>>("FromContact", "DCID");
    routes.template Column<Contact<qzDocContact::ContactInitiatedBy>>("InitiatedByContact", "DCID");
    routes.template Column<Contact<qzDocContact::ContactProceedApprovalBy>>("ApprovalGivenByContact", "DCID");
    routes.template Column<Contact<qzDocContact::ContactMisc>>("MiscContact", "DCID");
    routes.template Column<Contact<qzDocContact::ContactVendor>>("VendorContact", "DCID");
  }
};
