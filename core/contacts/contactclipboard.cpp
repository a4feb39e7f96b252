/*
 * Put stores both forms in one QMimeData, so a copy replaces them together; ContactsXML and Text
 * then each read one form back from the application's clipboard.
 */
#include "core/contacts/contactclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString qzContactClipboard::MimeType() {
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(FormatName());
}

void qzContactClipboard::Put(const QString& contactsXml, const QString& text) {
  auto* data = new QMimeData;  // the clipboard takes it over
  data->setData(MimeType(), contactsXml.toUtf8());
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

QString qzContactClipboard::ContactsXML() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(MimeType())) return {};
  const QByteArray bytes = data->data(MimeType());
  // The limit counts UTF-8 bytes, not characters: exactly 1,048,576 bytes still pass, one more
  // gives an empty string.
  if (bytes.size() > kLargestContacts) return {};
  return QString::fromUtf8(bytes);
}

QString qzContactClipboard::Text() { return QGuiApplication::clipboard()->text(); }
