// The XML documents of the module: a root element holding
// one list element of item elements with attributes.
//
//   contacts XML:             <Contacts><ContactList><Contact Id=".." Name=".."/>...</ContactList></Contacts>
//   view-detail columns XML:  <ViewDetailColumns><ColumnList><Column Name=".." Sort=".." Visible=".."/>...
//
// Text is parsed with the Qt XML DOM and written with each element's
// attributes in the order they were set.  An empty document is the root
// element alone.
#pragma once

#include <optional>

#include <QString>
#include <utility>
#include <vector>

class QDomElement;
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
  // A new item element at the end of the list (the list is made with it).
  CBaseNode& Append();

 private:
  void KeepNamespaces(const QDomElement& element);

  QString root_;
  QString list_;
  QString item_;
  CBaseNode namespaces_;  // the declarations, as attributes of the root
  std::vector<CBaseNode> items_;
};

// Contacts, each with an id and a name.
class CContactsXML : public CBaseDoc {
 public:
  CContactsXML();
  // False, with empty id and name, beyond the count.
  bool GetContact(int index, QString* id, QString* name) const;
  void AddContact(const QString& id, const QString& name);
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
