// Copied contacts on the clipboard: the contact format beside plain text,
// replaced by whatever is copied next.

#include "core/contacts/contactclipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Puts contacts and text on the clipboard and reads them back, both through qzContactClipboard and
// through Qt. The clipboard is shared by the whole application, so each test begins with a Put of
// its own.
const QString kCopied = R"(<Contacts><ContactList><Contact Id="C1" Name="Ann;"/></ContactList></Contacts>)";

TEST(ContactClipboard, ContactsTravelInTheirOwnFormatBesidePlainText) {
  qzContactClipboard::Put(kCopied, "Ann; ");
  EXPECT_EQ(qzContactClipboard::ContactsXML(), kCopied);
  EXPECT_EQ(qzContactClipboard::Text(), "Ann; ");
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->formats().contains(qzContactClipboard::MimeType()));
  EXPECT_TRUE(qzContactClipboard::MimeType().contains("uABContactFormat"));
}

TEST(ContactClipboard, PlainTextCopiedLaterLeavesNoContacts) {
  qzContactClipboard::Put(kCopied, "Ann; ");
  // Setting text replaces the entire clipboard content, so the contact format goes with the old
  // text.
  QGuiApplication::clipboard()->setText("plain");
  EXPECT_TRUE(qzContactClipboard::ContactsXML().isEmpty());
  EXPECT_EQ(qzContactClipboard::Text(), "plain");
}

TEST(ContactClipboard, OversizedContactsAreNotRead) {
  // One character past the limit, the smallest excess that must make ContactsXML come back empty.
  qzContactClipboard::Put(QString(qzContactClipboard::kLargestContacts + 1, u'x'), "x");
  EXPECT_TRUE(qzContactClipboard::ContactsXML().isEmpty());
}

}  // namespace
