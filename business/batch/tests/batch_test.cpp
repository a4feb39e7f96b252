// Batch numbers as callers take them: the next number of the master file's
// processing controls, kept by the object once written, refused without a
// write for a last batch that is no number, and never handed out twice, also
// to two processes taking numbers at once.
#include "business/batch/IBatch.h"
#include "jobcostfolder.h"

#include "com/bstr.h"
#include "testsupport/testenv.h"
#include "vyDataAccess.h"
#include "vycommon/datafile.h"
#include "vycommon/header.h"
#include "vycommon/textvalues.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <set>

namespace {

using sharedtest::ErrorText;

constexpr short kProcessingControls = 2;
constexpr char kNotANumber[] = "Failed to change the variant's type";

class Batches : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    if (HasFatalFailure()) return;
    vyioDataFile master;
    ASSERT_EQ(vyioStatus::Success, master.OpenOrCreatePrenamed(QStringLiteral("QZM")));
  }
  static void Store(const QString& value) {
    vyioDataFile master;
    ASSERT_EQ(vyioStatus::Success, master.OpenPrenamed(QStringLiteral("QZM")));
    vyioHeader header(master, kProcessingControls);
    vyAlpha last(value);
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
  CComPtr<IBatch> NewBatch() { return NewObject<IBatch>(CLSID_Batch); }
  // The object's number; empty when the read failed.
  static QString Take(IBatch* batch, HRESULT expected = S_OK) {
    CComBSTR number;
    EXPECT_EQ(expected, batch->get_Batch(&number)) << ErrorText();
    return number.ToQString();
  }
};

TEST_F(Batches, TheNextNumberIsTheLastPlusOneWrittenBack) {
  struct Case {
    const char* last;
    const char* next;
  };
  for (const Case& c : {Case{"", "1"}, Case{"9", "10"}, Case{"0041", "42"}, Case{"41", "42"}}) {
    SCOPED_TRACE(c.last);
    Store(QString::fromLatin1(c.last));
    EXPECT_EQ(QString::fromLatin1(c.next), Take(NewBatch()));
    EXPECT_EQ(QString::fromLatin1(c.next), Stored());
  }
}

TEST_F(Batches, OneObjectHandsOutOneNumberAndReadsTheFileOnce) {
  Store(QStringLiteral("5"));
  CComPtr<IBatch> batch = NewBatch();
  EXPECT_EQ(QStringLiteral("6"), Take(batch));
  Store(QStringLiteral("100"));
  EXPECT_EQ(QStringLiteral("6"), Take(batch));
  EXPECT_EQ(QStringLiteral("100"), Stored());
  // Another object takes the next one.
  EXPECT_EQ(QStringLiteral("101"), Take(NewBatch()));
}

// A last batch that is no number gives message 103, writes nothing and
// leaves the header free for the next user; the object keeps no number, so
// once the header holds a number again the same object takes the next one.
TEST_F(Batches, ALastBatchThatIsNoNumberIsRefusedAndNothingIsWritten) {
  Store(QStringLiteral("B-12"));
  CComPtr<IBatch> batch = NewBatch();
  CComBSTR number;
  EXPECT_TRUE(FAILED(batch->get_Batch(&number)));
  EXPECT_EQ(kNotANumber, ErrorText());
  EXPECT_EQ(nullptr, number.m_str);
  EXPECT_EQ(QStringLiteral("B-12"), Stored());
  Store(QStringLiteral("12"));
  EXPECT_EQ(QStringLiteral("13"), Take(batch));
  EXPECT_EQ(QStringLiteral("13"), Stored());
}

TEST_F(Batches, ANullPointerAndAMissingMasterFileAreRefused) {
  CComPtr<IBatch> batch = NewBatch();
  EXPECT_EQ(E_POINTER, batch->get_Batch(nullptr));
  QFile::remove(QDir(Folder()).filePath(QStringLiteral("master.qzm")));
  CComBSTR number;
  EXPECT_TRUE(FAILED(batch->get_Batch(&number)));
  EXPECT_EQ("Failed to get last batch", ErrorText());
  EXPECT_EQ(nullptr, number.m_str);
}

TEST_F(Batches, ErrorInfoIsOfferedForTheBatchInterfaceOnly) {
  CComQIPtr<ISupportErrorInfo> errors(NewBatch().p);
  ASSERT_TRUE(errors);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IBatch>));
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyFactoryManager::IRequireFactoryManager>));
}

// Each peer makes a new batch object for every number, as callers do.
TEST_F(Batches, TwoProcessesTakingNumbersAtOnceNeverGetTheSameOne) {
  constexpr int kEach = 20;
  Store(QStringLiteral("0"));
  std::vector<std::unique_ptr<QProcess>> peers;
  for (int i = 0; i < 2; ++i) {
    auto peer = std::make_unique<QProcess>();
    peer->setProgram(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("alterwise_batchpeer")));
    peer->setArguments({Folder(), QString::number(kEach)});
    peers.push_back(std::move(peer));
  }
  for (auto& peer : peers) peer->start();
  std::multiset<long> handedOut;
  for (auto& peer : peers) {
    ASSERT_TRUE(peer->waitForFinished(180000));
    EXPECT_EQ(0, peer->exitCode()) << peer->readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(peer->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(kEach, lines.size());
    for (const QString& line : lines) handedOut.insert(line.trimmed().toLong());
  }
  const std::set<long> distinct(handedOut.begin(), handedOut.end());
  EXPECT_EQ(handedOut.size(), distinct.size());
  EXPECT_EQ(2 * kEach, static_cast<int>(distinct.size()));
  EXPECT_EQ(QString::number(2 * kEach), Stored());
}

}  // namespace
