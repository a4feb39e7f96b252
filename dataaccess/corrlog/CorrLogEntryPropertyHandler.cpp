/*
 * Ties the properties of a correspondence-log entry to its columns and answers type questions
 * about two flags that have no column. A request for type information first passes IsDerivedFlag:
 * the flags are described here, and other names go on to the base class.
 */
#include "dataaccess/corrlog/CorrLogEntryPropertyHandler.h"

void CCorrLogEntryPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<long_ColumnDataPolicies>("ID", "CLID");
  routes.Column<long_ColumnDataPolicies>("JobID", "CLJOBID");
  routes.Column<DATEAsDate_ColumnDataPolicies>("Date", "CLDATE");
  routes.Column<DATEAsTime_ColumnDataPolicies>("Time", "CLTIME");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("FileName", "CLFILE");
  // The contact lists are stored as text. Sorts use these names with the "XML" ending, while the
  // search filter calls the same columns "From", "To" and "Cc".
  routes.Column<BSTRAsText_ColumnDataPolicies>("FromXML", "CLFROM");
  routes.Column<BSTRAsText_ColumnDataPolicies>("ToXML", "CLTO");
  routes.Column<BSTRAsText_ColumnDataPolicies>("CcXML", "CLCC");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Subject", "CLSUBJ");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Status", "CLSTAT");
  routes.Column<DATEAsDate_ColumnDataPolicies>("DueBy", "CLDUEDT");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Urgency", "CLURGEN");
  routes.Column<DATEAsDate_ColumnDataPolicies>("CompletedOn", "CLCMPDT");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Resolution", "CLRESOL");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Type", "CLTYPE");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("SentVia", "CLVIA");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Comments", "CLCOMM");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("SpecSection", "CLSPEC");
  routes.Column<long_ColumnDataPolicies>("EntryType", "CLETYPE");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("DocumentPath", "CLPATH");
  routes.Column<StringCollectionAsFileLinks_ColumnDataPolicies>("FileLinks", "NA");
  routes.Column<BSTRAsNotes_ColumnDataPolicies>("Notes", "NA");
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "CLDTSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "CLTMSTP");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "CLOPSTP");
}

namespace {

// The flags the entry derives from its notes and file links.
bool IsDerivedFlag(BSTR name) {
  // The comparison is exact, case included, so "attachmentsexist" is not taken for a flag.
  const QString text = QStringFromBSTR(name);
  return text == u"AttachmentsExist" || text == u"FileLinksExist";
}

}  // namespace

HRESULT CCorrLogEntryPropertyHandler::FillPropertyTypeInfo(IDataConnection* connection, BSTR name,
                                                           vyMiddleLayer::IPropertyTypeInfo* info) {
  // The flags are not among the routes above, so they have to be caught before the base class
  // looks the name up.
  if (!IsDerivedFlag(name)) {
    return CDocumentPropertyHandler::FillPropertyTypeInfo(connection, name, info);
  }
  if (!info) return E_POINTER;
  // The five calls run in order while the array is filled, so a failure does not stop the later
  // ones. The loop then returns the first failure, and the caller may be left with a partly filled
  // description.
  const HRESULT results[] = {
      info->put_PropertyName(name),
      info->put_TypeCode(vyPOTypeConverters::kBool),
      info->put_FieldType(static_cast<short>(vyioFieldType::Bool)),
      info->put_Length(1),
      info->put_LookupId(0),
  };
  for (const HRESULT hr : results) {
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
