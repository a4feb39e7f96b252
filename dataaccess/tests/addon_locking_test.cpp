// Row locks of the add-on data source in locking modes 0 and 1, between two
// data sources of one process and between two processes on one data folder.
#include "addonfixture.h"
#include "peerprocess.h"

#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>

namespace addontest {
namespace {

using vyMiddleLayerDataAccess::ISupportLocking;

constexpr short kFirstGroup = 41;
constexpr short kSecondGroup = 42;

class AddonLocking : public AddonTest {
 protected:
  void SetUp() override {
    AddonTest::SetUp();
    // Two edits of one process run in transaction groups of their own; the
    // data sources of one group share their open of the file, and so its
    // locks.
    first_ = OpenSource(kFirstGroup);
    second_ = OpenSource(kSecondGroup);
    ASSERT_TRUE(first_ && second_);
    for (long id = 1; id <= 3; ++id) Add(first_, {id, 1, 1, static_cast<double>(id)});
  }
  void TearDown() override {
    first_.Release();
    second_.Release();
    AddonTest::TearDown();
  }
  static CComQIPtr<ISupportLocking> Locking(IDataSource* source) { return CComQIPtr<ISupportLocking>(source); }
  static bool IsLocked(IDataSource* source) {
    VARIANT_BOOL locked = VARIANT_FALSE;
    EXPECT_EQ(S_OK, Locking(source)->IsLocked(&locked));
    return locked == VARIANT_TRUE;
  }
  static HRESULT SavePrice(IDataSource* source, long id, double price) {
    if (!Find(source, id)) return E_UNEXPECTED;
    const HRESULT hr = Set(source, "Price", CComVariant(price));
    return FAILED(hr) ? hr : source->SaveRow();
  }
  // The price of an add-on as the file holds it now.
  double StoredPrice(long id) {
    CComPtr<IDataSource> reader = OpenSource();
    EXPECT_TRUE(Find(reader, id));
    return Get(reader, "Price").dblVal;
  }

  CComPtr<IDataSource> first_;
  CComPtr<IDataSource> second_;
};

TEST_F(AddonLocking, ANewDataSourceIsInModeZeroAndTakesOnlyModesZeroAndOne) {
  long mode = -1;
  ASSERT_EQ(S_OK, Locking(first_)->get_LockingMode(&mode));
  EXPECT_EQ(0, mode);
  EXPECT_EQ(E_INVALIDARG, Locking(first_)->put_LockingMode(2));
  ASSERT_EQ(S_OK, Locking(first_)->get_LockingMode(&mode));
  EXPECT_EQ(0, mode);
  EXPECT_EQ(E_FAIL, Locking(first_)->IsLocked(nullptr));
  EXPECT_EQ(E_FAIL, Locking(first_)->get_LockingMode(nullptr));
  // The mode outlives a close and an open.
  ASSERT_EQ(S_OK, Locking(first_)->put_LockingMode(1));
  ASSERT_EQ(S_OK, first_->Close());
  ASSERT_EQ(S_OK, first_->Open());
  ASSERT_EQ(S_OK, Locking(first_)->get_LockingMode(&mode));
  EXPECT_EQ(1, mode);
}

TEST_F(AddonLocking, InModeZeroARowLockedByOneDataSourceCannotBeSavedByTheOther) {
  ASSERT_TRUE(Find(first_, 2));
  ASSERT_EQ(S_OK, Locking(first_)->LockRow());
  EXPECT_TRUE(IsLocked(first_));
  ASSERT_TRUE(Find(second_, 2));
  EXPECT_TRUE(IsLocked(second_));
  EXPECT_TRUE(FAILED(SavePrice(second_, 2, 12.5)));
  ASSERT_EQ(S_OK, Locking(first_)->UnlockRow());
  EXPECT_FALSE(IsLocked(first_));
  // Mode 0 locks the row only while writing it: nothing stays locked after.
  ASSERT_EQ(S_OK, SavePrice(second_, 2, 12.5));
  EXPECT_FALSE(IsLocked(second_));
  EXPECT_EQ(12.5, StoredPrice(2));
}

TEST_F(AddonLocking, InModeOneTheCallerHoldsItsLocksAndANewRowStaysLocked) {
  ASSERT_EQ(S_OK, Locking(first_)->put_LockingMode(1));
  Add(first_, {4, 1, 1, 4});
  EXPECT_TRUE(IsLocked(first_));
  EXPECT_TRUE(FAILED(SavePrice(second_, 4, 1)));
  ASSERT_EQ(S_OK, Locking(first_)->UnlockRow());
  ASSERT_EQ(S_OK, SavePrice(second_, 4, 2));
  // An existing row is saved in mode 1 without being locked for it.
  ASSERT_EQ(S_OK, SavePrice(first_, 3, 7));
  EXPECT_FALSE(IsLocked(first_));
  // A lock the caller takes holds until the caller gives it back.
  ASSERT_TRUE(Find(first_, 1));
  ASSERT_EQ(S_OK, Locking(first_)->LockRow());
  ASSERT_EQ(S_OK, SavePrice(first_, 1, 8));
  EXPECT_TRUE(IsLocked(first_));
  EXPECT_TRUE(FAILED(SavePrice(second_, 1, 9)));
  ASSERT_EQ(S_OK, Locking(first_)->UnlockRow());
  ASSERT_EQ(S_OK, SavePrice(second_, 1, 9));
  EXPECT_EQ(7, StoredPrice(3));
  EXPECT_EQ(9, StoredPrice(1));
  EXPECT_EQ(2, StoredPrice(4));
}

TEST_F(AddonLocking, LocksHoldAcrossProcessesInBothModes) {
  Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("open ") + Folder()));
  // The peer in mode 1 holds row 1: this process cannot save it in mode 0.
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("mode 1")));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 1")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
  ASSERT_TRUE(Find(first_, 1));
  EXPECT_TRUE(IsLocked(first_));
  EXPECT_TRUE(FAILED(SavePrice(first_, 1, 3)));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("price 4")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("unlock")));
  ASSERT_EQ(S_OK, SavePrice(first_, 1, 5));
  EXPECT_EQ(5, StoredPrice(1));
  // This process in mode 1 holds row 2 against the peer in mode 0.
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("mode 0")));
  ASSERT_EQ(S_OK, Locking(first_)->put_LockingMode(1));
  ASSERT_TRUE(Find(first_, 2));
  ASSERT_EQ(S_OK, Locking(first_)->LockRow());
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 2")));
  EXPECT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("islocked")));
  EXPECT_NE(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("price 6")));
  ASSERT_EQ(S_OK, Locking(first_)->UnlockRow());
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("price 6")));
  EXPECT_EQ(6, StoredPrice(2));
  // A lock ends with the process that held it.
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("mode 1")));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 3")));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
  EXPECT_TRUE(FAILED(SavePrice(second_, 3, 1)));
  peer.Kill();
  ASSERT_EQ(S_OK, SavePrice(second_, 3, 1));
}

}  // namespace
}  // namespace addontest
