// The library's version entry, its event-log entries and its error box.

#include "core/suite/qzstartup.h"
#include "core/suite/qzversionentry.h"
#include "hqm/messagebox.h"
#include "platform/suite/tests/recordingsink.h"
#include "hqm/rcstring.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/registration.h"
#include "testsupport/testenv.h"
#include "win/eventlog.h"
#include "win/resources.h"

#include <QDir>
#include <QFile>
#include <cstring>

namespace {

using namespace suitetest;

// Each buffer goes in with its own size, and that size counts the terminating null. With 64 and 16
// bytes both texts fit and come back whole.
TEST(LibraryVersion, NamesTheLibraryAndItsVersionWithinTheCallersBuffers) {
  char name[64];
  char version[16];
  x_dll_version(name, sizeof name, version, sizeof version);
  EXPECT_STREQ(name, "Corvell General Functions");
  EXPECT_STREQ(version, "20.03.01");

  // Text too long for its buffer is cut and still terminated: 8 bytes hold the seven letters of
  // "Corvell" and the null, 3 bytes hold "20" and the null.
  char shortName[8];
  char shortVersion[3];
  x_dll_version(shortName, sizeof shortName, shortVersion, sizeof shortVersion);
  EXPECT_STREQ(shortName, "Corvell");
  EXPECT_STREQ(shortVersion, "20");

  // A size of zero or below leaves no room even for the terminator, so nothing at all may be
  // written.
  char untouched[4] = "abc";
  x_dll_version(untouched, 0, untouched, -5);
  EXPECT_STREQ(untouched, "abc");
  // A null buffer is passed over even when its size claims room. The check is simply that the call
  // returns.
  x_dll_version(nullptr, 10, nullptr, 10);
}

TEST(EventLog, AnEntryCarriesTheSuitesSourceAndTheCallersSourceAsAPrefix) {
  wchar_t message[] = L"The document contacts could not be updated.";
  EXPECT_EQ(0, LogEvent(message, QStringLiteral("Brackwater.ChangeManagement.CChangeOrder")));
  const auto entries = ReadEventLog();
  // An assert, because the lines below index entries[0].
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].source, "Brackwater");
  EXPECT_EQ(entries[0].type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(entries[0].category, 4);
  EXPECT_EQ(entries[0].eventId, 100u);
  EXPECT_EQ(entries[0].text,
            "Message Source: Brackwater.ChangeManagement.CChangeOrder\n\nThe document contacts could not be updated.");
}

TEST(EventLog, AnEntryThatCannotBeWrittenFails) {
  const QString blocked = QDir(vytest::MakeTestFolder(QStringLiteral("state"))).filePath(QStringLiteral("file"));
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The variable belongs to the whole process, so its value is kept here to be put back at the
  // end.
  const QByteArray stateFolder = qgetenv("VY_STATE_DIR");
  qputenv("VY_STATE_DIR", blocked.toUtf8());  // a file where the folder should be
  wchar_t message[] = L"lost";
  // An EXPECT and not an ASSERT: after a failure the test must still reach the line that restores
  // the variable.
  EXPECT_EQ(E_FAIL, LogEvent(message, QStringLiteral("test")));
  qputenv("VY_STATE_DIR", stateFolder);  // the tests after it log again
}

class ErrorBox : public SuiteTest {
 protected:
  // Shows one box and returns its text. The string with its replacement filled in makes the first
  // sentence, and the description found for hr follows it after two spaces.
  QString shownFor(long hr) {
    hqmRCString message("Fieldcore");
    message.AddString(13029);
    message.AddReplacement(QStringLiteral("QZ Settings."));
    DisplayErrorMessage(message, hr, hqmStyleOK);
    EXPECT_FALSE(sink.shown.empty());
    // back() on an empty list is undefined, so a box that never appeared yields an empty text and
    // the caller's comparison fails too.
    return sink.shown.empty() ? QString() : sink.shown.back().text;
  }

  RecordingSink sink;
  // Declared after sink, so it is destroyed first and never refers to a sink that is already gone.
  hqmScopedMessageSink scoped{sink};
};

TEST_F(ErrorBox, TheSuitesOwnHResultsGetTheSuitesDescription) {
  EXPECT_EQ(shownFor(static_cast<long>(static_cast<HRESULT>(0x80440330u))),
            "Cannot launch QZ Settings.  The data-file operation did not complete.");
  EXPECT_EQ(shownFor(static_cast<HRESULT>(0x8044033Cu)), "Cannot launch QZ Settings.  No record has that key.");
  // A link, a folder, a pipe or a file of several names in the way of a
  // data file (the layer's status 22) is no failure of the layer's own.
  EXPECT_EQ(shownFor(static_cast<HRESULT>(0x80440346u)),
            "Cannot launch QZ Settings.  Something other than a plain file stands at a name the data file is opened "
            "through: move it away and try again.");
  EXPECT_EQ(sink.shown.back().style, hqmStyleOK);
  EXPECT_EQ(sink.shown.back().title, ProgramName());  // the program's name as a person knows it
}

TEST_F(ErrorBox, EveryOtherHResultAsksForAReinstall) {
  // The first two codes are the direct neighbours of the range 0x80440330 to 0x80440346 whose ends
  // the test above uses, so they pin both of its limits. S_OK has no description either and gets
  // the same advice.
  for (HRESULT hr : {static_cast<HRESULT>(0x8044032Fu), static_cast<HRESULT>(0x80440347u), E_ACCESSDENIED, S_OK})
    EXPECT_EQ(shownFor(hr), "Cannot launch QZ Settings.  Please reinstall software.") << std::hex << hr;
}

TEST_F(ErrorBox, WithoutTheSuitesStringsTheDescriptionIsEmpty) {
  ASSERT_EQ(S_OK, vysuite::UnregisterSuiteServers());
  // The first sentence and its two trailing spaces stay; only the description after them is
  // missing.
  EXPECT_EQ(shownFor(static_cast<HRESULT>(0x8044033Cu)), "Cannot launch QZ Settings.  ");
}

}  // namespace
