/*
 * Implements a list of strings and a list of filter conditions, both indexed from 0. The filter
 * list holds copies: Add reads the caller's item through its interface into a new CFilterItem, so
 * later changes to the original do not reach the list, while Item hands out the stored object
 * itself, through which the list's content can change. A template is the XML of the items'
 * property names, join types and operations, without their values; get_TemplateXml writes one, and
 * IsEqualToTemplate compares the list with one.
 */
#include "suite/dataaccess/Collections.h"

#include "suite/comerror.h"

#include <QXmlStreamReader>
#include <optional>
#include <vector>

HRESULT CStringCollection::Item(long index, BSTR* text) {
  if (!text) return E_POINTER;
  if (!InRange(index)) return E_INVALIDARG;
  *text = SysAllocStringFromQString(texts_[index]);
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CStringCollection::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(texts_.size());
  return S_OK;
}

// Later strings move down by one, so indexes that Add gave for them no longer hold: after
// Remove(0) the string from index 2 is at 1.
HRESULT CStringCollection::Remove(long index) {
  if (!InRange(index)) return E_INVALIDARG;
  texts_.removeAt(index);
  return S_OK;
}

HRESULT CStringCollection::Add(BSTR text, long* index) {
  if (!index) return E_POINTER;
  // A null BSTR still takes a place in the list, as an empty string.
  texts_.append(text ? QStringFromBSTR(text) : QStringLiteral(""));
  *index = static_cast<long>(texts_.size() - 1);
  return S_OK;
}

HRESULT CStringCollection::Clear() {
  texts_.clear();
  return S_OK;
}

HRESULT CFilterItem::get_JoinType(long* joinType) {
  if (!joinType) return E_POINTER;
  *joinType = joinType_;
  return S_OK;
}

HRESULT CFilterItem::put_JoinType(long joinType) {
  // Both ends of the range are allowed; the test relies on the valid join types lying between
  // these two constants.
  if (joinType < vyMiddleLayer::FILTER_JOIN_FIRST || joinType > vyMiddleLayer::FILTER_JOIN_OR) return E_INVALIDARG;
  joinType_ = joinType;
  return S_OK;
}

HRESULT CFilterItem::get_PropertyName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocStringFromQString(name_);
  return S_OK;
}

HRESULT CFilterItem::put_PropertyName(BSTR name) {
  name_ = QStringFromBSTR(name);
  return S_OK;
}

HRESULT CFilterItem::get_Operation(long* operation) {
  if (!operation) return E_POINTER;
  *operation = operation_;
  return S_OK;
}

HRESULT CFilterItem::put_Operation(long operation) {
  operation_ = operation;
  return S_OK;
}

HRESULT CFilterItem::get_Value(VARIANT* value) {
  if (!value) return E_POINTER;
  // VariantCopy clears its target before copying, so a caller's uninitialized variant has to be
  // made empty first.
  VariantInit(value);
  return VariantCopy(value, &value_);
}

// VariantCopyInd follows a by-reference variant, so the item keeps the value and not a pointer
// into the caller's memory.
HRESULT CFilterItem::put_Value(VARIANT value) { return VariantCopyInd(&value_, &value); }

// The name becomes empty, and a collection refuses an item without one, so a reset item must be
// named before it is added.
HRESULT CFilterItem::Reset() {
  joinType_ = 0;
  name_.clear();
  operation_ = 0;
  return value_.Clear();
}

// Works with any implementation of the interface. The name and value change only when every read
// succeeded, but the join type and operation are read straight into the members, so a failed copy
// is to be dropped, as Add does.
HRESULT CFilterItem::CopyFrom(vyMiddleLayer::IFilterItem* other) {
  CComBSTR name;
  CComVariant value;
  HRESULT hr = other->get_JoinType(&joinType_);
  if (SUCCEEDED(hr)) hr = other->get_PropertyName(&name);
  if (SUCCEEDED(hr)) hr = other->get_Operation(&operation_);
  if (SUCCEEDED(hr)) hr = other->get_Value(&value);
  if (FAILED(hr)) return hr;
  name_ = name.ToQString();
  value_ = value;
  return S_OK;
}

HRESULT CFilterItemCollection::Item(long index, vyMiddleLayer::IFilterItem** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
  // The caller receives a counted reference to the stored item, which therefore outlives its
  // removal from the list.
  return items_[static_cast<size_t>(index)]->QueryInterface(IIDOf<vyMiddleLayer::IFilterItem>,
                                                            reinterpret_cast<void**>(item));
}

HRESULT CFilterItemCollection::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(items_.size());
  return S_OK;
}

HRESULT CFilterItemCollection::Add(vyMiddleLayer::IFilterItem* item, long* index) {
  if (!index) return E_POINTER;
  *index = -1;
  if (!item) return E_INVALIDARG;
  CComObject<CFilterItem>* copy = nullptr;
  HRESULT hr = CComObject<CFilterItem>::CreateInstance(&copy);
  if (FAILED(hr)) return hr;
  // A new object starts without a reference; this holder takes the first one, so the early returns
  // below free the copy.
  Item_t held(copy);
  hr = held->CopyFrom(item);
  if (FAILED(hr)) return hr;
  // A condition must name its property. The test uses the copy, so the caller's object is read
  // only once.
  if (held->PropertyName().isEmpty()) return E_INVALIDARG;
  items_.push_back(held);
  *index = static_cast<long>(items_.size() - 1);
  return S_OK;
}

HRESULT CFilterItemCollection::Remove(long index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
  items_.erase(items_.begin() + index);
  return S_OK;
}

HRESULT CFilterItemCollection::Clear() {
  items_.clear();
  return S_OK;
}

// Going through Add gives the new list items of its own, so a change in one list does not show in
// the other. When an item cannot be copied, the partial list is freed and copy stays null.
HRESULT CFilterItemCollection::Copy(vyMiddleLayer::IFilterItemCollection** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  CComObject<CFilterItemCollection>* made = nullptr;
  HRESULT hr = CComObject<CFilterItemCollection>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  CComPtr<CComObject<CFilterItemCollection>> held(made);
  for (const Item_t& item : items_) {
    long index = -1;
    hr = held->Add(item, &index);
    if (FAILED(hr)) return hr;
  }
  return held->QueryInterface(IIDOf<vyMiddleLayer::IFilterItemCollection>, reinterpret_cast<void**>(copy));
}

// The property is escaped because a quote or ampersand in it would break the attribute; the other
// two are numbers.
QString CFilterItemCollection::MakeFilterItemXml(const QString& property, long type, long operation) {
  return QStringLiteral("<FilterItem Property=\"%1\" Type=\"%2\" Operation=\"%3\"/>")
      .arg(property.toHtmlEscaped())
      .arg(type)
      .arg(operation);
}

HRESULT CFilterItemCollection::get_TemplateXml(BSTR* templateXml) {
  if (!templateXml) return E_POINTER;
  QString text = QStringLiteral("<Root>");
  for (const Item_t& item : items_) text += MakeFilterItemXml(item->PropertyName(), item->JoinType(), item->Operation());
  text += QStringLiteral("</Root>");
  *templateXml = SysAllocStringFromQString(text);
  return *templateXml ? S_OK : E_OUTOFMEMORY;
}

namespace {

// A template is a <Root> of <FilterItem> elements; text nested deeper than
// this is no template and is refused as it is read, so that reading stays
// linear in the text however deep it goes.
constexpr int kDeepestTemplateElement = 8;

// Holds the attributes as text, a missing one as empty; IsEqualToTemplate converts the numbers.
struct TemplateItem {
  QString tag;
  QString property;
  QString type;
  QString operation;
};

// The elements under a template's root, in order; nothing when the text is
// not well-formed XML, nests too deep or has another root.
std::optional<std::vector<TemplateItem>> ReadTemplate(const QString& text) {
  QXmlStreamReader reader(text);
  // Names are taken as written, and a prefix without a declaration is not an error.
  reader.setNamespaceProcessing(false);
  std::vector<TemplateItem> items;
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    // The depth counts open elements: the root is met at 1, its children at 2.
    if (token == QXmlStreamReader::EndElement) --depth;
    if (token != QXmlStreamReader::StartElement) continue;
    // Eight nested elements pass; the ninth ends the reading at once.
    if (++depth > kDeepestTemplateElement) return std::nullopt;
    if (depth == 1 && reader.qualifiedName() != u"Root") return std::nullopt;
    // Elements below the root's children are skipped, as text and comments are, so they do not
    // make a template differ.
    if (depth != 2) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    items.push_back({reader.qualifiedName().toString(), attributes.value(QStringLiteral("Property")).toString(),
                     attributes.value(QStringLiteral("Type")).toString(), attributes.value(QStringLiteral("Operation")).toString()});
  }
  // The loop also ends at an error, and the items read up to there must not pass for a whole
  // template.
  if (reader.hasError()) return std::nullopt;
  return items;
}

}  // namespace

// A difference is an answer, S_OK with VARIANT_FALSE; a null equal or an unreadable template is a
// failure. Items are compared position by position, so the same conditions in another order are
// not equal, and the items' values play no part.
HRESULT CFilterItemCollection::IsEqualToTemplate(BSTR templateXml, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  const auto read = ReadTemplate(QStringFromBSTR(templateXml));
  if (!read) {
    return vysuite::ReportError(E_INVALIDARG, QString::fromLatin1(vyMiddleLayer::kFilterItemCollectionProgId),
                                QStringLiteral("The filter template is not a <Root> element of filter items."));
  }
  if (read->size() != items_.size()) return S_OK;
  for (size_t position = 0; position < items_.size(); ++position) {
    const TemplateItem& element = (*read)[position];
    const CFilterItem& item = *items_[position];
    bool typeRead = false;
    bool operationRead = false;
    const long type = element.type.toLong(&typeRead);
    const long operation = element.operation.toLong(&operationRead);
    // A Type or Operation that is not a number, such as an empty one, counts as a difference and
    // not as an error.
    if (element.tag != u"FilterItem" || !typeRead || !operationRead || element.property != item.PropertyName() ||
        type != item.JoinType() || operation != item.Operation()) {
      return S_OK;
    }
  }
  *equal = VARIANT_TRUE;
  return S_OK;
}
