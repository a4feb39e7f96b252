// qzContactClipboard: contacts copied from a contact field travel on the
// clipboard twice, as contacts XML in the address book's own format
// "uABContactFormat" (which other contact fields paste whole, ids and all)
// and as plain text (which every other program pastes).
#pragma once

#include <QString>

class qzContactClipboard {
 public:
  // The registered name of the contact format.
  static QString FormatName() { return QStringLiteral("uABContactFormat"); }
  // The MIME type the format travels under (on Windows Qt registers it as
  // the clipboard format of that name).
  static QString MimeType();
  // Copied contacts bigger than this are no contacts of a field; they are
  // not read.
  static constexpr qsizetype kLargestContacts = 1 << 20;

  // Replaces what the clipboard holds with the contacts and their text.
  static void Put(const QString& contactsXml, const QString& text);
  // The contacts XML on the clipboard; empty when it holds none.
  static QString ContactsXML();
  // The plain text on the clipboard.
  static QString Text();
};
