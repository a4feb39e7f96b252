/*
 * Turns a condition set, reached through its handle, into one XML text. ConditionsToXml walks the
 * set, appends an item per condition to a CC3ConditionsXML and fills it through the node classes.
 * The root owns the element tree; the nodes own nothing and are reusable cursors that Bind points
 * at an element. A node reference got for one condition therefore points elsewhere once the next
 * one is selected. Setters write to a node that is bound and may create, and otherwise return
 * false. The text is produced at the end, in the order of insertion.
 */
#include "corrlog/view/ConditionsXml.h"

#include "com/systemtime.h"

#include "vycommon/conditions.h"

#include <algorithm>

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {

// The text the VARIANT gives as an attribute value (empty for VT_EMPTY).
bool AttributeText(const VARIANT& value, QString* text) {
  // An empty VARIANT counts as success, so a condition whose type has no value still gets the
  // attribute, as Value="".
  if (value.vt == VT_EMPTY) {
    text->clear();
    return true;
  }
  CComVariant asText;
  // A 16-bit 5 becomes "5". A type without a text form fails here and leaves *text as it was.
  if (FAILED(VariantChangeType(&asText, &value, 0, VT_BSTR))) return false;
  *text = QStringFromBSTR(asText.bstrVal);
  return true;
}

// The type is set by hand so that the byte is converted as a number: 65 is written as "65", not as
// a letter.
CComVariant I1(qint8 value) {
  CComVariant variant;
  variant.vt = VT_I1;
  variant.cVal = static_cast<CHAR>(value);
  return variant;
}

// A DATE from the three 16-bit parts of a date or a time.
CComVariant DateOf(const xc_value_def& value, bool time) {
  SYSTEMTIME parts;
  if (time) {
    parts.wHour = static_cast<USHORT>(value.parts[0]);
    parts.wMinute = static_cast<USHORT>(value.parts[1]);
    parts.wSecond = static_cast<USHORT>(value.parts[2]);
  } else {
    // A date's parts come month first: 3, 15, 2024 stand for 15 March 2024.
    parts.wMonth = static_cast<USHORT>(value.parts[0]);
    parts.wDay = static_cast<USHORT>(value.parts[1]);
    parts.wYear = static_cast<USHORT>(value.parts[2]);
  }
  double date = 0;
  (void)SystemTimeToVariantTime(&parts, &date);  // an impossible date stays day 0
  return CComVariant::FromDate(date);
}

}  // namespace

// A plain search in which the first match wins. Repeated elements such as "ConditionItem" need
// SelectItem to get past the first.
CConditionsElement* CConditionsElement::FindChild(const QString& childName) const {
  for (const auto& child : children)
    if (child->name == childName) return child.get();
  return nullptr;
}

// Appends without looking for an element of the same name. The returned reference stays good while
// the vector grows, because the vector holds pointers; the nodes' raw pointers rely on this too.
CConditionsElement& CConditionsElement::AppendChild(const QString& childName) {
  return *children.emplace_back(std::make_unique<CConditionsElement>(childName));
}

// Attributes have to come before the children: the stream writer takes them only directly after
// the start tag.
void CConditionsElement::Write(QXmlStreamWriter& writer) const {
  writer.writeStartElement(name);
  attributes.WriteAttributes(writer);
  for (const auto& child : children) child->Write(writer);
  writer.writeEndElement();
}

// The text is converted and checked before the element is touched, so a refused value leaves an
// earlier attribute in place.
bool CConditionsXmlNode::SetAttribute(const QString& name, const VARIANT& value) {
  if (!IsBound() || !create_) return false;
  QString text;
  if (!AttributeText(value, &text) || !IsXmlText(text)) return false;
  return element_->attributes.SetAttribute(name, text);
}

// Either the argument or the node's own permission is enough to make a missing child. A null
// result is passed on to Bind, which leaves the child node unbound and its setters refusing.
CConditionsElement* CConditionsXmlNode::Child(const QString& name, bool create) {
  if (!IsBound()) return nullptr;
  CConditionsElement* child = element_->FindChild(name);
  if (!child && (create || create_)) child = &element_->AppendChild(name);
  return child;
}

// ---- items

void CItemNode::Write(const xc_item_def& item) {
  // The call order is the attribute order in the text. Results are not looked at: a refused
  // attribute is left out and the rest are still written.
  SetClassType(item.classType);
  SetClassNum(item.classNum);
  SetItemName(item.itemName);
  SetItemNum(item.itemNum);
  SetApplAbbr(item.applAbbr);
  SetFileType(item.fileType);
  SetFileNum(item.fileNum);
  SetRecType(item.recType);
  SetType(item.type);
  SetSection(item.section);
}

bool CItemNode::SetClassType(short value) { return SetAttribute(QStringLiteral("ClassType"), CComVariant(value)); }
bool CItemNode::SetClassNum(short value) { return SetAttribute(QStringLiteral("ClassNum"), CComVariant(value)); }
bool CItemNode::SetItemName(const QString& value) { return SetAttribute(QStringLiteral("ItemName"), CComVariant(value)); }
bool CItemNode::SetItemNum(short value) { return SetAttribute(QStringLiteral("ItemNum"), CComVariant(value)); }
bool CItemNode::SetApplAbbr(const QString& value) { return SetAttribute(QStringLiteral("ApplAbbr"), CComVariant(value)); }
bool CItemNode::SetFileType(qint8 value) { return SetAttribute(QStringLiteral("FileType"), I1(value)); }
bool CItemNode::SetFileNum(short value) { return SetAttribute(QStringLiteral("FileNum"), CComVariant(value)); }
bool CItemNode::SetRecType(short value) { return SetAttribute(QStringLiteral("RecType"), CComVariant(value)); }
bool CItemNode::SetType(short value) { return SetAttribute(QStringLiteral("Type"), CComVariant(value)); }
bool CItemNode::SetSection(short value) { return SetAttribute(QStringLiteral("Section"), CComVariant(value)); }

bool CParensNode::SetOpen(short value) { return SetAttribute(QStringLiteral("Open"), CComVariant(value)); }
bool CParensNode::SetClose(short value) { return SetAttribute(QStringLiteral("Close"), CComVariant(value)); }

// ---- conditions

bool CConditionNode::SetValue(const VARIANT& value) { return SetAttribute(QStringLiteral("Value"), value); }
bool CConditionNode::SetValueStr(const QString& value) { return SetAttribute(QStringLiteral("ValueStr"), CComVariant(value)); }
bool CConditionNode::SetOperation(short value) { return SetAttribute(QStringLiteral("Operation"), CComVariant(value)); }
bool CConditionNode::SetConnector(short value) { return SetAttribute(QStringLiteral("Connector"), CComVariant(value)); }
bool CConditionNode::SetProtect(short value) { return SetAttribute(QStringLiteral("Protect"), CComVariant(value)); }

// The node is bound anew at each call. With `create` false it may still find an existing child,
// but its setters then refuse.
CItemNode& CConditionNode::GetCompareItem(bool create) {
  compareItem_.Bind(Child(QStringLiteral("CompareItem"), create), create);
  return compareItem_;
}

CItemNode& CConditionNode::GetValueItem(bool create) {
  valueItem_.Bind(Child(QStringLiteral("ValueItem"), create), create);
  return valueItem_;
}

CParensNode& CConditionNode::GetParens(bool create) {
  parens_.Bind(Child(QStringLiteral("Parens"), create), create);
  return parens_;
}

namespace {
const QString kConditionItem = QStringLiteral("ConditionItem");
}

// Counts by the same name test as SelectItem, so Count() - 1 is the position of the last item.
int CConditionsNodeList::Count() const {
  if (!IsBound()) return 0;
  return static_cast<int>(std::count_if(Element()->children.begin(), Element()->children.end(),
                                        [](const auto& child) { return child->name == kConditionItem; }));
}

CConditionNode& CConditionsNodeList::SelectItem(int position, bool create) {
  CConditionsElement* selected = nullptr;
  if (IsBound()) {
    int seen = 0;
    for (const auto& child : Element()->children) {
      if (child->name != kConditionItem) continue;
      // Positions start at 0 and skip other elements. A position that is negative or past the end
      // selects nothing and unbinds the current condition.
      if (seen++ == position) {
        selected = child.get();
        break;
      }
    }
  }
  current_.Bind(selected, create);
  return current_;
}

void CConditionsNodeList::AppendItem() {
  if (IsBound()) Element()->AppendChild(kConditionItem);
}

// ---- the document

bool CC3ConditionsXML::Create() {
  // The old tree goes first, so after a failed load there is no root and Xml() gives an empty
  // text.
  root_.reset();
  QDomDocument document;
  if (!document.setContent(QStringLiteral("<%1 />").arg(QLatin1String(kRootName)))) return false;
  const QString rootName = document.documentElement().tagName();
  if (rootName != QLatin1String(kRootName)) return false;
  root_ = std::make_unique<CConditionsElement>(rootName);
  return true;
}

CConditionsNodeList& CC3ConditionsXML::GetConditions(bool create) {
  CConditionsElement* list = root_ ? root_->FindChild(QStringLiteral("Conditions")) : nullptr;
  if (!list && root_ && (create || create_)) list = &root_->AppendChild(QStringLiteral("Conditions"));
  conditions_.Bind(list, create || create_);
  return conditions_;
}

CConditionNode& CC3ConditionsXML::AppendCondition() {
  // While this is set, GetConditions(false) makes the "Conditions" element on the first call and
  // finds it on later ones. Without a root the list is unbound, Count() is 0, and the condition
  // returned is unbound as well.
  create_ = true;
  CConditionsNodeList& list = GetConditions(false);
  list.AppendItem();
  CConditionNode& condition = list.SelectItem(list.Count() - 1, true);
  create_ = false;
  return condition;
}

QString CC3ConditionsXML::Xml() const {
  if (!root_) return {};
  QString text;
  QXmlStreamWriter writer(&text);
  root_->Write(writer);
  return text;
}

// ---- writing a condition set

CComVariant ConditionValue(const xc_cond_def& condition) {
  const xc_value_def& value = condition.value;
  // The compare item's type picks the member to read, not the value item's. A type not listed
  // gives an empty VARIANT.
  switch (condition.compareItem.type) {
    case XC_ITEM_ALPHA:
    case XC_ITEM_TEXT: return CComVariant(value.text);
    case XC_ITEM_SHORT: return CComVariant(value.whole);
    case XC_ITEM_DATE: return DateOf(value, false);
    case XC_ITEM_TIME: return DateOf(value, true);
    case XC_ITEM_NUMBER:
    case 6:
    case 7:
    case 8:
    case 9: return CComVariant(value.real);
    default: return CComVariant();
  }
}

CComBSTR ConditionsToXml(short handle) {
  CComBSTR result(QStringLiteral(""));  // empty, not null
  short file = 0;
  short record = 0;
  (void)xc_get_cond_file_rec(handle, file, record);
  if (xc_conditions_exist(handle, file, 0) == 0) return result;
  (void)xc_reset_conditions(handle);
  CC3ConditionsXML xml;
  if (xml.Create()) {
    xc_cond_def definition;
    // Each call hands out the next condition until 0 is returned. The set is reset both before and
    // after this walk.
    while (xc_get_condition(handle, definition) != 0) {
      CConditionNode& condition = xml.AppendCondition();
      condition.SetValue(ConditionValue(definition));
      condition.SetValueStr(definition.valueText);
      condition.SetOperation(definition.operation);
      condition.SetConnector(definition.connector);
      condition.SetProtect(definition.protect);
      condition.GetCompareItem(true).Write(definition.compareItem);
      condition.GetValueItem(true).Write(definition.valueItem);
      CParensNode& parens = condition.GetParens(true);
      parens.SetOpen(definition.open);
      parens.SetClose(definition.close);
    }
    result = xml.Xml();
  }
  (void)xc_reset_conditions(handle);
  return result;
}
