// Statuses as HRESULTs.

#include "vycommon/status.h"

#include <gtest/gtest.h>

namespace {

// Some statuses share one HRESULT: NotFound and NoSuchRecord both give 0x8044033C, DuplicateKey
// and RecordLocked both 0x80440338, so a caller cannot turn an HRESULT back into a single status.
TEST(Status, ConvertsToTheHresultsCallersTest) {
  const struct {
    vyioStatus::Status status;
    HRESULT expected;
  } cases[] = {
      {vyioStatus::Success, S_OK},
      {vyioStatus::BeginOfFile, static_cast<HRESULT>(0x8044033Au)},
      {vyioStatus::EndOfFile, static_cast<HRESULT>(0x8044033Bu)},
      {vyioStatus::NotFound, static_cast<HRESULT>(0x8044033Cu)},
      {vyioStatus::NoSuchRecord, static_cast<HRESULT>(0x8044033Cu)},
      {vyioStatus::FileNotFound, static_cast<HRESULT>(0x80440333u)},
      {vyioStatus::DuplicateKey, static_cast<HRESULT>(0x80440338u)},
      {vyioStatus::RecordLocked, static_cast<HRESULT>(0x80440338u)},
      {vyioStatus::TransactionActive, static_cast<HRESULT>(0x80440343u)},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as both checks run for all rows from the same two lines.
    SCOPED_TRACE(static_cast<int>(c.status));
    EXPECT_EQ(vyioStatus::ConvertToHRESULT(c.status), c.expected);
    // A raw short code must give the same HRESULT as the enum value.
    EXPECT_EQ(vyioStatus::ConvertToHRESULT(static_cast<short>(c.status)), c.expected);
  }
}

TEST(Status, EveryFailureIsAFacility44Error) {
  // Starts at 1 because 0 is no failure.
  for (short code = 1; code <= 40; ++code) {
    const HRESULT hr = vyioStatus::ConvertToHRESULT(code);
    EXPECT_TRUE(FAILED(hr)) << code;
    EXPECT_TRUE(IsVyFacility(hr)) << code;
    EXPECT_FALSE(vyioStatus::Describe(vyioStatus::Convert(code)).isEmpty());
  }
}

TEST(Status, AbortExceptionCarriesTextAndCode) {
  try {
    throw x_abort_exception(QStringLiteral("Data file error: disk I/O"), X_ABORT_WRITE_REFUSED);
  } catch (const std::exception& e) {
    // Caught by its base class, so what() must work without the cast; ASSERT_NE ends the test
    // before a null result is used.
    const auto* abort = dynamic_cast<const x_abort_exception*>(&e);
    ASSERT_NE(abort, nullptr);
    // The literal pins the number behind X_ABORT_WRITE_REFUSED.
    EXPECT_EQ(abort->Code(), 0x1906);
    EXPECT_EQ(abort->Text(), "Data file error: disk I/O");
    EXPECT_STREQ(e.what(), "Data file error: disk I/O");
  }
}

}  // namespace
