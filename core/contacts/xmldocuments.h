// The XML documents of the module: a root element holding
// one list element of item elements with attributes.
//
//   contacts XML:             <Contacts><ContactList><Contact Id=".." Name=".."/>...</ContactList></Contacts>
//   view-detail columns XML:  <ViewDetailColumns><ColumnList><Column Name=".." Sort=".." Visible=".."/>...
//
// Text is read in one pass of an XML stream reader and written with each
// element's attributes in the order they were set.  An empty document is the root
// element alone.
#pragma once

#include <optional>

#include <QString>
#include <utility>
#include <vector>

class QXmlStreamWriter;

// Whether XML can carry the text as it is (no NUL or other control
// character but tab and line breaks, no U+FFFE, U+FFFF or lone surrogate).
bool IsXmlText(const QString& text);

class CBaseNode {
 public:
  // Finds or creates the attribute and sets its value (an existing one is
  // replaced in its place).
  bool SetAttribute(const QString& name, const QString& value);
  // The attribute's value; empty when the node has none.
  QString Attribute(const QString& name) const;
  // The attributes, in the order they were set.
  void WriteAttributes(QXmlStreamWriter& writer) const;
  // Whether XML can carry every name and value as it is.
  bool IsXmlText() const;

 private:
  std::vector<std::pair<QString, QString>> attributes_;
};

class CBaseDoc {
 public:
  CBaseDoc(QString rootName, QString listName, QString itemName);

  // Reads a document: an empty text gives the empty document; a text that is
  // not well-formed XML, nested deeper than the document is, or whose root
  // is another element, gives false and leaves the document empty.  Items are the item elements of the list
  // element under the root, in document order.
  bool LoadXML(const QString& text);
  // The document as text; nothing when a name or value holds a character
  // that XML cannot carry (NUL and other control characters but tab and
  // line breaks, U+FFFE, U+FFFF, a lone surrogate), or when the text would
  // not read back (an attribute's namespace prefix that nothing declares):
  // such text is never dropped or changed on the way out.  The namespace
  // declarations of a loaded document's root and list are written on the
  // root.
  std::optional<QString> GetXML() const;

  int ItemCount() const { return static_cast<int>(items_.size()); }
  // The item at an index; null beyond the count.
  const CBaseNode* Item(int index) const;
  CBaseNode* Item(int index);
  // A new item element at the end of the list (the list is made with it).
  CBaseNode& Append();
  // Whether the document has its list element (written even when empty).
  bool HasList() const { return hasList_ || !items_.empty(); }
  void CreateList() { hasList_ = true; }
  // Counts the loads: lists and items taken before a load are stale after it.
  short Generation() const { return generation_; }

 private:
  short generation_ = 0;
  bool hasList_ = false;
  QString root_;
  QString list_;
  QString item_;
  CBaseNode namespaces_;  // the declarations, as attributes of the root
  std::vector<CBaseNode> items_;
};

// The list of a document's items, positioned on the document as it was
// loaded last: after a new load it finds its list and items again.  A list
// taken without creation neither makes the list element nor writes items.
class CBaseNodeList {
 public:
  CBaseNodeList(CBaseDoc& doc, bool create) : doc_(doc), create_(create) {}
  // Positions the list again, making the list element when asked to.
  void Position(bool create);
  bool Creates() const { return create_; }
  int Count();

 protected:
  CBaseDoc& Doc() { return doc_; }
  // Appends an item when the list creates; its index, else -1.
  int AppendNode();

 private:
  void Refresh();

  CBaseDoc& doc_;
  bool create_;
  short generation_ = -1;
};

// One contact of a contact list: the list's one item node, positioned on
// the contact asked for last.  A node positioned before the document was
// loaded again stands on no contact.
class CContactNode {
 public:
  QString GetId() const { return Read(QStringLiteral("Id")); }
  QString GetName() const { return Read(QStringLiteral("Name")); }
  // False on a node positioned without creation (or on no contact).
  bool SetId(const QString& id) { return Write(QStringLiteral("Id"), id); }
  bool SetName(const QString& name) { return Write(QStringLiteral("Name"), name); }

 private:
  friend class CContactNodeList;
  CBaseNode* Node() const;
  QString Read(const QString& attribute) const;
  bool Write(const QString& attribute, const QString& value);

  CBaseDoc* doc_ = nullptr;
  int index_ = -1;
  short generation_ = -1;
  bool create_ = false;
};

class CContactNodeList : public CBaseNodeList {
 public:
  using CBaseNodeList::CBaseNodeList;
  // The item node on the contact at an index (on no contact beyond the count).
  CContactNode& Item(int index);
  // The item node on a new last contact (on none for a list that does not create).
  CContactNode& AppendItem();

 private:
  CContactNode& Place(int index);
  CContactNode item_;
};

// Contacts, each with an id and a name.
class CContactsXML : public CBaseDoc {
 public:
  CContactsXML();
  CContactsXML(const CContactsXML& other) : CBaseDoc(other) {}
  CContactsXML& operator=(const CContactsXML& other) {
    CBaseDoc::operator=(other);
    return *this;
  }
  // False, with empty id and name, beyond the count.
  bool GetContact(int index, QString* id, QString* name) const;
  void AddContact(const QString& id, const QString& name);
  // The contact list, positioned on the document as it is now (and made
  // when asked).
  CContactNodeList& GetContactList(bool create);

 private:
  CContactNodeList list_{*this, false};
};

// The columns of a pricing view, each with a name, a sort value and whether
// it is visible.
class CViewDetailColumnsXML : public CBaseDoc {
 public:
  struct Column {
    QString name;
    quint32 sort = 0;
    bool visible = false;
  };

  CViewDetailColumnsXML();
  // False, with an empty column, beyond the count.  "Sort" reads as an
  // unsigned number (0 when it is none) and "Visible" as true for any
  // number other than 0 and for "true".
  bool GetColumn(int index, Column* column) const;
  void AddColumn(const Column& column);
};
