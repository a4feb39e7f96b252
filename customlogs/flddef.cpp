/*
 * Converts between a log column and its stored field definition, and reads and writes that
 * definition in a file. A List column takes two fields: its own, and an item field of owner kind
 * 1, record 1, whose name is derived from the first and which holds the items. FromColumn followed
 * by Write stores a column; Read followed by ToColumn brings it back. The column's kind is
 * recovered from the field name, so the name must be kept intact along the way.
 */
#include "customlogs/flddef.h"

#include "customlogs/logcolumn.h"
#include "hqm/formatdesc.h"
#include "vycommon/rundict.h"

#include <algorithm>

namespace {

// Data types of the fields this layer writes.
enum FieldDataType : short { kTextData = 0, kNumberData = 1, kCheckData = 2, kDateData = 3, kTimeData = 4,
                             kPhoneData = 5, kItemListData = 8 };
constexpr short kLongestWidth = 31;
// A text of exactly 80 characters is not yet a long text; one of 81 is.
constexpr short kLongTextAbove = 80;
constexpr short kLiveAccess = 3;

// What a column kind fixes in its field definition; FromColumn copies these values and then
// overrides those the column itself decides.
struct KindFormat {
  short type;
  short length;
  short width;
  short standardKind;
  bool lookup;
};

// Text, List and Number take their length from the column.
KindFormat FormatOf(LogColumnType kind) {
  // Several kinds share the text data type and differ in length, standard kind and lookup flag, so
  // the data type alone does not tell the kind. Text gets zeros here, and FromColumn fills in its
  // size.
  switch (kind) {
    case LogColumnType::List: return {kTextData, 20, 20, 0, false};
    case LogColumnType::Number: return {kNumberData, 16, 16, 0, false};
    case LogColumnType::Date: return {kDateData, 0, 10, 0, false};
    case LogColumnType::Time: return {kTimeData, 0, 8, 0, false};
    case LogColumnType::CheckBox: return {kCheckData, 0, 1, 0, false};
    case LogColumnType::Phone: return {kPhoneData, 0, 15, 0, false};
    case LogColumnType::Contact: return {kTextData, 36, 36, 699, false};
    case LogColumnType::SpecSection: return {kTextData, 15, 15, 602, false};
    case LogColumnType::CustomList: return {kTextData, 20, 20, 263, false};
    case LogColumnType::Commitment: return {kTextData, 12, 12, 20, true};
    case LogColumnType::Equipment: return {kTextData, 10, 10, 69, true};
    case LogColumnType::Extra: return {kTextData, 10, 10, 15, true};
    case LogColumnType::CostCode: return {kTextData, 12, 12, 18, true};
    case LogColumnType::Category: return {kTextData, 3, 3, 12, true};
    default: return {kTextData, 0, 0, 0, false};
  }
}

// The abbreviation of an item: its initials, else its first four
// characters, without blanks.
QString ItemAbbreviation(const QString& item) {
  QString abbreviation = x_abbreviate(item.left(20), 4, 32);
  // The cut comes before the blanks are removed, so the result can be shorter than four: "a bcd"
  // is cut to "a bc" and gives "abc".
  if (abbreviation.isEmpty()) abbreviation = item.left(4);
  abbreviation.remove(u' ');
  return abbreviation;
}

// Both parts must match, so a real item that shares just the abbreviation or just the text of the
// marker is kept.
bool IsUnusedItem(const QString& abbreviation, const QString& text) {
  return abbreviation == QLatin1String(kUnusedItemAbbreviation) && text == QLatin1String(kUnusedItemText);
}

}  // namespace

short FldDef::Read(short file, short field) {
  // Cleared first, so that a failed read, or a field that is not a List, leaves no items of an
  // earlier read.
  m_Items.clear();
  xio_fld_def& def = *this;
  const short status = xio_get_fld_def(file, field, def, 1, false);
  // Only the description of a field that is not user-defined goes through the substitution; a
  // user-defined heading stays as stored.
  if (status == 0 && !userDefined) _substitute_format_desc(description, kLongestHeading, 0, 1, false, true);
  if (status != 0 || !userDefined || ColumnTypeOfFieldName(name) != LogColumnType::List) return status;
  const short itemField = xio_num(file, 1, 1, ItemFieldName(name));
  // A List whose item field is missing or cannot be read is no error: it comes back with status 0
  // and no items.
  if (itemField == 0) return status;
  xio_fld_def items;
  if (xio_get_fld_def(file, itemField, items, 1, false) != 0) return status;
  for (short i = 1; i <= items.itemCount; ++i) {
    QString abbreviation, text;
    // Unused and unreadable items are left out, so a place in m_Items is not the stored number.
    // Stored items A, unused, B give the list A, B, where B is stored as item 3 but has index 1.
    if (vyio_get_item_alpha(file, itemField, i, abbreviation, text) == 0 && !IsUnusedItem(abbreviation, text))
      m_Items.push_back(text);
  }
  return status;
}

short FldDef::Write(short file) {
  // Found by owner and name, not by a remembered number; 0 means the file lacks the field. A
  // deleted field that the file lacks is not added, and the status stays 0.
  const short number = xio_num(file, ownerKind, ownerRecord, name);
  short status = 0;
  if (number != 0) status = xio_chg_field_def(file, number, *this);
  else if (deleted == 0) status = xio_add_field(file, *this);
  if (status != 0 || ColumnTypeOfFieldName(name) != LogColumnType::List) return status;
  short itemField = xio_num(file, 1, 1, ItemFieldName(name));
  // Deleting a List marks its item field deleted too but leaves the items in it alone. Without an
  // item field there is nothing more to do.
  if (deleted != 0) {
    if (itemField == 0) return 0;
    xio_fld_def items;
    if ((status = xio_get_fld_def(file, itemField, items, 1, false)) != 0) return status;
    items.deleted = 1;
    return xio_chg_field_def(file, itemField, items);
  }
  // A live List whose item field is missing gets one before its items are written; number 0 from
  // AddItemField means it could not be made.
  if (itemField == 0 && (itemField = AddItemField(file)) == 0) return vyioStatus::Failed;
  return WriteItems(file, itemField);
}

short FldDef::MarkDeleted(short file) {
  deleted = 1;
  return Write(file);
}

// A shorter list stays as it is; it is not filled up to the count.
void FldDef::TruncateItems(size_t count) {
  if (m_Items.size() > count) m_Items.resize(count);
}

void FldDef::FromColumn(const LogColumn& column, unsigned short logNumber) {
  m_Items.clear();
  // Assigning a fresh base resets the stored attributes, so a reused object carries nothing over
  // from another column. The items are not part of the base and are cleared separately.
  static_cast<xio_fld_def&>(*this) = xio_fld_def();
  name = column.FieldName();
  description = column.Heading().left(kLongestHeading);
  ownerKind = 2;
  ownerRecord = static_cast<short>(logNumber);
  userDefined = true;
  if (column.IsDeleted()) deleted = 1;
  else accessMask = kLiveAccess;
  const LogColumnType kind = column.Type();
  const KindFormat format = FormatOf(kind);
  type = format.type;
  length = format.length;
  width = format.width;
  standardKind = format.standardKind;
  lookupFlag = format.lookup ? 1 : 0;
  switch (kind) {
    case LogColumnType::Text:
      // A text of 120 characters gets length 120 and the long-text mark, and its width is cut to
      // 31 at the end.
      length = width = static_cast<short>(column.Text().MaxCharacters());
      longText = length > kLongTextAbove;
      break;
    case LogColumnType::List: m_Items = column.List().Items(); break;
    // Only the decimals come from the column; length and width stay at the 16 of the format table.
    case LogColumnType::Number: decimals = static_cast<short>(column.Number().DecimalPlaces()); numberWords = 1; break;
    case LogColumnType::Equipment: equipmentFlag = 1; break;
    default: break;
  }
  // Caps the width alone: a Contact keeps its length of 36 but gets width 31.
  width = std::min(width, kLongestWidth);
}

void FldDef::ToColumn(LogColumn& column) const {
  (void)column.SetHeading(description);
  column.SetFieldName(name);
  // The kind comes from the name, since the data type is shared by several kinds. It must be set
  // before the switch, which reads it back from the column.
  column.SetType(ColumnTypeOfFieldName(name));
  switch (column.Type()) {
    case LogColumnType::Text: column.Text().SetMaxCharacters(static_cast<unsigned short>(length)); break;
    case LogColumnType::List:
      column.List().Clear();
      for (const QString& item : m_Items) column.List().AddItem(item);
      break;
    case LogColumnType::Number: column.Number().SetDecimalPlaces(static_cast<unsigned short>(decimals)); break;
    default: break;
  }
}

bool FldDef::SameAs(const FldDef& other) const {
  if (this == &other) return true;
  // Two deleted fields of owner kind 2 count as the same whatever else they hold, so a difference
  // in name or heading between them is no change.
  if (ownerKind == 2 && other.ownerKind == 2 && deleted != 0 && other.deleted != 0) return true;
  // The items are compared in order, so moving one up or down makes the definitions differ.
  return name == other.name && description == other.description && type == other.type && length == other.length &&
         decimals == other.decimals && real == other.real && ownerKind == other.ownerKind &&
         ownerRecord == other.ownerRecord && lookupId == other.lookupId && width == other.width &&
         deleted == other.deleted && accessMask == other.accessMask && longText == other.longText &&
         userDefined == other.userDefined && standardKind == other.standardKind && lookupFlag == other.lookupFlag &&
         equipmentFlag == other.equipmentFlag && numberWords == other.numberWords && itemField == other.itemField &&
         m_Items == other.m_Items;
}

short FldDef::AddItemField(short file) const {
  xio_fld_def items;
  items.name = ItemFieldName(name);
  items.description = description;
  items.type = kItemListData;
  items.ownerKind = 1;
  items.ownerRecord = 1;
  items.width = 20;
  items.length = 20;
  items.itemField = 1;
  items.userDefined = true;
  if (xio_add_field(file, items) != 0) return 0;
  // The add call returns a status, not the field number, so the number is looked up by name.
  return xio_num(file, 1, 1, items.name);
}

// Items are numbered from 1. With 5 stored and 3 in the list, items 1 to 3 are changed and 4 and 5
// marked unused; with 3 stored and 5 in the list, 1 to 3 are changed and 4 and 5 added. The first
// failure ends the work, and the items written before it stay written.
short FldDef::WriteItems(short file, short itemField) const {
  xio_fld_def stored;
  short status = xio_get_fld_def(file, itemField, stored, 0, true);
  if (status != 0) return status;
  const short storedCount = stored.itemCount;
  short item = 0;
  for (const QString& text : m_Items) {
    ++item;
    const QString abbreviation = ItemAbbreviation(text);
    status = item <= storedCount ? xio_chg_item_alpha(file, itemField, item, abbreviation, text)
                                 : xio_add_item_alpha(file, itemField, abbreviation, text);
    if (status != 0) return status;
  }
  // Goes on after the last item written; for an empty list that is item 1, so the whole stored
  // list is marked unused.
  for (++item; item <= storedCount; ++item)
    if ((status = xio_chg_item_alpha(file, itemField, item, QString::fromLatin1(kUnusedItemAbbreviation),
                                     QString::fromLatin1(kUnusedItemText))) != 0)
      return status;
  return 0;
}
