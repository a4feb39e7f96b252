// Method timing: switched on from the registry, lines collected, and the
// report appended to "timings.txt".

#include "core/suite/qztimings.h"
#include "testsupport/testenv.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The asserts here end only this helper, not the test that called it; the test still runs on,
// already marked as failed.
void setTimingValue(const QString& name, const QString& value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Brackwater\\Corvell"), &key));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, name, value));
  RegCloseKey(key);
}

class Timings : public ::testing::Test {
 protected:
  // Each test starts with timing off and nothing set, also when the test
  // program runs whole.
  void SetUp() override {
    // Registry values and the members of qzTimings both outlive a test, so both are cleared.
    // Clearing only the registry would leave a folder or lines that were read or collected before.
    RegDeleteTree(HKEY_CURRENT_USER, QStringLiteral("Software\\Brackwater\\Corvell"));
    qzTimings::LogTimings(false);
    qzTimings::m_sLogFolder.clear();
    qzTimings::m_sTimingFunction.clear();
    qzTimings::m_Timings.clear();
  }

  QString folder = vytest::MakeTestFolder(QStringLiteral("timings"));

  QString report() const {
    QFile file(QDir(folder).filePath(QStringLiteral("timings.txt")));
    // A report that is missing or cannot be opened reads as an empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // The report without its time stamps.
  QString reportWithoutTimes() const {
    QString text = report();
    // Matches weekday, month, two-digit day and year, then two spaces and a twelve-hour time. Only
    // the stamp is replaced, so the rest of the report can be compared letter by letter.
    static const QRegularExpression stamp(
        QStringLiteral("Summary - [A-Z][a-z]+day, [A-Z][a-z]+ \\d\\d, \\d{4}  \\d\\d:\\d\\d:\\d\\d [AP]M\r\n"));
    text.replace(stamp, QStringLiteral("Summary - <time>\r\n"));
    return text;
  }
};

TEST_F(Timings, OffUnlessTheRegistryNamesAFolder) {
  qzTimings::Initialize();
  EXPECT_FALSE(qzTimings::CurrentlyLogging());
  bool switched = false;
  EXPECT_FALSE(qzTimings::CurrentlyLogging(QStringLiteral("CChangeOrder::Save"), &switched));
  EXPECT_FALSE(switched);
  // A value that is there but empty counts as no folder.
  setTimingValue(QStringLiteral("PERFORMANCE_TIMING"), QString());
  qzTimings::Initialize();
  EXPECT_FALSE(qzTimings::CurrentlyLogging());
}

// CChangeOrder::Save sums 0.5, 1.25 and 0.00000001 to 1.75000001 over three lines. The
// CAddon::Load line without a number counts as a call but adds no seconds: 2 calls, 0.25.
TEST_F(Timings, TheReportSumsEachMethodInNameOrderThenListsTheLines) {
  setTimingValue(QStringLiteral("PERFORMANCE_TIMING"), folder);
  qzTimings::Initialize();
  ASSERT_TRUE(qzTimings::CurrentlyLogging());
  const QStringList lines = {
      "CChangeOrder::Save:\tco.cpp\t0.50000000\r\n", "CAddon::Load:\taddon.cpp\t0.25000000\r\n",
      "CChangeOrder::Save:\tco.cpp\t1.25000000\r\n", "CChangeOrder::Save:\tco.cpp\t0.00000001\r\n",
      "caddon::Load:\taddon.cpp\t2.00000000\r\n",     "CAddon::Load:\taddon.cpp\tno carriage return"};
  for (const QString& line : lines) qzTimings::AddTiming(line);
  qzTimings::ReportTimingsCollected();
  // Names sort by character code, so "caddon" is a method of its own and comes after the capitals.
  // The name keeps the colon of its line and gets another. The details repeat the lines unchanged
  // in the order they were added.
  EXPECT_EQ(reportWithoutTimes(), QStringLiteral("\r\nSummary - <time>\r\n"
                                                 "CAddon::Load::\t2\t0.25000000\r\n"
                                                 "CChangeOrder::Save::\t3\t1.75000001\r\n"
                                                 "caddon::Load::\t1\t2.00000000\r\n"
                                                 "\r\n\r\nDetails\r\n") +
                                      lines.join(QString()));
  // A written report empties the collection, so the next one does not count the same lines again.
  EXPECT_TRUE(qzTimings::m_Timings.empty());
}

TEST_F(Timings, TwoReportsAppendTwoBlocksAndAnEmptyCollectionWritesNothing) {
  setTimingValue(QStringLiteral("PERFORMANCE_TIMING"), folder);
  qzTimings::Initialize();
  qzTimings::ReportTimingsCollected();
  // With no lines collected the file is not even created.
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("timings.txt"))));
  qzTimings::AddTiming(QStringLiteral("A:\tx\t1\r\n"));
  qzTimings::ReportTimingsCollected();
  qzTimings::AddTiming(QStringLiteral("B:\tx\t2\r\n"));
  qzTimings::ReportTimingsCollected();
  const QString text = reportWithoutTimes();
  EXPECT_EQ(text.count(QStringLiteral("Summary - <time>")), 2);
  // The second report goes after the first, and the plain "1" and "2" are printed with eight
  // decimals.
  EXPECT_TRUE(text.indexOf(QStringLiteral("A::\t1\t1.00000000")) < text.indexOf(QStringLiteral("B::\t1\t2.00000000")));
}

TEST_F(Timings, ANamedMethodArmsCollectingUntilItStarts) {
  setTimingValue(QStringLiteral("PERFORMANCE_TIMING"), folder);
  setTimingValue(QStringLiteral("PER_TIMING_FUNCTION"), QStringLiteral("\"CChangeOrder::Save\""));
  qzTimings::Initialize();
  // The quotes around the registry value are taken off, since the name is compared with the bare
  // method name.
  EXPECT_EQ(qzTimings::m_sTimingFunction, "CChangeOrder::Save");
  // A folder alone would start collecting at once. With a method named as well, collecting waits
  // for that method.
  EXPECT_FALSE(qzTimings::CurrentlyLogging());
  bool switched = false;
  // The comparison is case-sensitive, so this spelling does not start it.
  EXPECT_FALSE(qzTimings::CurrentlyLogging(QStringLiteral("cchangeorder::save"), &switched));
  EXPECT_TRUE(qzTimings::CurrentlyLogging(QStringLiteral("CChangeOrder::Save"), &switched));
  // switched tells the caller that its own call turned collecting on, which makes it the one to
  // turn it off again.
  EXPECT_TRUE(switched);
  EXPECT_TRUE(qzTimings::CurrentlyLogging());
  qzTimings::LogTimings(false);
  EXPECT_FALSE(qzTimings::CurrentlyLogging());
}

TEST_F(Timings, ValuesLongerThanTwoHundredCharactersAreNotRead) {
  // One character over the limit of 200. The value is treated as absent and not cut to fit.
  setTimingValue(QStringLiteral("PERFORMANCE_TIMING"), QString(201, u'x'));
  qzTimings::Initialize();
  EXPECT_FALSE(qzTimings::CurrentlyLogging());
  EXPECT_TRUE(qzTimings::m_sLogFolder.isEmpty());
}

TEST_F(Timings, AReportThatCannotBeWrittenIsDropped) {
  setTimingValue(QStringLiteral("PERFORMANCE_TIMING"), folder + QStringLiteral("/missing"));
  qzTimings::Initialize();
  qzTimings::AddTiming(QStringLiteral("A:\tx\t1\r\n"));
  qzTimings::ReportTimingsCollected();
  // The lines go even though nothing was written, so a folder that cannot be used does not make
  // the collection grow from report to report.
  EXPECT_TRUE(qzTimings::m_Timings.empty());
}

}  // namespace
