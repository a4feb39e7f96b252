/*
 * Turns a recognised change-event filter into a range or a set of conditions on the cursor. Each
 * Translate reads its values by position, starts the cursor filter as a range or as conditions,
 * and then puts the matching content into it. The contract filter also hands over
 * ContractCallback, which does not get the filter passed in: it finds it again through the
 * cursor's owner and supplies the text to be compared. Translate and the call-back both read the
 * contract at position 6 through ItemText, so a change to either must be made to both.
 */
#include "dataaccess/change/ChangeEventFilterTranslators.h"

#include "dataaccess/framework/DocumentCursor.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "vycommon/cursor.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"
#include "vyDataAccess.h"

namespace {

constexpr short kChangeEventTable = 18;
constexpr long kContractPosition = 6;
const QString kContractColumn = QStringLiteral("CECNT");

// A filter value as a number; a missing or non-numeric one is 0.
double ItemNumber(vyMiddleLayer::IFilterItemCollection* filter, long position) {
  // The change to VT_I4 rounds a fraction and fails beyond 32 bits: 12.7 gives 13, while
  // 3000000000 gives 0, just like a missing value.
  CComVariant value;
  if (FAILED(GetFilterItemValue(filter, position, &value))) return 0;
  CComVariant whole;
  if (FAILED(VariantChangeType(&whole, &value, 0, VT_I4))) return 0;
  return static_cast<double>(whole.lVal);
}

// A filter value as text; a missing or null one is empty.
QString ItemText(vyMiddleLayer::IFilterItemCollection* filter, long position) {
  // Only a string is accepted; a contract passed as a number is not converted and reads as empty.
  CComVariant value;
  if (FAILED(GetFilterItemValue(filter, position, &value)) || value.vt != VT_BSTR || !value.bstrVal) return {};
  return QStringFromBSTR(value.bstrVal);
}

// The == here is an overloaded operator that builds a condition for the cursor; it does not
// compare anything at this point.
ccConditions Equals(const vyioCursor& cursor, const char* column, double value) {
  return ccCondField(cursor.File(), kChangeEventTable, QString::fromLatin1(column)) == value;
}

// Four statuses joined with or, then the job and the change order with and.
ccConditions StatusJobChangeOrder(vyMiddleLayer::IFilterItemCollection* filter, const vyioCursor& cursor) {
  // A repeated status changes nothing in an or, so fewer than four can be given by repeating one.
  // A status without a value becomes 0 and also admits records whose CESTAT is 0.
  ccConditions conditions = Equals(cursor, "CESTAT", ItemNumber(filter, 0));
  for (long position = 1; position <= 3; ++position) {
    conditions.Add(Equals(cursor, "CESTAT", ItemNumber(filter, position)), 2);
  }
  conditions.Add(Equals(cursor, "CEJOBID", ItemNumber(filter, 4)), 1);
  conditions.Add(Equals(cursor, "CECOID", ItemNumber(filter, 5)), 1);
  return conditions;
}

// Looks the contract column up in the definitions of the cursor's file; 0 means that the column
// was not found or its definition could not be read.
short ContractFieldType(const vyioCursor& cursor) {
  const short file = cursor.File().FileNum();
  xio_fld_def field;
  const short number = xio_num(file, 2, kChangeEventTable, kContractColumn);
  if (number == 0 || xio_get_fld_def(file, number, field, 0, true) != 0) return 0;
  return field.type;
}

}  // namespace

// Lets one equality test accept two cases. With "C-100" wanted, a record holding "C-100" and a
// record without a contract both give "C-100" and match, while one holding "C-200" gives the empty
// text. The result is 1 even for such a mismatch; 0 means that the filter or its contract item
// could not be reached.
int vyChangeEventFilters::ContractCallback(vyioCursor* cursor, QString& text) {
  text.clear();
  auto* document = dynamic_cast<CDocumentCursor*>(cursor);
  // A null owner stays null through the cast, so the next test covers both a cursor of another
  // type and one without an owner.
  auto* filtering = document ? static_cast<vyMiddleLayer::ISupportFiltering*>(document->Owner()) : nullptr;
  if (!filtering) return 0;
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  if (FAILED(filtering->get_Filter(&filter)) || !filter) return 0;
  CComPtr<vyMiddleLayer::IFilterItem> item;
  if (FAILED(filter->Item(kContractPosition, &item)) || !item) return 0;
  CComBSTR property;
  // Position 6 is used only if the item there is named Contract; with flags of 0 the comparison is
  // case-sensitive.
  if (FAILED(item->get_PropertyName(&property)) || VarBstrCmp(property, CComBSTR(QStringLiteral("Contract")),
                                                          LOCALE_USER_DEFAULT, 0) != VARCMP_EQ) {
    return 0;
  }
  const QString wanted = ItemText(filter, kContractPosition);
  vyAlpha contract;
  cursor->GetColumnData(kContractColumn, contract);
  const QString record = contract.Value();
  if (record == wanted) {
    text = record;
  } else if (record.isEmpty()) {
    text = wanted;
  }
  return 1;
}

HRESULT CCEChangeOrderFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                  vyioCursor* cursor, CCursorFilter* cursorFilter) {
  const double changeOrder = ItemNumber(filter, 0);
  if (sort == vyChangeEventFilters::kSortChangeOrder) {
    // Both bounds are the same value, so change order 12 becomes the range 12 to 12. The cast
    // loses nothing, since ItemNumber returns 32-bit whole numbers.
    const CComVariant bound(static_cast<long>(changeOrder));
    cursorFilter->StartRange(cursor, QStringLiteral("CECOID"));
    cursorFilter->PutRange(cursor, QStringLiteral("CECOID"), bound, bound, true);
  } else {
    cursorFilter->StartConditions(cursor);
    cursorFilter->PutConditions(Equals(*cursor, "CECOID", changeOrder));
  }
  return S_OK;
}

HRESULT CCEJobChangeOrderStatusFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long,
                                                           vyioCursor* cursor, CCursorFilter* cursorFilter) {
  cursorFilter->StartConditions(cursor);
  cursorFilter->PutConditions(StatusJobChangeOrder(filter, *cursor));
  return S_OK;
}

HRESULT CCEJobChangeOrderContractStatusFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long,
                                                                   vyioCursor* cursor, CCursorFilter* cursorFilter) {
  cursorFilter->StartConditions(cursor, vyChangeEventFilters::ContractCallback);
  ccConditions conditions = StatusJobChangeOrder(filter, *cursor);
  // The left side of this condition comes from the call-back passed to StartConditions above, so
  // the two must be kept together.
  xc_cond_def contract;
  contract.source = XC_SOURCE_CALLBACK;
  contract.column = kContractColumn;
  contract.compare = XC_EQ;
  contract.fieldType = ContractFieldType(*cursor);
  contract.text = ItemText(filter, kContractPosition);
  conditions.Add(contract);
  cursorFilter->PutConditions(conditions);
  return S_OK;
}

HRESULT CCEJobIDFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long, vyioCursor* cursor,
                                            CCursorFilter* cursorFilter) {
  cursorFilter->StartConditions(cursor);
  cursorFilter->PutConditions(Equals(*cursor, "CEJOBID", ItemNumber(filter, 0)));
  return S_OK;
}
