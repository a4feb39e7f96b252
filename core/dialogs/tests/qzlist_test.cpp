// The attachment link list: its text form keeps links and extra data apart
// (even when they hold the separators), null means empty, comparison keeps
// case; and a document's notes and links go to the document file and back.

#include "core/dialogs/qzlist.h"
#include "otheruser.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vydm/bufferedfile.h"
#include "vydm/query.h"

#include <gtest/gtest.h>

using namespace qzdlgtest;

namespace {

// The tests' document table, as the attachment functions take a table.
constexpr auto kAttachmentsTable = static_cast<qzdTables>(kDocumentTable);

// Turns a list into plain pairs so that one vector comparison checks the count, the order and both
// texts of each item.
std::vector<std::pair<QString, QString>> Items(const qzList& list) {
  std::vector<std::pair<QString, QString>> items;
  for (short i = 0; i < list.GetCount(); ++i) items.emplace_back(list.GetItemLink(i), list.GetItemExtraData(i));
  return items;
}

TEST(AttachmentLinkList, TheTextFormGivesBackTheSameLinksAndExtraData) {
  const QString separators = QStringLiteral("odd\x01name\x02with\x03marks");
  // The third case holds one item with two empty texts: it has to come back as one item, not as an
  // empty list.
  const std::vector<std::vector<std::pair<QString, QString>>> cases = {
      {{"/plans/level1.pdf", "Level 1"}, {"/specs/section9.pdf", ""}},
      {{separators, separators}, {"", "extra only"}},
      {{"", ""}},
      {{"\x01", "\x02"}, {"\x03", ""}, {"last", "\x03\x01"}},
  };
  for (const auto& items : cases) {
    qzList list;
    for (const auto& [link, extra] : items) list.AppendItem(link, extra);
    // Each case goes three ways: through the text form, through SetVal from another value, and
    // through a stored file value.
    qzList read(list.Format());
    EXPECT_EQ(Items(read), items) << list.Format().toStdString();
    qzList byValue;
    // The cast picks the SetVal that takes any vyData, the way code without knowledge of the list
    // type would call it.
    ASSERT_TRUE(byValue.SetVal(static_cast<const vyData&>(list)));
    EXPECT_TRUE(byValue.Eq(list));
    vyioValue stored;
    list.Store(stored);
    qzList loaded;
    loaded.Load(stored);
    EXPECT_EQ(Items(loaded), items);
  }
}

TEST(AttachmentLinkList, EmptyIsNullAndComparisonKeepsCase) {
  qzList empty(QString{});
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_TRUE(empty.IsNull());
  EXPECT_EQ(empty.Format(), "");
  qzList one;
  one.AppendItem("a.pdf", "");
  EXPECT_FALSE(one.IsNull());
  qzList upper;
  upper.AppendItem("A.pdf", "");
  EXPECT_FALSE(one.Eq(upper));
  // Capitals sort first: 'A' is 65 and 'a' is 97, so "A.pdf" is less than "a.pdf".
  EXPECT_TRUE(upper.Lt(one));
  qzList copy;
  copy.AppendItem("stale", "x");
  // Copy writes into its argument: `copy` loses its stale item and becomes equal to `one`.
  one.Copy(copy);
  EXPECT_TRUE(copy.Eq(one));
  copy.SetItem(0, "b.pdf", "B");
  // The list has one item, so index 5 is past its end: the call changes nothing and does not grow
  // the list. Reading past the end gives an empty text.
  copy.SetItem(5, "ignored", "");
  EXPECT_EQ(Items(copy), (std::vector<std::pair<QString, QString>>{{"b.pdf", "B"}}));
  EXPECT_EQ(copy.GetItemLink(7), "");
}

TEST(AttachmentLinkList, ADocumentsNotesAndLinksGoToTheFileAndBack) {
  vyPath::SetDataFolder(vytest::MakeTestFolder("attachmentlinklist"));
  DeclareTestDocuments();
  {
    OtherDocumentUser writer;
    writer.Add("S-001");
  }
  vydmObjectManager objects;
  vydmQuery* query = objects.NewQuery("Documents");
  query->SetRoot(objects.Table("QZD", kDocumentTable), vyioFileSpec("QZD", 1, 1301), 0);
  query->Root()->AddColumn(new vydmTableColumnQueryColumn("DOCNUM", 1));
  vydmBufferedFileDataSource source(query, nullptr);
  // The attachment functions work on the source's current row, so it must stand on S-001 before
  // they are called.
  ASSERT_TRUE(source.MoveToTop());

  vyText notes("See the drawings.");
  qzList links;
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, \x011
  // would be read as one character.
  links.AppendItem("/plans/level\x01" "1.pdf", "Level 1");
  links.AppendItem("/specs/section9.pdf", "");
  ASSERT_EQ(WriteAttachments(&source, kAttachmentsTable, notes, links), vyioStatus::Success);

  vyText readNotes;
  qzList readLinks;
  // Reading has to replace what the list holds; a stale item left in front would fail the
  // comparison below.
  readLinks.AppendItem("stale", "");
  EXPECT_EQ(ReadAttachments(&source, kAttachmentsTable, readNotes, readLinks), vyioStatus::Success);
  EXPECT_EQ(readNotes.Format(), "See the drawings.");
  EXPECT_EQ(Items(readLinks), Items(links));
}

}  // namespace
