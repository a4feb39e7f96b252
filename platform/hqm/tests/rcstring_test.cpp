/*
 * Exercises messages built from string ids in a module: placeholders between # marks take values
 * in order, terminology codes become words, and the text splits into a title and a body. Most
 * tests look texts up by id through hqmRCString, while a few pass text straight to the free
 * functions. Tests that display a message mostly install a RecordingSink for a scope, so the
 * message is recorded and the answer comes from a script instead of a person. The closing tests
 * cover modules and ids without text, and how long a message keeps its module loaded.
 */
#include "hqm/rcstring.h"
#include "hqm/terminology.h"

#include "recordingsink.h"
#include "win/module.h"

#include <gtest/gtest.h>

namespace {

// Expected texts below repeat what this module's string table holds, so a change to the table
// needs the same change here. The bare name also goes to LoadLibraryA, so the module must be where
// the loader finds it.
constexpr const char* kModule = "vyhqm_testmodule";
// Appears in place of a placeholder that got no value, so that a forgotten value shows up in the
// text.
const QString kNotSet = QStringLiteral("!#REPLACEMENT_NOT_SET#!");

TEST(RCStringTest, PlaceholdersTakeTheValuesInOrder) {
  const QString expected =
      "The Corvell files are being used by Move Jobs.\n\nPlease wait until Move Jobs is finished before "
      "attempting to start another session of Move Jobs.   (QZ0404)";

  // Text 404 has three placeholders, and each one uses up a value of its own. That is why "Move
  // Jobs" is added twice.
  hqmRCString added(kModule);
  added.AddString(404);
  added.AddReplacement("Move Jobs");
  added.AddReplacement("Move Jobs");
  added.AddReplacement("another session of Move Jobs");
  EXPECT_EQ(added.Get(), expected);

  hqmRCString set(kModule);
  set.Set(404, "Move Jobs", "Move Jobs", "another session of Move Jobs");
  EXPECT_EQ(set.Get(), expected);

  // Get with an id needs no AddString or Set before it and must build the same text as the two
  // longer ways.
  hqmRCString got(kModule);
  EXPECT_EQ(got.Get(404, "Move Jobs", "Move Jobs", "another session of Move Jobs"), expected);
  EXPECT_EQ(got.Get(404, "", "", ""),
            "The Corvell files are being used by .\n\nPlease wait until  is finished before attempting to start .   "
            "(QZ0404)");
}

TEST(RCStringTest, PlaceholdersWithoutAValueSaySo) {
  // One value for three placeholders: the first is filled, and the second and third show the
  // marker.
  hqmRCString message(kModule);
  message.AddString(404);
  message.AddReplacement("Move Jobs");
  EXPECT_EQ(message.Get(), "The Corvell files are being used by Move Jobs.\n\nPlease wait until " + kNotSet +
                               " is finished before attempting to start " + kNotSet + ".   (QZ0404)");
  // Get with an id starts a new message. The "Move Jobs" added for 404 is dropped, or it would
  // fill the placeholder of 602 here.
  EXPECT_EQ(message.Get(602), "Cancel Changes\n\nDo you want to cancel the changes\nyou made to " + kNotSet +
                                  "?   (QZ0602)");

  // At most eight values: the ninth placeholder has none.
  hqmRCString nine(kModule);
  nine.AddString(2001);
  // Values v1 to v9 are offered, but v9 is not kept, so the ninth placeholder ends as the marker
  // and not as "v9".
  for (int i = 1; i <= 9; ++i) nine.AddReplacement(QString("v%1").arg(i));
  EXPECT_EQ(nine.Body(), "v1,v2,v3,v4,v5,v6,v7,v8," + kNotSet);
}

TEST(RCStringTest, OnlyWellFormedPlaceholdersAreFilled) {
  hqmRCString message(kModule);
  // "#second line" ends at a line break, so it is no placeholder.
  EXPECT_EQ(message.Get(2002, "one", "two"), "No Empty Line\nA one line and #second line\ntwo");
  // "%s" fields and a lone "#" stay as written; the codes are replaced.
  EXPECT_EQ(message.Get(1939),
            "Contract Is Closed\n\nThe contract %sopen until %suntil. Use # to mark 100% of the categories.   (QZ1939)");

  // In "#a##b#" the middle pair closes one placeholder and opens the next, giving "xy", while "##"
  // alone has no name between its marks and stays. A name may hold spaces or be just one, so "100#
  // #" becomes "100x". A line break inside the marks rules a placeholder out.
  struct Case {
    const char* text;
    QStringList values;
    const char* expected;
  } const cases[] = {
      {"##", {"x"}, "##"},
      {"a #b# c", {"x"}, "a x c"},
      {"#a##b#", {"x", "y"}, "xy"},
      {"#log name# and #I/O Status#", {"x", "y"}, "x and y"},
      {"#a\r\nb#", {"x"}, "#a\r\nb#"},
      {"100# #", {"x"}, "100x"},
      {"no placeholders", {"x"}, "no placeholders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hqmFillPlaceholders(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.expected));
  }
}

TEST(RCStringTest, TerminologyCodesAreReplacedInTextsAndValues) {
  hqmRCString message(kModule);
  EXPECT_EQ(message.Get(407), "Move Jobs");
  EXPECT_EQ(message.Get(8043), "Job not found.");
  // A code that arrives inside a value is replaced too: "<650>" comes out as "change event". The
  // codes must therefore be resolved in the values as well as in the stored text.
  EXPECT_EQ(message.Get(643, "C-1", "<650>"),
            "Contract Item is Not Linked\n\nContract item C-1 must be linked to the job on this change event before you "
            "can enter it here.    (QZ0643)");

  // The stored text of 407 carries a code for term 16, not the word itself. The message was
  // created before the new terms took effect, yet it follows them, because the codes are resolved
  // when the text is asked for.
  hqmTerminology terms = hqmTerminology::Default();
  terms.SetTerm(16, "project", "projects");
  hqmScopedTerminology scope(terms);
  EXPECT_EQ(message.Get(407), "Move Projects");
}

TEST(RCStringTest, SeveralIdsMakeOneMessage) {
  hqmRCString message(kModule);
  // The texts are joined by an empty line in the order they were added, and Ids keeps that same
  // order.
  message.AddString(407);
  message.AddString(8043);
  EXPECT_EQ(message.Get(), "Move Jobs\n\nJob not found.");
  EXPECT_EQ(message.Ids(), (QList<UINT>{407, 8043}));
  // Set discards the ids gathered so far, where AddString would have appended a third text.
  message.Set(407);
  EXPECT_EQ(message.Get(), "Move Jobs");
}

TEST(RCStringTest, TitleAndBodySplitAtTheFirstEmptyLine) {
  // Texts 2002 and 407 have no empty line, so their title is empty and the whole text is the body.
  // The empty line itself belongs to neither part, while single line breaks within the body are
  // kept.
  struct Case {
    UINT id;
    const char* title;
    const char* body;
  } const cases[] = {
      {404, "The Corvell files are being used by Move Jobs.",
       "Please wait until Move Jobs is finished before attempting to start Move Jobs.   (QZ0404)"},
      {401, "Cannot Add New Job",
       "Job Move Jobs does not exist. You do not have security to add it. If it needs to be added, a user who has "
       "security to set up a job must add it.   (QZ0401)"},
      {1817, "Duplicate Drawing Entered", "Drawing Move Jobs already exists.  (QZ1817)"},
      {2000, "Job Does Not Use Corvell Change Management System",
       "The job that you entered does not use the Corvell change management system.\r\nClick [OK]. (QZ2000)"},
      {602, "Cancel Changes", "Do you want to cancel the changes\nyou made to Move Jobs?   (QZ0602)"},
      {2002, "", "No Empty Line\nA Move Jobs line and #second line\nMove Jobs"},
      {407, "", "Move Jobs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hqmRCString message(kModule);
    // Three values go to every id, though some texts have fewer placeholders. Values left over are
    // ignored, as for 407, which has none.
    message.Set(c.id, "Move Jobs", "Move Jobs", "Move Jobs");
    EXPECT_EQ(message.Title(), QString::fromUtf8(c.title));
    EXPECT_EQ(message.Body(), QString::fromUtf8(c.body));
  }

  // The earliest empty line counts, whatever its form.
  const hqmMessageParts parts = hqmSplitMessage("A\n \nB\n\nC");
  // A line holding only a space counts as empty, so the split comes after "A". The later empty
  // line stays in the body.
  EXPECT_EQ(parts.title, "A");
  EXPECT_EQ(parts.body, "B\n\nC");
  // Carriage returns around the empty line must not be left at the end of the title or the start
  // of the body.
  EXPECT_EQ(hqmSplitMessage("A\r\n\r\nB").title, "A");
  EXPECT_EQ(hqmSplitMessage("A\r\n\r\nB").body, "B");
}

TEST(RCStringTest, DisplayHandsTheMessageToTheSinkAndAnswers) {
  RecordingSink sink;
  hqmScopedMessageSink scope(sink);
  struct Case {
    UINT style;
    int answer;
  } const cases[] = {
      {hqmStyleProgramLock, hqmAnswerOK}, {hqmStyleError, hqmAnswerOK},          {hqmStyleOK, hqmAnswerOK},
      {hqmStyleYesNo, hqmAnswerYes},      {hqmStyleYesNo, hqmAnswerNo},          {hqmStyleOKCancel, hqmAnswerCancel},
      {hqmStyleYesNoCancel, hqmAnswerNo}, {hqmStyleYesNoCancel, hqmAnswerCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    hqmRCString message(kModule);
    message.Set(602, "Change Event CE-1");
    // One scripted answer per case, used up by one Display. Answers that differ from the style's
    // default, such as Yes for hqmStyleYesNo, show that the sink's answer is the one returned.
    sink.answers = {c.answer};
    EXPECT_EQ(message.Display(c.style), c.answer);
    const hqmMessage& shown = sink.messages.last();
    EXPECT_EQ(shown.module, kModule);
    EXPECT_EQ(shown.ids, QList<UINT>{602});
    EXPECT_EQ(shown.style, c.style);
    EXPECT_EQ(shown.title, "Cancel Changes");
    EXPECT_EQ(shown.body, "Do you want to cancel the changes\nyou made to Change Event CE-1?   (QZ0602)");
    // The sink gets the whole text next to its two parts, and here the parts joined by an empty
    // line give it back.
    EXPECT_EQ(shown.text, shown.title + "\n\n" + shown.body);
    EXPECT_EQ(shown.majorHelpId, 0);
    EXPECT_EQ(shown.minorHelpId, 0);
  }
  // Holds only if each Display reached the sink exactly once.
  EXPECT_EQ(sink.messages.size(), qsizetype(std::size(cases)));
}

TEST(RCStringTest, HelpIdsTravelWithTheMessage) {
  RecordingSink sink;
  hqmScopedMessageSink scope(sink);
  hqmRCString message(kModule);
  message.AddString(602);
  message.SetMajorHelpId(605);
  message.SetMinorHelpId(602);
  // With no answers scripted the sink gives the style's default. Only the recorded message matters
  // in this test.
  message.Display(hqmStyleYesNo);
  EXPECT_EQ(sink.messages.last().majorHelpId, 605);
  EXPECT_EQ(sink.messages.last().minorHelpId, 602);

  // Zeros keep the ids set before; other values replace them.
  message.DisplayWithHelp(hqmStyleYesNo, 0, 0);
  EXPECT_EQ(sink.messages.last().majorHelpId, 605);
  EXPECT_EQ(sink.messages.last().minorHelpId, 602);
  // The major id is given the value it already had, so the change shows in the minor id, from 602
  // to 642.
  message.DisplayWithHelp(hqmStyleError, 605, 642);
  EXPECT_EQ(sink.messages.last().majorHelpId, 605);
  EXPECT_EQ(sink.messages.last().minorHelpId, 642);
  EXPECT_EQ(sink.messages.last().style, hqmStyleError);
}

// No sink is installed in this test. The default declines where the style lets it: Cancel if there
// is a Cancel, otherwise No for a yes/no question. The remaining styles, and style 0, answer OK.
TEST(RCStringTest, WithoutSinkOrDisplayTheStylesDefaultAnswers) {
  // Offscreen: no box can be shown, so the message goes to stderr.
  struct Case {
    UINT style;
    int answer;
  } const cases[] = {
      {hqmStyleProgramLock, hqmAnswerOK}, {hqmStyleError, hqmAnswerOK},        {hqmStyleOK, hqmAnswerOK},
      {hqmStyleYesNo, hqmAnswerNo},       {hqmStyleOKCancel, hqmAnswerCancel}, {hqmStyleYesNoCancel, hqmAnswerCancel},
      {0, hqmAnswerOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    hqmRCString message(kModule);
    message.AddString(404);
    EXPECT_EQ(message.Display(c.style), c.answer);
    EXPECT_EQ(hqmDefaultAnswer(c.style), c.answer);
  }
}

// The text and title are given ready-made, in that order, so the recorded message names no module
// and no ids. The scripted Yes differs from the default No, which shows that it came from the
// sink.
TEST(RCStringTest, MessageBoxTextGoesThroughTheSameSink) {
  RecordingSink sink;
  sink.answers = {hqmAnswerYes};
  hqmScopedMessageSink scope(sink);
  EXPECT_EQ(hqmMessageBox("Contact Smith does not exist.", "Corvell", hqmStyleYesNo), hqmAnswerYes);
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_EQ(sink.messages[0].title, "Corvell");
  EXPECT_EQ(sink.messages[0].body, "Contact Smith does not exist.");
  EXPECT_TRUE(sink.messages[0].module.isEmpty());
  EXPECT_TRUE(sink.messages[0].ids.isEmpty());
}

TEST(RCStringTest, ScopedSinksNest) {
  RecordingSink outer;
  RecordingSink inner;
  hqmScopedMessageSink outerScope(outer);
  {
    // The newest sink takes the messages until its scope ends, and then the one before it is back.
    // So "one" reaches only the inner sink and "two" only the outer one.
    hqmScopedMessageSink innerScope(inner);
    hqmMessageBox("one", "", hqmStyleOK);
  }
  hqmMessageBox("two", "", hqmStyleOK);
  ASSERT_EQ(inner.messages.size(), 1);
  ASSERT_EQ(outer.messages.size(), 1);
  EXPECT_EQ(inner.messages[0].body, "one");
  EXPECT_EQ(outer.messages[0].body, "two");
}

TEST(RCStringTest, MissingModuleOrIdGivesAnEmptyMessage) {
  // Installed to show that it is not called: a message without text answers with its style's
  // default and is not shown, so the list must still be empty at the end.
  RecordingSink sink;
  hqmScopedMessageSink scope(sink);

  hqmRCString missing("vyhqm_no_such_module");
  EXPECT_EQ(missing.Module(), nullptr);
  EXPECT_EQ(missing.Get(404, "a", "b", "c"), "");
  EXPECT_EQ(missing.Title(), "");
  EXPECT_EQ(missing.Body(), "");
  EXPECT_EQ(missing.Display(hqmStyleYesNo), hqmAnswerNo);
  EXPECT_EQ(missing.DisplayWithHelp(hqmStyleOK, 605, 404), hqmAnswerOK);

  hqmRCString noText(kModule);
  // Here the module does load, and it is the id that has no text. The outcome is the same as for a
  // missing module.
  EXPECT_NE(noText.Module(), nullptr);
  EXPECT_EQ(noText.Get(9999), "");
  EXPECT_EQ(noText.Display(hqmStyleYesNoCancel), hqmAnswerCancel);

  hqmRCString nothingAdded(kModule);
  EXPECT_EQ(nothingAdded.Get(), "");

  hqmRCString unnamed("");
  EXPECT_EQ(unnamed.Get(404), "");

  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(RCStringTest, TheModuleIsHeldWhileTheMessageLives) {
  // The test needs the module unloaded at the start. A reference still held from an earlier test
  // would make the checks for a null handle meaningless, so it stops here.
  ASSERT_EQ(GetModuleHandleA(kModule), nullptr);
  {
    hqmRCString message(kModule);
    EXPECT_NE(GetModuleHandleA(kModule), nullptr);
    EXPECT_EQ(message.Module(), GetModuleHandleA(kModule));
  }
  // The message's destructor gave back the reference its constructor took, and as that was the
  // last one, the module is unloaded.
  EXPECT_EQ(GetModuleHandleA(kModule), nullptr);

  // A module loaded by someone else stays theirs.
  HMODULE held = LoadLibraryA(kModule);
  ASSERT_NE(held, nullptr);
  { hqmRCString message(kModule); }
  // Loads are counted: the message released only its own reference, so the one taken by the test
  // keeps the module in place until FreeLibrary.
  EXPECT_EQ(GetModuleHandleA(kModule), held);
  EXPECT_TRUE(FreeLibrary(held));
}

}  // namespace
