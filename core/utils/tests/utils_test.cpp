// The shared helpers: rounding, file-name cleaning, submittal states, the
// scope guards and the key-value helper over the suite's pair collection.

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/utils/keyvalues.h"
#include "core/utils/qzutils.h"
#include "core/utils/scopeguards.h"
#include "suite/vyComUtils.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RoundCase {
  double x;
  int places;
  double rounded;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTest, RoundsHalvesAwayFromZero) {
  const RoundCase& c = GetParam();
  EXPECT_DOUBLE_EQ(Round(c.x, c.places), c.rounded) << c.x << " to " << c.places;
}

INSTANTIATE_TEST_SUITE_P(Utils, RoundTest,
                         ::testing::Values(RoundCase{2.5, 0, 3}, RoundCase{-2.5, 0, -3}, RoundCase{0.125, 2, 0.13},
                                           RoundCase{-0.125, 2, -0.13}, RoundCase{2.4, 0, 2},
                                           RoundCase{-2.4, 0, -2}, RoundCase{1234.5678, 3, 1234.568},
                                           RoundCase{1250, -2, 1300}, RoundCase{-1249, -2, -1200},
                                           RoundCase{15, -1, 20}, RoundCase{0, 2, 0}));

TEST(Utils, RoundingZeroGivesPositiveZero) { EXPECT_FALSE(std::signbit(Round(0.0, 2))); }

TEST(Utils, SanitizeFileNameDropsOnlyTheForbiddenCharacters) {
  struct {
    const char* name;
    const char* clean;
  } cases[] = {{"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
               {"Report (final) - 2024.pdf", "Report (final) - 2024.pdf"},
               {"||//", ""},
               {"", ""},
               {"Æsøp: ünïcode", "Æsøp ünïcode"}};
  for (const auto& c : cases) {
    QString name = QString::fromUtf8(c.name);
    SanitizeFileName(name);
    EXPECT_EQ(name, QString::fromUtf8(c.clean)) << c.name;
  }
}

TEST(Utils, SubmittalStateIsThatOfTheLatestDatedStep) {
  using S = qzSubmittalState;
  struct {
    const char* forwarded;
    const char* returned;
    const char* sent;
    const char* received;
    S::StateType state;
    const char* text;
  } cases[] = {{"", "", "", "", S::AwaitingReceipt, "Awaiting Receipt"},
               {"", "", "", "1/2/2024", S::ReceivedAndUnsent, "Received & Unsent"},
               {"", "", "1/3/2024", "1/2/2024", S::AwaitingReturn, "Awaiting Return"},
               {"", "1/4/2024", "", "", S::ReturnedAndNotForwarded, "Returned & Not Forwarded"},
               {"1/5/2024", "", "", "", S::Forwarded, "Forwarded"}};
  for (const auto& c : cases) {
    const S::StateType state = S::CalcState(c.forwarded, c.returned, c.sent, c.received);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(S::StrVal(state), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(S::Default(), S::AwaitingReceipt);
  EXPECT_EQ(S::StateVal("Forwarded"), S::AwaitingReceipt);
  EXPECT_EQ(S::StrVal(static_cast<S::StateType>(5)), "");
  EXPECT_EQ(S::StateStrList.size(), 5);
}

TEST(Utils, JobChangeInfoIsAPlainValue) {
  qzJobChangeInfo info{7, "contacts", "distribution"};
  const qzJobChangeInfo copy = info;
  EXPECT_EQ(copy.jobId, 7);
  EXPECT_EQ(copy.contactListGroupId, "contacts");
  EXPECT_EQ(copy.distributionListGroupId, "distribution");
  EXPECT_EQ(qzJobChangeInfo().jobId, 0);
}

// ---- scope guards

struct FakeSource {
  bool IsNotificationSupressed() const { return suppressed; }
  void SupressNotification(bool value) {
    suppressed = value;
    ++calls;
  }
  bool suppressed = false;
  int calls = 0;
};

struct FakeGrid {
  bool IsLockUpdate() const { return locked; }
  void LockUpdate(bool value) {
    locked = value;
    ++calls;
  }
  bool locked = false;
  int calls = 0;
};

TEST(Utils, SuppressNotificationRestoresWhatItChanged) {
  FakeSource source;
  {
    qzSuppressNotification<FakeSource> guard(&source, true);
    EXPECT_TRUE(source.suppressed);
  }
  EXPECT_FALSE(source.suppressed);
  EXPECT_EQ(source.calls, 2);

  source.calls = 0;
  source.suppressed = true;
  { qzSuppressNotification<FakeSource> guard(&source, true); }
  EXPECT_TRUE(source.suppressed);
  EXPECT_EQ(source.calls, 0) << "the state the source has already changes nothing";

  { qzSuppressNotification<FakeSource> guard(nullptr, true); }
}

TEST(Utils, GridLockRestoresTheLockFound) {
  FakeGrid grid;
  grid.locked = true;
  {
    qzLockUpdate<FakeGrid> guard(&grid, false);
    EXPECT_FALSE(grid.locked);
    {
      qzLockUpdate<FakeGrid> inner(&grid, true);
      EXPECT_TRUE(grid.locked);
    }
    EXPECT_FALSE(grid.locked);
  }
  EXPECT_TRUE(grid.locked);
  { qzLockUpdate<FakeGrid> guard(nullptr, true); }
}

// ---- key values

class KeyValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath("vyComUtils.so")), S_OK);
    ASSERT_EQ(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs_), S_OK);
  }
  void TearDown() override {
    pairs_.Release();
    CoUninitialize();
  }

  CComPtr<vyComUtils::IPairCollection> pairs_;
};

TEST_F(KeyValueTest, AddsAPairWithTheKeyAndValue) {
  EXPECT_EQ(Fieldcore::AddKeyValue(L"JobID", CComVariant(42L), pairs_), S_OK);
  EXPECT_EQ(Fieldcore::AddKeyValue(L"Name", CComVariant("Harbour Wall"), pairs_), S_OK);
  long count = 0;
  ASSERT_EQ(pairs_->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  CComPtr<vyComUtils::IPair> pair;
  ASSERT_EQ(pairs_->Item(CComVariant("JobID"), &pair), S_OK);
  CComVariant value;
  ASSERT_EQ(pair->get_Value(&value), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 42);
}

TEST_F(KeyValueTest, RefusedPairsAndMissingCollectionsFail) {
  EXPECT_EQ(Fieldcore::AddKeyValue(L"JobID", CComVariant(1L), nullptr), E_INVALIDARG);
  ASSERT_EQ(Fieldcore::AddKeyValue(L"JobID", CComVariant(1L), pairs_), S_OK);
  EXPECT_EQ(Fieldcore::AddKeyValue(L"jobid", CComVariant(2L), pairs_), E_FAIL) << "keys compare without case";
  EXPECT_EQ(Fieldcore::AddKeyValue(L"", CComVariant(2L), pairs_), E_FAIL);
  long count = 0;
  pairs_->get_Count(&count);
  EXPECT_EQ(count, 1);
}

TEST(Utils, FormatDecimalFieldLeavesTheValue) {
  double value = 12.345;
  EXPECT_EQ(Fieldcore::FormatDecimalField(nullptr, L"Amount", Fieldcore::FormatForDisplay, &value), S_OK);
  EXPECT_EQ(value, 12.345);
}

}  // namespace
