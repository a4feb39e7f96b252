// The batch data source: the last batch number of the master file's
// processing controls, read and written through COM, and never handed out
// twice, also to two processes asking at once.
#include "addonfixture.h"

#include "dataaccess/batch/BatchDataSource.h"
#include "testsupport/busywait.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/header.h"
#include "vycommon/heldwait.h"
#include "vycommon/locks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <set>

namespace {

using addontest::AddonTest;

// This header number is used by Store, by Stored and for the lock offset in the lock test; they
// must agree, or that test would hold a lock that no read here waits for.
constexpr short kProcessingControls = 2;

// Adds the master file to the fixture's folder and a second way to the last batch: Store and
// Stored open the file themselves, so what the COM object reads or writes is checked without it.
class BatchSource : public AddonTest {
 protected:
  void SetUp() override {
    // The base goes first because it sets the data folder in which the master file is then
    // created.
    AddonTest::SetUp();
    vyioDataFile master;
    ASSERT_EQ(vyioStatus::Success, master.OpenOrCreatePrenamed(QStringLiteral("QZM")));
  }
  // Each call makes a separate object, which the tests use to play another user or a fresh start.
  // Unlike OpenSource it has no Open to call: the connection is all that is handed over.
  CComPtr<IBatchDataSource> MakeSource() {
    CComPtr<IBatchDataSource> batches;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_BatchDataSource, nullptr, CLSCTX_ALL, &batches));
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(batches.p);
    EXPECT_EQ(S_OK, needs->put_DataConnection(Connection()));
    return batches;
  }
  static void Store(const QString& value) {
    vyioDataFile master;
    ASSERT_EQ(vyioStatus::Success, master.OpenPrenamed(QStringLiteral("QZM")));
    vyioHeader header(master, kProcessingControls);
    vyAlpha last(value);
    // The header works with the attached variable itself, so it must stay alive until Update has
    // run.
    header.AttachColumn(QStringLiteral("SLSTBAT"), last);
    ASSERT_EQ(vyioStatus::Success, header.Update());
  }
  static QString Stored() {
    vyioDataFile master;
    EXPECT_EQ(vyioStatus::Success, master.OpenPrenamed(QStringLiteral("QZM")));
    vyioHeader header(master, kProcessingControls);
    vyAlpha last;
    header.AttachColumn(QStringLiteral("SLSTBAT"), last);
    EXPECT_EQ(vyioStatus::Success, header.Get(false));
    return last.Value();
  }
  // COM lets a null BSTR stand for an empty text, but this helper insists on a real one, so each
  // read made through it also checks that.
  static QString Last(IBatchDataSource* batches) {
    CComBSTR last;
    EXPECT_EQ(S_OK, batches->get_LastBatch(&last));
    EXPECT_NE(nullptr, last.m_str);
    return last.ToQString();
  }
};

TEST_F(BatchSource, IsMadeByClassIdAndProgIdAndOffersNoRowInterfaces) {
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(QStringLiteral("Brackwater.ChangeManagement.BatchDataSource"), &clsid));
  EXPECT_EQ(CLSID_BatchDataSource, clsid);
  ASSERT_EQ(S_OK, CLSIDFromProgID(QStringLiteral("Brackwater.ChangeManagement.BatchDataSource.1"), &clsid));
  EXPECT_EQ(CLSID_BatchDataSource, clsid);
  CComPtr<IBatchDataSource> batches = MakeSource();
  CComPtr<IUnknown> other;
  // The object is a plain batch counter and must not pass for a row source, so both row interfaces
  // have to be refused.
  EXPECT_EQ(E_NOINTERFACE, batches->QueryInterface(IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                                   reinterpret_cast<void**>(&other)));
  EXPECT_EQ(E_NOINTERFACE, batches->QueryInterface(IIDOf<vyMiddleLayerDataAccess::IRowNavigation>,
                                                   reinterpret_cast<void**>(&other)));
  CComQIPtr<ISupportErrorInfo> errors(batches.p);
  ASSERT_TRUE(errors);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IBatchDataSource>));
  // Error descriptions are promised for the batch interface only; S_FALSE is the standard answer
  // for an interface without them.
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyDataConnection::IRequireDataConnection>));
}

TEST_F(BatchSource, ReadsAndWritesTheStoredLastBatch) {
  EXPECT_EQ(QString(), Last(MakeSource()));  // never written: an empty, not a null, text
  Store(QStringLiteral("41"));
  CComPtr<IBatchDataSource> batches = MakeSource();
  EXPECT_EQ(QStringLiteral("41"), Last(batches));
  ASSERT_EQ(S_OK, batches->put_LastBatch(CComBSTR(QStringLiteral("42"))));
  EXPECT_EQ(QStringLiteral("42"), Stored());
  EXPECT_EQ(QStringLiteral("42"), Last(batches));
  // A null BSTR is accepted as a value and stored as an empty text.
  ASSERT_EQ(S_OK, batches->put_LastBatch(nullptr));
  EXPECT_EQ(QString(), Stored());
}

// No read comes before the write, so put_LastBatch can't lean on something that get_LastBatch set
// up. The object is gone when Stored looks, so the value must be in the file by then.
TEST_F(BatchSource, AWriteAsTheFirstCallWritesTheValue) {
  Store(QStringLiteral("7"));
  ASSERT_EQ(S_OK, MakeSource()->put_LastBatch(CComBSTR(QStringLiteral("8"))));
  EXPECT_EQ(QStringLiteral("8"), Stored());
}

// A read takes the value stored now, not the one an object read before:
// another user's number in between is seen.
TEST_F(BatchSource, EveryReadSeesAnotherUsersWrite) {
  Store(QStringLiteral("1"));
  CComPtr<IBatchDataSource> first = MakeSource();
  EXPECT_EQ(QStringLiteral("1"), Last(first));
  ASSERT_EQ(S_OK, first->put_LastBatch(CComBSTR(QStringLiteral("2"))));
  CComPtr<IBatchDataSource> second = MakeSource();
  EXPECT_EQ(QStringLiteral("2"), Last(second));
  ASSERT_EQ(S_OK, second->put_LastBatch(CComBSTR(QStringLiteral("3"))));
  // The first object has read 1 and written 2 itself; getting 3 shows that it goes back to the
  // file instead of keeping either number.
  EXPECT_EQ(QStringLiteral("3"), Last(first));
  ASSERT_EQ(S_OK, first->put_LastBatch(CComBSTR(QStringLiteral("4"))));
}

TEST_F(BatchSource, AMissingMasterFileIsReportedWithMessage112) {
  // The file is removed only after SetUp has created it and connected, so the failure comes up in
  // the read and not in making the object.
  QFile::remove(QDir(Folder()).filePath(QStringLiteral("master.qzm")));
  CComBSTR last;
  EXPECT_EQ(E_FAIL, MakeSource()->get_LastBatch(&last));
  EXPECT_EQ(addontest::ModuleText(112), addontest::TakeErrorDescription());
  // The file is still missing here, yet the answer is E_POINTER: the null argument is reported in
  // preference to the file.
  EXPECT_EQ(E_POINTER, MakeSource()->get_LastBatch(nullptr));
}

// Another user holds the lock of the last batch (between the read of it
// and the write of the next) past the wait: the reads of one act wait for
// it within its one wait in all, and fail; once the other lets go, the
// next read goes through.
TEST_F(BatchSource, TheReadsOfAnActWaitForAnotherUsersLockOnceInAll) {
  constexpr int kWaitMs = 1000;
  const vytest::BusyWaitOf wait(kWaitMs);
  Store(QStringLiteral("5"));
  // Another open of the master file's lock file is another user.
  const qint64 lock = vyioLockFile::HeaderOffset(kProcessingControls);
  vyioLockFile other(QDir(Folder()).filePath(QStringLiteral("master.qzm")));
  ASSERT_EQ(other.Acquire(lock), vyioLockFile::Result::Taken);
  QElapsedTimer clock;
  clock.start();
  {
    // The act spans both reads, and each read uses a new object, so the shared wait can't be
    // something that a single data source remembers.
    const vyioHeldWaitAct act;
    for (int read = 0; read < 2; ++read) {
      CComBSTR last;
      EXPECT_TRUE(FAILED(MakeSource()->get_LastBatch(&last))) << read;
    }
  }
  const qint64 took = clock.elapsed();
  // With a wait of 1000 ms, two reads sharing it take at least 1000 and less than 2000 ms; if each
  // waited for itself they would take 2000 or more.
  EXPECT_GE(took, kWaitMs) << "the read did not wait";
  EXPECT_LT(took, 2 * kWaitMs) << "each read waited anew";
  other.Release(lock);
  EXPECT_EQ(QStringLiteral("5"), Last(MakeSource()));
}

// Each peer takes 25 numbers from the same folder and prints them one to a line. The test can't
// see the moment of a clash, so it judges by the numbers handed out and the last one stored.
TEST_F(BatchSource, TwoProcessesAtOnceNeverGetTheSameNumber) {
  constexpr int kEach = 25;
  std::vector<std::unique_ptr<QProcess>> peers;
  for (int i = 0; i < 2; ++i) {
    auto peer = std::make_unique<QProcess>();
    peer->setProgram(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("alterstore_batchpeer")));
    peer->setArguments({Folder(), QString::number(kEach)});
    peers.push_back(std::move(peer));
  }
  // Both are started before either is waited for; starting and waiting in one loop would run them
  // one after the other.
  for (auto& peer : peers) peer->start();
  // A multiset keeps a number that was handed out twice, while the set made from it below drops
  // the repeat, so equal sizes mean no duplicates.
  std::multiset<long> handedOut;
  for (auto& peer : peers) {
    ASSERT_TRUE(peer->waitForFinished(120000));
    EXPECT_EQ(0, peer->exitCode()) << peer->readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(peer->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(kEach, lines.size());
    for (const QString& line : lines) handedOut.insert(line.trimmed().toLong());
  }
  const std::set<long> distinct(handedOut.begin(), handedOut.end());
  EXPECT_EQ(handedOut.size(), distinct.size());
  EXPECT_EQ(2 * kEach, static_cast<int>(distinct.size()));
  // Nothing was stored before, so 2 * 25 numbers counted up from there must end at 50; a skipped
  // number would show here.
  EXPECT_EQ(QString::number(2 * kEach), Stored());
}

}  // namespace
