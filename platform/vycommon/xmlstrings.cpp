#include "vycommon/xmlstrings.h"

#include <QXmlStreamWriter>

namespace {

// A root element (with a Name attribute when one is given) holding one
// element per pair: the pair's name as its Name attribute, its value as text.
QString WriteNamedValues(const QString& root, const QString& rootName, const QString& element,
                         const vyCreateXMLString::NameValuePairs& pairs) {
  QString text;
  QXmlStreamWriter writer(&text);
  writer.writeStartElement(root);
  if (!rootName.isNull()) writer.writeAttribute(QStringLiteral("Name"), rootName);
  for (const auto& [name, value] : pairs) {
    writer.writeStartElement(element);
    writer.writeAttribute(QStringLiteral("Name"), name);
    writer.writeCharacters(value);
    writer.writeEndElement();
  }
  writer.writeEndElement();
  return text;
}

}  // namespace

QString vyCreateXMLString::WriteXMLForDMSendToDVIndexes(const NameValuePairs& indexes) {
  return WriteNamedValues(QStringLiteral("DMSendTo"), QString(), QStringLiteral("DVIndex"), indexes);
}

QString vyCreateXMLString::WriteXMLForDMQuery(const QString& queryName, const NameValuePairs& parameters) {
  return WriteNamedValues(QStringLiteral("DMQuery"), queryName.isNull() ? QStringLiteral("") : queryName,
                          QStringLiteral("Parameter"), parameters);
}
