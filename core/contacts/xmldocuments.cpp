#include "core/contacts/xmldocuments.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The documents are three elements deep; text nested deeper is no such
// document and is refused before a tree is built of it, so that loading
// stays linear in the text.
constexpr int kDeepestElement = 8;

bool ShallowEnough(const QString& text) {
  QXmlStreamReader reader(text);
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth > kDeepestElement) return false;
    if (token == QXmlStreamReader::EndElement) --depth;
  }
  return !reader.hasError();
}

}  // namespace

bool IsXmlText(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      ++i;
      continue;
    }
    if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) return false;
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
  }
  return true;
}

bool CBaseNode::SetAttribute(const QString& name, const QString& value) {
  for (auto& attribute : attributes_) {
    if (attribute.first == name) {
      attribute.second = value;
      return true;
    }
  }
  attributes_.emplace_back(name, value);
  return true;
}

void CBaseNode::WriteAttributes(QXmlStreamWriter& writer) const {
  for (const auto& [name, value] : attributes_) writer.writeAttribute(name, value);
}

bool CBaseNode::IsXmlText() const {
  return std::all_of(attributes_.begin(), attributes_.end(),
                     [](const auto& attribute) { return ::IsXmlText(attribute.first) && ::IsXmlText(attribute.second); });
}

QString CBaseNode::Attribute(const QString& name) const {
  for (const auto& attribute : attributes_) {
    if (attribute.first == name) return attribute.second;
  }
  return {};
}

CBaseDoc::CBaseDoc(QString rootName, QString listName, QString itemName)
    : root_(std::move(rootName)), list_(std::move(listName)), item_(std::move(itemName)) {}

bool CBaseDoc::LoadXML(const QString& text) {
  ++generation_;
  hasList_ = false;
  items_.clear();
  namespaces_ = CBaseNode();
  if (text.isEmpty()) return true;
  if (!ShallowEnough(text)) return false;
  QDomDocument document;
  if (!document.setContent(text) || document.documentElement().tagName() != root_) return false;
  const QDomElement list = document.documentElement().firstChildElement(list_);
  hasList_ = !list.isNull();
  // Prefixes the items' attributes may use, declared above them: written
  // back on the root, so that the text written reads back.
  KeepNamespaces(document.documentElement());
  KeepNamespaces(list);
  for (QDomElement element = list.firstChildElement(item_); !element.isNull();
       element = element.nextSiblingElement(item_)) {
    CBaseNode& node = Append();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
      const QDomAttr attribute = attributes.item(i).toAttr();
      node.SetAttribute(attribute.name(), attribute.value());
    }
  }
  return true;
}

void CBaseDoc::KeepNamespaces(const QDomElement& element) {
  const QDomNamedNodeMap attributes = element.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    const QDomAttr attribute = attributes.item(i).toAttr();
    if (attribute.name() == u"xmlns" || attribute.name().startsWith(u"xmlns:"))
      namespaces_.SetAttribute(attribute.name(), attribute.value());
  }
}

std::optional<QString> CBaseDoc::GetXML() const {
  for (const CBaseNode& node : items_)
    if (!node.IsXmlText()) return std::nullopt;
  QString text;
  QXmlStreamWriter writer(&text);
  writer.writeStartElement(root_);
  namespaces_.WriteAttributes(writer);
  if (HasList()) {
    writer.writeStartElement(list_);
    for (const CBaseNode& node : items_) {
      writer.writeEmptyElement(item_);
      node.WriteAttributes(writer);
    }
    writer.writeEndElement();
  }
  writer.writeEndElement();
  // What is written must read back: an item's prefix that no element above
  // it declares would not.
  if (!ShallowEnough(text)) return std::nullopt;
  return text;
}

const CBaseNode* CBaseDoc::Item(int index) const {
  return index >= 0 && index < ItemCount() ? &items_[static_cast<size_t>(index)] : nullptr;
}

CBaseNode* CBaseDoc::Item(int index) {
  return index >= 0 && index < ItemCount() ? &items_[static_cast<size_t>(index)] : nullptr;
}

CBaseNode& CBaseDoc::Append() { return items_.emplace_back(); }

void CBaseNodeList::Position(bool create) {
  create_ = create;
  generation_ = -1;
  Refresh();
}

void CBaseNodeList::Refresh() {
  if (generation_ == doc_.Generation()) return;
  generation_ = doc_.Generation();
  if (create_) doc_.CreateList();
}

int CBaseNodeList::Count() {
  Refresh();
  return doc_.HasList() ? doc_.ItemCount() : 0;
}

int CBaseNodeList::AppendNode() {
  Refresh();
  if (!create_) return -1;
  doc_.Append();
  return doc_.ItemCount() - 1;
}

CBaseNode* CContactNode::Node() const {
  return doc_ && generation_ == doc_->Generation() ? doc_->Item(index_) : nullptr;
}

QString CContactNode::Read(const QString& attribute) const {
  const CBaseNode* node = Node();
  return node ? node->Attribute(attribute) : QString();
}

bool CContactNode::Write(const QString& attribute, const QString& value) {
  CBaseNode* node = Node();
  return node && create_ && node->SetAttribute(attribute, value);
}

CContactNode& CContactNodeList::Place(int index) {
  item_.doc_ = &Doc();
  item_.index_ = index < Count() ? index : -1;
  item_.generation_ = Doc().Generation();
  item_.create_ = Creates();
  return item_;
}

CContactNode& CContactNodeList::Item(int index) { return Place(index); }

CContactNode& CContactNodeList::AppendItem() { return Place(AppendNode()); }

CContactsXML::CContactsXML() : CBaseDoc(QStringLiteral("Contacts"), QStringLiteral("ContactList"), QStringLiteral("Contact")) {}

bool CContactsXML::GetContact(int index, QString* id, QString* name) const {
  const CBaseNode* node = Item(index);
  *id = node ? node->Attribute(QStringLiteral("Id")) : QString();
  *name = node ? node->Attribute(QStringLiteral("Name")) : QString();
  return node != nullptr;
}

void CContactsXML::AddContact(const QString& id, const QString& name) {
  CContactNode& contact = GetContactList(true).AppendItem();
  contact.SetId(id);
  contact.SetName(name);
}

CContactNodeList& CContactsXML::GetContactList(bool create) {
  list_.Position(create);
  return list_;
}

CViewDetailColumnsXML::CViewDetailColumnsXML()
    : CBaseDoc(QStringLiteral("ViewDetailColumns"), QStringLiteral("ColumnList"), QStringLiteral("Column")) {}

bool CViewDetailColumnsXML::GetColumn(int index, Column* column) const {
  *column = Column();
  const CBaseNode* node = Item(index);
  if (!node) return false;
  column->name = node->Attribute(QStringLiteral("Name"));
  column->sort = node->Attribute(QStringLiteral("Sort")).toUInt();
  const QString visible = node->Attribute(QStringLiteral("Visible")).trimmed();
  bool number = false;
  const long value = visible.toLong(&number);
  column->visible = number ? value != 0 : visible.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
  return true;
}

void CViewDetailColumnsXML::AddColumn(const Column& column) {
  CBaseNode& node = Append();
  node.SetAttribute(QStringLiteral("Name"), column.name);
  node.SetAttribute(QStringLiteral("Sort"), QString::number(column.sort));
  node.SetAttribute(QStringLiteral("Visible"), column.visible ? QStringLiteral("1") : QStringLiteral("0"));
}
