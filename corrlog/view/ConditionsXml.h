// The conditions XML: the advanced search conditions of the log window,
// read one by one from the suite's condition set and written as one text
// that the entry container reads from the filter item "#C3CONDITION#".
//
//   <C3Condtion><Conditions>
//     <ConditionItem Value=".." ValueStr=".." Operation=".." Connector=".." Protect="..">
//       <CompareItem ClassType=".." ... Section=".."/><ValueItem .../><Parens Open=".." Close=".."/>
//     </ConditionItem> ...
//   </Conditions></C3Condtion>
//
// The root's name is spelt as the container expects it, without an i
// between "Cond" and "tion".  Each attribute is set from a VARIANT whose
// type decides its text.
#pragma once

#include "com/bstr.h"
#include "com/variant.h"
#include "core/contacts/xmldocuments.h"

#include <QString>
#include <memory>
#include <vector>

class QXmlStreamWriter;

struct xc_cond_def;
struct xc_item_def;

// An element of the document: its name, its attributes in the order they
// were set, its child elements in order.
struct CConditionsElement {
  explicit CConditionsElement(QString elementName) : name(std::move(elementName)) {}
  // The first child of that name; null when there is none.
  CConditionsElement* FindChild(const QString& childName) const;
  CConditionsElement& AppendChild(const QString& childName);
  void Write(QXmlStreamWriter& writer) const;

  QString name;
  CBaseNode attributes;
  std::vector<std::unique_ptr<CConditionsElement>> children;
};

// A node of the conditions XML, bound to its element once found or made.
// Attributes are set only while the node is bound and may create.
class CConditionsXmlNode {
 public:
  bool IsBound() const { return element_ != nullptr; }
  CConditionsElement* Element() const { return element_; }
  void Bind(CConditionsElement* element, bool create) {
    element_ = element;
    create_ = create;
  }
  // Sets (or replaces) an attribute with the VARIANT's text; whether it was
  // set (not for a value without a text form, or a text XML cannot carry).
  bool SetAttribute(const QString& name, const VARIANT& value);

 protected:
  // The child element of that name; made and appended when `create`.
  CConditionsElement* Child(const QString& name, bool create);

 private:
  CConditionsElement* element_ = nullptr;
  bool create_ = false;
};

// "CompareItem" or "ValueItem": the data item on one side of a condition.
class CItemNode : public CConditionsXmlNode {
 public:
  // Sets the ten item attributes in their order.
  void Write(const xc_item_def& item);
  bool SetClassType(short value);
  bool SetClassNum(short value);
  bool SetItemName(const QString& value);
  bool SetItemNum(short value);
  bool SetApplAbbr(const QString& value);
  bool SetFileType(qint8 value);
  bool SetFileNum(short value);
  bool SetRecType(short value);
  bool SetType(short value);
  bool SetSection(short value);
};

// "Parens": the parentheses opened before and closed after a condition.
class CParensNode : public CConditionsXmlNode {
 public:
  bool SetOpen(short value);
  bool SetClose(short value);
};

// One "ConditionItem".
class CConditionNode : public CConditionsXmlNode {
 public:
  bool SetValue(const VARIANT& value);
  bool SetValueStr(const QString& value);
  bool SetOperation(short value);
  bool SetConnector(short value);
  bool SetProtect(short value);
  CItemNode& GetCompareItem(bool create);
  CItemNode& GetValueItem(bool create);
  CParensNode& GetParens(bool create);

 private:
  CItemNode compareItem_;
  CItemNode valueItem_;
  CParensNode parens_;
};

// "Conditions" with its "ConditionItem" elements.
class CConditionsNodeList : public CConditionsXmlNode {
 public:
  int Count() const;
  // Binds the current condition to the item at a position.
  CConditionNode& SelectItem(int position, bool create);
  void AppendItem();

 private:
  CConditionNode current_;
};

class CC3ConditionsXML {
 public:
  static constexpr char kRootName[] = "C3Condtion";

  // Makes the document with its empty root; false when it cannot be loaded.
  bool Create();
  // Appends a "ConditionItem" to "Conditions" and binds the condition to it.
  CConditionNode& AppendCondition();
  // The list bound to the root's "Conditions" child (made when `create`).
  CConditionsNodeList& GetConditions(bool create);
  // The root element as XML text, without an XML declaration.
  QString Xml() const;

 private:
  std::unique_ptr<CConditionsElement> root_;
  bool create_ = false;
  CConditionsNodeList conditions_;
};

// The VARIANT of a condition's value, read by its compare item's type:
// text (types 0 and 5), a 16-bit number (2), a date at midnight (3), a
// time of day (4), a float (1, 6 to 9); empty above 9.
CComVariant ConditionValue(const xc_cond_def& condition);

// The conditions XML of a condition set; empty when the set holds no
// conditions.
CComBSTR ConditionsToXml(short handle);
