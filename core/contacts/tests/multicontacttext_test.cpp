// The text of a multi-contact field: stored contacts XML to text and back,
// edits that keep the contacts on their names, resolving words, the copy
// and paste form with its unresolved stretches.

#include "core/contacts/multicontacttext.h"
#include "core/contacts/xmldocuments.h"

#include <gtest/gtest.h>

namespace {

// Builds stored XML through the document class, so the tests need no escaping by hand. The
// optional is dereferenced unchecked: the names must hold only characters XML allows.
QString Xml(std::initializer_list<std::pair<QString, QString>> contacts) {
  CContactsXML xml;
  xml.LoadXML({});
  for (const auto& [id, name] : contacts) xml.AddContact(id, name);
  return *xml.GetXML();
}

std::vector<std::pair<QString, QString>> ContactsOf(const QString& text) {
  CContactsXML xml;
  EXPECT_TRUE(xml.LoadXML(text));
  std::vector<std::pair<QString, QString>> contacts;
  QString id, name;
  for (int i = 0; xml.GetContact(i, &id, &name); ++i) contacts.emplace_back(id, name);
  return contacts;
}

using ContactPairs = std::vector<std::pair<QString, QString>>;

// "Ann Lee; Bob & <Ray>; ", 22 characters with contacts at [0,8) and [9,21); the & and < have to
// be escaped in the XML and come back unharmed.
qzMultiContactText TwoContacts() {
  qzMultiContactText text;
  text.FromContactsXML(Xml({{"C1", "Ann Lee"}, {"C2", "Bob & <Ray>"}}));
  return text;
}

QString Stored(const qzMultiContactText& text) {
  QString xml;
  EXPECT_TRUE(text.ToContactsXML(&xml));
  return xml;
}

TEST(MultiContactText, StoredNamesCarryNoSeparatorAndReadBackAsTheSameText) {
  qzMultiContactText text = TwoContacts();
  EXPECT_EQ(text.Text(), "Ann Lee; Bob & <Ray>; ");
  ASSERT_EQ(text.Segments().size(), 2u);
  EXPECT_EQ(text.Segments()[1].range, (qzTextRange{9, 21}));
  EXPECT_EQ(text.Segments()[1].text, "Bob & <Ray>;");

  // The separator belongs to a segment's range and text but is dropped when stored; storing the
  // re-read text must give the identical XML, or a field would change by being opened and saved.
  const QString stored = Stored(text);
  EXPECT_EQ(ContactsOf(stored), (ContactPairs{{"C1", "Ann Lee"}, {"C2", "Bob & <Ray>"}}));
  qzMultiContactText again;
  again.FromContactsXML(stored);
  EXPECT_EQ(again.Text(), text.Text());
  EXPECT_EQ(Stored(again), stored);
}

TEST(MultiContactText, ValuesThatAreNoContactsGiveAnEmptyText) {
  // No text at all, text that does not parse, a wrong root, and the right root without a list.
  for (const QString& value : {QString(), QString("not xml"), QString("<Other><ContactList><Contact Id='1' Name='x'/>"
                                                                         "</ContactList></Other>"),
                               QString("<Contacts/>")}) {
    // Starting from a filled text shows that a refused value also clears what was there.
    qzMultiContactText text = TwoContacts();
    text.FromContactsXML(value);
    EXPECT_TRUE(text.Text().isEmpty()) << value.toStdString();
    EXPECT_TRUE(text.Segments().empty());
    EXPECT_EQ(ContactsOf(Stored(text)), ContactPairs{});
  }
}

TEST(MultiContactText, UnresolvedTextIsNotStored) {
  qzMultiContactText text = TwoContacts();
  // Position 9 is exactly where the second contact starts; an insertion there pushes it along by 8
  // instead of cutting it.
  text.Insert(9, "someone ");
  EXPECT_EQ(text.Text(), "Ann Lee; someone Bob & <Ray>; ");
  EXPECT_EQ(ContactsOf(Stored(text)), (ContactPairs{{"C1", "Ann Lee"}, {"C2", "Bob & <Ray>"}}));
}

TEST(MultiContactText, BackspaceAndDeleteTakeWholeContactsAndSingleCharactersElsewhere) {
  struct Case {
    const char* name;
    bool backspace;
    int caret;
    qzTextRange removed;
  };
  // "Ann Lee; xy Bob; " with segments [0,8) and [12,16).
  const Case cases[] = {
      {"backspace right after the separator", true, 8, {0, 8}},
      {"backspace inside a name", true, 3, {0, 8}},
      {"backspace in unresolved text", true, 11, {10, 11}},
      {"backspace at the start", true, 0, {0, 0}},
      {"delete before a name", false, 12, {12, 16}},
      {"delete in unresolved text", false, 9, {9, 10}},
      {"delete at the end", false, 17, {17, 17}},
  };
  for (const Case& c : cases) {
    qzMultiContactText text;
    text.AppendContact("C1", "Ann Lee");
    text.Insert(text.Length(), "xy ");
    text.AppendContact("C2", "Bob");
    ASSERT_EQ(text.Text(), "Ann Lee; xy Bob; ");
    // Backspace judges by the character before the caret, Delete by the one after it: position 12
    // is the first character of [12,16), and at 0 or 17 there is none, which gives an empty range
    // at the caret.
    const qzTextRange range = c.backspace ? text.BackspaceRange(c.caret) : text.DeleteRange(c.caret);
    EXPECT_EQ(range, c.removed) << c.name;
  }
}

TEST(MultiContactText, EditsMoveTheContactsAfterThemAndDropTheOnesTheyCut) {
  qzMultiContactText text = TwoContacts();
  text.Remove({0, 8});
  EXPECT_EQ(text.Text(), " Bob & <Ray>; ");
  ASSERT_EQ(text.Segments().size(), 1u);
  EXPECT_EQ(text.Segments()[0].range, (qzTextRange{1, 13}));

  text.Insert(0, "Zed");
  EXPECT_EQ(text.Segments()[0].range, (qzTextRange{4, 16}));
  text.Insert(6, "x");  // inside "Bob": no longer a name
  EXPECT_TRUE(text.Segments().empty());
  EXPECT_EQ(text.Text(), "Zed Boxb & <Ray>; ");

  qzMultiContactText cut = TwoContacts();
  // Both contacts lose characters, so both stop being contacts, while what is left of their names
  // stays as plain text.
  cut.Remove({5, 12});  // into the end of one contact and the start of the next
  EXPECT_TRUE(cut.Segments().empty());
  EXPECT_EQ(cut.Text(), "Ann L & <Ray>; ");
}

TEST(MultiContactText, WordsAreTheUnresolvedStretchesWithoutSurroundingSpaces) {
  qzMultiContactText text;
  // Two names typed in one stretch count as a single word, because inner spaces do not split it.
  text.Insert(0, "  carl jones ");
  text.AppendContact("C1", "Ann");
  text.Insert(text.Length(), " dan");
  // "  carl jones Ann;  dan"
  EXPECT_EQ(text.WordAt(5), (qzTextRange{2, 12}));
  EXPECT_EQ(text.WordAt(text.Length()), (qzTextRange{19, 22}));
  EXPECT_EQ(text.WordAt(14), (qzTextRange{14, 14}));  // inside the contact
  EXPECT_EQ(text.NextWord(0), (qzTextRange{2, 12}));
  EXPECT_EQ(text.NextWord(12), (qzTextRange{19, 22}));
  EXPECT_EQ(text.NextWord(22), (qzTextRange{22, 22}));
}

TEST(MultiContactText, ResolvingAWordWritesTheNameSeparatorAndOneSpace) {
  qzMultiContactText text;
  text.Insert(0, "ann  bob;   ");
  // The two spaces after the word already separate it, so none is added; the returned end, 8, is
  // just past the separator, where the search for the next word goes on.
  int end = text.ResolveWord({0, 3}, "C1", "Ann Lee");
  EXPECT_EQ(text.Text(), "Ann Lee;  bob;   ");
  EXPECT_EQ(end, 8);
  const qzTextRange bob = text.NextWord(end);
  EXPECT_EQ(bob, (qzTextRange{10, 14}));
  // The range covers the typed ";" too, yet only one separator remains and the stored name is
  // "bob".
  end = text.ResolveWord(bob, "C2", "");  // the name as typed
  text.NormaliseSpacing();
  EXPECT_EQ(text.Text(), "Ann Lee; bob; ");
  EXPECT_EQ(ContactsOf(Stored(text)), (ContactPairs{{"C1", "Ann Lee"}, {"C2", "bob"}}));

  qzMultiContactText tight;
  tight.Insert(0, "x");
  tight.ResolveWord({0, 1}, "C3", "Xavier");
  EXPECT_EQ(tight.Text(), "Xavier; ");
}

TEST(MultiContactText, TheOverflowStartsAtTheLimitOrAtTheContactItCuts) {
  qzMultiContactText text = TwoContacts();  // 22 characters, second contact [9, 21)
  EXPECT_TRUE(text.OverflowRange(22).IsEmpty());
  // Position 21 is the space after the last contact, in no segment, so the range starts right at
  // the limit; 12 lies inside [9,21), so there the whole contact counts as overflow.
  EXPECT_EQ(text.OverflowRange(21), (qzTextRange{21, 22}));
  EXPECT_EQ(text.OverflowRange(12), (qzTextRange{9, 22}));
  EXPECT_EQ(text.WidenToSegments({2, 10}), (qzTextRange{0, 21}));
}

TEST(MultiContactText, CopiedUnresolvedTextPastesBackAsUnresolvedText) {
  qzMultiContactText text;
  text.AppendContact("C1", "Ann");
  text.Insert(text.Length(), " walt ");
  text.AppendContact("C2", "Bob");
  // "Ann;  walt Bob; "
  const QString copied = text.SelectionXML({0, text.Length()});
  // Unlike the stored form, the copied names keep their separators, and a word travels under a
  // marker id with its spaces trimmed.
  EXPECT_EQ(ContactsOf(copied), (ContactPairs{{"C1", "Ann;"}, {"#unresolved#", "walt"}, {"C2", "Bob;"}}));

  const auto known = [](const QString& id) { return id == "C1" || id == "C2"; };
  qzMultiContactText pasted;
  pasted.Insert(0, "zz");
  // The selected "zz" is replaced; 15 is the length of three pieces of five characters and the
  // caret position after them.
  EXPECT_EQ(pasted.PasteContacts({0, 2}, copied, 100, known), 15);
  EXPECT_EQ(pasted.Text(), "Ann; walt Bob; ");
  ASSERT_EQ(pasted.Segments().size(), 2u);
  EXPECT_EQ(pasted.Segments()[1].range, (qzTextRange{10, 14}));
  EXPECT_EQ(ContactsOf(Stored(pasted)), (ContactPairs{{"C1", "Ann"}, {"C2", "Bob"}}));
}

TEST(MultiContactText, PastedIdsTheAddressBookDoesNotKnowStayUnresolved) {
  qzMultiContactText text;
  const QString forged = Xml({{"FORGED", "Mallory;"}});
  // The id has to pass the known check to make a contact; failing it, the name still goes in as 9
  // characters of text.
  EXPECT_EQ(text.PasteContacts({0, 0}, forged, 50, [](const QString&) { return false; }), 9);
  EXPECT_EQ(text.Text(), "Mallory; ");
  EXPECT_TRUE(text.Segments().empty());
}

TEST(MultiContactText, PasteStopsAtTheRoomAndPastesNothingWhenTheFirstNameDoesNotFit) {
  const auto known = [](const QString&) { return true; };
  const QString copied = Xml({{"C1", "Ann;"}, {"C2", "Bobby;"}});
  qzMultiContactText text;
  text.Insert(0, "keep");
  // "Ann; " needs 5 characters and the room is 4; the selection must not be removed before that is
  // known, or "keep" would be lost.
  EXPECT_EQ(text.PasteContacts({0, 4}, copied, 4, known), -1);
  EXPECT_EQ(text.Text(), "keep");

  EXPECT_EQ(text.PasteContacts({0, 4}, copied, 10, known), 5);  // "Ann; " leaves 5, too few for "Bobby;"
  EXPECT_EQ(text.Text(), "Ann; ");
  EXPECT_EQ(text.PasteContacts({0, 0}, "garbage", 10, known), -1);
}

}  // namespace
