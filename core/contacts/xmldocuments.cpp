/*
 * Loads and writes small three-level XML documents: a root, one list, and items that carry their
 * data in attributes. LoadXML reads the text in one pass into items and declarations; GetXML
 * writes them and parses its own result before giving it out. Contact nodes are handles that hold
 * an index and the document's generation, so a handle from before a load goes dead instead of
 * pointing at other data. Contacts and columns are thin layers that name the elements and
 * attributes.
 */
#include "core/contacts/xmldocuments.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The documents are three elements deep; text nested deeper is no such
// document and is refused as it is read, so that loading stays linear in
// the text.
constexpr int kDeepestElement = 8;

// The depth is raised before the comparison, so 8 open elements pass and the ninth is refused. A
// missing end tag or an undeclared prefix shows up as a reader error after the loop.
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

// A document's root, list and items read in one pass over the text, with
// the namespace declarations of the root and the list.  Attribute names
// are read as written (prefix included), and an item's own declarations
// are among its attributes, so that what is written back reads back; a
// prefix that nothing declares is an error, as is text nested deeper than
// kDeepestElement.
class DocumentReader {
 public:
  DocumentReader(const QString& root, const QString& list, const QString& item) : root_(root), list_(list), item_(item) {}

  // False for text that is not such a document; the members are then
  // incomplete.
  bool Read(const QString& text) {
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
      const QXmlStreamReader::TokenType token = reader.readNext();
      if (token == QXmlStreamReader::EndElement) {
        // Depth is still that of the closing element here: 2 means a list-level element ends, so
        // items under a later sibling are not taken.
        if (depth == 2) inList_ = false;
        --depth;
      } else if (token == QXmlStreamReader::StartElement) {
        if (++depth > kDeepestElement || !Take(reader, depth)) return false;
      }
    }
    return !reader.hasError();
  }

  bool hasList = false;
  CBaseNode namespaces;
  std::vector<CBaseNode> items;

 private:
  // One start element at its depth (the root at 1); false when the root
  // is another element.
  bool Take(const QXmlStreamReader& reader, int depth) {
    // Elements that fit no branch are passed over without failing, so a second list, unknown
    // elements and anything below an item are dropped and do not come back on writing.
    const QStringView name = reader.qualifiedName();
    if (depth == 1) {
      if (name != root_) return false;
      KeepDeclarations(reader, namespaces);
    } else if (depth == 2 && !hasList && name == list_) {
      hasList = true;
      inList_ = true;
      // Root and list declarations share one node; a prefix declared on both keeps the list's
      // value, and GetXML writes them on the root.
      KeepDeclarations(reader, namespaces);
    } else if (depth == 3 && inList_ && name == item_) {
      CBaseNode& node = items.emplace_back();
      KeepDeclarations(reader, node);
      for (const QXmlStreamAttribute& attribute : reader.attributes())
        node.SetAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    }
    return true;
  }

  static void KeepDeclarations(const QXmlStreamReader& reader, CBaseNode& node) {
    // The reader reports declarations apart from attributes; without this copy a prefixed
    // attribute would be written with no declaration and fail to read back.
    for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations()) {
      const QString name = declaration.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                          : QStringLiteral("xmlns:") + declaration.prefix().toString();
      node.SetAttribute(name, declaration.namespaceUri().toString());
    }
  }

  // References to the caller's strings, which must outlive the reader; LoadXML passes the
  // document's own members.
  const QString& root_;
  const QString& list_;
  const QString& item_;
  bool inList_ = false;
};

}  // namespace

bool IsXmlText(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // A valid pair is one character above U+FFFF and is skipped as a unit, such as D83D DE00; a
    // half on its own falls through to the refusal below.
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
  // Names stay unique and keep their first position: setting Id again changes the value without
  // adding a second Id, which would make the XML ill-formed.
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
  // A missing attribute reads like an empty one; callers cannot tell them apart.
  return {};
}

CBaseDoc::CBaseDoc(QString rootName, QString listName, QString itemName)
    : root_(std::move(rootName)), list_(std::move(listName)), item_(std::move(itemName)) {}

bool CBaseDoc::LoadXML(const QString& text) {
  // Raised before anything can fail, so older handles go dead on every call, and a refused text
  // leaves an empty document, not the previous one or half of the new one.
  ++generation_;
  hasList_ = false;
  items_.clear();
  namespaces_ = CBaseNode();
  if (text.isEmpty()) return true;
  DocumentReader reader(root_, list_, item_);
  if (!reader.Read(text)) return false;
  hasList_ = reader.hasList;
  namespaces_ = std::move(reader.namespaces);
  items_ = std::move(reader.items);
  return true;
}

std::optional<QString> CBaseDoc::GetXML() const {
  // One character that XML cannot carry, such as U+0001, makes the whole write fail with no value.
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
  // Forgetting the generation makes Refresh act even for an unchanged document, so a new create
  // setting takes effect at once.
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
  // -1 passes through Place as an index that matches no item, so the handle reads empty and
  // refuses writes.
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
  // One shared handle is reused: the reference from an earlier Item or AppendItem call now points
  // to this item.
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
  // The one list_ is shared as well: asking with create false makes a list obtained earlier refuse
  // appends.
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
  // A number decides by being non-zero, so "1" and "-1" show the column; otherwise only the word
  // true does, in upper or lower case. "yes" and a missing attribute hide it.
  column->visible = number ? value != 0 : visible.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
  return true;
}

void CViewDetailColumnsXML::AddColumn(const Column& column) {
  CBaseNode& node = Append();
  node.SetAttribute(QStringLiteral("Name"), column.name);
  node.SetAttribute(QStringLiteral("Sort"), QString::number(column.sort));
  node.SetAttribute(QStringLiteral("Visible"), column.visible ? QStringLiteral("1") : QStringLiteral("0"));
}
