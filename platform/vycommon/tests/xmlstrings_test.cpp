// The document manager's XML texts: read back, they hold every name and
// value as given, in order, whatever characters the values carry.

#include "vycommon/xmlstrings.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// What a parsed text held. The entries of elements and pairs run in step, one for each element
// below the root, and wellFormed stays false until the whole text has been read without an error.
struct ReadBack {
  QString root;
  QString rootName;
  QStringList elements;
  vyCreateXMLString::NameValuePairs pairs;
  bool wellFormed = false;
};

ReadBack Read(const QString& text) {
  ReadBack read;
  QXmlStreamReader reader(text);
  // Depth 1 is the root, which gives its own name and its Name attribute; elements below it give a
  // pair each.
  int depth = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) {
      if (reader.isEndElement()) --depth;
      continue;
    }
    ++depth;
    if (depth == 1) {
      read.root = reader.name().toString();
      read.rootName = reader.attributes().value(QStringLiteral("Name")).toString();
      continue;
    }
    read.elements << reader.name().toString();
    const QString name = reader.attributes().value(QStringLiteral("Name")).toString();
    // readElementText reads past the element's end tag, so the loop never sees that tag and the
    // depth is lowered by hand. It also raises an error on a nested element, so markup that
    // escapes from a value spoils wellFormed.
    read.pairs.emplace_back(name, reader.readElementText());
    --depth;
  }
  // atEnd is also true after a parse error, so only hasError tells a complete read from a broken
  // one.
  read.wellFormed = !reader.hasError();
  return read;
}

// The values carry an ampersand, quotes, angle brackets and even the root's closing tag. The null
// value reads back as empty text, which QString counts as equal.
const vyCreateXMLString::NameValuePairs kPairs{
    {QStringLiteral("CP_DM_TYPE"), QStringLiteral("VY_CustomLog_Attachment")},
    {QStringLiteral("VY_DM_CustomLogName"), QStringLiteral("Rock & Roll <\"Site\"> Diary's")},
    {QStringLiteral("VY_QZ_DocID"), QString()},
    {QStringLiteral("VY_Company"), QStringLiteral("Harbour </DMSendTo><DVIndex Name=\"x\">Builders")},
};

TEST(XmlStrings, SendToIndexesHoldEveryPairAsDataInOrder) {
  const ReadBack read = Read(vyCreateXMLString::WriteXMLForDMSendToDVIndexes(kPairs));
  ASSERT_TRUE(read.wellFormed);
  EXPECT_EQ(read.root, "DMSendTo");
  // The 4 is the number of entries in kPairs and changes with it, here and in the query test.
  EXPECT_EQ(read.elements, QStringList(4, QStringLiteral("DVIndex")));
  EXPECT_EQ(read.pairs, kPairs);
}

TEST(XmlStrings, AQueryIsNamedAndHoldsItsValuesInOrder) {
  const ReadBack read = Read(vyCreateXMLString::WriteXMLForDMQuery(QStringLiteral("Documents By \"Custom\" Log"), kPairs));
  ASSERT_TRUE(read.wellFormed);
  EXPECT_EQ(read.root, "DMQuery");
  EXPECT_EQ(read.rootName, "Documents By \"Custom\" Log");
  EXPECT_EQ(read.elements, QStringList(4, QStringLiteral("Parameter")));
  EXPECT_EQ(read.pairs, kPairs);
  // No values: the query alone.
  const ReadBack bare = Read(vyCreateXMLString::WriteXMLForDMQuery(QStringLiteral("All"), {}));
  EXPECT_TRUE(bare.wellFormed);
  EXPECT_EQ(bare.rootName, "All");
  EXPECT_TRUE(bare.pairs.empty());
}

}  // namespace
