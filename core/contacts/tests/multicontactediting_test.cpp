// Keys, typing, the mouse and the check of a multi-contact field, on its
// text and selection.

#include "core/contacts/multicontactediting.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Arrow = qzMultiContactEditing::Arrow;

// "Ann; xy Bob; ": contacts [0,4) and [8,12), unresolved "xy".
qzMultiContactEditing Field(int maximumLength = 100) {
  // AppendContact writes name, separator and a space, so the text is 13 characters: "Ann; " fills
  // 0 to 4, "xy " 5 to 7, "Bob; " 8 to 12. The positions in the tests count on this.
  qzMultiContactEditing field(maximumLength);
  field.Text().AppendContact("C1", "Ann");
  field.Text().Insert(field.Text().Length(), "xy ");
  field.Text().AppendContact("C2", "Bob");
  return field;
}

TEST(MultiContactEditing, ArrowsSelectAContactWholeAndCtrlArrowsDoNothing) {
  struct Case {
    const char* name;
    qzTextRange before;
    Arrow arrow;
    bool control;
    // False leaves the move to the ordinary edit handling, so the selection must come back
    // unchanged.
    bool handled;
    qzTextRange after;
  };
  // Left looks at the character before the caret, or the first one at position 0; Right looks at
  // the character at caret + 1, which is why 7 already selects the contact at 8. A selection
  // collapses before Ctrl is considered, as the last case shows.
  const Case cases[] = {
      {"left into a contact", {4, 4}, Arrow::Left, false, true, {0, 4}},
      {"right into a contact", {7, 7}, Arrow::Right, false, true, {8, 12}},
      {"left in unresolved text moves as usual", {7, 7}, Arrow::Left, false, false, {7, 7}},
      {"left at the start tests the first character", {0, 0}, Arrow::Left, false, true, {0, 4}},
      {"ctrl+left is swallowed", {7, 7}, Arrow::Left, true, true, {7, 7}},
      {"ctrl+right is swallowed", {4, 4}, Arrow::Right, true, true, {4, 4}},
      {"left collapses a selection to its start", {8, 12}, Arrow::Left, false, true, {8, 8}},
      {"right collapses a selection to its end", {0, 4}, Arrow::Right, true, true, {4, 4}},
  };
  for (const Case& c : cases) {
    qzMultiContactEditing field = Field();
    field.SetSelection(c.before);
    EXPECT_EQ(field.OnArrow(c.arrow, c.control), c.handled) << c.name;
    EXPECT_EQ(field.Selection(), c.after) << c.name;
  }
}

TEST(MultiContactEditing, BackspaceAfterTheSeparatorRemovesTheWholeContact) {
  qzMultiContactEditing field = Field();
  field.SetSelection({4, 4});
  // The character before 4 is Ann's separator, so [0,4) goes and the space after it stays; Bob
  // moves from [8,12) to [4,8).
  ASSERT_TRUE(field.Erase(false));
  EXPECT_EQ(field.Text().Text(), " xy Bob; ");
  EXPECT_EQ(field.Caret(), 0);
  ASSERT_EQ(field.Text().Segments().size(), 1u);
  EXPECT_EQ(field.Text().Segments()[0].range, (qzTextRange{4, 8}));

  field.SetSelection({3, 3});  // after "xy"
  ASSERT_TRUE(field.Erase(false));
  EXPECT_EQ(field.Text().Text(), " x Bob; ");
  field.SetSelection({3, 3});
  ASSERT_TRUE(field.Erase(true));  // Delete before "Bob;"
  EXPECT_EQ(field.Text().Text(), " x  ");
  field.SetSelection({4, 4});
  EXPECT_FALSE(field.Erase(true));
}

TEST(MultiContactEditing, TypingGoesInAtTheCaretUntilTheFieldIsFull) {
  qzMultiContactEditing field = Field(15);  // 13 characters
  field.SetSelection({7, 7});
  // 13 + 2 reaches the limit of 15, so the third character is refused; Bob has moved by 2.
  EXPECT_TRUE(field.Type(u'.'));
  EXPECT_TRUE(field.Type(u'z'));
  EXPECT_FALSE(field.Type(u'q'));
  EXPECT_EQ(field.Text().Text(), "Ann; xy.z Bob; ");
  EXPECT_EQ(field.Text().Segments()[1].range, (qzTextRange{10, 14}));
  field.SetSelection({5, 9});
  // Replacing counts the removed characters as room: 15 - 4 + 1 = 12, which leaves the 3 that the
  // paste below is measured by. A paste that is too long is refused whole, not cut.
  EXPECT_TRUE(field.Type(u'w'));  // replaces the selection even when full
  EXPECT_EQ(field.Text().Text(), "Ann; w Bob; ");
  EXPECT_FALSE(field.PasteText("abcd"));  // 3 characters of room
  EXPECT_TRUE(field.PasteText("abc"));
  EXPECT_EQ(field.Text().Text(), "Ann; wabc Bob; ");
}

TEST(MultiContactEditing, AMouseSelectionGrowsToWholeContacts) {
  qzMultiContactEditing field = Field();
  field.OnMouseDown();
  EXPECT_TRUE(field.MouseDown());
  // The selection a drag would leave. Its start lies inside Ann and is pulled back to 0; its end
  // is in unresolved text and stays.
  field.SetSelection({2, 6});
  field.OnMouseUp();
  EXPECT_FALSE(field.MouseDown());
  EXPECT_EQ(field.Selection(), (qzTextRange{0, 6}));
  field.SetSelection({5, 7});
  field.OnMouseUp();
  EXPECT_EQ(field.Selection(), (qzTextRange{5, 7}));
}

TEST(MultiContactEditing, TheCheckResolvesWordsOrSelectsTheFirstThatIsNoContact) {
  // An empty name in the find result keeps the word as typed, as "carl" shows.
  const std::map<QString, qzMultiContactEditing::Found> book{{"xy", {"C3", "Xavier Young"}},
                                                              {"carl", {"C4", ""}}};
  const auto find = [&](const QString& word) -> std::optional<qzMultiContactEditing::Found> {
    const auto it = book.find(word);
    if (it == book.end()) return std::nullopt;
    return it->second;
  };
  qzMultiContactEditing field = Field();
  field.Text().Insert(field.Text().Length(), "nobody ");
  const auto failed = field.Check(find);
  EXPECT_FALSE(failed.valid);
  EXPECT_TRUE(failed.message.isEmpty());
  EXPECT_EQ(field.Text().Text(), "Ann; Xavier Young; Bob; nobody ");
  // The resolved "xy" grows from 2 characters to the 13 of "Xavier Young;", so "nobody" shifts
  // from 13 to 24, and it is left selected, ready for retyping.
  EXPECT_EQ(field.Selection(), (qzTextRange{24, 30}));

  field.Erase(false);
  for (QChar c : QString("carl")) field.Type(c);
  const auto passed = field.Check(find);
  EXPECT_TRUE(passed.valid);
  EXPECT_EQ(field.Text().Text(), "Ann; Xavier Young; Bob; carl; ");
  EXPECT_EQ(field.Text().Segments().size(), 4u);
  EXPECT_EQ(field.Caret(), field.Text().Length());
}

TEST(MultiContactEditing, TheCheckRefusesAnOverLongTextWithTheLimitInItsMessage) {
  qzMultiContactEditing field(10);
  field.Text().AppendContact("C1", "Ann");
  field.Text().AppendContact("C2", "Bobby");  // "Ann; Bobby; " is 12
  const auto result = field.Check([](const QString&) { return std::nullopt; });
  EXPECT_FALSE(result.valid);
  EXPECT_EQ(result.message, "Too many characters. A maximum of 10 characters is allowed.");
  // The limit 10 falls on the separator of "Bobby;" in [5,11), so the overflow starts at 5, not at
  // 10, and runs to the end of the text.
  EXPECT_EQ(result.failed, (qzTextRange{5, 12}));
  EXPECT_EQ(field.Selection(), result.failed);
}

}  // namespace
