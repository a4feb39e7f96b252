// The timer of one timed method: idle while qzTimings does not collect, one
// line per timed method when it does, and the per-function switch that
// collects one method and the methods it calls.
#include "core/suite/qztiming.h"
#include "core/suite/qztimings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The state is static in qzTimings, so it is reset on both sides: a test neither inherits lines
// nor leaves collecting on for other tests in the program.
class Timing : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    qzTimings::m_bLogTimings = false;
    qzTimings::m_sTimingFunction.clear();
    qzTimings::m_Timings.clear();
  }
  static QStringList Names() {
    QStringList names;
    // Cuts at the first colon followed by a tab; the "::" inside a method name does not match.
    for (const CString& line : qzTimings::m_Timings) names << line.left(line.indexOf(QStringLiteral(":\t")));
    return names;
  }
};

// A timer adds its line when it is destroyed, so these tests put it in a block of its own and look
// after the block has closed.
TEST_F(Timing, WithCollectingOffNothingIsWritten) {
  { qzTiming timing("CChangeEvent::Save", "changeevent"); }
  EXPECT_TRUE(qzTimings::m_Timings.empty());
}

TEST_F(Timing, WhileCollectingEachTimedMethodAddsOneLineOfTheFixedForm) {
  qzTimings::LogTimings(true);
  { qzTiming timing("CChangeEvent::Save", "changeevent"); }
  ASSERT_EQ(1u, qzTimings::m_Timings.size());
  // The measured time differs from run to run, so only its form is checked: digits, a point and
  // exactly eight decimals.
  static const QRegularExpression form(QStringLiteral("^CChangeEvent::Save:\\tchangeevent\\t\\d+\\.\\d{8}\\r\\n$"));
  EXPECT_TRUE(form.match(qzTimings::m_Timings[0]).hasMatch()) << qzTimings::m_Timings[0].toStdString();
  EXPECT_TRUE(qzTimings::CurrentlyLogging());
}

TEST_F(Timing, TheLineGivesTheSecondsWithEightDecimals) {
  EXPECT_EQ("CAddon::Save:\taddon\t0.00150000\r\n", qzTiming::FormatLine("CAddon::Save", "addon", 0.0015));
  const std::string longName(2000, 'x');  // never cut, however long
  EXPECT_EQ(longName + ":\tp\t1.00000000\r\n", qzTiming::FormatLine(longName, "p", 1.0));
}

// The timers before and after the named one stay idle, since collecting is on only while the named
// timer lives.
TEST_F(Timing, TheNamedFunctionSwitchesCollectingOnForItselfAndTheMethodsItCalls) {
  qzTimings::m_sTimingFunction = QStringLiteral("CChangeEvent::OnTotalsChange");
  { qzTiming before("CChangeEvent::Save", "changeevent"); }
  {
    qzTiming named("CChangeEvent::OnTotalsChange", "changeevent");
    EXPECT_TRUE(qzTimings::CurrentlyLogging());
    { qzTiming nested("CCETotaller::Total", "cetotaller"); }
  }
  // The timer that switched collecting on has switched it off at its end.
  EXPECT_FALSE(qzTimings::CurrentlyLogging());
  { qzTiming after("CChangeEvent::Save", "changeevent"); }
  // The nested method comes first because its timer ends first.
  EXPECT_EQ((QStringList{QStringLiteral("CCETotaller::Total"), QStringLiteral("CChangeEvent::OnTotalsChange")}),
            Names());
}

// Whether a timer measures is settled at its start; this one has no start time to report.
TEST_F(Timing, ATimerThatStartedIdleStaysIdleWhenCollectingStartsMeanwhile) {
  {
    qzTiming idle("CChangeEvent::Save", "changeevent");
    qzTimings::LogTimings(true);
  }
  EXPECT_TRUE(qzTimings::m_Timings.empty());
}

// The state is looked at again at the end, so a timer that did start still drops its line.
TEST_F(Timing, ATimerWritesNothingWhenCollectingStoppedMeanwhile) {
  qzTimings::LogTimings(true);
  {
    qzTiming timing("CChangeEvent::Save", "changeevent");
    qzTimings::LogTimings(false);
  }
  EXPECT_TRUE(qzTimings::m_Timings.empty());
}

}  // namespace
