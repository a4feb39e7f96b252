/*
 * Tests the event log through its public calls: a source is registered, entries are reported
 * through its handle, and the log is read back as a list in the order of writing. The fixture
 * deletes the log file first, so the tests can count entries and index them from zero. One test
 * damages the file by hand, another writes from several threads at once. The tick counter is
 * tested here too, without the fixture.
 */
#include "win/eventlog.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>
#include <vector>

namespace {

// Each test starts from an empty log (a test program run whole shares one
// state folder between its tests).
class EventLog : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(EventLogPath()); }
};

TEST_F(EventLog, KeepsEveryFieldOfEveryEntryInOrder) {
  HANDLE source = RegisterEventSource(QStringLiteral("Brackwater"));
  ASSERT_NE(source, nullptr);
  // One millisecond of slack, so that an entry stamped with a coarser or rounded time does not
  // seem older than the test.
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
  EXPECT_TRUE(ReportEvent(source, EVENTLOG_ERROR_TYPE, 4, 100,
                          {QStringLiteral("Message Source: x\r\n"), QStringLiteral("\"quoted\"\tand \u00e9")}));
  EXPECT_TRUE(ReportEvent(source, EVENTLOG_WARNING_TYPE, 0, 0xFFFFFFFF, {}));
  EXPECT_TRUE(DeregisterEventSource(source));

  const QList<EventLogEntry> entries = ReadEventLog();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].source, QStringLiteral("Brackwater"));
  EXPECT_EQ(entries[0].type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(entries[0].category, 4);
  EXPECT_EQ(entries[0].eventId, 100u);
  // The strings of one entry are joined with "\n", which here follows the "\r\n" that the first
  // string already ends in.
  EXPECT_EQ(entries[0].text, QStringLiteral("Message Source: x\r\n\n\"quoted\"\tand \u00e9"));
  EXPECT_GE(entries[0].time, before);
  EXPECT_LE(entries[0].time, QDateTime::currentDateTime());
  EXPECT_EQ(entries[1].eventId, 0xFFFFFFFFu);
  EXPECT_EQ(entries[1].text, QString());
}

TEST_F(EventLog, RefusesUnknownSourcesAndSkipsUnreadableLines) {
  HANDLE source = RegisterEventSource(QStringLiteral("A"));
  EXPECT_TRUE(DeregisterEventSource(source));
  EXPECT_FALSE(ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, 1, {QStringLiteral("lost")}));
  EXPECT_FALSE(DeregisterEventSource(source));

  QFile file(EventLogPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // With no line end after it, an entry simply appended would join the torn line and be unreadable
  // as well.
  file.write("not json\n{\"source\": \"B\"");  // a torn last line
  file.close();
  source = RegisterEventSource(QStringLiteral("C"));
  EXPECT_TRUE(ReportEvent(source, EVENTLOG_INFORMATION_TYPE, 0, 2, {QStringLiteral("kept")}));
  DeregisterEventSource(source);
  const QList<EventLogEntry> entries = ReadEventLog();
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(entries.last().text, QStringLiteral("kept"));
}

TEST_F(EventLog, ConcurrentWritersNeverMixTheirLines) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([w] {
      HANDLE source = RegisterEventSource(QStringLiteral("writer %1").arg(w));
      // Each writer repeats a letter of its own, so a piece of another writer's line would show in
      // the text.
      for (int i = 0; i < 25; ++i) ReportEvent(source, EVENTLOG_INFORMATION_TYPE, 0, i, {QString(200, QChar(char16_t(u'a' + w)))});
      DeregisterEventSource(source);
    });
  }
  for (std::thread& writer : writers) writer.join();
  const QList<EventLogEntry> entries = ReadEventLog();
  EXPECT_EQ(entries.size(), 100);
  // The digit that ends the source name gives the letter: "writer 2" must have written only 'c'.
  for (const EventLogEntry& entry : entries)
    EXPECT_EQ(entry.text, QString(200, QChar(char16_t(entry.source.back().unicode() - u'0' + u'a'))));
}

TEST(TickCount, NeverGoesBackwards) {
  const DWORD first = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const DWORD second = GetTickCount();
  // The unsigned difference stays right even if the counter wraps to zero between the two calls.
  EXPECT_GE(static_cast<DWORD>(second - first), 20u);
}

}  // namespace
